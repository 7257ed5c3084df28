#pragma once
// The server client. Every game action that the server decides is one named server function,
// queued here and sent one at a time; its JSON reply is read into typed values by the readers
// below and handed back on a later frame.
//
// CloudHelper is a scene component (the scene holds one) and a set of static operations that
// reach the queue through `instance`. The header is kept in sections, one per concern; each
// concern's code lives in its own CloudHelper_<area>.cpp.
#include <array>
#include <map>
#include <set>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/Color32.h"
#include "engine/Decimal.h"
#include "engine/Ref.h"
#include "engine/Math.h"
#include "engine/Singleton.h"
#include "engine/Text.h"
#include "engine/Object.h"
#include "records/Achievements.h"
#include "records/Enemies.h"
#include "records/OfflineProgress.h"
#include "records/PlayerFlags.h"
#include "records/Collections.h"
#include "records/Consumable.h"
#include "records/Achievements.h"
#include "records/Consumable.h"
#include "records/Equipment.h"
#include "records/RelicBonusData.h"
#include "records/Lessons.h"
#include "records/PlayerFlags.h"
#include "records/Skills.h"
#include "records/Story.h"
#include "platform/AccountSettings.h"
#include "server/AnalyticsContext.h"
#include "platform/BackendClient.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "server/ValueReaders.h"
#include "server/CheckInRecords.h"
#include "server/ItemRecords.h"
#include "records/Lessons.h"
#include "records/Stages.h"
#include "records/Story.h"
#include "engine/Event.h"
#include "server/PlayerRecords.h"
#include "kit/SaveFile.h"
#include "kit/BigNumber.h"

// The server's records live in their own headers (server/*Records.h); this one only names them.
namespace server {
struct ServerPlayerData;
struct SimplePlayerData;
struct RelicMetadata;
enum class RelicType : int;
struct PurchaseCosts;
struct IAPItem;
struct CheckInResponseData;
// The meta-progression calls' replies (server/MetaRecords.h) and the character's look
// (server/ProfileRecords.h).
struct AddAchievementsReply;
struct AddFlagReply;
struct GetRelicsReply;
struct RelicReflectionReply;
struct ScribeRelicReply;
struct UpgradeRelicReply;
struct RelicSlotPurchase;
struct SalvagePurchase;
struct PurchaseBalance;
struct PrestigeReply;
struct PowerNapParams;
struct PowerNapReply;
struct ShadowboxReply;
struct CharacterLook;
// The records the server client shares with the game (records/).
using Area = ::WorldArea;
using Zone = ::WorldZone;
using ShopData = ::ShopData;
using OfflineProgressChoice = ::OfflineProgressChoice;
using Warning = ::PlayerWarning;
using RelicBonusData = ::RelicBonusData;
using OfflineGoldProgress = ::OfflineGoldProgress;
using OfflineTrainingProgress = ::OfflineTrainingProgress;
using OfflinePlanetPatrolProgress = ::OfflinePlanetPatrolProgress;
}  // namespace server

// The replies of the stage calls and of the experience synchronisation (server/StageRecords.h,
// server/ExperienceRecords.h).
namespace server {
struct GoToStageReply;
struct StageProgressReply;
struct ExperienceReply;
}  // namespace server

class CloudHelper : public engine::Singleton<CloudHelper>, public server::ValueReaders {
public:
    // ===== The scene's one server client =========================================================

    // `instance` is set when the component wakes, cleared when it is destroyed.
    // The backend every server operation goes through. Whoever builds the scene sets it (the
    // embedded local backend, or a scripted one in tests); without one every call fails. It and
    // the shared values below start over when the scene goes.
    static inline std::shared_ptr<platform::BackendClient> backend;

    // The per-frame dispatch: sends the oldest queued call when none is in flight (at most one per
    // frame). At the end of the frame, after the frame's replies have been delivered, the call in
    // flight is abandoned once CALL_TIMEOUT_SECONDS of real time have passed, and the next queued
    // call goes out in that frame.
    void Awake() override;
    // Finishes an account deletion that an earlier run had begun (FinishPendingAccountDeletion).
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    // ===== Constants and values the server operations share ======================================

    static inline const std::string PLAYER_DATA_KEY_EXTRA_SAVE_DATA = "ExtraSaveData";
    static inline const std::string LEVEL_LEADERBOARD = "Level-v2";
    static constexpr int GAME_VERSION = 42117;
    static constexpr float ACHIEVEMENT_POINT_BONUS_PERCENTAGE = ACHIEVEMENT_POINT_PERCENTAGE;
    static inline const std::string CURRENT_IAP_CATALOG_VERSION = "4.2";

    // How far the story has come (records/Story.h).
    using StoryState = ::StoryState;

    // The server's records, by the names the game knows them by.
    using ServerPlayerData = server::ServerPlayerData;
    using Warning = server::Warning;
    using ShopData = server::ShopData;
    using SimplePlayerData = server::SimplePlayerData;
    using RelicMetadata = server::RelicMetadata;
    using RelicType = server::RelicType;
    using RelicBonusData = server::RelicBonusData;
    using PurchaseCosts = server::PurchaseCosts;
    using IAPItem = server::IAPItem;
    using CheckInResponseData = server::CheckInResponseData;
    using OfflineGoldProgress = server::OfflineGoldProgress;
    using OfflineTrainingProgress = server::OfflineTrainingProgress;
    using OfflinePlanetPatrolProgress = server::OfflinePlanetPatrolProgress;
    using OfflineProgressChoice = server::OfflineProgressChoice;

    using UnlistedCatalog = std::map<std::string, IAPItem>;

    // Everything the server has told this run, in one record that is emptied with the last scene,
    // so a new scene (or test) starts from what a fresh start knows. Each field is also reached by
    // its own name below (CloudHelper::isLoggedIn is CloudHelper::state.isLoggedIn).
    struct State {
        bool isLoggedIn = false;
        // The backend's id of the logged-in account; empty before the first log-in.
        std::string accountId;
        StoryState storyState = StoryState::NOT_LOADED;
        // Where the server says the player should fight next.
        int idealNextZoneId = 1;
        int idealNextAreaId = 0;
        int idealNextStageId = 0;
        float lastUnlistedCatalogFetchTime = 0;
        // The server's gear gold bonus for the current stage, and the gold the gold reward offer
        // gives.
        BigNumber adjustedGearGoldBonusForStage = 0;
        BigNumber goldAdRewardAmount = 0;
        // The item a later kill drops as a surprise box; the combat screen spawns it and clears it.
        std::optional<EquipmentData> nextDrop;
        PurchaseCosts purchaseCosts{};
        // The "Unlisted" catalog's prices by item id (see LoadUnlistedCatalog).
        UnlistedCatalog unlistedIapItemCache;
        // The hall sensei's state last sent and not yet confirmed (a SenseiState value).
        std::optional<int> unsentSenseiState;
        // A deletion the player asked for whose proof could not be read back: it is asked for
        // again once the device's account has logged in.
        bool deletionToAskAgain = false;
    };
    static State state;

    static bool& isLoggedIn;
    static std::string& accountId;
    static StoryState& storyState;
    static int& idealNextZoneId;
    static int& idealNextAreaId;
    static int& idealNextStageId;
    static float& lastUnlistedCatalogFetchTime;
    static BigNumber& adjustedGearGoldBonusForStage;
    static BigNumber& goldAdRewardAmount;
    static std::optional<EquipmentData>& nextDrop;
    static PurchaseCosts& purchaseCosts;
    static UnlistedCatalog& unlistedIapItemCache;

    // True while a resume check-in runs.
    bool isResumingGame = false;

    // ===== Server-script call queue ==============================================================

    static constexpr double CALL_TIMEOUT_SECONDS = 15;

    using Callback = std::function<void()>;
    // Applies a reply that has been read and checked in full.
    using Apply = std::function<void()>;
    // Reads the whole reply (a JSON object, or null when the function returned nothing) into
    // records and returns the step that applies them (or an empty one).
    using Then = std::function<Apply(const platform::Json* reply)>;

    // One queued call. Owned by the queue until it is sent, then by the in-flight slot.
    struct CloudscriptCall {
        std::string functionName;
        std::optional<platform::Json> fParams;  // none: the function is sent no parameter object
        Then then;
        Callback onError;    // may be empty
        Callback onTimeout;  // may be empty
        // The server ran the function and refused the request (a script error), so nothing of it
        // was applied; empty: onError runs for it too.
        Callback onRefused;
    };

    // How every call ends, whatever the caller gave:
    // - the reply is read in full first; a failure there (a script error, a missing key, a bad
    //   value, a reply that is not an object) changes nothing, is reported and runs onError;
    // - then it is applied; a failure there is reported, but onError does not run, since the
    //   server kept what it did;
    // - a request that fails, could not be started or is refused for a ban runs onError;
    // - a call unanswered after CALL_TIMEOUT_SECONDS of real time is over: onTimeout runs (onError
    //   when there is no onTimeout) and its late reply is logged and dropped.

    // Queues a call; it goes out when the calls ahead of it are done. Returns at once. `then` both
    // reads and applies; a failure anywhere in it runs onError.
    static void DoCloudscriptCall(std::string functionName, std::optional<platform::Json> fParams,
                                  std::function<void(const platform::Json* reply)> then, Callback onError,
                                  Callback onTimeout);
    // The same with no parameter object and no error or time-out callback.
    static void DoCloudscriptCall(std::string functionName, std::function<void(const platform::Json* reply)> then);
    // Queues a call whose reply is read by `read` into a record and then handed to `apply`. This
    // is the form every game operation uses. With `read` a reader of the reply object, the call
    // needs a result: a function that answers with nothing has failed. With NO_RESULT, the
    // function is not expected to answer anything: whatever it answers is not read, and `apply`
    // runs without a record.
    struct NoResult {};
    static constexpr NoResult NO_RESULT{};
    template <typename Read, typename ApplyReply>
    static void DoCheckedCloudscriptCall(std::string functionName, std::optional<platform::Json> fParams, Read read,
                                         ApplyReply apply, Callback onError = {}, Callback onTimeout = {},
                                         Callback onRefused = {});
    // Queues a fully made call.
    static void Enqueue(CloudscriptCall call);

    // True while a call is in flight; calls that only wait in the queue do not count.
    static bool IsScriptRunning();
    // The names of the queued calls in queue order, each followed by ", " (not the one in flight).
    std::string GetClouscriptQueueString() const;
    // The server client's debug log; it writes nothing.
    static void Log(std::string_view message);

    // The error report of a failed call, sent as an analytics event. Any of the three causes may
    // be absent. Never throws: a failure to report is logged.
    static void LogCloudScriptError(std::string_view errorType, std::string_view functionName,
                                    const std::optional<platform::Json>& fParams,
                                    const platform::ExecuteFunctionResult* scriptResult,
                                    const std::exception* exception, const platform::BackendError* backendError);
    // The event name of a report: by the backend error's HTTP code, else "KZR_CloudScriptError".
    static std::string CloudScriptErrorEventName(const platform::BackendError* backendError);

    // ===== Server functions ======================================================================

    // The names of the server functions the game calls, by the area of the game that calls them.
    static constexpr std::array<std::string_view, 41> SERVER_FUNCTIONS = {
        "CheckIn",
        "StageProgress", "GoToStage", "GetZoneDetails",
        "UpdateSenseiState", "CompleteTraining", "UpgradeGym",
        "SynchroniseInventory", "UpgradeEquipment", "BuyEquipmentSlotUpgrade",
        "GetShop", "BuyConsumableFromShop", "BuyItemFromShop", "UseConsumable", "BuySkillBook", "BuyCollectible",
        "AddSecretCollectible",
        "GetRelics", "RelicReflection", "ScribeRelic", "UpgradeRelic", "ApplyPurchase",
        "CollectMorvaneTokens", "ReceiveAdReward",
        "AddPlayerExperience",
        "AddFlag", "AddAchievements", "GetAchievementPoints", "SpendAchievementPoints", "UpgradeBeastmaster",
        "UpgradeBeastmasterEntry", "GetBeastmasterGoldLevels",
        "GetChatToken", "CreateCharacter", "AcceptDevMessage", "GetLeaderboardPlayerData", "CheckWarnings",
        "FlagForDeletion",
        "Prestige", "PowerNap", "Shadowbox",
    };

    // ===== Analytics events ======================================================================
    // Events go two ways: as a backend player event carrying the standard properties followed by
    // the event's own, and as an analytics-service event with the event's own properties (as
    // texts) and "MemoryUsed". Nothing is queued or retried; a failure is logged and forgotten.
    // Main thread only.

    // A property set: an object of named values (numbers, texts, or a nested JSON object), kept
    // in the order they were added.
    using EventProperties = platform::Json;
    // Both ways. A property named like a standard one is a programmer error: nothing is sent.
    static void SubmitEvent(const std::string& eventName, const EventProperties& properties = EventProperties::object());
    static void SubmitEvent(const std::string& eventName, const std::string& propertyName, const platform::Json& value);
    // The analytics service alone.
    static void SubmitEventAnalyticsOnly(const std::string& eventName,
                                         const EventProperties& properties = EventProperties::object());
    static void SubmitEventAnalyticsOnly(const std::string& eventName, const std::string& propertyName,
                                         const platform::Json& value);
    // A new standard property set: "Name", "TrainingMode", "MinutesPlayed", "BasePower", "Stage",
    // "Equ Bonuses", read from the game as it is now (AnalyticsContext).
    static EventProperties GetStandardAnalyticsData();
    // How the analytics-only copy writes a property's value: texts as they are, numbers in their
    // default text, null as the empty text, objects as JSON text.
    static std::string AnalyticsValueText(const platform::Json& value);

    // One operation per event the game sends from several places.
    static void OnSenseiChitChat();
    static void OnShopKeeperChitChat();
    static void OnLevelUp(int levelsGained);
    static void OnPlayerDied();
    static void OnBossDefeated(const engine::Decimal& bossPower);
    static void OnTrainingCompleted();
    static void OnUpgradeGym();
    static void OnCheckedIAPs();
    static void OnCheckLeaderboard();
    static void OnSelectIAP(const std::string& name);
    static void OnBoughtItemFromShop(std::int64_t itemId);
    static void OnBoughtConsumableFromShop(Consumable::Type type);
    static void OnUsedConsumable(const Consumable& consumable);
    static void OnUpgradeEquipment(const AnalyticsContext::Item& item);
    static void OnPickedUpItem(const AnalyticsContext::Item& item);
    static void OnCollectedMorvaneTokens();
    static void OnManuallyDockedInHealingChamber();
    static void OnRevivance();
    // Only the length of a line goes out: what players write stays between them.
    static void OnSendChatMsg(std::size_t length);
    static void OnExpDenied(double unflushedExp, float timeSpentTraining);
    static void OnPromptingForReview();
    static void OnRatingGame();
    static void OnExpOutOfSync(double expected, double actual);
    static void OnExpRequiredOutOfSync(double expected, double actual);
    static void OnGoldOutOfSync(const BigNumber& expected, const BigNumber& actual);
    static void OnPowerOutOfSync(const engine::Decimal& expected, const engine::Decimal& actual);
    static void OnLeaveFeedback(const std::string& feedback);
    // Kept for the callers that report gains; they send nothing.
    static void OnGainExp(double amount);
    static void OnGainGold(const BigNumber& amount);

    // ===== Logins and accounts ===================================================================
    // Every operation sends one backend request and answers through its callbacks on a later
    // frame, on the main thread. Without a backend client the request fails like any other: the
    // log-ins show the connection alert, the others run their error callback. Logs show only a short prefix of any id; no password or session
    // reaches a log or an error report.

    // The settings of the game's accounts (see platform::AccountSettings): the shared visitor
    // account's custom id, the support e-mail quoted in messages, the backend title id.
    static platform::AccountSettings& accountSettings() { return platform::AccountSettings::Current(); }
    // "Failed to receive data" is retried this many times in a row by each operation, each after
    // RETRY_PAUSE_SECONDS...
    static constexpr int MAX_IMMEDIATE_RETRIES = 3;
    // ...and these many new ids are tried for a fresh account, each after RETRY_PAUSE_SECONDS of
    // game time; then the connection alert lets the player try again.
    static constexpr int MAX_NEW_ACCOUNT_ATTEMPTS = 5;
    static constexpr float RETRY_PAUSE_SECONDS = 0.5f;
    static constexpr int HTTP_BAD_REQUEST = 400;
    static constexpr int HTTP_UNAUTHORIZED = 401;

    // Logs in to the shared visitor account (creating it if missing) so that the title data can
    // be read before the player has an account. accountId is not set.
    static void TemporaryLogIn(std::function<void()> then);
    // Reads the policy texts and versions from the title data. A missing key or a version that is
    // not an integer is a failure; a store in trouble shows its alert (HandleStoreTrouble) instead.
    static void LoadPolicies(std::function<void(const std::string& privacyPolicy, int privacyVersion,
                                                const std::string& termsPolicy, int termsVersion)>
                                 then,
                             std::function<void()> onError);
    // then gets the account's custom id, or none when it has none. A server copy of the save
    // record in the reply is offered to the save file before then runs. HTTP 400 and 401 run only
    // onAuthFail (and forget the legacy password when that was the one refused).
    static void LogInWithEmail(const std::string& email, const std::string& password,
                               std::function<void(const std::optional<std::string>& guid)> then,
                               std::function<void()> onAuthFail);
    static void LogInWithAndroidDeviceId(std::function<void()> then);
    // An id the backend holds no account for runs onAccountMissing, since trying again cannot find
    // it (the start screen asks MISSING_ACCOUNT_QUESTION); without one it fails like any log-in.
    static void LogInWithCustomId(const std::string& customId, std::function<void()> then,
                                  std::function<void()> onAccountMissing = {});
    // A new account under a fresh custom id; an id that already had an account is given up and
    // another is tried after RETRY_PAUSE_SECONDS (at most MAX_NEW_ACCOUNT_ATTEMPTS in a row).
    static void CreateAccountWithGuid(std::function<void()> then);
    // Links a fresh custom id (or the one given) to the logged-in account; an id claimed by
    // another account (1184) is replaced by a fresh one at once.
    static void AddGuidToExistingAccount(std::function<void(const std::string& guid)> then);
    static void AddGuidToExistingAccount(const std::string& guid, std::function<void(const std::string& guid)> then);
    // Adds the e-mail and password to the logged-in account (user name = accountId). onError gets
    // the message to show.
    static void AddUsernameAndPasswordToAccount(const std::string& email, const std::string& password,
                                                std::function<void()> then,
                                                std::function<void(const std::string& message)> onError);
    // onError gets true when the backend does not know the e-mail or finds it invalid.
    static void SendPasswordResetEmail(const std::string& email, std::function<void()> then,
                                       std::function<void(bool emailNotUsable)> onError);
    // The backend client forgets every stored credential. accountId stays.
    static void LogOut();
    // accountId = the result's; then(); the analytics service's log-in event.
    static void PostLogin(const platform::LoginResult& result, const std::function<void()>& then);
    // The shared handling of a failed log-in (error may be null): a ban shows the ban alert and
    // nothing more, and so does a store in trouble (HandleStoreTrouble); "Failed to receive data" runs retry(transientRetries + 1) after a short pause
    // while the operation has had fewer than MAX_IMMEDIATE_RETRIES; anything else shows the
    // connection alert, whose "Try Again" runs retry(0). Each operation keeps its own count.
    static void HandleLogInError(const platform::BackendError* error, int transientRetries,
                                 std::function<void(int transientRetries)> retry);
    // True when the error is the ban error: the ban alert is shown, and shown again whenever it
    // is closed, so the game goes no further. onBanned is raised each time (the chat switches
    // itself off on it).
    static bool HandleBan(const platform::BackendError& error);
    // True when the error is the embedded backend's store in trouble (damaged, on a full disk,
    // unusable): no retry can mend that, so an alert says what happened and what to do, and its
    // "Quit" button ends the game. The open alert is not shown a second time.
    static bool HandleStoreTrouble(const platform::BackendError& error);
    static std::string StoreTroubleMessage(const platform::BackendError& error);
    // Asked when the backend does not hold the account the save file names (the start screen's
    // SplashScreen::AskToReplaceMissingAccount).
    static inline const std::string MISSING_ACCOUNT_QUESTION =
        "Your account was not found in the game's store on this computer: the store may have been damaged or "
        "emptied (a damaged store is kept in the game's data folder). Start a new account? The progress of the "
        "missing account does not come with it.";
    static inline engine::Event<> onBanned;
    // The connection alert's text and the ban alert's.
    static std::string ConnectionErrorMessage();
    static std::string BanMessage(const std::string& reason, const std::string& endTime);
    // The message AddUsernameAndPasswordToAccount gives for a backend error code.
    static std::string LinkErrorMessage(platform::BackendError::Code code);

    // ===== Check-in ==============================================================================
    // The check-in (startup/CheckInCalls.h) loads the player's whole state from the server and
    // applies it to the whole game. The server client reads its reply, gates its version and
    // keeps the story state.

    static constexpr int CHECK_IN_ATTEMPTS = 3;
    // The offline-progress screen is offered from this many minutes away.
    static constexpr int MIN_OFFLINE_MINUTES = 5;
    // Between thousands in the check-in's numbers (the daily reward), as the number display has it.
    static inline std::string thousandsSeparator = ",";

    // Scene-set: the daily-reward panel (open while active; its own control closes it) and its
    // amount line.
    engine::Ref<engine::Object> dailyRewardsMessage;
    engine::Ref<engine::Text> dailyRewardAmount;

    // True when the reply's "version" is GAME_VERSION; otherwise shows why and gives false.
    static bool CheckGameVersion(const platform::Json& checkInJsonResponse);

    // The check-in reply as records, read whole before anything is applied.
    struct CheckInReply {
        int morvaneTokens = 0;
        int loginReward = 0;
        int morvaneTokenDropsRemaining = 0;
        int morvaneTokenAdRewardsRemaining = 0;
        double serverTime = 0;
        int secondsUntilNextMtDrop = 0;
        double secondsUntilPowerNap = 0;
        int idealNextZoneId = 1;
        int idealNextAreaId = 0;
        int idealNextStageId = 0;
        BigNumber adjustedGearGoldBonusForStage;
        BigNumber goldAdRewardAmount;
        PurchaseCosts purchaseCosts;
        ServerPlayerData spd;
        TrainingModeMeta gymMeta;
        std::optional<CombatStage> currentStage;
        double flatExpBonusFromGear = 0;
        BigNumber flatGoldBonusFromGear;
        RelicBonusData bonusData;
        int rank = -1;  // unranked
        std::vector<RiraUpgrade> riraData;
        StoryState storyState = StoryState::NOT_LOADED;
        std::optional<OfflineGoldProgress> offlineGold;
        std::optional<OfflineTrainingProgress> offlineTraining;
        std::optional<OfflinePlanetPatrolProgress> offlinePlanetPatrol;
        std::string chatToken;
        int chatTokenValiditySeconds = 0;
        int version = 0;
        int offlineMinutes = 0;
    };
    // Throws ReadError at the first key missing or malformed.
    static CheckInReply ReadCheckInReply(const platform::Json& json);

    // Sets the story state when it changed, and announces the change (old, new).
    static void UpdateStoryState(StoryState ss);
    static inline engine::Event<StoryState, StoryState> onStoryStateChanged;

    // ===== The save record's server copy =========================================================

    // Stores the record as JSON (keys are the field names) under the per-player data key
    // "ExtraSaveData". Returns at once; a failure is only reported.
    static void UpdateExternalSaveData(const SaveFile::Data& data);
    // Reads a server copy (keys that are missing, and floats that are null, keep a new record's
    // values) and offers it to the save file. A copy that is not such an object, or holds a value
    // of the wrong type, is logged and ignored.
    static void ParseExtraSaveData(const std::string& data);
    // The record as the server copy's JSON object. A NaN or infinite float is written as a new
    // record's value; the password is always null (it never leaves the device).
    static platform::Json SaveDataToJson(const SaveFile::Data& data);
    // The record from a server copy's text; none, with the reason in error, when it is not one.
    static std::optional<SaveFile::Data> JsonToSaveData(std::string_view text, std::string* error = nullptr);

    // ===== Inventory and equipment ===============================================================
    // These send and read; the item code applies the records (items/InventoryCalls).

    static constexpr int SYNCHRONISE_INVENTORY_RETRIES = 3;
    static constexpr float SYNCHRONISE_INVENTORY_RETRY_SECONDS = 0.5f;

    // A sync's reply: the player record and the flat bonuses it brings.
    struct InventoryReply {
        ServerPlayerData player;
        double flatExpBonus = 0;
        BigNumber flatGoldBonus;
        BigNumber adjustedGearGoldBonusForStage;
    };
    // Tells the server what the player wears now (the ids `equippedIds` gives, asked afresh for
    // every attempt; none when it is empty) and which items were sold since the last sync (may
    // be empty). The reply's developer message shows, its stage gear gold bonus is kept, and
    // `then` (may be empty) gets the reply. A failed attempt is tried again after
    // SYNCHRONISE_INVENTORY_RETRY_SECONDS of game time with the same sold ids while retries
    // remain; after the last one an alert tells the player, `then` never runs and onFailed (may
    // be empty) does, so a caller waiting on the sync can stop waiting.
    static void SynchroniseInventory(std::function<std::vector<std::int64_t>()> equippedIds,
                                     std::vector<std::int64_t> soldItemIds, std::function<void(const InventoryReply&)> then,
                                     int retriesRemaining = SYNCHRONISE_INVENTORY_RETRIES, Callback onFailed = {});
    // Upgrades the item of that id; `then` gets the item's new record (none when the reply has no
    // item of that id).
    static void UpgradeEquipment(std::int64_t equipmentId, std::function<void(const std::optional<EquipmentData>&)> then);
    // A slot purchase's reply: the server's record holds whatever the purchase did, bought or
    // refused.
    struct SlotPurchaseReply {
        bool success = false;
        ServerPlayerData player;
    };
    // Buys one more equipment slot for gold; `then` gets the reply. onError (may be empty) runs
    // on any failure.
    static void BuyEquipmentSlotUpgrade(std::function<void(const SlotPurchaseReply&)> then, Callback onError);

    // ===== Developer messages ====================================================================

    static inline const std::string DEV_MESSAGE_HEADING = "MESSAGE FROM VENNICK:";
    // Shows the record's developer message (when it holds one) as plain text in the shared
    // alert; closing the alert tells the server it was read. Every handler that applies a player
    // record calls it, so the message comes back with every record until the server drops it.
    static void ShowDevMessage(const ServerPlayerData& spd);
    // Tells the server the developer message was read. The server answers with nothing.
    static void AcceptDevMessage();

    // The JSON value readers (ParseJsonInt, ParseJsonList …) come from ValueReaders: they are
    // CloudHelper's by name and need nothing of the queue.

    // ===== Zones and stages ======================================================================

    // The zone and area records are in server/ZoneRecords.h.
    using Area = server::Area;
    using Zone = server::Zone;

    // Runs fn after the seconds of game time on the server client's own routine (retries use it,
    // so the server client needs nothing above it). Without a server client fn does not run: an
    // error is logged.
    static void RunAfter(float seconds, std::function<void()> fn);
    // The same after seconds of real time: for waits that must go on while the game clock is
    // stopped (a premium purchase retried while the store holds the clock).
    static void RunAfterRealtime(float seconds, std::function<void()> fn);

    // Asks the server for one zone's areas; `then` gets the zone. A failed or unanswered call runs
    // onError, so a screen waiting for the zone can stop waiting.
    static void GetZoneDetails(int zoneId, std::function<void(const Zone& zone)> then, Callback onError = {});
    // The zone of a GetZoneDetails reply.
    static Zone JsonToZone(const platform::Json& reply);

    // The stage calls' replies; the game applies them (combat/StageCalls, fighters/ExperienceCalls).
    using GoToStageReply = server::GoToStageReply;
    using StageProgressReply = server::StageProgressReply;
    using ExperienceReply = server::ExperienceReply;

    // Moves the player to the stage; `then` gets the reply, once per successful reply, after the
    // server client has kept its next drop and the stage's gold figures. A failed request is sent
    // again at once twice; from then on every failure (and any time-out) shows an alert whose
    // "Try Again" sends one more. There is no failure callback.
    static constexpr int GO_TO_STAGE_SILENT_RETRIES = 3;
    static void GoToStage(int zoneId, int areaId, int stageId, std::function<void(const GoToStageReply&)> then);
    // The combat screen's report: the gold won since the last one, the kills so far, the powers of
    // player and boss, whether a drop was picked up (the next drop is used up at once) and whether
    // the player moves on. On each reply the server client keeps the next drop and, after an
    // advance, the story state, the ideal next stage and the stage's gold figures; then the
    // report's `apply` gives the reply to the game, and `then` gets the reply and the next stage
    // (none when the stage did not advance). A failed or timed-out call runs onErrorAndTimeout
    // only: a timed-out call is over, so its late reply is not applied as well.
    // Every report carries a request id, which the server applies once. A report no answer came
    // for (timed out, or failed on the way) may have been applied, so the next report first sends
    // it again unchanged (applied, when answered, by its own `apply`), and then only what the new
    // one adds to it: the caller puts a failed report's gold back into its next one, so that gold
    // is taken off, and a drop or an advance the repeat carried counts once. A report the server
    // refused gave nothing, and its gold is given up; the refusal runs onRefused (none given:
    // onErrorAndTimeout), as resending it would be refused again (platform/StageReport.h).
    using ApplyStageReport = std::function<void(const StageProgressReply&)>;
    using StageProgressThen = std::function<void(const StageProgressReply&, const std::optional<CombatStage>& next)>;
    static void StageProgress(const BigNumber& addGold, int enemiesKilledSoFar, const engine::Decimal& playerPower,
                              const engine::Decimal& bossPower, bool collectNextDrop, bool advanceToNextStage,
                              ApplyStageReport apply, StageProgressThen then, Callback onErrorAndTimeout,
                              Callback onRefused = {});
    // Reads the reply's "rank" (a missing rank fails the reply) and hands it to `then`.
    static void CheckForRankUp(const platform::Json& json, const std::function<void(int rank)>& then);


    // ===== Experience synchronisation =====================================================
    // Sends buffered experience; `then` gets the reply: the server's player record, whether it
    // accepted the gain and (when accepted) the rank. The whole reply is read before anything
    // runs. onError runs on any failure, the queue's time-out included; with onRefused, a refusal
    // of the request itself (a script error: nothing of it was applied) runs that instead. The
    // server applies a request id once and answers a repeat with its first answer, so a sync whose
    // answer never came is sent again with its own id; the form without one gives each call a new
    // id.
    static void AddPlayerExperience(double expGained, std::string requestId,
                                    std::function<void(const ExperienceReply&)> then, Callback onError,
                                    Callback onRefused = {});
    static void AddPlayerExperience(double expGained, std::function<void(const ExperienceReply&)> then,
                                    Callback onError);
    // A new request id, unique to one request.
    static std::string NewRequestId();

    // ===== Training and gym ======================================================================
    // These send and read; the gym applies the records (training/TrainingCalls).

    // Tells the server the hall sensei's new place in the story. Nothing comes back but the
    // answer: `answered` runs when the server took it, `lost` when the call failed or timed out,
    // `refused` when the server turned it down (`lost` too when `refused` is empty). Each may be
    // empty; the hall sends them in order and again until answered (world/HallCalls). The state
    // also stays unsent until the server took it, so a check-in meanwhile keeps it
    // (SenseiStateForCheckIn); one the server refuses is dropped.
    static void UpdateSenseiState(SenseiState newState, Callback answered = {}, Callback lost = {},
                                  Callback refused = {});
    // The state the check-in should keep: the unsent one, sent again, when there is one; else the
    // server's.
    static int SenseiStateForCheckIn(int serverState);
    // A finished lesson's reply.
    struct CompleteTrainingReply {
        std::optional<CharacterSkill> newSkill;  // none for null
        int powerUpLimit = 0;
        std::set<PlayerFlag> flags;
        StoryState storyState = StoryState::NOT_LOADED;
    };
    // Tells the server the current lesson is finished. As soon as the server answers, `answered`
    // (may be empty) runs; the rest of the reply is read whole before `then` gets it.
    // onTimeout runs after CALL_TIMEOUT_SECONDS without an answer, and the late answer is
    // dropped, so `then` runs at most once per call.
    static void CompleteTraining(Callback answered, std::function<void(const CompleteTrainingReply&)> then,
                                 Callback onError, Callback onTimeout);
    // A lesson purchase's reply: the player record and the new lesson's numbers.
    struct UpgradeGymReply {
        ServerPlayerData player;
        TrainingModeMeta gymMeta;
    };
    // Buys the next lesson; the reply's developer message shows and `then` gets the reply.
    static void UpgradeGym(std::function<void(const UpgradeGymReply&)> then, Callback onError);

    // ===== Shop and consumables ==================================================================
    // These send and read; the item code (items/ShopCalls) and the player (fighters/
    // ConsumableCalls) apply the records. Every reply is read whole before anything of it
    // applies: a reply that does not read changes nothing and runs onError (the caller then
    // undoes its own optimistic change); once read, it applies and onError never runs for it.

    // The stage shop's stock, with its restock countdown.
    static void GetShopData(std::function<void(const ShopData& shop)> then, Callback onError);
    struct ConsumablePurchaseReply {
        bool success = false;
        ServerPlayerData player;
        ShopData shop;
    };
    static void BuyConsumableFromShop(Consumable::Type type, std::function<void(const ConsumablePurchaseReply&)> then,
                                      Callback onError);
    struct ItemPurchaseReply {
        bool success = false;
        ServerPlayerData player;
    };
    static void BuyItemFromShop(std::int64_t equipmentId, std::function<void(const ItemPurchaseReply&)> then,
                                Callback onError);
    // The gold, the books of the kind owned and the next book's price, whatever "success" says.
    struct SkillBookReply {
        bool success = false;
        BigNumber gold;
        int owned = 0;
        BigNumber nextCost;
    };
    static void BuySkillBook(bool isExp, std::function<void(const SkillBookReply&)> then, Callback onError);
    struct CollectiblePurchaseReply {
        bool success = false;
        BigNumber gold;
    };
    static void BuyCollectibleFromShop(std::function<void(const CollectiblePurchaseReply&)> then, Callback onError);
    // A use's reply; "rank" is read with the rest and kept as the rank check takes it.
    struct UseConsumableReply {
        bool success = false;
        double seconds = 0;
        ServerPlayerData player;
        platform::Json rank;
    };
    // Uses one consumable (the caller has taken it off the stack), with the player's health in
    // percent and whether he is fighting a boss.
    static void UseConsumable(const Consumable& c, float currentHealthPercentage, bool isFightingBoss,
                              std::function<void(const UseConsumableReply&)> then, Callback onError);
    // Registers a secret collectible found in the hub. A failed call is tried again
    // SECRET_COLLECTIBLE_RETRY_SECONDS of game time later while retries remain; then an alert
    // offers "Try Again", which starts a new series with SECRET_COLLECTIBLE_RETRIES.
    static constexpr int SECRET_COLLECTIBLE_RETRIES = 4;
    static constexpr float SECRET_COLLECTIBLE_RETRY_SECONDS = 2.5f;
    // `registered` (may be empty) runs once the server has counted the piece; with `refused`
    // given, a server that turns the piece down runs it and nothing is tried again.
    static void AddSecretCollectible(CollectionType type, int index, int retriesRemaining = SECRET_COLLECTIBLE_RETRIES,
                                     Callback registered = {}, Callback refused = {});
    // ===== Achievements, flags and the bestiary ==================================================
    // Each sends one server function and hands its reply, read whole, to `then`; nothing local
    // changes before that. The game applies the replies to the player (progression/MetaCalls).
    // A reply that carries the player record shows its developer message first. Every failure
    // runs onError.

    // Achievement to the points it gave.
    using AchievementPoints = std::map<Achievement, int>;
    using AddAchievementsReply = server::AddAchievementsReply;
    using AddFlagReply = server::AddFlagReply;
    // Sends the achievements (in the set's order).
    static void AddAchievements(const std::set<Achievement>& achievements,
                                std::function<void(const AddAchievementsReply&)> then, Callback onError);
    static void AddFlag(PlayerFlag flag, std::function<void(const AddFlagReply&)> then, Callback onError);
    static void GetAchievementPoints(std::function<void(const AchievementPoints&)> then, Callback onError);
    // The server spends once per request id and answers a repeat with its first answer: a save
    // whose answer never came is sent again with its own id.
    static void SpendAchievementPoints(int pointsOnExp, int pointsOnGold, int pointsOnUnrealisedWisdom,
                                       int pointsOnRealisedWisdom, std::string requestId,
                                       std::function<void(const ServerPlayerData&)> then, Callback onError);
    static void UpgradeBeastmaster(int upgrades, std::function<void(const ServerPlayerData&)> then, Callback onError);
    static void UpgradeBeastmasterEntry(EnemyType type, std::function<void(const ServerPlayerData&)> then,
                                        Callback onError);
    // A failed read is tried again after GOLD_LEVELS_RETRY_SECONDS of game time while retries
    // remain; then onError runs.
    static constexpr float GOLD_LEVELS_RETRY_SECONDS = 1.0f;
    using GoldLevels = std::map<EnemyType, BigNumber>;
    static void GetBeastmasterGoldLevels(std::function<void(const GoldLevels&)> then, Callback onError,
                                         int retriesRemaining);
    // An achievement-points list [{"id", "points"}] (null: empty); a repeated id fails.
    static AchievementPoints JsonToAchievementPoints(const platform::Json& object, std::string_view key);
    // Every key of the reply, an enemy type in decimal, to its gold level.
    static GoldLevels JsonToGoldLevels(const platform::Json& reply);

    // ===== Profile, social and account deletion =================================================
    // The queued calls reach onError (may be empty) on every failure; the backend reads only log
    // theirs, and their success callbacks then never run.

    // The client for the requests the game makes outside the backend (the account deletion).
    // Whoever builds the scene sets it; without one such a request fails.
    static inline std::shared_ptr<platform::HttpClient> http;

    static void GetChatToken(std::function<void(const std::string& token, int validitySeconds)> then,
                             Callback onError = {});
    // Sends the player's name and look (server/ProfileRecords.h) as the character creator left
    // them (fighters/ProfileCalls reads them from the player).
    using CharacterLook = server::CharacterLook;
    // A refusal (a name the server does not take) reaches onRefused with the server's reason when
    // one is given, else onError.
    static void CreateCharacter(const CharacterLook& look, Callback then, Callback onError = {},
                                std::function<void(const std::string& reason)> onRefused = {});
    // The server's message of the last refused call (empty before any).
    static inline std::string lastRefusalMessage;
    // The parameter object CreateCharacter sends for that look: a missing hair sends a null name
    // and opaque black.
    static platform::Json CharacterParameters(const CharacterLook& look);
    // Another player's public record.
    static void GetPlayerData(const std::string& playerId, std::function<void(const SimplePlayerData&)> then,
                              Callback onError = {});
    static void CheckWarnings(int warningsChecked, Callback then, Callback onError);

    // Deletes the account. The server flags it and hands out a one-time proof of that, which the
    // chat server's deletion request carries; only a 2xx answer completes it and runs `then`,
    // which forgets the account on the device (ForgetDeletedAccount). A refusal at any step shows
    // DELETE_ACCOUNT_FAILED_MESSAGE, keeps the account, and runs onError (may be empty).
    // Once the server has flagged the account, the deletion is kept in the data folder until the
    // device has forgotten the account: when the answer never came (no connection) or came after
    // the server client had gone, the next start finishes it.
    static void DeleteAccount(Callback then, Callback onError = {});
    static inline const std::string DELETE_ACCOUNT_FAILED_MESSAGE =
        "Your account could not be deleted right now and has been kept. Please check your Internet and try again.";
    static inline const std::string DELETE_ACCOUNT_UNCONFIRMED_MESSAGE =
        "Your account deletion could not be confirmed. It will be finished the next time the game starts.";
    static inline const std::string ACCOUNT_DELETED_MESSAGE = "Account deletion confirmed. Good luck on your travels. <3";
    static inline const std::string DELETION_UNREADABLE_MESSAGE =
        "The deletion of your account that you asked for was kept on this computer in a form that could "
        "not be read back. It is kept, and will be made again once you have logged in.";
    // The file in the data folder that keeps a deletion until the device has forgotten the account.
    static constexpr const char* PENDING_DELETION_FILE = "pending-deletion.json";
    // Sends a kept deletion again: once the server confirms it (a repeat is answered as the first
    // time), the device forgets the account, says so and quits; a refusal drops it and keeps
    // everything; no answer keeps it for the next start. A kept deletion that cannot be read is
    // kept aside, the player told (DELETION_UNREADABLE_MESSAGE), and the request kept: the next
    // log-in asks for the deletion again.
    static void FinishPendingAccountDeletion();
    // Forgets a deleted account on the device: the log-in, the preferences, the save file and the
    // kept deletion.
    static void ForgetDeletedAccount();
    // The chat server's deletion request for the account and proof.
    static platform::HttpRequest DeleteAccountRequest(const std::string& accountId, const std::string& deletionToken);

    // Publishes the name as the account's display name. Failures are logged.
    static void UpdateDisplayName(const std::string& name);
    static void GetNews(std::function<void(const std::vector<platform::TitleNewsItem>&)> then);
    static constexpr int DEFAULT_LEADERBOARD_RESULTS = 40;
    // A failed read is logged; onError (may be empty) runs then, and also when there is no backend.
    static void GetLevelLeaderboard(int startPos, int maxResults,
                                    std::function<void(const platform::LeaderboardResult&)> onSuccess,
                                    Callback onError = {});
    static void GetLevelLeaderboard(std::function<void(const platform::LeaderboardResult&)> onSuccess);
    // An empty playerId means the logged-in player.
    static void GetLevelLeaderboardAroundPlayer(const std::string& playerId, int maxResults,
                                                std::function<void(const platform::LeaderboardResult&)> onSuccess,
                                                Callback onError = {});
    static void GetLevelLeaderboardAroundPlayer(int maxResults,
                                                std::function<void(const platform::LeaderboardResult&)> onSuccess,
                                                Callback onError = {});

    // A colour as the server takes it: "r-g-b-a", each component clamped to 0..1, scaled to 255
    // and rounded half to even.
    static std::string ColourText(const engine::Color& colour);

    // ===== Scrolls of wisdom and premium-token purchases ========================================
    // The scroll calls hand their reply, read whole, to `then`, and run onError (may be empty) on
    // any failure. The game applies the replies to the player (progression/ScrollCalls); the stage's
    // gear gold bonus, which several replies carry, is taken here before `then` runs.

    // (purchaseCosts, the premium-token price of each purchase key, is set by the check-in and by
    // a refused purchase.)

    using GetRelicsReply = server::GetRelicsReply;
    using RelicReflectionReply = server::RelicReflectionReply;
    using ScribeRelicReply = server::ScribeRelicReply;
    using UpgradeRelicReply = server::UpgradeRelicReply;
    using RelicSlotPurchase = server::RelicSlotPurchase;
    using SalvagePurchase = server::SalvagePurchase;
    using PurchaseBalance = server::PurchaseBalance;
    // Told every step of a purchase's premium-token balance (see PurchaseBalance).
    using OnPurchaseBalance = std::function<void(const PurchaseBalance&)>;

    static void GetRelics(std::function<void(const GetRelicsReply&)> then, Callback onError = {});
    static void RelicReflection(std::function<void(const RelicReflectionReply&)> then, Callback onError = {});
    static void ScribeRelic(int slotNumber, std::function<void(const ScribeRelicReply&)> then, Callback onError = {});
    static void UpgradeRelic(RelicType id, int levelUps, std::function<void(const UpgradeRelicReply&)> then,
                             Callback onError = {});
    // The "relicSlot" purchase at purchaseCosts.relicSlot; `then` gets its result.
    static void BuyRelicSlot(OnPurchaseBalance onBalance, std::function<void(const RelicSlotPurchase&)> then,
                             Callback onError);
    // The "salvageRelic" purchase of the scroll at purchaseCosts.salvageRelic; `then` gets its result.
    static void SalvageRelic(RelicType id, OnPurchaseBalance onBalance, std::function<void(const SalvagePurchase&)> then,
                             Callback onError);
    // Has the expected cost taken off the balance at once (onBalance TAKEN) and asks the server to
    // apply the purchase. Applied: the balance becomes the server's (ANSWERED) and `then` gets the
    // reply's "metadata" (null when absent). Refused (the price changed): the server's balance
    // (ANSWERED), the price-change alert, the new price kept for the key, and onError. Failed: the
    // cost given back (REFUNDED), the refund alert, onError.
    static void ApplyPurchase(const std::string& purchaseKey, int expectedCost, std::optional<platform::Json> metadata,
                              OnPurchaseBalance onBalance, std::function<void(const platform::Json& metadata)> then,
                              Callback onError);

    // ===== Premium tokens and catalogs ===========================================================
    // Two queued calls move tokens; the catalog, balance and purchase operations go to the backend
    // client directly. Every token figure read is range-checked: one outside a 32-bit balance
    // fails the read. The player's balance is the fighters' to apply (fighters/TokenCalls).

    // A confirmed token drop: the balance, the drops left and the wait for the next drop.
    struct TokenDropReply {
        int morvaneTokens = 0;
        int dropsRemaining = 0;
        int minutesBeforeDropAllowed = 0;
    };
    // Confirms a token drop the player picked up (the caller has counted it already); `then`
    // gets the reply. onError (may be empty) runs on a failure or a time-out.
    static void CollectMorvaneTokens(std::function<void(const TokenDropReply&)> then, Callback onError = {});
    // A bonus reward's reply, read whole.
    struct AdRewardReply {
        bool success = false;
        int morvaneTokens = 0;
        int adRewardsRemaining = 0;
        int minutesBeforeNextAdReward = 0;
        double goldGiven = 0;
        double bonusSeconds = 0;
    };
    // Claims a timed bonus reward; `then` gets the reply. onError (may be empty) runs on any
    // failure, so the offer can stop waiting.
    static void ReceiveAdReward(AdReward reward, std::function<void(const AdRewardReply&)> then, Callback onError = {});

    // The premium store's catalog. Errors are logged and onError (may be empty) runs instead of
    // `then`.
    static void LoadIAPCatalog(std::function<void(const platform::CatalogResult&)> then, Callback onError = {});
    // The "Unlisted" catalog as prices by item id, kept for UNLISTED_CATALOG_CACHE_SECONDS of real
    // time: served from the cache at once (before returning) while it holds items and is fresh,
    // else fetched. Every `then` gets the one cache map. A fetch error is logged, onError (may be
    // empty) runs instead of `then` and the cache stays as it was; an item without an "MT" price
    // or with an id seen before ends the rebuild there (the items before it stay) and onError runs.
    static constexpr double UNLISTED_CATALOG_CACHE_SECONDS = 14400;
    static void LoadUnlistedCatalog(std::function<void(const UnlistedCatalog&)> then, bool forceRefetch,
                                    Callback onError = {});
    // The bare fetch of the "Unlisted" catalog.
    static void LoadUnlistedCatalog(std::function<void(const platform::CatalogResult&)> then, Callback onError = {});
    // The player's backend inventory (the currency balances). Errors are logged.
    static void GetInventory(std::function<void(const platform::UserInventoryResult&)> then);
    // Reads the server's "MT" balance and runs `then` (may be empty) with it. A balance that is
    // missing or negative is logged and `then` does not run.
    static void RefreshPlayerMorvaneTokens(std::function<void(int balance)> then);

    // Buys a catalog item with tokens. `moveBalance` (may be empty) moves the balance the player
    // sees by the tokens it is given: the price comes off at once before each attempt and goes
    // back after a failed one. Applied: `then` gets the result and the balance is read from the
    // server into `settleBalance` (may be empty). A failure known not to have reached the
    // purchase (the request never started, or the backend refused it) is tried again
    // PURCHASE_RETRY_SECONDS of real time later while retries remain; any other failure (a server
    // error, a lost connection) may have been applied, so it is not sent again. Once no retry
    // follows, onError (may be empty) runs, the player is told, and the balance is read from the
    // server into `settleBalance`, which settles what was charged.
    static constexpr int PURCHASE_RETRIES = 3;
    static constexpr float PURCHASE_RETRY_SECONDS = 0.5f;
    using CustomTags = std::map<std::string, std::string>;
    static void PurchaseItemWithMT(const std::string& itemId, int expectedPrice, const CustomTags& metadata,
                                   std::function<void(const platform::PurchaseItemResult&)> then, Callback onError,
                                   const std::string& catalogVersion, int retriesRemaining,
                                   std::function<void(int tokens)> moveBalance,
                                   std::function<void(int balance)> settleBalance);
    // An item of the "Unlisted" catalog. A price beyond a 32-bit balance is refused at once
    // through onError.
    static void PurchaseUnlistedItemWithMT(const std::string& itemId, unsigned expectedPrice, const CustomTags& metadata,
                                           std::function<void(const platform::PurchaseItemResult&)> then,
                                           Callback onError, std::function<void(int tokens)> moveBalance,
                                           std::function<void(int balance)> settleBalance);
    static inline const std::string PURCHASE_FAILED_MESSAGE =
        "Unable to apply purchase. Your Morvane Tokens have been returned. Please check your Internet and try again.";
    static inline const std::string PURCHASE_UNCONFIRMED_MESSAGE =
        "Unable to confirm your purchase. Your Morvane Token balance has been checked with the server. Please check "
        "your Internet and try again.";
    // True when the failure cannot have applied the purchase, so sending it again is safe.
    static bool PurchaseFailureNotApplied(const platform::BackendError& error);

    // ===== Meditation, power naps and shadowboxing ==============================================
    // Each hands its reply, read whole, to `then`; every failure reaches onError (may be empty);
    // nothing is retried. The game applies the replies (progression/PrestigeCalls,
    // fighters/ShadowboxCalls).

    using PrestigeReply = server::PrestigeReply;
    using PowerNapParams = server::PowerNapParams;
    using PowerNapReply = server::PowerNapReply;
    using ShadowboxReply = server::ShadowboxReply;
    // Meditation: the server starts the player's run over. Before `then` gets the reply, the
    // server client takes from it the stage it suggests next, the stage's gear gold bonus, the
    // gold reward offer's gold and the next drop, and shows the record's developer message.
    static void Prestige(std::function<void(const PrestigeReply&)> then, Callback onError);
    // The analytics event of a meditation, with the prestiges before it.
    static void OnMeditate(int prestiges);
    // A short rest: the server answers the player's invigoration, the naps taken and the wait to
    // the next nap.
    static void PowerNap(const PowerNapParams& params, std::function<void(const PowerNapReply&)> then, Callback onError);
    // Reports a completed set of shadowboxing combos: the server answers the player record, the
    // levels it added to the second track and the combos the next report needs.
    static void Shadowbox(std::function<void(const ShadowboxReply&)> then, Callback onError);

private:
    struct InFlight;

    static engine::Routine RunAfterRoutine(float seconds, engine::Callback<void()> fn);
    static engine::Routine RunAfterRealtimeRoutine(float seconds, engine::Callback<void()> fn);
    // Subscribes to the save file's events (server copy, save errors); undone on destroy.
    void ListenToSaveFile();
    std::vector<std::function<void()>> saveFileListeners_;

    void Send(std::shared_ptr<InFlight> call);
    void SendNext();
    void CheckTimeOut();
    static void OnReply(const std::shared_ptr<InFlight>& call, const platform::ExecuteFunctionResult& result);
    static void OnRequestError(const std::shared_ptr<InFlight>& call, const platform::BackendError& error);
    // Clears the in-flight slot if it still holds this call; false when the call was already over.
    static bool Finish(const std::shared_ptr<InFlight>& call);
    static void RunCallback(const Callback& callback, std::string_view what, std::string_view functionName);

    std::deque<CloudscriptCall> cloudscriptQueue;
    std::shared_ptr<InFlight> currentCall;
    engine::Event<>::Id endOfFrameListener_ = 0;
    double currentCallStartTime = 0;
};


// The server state and its names (out of the class: the record needs its defaults first).
inline CloudHelper::State CloudHelper::state;
inline bool& CloudHelper::isLoggedIn = CloudHelper::state.isLoggedIn;
inline std::string& CloudHelper::accountId = CloudHelper::state.accountId;
inline CloudHelper::StoryState& CloudHelper::storyState = CloudHelper::state.storyState;
inline int& CloudHelper::idealNextZoneId = CloudHelper::state.idealNextZoneId;
inline int& CloudHelper::idealNextAreaId = CloudHelper::state.idealNextAreaId;
inline int& CloudHelper::idealNextStageId = CloudHelper::state.idealNextStageId;
inline float& CloudHelper::lastUnlistedCatalogFetchTime = CloudHelper::state.lastUnlistedCatalogFetchTime;
inline BigNumber& CloudHelper::adjustedGearGoldBonusForStage = CloudHelper::state.adjustedGearGoldBonusForStage;
inline BigNumber& CloudHelper::goldAdRewardAmount = CloudHelper::state.goldAdRewardAmount;
inline std::optional<EquipmentData>& CloudHelper::nextDrop = CloudHelper::state.nextDrop;
inline CloudHelper::PurchaseCosts& CloudHelper::purchaseCosts = CloudHelper::state.purchaseCosts;
inline CloudHelper::UnlistedCatalog& CloudHelper::unlistedIapItemCache = CloudHelper::state.unlistedIapItemCache;

// ----- templates -----

template <typename Read, typename ApplyReply>
void CloudHelper::DoCheckedCloudscriptCall(std::string functionName, std::optional<platform::Json> fParams, Read read,
                                           ApplyReply apply, Callback onError, Callback onTimeout, Callback onRefused) {
    Then then;
    if constexpr (std::is_same_v<Read, NoResult>) {
        then = [apply = std::move(apply)](const platform::Json*) -> Apply { return [apply] { apply(); }; };
    } else {
        using Reply = std::invoke_result_t<Read&, const platform::Json&>;
        then = [read = std::move(read), apply = std::move(apply)](const platform::Json* reply) -> Apply {
            if (!reply) throw ReadError("the function answered with nothing, and its result is needed");
            auto record = std::make_shared<Reply>(read(*reply));
            return [record, apply] { apply(*record); };
        };
    }
    Enqueue({std::move(functionName), std::move(fParams), std::move(then), std::move(onError), std::move(onTimeout),
             std::move(onRefused)});
}
