#pragma once
// The one local save record of the device and the component that keeps it: what the server does
// not own (dialogue positions, agreed policy versions, volumes, control offsets, achievement
// counters, the account's custom id and e-mail, ...). Subscribers copy their state out of the
// record when it is loaded and into it before each save.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"

class SaveFile : public engine::Singleton<SaveFile, engine::SingletonClaim::ON_START> {
public:
    // The save record. The fields are in file order: the save file's class record lists them in
    // exactly this order, so never reorder, rename or retype one. A null string is nullopt.
    struct Data {
        bool metBoss = false;
        int senseiStoryHeard = 0;
        int hallSenseiGossipIndex = 0;
        int hallSenseiTipIndex = 0;
        int shopKeeperConversationIndex = 0;
        int minutesPlayed = 0;
        bool hasRatedGame = false;
        int developerGeneralIndex = 0;
        int developerCatIndex = 0;
        int gymSenseiGreetingIndex = 0;
        int gymSenseiGenericSuccessIndex = 0;
        int gymSenseiSpecificSuccessIndex = 0;
        int gymSenseiGenericMasteryIndex = 0;
        int gymSenseiGenericFailureIndex = 0;
        int gymSenseiSpecificFailureIndex = 0;
        int privacyPolicyAgreed = 0;
        int termsAgreed = 0;
        float masterVolume = 1;
        float sfxVolume = 1;
        float musicVolume = 1;
        std::optional<std::string> lastReadNewsId;
        int64_t mostRecentActiveTime = 0;
        std::optional<std::string> equipmentSetOne;
        std::optional<std::string> equipmentSetTwo;
        std::optional<std::string> guid;
        std::optional<std::string> emailAddress;
        std::optional<std::string> password;
        bool guidVerified = false;
        int dreamIntroCheckpoint = 0;
        int dreamIntroSpheres = 0;
        int dreamIntroLucidtyUpgradesPurchased = 0;
        int vurozodEnquiries = 0;
        int kiaiBlockBreaks = 0;
        int blockBreaks = 0;
        float timeSpentPuffing = 0;
        int staminaPillUses = 0;
        int waveFistUses = 0;
        int gutBlenderUses = 0;
        int thousandFangUses = 0;
        int shadowKickUses = 0;
        bool hasListenedToShopkeeper = true;
        int checkedEmporium = 0;
        int chatMsgsSent = 0;
        int playersSneakPeaked = 0;
        int sortedInventory = 0;
        int gameplayMinutesAtLastMeditation = 0;
        int apRespecs = 0;
        int enemyKills = 0;
        int itemsLooted = 0;
        int itemsSold = 0;
        std::optional<std::string> killsMapString;
        float secondsUntilVurozodMoodChange = 0;
        int vurozodMood = 0;
        int lastCheckedVurozodMood = 0;
        std::optional<std::string> wfmLastTrainingSpeechKey;
        std::optional<std::string> wfmLastStorySpeechKey;
        float kiPercent = 0;
        int64_t systemTimeLastMeditation = 0;
        int rulesAgreed = 0;
        std::optional<std::string> mutedPlayers;
        float dpadAdjustmentX = 0;
        float dpadAdjustmentY = 0;
        float abxAdjustmentX = 0;
        float abxAdjustmentY = 0;

        // Calls visit(name, field) for every field in file order; the visitor gets a mutable
        // field for a mutable record and a const one for a const record.
        template <typename Record, typename Visitor>
        static void ForEachField(Record& record, Visitor&& visit) {
            visit("metBoss", record.metBoss);
            visit("senseiStoryHeard", record.senseiStoryHeard);
            visit("hallSenseiGossipIndex", record.hallSenseiGossipIndex);
            visit("hallSenseiTipIndex", record.hallSenseiTipIndex);
            visit("shopKeeperConversationIndex", record.shopKeeperConversationIndex);
            visit("minutesPlayed", record.minutesPlayed);
            visit("hasRatedGame", record.hasRatedGame);
            visit("developerGeneralIndex", record.developerGeneralIndex);
            visit("developerCatIndex", record.developerCatIndex);
            visit("gymSenseiGreetingIndex", record.gymSenseiGreetingIndex);
            visit("gymSenseiGenericSuccessIndex", record.gymSenseiGenericSuccessIndex);
            visit("gymSenseiSpecificSuccessIndex", record.gymSenseiSpecificSuccessIndex);
            visit("gymSenseiGenericMasteryIndex", record.gymSenseiGenericMasteryIndex);
            visit("gymSenseiGenericFailureIndex", record.gymSenseiGenericFailureIndex);
            visit("gymSenseiSpecificFailureIndex", record.gymSenseiSpecificFailureIndex);
            visit("privacyPolicyAgreed", record.privacyPolicyAgreed);
            visit("termsAgreed", record.termsAgreed);
            visit("masterVolume", record.masterVolume);
            visit("sfxVolume", record.sfxVolume);
            visit("musicVolume", record.musicVolume);
            visit("lastReadNewsId", record.lastReadNewsId);
            visit("mostRecentActiveTime", record.mostRecentActiveTime);
            visit("equipmentSetOne", record.equipmentSetOne);
            visit("equipmentSetTwo", record.equipmentSetTwo);
            visit("guid", record.guid);
            visit("emailAddress", record.emailAddress);
            visit("password", record.password);
            visit("guidVerified", record.guidVerified);
            visit("dreamIntroCheckpoint", record.dreamIntroCheckpoint);
            visit("dreamIntroSpheres", record.dreamIntroSpheres);
            visit("dreamIntroLucidtyUpgradesPurchased", record.dreamIntroLucidtyUpgradesPurchased);
            visit("vurozodEnquiries", record.vurozodEnquiries);
            visit("kiaiBlockBreaks", record.kiaiBlockBreaks);
            visit("blockBreaks", record.blockBreaks);
            visit("timeSpentPuffing", record.timeSpentPuffing);
            visit("staminaPillUses", record.staminaPillUses);
            visit("waveFistUses", record.waveFistUses);
            visit("gutBlenderUses", record.gutBlenderUses);
            visit("thousandFangUses", record.thousandFangUses);
            visit("shadowKickUses", record.shadowKickUses);
            visit("hasListenedToShopkeeper", record.hasListenedToShopkeeper);
            visit("checkedEmporium", record.checkedEmporium);
            visit("chatMsgsSent", record.chatMsgsSent);
            visit("playersSneakPeaked", record.playersSneakPeaked);
            visit("sortedInventory", record.sortedInventory);
            visit("gameplayMinutesAtLastMeditation", record.gameplayMinutesAtLastMeditation);
            visit("apRespecs", record.apRespecs);
            visit("enemyKills", record.enemyKills);
            visit("itemsLooted", record.itemsLooted);
            visit("itemsSold", record.itemsSold);
            visit("killsMapString", record.killsMapString);
            visit("secondsUntilVurozodMoodChange", record.secondsUntilVurozodMoodChange);
            visit("vurozodMood", record.vurozodMood);
            visit("lastCheckedVurozodMood", record.lastCheckedVurozodMood);
            visit("wfmLastTrainingSpeechKey", record.wfmLastTrainingSpeechKey);
            visit("wfmLastStorySpeechKey", record.wfmLastStorySpeechKey);
            visit("kiPercent", record.kiPercent);
            visit("systemTimeLastMeditation", record.systemTimeLastMeditation);
            visit("rulesAgreed", record.rulesAgreed);
            visit("mutedPlayers", record.mutedPlayers);
            visit("dpadAdjustmentX", record.dpadAdjustmentX);
            visit("dpadAdjustmentY", record.dpadAdjustmentY);
            visit("abxAdjustmentX", record.abxAdjustmentX);
            visit("abxAdjustmentY", record.abxAdjustmentY);
        }

        static constexpr int FIELD_COUNT = 64;
        bool operator==(const Data&) const = default;
    };

    // A subscriber: with isLoading it copies its state out of the record, otherwise into it.
    // A Drink made from an object and a member handler (or from an owner and a callable) has an
    // identity, so one built again the same way is the same subscriber for Unsubscribe; a Drink
    // made from a bare callable has none and can only be cleared with ClearSubscribers.
    // Made from a scene object or component, it holds a handle: once that is destroyed the Drink
    // is gone and is skipped (and dropped), even if nobody unsubscribed it.
    class Drink {
    public:
        using Fn = std::function<void(Data& record, bool isLoading)>;

        Drink() = default;
        template <typename F>
            requires std::is_invocable_v<F&, Data&, bool> && (!std::is_same_v<std::decay_t<F>, Drink>)
        Drink(F fn) : fn_(std::move(fn)) {}
        // Identity: the owner alone.
        template <typename F>
        Drink(const void* owner, F fn) : fn_(std::move(fn)), owner_(owner), hasIdentity_(true) {}
        // Identity: the object and the handler.
        template <typename T>
        Drink(T* object, void (T::*handler)(Data&, bool))
            : fn_([object, handler](Data& record, bool isLoading) { (object->*handler)(record, isLoading); }),
              owner_(object), handlerType_(typeid(handler)), hasIdentity_(true) {
            static_assert(sizeof(handler) <= sizeof(handlerBytes_));
            std::memcpy(handlerBytes_, &handler, sizeof(handler));
            if constexpr (std::is_base_of_v<engine::Lifetime, T>) {
                alive_ = object->LifetimeToken();
                held_ = true;
            }
        }

        // Calls the subscriber unless it is gone.
        void operator()(Data& record, bool isLoading) const {
            if (!IsGone()) fn_(record, isLoading);
        }
        explicit operator bool() const { return static_cast<bool>(fn_); }
        // Its object has been destroyed.
        bool IsGone() const { return held_ && alive_.expired(); }
        // Same subscriber: both have an identity and it is the same.
        bool SameAs(const Drink& other) const {
            return hasIdentity_ && other.hasIdentity_ && owner_ == other.owner_ &&
                   handlerType_ == other.handlerType_ &&
                   std::memcmp(handlerBytes_, other.handlerBytes_, sizeof(handlerBytes_)) == 0;
        }

    private:
        Fn fn_;
        const void* owner_ = nullptr;
        std::type_index handlerType_ = typeid(void);
        unsigned char handlerBytes_[2 * sizeof(void*)] = {};
        bool hasIdentity_ = false;
        std::weak_ptr<char> alive_;
        bool held_ = false;
    };

    // ----- The component -----------------------------------------------------------------------

    // Preferences key of the backup of the account's custom id.
    static inline const std::string PREF_KEY_GUID = "GUID";
    // Seconds of game time between autosaves (and between counted play minutes).
    static constexpr float AUTOSAVE_FREQUENCY = 60;
    // An unforced save within this many seconds of real time after the last one is refused.
    static constexpr float MIN_SECONDS_BETWEEN_SAVES = 2;
    // Every this many autosaves (while logged in) the record is also stored on the server.
    static constexpr int AUTOSAVES_PER_SERVER_COPY = 5;
    static inline const std::string SAVE_FILE_NAME = "savegame-x.kzr";
    // The most bytes a save file holds: a bigger record is refused when saving (the last save
    // stays), and the loader takes no bigger file, so whatever is saved loads back.
    static constexpr std::size_t MAX_RECORD_BYTES = 1024 * 1024;
    // What the player is told, on screen, when a save does not reach the file: once, until a save
    // reaches it again (the autosave tries every minute).
    static constexpr const char* SAVE_FAILED_MESSAGE =
        "Your game could not be saved on this computer: its disk may be full, or the game's data folder "
        "cannot be written. The game keeps trying, and your progress on the server is kept.";
    static constexpr const char* SAVE_TOO_LARGE_MESSAGE =
        "Your save has grown larger than a save file holds, so the last one that fitted is kept on this "
        "computer. Your progress on the server is kept.";
    // How the record is named in the file's class record.
    static inline const std::string RECORD_CLASS_NAME = "SaveFile+Data";
    static inline const std::string RECORD_LIBRARY_NAME = "Dojo";
    // The protected-storage key of a legacy e-mail password.
    static inline const std::string CREDENTIAL_KEY_LEGACY_PASSWORD = "legacyEmailPassword";

    // `instance` is the scene's save file; empty until its component starts and again once it
    // is destroyed.

    // True once the record has been loaded (or reset) at start; false again after Delete.
    bool isLoaded = false;
    // Real time since start-up when the app was last paused.
    float pauseTime = 0;
    // True while a resume check-in started from here runs; it holds back the last active time.
    bool isResumingGame = false;
    // Real time since start-up of the last save that passed the checks.
    float lastSaveTime = 0;
    // True while a save is being put together (the subscribers and the record's bytes).
    bool currentlySaving = false;
    // The record; owned from creation and replaced only by a loaded file or a newer server copy.
    Data data;
    // The data folder followed by "/savegame-x.kzr"; set when the component starts.
    std::string SAVE_FILE_PATH;
    // Pauses since start-up (for the log).
    int timesPaused = 0;

    // Start: sets the path and instance, loads the record and hands it to every subscriber, then
    // starts the autosave and play-minutes routines.
    void Start() override;
    // Paused: notes the time and raises onApplicationPaused. Resumed: raises onApplicationResumed
    // with the seconds of real time away (the player takes back stamina and ki for them; the server
    // client runs a resume check-in).
    void OnApplicationPause(bool paused) override;
    // Losing focus saves, raises onServerCopyDue (also when the device could not write the record,
    // so the server keeps it) and then onFocusLost; regaining it does nothing.
    void OnApplicationFocus(bool focused) override;

    // ----- What the save file tells the game above it ------------------------------------------
    // The save file sits below the server client and the fighters, so it reaches them through these
    // events; each listener subscribes while it lives and removes itself when destroyed.

    // The record should also be stored on the server (every fifth autosave, and on losing focus).
    static inline engine::Event<const Data&> onServerCopyDue;
    // Writing the record failed: the error text and the save file's name (never its full path,
    // which holds the user's name).
    static inline engine::Event<const std::string&, const std::string&> onSaveError;
    static inline engine::Event<> onApplicationPaused;
    // Seconds of real time spent paused; never negative.
    static inline engine::Event<float> onApplicationResumed;
    static inline engine::Event<> onFocusLost;
    // Seconds of offline time whose ki the player regenerates.
    static inline engine::Event<float> onRegenerateOfflineKi;

    enum class SaveResult {
        SAVED,    // the record's bytes went to the writer (see Save)
        REFUSED,  // not loaded, too soon after the last save, or already saving: nothing happened
        FAILED,   // the record is larger than MAX_RECORD_BYTES: logged and reported; the file is untouched
    };
    // Asks every subscriber to write its state into the record and makes the record's bytes,
    // here on the main thread; the file is written by a thread of the save file's own, after the
    // saves before it, whole (a crash at any moment leaves the old file or the new one) and
    // synced. A write that fails is logged and reported (onSaveError) on the main thread in a
    // later frame, or in FinishWriting; the old file is then untouched. Refused while not
    // loaded, while a save is being put together, and (unless forced) within 2 s of the last save.
    SaveResult Save(bool forceSave);
    // Waits until every save handed to the writer is on disk (or failed), then reports the
    // failures at once. Main thread. The last save of a run waits here, and so does Delete.
    void FinishWriting();
    void OnDestroy() override;

    // ----- Static operations on the scene's save file ------------------------------------------

    // Appends the subscriber; when the save file exists and is loaded it is called at once with
    // (record, true).
    static void Subscribe(Drink mouth);
    // Removes the subscriber (every entry that is the same subscriber).
    static void Unsubscribe(const Drink& mouth);
    // Every subscriber, in subscription order, with (record, true). Nothing without a save file.
    static void HydrateTheBoys();
    // Forgets every subscriber (done too when the last scene goes).
    static void ClearSubscribers();

    // Save, forced, and waits until it is on disk: for the moments whose record must be kept
    // before the game goes on (an agreement given), never for a save in play.
    static void SaveNow();
    // Wipes the account's local data: reset record, save, component disabled (its routines end),
    // not loaded, file deleted. The record stays in memory.
    static void Delete();
    // Writes the reset values into the record; the three agreed policy versions only when asked.
    static void ResetSaveFile(bool alsoResetPolicyAgreements);
    // Takes the server copy when it has more minutes played than the local record (a tie keeps
    // the local one): subscribers are called with it and the file is written at once.
    static void UpdateFromServer(const Data& serverRecord);
    // A fresh random custom id from the system's secure source, stored as not yet verified.
    // Empty (and nothing changed) only if the secure source failed.
    static std::string GenerateNewGuid();
    // Marks the custom id as the account's and keeps a backup of it in the preferences.
    static void MarkGuidVerified();
    // Sets the linked e-mail; the legacy password is forgotten.
    static void SetEmail(const std::string& email, bool saveNow);
    static void SetEmailAndGuid(const std::string& email, const std::string& guid);
    // The legacy e-mail password moved into protected storage at load, or empty.
    static std::string GetLegacyPassword();
    // Forgets the legacy password (also when the backend refused it, so it is not tried again),
    // with any copy still waiting in the record.
    static void DeleteLegacyPassword();
    // Unless a resume check-in runs: the last active time becomes now.
    static void UpdateMostRecentActiveTime();
    // 0 without a save file.
    static int GetMinutesPlayed();
    // Whole minutes since the last active time; 0 without a save file, without a last active
    // time, or when that time lies ahead (the clock was set back).
    static int GetMinutesOffline();
    static void OverrideMinutesOffline(int minutesOffline);
    static bool IsLoaded();
    // A save file exists, its custom id is not verified, no minute was played, no e-mail is linked.
    static bool IsNewSaveFile();
    // A save file exists and its e-mail is neither null nor blank.
    static bool IsEmailRegistered();
    // None without a save file.
    static std::optional<std::string> GetEmail();
    // The player's ki grows by a third of the seconds, clamped to 0 .. maxKi; time that lies ahead
    // (a clock set back) gives nothing. Raises onRegenerateOfflineKi, which the player handles.
    static void RegenerateOfflineKi(float seconds);

    // ----- The file format ------------------------------------------------------------------------

    // The record as the file holds it (MS-NRBF, one object of the record class).
    static std::string WriteRecord(const Data& record);
    // Reads a file's bytes; false, with the reason in error, for anything but one whole record.
    static bool ReadRecord(std::string_view bytes, Data& record, std::string* error);
    // The device's wall clock as Unix milliseconds (UTC): platform::WallClock, which tests may set.
    static std::int64_t NowUnixMs();

private:
    class Writer;

    engine::Routine AutosaveRoutine();
    engine::Routine PlayMinutesRoutine();
    void Load();
    // A legacy password in the record goes to protected storage and the field is emptied; when the
    // storage cannot be written the field keeps it, so it is never lost.
    static void TakeLegacyPassword(Data& record);
    // Every subscriber, in subscription order, with the record and the flag.
    static void CallSubscribers(Data& record, bool isLoading);
    static std::vector<Drink>& ThirstyBoys();
    // The log line and onSaveError of a save that did not reach the file, and the player's alert
    // the first time since the last save that did.
    static void ReportSaveFailure(const std::string& error, const char* toldPlayer = SAVE_FAILED_MESSAGE);
    // A save reached the file: the next failure is told again.
    static void ReportSaveWritten();
    // Whether the player was told of a failure since the last save that reached the file.
    bool saveTroubleTold_ = false;
    // The bytes go to the writer (made at the first save) for SAVE_FILE_PATH.
    void HandToWriter(std::string bytes);

    std::shared_ptr<Writer> writer_;
};
