// The server functions the local backend answers, by name. Each is written in the file of its
// area of the game (LocalBackend_<area>.cpp) and declared in LocalBackendInternal.h.
#include <optional>
#include <string>

#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendRules.h"

namespace platform {
namespace {

using local_backend::FunctionBody;
using BadRequest = LocalBackend::BadRequest;

constexpr std::size_t MAX_REQUEST_ID_LENGTH = 64;

std::optional<Json> FirstAnswer(SqliteDatabase& store, const std::string& account, const std::string& function,
                                const std::string& requestId) {
    SqliteStatement read =
        store.Prepare("SELECT answer FROM request_answers WHERE account_id = ?1 AND function = ?2 AND request_id = ?3");
    read.Bind(1, account).Bind(2, function).Bind(3, requestId);
    if (!read.Step()) return std::nullopt;
    std::optional<Json> answer = ParseJson(read.ColumnText(0));
    if (!answer) throw SqliteError("a kept answer in the store is damaged");
    return answer;
}

void KeepAnswer(SqliteDatabase& store, const std::string& account, const std::string& function,
                const std::string& requestId, const Json& answer) {
    store.Prepare("INSERT INTO request_answers (account_id, function, request_id, answer) VALUES (?1, ?2, ?3, ?4)")
        .Bind(1, account)
        .Bind(2, function)
        .Bind(3, requestId)
        .Bind(4, JsonText(answer))
        .Step();
    // A client repeats only its latest unanswered requests, so the older answers can go.
    store
        .Prepare("DELETE FROM request_answers WHERE account_id = ?1 AND function = ?2 AND seq NOT IN "
                 "(SELECT seq FROM request_answers WHERE account_id = ?1 AND function = ?2 ORDER BY seq DESC LIMIT ?3)")
        .Bind(1, account)
        .Bind(2, function)
        .Bind(3, static_cast<std::int64_t>(local_backend::WORLD_RULES.requestAnswersKept))
        .Step();
}

// A function whose request carries a "requestId" is applied once per id: a repeat (the client
// sending again a request whose answer it never got) is answered with the first answer and
// changes nothing. A refused request applied nothing, so its repeat is judged afresh.
template <FunctionBody body>
Json OncePerRequest(LocalBackend::FunctionContext& context) {
    const std::string requestId = context.TextParameter("requestId", MAX_REQUEST_ID_LENGTH);
    if (requestId.empty()) throw BadRequest(context.functionName() + ": requestId must not be empty");
    SqliteDatabase& store = context.store();
    if (std::optional<Json> first = FirstAnswer(store, context.accountId(), context.functionName(), requestId)) {
        context.Log("Info", context.functionName() + ": request " + requestId + " was applied before; answered again");
        return *first;
    }
    Json answer = body(context);
    KeepAnswer(store, context.accountId(), context.functionName(), requestId, answer);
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
        {"SpendAchievementPoints", OncePerRequest<SpendAchievementPoints>},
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
