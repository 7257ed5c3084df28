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
#include "engine/Math.h"
#include "engine/Singleton.h"
#include "fighters/Character.h"
#include "fighters/Player.h"
#include "items/Consumable.h"
#include "items/Equipment.h"
#include "platform/AccountSettings.h"
#include "platform/BackendClient.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "kit/SaveFile.h"
#include "kit/BigNumber.h"

// The server's records live in their own headers (server/*Records.h); this one only names them.
namespace server {
struct ServerPlayerData;
struct Warning;
struct ShopData;
struct SimplePlayerData;
struct RelicMetadata;
enum class RelicType : int;
struct RelicBonusData;
struct PurchaseCosts;
struct IAPItem;
struct CheckInResponseData;
struct OfflineGoldProgress;
struct OfflineTrainingProgress;
struct OfflinePlanetPatrolProgress;
enum class OfflineProgressChoice : int;
}  // namespace server

class CloudHelper : public engine::Singleton<CloudHelper> {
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
    static constexpr float ACHIEVEMENT_POINT_BONUS_PERCENTAGE = 1.0f;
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

    static inline bool isLoggedIn = false;
    // The backend's id of the logged-in account; empty before the first log-in.
    static inline std::string accountId;
    static inline StoryState storyState = StoryState::NOT_LOADED;
    // Where the server says the player should fight next.
    static inline int idealNextZoneId = 1;
    static inline int idealNextAreaId = 0;
    static inline int idealNextStageId = 0;
    static inline float lastUnlistedCatalogFetchTime = 0;
    // The server's gear gold bonus for the current stage, and the gold the gold reward offer gives.
    static inline BigNumber adjustedGearGoldBonusForStage = 0;
    static inline BigNumber goldAdRewardAmount = 0;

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
    // not an integer is a failure.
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
    // nothing more; "Failed to receive data" runs retry(transientRetries + 1) after a short pause
    // while the operation has had fewer than MAX_IMMEDIATE_RETRIES; anything else shows the
    // connection alert, whose "Try Again" runs retry(0). Each operation keeps its own count.
    static void HandleLogInError(const platform::BackendError* error, int transientRetries,
                                 std::function<void(int transientRetries)> retry);
    // True when the error is the ban error: the ban alert is shown, and shown again whenever it
    // is closed, so the game goes no further.
    static bool HandleBan(const platform::BackendError& error);
    // The connection alert's text and the ban alert's.
    static std::string ConnectionErrorMessage();
    static std::string BanMessage(const std::string& reason, const std::string& endTime);
    // The message AddUsernameAndPasswordToAccount gives for a backend error code.
    static std::string LinkErrorMessage(platform::BackendError::Code code);

    // ===== Check-in (least form) ================================================================
    // What the save file's resume hook needs of the check-in; the check-in code fills these in.

    // Runs a check-in for a game that comes back to the foreground. Until the check-in exists it
    // declines, as it does while one is already running: onFailure (when given) runs at once.
    static void ResumeGame(std::function<void(const CheckInResponseData&)> then, std::function<void()> onFailure);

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

    // ===== JSON value readers ====================================================================
    // A reader returns a value of the asked type or logs its line and throws ReadError, which the
    // queue turns into the call's failure. A missing key is never a default. A whole number out of
    // the asked type's range is a failure, never cut down.

    struct ReadError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Turns one JSON value into one element of a list.
    template <typename T>
    using JsonToThing = std::function<T(const platform::Json& value)>;

    static int ParseJsonInt(const platform::Json& object, std::string_view key);
    static int ParseInt(const platform::Json& value);
    static unsigned ParseJsonUint(const platform::Json& object, std::string_view key);
    static unsigned ParseUint(const platform::Json& value);
    static std::int64_t ParseJsonLong(const platform::Json& object, std::string_view key);
    static std::int64_t ParseJsonLong(const platform::Json& value);
    static double ParseJsonDouble(const platform::Json& object, std::string_view key);
    static double ParseDouble(const platform::Json& value);
    static bool ParseJsonBool(const platform::Json& object, std::string_view key);
    // None for null.
    static std::optional<std::string> ParseJsonString(const platform::Json& object, std::string_view key);
    // Four bytes, written as the text "r-g-b-a".
    static engine::Color32 ParseJsonColour(const platform::Json& object, std::string_view key);
    // None for null; the member name is matched without regard to case.
    static std::optional<Character::Skill> ParseJsonSkill(const platform::Json& object, std::string_view key);
    static Character::Skill ParseJsonSkill(std::string_view text);
    // Positive infinity for null (the key must still be there).
    static double ParseJsonPossiblyInfiniteDouble(const platform::Json& object, std::string_view key);
    // Empty for null; else each element converted in order. One bad element fails the whole list.
    template <typename T>
    static std::vector<T> ParseJsonList(const platform::Json& object, std::string_view key,
                                        const JsonToThing<T>& converter);
    // A server end time (milliseconds on the server's clock, 0 = none) as a time on the real-time
    // clock, given the server's current time from the same reply.
    static float ServerEndTimeToGameEndTime(double serverTime, double endTime);
    // A number as a 128-bit decimal of 15 significant digits (power levels travel as doubles); a
    // number beyond the decimal's range fails.
    static engine::Decimal ParseDecimal(const platform::Json& value);
    static engine::Decimal ParseJsonDecimal(const platform::Json& object, std::string_view key);

    // ===== Zones and stages ======================================================================

    // One area of a zone, as the server describes it.
    struct Area {
        int id = 0;
        std::string name;
        int stageCount = 0;
        int allowUpTo = -1;  // the highest stage index the player may pick; -1 when none
    };
    // One zone and its areas in order.
    struct Zone {
        int id = 0;
        std::string name;
        std::vector<Area> areas;
    };

    // Asks the server for one zone's areas; `then` gets the zone. A failed or unanswered call runs
    // onError, so a screen waiting for the zone can stop waiting.
    // Runs fn after the seconds of game time on the server client's own routine (retries use it,
    // so the server client needs nothing above it). Without a server client fn does not run: an
    // error is logged.
    static void RunAfter(float seconds, std::function<void()> fn);

    static void GetZoneDetails(int zoneId, std::function<void(const Zone& zone)> then, Callback onError = {});
    // The zone of a GetZoneDetails reply.
    static Zone JsonToZone(const platform::Json& reply);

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

    // The premium-token price of each purchase key, as the last check-in (or a refused purchase)
    // reported it.
    static PurchaseCosts purchaseCosts;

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

private:
    struct InFlight;

    static engine::Routine RunAfterRoutine(float seconds, std::function<void()> fn);
    // Subscribes to the save file's events (server copy, save errors, resume); undone on destroy.
    void ListenToSaveFile();
    std::vector<std::function<void()>> saveFileListeners_;

    void Send(std::shared_ptr<InFlight> call);
    static void OnReply(const std::shared_ptr<InFlight>& call, const platform::ExecuteFunctionResult& result);
    static void OnRequestError(const std::shared_ptr<InFlight>& call, const platform::BackendError& error);
    // Clears the in-flight slot if it still holds this call; false when the call was already over.
    static bool Finish(const std::shared_ptr<InFlight>& call);
    static void RunCallback(const Callback& callback, std::string_view what, std::string_view functionName);
    // Logs one failed reader step; FailRead also throws it on as a ReadError.
    static void LogReadError(const std::string& logLine);
    [[noreturn]] static void FailRead(const std::string& logLine);
    static const platform::Json& ValueAt(const platform::Json& object, std::string_view key);

    std::deque<CloudscriptCall> cloudscriptQueue;
    std::shared_ptr<InFlight> currentCall;
    double currentCallStartTime = 0;
};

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

template <typename T>
std::vector<T> CloudHelper::ParseJsonList(const platform::Json& object, std::string_view key,
                                          const JsonToThing<T>& converter) {
    std::vector<T> list;
    const platform::Json* value = nullptr;
    try {
        value = &ValueAt(object, key);
    } catch (const std::exception&) {
        FailRead("ParseJsonList: Error parsing " + std::string(key));
    }
    if (value->is_null()) return list;
    if (!value->is_array()) FailRead("ParseJsonList: Error parsing " + std::string(key));
    for (const platform::Json& element : *value) {
        try {
            list.push_back(converter(element));
        } catch (const std::exception&) {
            LogReadError("ParseJsonList: Error converting object in " + std::string(key) +
                         " array. Failed JSON was: " + platform::JsonExcerpt(element));
            FailRead("ParseJsonList: Error parsing " + std::string(key));
        }
    }
    return list;
}
