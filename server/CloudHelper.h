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

#include "combat/Enemy.h"
#include "engine/Routine.h"
#include "engine/Color32.h"
#include "engine/Decimal.h"
#include "engine/Ref.h"
#include "engine/Math.h"
#include "engine/Singleton.h"
#include "engine/Text.h"
#include "engine/Object.h"
#include "combat/CombatScreen.h"
#include "fighters/Character.h"
#include "fighters/Player.h"
#include "progression/AdHolder.h"
#include "progression/OfflineProgress.h"
#include "items/Consumable.h"
#include "items/Equipment.h"
#include "platform/AccountSettings.h"
#include "platform/BackendClient.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "server/ValueReaders.h"
#include "server/CheckInRecords.h"
#include "server/ItemRecords.h"
#include "world/HallSensei.h"
#include "kit/SaveFile.h"
#include "kit/BigNumber.h"

// The server's records live in their own headers (server/*Records.h); this one only names them.
namespace server {
struct ServerPlayerData;
struct Area;
struct Zone;
struct ShopData;
struct SimplePlayerData;
struct RelicMetadata;
enum class RelicType : int;
struct PurchaseCosts;
struct IAPItem;
struct CheckInResponseData;
enum class OfflineProgressChoice : int;
// Records that belong to the subsystems that use them.
using Warning = ::Player::Warning;
using RelicBonusData = ::RelicBonusData;
using OfflineGoldProgress = ::OfflineGoldProgress;
using OfflineTrainingProgress = ::OfflineTrainingProgress;
using OfflinePlanetPatrolProgress = ::OfflinePlanetPatrolProgress;
}  // namespace server

class CloudHelper : public engine::Singleton<CloudHelper>, public server::ValueReaders {
public:
    // ===== The scene's one server client =========================================================

    // `instance` is set when the component wakes, cleared when it is destroyed.
    // The backend every server operation goes through. Whoever builds the scene sets it (the
    // embedded local backend, or a scripted one in tests); without one every call fails. It and
    // the shared values below start over when the scene goes.
    static inline std::shared_ptr<platform::BackendClient> backend;

    // The per-frame dispatch: abandons the call in flight after CALL_TIMEOUT_SECONDS of real time,
    // and sends the oldest queued call when none is in flight (at most one per frame).
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // ===== Constants and values the server operations share ======================================

    static inline const std::string PLAYER_DATA_KEY_EXTRA_SAVE_DATA = "ExtraSaveData";
    static inline const std::string LEVEL_LEADERBOARD = "Level-v2";
    static constexpr int GAME_VERSION = 42117;
    static constexpr float ACHIEVEMENT_POINT_BONUS_PERCENTAGE = Player::ACHIEVEMENT_POINT_BONUS_PERCENTAGE;
    static inline const std::string CURRENT_IAP_CATALOG_VERSION = "4.2";

    // How far the story has come; sent and stored as its integer value.
    enum class StoryState {
        NOT_LOADED = -1,
        EARLY = 0,
        WAVE_FIST = 1,
        GUT_BLENDER = 2,
        THOUSAND_FANG = 3,
        SHADOW_KICK = 4,
        FINISH_TRAINING = 5,
        FIND_GENERAL_1 = 6,
        HEAVEN = 7,
        GENERAL_1 = 8,
        GENERAL_2 = 9,
        GENERAL_3 = 10,
        GENERAL_4 = 11,
        GENERAL_5 = 12,
    };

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
        std::optional<Equipment::Data> nextDrop;
        PurchaseCosts purchaseCosts{};
        // The "Unlisted" catalog's prices by item id (see LoadUnlistedCatalog).
        UnlistedCatalog unlistedIapItemCache;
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
    static std::optional<Equipment::Data>& nextDrop;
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
                                         ApplyReply apply, Callback onError = {}, Callback onTimeout = {});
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
    // "Equ Bonuses", built from the scene as it is now.
    static EventProperties GetStandardAnalyticsData();
    // How the analytics-only copy writes a property's value: texts as they are, numbers in their
    // default text, null as the empty text, objects as JSON text.
    static std::string AnalyticsValueText(const platform::Json& value);

    // One operation per event the game sends from several places.
    static void OnSenseiChitChat();
    static void OnShopKeeperChitChat();
    static void OnLevelUp(int levelsGained);
    static void OnPlayerDied();
    static void OnBossDefeated(const Character& enemy);
    static void OnTrainingCompleted();
    static void OnUpgradeGym();
    static void OnCheckedIAPs();
    static void OnCheckLeaderboard();
    static void OnSelectIAP(const std::string& name);
    static void OnBoughtItemFromShop(std::int64_t itemId);
    static void OnBoughtConsumableFromShop(Consumable::Type type);
    static void OnUsedConsumable(const Consumable& consumable);
    static void OnUpgradeEquipment(const Equipment& item);
    static void OnPickedUpItem(const Equipment& item);
    static void OnCollectedMorvaneTokens();
    static void OnManuallyDockedInHealingChamber();
    static void OnRevivance();
    static void OnSendChatMsg(const std::string& text);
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
    // An id the backend holds no account for asks MISSING_ACCOUNT_QUESTION.
    static void LogInWithCustomId(const std::string& customId, std::function<void()> then);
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
    // is closed, so the game goes no further.
    static bool HandleBan(const platform::BackendError& error);
    // True when the error is the embedded backend's store in trouble (damaged, on a full disk,
    // unusable): no retry can mend that, so an alert says what happened and what to do, and its
    // "Quit" button ends the game. The open alert is not shown a second time.
    static bool HandleStoreTrouble(const platform::BackendError& error);
    static std::string StoreTroubleMessage(const platform::BackendError& error);
    // Asked when the backend does not hold the account the save file names: a new account only
    // when the player says yes (then runs once logged in to it); no quits and changes nothing.
    static inline const std::string MISSING_ACCOUNT_QUESTION =
        "Your account was not found in the game's store on this computer: the store may have been damaged or "
        "emptied (a damaged store is kept in the game's data folder). Start a new account? The progress of the "
        "missing account does not come with it.";
    // The connection alert's text and the ban alert's.
    static std::string ConnectionErrorMessage();
    static std::string BanMessage(const std::string& reason, const std::string& endTime);
    // The message AddUsernameAndPasswordToAccount gives for a backend error code.
    static std::string LinkErrorMessage(platform::BackendError::Code code);

    // ===== Check-in ==============================================================================
    // The check-in loads the player's whole state from the server: at start-up, on every resume and
    // when the player claims offline progress. One check-in is a routine on the server client:
    // the call, the version gate, the reply applied, then the daily reward, the offline-progress
    // screen and the warnings screen, and only then the caller's then.
    //
    // Every attempt ends in exactly one way: a failed call (an error, a time-out or a request that
    // could not start) runs onFailure and offers a retry while attempts remain; an applied reply
    // runs then once every screen has closed; a version refusal or a reply that cannot be read
    // shows an alert, applies nothing and runs neither.

    static constexpr int CHECK_IN_ATTEMPTS = 3;
    // The offline-progress screen is offered from this many minutes away.
    static constexpr int MIN_OFFLINE_MINUTES = 5;
    // Between thousands in the check-in's numbers (the daily reward), as the number display has it.
    static inline std::string thousandsSeparator = ",";


    // Scene-set: the daily-reward panel (open while active; its own control closes it) and its
    // amount line; the hub's hanging map, with a child "Cover" and an Interactive.
    engine::Ref<engine::Object> dailyRewardsMessage;
    engine::Ref<engine::Text> dailyRewardAmount;
    engine::Ref<engine::Object> hangingMap;

    using CheckInThen = std::function<void(const CheckInResponseData&)>;
    // A fresh check-in: attempt 1, no failure callback. The start screen calls it after the log-in.
    static void CheckIn(CheckInThen then, OfflineProgressChoice choice);
    static void CheckIn(CheckInThen then, OfflineProgressChoice choice, int attemptNumber, Callback onFailure);
    // The routine itself, unstarted; callers start it on the server client.
    static engine::Routine _DoCheckIn(CheckInThen then, OfflineProgressChoice choice, int attemptNumber,
                                      Callback onFailure);
    // True when the reply's "version" is GAME_VERSION; otherwise shows why and gives false.
    static bool CheckGameVersion(const platform::Json& checkInJsonResponse);
    // A check-in for a game that comes back. Declined (onFailure at once, no call) while another
    // resume runs or the dream level forbids it. isResumingGame is cleared however it ends.
    static void ResumeGame(CheckInThen then, std::function<void()> onFailure);

    // The check-in reply as records, read whole before anything is applied.
    struct CheckInReply;
    static CheckInReply ReadCheckInReply(const platform::Json& json);
    // Applies a read reply to the player, the combat screen and the statics, and gives the
    // caller's part of it.
    static CheckInResponseData ApplyCheckInReply(const CheckInReply& reply);
    // Both: reads the reply and applies it. A reply that cannot be read throws and changes nothing.
    static CheckInResponseData UpdatePlayerStateFromCheckInData(const platform::Json& json);

    // Sets the story state and its effects on the hub, when it changed.
    static void UpdateStoryState(StoryState ss);
    void EnableHangingMap();
    void DisableHangingMap();
    // Claims the chosen offline progress through a check-in; inside a resume it also brings the
    // running game in line with what was gained.
    static void ApplyOfflineProgress(Callback then, OfflineProgressChoice offlineChoice, Callback onFailure);
    // Restarts the running planet-patrol stage with full vitals.
    engine::Routine ResetPlanetPatrolStage();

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

    static constexpr int SYNCHRONISE_INVENTORY_RETRIES = 3;
    static constexpr float SYNCHRONISE_INVENTORY_RETRY_SECONDS = 0.5f;

    // Makes the player's live inventory, worn pieces and consumables match the record, matching
    // items by id: pieces the server no longer has are taken off and destroyed, kept ones take
    // the server's record, new ones are made and appended; the worn list is re-dressed in the
    // server's order unless it already matches. Repeated ids and worn ids the inventory lacks are
    // logged and skipped. Gold and the slot count are left alone. Nothing without a player.
    static void SynchroniseInventory(const ServerPlayerData& spd);
    // Tells the server what the player wears now and which items were sold since the last sync
    // (may be empty), and applies the player record it answers with; then runs `then` (may be
    // empty). A failed attempt is tried again after SYNCHRONISE_INVENTORY_RETRY_SECONDS of game
    // time with the same sold ids (the worn ids taken afresh) while retries remain; after the last
    // one an alert tells the player and `then` never runs.
    static void SynchroniseInventory(std::vector<std::int64_t> soldItemIds, std::function<void()> then,
                                     int retriesRemaining = SYNCHRONISE_INVENTORY_RETRIES);
    // Upgrades one item; `then` gets the item's new record (none when the reply has no item of
    // that id). Nothing on the player changes.
    static void UpgradeEquipment(const Equipment& e, std::function<void(const std::optional<Equipment::Data>&)> then);
    // Buys one more equipment slot for gold. The reply's gold and slot count are applied whether
    // or not the purchase succeeded; `then` gets the success flag. onError (may be empty) runs on
    // any failure, before which nothing has changed.
    static void BuyEquipmentSlotUpgrade(std::function<void(bool success)> then, Callback onError);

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

    // Asks the server for one zone's areas; `then` gets the zone. A failed or unanswered call runs
    // onError, so a screen waiting for the zone can stop waiting.
    static void GetZoneDetails(int zoneId, std::function<void(const Zone& zone)> then, Callback onError = {});
    // The zone of a GetZoneDetails reply.
    static Zone JsonToZone(const platform::Json& reply);

    // Moves the player to the stage; `then` gets its record, once per successful reply. A failed
    // request is sent again at once twice; from then on every failure (and any time-out) shows an
    // alert whose "Try Again" sends one more. There is no failure callback.
    static constexpr int GO_TO_STAGE_SILENT_RETRIES = 3;
    static void GoToStage(int zoneId, int areaId, int stageId, std::function<void(const CombatScreen::Stage&)> then);
    // The combat screen's report. `then` gets the server's record and the next stage (none when the
    // stage did not advance). A failed or timed-out call runs onErrorAndTimeout only: a timed-out
    // call is over, so its late reply is not applied as well.
    static void StageProgress(const BigNumber& addGold, int enemiesKilledSoFar, const engine::Decimal& bossPower,
                              const Equipment* dropCollected, bool advanceToNextStage,
                              std::function<void(const ServerPlayerData&, const std::optional<CombatScreen::Stage>&)> then,
                              Callback onErrorAndTimeout);
    // Hands the reply's "rank" to the player (a missing rank fails the reply).
    static void CheckForRankUp(const platform::Json& json);


    // ===== Experience synchronisation =====================================================
    // Sends buffered experience; `then` gets the server's player record and whether it accepted
    // the gain. The whole reply is read before anything runs: the record, "success" and (when
    // accepted) "rank", which is handed to the player after `then`. onError runs on any failure,
    // the queue's time-out included.
    static void AddPlayerExperience(double expGained,
                                    std::function<void(const ServerPlayerData& spd, bool success)> then,
                                    Callback onError);

    // ===== Training and gym ======================================================================

    // Tells the server the hall sensei's new place in the story. Nothing comes back; a failed call
    // is lost (the next check-in brings the server's value).
    static void UpdateSenseiState(HallSensei::SenseiState newState);
    // Tells the server the current lesson is finished. As soon as the server answers,
    // trainingModePassed is set; the rest of the reply is read whole before any of it applies:
    // the flags, the story state, then `then` with the skill learned (none for null) and the
    // power-up limit. onTimeout runs after CALL_TIMEOUT_SECONDS without an answer, and the late
    // answer is dropped, so `then` runs at most once per call.
    static void CompleteTraining(std::function<void(std::optional<Character::Skill> skill, int powerUpLimit)> then,
                                 Callback onError, Callback onTimeout);
    // Buys the next lesson: the player record's lesson and the lesson's numbers apply, the gold
    // does not (the caller took the cost already and gives it back on error).
    static void UpgradeGym(Callback then, Callback onError);

    // ===== Shop and consumables ==================================================================
    // Every reply is read whole before anything of it applies: a reply that does not read changes
    // nothing and runs onError (the caller then undoes its own optimistic change); once read, it
    // applies and onError never runs for it.

    // The stage shop's stock, with its restock countdown.
    static void GetShopData(std::function<void(const ShopData& shop)> then, Callback onError);
    // The reply's gold always applies; on success the consumables too.
    static void BuyConsumableFromShop(Consumable::Type type, std::function<void(bool success, const ShopData& shop)> then,
                                      Callback onError);
    // The reply's gold always applies; on success the inventory is reconciled with the record.
    static void BuyItemFromShop(std::int64_t equipmentId, std::function<void(bool success)> then, Callback onError);
    // Gold, the books of the kind owned and the next book's price apply whatever "success" says.
    static void BuySkillBook(bool isExp, std::function<void(bool success, const BigNumber& nextCost)> then,
                             Callback onError);
    // The reply's gold always applies; on success the collectible is counted.
    static void BuyCollectibleFromShop(const ShopData::Collectible& c, std::function<void(bool success)> then,
                                       Callback onError);
    // Uses one consumable (the caller has taken it off the stack). The consumables and a raised
    // revivance track always apply; on success the buff's end time, then `then`, then the rank.
    static void UseConsumable(const Consumable& c, std::function<void(bool success)> then, Callback onError);
    // Registers a secret collectible found in the hub. A failed call is tried again
    // SECRET_COLLECTIBLE_RETRY_SECONDS of game time later while retries remain; then an alert
    // offers "Try Again", which starts a new series with SECRET_COLLECTIBLE_RETRIES.
    static constexpr int SECRET_COLLECTIBLE_RETRIES = 4;
    static constexpr float SECRET_COLLECTIBLE_RETRY_SECONDS = 2.5f;
    static void AddSecretCollectible(Player::CollectionType type, int index,
                                     int retriesRemaining = SECRET_COLLECTIBLE_RETRIES);
    // ===== Achievements, flags and the bestiary ==================================================
    // Each sends one server function; nothing local changes before the reply, which replaces the
    // matching part of the player with the server's copy. Every failure runs onError.

    // Achievement to the points it gave.
    using AchievementPoints = std::map<Player::Achievement, int>;
    // Sends the achievements (in the set's order); `then` gets those the server granted now.
    static void AddAchievements(const std::set<Player::Achievement>& achievements,
                                std::function<void(const AchievementPoints&)> then, Callback onError);
    // `then` gets the next scroll reflection's cost as the server sees it after the flag.
    static void AddFlag(Player::Flag flag, std::function<void(double nextRelicCost)> then, Callback onError);
    static void GetAchievementPoints(std::function<void(const AchievementPoints&)> then, Callback onError);
    static void SpendAchievementPoints(int pointsOnExp, int pointsOnGold, int pointsOnUnrealisedWisdom,
                                       int pointsOnRealisedWisdom, Callback then, Callback onError);
    static void UpgradeBeastmaster(int upgrades, Callback then, Callback onError);
    static void UpgradeBeastmasterEntry(Enemy::Type type, Callback then, Callback onError);
    // A failed read is tried again after GOLD_LEVELS_RETRY_SECONDS of game time while retries
    // remain; then onError runs.
    static constexpr float GOLD_LEVELS_RETRY_SECONDS = 1.0f;
    using GoldLevels = std::map<Enemy::Type, BigNumber>;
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
    // Sends the player's name and look as the character creator left them.
    static void CreateCharacter(Callback then, Callback onError = {});
    // The parameter object CreateCharacter sends for the player as he is now.
    static platform::Json CharacterParameters(const Player& player);
    // Another player's public record.
    static void GetPlayerData(const std::string& playerId, std::function<void(const SimplePlayerData&)> then,
                              Callback onError = {});
    static void CheckWarnings(int warningsChecked, Callback then, Callback onError);

    // Deletes the account. The server flags it and hands out a one-time proof of that, which the
    // chat server's deletion request carries; only a 2xx answer completes it and runs `then`. A
    // failure at any step shows DELETE_ACCOUNT_FAILED_MESSAGE, keeps the account, and runs
    // onError (may be empty).
    static void DeleteAccount(Callback then, Callback onError = {});
    static inline const std::string DELETE_ACCOUNT_FAILED_MESSAGE =
        "Your account could not be deleted right now and has been kept. Please check your Internet and try again.";
    // The chat server's deletion request for the account and proof.
    static platform::HttpRequest DeleteAccountRequest(const std::string& accountId, const std::string& deletionToken);

    static void UpdateDisplayName();
    static void GetNews(std::function<void(const std::vector<platform::TitleNewsItem>&)> then);
    static constexpr int DEFAULT_LEADERBOARD_RESULTS = 40;
    static void GetLevelLeaderboard(int startPos, int maxResults,
                                    std::function<void(const platform::LeaderboardResult&)> onSuccess);
    static void GetLevelLeaderboard(std::function<void(const platform::LeaderboardResult&)> onSuccess);
    // An empty playerId means the logged-in player.
    static void GetLevelLeaderboardAroundPlayer(const std::string& playerId, int maxResults,
                                                std::function<void(const platform::LeaderboardResult&)> onSuccess);
    static void GetLevelLeaderboardAroundPlayer(int maxResults,
                                                std::function<void(const platform::LeaderboardResult&)> onSuccess);

    // A colour as the server takes it: "r-g-b-a", each component clamped to 0..1, scaled to 255
    // and rounded half to even.
    static std::string ColourText(const engine::Color& colour);

    // ===== Scrolls of wisdom and premium-token purchases ========================================
    // The scroll calls run onError (may be empty) on any failure, and `then` only on success.

    // (purchaseCosts, the premium-token price of each purchase key, is set by the check-in and by
    // a refused purchase.)

    static void GetRelics(std::function<void(double wisdom, double nuggets, double nextRelicCost, double nextSalvageCost,
                                             int buySlotCost, const std::vector<RelicMetadata>& relics,
                                             const std::vector<RelicMetadata>& nextRelics, const RelicBonusData&)>
                              then,
                          Callback onError = {});
    static void RelicReflection(std::function<void(double remainingNuggets, double nextRelicCost, double nextSalvageCost,
                                                   const std::vector<RelicMetadata>& nextRelics)>
                                    then,
                                Callback onError = {});
    static void ScribeRelic(int slotNumber,
                            std::function<void(const RelicMetadata& newRelic, const RelicBonusData&, double nextRelicCost)> then,
                            Callback onError = {});
    static void UpgradeRelic(RelicType id, int levelUps,
                             std::function<void(double remainingNuggets, double nextSalvageCost, const RelicMetadata& upgraded,
                                                const RelicBonusData&)>
                                 then,
                             Callback onError = {});
    static void BuyRelicSlot(std::function<void(int buySlotCost, const std::vector<RelicMetadata>& nextRelics)> then,
                             Callback onError);
    static void SalvageRelic(RelicType id,
                             std::function<void(double remainingNuggets, double nextRelicCost, const RelicBonusData&)> then,
                             Callback onError);
    // Takes the expected cost off the balance at once and asks the server to apply the purchase.
    // Applied: the balance becomes the server's and `then` gets the reply's "metadata" (null when
    // absent). Refused (the price changed): the price-change alert, the server's balance, the new
    // price kept for the key, and onError. Failed: the cost given back, the refund alert, onError.
    static void ApplyPurchase(const std::string& purchaseKey, int expectedCost, std::optional<platform::Json> metadata,
                              std::function<void(const platform::Json& metadata)> then, Callback onError);
    static void ApplyPurchase(const std::string& purchaseKey, int expectedCost,
                              std::function<void(const platform::Json& metadata)> then, Callback onError);
    // The player's scroll bonuses become these (maximum health and ki follow).
    static void ApplyBonusData(const RelicBonusData& bonusData);

    // ===== Premium tokens and catalogs ===========================================================
    // Two queued calls move tokens; the catalog, balance and purchase operations go to the backend
    // client directly. Every token figure read is range-checked: one outside a 32-bit balance
    // fails the read.

    // Confirms a token drop the player picked up (the caller has counted it already); the reply's
    // balance, drops left and wait for the next drop replace the player's. onError (may be empty)
    // runs on a failure or a time-out.
    static void CollectMorvaneTokens(Callback onError = {});
    // The player picked up a token drop (Player::onMorvaneTokensCollected): it is confirmed; if
    // that fails the player's prediction is taken back and the balance is read again.
    static void OnMorvaneTokensPickedUp(int tokens, int dropsTaken);
    // Claims a timed bonus reward; `then` gets whether the server granted it and the minutes to
    // the next offer. onError (may be empty) runs on any failure, so the offer can stop waiting.
    static void ReceiveAdReward(AdHolder::Reward reward, std::function<void(bool success, int minutesBeforeNextAdReward)> then,
                                Callback onError = {});

    // The premium store's catalog. Errors are logged and `then` does not run.
    static void LoadIAPCatalog(std::function<void(const platform::CatalogResult&)> then);
    // The "Unlisted" catalog as prices by item id, kept for UNLISTED_CATALOG_CACHE_SECONDS of real
    // time: served from the cache at once (before returning) while it holds items and is fresh,
    // else fetched. Every `then` gets the one cache map. A fetch error is logged, `then` does not
    // run and the cache stays as it was; an item without an "MT" price or with an id seen before
    // ends the rebuild there (the items before it stay) and `then` does not run.
    static constexpr double UNLISTED_CATALOG_CACHE_SECONDS = 14400;
    static void LoadUnlistedCatalog(std::function<void(const UnlistedCatalog&)> then, bool forceRefetch);
    // The bare fetch of the "Unlisted" catalog.
    static void LoadUnlistedCatalog(std::function<void(const platform::CatalogResult&)> then);
    // The player's backend inventory (the currency balances). Errors are logged.
    static void GetInventory(std::function<void(const platform::UserInventoryResult&)> then);
    // Reads the server's "MT" balance into the player, then runs `then` (may be empty) with it. A
    // balance that is missing or negative is logged and changes nothing.
    static void RefreshPlayerMorvaneTokens(std::function<void(int balance)> then = {});

    // Buys a catalog item with tokens: the price comes off the balance at once and the purchase
    // is sent. Applied: `then` gets the result and the balance is read from the server. Failed:
    // the price goes back. A failure known not to have reached the purchase (the request never
    // started, or the backend refused it) is tried again PURCHASE_RETRY_SECONDS of game time later
    // while retries remain; any other failure (a server error, a lost connection) may have been
    // applied, so it is not sent again. Once no retry follows, onError (may be empty) runs, the
    // player is told, and the balance is read from the server, which settles what was charged.
    static constexpr int PURCHASE_RETRIES = 3;
    static constexpr float PURCHASE_RETRY_SECONDS = 0.5f;
    using CustomTags = std::map<std::string, std::string>;
    static void PurchaseItemWithMT(const std::string& itemId, int expectedPrice, const CustomTags& metadata,
                                   std::function<void(const platform::PurchaseItemResult&)> then, Callback onError);
    static void PurchaseItemWithMT(const std::string& itemId, int expectedPrice, const CustomTags& metadata,
                                   std::function<void(const platform::PurchaseItemResult&)> then, Callback onError,
                                   const std::string& catalogVersion, int retriesRemaining);
    static void PurchaseUnlistedItemWithMT(const IAPItem& item, const CustomTags& metadata,
                                           std::function<void(const platform::PurchaseItemResult&)> then,
                                           Callback onError);
    // A price beyond a 32-bit balance is refused at once through onError.
    static void PurchaseUnlistedItemWithMT(const std::string& itemId, unsigned expectedPrice, const CustomTags& metadata,
                                           std::function<void(const platform::PurchaseItemResult&)> then,
                                           Callback onError);
    static inline const std::string PURCHASE_FAILED_MESSAGE =
        "Unable to apply purchase. Your Morvane Tokens have been returned. Please check your Internet and try again.";
    static inline const std::string PURCHASE_UNCONFIRMED_MESSAGE =
        "Unable to confirm your purchase. Your Morvane Token balance has been checked with the server. Please check "
        "your Internet and try again.";
    // True when the failure cannot have applied the purchase, so sending it again is safe.
    static bool PurchaseFailureNotApplied(const platform::BackendError& error);

    // ===== Meditation, power naps and shadowboxing ==============================================
    // Every failure of these calls reaches onError (may be empty); nothing is retried.

    // Meditation: the server starts the player's run over. From sending until the reply has been
    // applied the experience buffer is emptied and not sent, so nothing of the ending run goes
    // out; the reply is read whole, then replaces the level state, gold, wisdom, bonuses, lesson,
    // stage and story, refills the player, resets the per-run timers and dialogue positions, and
    // runs `then`; then the buffer starts over. A failed meditation changes nothing on the player
    // and starts the experience synchronisation again.
    static void Prestige(Callback then, Callback onError);
    // The analytics event of a meditation, with the prestiges before it.
    static void OnMeditate();
    // A short rest: the server answers the player's invigoration, the naps taken and the wait to
    // the next nap.
    static void PowerNap(Callback then, Callback onError);
    // Reports a completed set of shadowboxing combos; levels the server adds to the second track
    // raise the power by the same amount as the base (a power-up keeps its margin). `then` gets
    // the levels added and the combos the next report needs.
    static void Shadowbox(std::function<void(int levelsAdded, int combosRequired)> then, Callback onError);

private:
    struct InFlight;

    static engine::Routine RunAfterRoutine(float seconds, std::function<void()> fn);
    // Subscribes to the save file's events (server copy, save errors, resume); undone on destroy.
    void ListenToSaveFile();
    std::vector<std::function<void()>> saveFileListeners_;
    // Subscribes to the game's events that become analytics events (levels gained in the gym);
    // undone on destroy.
    void ListenToGameEvents();
    std::vector<std::function<void()>> gameEventListeners_;

    void Send(std::shared_ptr<InFlight> call);
    static void OnReply(const std::shared_ptr<InFlight>& call, const platform::ExecuteFunctionResult& result);
    static void OnRequestError(const std::shared_ptr<InFlight>& call, const platform::BackendError& error);
    // Clears the in-flight slot if it still holds this call; false when the call was already over.
    static bool Finish(const std::shared_ptr<InFlight>& call);
    static void RunCallback(const Callback& callback, std::string_view what, std::string_view functionName);

    std::deque<CloudscriptCall> cloudscriptQueue;
    std::shared_ptr<InFlight> currentCall;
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
inline std::optional<Equipment::Data>& CloudHelper::nextDrop = CloudHelper::state.nextDrop;
inline CloudHelper::PurchaseCosts& CloudHelper::purchaseCosts = CloudHelper::state.purchaseCosts;
inline CloudHelper::UnlistedCatalog& CloudHelper::unlistedIapItemCache = CloudHelper::state.unlistedIapItemCache;

// ----- templates -----

template <typename Read, typename ApplyReply>
void CloudHelper::DoCheckedCloudscriptCall(std::string functionName, std::optional<platform::Json> fParams, Read read,
                                           ApplyReply apply, Callback onError, Callback onTimeout) {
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
    Enqueue({std::move(functionName), std::move(fParams), std::move(then), std::move(onError), std::move(onTimeout)});
}
