#pragma once
// What the local backend's sources share. Only for LocalBackend's own sources.
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/BackendClient.h"
#include "platform/ChatTokens.h"
#include "platform/HttpClient.h"
#include "platform/LocalBackend.h"
#include "platform/Json.h"
#include "platform/LocalBackendRules.h"

namespace platform {
class LocalBackend;
}

namespace platform::local_backend {

// A refused request: thrown inside the backend's work, answered through the caller's failure
// callback with the error it carries.
struct Failure : std::exception {
    BackendError error;
    explicit Failure(BackendError e) : error(std::move(e)) {}
    const char* what() const noexcept override { return error.errorMessage.c_str(); }
};

[[noreturn]] inline void Fail(int httpCode, std::string status, BackendError::Code code, std::string message) {
    BackendError error;
    error.httpCode = httpCode;
    error.httpStatus = std::move(status);
    error.errorCode = code;
    error.errorMessage = std::move(message);
    throw Failure(std::move(error));
}


// The schema step of the account tables and the policies' title data (LocalBackendAccounts.cpp).
extern const char* const ACCOUNT_MIGRATION;
// The schema step that keeps the time of each request id applied (LocalBackend_Functions.cpp).
extern const char* const REQUEST_IDS_MIGRATION;

// ----- Server functions -----
// Each takes the player, the request and the store inside its transaction (the context) and
// returns the reply, or refuses the request by throwing LocalBackend::BadRequest.
using FunctionBody = Json (*)(LocalBackend::FunctionContext& context);

struct FunctionEntry {
    const char* name;
    FunctionBody function;
};

// Every server function there is, by name (LocalBackend_Functions.cpp): a new function is one
// more row there.
const std::vector<FunctionEntry>& Functions();

// The check-in (LocalBackend_CheckIn.cpp).
Json CheckIn(LocalBackend::FunctionContext& context);

// The world's layout and the player's way through it (LocalBackend_World.cpp), as the rules lay
// it out (WorldRules::zones and areas).
using AreaLayout = AreaRule;
struct ZoneLayout {
    int id;
    const char* name;
    const char* levelType;
    std::vector<AreaLayout> areas;
};
inline constexpr int FIRST_ZONE = 1;
inline constexpr int LAST_ZONE = 6;
// The dream (WorldRules::dreamZone): a zone of its own before the first, on no map.
inline constexpr int DREAM_ZONE = 0;
// The zones from FIRST_ZONE to LAST_ZONE, in order.
const std::vector<ZoneLayout>& Zones();
// A zone of the map, or the dream.
const ZoneLayout& ZoneOf(int zoneId);
// The highest stage a player has opened in a zone; none when the zone is closed to him.
struct Reached {
    int area;
    int stage;
};
std::optional<Reached> ReachedIn(SqliteDatabase& store, const std::string& accountId, int zoneId);
// Whether an enemy kind is met anywhere in the world, and whether it is a boss kind.
bool IsKnownEnemyType(int type);
bool IsBossType(int type);
// The highest stage reached in an endless area (0 when none was reached yet).
int EndlessRecord(SqliteDatabase& store, const std::string& accountId);
Json GetZoneDetails(LocalBackend::FunctionContext& context);

// The check-in and the stage calls (LocalBackend_CheckIn.cpp, LocalBackend_Stages.cpp).
Json CheckIn(LocalBackend::FunctionContext& context);
Json GoToStage(LocalBackend::FunctionContext& context);
Json StageProgress(LocalBackend::FunctionContext& context);
// The stage record the client reads for a stage of the layout.
Json StageRecordJson(int zoneId, int areaId, int stageId);
// What a boss beaten on a stage leaves (LocalBackend_Bosses.cpp): the bestiary device, found on
// its boss, and the collectible announced for the next boss, with the next announcement.
void OnBossBeaten(SqliteDatabase& store, const std::string& accountId, int zoneId, int areaId, int stageId);
// An enemy kind's gold level: that of the first stage of the road holding it (0 for none).
double KindGoldLevel(int type);
// Opens the player's way up to that stage (never closes any he has opened).
void OpenStage(SqliteDatabase& store, const std::string& accountId, int zoneId, int areaId, int stageId);

// The inventory and equipment (LocalBackend_Inventory.cpp).
Json SynchroniseInventory(LocalBackend::FunctionContext& context);
Json UpgradeEquipment(LocalBackend::FunctionContext& context);
Json BuyEquipmentSlotUpgrade(LocalBackend::FunctionContext& context);
// An item's quality as a step (0 basic to 3 royal), and the item one step up (a royal one an
// augment level up) with its flat bonuses raised.
int ItemQualityStep(const Json& record);
Json RaisedItem(const Json& record);

// The experience buffer (LocalBackend_Experience.cpp).
Json AddPlayerExperience(LocalBackend::FunctionContext& context);

// The gym (LocalBackend_Training.cpp).
Json UpdateSenseiState(LocalBackend::FunctionContext& context);
Json CompleteTraining(LocalBackend::FunctionContext& context);
Json UpgradeGym(LocalBackend::FunctionContext& context);
// The numbers of a lesson (a training mode) as the client reads them ("gymMeta").
Json GymMetaJson(int mode);

// The stage shop, consumables and secret collectibles (LocalBackend_Shop.cpp).
Json GetShop(LocalBackend::FunctionContext& context);
Json BuyConsumableFromShop(LocalBackend::FunctionContext& context);
Json BuyItemFromShop(LocalBackend::FunctionContext& context);
Json BuySkillBook(LocalBackend::FunctionContext& context);
Json BuyCollectible(LocalBackend::FunctionContext& context);
Json UseConsumable(LocalBackend::FunctionContext& context);
Json AddSecretCollectible(LocalBackend::FunctionContext& context);
// Achievements, flags and the bestiary (LocalBackend_Meta.cpp).
Json AddAchievements(LocalBackend::FunctionContext& context);
Json GetAchievementPoints(LocalBackend::FunctionContext& context);
Json SpendAchievementPoints(LocalBackend::FunctionContext& context);
Json AddFlag(LocalBackend::FunctionContext& context);
Json UpgradeBeastmaster(LocalBackend::FunctionContext& context);
Json UpgradeBeastmasterEntry(LocalBackend::FunctionContext& context);
Json GetBeastmasterGoldLevels(LocalBackend::FunctionContext& context);

// The scrolls of wisdom and the purchases by key (LocalBackend_Scrolls.cpp).
Json GetRelics(LocalBackend::FunctionContext& context);
Json RelicReflection(LocalBackend::FunctionContext& context);
Json ScribeRelic(LocalBackend::FunctionContext& context);
Json UpgradeRelic(LocalBackend::FunctionContext& context);
Json ApplyPurchase(LocalBackend::FunctionContext& context);

// Premium tokens, the catalogs and the purchases from them (LocalBackend_Tokens.cpp).
Json CollectMorvaneTokens(LocalBackend::FunctionContext& context);
Json ReceiveAdReward(LocalBackend::FunctionContext& context);
// The gold of the timed gold reward at the player's stage, as the check-in announces it.
double GoldAdRewardAmount(SqliteDatabase& store, const std::string& accountId);
CatalogResult CatalogItems(const std::string& catalogVersion);
UserInventoryResult Inventory(SqliteDatabase& store, const std::string& accountId);
// Charged once, at the catalog's price; a wrong price, an unknown item or a short balance is
// refused (400) and charges nothing.
PurchaseItemResult PurchaseItem(SqliteDatabase& store, const std::string& accountId, const PurchaseItemRequest& request);

// Meditation, power naps and shadowboxing (LocalBackend_Rest.cpp).
Json Prestige(LocalBackend::FunctionContext& context);
Json PowerNap(LocalBackend::FunctionContext& context);
Json Shadowbox(LocalBackend::FunctionContext& context);
// Seconds until the player's next power nap is allowed (0: now).
double SecondsUntilPowerNap(SqliteDatabase& store, const std::string& accountId);

// The profile, the news, the leaderboard and the account deletion (LocalBackend_Profile.cpp).
Json GetChatToken(LocalBackend::FunctionContext& context);
Json CreateCharacter(LocalBackend::FunctionContext& context);
Json AcceptDevMessage(LocalBackend::FunctionContext& context);
Json CheckWarnings(LocalBackend::FunctionContext& context);
Json GetLeaderboardPlayerData(LocalBackend::FunctionContext& context);
Json FlagForDeletion(LocalBackend::FunctionContext& context);
// Empty when the name may be used; else why not.
std::string DisplayNameProblem(const std::string& name);
TitleNewsResult TitleNews(SqliteDatabase& store);
NoResult SetDisplayName(SqliteDatabase& store, const std::string& accountId, const std::string& name);
LeaderboardResult Leaderboard(SqliteDatabase& store, const GetLeaderboardRequest& request);
LeaderboardResult LeaderboardAround(SqliteDatabase& store, const std::string& accountId,
                                    const GetLeaderboardAroundPlayerRequest& request);
// The chat server's deletion request: 200 when the proof is the account's and still good. It
// deletes the account and every row of it.
HttpResponse DeletePlayer(SqliteDatabase& store, const std::string& body);
// The schema step of the deletions made, kept only as hashes, and the step that moves the
// deletions kept by account into it.
extern const char* const DELETIONS_MIGRATION;
void MigrateDeletions(SqliteDatabase& store);

// The world chat (LocalBackend_Chat.cpp): its warnings and reports, and its tokens.
extern const char* const CHAT_MIGRATION;
// A chat token as GetChatToken and the check-in hand out, good for
// META_RULES.chatTokenValiditySeconds: the chat server learns from it the account, its name, its
// highest base power and its standing in the chat.
std::string NewChatToken(SqliteDatabase& store, const std::string& accountId);
// The registry NewChatToken fills on the calling thread from now on; the backend's thread sets
// it once, to a registry that outlives the thread.
void UseChatTokens(ChatTokenRegistry* registry);
// The player record's moderation keys, written over it: the chat's warnings (read up to the
// number acknowledged), their points and the end of the latest mute.
void AddChatToRecord(SqliteDatabase& store, const std::string& accountId, Json& record);

}  // namespace platform::local_backend
