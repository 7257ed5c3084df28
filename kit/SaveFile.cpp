/*
 * Keeps the player's record in memory, reads it from disk at start and writes it back on autosaves
 * and on request. Subscribers share the record: they are called with isLoading true once it is
 * loaded or replaced, and with false just before it is written, when they can put their own values
 * in. Load has to finish before Save accepts anything. Most operations are static and act on the
 * shared instance, doing nothing or giving an empty answer without one.
 */
#include "kit/SaveFile.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "platform/CredentialStore.h"
#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "platform/Nrbf.h"
#include "platform/Preferences.h"
#include "platform/SecureRandom.h"
#include "platform/WallClock.h"
#include "kit/LogSafe.h"

namespace {

// The record as the file's members, in file order.
platform::NrbfRecord ToNrbf(const SaveFile::Data& record) {
    // ForEachField sets the member order here, and ReadRecord takes the members back by position
    // in that same order.
    platform::NrbfRecord nrbf{SaveFile::RECORD_CLASS_NAME, {}};
    nrbf.members.reserve(SaveFile::Data::FIELD_COUNT);
    SaveFile::Data::ForEachField(record, [&](const char* name, const auto& field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, int>)
            nrbf.members.push_back({name, static_cast<std::int32_t>(field)});
        else
            nrbf.members.push_back({name, field});
    });
    return nrbf;
}

// Runs during static initialisation to register ClearSubscribers; the value itself is not read.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register(&SaveFile::ClearSubscribers);

// True for an absent, an empty and an all-whitespace text alike.
bool IsBlank(const std::optional<std::string>& text) {
    if (!text) return true;
    for (const char c : *text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

// ----- Subscribers ---------------------------------------------------------------------------

std::vector<SaveFile::Drink>& SaveFile::ThirstyBoys() {
    // Created on the first call, so the list exists however early someone subscribes.
    static std::vector<Drink> thirstyBoys;
    return thirstyBoys;
}

void SaveFile::Subscribe(Drink mouth) {
    // Empty callbacks and those whose owner is gone are ignored. There is no check for duplicates:
    // a callback subscribed twice is called twice in each pass.
    if (!mouth || mouth.IsGone()) return;
    std::erase_if(ThirstyBoys(), [](const Drink& d) { return d.IsGone(); });
    ThirstyBoys().push_back(mouth);
    // A late subscriber has missed the hydration after loading, so it gets the record at once.
    if (instance && instance->isLoaded) mouth(instance->data, true);
}

void SaveFile::Unsubscribe(const Drink& mouth) {
    std::erase_if(ThirstyBoys(), [&](const Drink& d) { return d.SameAs(mouth); });
}

void SaveFile::HydrateTheBoys() {
    if (!instance) return;
    CallSubscribers(instance->data, true);
}

void SaveFile::CallSubscribers(Data& record, bool isLoading) {
    // A subscriber may subscribe or unsubscribe others while being called; changes apply to the
    // next pass.
    std::erase_if(ThirstyBoys(), [](const Drink& d) { return d.IsGone(); });
    // Because the pass runs over this copy, a subscriber removed during the pass is still called
    // in it, and one added is not.
    const std::vector<Drink> snapshot = ThirstyBoys();
    for (const Drink& mouth : snapshot) mouth(record, isLoading);
}

void SaveFile::ClearSubscribers() { ThirstyBoys().clear(); }

// ----- The file format -----------------------------------------------------------------------

std::string SaveFile::WriteRecord(const Data& record) {
    return platform::Nrbf::Write(ToNrbf(record), RECORD_LIBRARY_NAME);
}

bool SaveFile::ReadRecord(std::string_view bytes, Data& record, std::string* error) {
    // Starts as a default record, so the reader is handed the class name and the full list of
    // members with their types.
    platform::NrbfRecord nrbf = ToNrbf(Data{});
    if (!platform::Nrbf::Read(bytes, nrbf, error)) return false;
    // Filled apart from the caller's record, which therefore stays untouched when reading fails.
    Data read;
    // Advances once per field, in step with the order in which ToNrbf pushed the members.
    std::size_t i = 0;
    Data::ForEachField(read, [&](const char*, auto& field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, int>)
            field = std::get<std::int32_t>(nrbf.members[i++].value);
        else
            field = std::get<T>(nrbf.members[i++].value);
    });
    record = std::move(read);
    return true;
}

std::int64_t SaveFile::NowUnixMs() { return platform::WallClock::NowUnixMs(); }

// ----- Lifecycle -----------------------------------------------------------------------------

void SaveFile::Start() {
    // The path must be set before Load, and Load must run before the routines that save and count
    // minutes.
    SAVE_FILE_PATH = (platform::DataFolder::Path() / SAVE_FILE_NAME).string();
    Load();
    StartRoutine(AutosaveRoutine());
    StartRoutine(PlayMinutesRoutine());
}

void SaveFile::Load() {
    std::error_code ec;
    if (std::filesystem::exists(SAVE_FILE_PATH, ec)) {
        engine::Log::Info("SaveFile: Loading save file from " + SAVE_FILE_PATH);
        std::string error;
        // Replaces data only after both the read and the decoding succeeded, so a half-read record
        // never gets in.
        Data loaded;
        const auto bytes = platform::Files::ReadAll(SAVE_FILE_PATH, MAX_RECORD_BYTES, &error);
        if (bytes && ReadRecord(*bytes, loaded, &error)) {
            data = std::move(loaded);
        } else {
            engine::Log::Error("SaveFile: Unable to load save file! " + error);
            // Keep the unreadable file: the next save would otherwise overwrite whatever of the
            // player's progress it still holds.
            std::string moveError;
            if (const auto aside = platform::Files::MoveAside(SAVE_FILE_PATH, &moveError))
                engine::Log::Warning("SaveFile: The unreadable save file was kept as " + aside->string());
            else
                engine::Log::Error("SaveFile: Could not keep the unreadable save file: " + moveError);
            ResetSaveFile(true);
        }
    } else {
        engine::Log::Info("SaveFile: No save file found at " + SAVE_FILE_PATH);
        ResetSaveFile(true);
    }

    // Done before hydration, so that subscribers do not find the password in the record once it
    // has been stored.
    TakeLegacyPassword(data);

    // A record without an id takes the one that MarkGuidVerified backed up in the preferences.
    // Since that method stores an id as it marks it verified, the restored one counts as verified
    // too.
    if (!data.guid) {
        if (auto backup = platform::Preferences::Shared().GetString(PREF_KEY_GUID); backup && !backup->empty()) {
            data.guid = *backup;
            data.guidVerified = true;
            engine::Log::Info("SaveFile: GUID taken from the preferences: " + LogSafe::Prefix(*backup));
        }
    }

    // Set before hydrating, because Subscribe looks at it: someone who subscribes during the pass
    // is not in its snapshot and would otherwise not receive the record.
    isLoaded = true;
    engine::Log::Info("SaveFile: Finished loading. About to hydrate subscribers...");
    HydrateTheBoys();
    engine::Log::Info("SaveFile: Finished hydrating.");
}

void SaveFile::TakeLegacyPassword(Data& record) {
    if (!record.password || record.password->empty()) return;
    std::string error;
    if (!platform::CredentialStore::Shared().Put(CREDENTIAL_KEY_LEGACY_PASSWORD, *record.password, &error)) {
        // The record (and so the file) keeps the only lasting copy; the next load or save tries again.
        engine::Log::Error("SaveFile: Could not keep the legacy password in protected storage: " + error);
        return;
    }
    // Cleared only after the store has accepted the password, so at least one copy exists at every
    // moment.
    record.password.reset();
}

// ----- Saving --------------------------------------------------------------------------------

SaveFile::SaveResult SaveFile::Save(bool forceSave) {
    // Before loading, data holds only default values, and writing them would replace the player's
    // file.
    if (!isLoaded) {
        engine::Log::Info("SaveFile: Save() called but SaveFile hasn't yet been loaded. Ignoring.");
        return SaveResult::REFUSED;
    }
    const auto now = static_cast<float>(engine::Time::realtimeSinceStartup());
    // forceSave lifts only this time limit; the other two refusals apply to forced saves as well.
    if (now < lastSaveTime + MIN_SECONDS_BETWEEN_SAVES && !forceSave) {
        engine::Log::Info("SaveFile: Save() called but it's been less than 2 seconds since the last save. Ignoring.");
        return SaveResult::REFUSED;
    }
    if (currentlySaving) {
        engine::Log::Info(
            "SaveFile: Save() called but we're literally in the middle of a save. Idk if this is even possible "
            "because I think it's all in the same thread, but better safe than corrupted...");
        return SaveResult::REFUSED;
    }
    // Set before the work is done, so a save that ends as FAILED also starts the waiting time for
    // the next unforced one.
    lastSaveTime = now;
    // Must come before WriteRecord, or the values the subscribers hold would be absent from the
    // bytes.
    CallSubscribers(data, false);
    // Nothing writes a password into the record; this keeps it out of every file all the same.
    TakeLegacyPassword(data);

    currentlySaving = true;
    std::string bytes = WriteRecord(data);
    currentlySaving = false;
    // The same limit that Load passes to ReadAll; a record of exactly that size is still written.
    if (bytes.size() > MAX_RECORD_BYTES) {
        // Written, it would not load back; the last save stays instead.
        ReportSaveFailure("the record is " + std::to_string(bytes.size()) + " bytes, more than the " +
                              std::to_string(MAX_RECORD_BYTES) + " a save file holds; the last save is kept",
                          SAVE_TOO_LARGE_MESSAGE);
        return SaveResult::FAILED;
    }
    engine::Log::Info("SaveFile: Saving game to " + SAVE_FILE_PATH);
    // SAVED means that the bytes were handed over, not that they are on disk. Callers that need
    // the write finished also call FinishWriting, as SaveNow and Delete do.
    HandToWriter(std::move(bytes));
    return SaveResult::SAVED;
}

void SaveFile::SaveNow() {
    if (!instance) return;
    instance->Save(true);
    instance->FinishWriting();
}

engine::Routine SaveFile::AutosaveRoutine() {
    int autosaves = 0;
    while (true) {
        co_await engine::Seconds(AUTOSAVE_FREQUENCY);
        // Ends the routine altogether rather than skipping one round.
        if (!isActiveAndEnabled()) co_return;
        // A failed write is logged and reported by Save, and the next autosave tries again. The
        // round still counts: while the device cannot keep the record, the server copy does.
        Save(false);
        ++autosaves;
        if (autosaves >= AUTOSAVES_PER_SERVER_COPY) {
            // Comes after Save, so the record handed out has just been refreshed by the
            // subscribers unless that save was refused.
            onServerCopyDue(data);
            autosaves = 0;
        }
    }
}

engine::Routine SaveFile::PlayMinutesRoutine() {
    while (true) {
        // Each wait counts as one minute played, so changing AUTOSAVE_FREQUENCY also changes what
        // minutesPlayed measures.
        co_await engine::Seconds(AUTOSAVE_FREQUENCY);
        if (!isActiveAndEnabled()) co_return;
        UpdateMostRecentActiveTime();
        // A record at the most minutes it can hold stays there.
        if (data.guidVerified && data.minutesPlayed < std::numeric_limits<int>::max()) ++data.minutesPlayed;
    }
}

// ----- Record operations ---------------------------------------------------------------------

void SaveFile::Delete() {
    if (!instance) return;
    SaveFile& self = *instance;
    engine::Log::Info("SaveFile: Deleting save file...");
    ResetSaveFile(true);
    // The file goes next whatever this save does; a failed write must not keep the account's
    // data on the device.
    self.Save(false);
    // Disabling makes both routines end at their next wake-up, and clearing isLoaded makes every
    // later Save refuse, so neither writes the file again.
    self.SetEnabled(false);
    self.isLoaded = false;
    // A write still on its way would bring the file back.
    self.FinishWriting();
    std::error_code ec;
    // A file that does not exist is no error here; ec is set only when the removal itself fails.
    std::filesystem::remove(self.SAVE_FILE_PATH, ec);
    if (ec) engine::Log::Error("SaveFile: Could not delete " + self.SAVE_FILE_PATH + ": " + ec.message());
}

void SaveFile::ResetSaveFile(bool alsoResetPolicyAgreements) {
    if (!instance) return;
    Data& d = instance->data;
    const Data fresh;
    // Everything but the three policy versions goes back to a new record's values, except the
    // few whose reset differs from new.
    const int privacy = d.privacyPolicyAgreed, terms = d.termsAgreed, rules = d.rulesAgreed;
    d = fresh;
    if (!alsoResetPolicyAgreements) {
        d.privacyPolicyAgreed = privacy;
        d.termsAgreed = terms;
        d.rulesAgreed = rules;
    }
    // Stamping the present time makes GetMinutesOffline start from 0 for the new record.
    const std::int64_t now = NowUnixMs();
    d.mostRecentActiveTime = now;
    d.systemTimeLastMeditation = now;
    d.kiPercent = 1;
    d.mutedPlayers = std::string();
    // Resetting the record clears only its own copy; this removes the one in protected storage as
    // well.
    DeleteLegacyPassword();
}

void SaveFile::UpdateFromServer(const Data& serverRecord) {
    if (!instance || !instance->isLoaded) return;
    const int local = instance->data.minutesPlayed;
    // The record with more minutes wins as a whole, and a tie keeps the local one: at 120 local
    // minutes a server record with 120 is ignored, while one with 121 replaces everything.
    if (local >= serverRecord.minutesPlayed) return;
    engine::Log::Info("SaveFile: Local minutes played is " + std::to_string(local) + " and server minutes played is " +
                      std::to_string(serverRecord.minutesPlayed) + "; overriding local with server data.");
    // A copy, because the parameter is const and the password has to be taken out before the
    // record becomes the current one.
    Data taken = serverRecord;
    TakeLegacyPassword(taken);
    instance->data = std::move(taken);
    // Must come before Save, which asks the subscribers for their values: still holding the old
    // ones, they would write them over the server's.
    HydrateTheBoys();
    instance->Save(true);
}

std::string SaveFile::GenerateNewGuid() {
    const auto guid = platform::SecureRandom::NewUuid();
    if (!guid) {
        engine::Log::Error("SaveFile: The system's random source failed; no new GUID");
        // The current id stays as it was, and callers recognise the failure by the empty text.
        return {};
    }
    if (instance) {
        instance->data.guid = *guid;
        // Until MarkGuidVerified is called, PlayMinutesRoutine adds no minutes for the new id.
        // Nothing is saved here.
        instance->data.guidVerified = false;
    }
    engine::Log::Info("SaveFile: Generated new GUID " + LogSafe::Prefix(*guid));
    return *guid;
}

void SaveFile::MarkGuidVerified() {
    if (!instance) return;
    Data& d = instance->data;
    d.guidVerified = true;
    const std::string guid = d.guid.value_or("");
    auto& prefs = platform::Preferences::Shared();
    // A record without an id has nothing to back up; it must not wipe the backup of the account.
    if (!guid.empty() && prefs.GetString(PREF_KEY_GUID) != guid) {
        // Reached only when the stored id differs, which spares a preferences write on repeated
        // calls.
        prefs.SetString(PREF_KEY_GUID, guid);
        std::string error;
        if (!prefs.Save(&error)) engine::Log::Error("SaveFile: Could not store the GUID in the preferences: " + error);
    }
    engine::Log::Info("SaveFile: GUID " + LogSafe::Prefix(guid) + " marked as verified.");
}

void SaveFile::SetEmail(const std::string& email, bool saveNow) {
    if (!instance) return;
    instance->data.emailAddress = email;
    DeleteLegacyPassword();
    if (saveNow) instance->Save(true);
}

void SaveFile::SetEmailAndGuid(const std::string& email, const std::string& guid) {
    if (!instance) return;
    // Passes false so that the one forced save at the end covers the email, the id and the flag
    // together.
    SetEmail(email, false);
    // Has to be set before MarkGuidVerified, which reads the id from the record to back it up.
    instance->data.guid = guid;
    MarkGuidVerified();
    engine::Log::Info("SaveFile: Email and GUID saved. GUID is " + LogSafe::Prefix(guid));
    instance->Save(true);
}

std::string SaveFile::GetLegacyPassword() {
    return platform::CredentialStore::Shared().Get(CREDENTIAL_KEY_LEGACY_PASSWORD).value_or("");
}

void SaveFile::DeleteLegacyPassword() {
    // A copy still waiting in the record would otherwise be stored again at the next save.
    if (instance) instance->data.password.reset();
    std::string error;
    if (!platform::CredentialStore::Shared().Delete(CREDENTIAL_KEY_LEGACY_PASSWORD, &error))
        engine::Log::Error("SaveFile: Could not delete the legacy password: " + error);
}

void SaveFile::UpdateMostRecentActiveTime() {
    // While the game is resuming the old stamp is kept, because GetMinutesOffline measures the
    // absence from it.
    if (!instance || instance->isResumingGame) return;
    instance->data.mostRecentActiveTime = NowUnixMs();
}

int SaveFile::GetMinutesPlayed() { return instance ? instance->data.minutesPlayed : 0; }

int SaveFile::GetMinutesOffline() {
    // Without a stamp the difference would run from 1970, so zero or less counts as no time away.
    if (!instance || instance->data.mostRecentActiveTime <= 0) return 0;
    const auto milliseconds = static_cast<float>(NowUnixMs() - instance->data.mostRecentActiveTime);
    // A clock set back would give negative time away.
    if (milliseconds <= 0) return 0;
    // Only full minutes count: 150000 ms are 2.5 minutes and give 2.
    return static_cast<int>(std::floor(milliseconds / 1000.0f / 60.0f));
}

void SaveFile::OverrideMinutesOffline(int minutesOffline) {
    if (!instance) return;
    // Moves the stamp into the past, so 90 minutes put it 5400000 ms back and GetMinutesOffline
    // then gives 90. The cast comes before the multiplication because a 32-bit int would overflow
    // above 35791 minutes.
    instance->data.mostRecentActiveTime = NowUnixMs() - static_cast<std::int64_t>(minutesOffline) * 60000;
}

bool SaveFile::IsLoaded() { return instance && instance->isLoaded; }

bool SaveFile::IsNewSaveFile() {
    // An id that was generated but not yet verified still counts as new; a verified id, a played
    // minute or an email each end that.
    return instance && !instance->data.guidVerified && instance->data.minutesPlayed == 0 && !IsEmailRegistered();
}

bool SaveFile::IsEmailRegistered() { return instance && !IsBlank(instance->data.emailAddress); }

std::optional<std::string> SaveFile::GetEmail() {
    if (!instance) return std::nullopt;
    // The text comes back as stored, so a blank address is returned although IsEmailRegistered
    // treats it as none.
    return instance->data.emailAddress;
}
