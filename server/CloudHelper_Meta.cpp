// Achievements, account flags and the bestiary: the server grants or sells them, and its copy of
// the player replaces the local one.
#include "combat/CombatScreen.h"
#include "engine/Log.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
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
    Player::Flag flag{};
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"flag", &AddFlagParams::flag}};
};
struct SpendAchievementPointsParams {
    int pointsOnExp = 0;
    int pointsOnGold = 0;
    int pointsOnUnrealisedWisdom = 0;
    int pointsOnRealisedWisdom = 0;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"pointsOnExp", &SpendAchievementPointsParams::pointsOnExp},
        platform::JsonField{"pointsOnGold", &SpendAchievementPointsParams::pointsOnGold},
        platform::JsonField{"pointsOnUnrealisedWisdom", &SpendAchievementPointsParams::pointsOnUnrealisedWisdom},
        platform::JsonField{"pointsOnRealisedWisdom", &SpendAchievementPointsParams::pointsOnRealisedWisdom},
    };
};
struct UpgradesParams {
    int upgrades = 0;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"upgrades", &UpgradesParams::upgrades}};
};
struct EnemyTypeParams {
    Enemy::Type enemyType{};
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"enemyType", &EnemyTypeParams::enemyType}};
};

struct AchievementsReply {
    Player::Achievements achievements;
    CloudHelper::AchievementPoints newAchievements;
};

struct FlagReply {
    server::ServerPlayerData player;
    double nextRelicCost = 0;
};

server::ServerPlayerData PlayerUnder(const Json& reply, const char* function) {
    return server::JsonToPlayerData(server::reading::ObjectAt(reply, "data", function));
}

void ApplyBestiary(const server::ServerPlayerData& spd) {
    CombatScreen::SyncPlayerGold(spd.gold);
    if (Player::instance) Player::instance->beastmaster = spd.beastmaster;
}

}  // namespace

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
        if (!points.emplace(static_cast<Player::Achievement>(entry.id), entry.points).second) {
            server::reading::Fail("JsonToAchievementPoints: achievement " + std::to_string(entry.id) + " is listed twice in " +
                                  std::string(key));
        }
    }
    return points;
}

CloudHelper::GoldLevels CloudHelper::JsonToGoldLevels(const Json& reply) {
    server::reading::RequireObject(reply, "GetBeastmasterGoldLevels");
    GoldLevels levels;
    for (const auto& [key, value] : reply.items()) {
        const std::optional<int> type = server::reading::DecimalKey(key);
        if (!type) server::reading::Fail("GetBeastmasterGoldLevels: " + platform::JsonExcerpt(Json(key)) + " is no enemy type");
        const double gold = ParseDouble(value);
        if (!levels.emplace(static_cast<Enemy::Type>(*type), BigNumber(gold)).second) {
            server::reading::Fail("GetBeastmasterGoldLevels: enemy type " + std::to_string(*type) + " comes twice");
        }
    }
    return levels;
}

void CloudHelper::AddAchievements(const std::set<Player::Achievement>& achievements,
                                  std::function<void(const AchievementPoints&)> then, Callback onError) {
    AddAchievementsParams params;
    for (Player::Achievement a : achievements) params.achievementIds.push_back(static_cast<int>(a));
    DoCheckedCloudscriptCall(
        "AddAchievements", platform::ToJson(params),
        [](const Json& reply) {
            AchievementsReply r;
            r.achievements = server::JsonToAchievements(server::reading::ObjectAt(reply, "achievements", "AddAchievements"));
            r.newAchievements = JsonToAchievementPoints(reply, "newAchievements");
            return r;
        },
        [then = std::move(then)](AchievementsReply& reply) {
            if (Player::instance) Player::instance->achievements = reply.achievements;
            if (then) then(reply.newAchievements);
        },
        std::move(onError));
}

void CloudHelper::AddFlag(Player::Flag flag, std::function<void(double nextRelicCost)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "AddFlag", platform::ToJson(AddFlagParams{flag}),
        [](const Json& reply) { return FlagReply{PlayerUnder(reply, "AddFlag"), ParseJsonDouble(reply, "nextRelicCost")}; },
        [then = std::move(then)](FlagReply& reply) {
            ShowDevMessage(reply.player);
            if (Player::instance) Player::instance->flags = reply.player.flags;
            CombatScreen::SyncPlayerGold(reply.player.gold);
            if (then) then(reply.nextRelicCost);
        },
        std::move(onError));
}

void CloudHelper::GetAchievementPoints(std::function<void(const AchievementPoints&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "GetAchievementPoints", std::nullopt, [](const Json& reply) { return JsonToAchievementPoints(reply, "achievements"); },
        [then = std::move(then)](AchievementPoints& points) {
            if (then) then(points);
        },
        std::move(onError));
}

void CloudHelper::SpendAchievementPoints(int pointsOnExp, int pointsOnGold, int pointsOnUnrealisedWisdom,
                                         int pointsOnRealisedWisdom, Callback then, Callback onError) {
    const SpendAchievementPointsParams params{pointsOnExp, pointsOnGold, pointsOnUnrealisedWisdom, pointsOnRealisedWisdom};
    DoCheckedCloudscriptCall(
        "SpendAchievementPoints", platform::ToJson(params),
        [](const Json& reply) { return PlayerUnder(reply, "SpendAchievementPoints"); },
        [then = std::move(then)](server::ServerPlayerData& spd) {
            ShowDevMessage(spd);
            if (Player::instance) Player::instance->achievements = spd.achievements;
            if (then) then();
        },
        std::move(onError));
}

void CloudHelper::UpgradeBeastmaster(int upgrades, Callback then, Callback onError) {
    DoCheckedCloudscriptCall(
        "UpgradeBeastmaster", platform::ToJson(UpgradesParams{upgrades}),
        [](const Json& reply) { return PlayerUnder(reply, "UpgradeBeastmaster"); },
        [then = std::move(then)](server::ServerPlayerData& spd) {
            ShowDevMessage(spd);
            ApplyBestiary(spd);
            if (then) then();
        },
        std::move(onError));
}

void CloudHelper::UpgradeBeastmasterEntry(Enemy::Type type, Callback then, Callback onError) {
    DoCheckedCloudscriptCall(
        "UpgradeBeastmasterEntry", platform::ToJson(EnemyTypeParams{type}),
        [](const Json& reply) { return PlayerUnder(reply, "UpgradeBeastmasterEntry"); },
        [then = std::move(then)](server::ServerPlayerData& spd) {
            ShowDevMessage(spd);
            ApplyBestiary(spd);
            if (then) then();
        },
        std::move(onError));
}

void CloudHelper::GetBeastmasterGoldLevels(std::function<void(const GoldLevels&)> then, Callback onError,
                                           int retriesRemaining) {
    auto retry = [then, onError, retriesRemaining] {
        if (retriesRemaining <= 0) {
            if (onError) onError();
            return;
        }
        ServerWait::After(GOLD_LEVELS_RETRY_SECONDS, [then, onError, retriesRemaining] {
            GetBeastmasterGoldLevels(then, onError, retriesRemaining - 1);
        });
    };
    DoCheckedCloudscriptCall(
        "GetBeastmasterGoldLevels", Json::object(), JsonToGoldLevels,
        [then](GoldLevels& levels) {
            if (then) then(levels);
        },
        retry);
}
