// The server functions the local backend answers, by name. Each is written in the file of its
// area of the game (LocalBackend_<area>.cpp) and declared in LocalBackendInternal.h.
#include <optional>
#include <string>

#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform {

const char* const local_backend::REQUEST_IDS_MIGRATION =
    R"(ALTER TABLE request_answers ADD COLUMN time_ms INTEGER NOT NULL DEFAULT 0;
       UPDATE request_answers SET time_ms = CAST(strftime('%s', 'now') AS INTEGER) * 1000;
       CREATE INDEX request_answers_in_order ON request_answers (account_id, function, seq);)";

namespace {

using local_backend::CLAIM_RULES;
using local_backend::FunctionBody;
using BadRequest = LocalBackend::BadRequest;

constexpr std::size_t MAX_REQUEST_ID_LENGTH = 64;

// An id applied before: its answer, or none when only the id is still kept. Nothing for a new id.
struct Applied {
    std::optional<Json> answer;
};

std::optional<Applied> AppliedBefore(SqliteDatabase& store, const std::string& account, const std::string& function,
                                     const std::string& requestId) {
    SqliteStatement read =
        store.Prepare("SELECT answer FROM request_answers WHERE account_id = ?1 AND function = ?2 AND request_id = ?3");
    read.Bind(1, account).Bind(2, function).Bind(3, requestId);
    if (!read.Step()) return std::nullopt;
    const std::string text = read.ColumnText(0);
    if (text.empty()) return Applied{};
    std::optional<Json> answer = ParseJson(text);
    if (!answer) throw SqliteError("a kept answer in the store is damaged");
    return Applied{std::move(answer)};
}

void KeepAnswer(SqliteDatabase& store, const std::string& account, const std::string& function,
                const std::string& requestId, const Json& answer, std::int64_t nowMs) {
    store
        .Prepare("INSERT INTO request_answers (account_id, function, request_id, answer, time_ms) "
                 "VALUES (?1, ?2, ?3, ?4, ?5)")
        .Bind(1, account)
        .Bind(2, function)
        .Bind(3, requestId)
        .Bind(4, JsonText(answer))
        .Bind(5, nowMs)
        .Step();
    // A client repeats only its latest unanswered request, so only the latest answers are kept;
    // the ids stay for as long as a repeat of them can come (and no more of them than the rules
    // keep), so that none is ever applied twice.
    const auto nth = [&](const char* sql, std::int64_t offset) {
        store.Prepare(sql).Bind(1, account).Bind(2, function).Bind(3, offset).Step();
    };
    nth("UPDATE request_answers SET answer = '' WHERE seq = (SELECT seq FROM request_answers WHERE account_id = ?1 "
        "AND function = ?2 ORDER BY seq DESC LIMIT 1 OFFSET ?3)",
        CLAIM_RULES.requestAnswersKept);
    nth("DELETE FROM request_answers WHERE account_id = ?1 AND function = ?2 AND seq <= (SELECT seq FROM "
        "request_answers WHERE account_id = ?1 AND function = ?2 ORDER BY seq DESC LIMIT 1 OFFSET ?3)",
        CLAIM_RULES.maxRequestIdsKept);
    const std::int64_t keptFrom = nowMs - std::int64_t{CLAIM_RULES.requestIdsKeptDays} * 24 * 60 * 60 * 1000;
    store
        .Prepare("DELETE FROM request_answers WHERE seq IN (SELECT seq FROM request_answers WHERE account_id = ?1 "
                 "AND function = ?2 ORDER BY seq LIMIT 16) AND time_ms < ?3")
        .Bind(1, account)
        .Bind(2, function)
        .Bind(3, keptFrom)
        .Step();
}

// A function whose request carries a "requestId" is applied once per id: a repeat (the client
// sending again a request whose answer it never got) is answered with the first answer and
// changes nothing, and a repeat of an id whose answer is no longer kept is refused. A refused
// request applied nothing, so its repeat is judged afresh.
template <FunctionBody body>
Json OncePerRequest(LocalBackend::FunctionContext& context) {
    const std::string requestId = context.TextParameter("requestId", MAX_REQUEST_ID_LENGTH);
    if (requestId.empty()) throw BadRequest(context.functionName() + ": requestId must not be empty");
    SqliteDatabase& store = context.store();
    if (std::optional<Applied> before = AppliedBefore(store, context.accountId(), context.functionName(), requestId)) {
        if (!before->answer) {
            throw BadRequest(context.functionName() + ": request " + requestId +
                             " was applied long ago and is not applied again");
        }
        context.Log("Info", context.functionName() + ": request " + requestId + " was applied before; answered again");
        return *before->answer;
    }
    Json answer = body(context);
    KeepAnswer(store, context.accountId(), context.functionName(), requestId, answer, local_backend::ServerNowMs());
    return answer;
}

}  // namespace

const std::vector<local_backend::FunctionEntry>& local_backend::Functions() {
    static const std::vector<FunctionEntry> functions = {
        // The check-in
        {"CheckIn", CheckIn},
        // The world
        {"GetZoneDetails", GetZoneDetails},
        {"GoToStage", GoToStage},
        {"StageProgress", OncePerRequest<StageProgress>},
        // The inventory and equipment
        {"SynchroniseInventory", SynchroniseInventory},
        {"UpgradeEquipment", UpgradeEquipment},
        {"BuyEquipmentSlotUpgrade", BuyEquipmentSlotUpgrade},
        // Experience, the gym and the shop
        {"AddPlayerExperience", OncePerRequest<AddPlayerExperience>},
        {"UpdateSenseiState", UpdateSenseiState},
        {"CompleteTraining", CompleteTraining},
        {"UpgradeGym", UpgradeGym},
        {"GetShop", GetShop},
        {"BuyConsumableFromShop", BuyConsumableFromShop},
        {"BuyItemFromShop", BuyItemFromShop},
        {"BuySkillBook", BuySkillBook},
        {"BuyCollectible", BuyCollectible},
        {"UseConsumable", UseConsumable},
        {"AddSecretCollectible", AddSecretCollectible},
        // Achievements, flags and the bestiary
        {"AddAchievements", AddAchievements},
        {"GetAchievementPoints", GetAchievementPoints},
        {"SpendAchievementPoints", SpendAchievementPoints},
        {"AddFlag", AddFlag},
        {"UpgradeBeastmaster", UpgradeBeastmaster},
        {"UpgradeBeastmasterEntry", UpgradeBeastmasterEntry},
        {"GetBeastmasterGoldLevels", GetBeastmasterGoldLevels},
        // The scrolls of wisdom and the purchases by key
        {"GetRelics", GetRelics},
        {"RelicReflection", RelicReflection},
        {"ScribeRelic", ScribeRelic},
        {"UpgradeRelic", UpgradeRelic},
        {"ApplyPurchase", ApplyPurchase},
        // Premium tokens
        {"CollectMorvaneTokens", CollectMorvaneTokens},
        {"ReceiveAdReward", ReceiveAdReward},
        // Meditation, power naps and shadowboxing
        {"Prestige", Prestige},
        {"PowerNap", PowerNap},
        {"Shadowbox", Shadowbox},
        // The profile and the account
        {"GetChatToken", GetChatToken},
        {"CreateCharacter", CreateCharacter},
        {"AcceptDevMessage", AcceptDevMessage},
        {"CheckWarnings", CheckWarnings},
        {"GetLeaderboardPlayerData", GetLeaderboardPlayerData},
        {"FlagForDeletion", FlagForDeletion},
    };
    return functions;
}

}  // namespace platform
