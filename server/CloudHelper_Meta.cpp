// Achievements, account flags and the bestiary: the server grants or sells them, and its copy of
// the player comes back whole for the game to apply (progression/MetaCalls).
#include "engine/Log.h"
#include "server/CloudHelper.h"
#include "server/MetaRecords.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"
#include "server/ServerWait.h"

namespace {

using platform::Json;

struct AddAchievementsParams {
    std::vector<int> achievementIds;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"achievementIds", &AddAchievementsParams::achievementIds}};
};
struct AddFlagParams {
    PlayerFlag flag{};
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"flag", &AddFlagParams::flag}};
};
// SpendAchievementPoints fills this by position. The four amounts are all int, so members put in a
// different order would still compile but send points to the wrong bonus.
struct SpendAchievementPointsParams {
    int pointsOnExp = 0;
    int pointsOnGold = 0;
    int pointsOnUnrealisedWisdom = 0;
    int pointsOnRealisedWisdom = 0;
    std::string requestId;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"pointsOnExp", &SpendAchievementPointsParams::pointsOnExp},
        platform::JsonField{"pointsOnGold", &SpendAchievementPointsParams::pointsOnGold},
        platform::JsonField{"pointsOnUnrealisedWisdom", &SpendAchievementPointsParams::pointsOnUnrealisedWisdom},
        platform::JsonField{"pointsOnRealisedWisdom", &SpendAchievementPointsParams::pointsOnRealisedWisdom},
        platform::JsonField{"requestId", &SpendAchievementPointsParams::requestId},
    };
};
struct UpgradesParams {
    int upgrades = 0;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"upgrades", &UpgradesParams::upgrades}};
};
struct EnemyTypeParams {
    EnemyType enemyType{};
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"enemyType", &EnemyTypeParams::enemyType}};
};

// Shared by AddFlag and PlayerRecordCall, whose replies both keep the record under "data". The
// function name is passed along to ObjectAt so that it knows which call the reply belongs to.
server::ServerPlayerData PlayerUnder(const Json& reply, const char* function) {
    return server::JsonToPlayerData(server::reading::ObjectAt(reply, "data", function));
}

// A call whose reply is the player record under "data": the developer message shows, then the
// record goes to `then`.
void PlayerRecordCall(const char* function, std::optional<Json> params,
                      std::function<void(const server::ServerPlayerData&)> then, CloudHelper::Callback onError) {
    // The reader captures the name as a bare pointer and runs when the reply comes, so the text
    // must outlive the call. The callers here pass string literals, which do.
    CloudHelper::DoCheckedCloudscriptCall(
        function, std::move(params), [function](const Json& reply) { return PlayerUnder(reply, function); },
        [then = std::move(then)](const server::ServerPlayerData& spd) {
            CloudHelper::ShowDevMessage(spd);
            if (then) then(spd);
        },
        std::move(onError));
}

}  // namespace

// Reads the list under the key into plain entries first and then builds the map, so that a
// repeated id can be noticed. Two entries with id 3 fail the whole reading, even when their points
// are equal. An empty list gives an empty map.
CloudHelper::AchievementPoints CloudHelper::JsonToAchievementPoints(const Json& object, std::string_view key) {
    struct Entry {
        int id;
        int points;
    };
    const std::vector<Entry> entries = ParseJsonList<Entry>(object, key, [](const Json& element) {
        server::reading::RequireObject(element, "JsonToAchievementPoints");
        return Entry{ParseJsonInt(element, "id"), ParseJsonInt(element, "points")};
    });
    AchievementPoints points;
    for (const Entry& entry : entries) {
        // emplace leaves an existing entry alone and returns false in second, which is how the
        // duplicate shows. Plain assignment would silently keep the last one.
        if (!points.emplace(static_cast<Achievement>(entry.id), entry.points).second) {
            server::reading::Fail("JsonToAchievementPoints: achievement " + std::to_string(entry.id) + " is listed twice in " +
                                  std::string(key));
        }
    }
    return points;
}

// The reply itself is the table, with enemy types as its keys: {"4": 250} becomes an entry for
// enemy type 4 holding BigNumber(250). There is no wrapper, so a key that is not a number fails
// the whole reply instead of being skipped, and the server cannot add a named field beside the
// levels without breaking this reader.
CloudHelper::GoldLevels CloudHelper::JsonToGoldLevels(const Json& reply) {
    server::reading::RequireObject(reply, "GetBeastmasterGoldLevels");
    GoldLevels levels;
    for (const auto& [key, value] : reply.items()) {
        // JSON keys are strings, so the enemy type has to be parsed back into a number before the
        // cast.
        const std::optional<int> type = server::reading::DecimalKey(key);
        if (!type) server::reading::Fail("GetBeastmasterGoldLevels: " + platform::JsonExcerpt(Json(key)) + " is no enemy type");
        const double gold = ParseDouble(value);
        if (!levels.emplace(static_cast<EnemyType>(*type), BigNumber(gold)).second) {
            server::reading::Fail("GetBeastmasterGoldLevels: enemy type " + std::to_string(*type) + " comes twice");
        }
    }
    return levels;
}

// The set hands over each achievement once, so no id is sent twice. In the reply, "achievements"
// is an object with its own reader, while "newAchievements" is a list of id and points pairs. Both
// must be readable before then is called.
void CloudHelper::AddAchievements(const std::set<Achievement>& achievements,
                                  std::function<void(const AddAchievementsReply&)> then, Callback onError) {
    AddAchievementsParams params;
    for (Achievement a : achievements) params.achievementIds.push_back(static_cast<int>(a));
    DoCheckedCloudscriptCall(
        "AddAchievements", platform::ToJson(params),
        [](const Json& reply) {
            AddAchievementsReply r;
            r.achievements = server::JsonToAchievements(server::reading::ObjectAt(reply, "achievements", "AddAchievements"));
            r.newAchievements = JsonToAchievementPoints(reply, "newAchievements");
            return r;
        },
        [then = std::move(then)](const AddAchievementsReply& reply) {
            if (then) then(reply);
        },
        std::move(onError));
}

// Does not go through PlayerRecordCall because the reply has nextRelicCost beside the record, and
// both must reach the callback together. The developer message is therefore shown here.
void CloudHelper::AddFlag(PlayerFlag flag, std::function<void(const AddFlagReply&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "AddFlag", platform::ToJson(AddFlagParams{flag}),
        [](const Json& reply) { return AddFlagReply{PlayerUnder(reply, "AddFlag"), ParseJsonDouble(reply, "nextRelicCost")}; },
        [then = std::move(then)](const AddFlagReply& reply) {
            ShowDevMessage(reply.player);
            if (then) then(reply);
        },
        std::move(onError));
}

// Here "achievements" is a list of id and points pairs, unlike the object that AddAchievements
// reads under the same key. The two readers are not interchangeable.
void CloudHelper::GetAchievementPoints(std::function<void(const AchievementPoints&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "GetAchievementPoints", std::nullopt, [](const Json& reply) { return JsonToAchievementPoints(reply, "achievements"); },
        [then = std::move(then)](AchievementPoints& points) {
            if (then) then(points);
        },
        std::move(onError));
}

// The request id is the caller's, so a repeated spend can carry the same id as the first. Nothing
// is deducted here; the result is the player record passed to then.
void CloudHelper::SpendAchievementPoints(int pointsOnExp, int pointsOnGold, int pointsOnUnrealisedWisdom,
                                         int pointsOnRealisedWisdom, std::string requestId,
                                         std::function<void(const ServerPlayerData&)> then, Callback onError) {
    const SpendAchievementPointsParams params{pointsOnExp, pointsOnGold, pointsOnUnrealisedWisdom, pointsOnRealisedWisdom,
                                              std::move(requestId)};
    PlayerRecordCall("SpendAchievementPoints", platform::ToJson(params), std::move(then), std::move(onError));
}

// Sends how many upgrades are wanted and works out no cost or new level. The caller takes the
// outcome from the returned record.
void CloudHelper::UpgradeBeastmaster(int upgrades, std::function<void(const ServerPlayerData&)> then, Callback onError) {
    PlayerRecordCall("UpgradeBeastmaster", platform::ToJson(UpgradesParams{upgrades}), std::move(then), std::move(onError));
}

// Sends only the enemy type, with no count as in UpgradeBeastmaster.
void CloudHelper::UpgradeBeastmasterEntry(EnemyType type, std::function<void(const ServerPlayerData&)> then,
                                          Callback onError) {
    PlayerRecordCall("UpgradeBeastmasterEntry", platform::ToJson(EnemyTypeParams{type}), std::move(then),
                     std::move(onError));
}

// Retries by calling itself after a wait, and shows no alert of its own. With retriesRemaining at
// 1 there are at most two requests: the first failure waits and asks again with 0, and the second
// calls onError.
void CloudHelper::GetBeastmasterGoldLevels(std::function<void(const GoldLevels&)> then, Callback onError,
                                           int retriesRemaining) {
    auto retry = [then, onError, retriesRemaining] {
        // A negative count ends the chain just as zero does. onError is called only here, so the
        // caller hears of the last failure and not of those that are retried.
        if (retriesRemaining <= 0) {
            if (onError) onError();
            return;
        }
        ServerWait::After(GOLD_LEVELS_RETRY_SECONDS, [then, onError, retriesRemaining] {
            GetBeastmasterGoldLevels(then, onError, retriesRemaining - 1);
        });
    };
    // then is copied into the success callback, because the retry lambda needs its own copy for
    // the next attempt.
    DoCheckedCloudscriptCall(
        "GetBeastmasterGoldLevels", Json::object(), JsonToGoldLevels,
        [then](GoldLevels& levels) {
            if (then) then(levels);
        },
        retry);
}
