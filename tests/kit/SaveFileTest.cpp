// The save file component: loading and subscribers, saving and its refusals, the autosave and
// play-minute routines on game time, the account fields and the legacy password.
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <thread>

#include "platform/CredentialStore.h"
#include "platform/Files.h"
#include "platform/Preferences.h"
#include "kit/AlertMessage.h"
#include "kit/SaveFile.h"
#include "platform/WallClock.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// A subscriber that owns one field, as the game's components do.
class Counter {
public:
    explicit Counter(std::vector<std::string>* calls, std::string name) : calls_(calls), name_(std::move(name)) {}
    // One handler serves both directions. Since a save copies value into the record, a test with a
    // Counter subscribed must set value, not data.enemyKills, or its number is overwritten.
    void Drink(SaveFile::Data& record, bool isLoading) {
        calls_->push_back(name_ + (isLoading ? ":load" : ":save"));
        if (isLoading)
            value = record.enemyKills;
        else
            record.enemyKills = value;
    }
    int value = 0;

private:
    std::vector<std::string>* calls_;
    std::string name_;
};

class SaveFileTest : public testsupport::CloudTest {
protected:
    // The hook is shared by the whole process, and one test's hook refers to its own local
    // variables, so it must not outlive the test.
    ~SaveFileTest() override { platform::Files::SetInterruptForTests(nullptr); }

    // Loading happens in the first frame, not in AddComponent. Whatever a test wants loaded or
    // subscribed beforehand has to be in place before this call.
    SaveFile* StartSaveFile() {
        auto* saveFile = Make("SaveFile")->AddComponent<SaveFile>();
        RunFrames(1);
        return saveFile;
    }
    fs::path SavePath() const { return folder / SaveFile::SAVE_FILE_NAME; }
    void WriteSaveFile(const SaveFile::Data& record) {
        // ASSERT_TRUE leaves this helper only; the calling test goes on after a failure. It also
        // requires the function to return void.
        ASSERT_TRUE(platform::Files::WriteAtomically(SavePath(), SaveFile::WriteRecord(record)));
    }
    // The file as it is once every save handed to the writer is written.
    std::optional<SaveFile::Data> ReadSaveFile() const {
        // Saves are written on another thread, so reading without this wait could find the
        // previous record. There may be no instance at all, before a start or after a destroy.
        if (SaveFile::instance) SaveFile::instance->FinishWriting();
        const auto bytes = platform::Files::ReadAll(SavePath(), 1 << 20);
        SaveFile::Data record;
        // A missing file and an unreadable one both come back as nullopt.
        if (!bytes || !SaveFile::ReadRecord(*bytes, record, nullptr)) return std::nullopt;
        return record;
    }
    // Counts log lines since the log was last cleared, so tests that follow autosaves compare with
    // a count taken at their start.
    int SavesLogged() const { return log.Count(LogLevel::INFO, "SaveFile: Saving game to "); }
    // Makes every write fail: a folder with something in it stands where the file goes.
    void BlockWrites() {
        // This throws if the folder is already there with something in it, so a second block needs
        // UnblockWrites first.
        fs::remove(SavePath());
        fs::create_directories(SavePath() / "blocked");
    }
    void UnblockWrites() { fs::remove_all(SavePath()); }
    // Counts the requests since the start of the test; it does not look at what they contain.
    std::size_t ServerCopiesStored() { return backend->operationRequests("UpdateUserData").size(); }

    testsupport::TempFolder folder{true};
};

TEST_F(SaveFileTest, WithoutAFileTheRecordIsResetAndSubscribersAreHydratedInOrder) {
    std::vector<std::string> calls;
    Counter first(&calls, "first"), second(&calls, "second");
    SaveFile::Subscribe(SaveFile::Drink(&first, &Counter::Drink));
    SaveFile::Subscribe(SaveFile::Drink(&second, &Counter::Drink));
    EXPECT_TRUE(calls.empty()) << "nothing is loaded yet";

    // Taken before the start as a lower bound, because a reset stamps its times with the current
    // clock.
    const std::int64_t before = SaveFile::NowUnixMs();
    SaveFile* saveFile = StartSaveFile();

    // Subscribers are called in the order in which they subscribed, and told that this is a load.
    EXPECT_EQ(calls, (std::vector<std::string>{"first:load", "second:load"}));
    EXPECT_TRUE(SaveFile::IsLoaded());
    EXPECT_EQ(SaveFile::instance, saveFile);
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "SaveFile: No save file found at " + SavePath().string()));
    // The values where a reset differs from a new record.
    EXPECT_EQ(saveFile->data.kiPercent, 1.0f);
    EXPECT_EQ(saveFile->data.mutedPlayers, std::string());
    EXPECT_GE(saveFile->data.mostRecentActiveTime, before);
    EXPECT_GE(saveFile->data.systemTimeLastMeditation, before);
    EXPECT_TRUE(saveFile->data.hasListenedToShopkeeper);
}

TEST_F(SaveFileTest, ALateSubscriberIsCalledAtOnceAndARebuiltOneUnsubscribes) {
    StartSaveFile();
    std::vector<std::string> calls;
    Counter late(&calls, "late");
    SaveFile::Subscribe(SaveFile::Drink(&late, &Counter::Drink));
    // The record is already loaded, so the call comes from within Subscribe, with no frame run in
    // between.
    EXPECT_EQ(calls, (std::vector<std::string>{"late:load"}));

    SaveFile::Unsubscribe(SaveFile::Drink(&late, &Counter::Drink));  // built again, same object and handler
    // Hands the record to all current subscribers again; a count still at 1 shows that the rebuilt
    // handler was matched and removed.
    SaveFile::HydrateTheBoys();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SaveFileTest, ASubscriberDestroyedWithoutUnsubscribingIsSkipped) {
    // A component that forgets to unsubscribe when it goes.
    struct Forgetful : engine::Component {
        std::vector<std::string>* calls = nullptr;
        void Drink(SaveFile::Data&, bool isLoading) { calls->push_back(isLoading ? "load" : "save"); }
    };
    // Lives in the test and not in the component, so calls can still be counted after the
    // component is gone.
    std::vector<std::string> calls;
    auto* forgetful = Make("Forgetful")->AddComponent<Forgetful>();
    forgetful->calls = &calls;
    SaveFile::Subscribe(SaveFile::Drink(forgetful, &Forgetful::Drink));
    SaveFile* saveFile = StartSaveFile();
    EXPECT_EQ(calls, (std::vector<std::string>{"load"}));

    scene.Destroy(&forgetful->object());
    RunFrames(1);
    // Saving and hydrating both go through the subscribers, so both are tried with the destroyed
    // one still on the list.
    EXPECT_EQ(saveFile->Save(true), SaveFile::SaveResult::SAVED);
    SaveFile::HydrateTheBoys();
    EXPECT_EQ(calls, (std::vector<std::string>{"load"}));
}

TEST_F(SaveFileTest, SubscribersWriteBeforeEachSaveAndTheFileLoadsBack) {
    std::vector<std::string> calls;
    Counter owner(&calls, "owner");
    SaveFile::Subscribe(SaveFile::Drink(&owner, &Counter::Drink));
    SaveFile* saveFile = StartSaveFile();
    // The kills go through their owner, which writes them at save time. The address has no
    // subscriber here, so it is set in the record directly.
    owner.value = 42;
    saveFile->data.emailAddress = "kenji@example.com";
    // Drops the call made while loading, which leaves the save's own call to compare.
    calls.clear();

    EXPECT_EQ(saveFile->Save(true), SaveFile::SaveResult::SAVED);
    EXPECT_EQ(calls, (std::vector<std::string>{"owner:save"}));
    const auto stored = ReadSaveFile();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->enemyKills, 42);
    EXPECT_EQ(stored->emailAddress, "kenji@example.com");

    // A later run loads it and hands it out again.
    scene.Destroy(&saveFile->object());
    RunFrames(1);
    // Zeroed so that the 42 below can come from nowhere but the file.
    owner.value = 0;
    StartSaveFile();
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "SaveFile: Loading save file from "));
    EXPECT_EQ(owner.value, 42);
    EXPECT_EQ(SaveFile::GetEmail(), "kenji@example.com");
}

TEST_F(SaveFileTest, SavesAreRefusedTooSoonUnlessForcedAndBeforeLoading) {
    // No frame has run yet, so nothing is loaded. Forcing a save skips the waiting time but not
    // this condition: a save now would put an empty record over a good file.
    auto* unstarted = Make("SaveFile")->AddComponent<SaveFile>();
    EXPECT_EQ(unstarted->Save(true), SaveFile::SaveResult::REFUSED);
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "hasn't yet been loaded"));

    RunFrames(1);  // starts and loads
    // The first unforced save within 2 s of start-up is refused too.
    EXPECT_EQ(unstarted->Save(false), SaveFile::SaveResult::REFUSED);
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "less than 2 seconds"));
    EXPECT_EQ(unstarted->Save(true), SaveFile::SaveResult::SAVED);
    // The time counts from the last save made, not from the last attempt. At 1.5 s the save is
    // refused; 0.6 s later it is 2.1 s since the forced one and goes through, which it would not
    // if the refusal had restarted the wait.
    RunSeconds(1.5);
    EXPECT_EQ(unstarted->Save(false), SaveFile::SaveResult::REFUSED);
    RunSeconds(0.6);
    EXPECT_EQ(unstarted->Save(false), SaveFile::SaveResult::SAVED);
}

TEST_F(SaveFileTest, AnUnreadableFileIsKeptAsideAndAFreshRecordIsMade) {
    SaveFile::Data good;
    good.minutesPlayed = 120;
    good.privacyPolicyAgreed = 3;
    const std::string goodBytes = SaveFile::WriteRecord(good);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"garbage", "not a save file at all"},
        {"truncated", goodBytes.substr(0, goodBytes.size() / 2)},
        {"damaged", [&] {
             // One letter of a member name changes and the length stays, so the file is complete
             // but its member list no longer matches.
             std::string b = goodBytes;
             b[b.find("minutesPlayed")] = 'M';
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Files kept aside by the case before would otherwise be counted below, where exactly one
        // is expected.
        for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry.path());
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before the save file loads them.
        std::ofstream(SavePath(), std::ios::binary) << c.bytes;
        log.Clear();

        SaveFile* saveFile = StartSaveFile();
        EXPECT_TRUE(log.Contains(LogLevel::ERROR, "SaveFile: Unable to load save file!"));
        // The good record held 120 minutes and agreement 3, so values picked out of a half-read
        // file would show here.
        EXPECT_EQ(saveFile->data.minutesPlayed, 0);
        EXPECT_EQ(saveFile->data.privacyPolicyAgreed, 0) << "policy agreements are reset too";

        // The file itself survives under another name, and the next save makes a good one.
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with(SaveFile::SAVE_FILE_NAME + ".unreadable-"))
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        // Kept byte for byte, garbage included, so that it can still be looked into or recovered.
        EXPECT_EQ(platform::Files::ReadAll(aside[0], 1 << 20), c.bytes);
        EXPECT_EQ(saveFile->Save(true), SaveFile::SaveResult::SAVED);
        EXPECT_TRUE(ReadSaveFile());
        // A later good save must not tidy the kept file away.
        EXPECT_TRUE(fs::exists(aside[0]));

        scene.Destroy(&saveFile->object());
        RunFrames(1);
    }
}

TEST_F(SaveFileTest, AKillInTheMiddleOfSavingLeavesTheOldRecordReadable) {
    SaveFile::Data old;
    old.minutesPlayed = 300;
    WriteSaveFile(old);
    SaveFile* saveFile = StartSaveFile();
    saveFile->data.minutesPlayed = 999;

    // The writer is a thread of its own, which a forked child would not have: the child runs the
    // test again from the start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The hook kills the child from inside the write. FinishWriting holds the child there until
    // that happens; without it the statement could end before the writer thread reached the hook,
    // and the child would not die by the signal.
    EXPECT_EXIT(
        {
            platform::Files::SetInterruptForTests([](const fs::path&) { std::raise(SIGKILL); });
            saveFile->Save(true);
            saveFile->FinishWriting();
        },
        ::testing::KilledBySignal(SIGKILL), "");

    // This process did not call Save, so 999 exists in its memory alone and 300 has to come from
    // the file.
    const auto stored = ReadSaveFile();
    ASSERT_TRUE(stored) << "the old file must still read";
    EXPECT_EQ(stored->minutesPlayed, 300);
    // The run after the crash loads the old record.
    scene.Destroy(&saveFile->object());
    RunFrames(1);
    // Destroying the component does not save, so the 999 is gone and the next start reads 300
    // again.
    EXPECT_EQ(StartSaveFile()->data.minutesPlayed, 300);
    EXPECT_FALSE(log.Contains(LogLevel::ERROR, "Unable to load"));
}

TEST_F(SaveFileTest, SavesAreWrittenOffTheMainThreadInTheOrderTheyWereMade) {
    SaveFile::Data old;
    old.enemyKills = 1;
    WriteSaveFile(old);
    SaveFile* saveFile = StartSaveFile();
    // The writer waits inside its first write until the test lets it go (a writer on the main
    // thread would wait in vain: it gives up after a while, and the test fails below).
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::thread::id> writerThread;
    bool first = true;
    platform::Files::SetInterruptForTests([&](const fs::path&) {
        // Later writes pass straight through. Setting the promise a second time would throw on the
        // writer thread.
        if (!first) return;
        first = false;
        writerThread.set_value(std::this_thread::get_id());
        released.wait_for(std::chrono::seconds(5));
    });

    // Three saves are made while the first is held up, so the later two must wait their turn. Each
    // keeps the record as it was when Save was called, although the same object is changed right
    // after.
    for (int kills : {2, 3, 4}) {
        saveFile->data.enemyKills = kills;
        EXPECT_EQ(saveFile->Save(true), SaveFile::SaveResult::SAVED);
    }
    // The main thread went on while the first write waits.
    EXPECT_NE(writerThread.get_future().get(), std::this_thread::get_id());
    SaveFile::Data onDisk;
    // Read directly and not through ReadSaveFile, which waits for the writer while the writer
    // waits for release. The thread id fetched above proves that the first write has begun.
    ASSERT_TRUE(SaveFile::ReadRecord(platform::Files::ReadAll(SavePath(), 1 << 20).value_or(""), onDisk, nullptr));
    EXPECT_EQ(onDisk.enemyKills, 1) << "nothing is written yet";
    release.set_value();
    // Waits for all three writes. This also ends the hook's use of the local variables above
    // before they go out of scope.
    const auto stored = ReadSaveFile();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->enemyKills, 4) << "the last save made is the last written";
    EXPECT_FALSE(log.Contains(LogLevel::ERROR, "SaveFile: Error saving!"));
}

TEST_F(SaveFileTest, ARecordOverTheLimitIsRefusedAtSaveAndTheLastGoodSaveLoads) {
    SaveFile* saveFile = StartSaveFile();
    CloudHelper::isLoggedIn = true;
    // A text that makes the record exactly as large as a save file may be.
    const auto recordWith = [&](std::size_t length) {
        // Works on a copy, so measuring does not change the live record.
        SaveFile::Data record = saveFile->data;
        record.killsMapString = std::string(length, 'k');
        return SaveFile::WriteRecord(record).size();
    };
    // First guess: the room left beside an empty text. A long text also needs more bytes for its
    // stated length than an empty one, so the guess comes out slightly too large and the loop
    // below trims it.
    std::size_t length = SaveFile::MAX_RECORD_BYTES - recordWith(0);
    while (recordWith(length) > SaveFile::MAX_RECORD_BYTES) --length;
    // The loop only ensures that the record is not over the limit; this makes sure that it sits
    // exactly on it.
    ASSERT_EQ(recordWith(length), SaveFile::MAX_RECORD_BYTES);

    // An int takes the same room whatever its value, so this does not move the record off the
    // limit.
    saveFile->data.minutesPlayed = 77;
    saveFile->data.killsMapString = std::string(length, 'k');
    EXPECT_EQ(saveFile->Save(true), SaveFile::SaveResult::SAVED) << "the largest record a file holds";
    ASSERT_TRUE(ReadSaveFile());

    saveFile->data.minutesPlayed = 78;
    saveFile->data.killsMapString = std::string(2100000, 'k');
    // The size is checked within Save itself, so the caller learns of it at once. A write that
    // fails on disk is different: Save has by then returned SAVED.
    EXPECT_EQ(saveFile->Save(true), SaveFile::SaveResult::FAILED);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "SaveFile: Error saving! the record is " +
                                                  std::to_string(SaveFile::WriteRecord(saveFile->data).size()) +
                                                  " bytes, more than the 1048576 a save file holds; the last save is kept"));
    RunFrames(2);
    EXPECT_EQ(EventsNamed("SaveFile_SaveError").size(), 1u);

    // The next start loads the last save that was written, whole.
    scene.Destroy(&saveFile->object());
    RunFrames(1);
    saveFile = StartSaveFile();
    EXPECT_FALSE(log.Contains(LogLevel::ERROR, "Unable to load"));
    // 77 and the full text belong to the last accepted save; 78 was in memory only and is lost.
    EXPECT_EQ(saveFile->data.minutesPlayed, 77);
    EXPECT_EQ(saveFile->data.killsMapString->size(), length);
}

TEST_F(SaveFileTest, AFailedWriteIsReportedAndAutosavingGoesOn) {
    SaveFile* saveFile = StartSaveFile();
    CloudHelper::isLoggedIn = true;
    BlockWrites();

    EXPECT_EQ(saveFile->Save(true), SaveFile::SaveResult::SAVED) << "handed to the writer";
    // The flag covers the handing over, not the write. If a failed write left it set, later saves
    // could be held up.
    EXPECT_FALSE(saveFile->currentlySaving);
    // Waits for the writer and takes in its result, which is when the error gets logged.
    saveFile->FinishWriting();
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "SaveFile: Error saving!"));
    RunFrames(2);
    const auto events = EventsNamed("SaveFile_SaveError");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].contains("Message"));
    ASSERT_TRUE(events[0].contains("Stack"));
    // The report names the file, never the folder, which holds the user's name.
    const std::string stack = events[0]["Stack"].get<std::string>();
    EXPECT_NE(stack.find(SaveFile::SAVE_FILE_NAME), std::string::npos) << stack;
    EXPECT_EQ(stack.find(folder.path().string()), std::string::npos) << stack;

    RunSeconds(61);  // an autosave that fails as well
    EXPECT_FALSE(fs::is_regular_file(SavePath()));
    // While the device cannot keep the record, the server copy still does.
    RunSeconds(4 * 60);
    EXPECT_FALSE(fs::is_regular_file(SavePath()));
    // The 61 s and the four minutes hold five autosaves, and the fifth sends the copy. Had
    // failures not counted, none would have gone out yet.
    EXPECT_EQ(ServerCopiesStored(), 1u) << "failed autosaves count towards the server copy";
    UnblockWrites();
    // Reaches the sixth autosave, the first one with the way clear.
    RunSeconds(60);  // the next one writes the file
    EXPECT_TRUE(ReadSaveFile());
}

// A save that does not reach the file, for whatever reason, says so on screen: once, until a save
// reaches it again, not at every autosave.
TEST_F(SaveFileTest, AFailedSaveIsToldOnScreenOnceUntilASaveReachesTheFileAgain) {
    AlertMessage* alert = MakeAlert<AlertMessage>();
    SaveFile* saveFile = StartSaveFile();
    // An autosave, and its outcome in from the writer.
    const auto autosave = [&] {
        // Long enough for one autosave, whose period is 60 s. The wait and the extra frame then
        // let its outcome show before the caller looks at the alert.
        RunSeconds(61);
        saveFile->FinishWriting();
        RunFrames(1);
    };
    BlockWrites();
    ASSERT_EQ(saveFile->Save(true), SaveFile::SaveResult::SAVED);
    saveFile->FinishWriting();
    ASSERT_TRUE(alert->IsOpen());
    EXPECT_EQ(alert->message->text, SaveFile::SAVE_FAILED_MESSAGE);
    // Closed by hand, so an open alert after the next autosaves would have to be a new one.
    alert->Close();
    autosave();
    autosave();
    EXPECT_FALSE(alert->IsOpen()) << "told once, not at every autosave";
    UnblockWrites();
    // A save that reaches the file ends the silence, so the next failure is told again.
    autosave();
    ASSERT_TRUE(ReadSaveFile());
    BlockWrites();
    autosave();
    EXPECT_TRUE(alert->IsOpen()) << "told again after a save that worked";
    alert->Close();
    UnblockWrites();
    // One more good save, so that the refusal below counts as a new failure and may speak up.
    autosave();

    // A record grown too large is refused at every save, and told once.
    saveFile->data.killsMapString = std::string(2100000, 'k');
    EXPECT_EQ(saveFile->Save(true), SaveFile::SaveResult::FAILED);
    ASSERT_TRUE(alert->IsOpen());
    // The player gets a different text here, since the cause is the record and not the device.
    EXPECT_EQ(alert->message->text, SaveFile::SAVE_TOO_LARGE_MESSAGE);
    alert->Close();
    autosave();
    EXPECT_FALSE(alert->IsOpen());
}

TEST_F(SaveFileTest, LosingFocusSendsTheServerCopyEvenWhenTheDeviceCannotWrite) {
    SaveFile* saveFile = StartSaveFile();
    CloudHelper::isLoggedIn = true;
    BlockWrites();
    RunSeconds(3);  // past the two seconds between saves
    // Losing focus sends the copy by itself, without waiting for a fifth autosave: only about
    // three seconds have passed.
    scene.SendApplicationFocus(false);
    RunFrames(2);
    saveFile->FinishWriting();
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "SaveFile: Error saving!"));
    EXPECT_EQ(ServerCopiesStored(), 1u) << "the server keeps the record the device could not";
    UnblockWrites();
}

TEST_F(SaveFileTest, AutosavesEverySixtySecondsOfGameTimeOnly) {
    StartSaveFile();
    // Compared with a starting count, so the test does not depend on whether starting up logs a
    // save.
    const int start = SavesLogged();
    // 59 s and then 61 s in all, one second on either side of the period.
    RunSeconds(59);
    EXPECT_EQ(SavesLogged(), start);
    RunSeconds(2);
    EXPECT_EQ(SavesLogged(), start + 1);

    engine::Time::SetTimeScale(0);  // game time stands still, and so do the autosaves
    // Three minutes of frames would bring three autosaves if the routine went by real time.
    RunSeconds(180);
    EXPECT_EQ(SavesLogged(), start + 1);
    engine::Time::SetTimeScale(1);
    // The wait resumes where it stopped. About 61 s of game time had passed, so 60 more cross the
    // mark at 120 s.
    RunSeconds(60);
    EXPECT_EQ(SavesLogged(), start + 2);
}

TEST_F(SaveFileTest, TheFifthAutosaveAfterFourLoggedOutStoresTheServerCopy) {
    StartSaveFile()->data.enemyKills = 1234;
    // Four autosaves while logged out. They send nothing but still count, which is why a single
    // one after the log-in is enough.
    RunSeconds(4 * 60 + 1);
    EXPECT_EQ(ServerCopiesStored(), 0u);

    CloudHelper::isLoggedIn = true;
    RunSeconds(60);
    ASSERT_EQ(ServerCopiesStored(), 1u);
    // The backend keeps its requests as std::any; a request of another type would throw here and
    // fail the test.
    const auto request =
        std::any_cast<platform::UpdateUserDataRequest>(backend->operationRequests("UpdateUserData")[0]);
    ASSERT_EQ(request.data.size(), 1u);
    const auto copy = CloudHelper::JsonToSaveData(request.data.at(CloudHelper::PLAYER_DATA_KEY_EXTRA_SAVE_DATA));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->enemyKills, 1234);
    EXPECT_EQ(copy->kiPercent, 1.0f);

    // The count starts over after a copy is sent: autosaves six to nine send none, and the tenth
    // sends the second.
    RunSeconds(4 * 60);
    EXPECT_EQ(ServerCopiesStored(), 1u);
    RunSeconds(60);
    EXPECT_EQ(ServerCopiesStored(), 2u);
}

TEST_F(SaveFileTest, MinutesArePlayedOnlyWithAVerifiedGuid) {
    SaveFile* saveFile = StartSaveFile();
    // One millisecond after 1970, so any update to the present is plainly larger.
    saveFile->data.mostRecentActiveTime = 1;
    RunSeconds(121);
    EXPECT_EQ(saveFile->data.minutesPlayed, 0);
    EXPECT_GT(saveFile->data.mostRecentActiveTime, 1) << "the last active time is kept up to date";

    // The two minutes before this are not added afterwards: counting starts from here, and 120 s
    // give exactly 2.
    saveFile->data.guidVerified = true;
    RunSeconds(120);
    EXPECT_EQ(SaveFile::GetMinutesPlayed(), 2);

    // Two more minutes pass with room for one. Adding the second would overflow a signed int,
    // which is undefined behaviour in C++.
    saveFile->data.minutesPlayed = std::numeric_limits<int>::max() - 1;
    RunSeconds(120);
    EXPECT_EQ(SaveFile::GetMinutesPlayed(), std::numeric_limits<int>::max()) << "the count stops at the most it holds";
}

TEST_F(SaveFileTest, LosingFocusSavesAndStoresTheServerCopyWhenLoggedIn) {
    SaveFile* saveFile = StartSaveFile();
    // Past the two seconds between saves; a save on losing focus is not a forced one and would be
    // refused earlier.
    RunSeconds(3);
    scene.SendApplicationFocus(true);
    EXPECT_EQ(SavesLogged(), 0) << "regaining focus does nothing";

    scene.SendApplicationFocus(false);
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "***** APPLICATION FOCUS LOST. SAVING."));
    EXPECT_EQ(SavesLogged(), 1);
    EXPECT_EQ(ServerCopiesStored(), 0u);

    // Again past the two seconds, counted this time from the save just made.
    RunSeconds(3);
    CloudHelper::isLoggedIn = true;
    scene.SendApplicationFocus(false);
    EXPECT_EQ(SavesLogged(), 2);
    EXPECT_EQ(ServerCopiesStored(), 1u);
    (void)saveFile;
}

TEST_F(SaveFileTest, AServerCopyWinsOnlyWithMoreMinutesPlayed) {
    std::vector<std::string> calls;
    Counter owner(&calls, "owner");
    SaveFile::Subscribe(SaveFile::Drink(&owner, &Counter::Drink));
    SaveFile* saveFile = StartSaveFile();
    saveFile->data.minutesPlayed = 10;
    // Removes the load call from the start, so an empty list below means that nobody was called
    // for the tie.
    calls.clear();

    SaveFile::Data server;
    server.minutesPlayed = 10;
    server.enemyKills = 5;
    SaveFile::UpdateFromServer(server);
    EXPECT_EQ(saveFile->data.enemyKills, 0) << "a tie keeps the local record";
    EXPECT_TRUE(calls.empty());

    server.minutesPlayed = 11;
    SaveFile::UpdateFromServer(server);
    EXPECT_EQ(saveFile->data.enemyKills, 5);
    // Subscribers are loaded from the new record before the file is written. In the other order
    // this one, still holding 0, would write its old value over the 5.
    EXPECT_EQ(owner.value, 5);
    const auto stored = ReadSaveFile();
    ASSERT_TRUE(stored) << "the file is written at once";
    EXPECT_EQ(stored->minutesPlayed, 11);
}

TEST_F(SaveFileTest, ALegacyPasswordMovesToProtectedStorageAndNeverBackIntoAFile) {
    SaveFile::Data old;
    old.emailAddress = "kenji@example.com";
    old.password = "hunter22";
    WriteSaveFile(old);
    SaveFile* saveFile = StartSaveFile();

    // Moved while loading, before any save, so the record in memory no longer carries it.
    EXPECT_FALSE(saveFile->data.password.has_value());
    EXPECT_EQ(SaveFile::GetLegacyPassword(), "hunter22");
    ASSERT_EQ(saveFile->Save(true), SaveFile::SaveResult::SAVED);
    EXPECT_FALSE(ReadSaveFile()->password.has_value());
    // Looks through the whole log up to here, covering the load, the move and the save.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("hunter22"), std::string::npos) << line.text;

    // A server copy that still carries one is treated the same way.
    SaveFile::Data server;
    // More than the local 0 minutes, so the server's record is taken and its password comes along
    // with it.
    server.minutesPlayed = 5;
    server.password = "older";
    SaveFile::UpdateFromServer(server);
    EXPECT_FALSE(saveFile->data.password.has_value());
    EXPECT_EQ(SaveFile::GetLegacyPassword(), "older");

    // Setting another address drops the password that belonged to the old one.
    SaveFile::SetEmail("new@example.com", false);
    EXPECT_EQ(SaveFile::GetLegacyPassword(), "");
    // Throws away the store held in memory, so the next read has to go to the file.
    platform::CredentialStore::ResetShared();
    EXPECT_EQ(SaveFile::GetLegacyPassword(), "") << "deleted from the stored file too";
}

TEST_F(SaveFileTest, ALegacyPasswordStaysInTheRecordUntilProtectedStorageTakesIt) {
    SaveFile::Data old;
    old.emailAddress = "kenji@example.com";
    old.password = "hunter22";
    WriteSaveFile(old);
    // A folder with something in it stands where the credential file goes (once the store has
    // read its file, so it is not moved aside as damaged).
    platform::CredentialStore::Shared();
    const fs::path blocked = folder / "credentials.json";
    // The folder cannot be replaced by a file while it holds something, so storing the credential
    // keeps failing until it is removed.
    fs::create_directories(blocked / "blocked");
    SaveFile* saveFile = StartSaveFile();

    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "SaveFile: Could not keep the legacy password in protected storage"));
    EXPECT_EQ(saveFile->data.password, "hunter22") << "the only lasting copy is kept";
    // Saving tries the move again and fails again; the save itself must still succeed.
    ASSERT_EQ(saveFile->Save(true), SaveFile::SaveResult::SAVED);
    EXPECT_EQ(ReadSaveFile()->password, "hunter22") << "the file keeps it for the next start";
    // Sent directly, at the moment when the record still holds the password and a careless copy
    // would include it.
    CloudHelper::UpdateExternalSaveData(saveFile->data);
    const auto request = std::any_cast<platform::UpdateUserDataRequest>(backend->operationRequests("UpdateUserData").at(0));
    EXPECT_EQ(request.data.at(CloudHelper::PLAYER_DATA_KEY_EXTRA_SAVE_DATA).find("hunter22"), std::string::npos)
        << "the server copy never carries it";

    fs::remove_all(blocked);
    RunSeconds(3);
    // The move comes before the record is written, so this same save already produces a file
    // without the password.
    ASSERT_EQ(saveFile->Save(true), SaveFile::SaveResult::SAVED);
    EXPECT_FALSE(saveFile->data.password.has_value()) << "moved once storage can be written";
    EXPECT_FALSE(ReadSaveFile()->password.has_value());
    platform::CredentialStore::ResetShared();
    EXPECT_EQ(SaveFile::GetLegacyPassword(), "hunter22");

    // Forgetting it forgets a copy still waiting in the record too.
    saveFile->data.password = "waiting";
    SaveFile::DeleteLegacyPassword();
    EXPECT_FALSE(saveFile->data.password.has_value());
}

TEST_F(SaveFileTest, TheGuidComesBackFromThePreferencesWhenTheRecordHasNone) {
    platform::Preferences::Shared().SetString(SaveFile::PREF_KEY_GUID, "0f1e2d3c-4b5a-4697-8877-665544332211");
    ASSERT_TRUE(platform::Preferences::Shared().Save());
    SaveFile* saveFile = StartSaveFile();
    EXPECT_EQ(saveFile->data.guid, "0f1e2d3c-4b5a-4697-8877-665544332211");
    // A guid is backed up when it is marked verified, so one found in the backup counts as
    // verified.
    EXPECT_TRUE(saveFile->data.guidVerified);
    // Searches for a middle part, because the first characters of a guid may appear in the log.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("4b5a-4697"), std::string::npos) << line.text;
}

TEST_F(SaveFileTest, ANewGuidIsRandomUnverifiedAndLoggedOnlyByItsPrefix) {
    SaveFile* saveFile = StartSaveFile();
    // Set first so that the reset to false below is a visible change.
    saveFile->data.guidVerified = true;
    const std::string guid = SaveFile::GenerateNewGuid();
    // A guid in text form has 32 hex digits and 4 hyphens. The character at index 14 is its
    // version, and 4 means random.
    EXPECT_EQ(guid.size(), 36u);
    EXPECT_EQ(guid[14], '4');
    EXPECT_NE(guid, SaveFile::GenerateNewGuid());
    EXPECT_FALSE(saveFile->data.guidVerified);
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "SaveFile: Generated new GUID " + guid.substr(0, 6)));
    // Six characters are enough to tell guids apart in a log without giving the whole identifier
    // away.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(guid), std::string::npos) << line.text;
}

TEST_F(SaveFileTest, MarkingTheGuidVerifiedBacksItUpAndSurvivesAFailedWrite) {
    SaveFile* saveFile = StartSaveFile();
    saveFile->data.guid = "abcdef01-2345-4678-9abc-def012345678";
    SaveFile::MarkGuidVerified();
    EXPECT_TRUE(saveFile->data.guidVerified);
    // Drops the preferences held in memory, so the value below must have been saved to disk.
    platform::Preferences::ResetShared();
    EXPECT_EQ(platform::Preferences::Shared().GetString(SaveFile::PREF_KEY_GUID), saveFile->data.guid);

    saveFile->data.guid = "99999999-2345-4678-9abc-def012345678";
    // Cleared again so that the second marking has something to do.
    saveFile->data.guidVerified = false;
    fs::remove(folder / "preferences.json");
    fs::create_directories(folder / "preferences.json" / "blocked");
    SaveFile::MarkGuidVerified();
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "preferences"));
    // The mark must not depend on the backup: the account is verified whether or not the device
    // could store it.
    EXPECT_TRUE(saveFile->data.guidVerified);
}

TEST_F(SaveFileTest, ARecordWithoutAGuidNeverEmptiesTheBackup) {
    // A server copy without a custom id can replace the record between log-in and check-in.
    const std::string backup = "0f1e2d3c-4b5a-4697-8877-665544332211";
    platform::Preferences::Shared().SetString(SaveFile::PREF_KEY_GUID, backup);
    ASSERT_TRUE(platform::Preferences::Shared().Save());
    SaveFile* saveFile = StartSaveFile();
    // The record loses its guid while the backup still has one. Copying the missing value over it
    // would destroy the last local copy.
    saveFile->data.guid.reset();
    SaveFile::MarkGuidVerified();
    platform::Preferences::ResetShared();
    EXPECT_EQ(platform::Preferences::Shared().GetString(SaveFile::PREF_KEY_GUID), backup);

    // An empty backup (as an earlier version could leave) is no custom id.
    platform::Preferences::Shared().SetString(SaveFile::PREF_KEY_GUID, "");
    ASSERT_TRUE(platform::Preferences::Shared().Save());
    // The backup is consulted while loading, so a second start is needed. No save was made, so
    // that start again finds a record without a guid.
    scene.Destroy(&saveFile->object());
    RunFrames(1);
    saveFile = StartSaveFile();
    EXPECT_FALSE(saveFile->data.guid);
    EXPECT_FALSE(saveFile->data.guidVerified);
}

TEST_F(SaveFileTest, SetEmailAndGuidVerifiesAndSavesAtOnce) {
    SaveFile* saveFile = StartSaveFile();
    SaveFile::SetEmailAndGuid("kenji@example.com", "12345678-aaaa-4bbb-8ccc-dddddddddddd");
    // The test makes no save of its own. So soon after the start an unforced save would be
    // refused, so this one has to be forced.
    const auto stored = ReadSaveFile();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->emailAddress, "kenji@example.com");
    EXPECT_EQ(stored->guid, "12345678-aaaa-4bbb-8ccc-dddddddddddd");
    EXPECT_TRUE(stored->guidVerified);
    EXPECT_TRUE(saveFile->data.guidVerified);
}

TEST_F(SaveFileTest, MinutesOfflineCountFromTheLastActiveTimeAndNeverGoNegative) {
    SaveFile* saveFile = StartSaveFile();
    // Zero means that no activity is known, and must not be read as a time in 1970, which would
    // give decades offline.
    saveFile->data.mostRecentActiveTime = 0;
    EXPECT_EQ(SaveFile::GetMinutesOffline(), 0);
    SaveFile::OverrideMinutesOffline(90);
    EXPECT_EQ(SaveFile::GetMinutesOffline(), 90);
    // Puts the last activity half an hour into the future, so the plain difference would be -30.
    SaveFile::OverrideMinutesOffline(-30);  // the device clock was set back
    EXPECT_EQ(SaveFile::GetMinutesOffline(), 0);

    // They read the game's one wall clock, the one the achievements time meditations by.
    std::int64_t now = 1'700'000'000'000;
    // The clock reads the local variable by reference, so the test moves time by changing it. It
    // has to be put back before the variable goes out of scope.
    platform::WallClock::Set([&now] { return now; });
    SaveFile::UpdateMostRecentActiveTime();
    EXPECT_EQ(saveFile->data.mostRecentActiveTime, now);
    // One millisecond short of 48 minutes; part of a minute is dropped, not rounded up.
    now += 47 * 60000 + 59999;
    EXPECT_EQ(SaveFile::GetMinutesOffline(), 47);
    platform::WallClock::Set(nullptr);
}

TEST_F(SaveFileTest, TheAccountStateQueries) {
    // A save file is new while its guid is unverified, no minutes are played and no address is
    // set. The last three cases each break one of these conditions. An address of blanks counts as
    // none.
    const struct {
        bool guidVerified;
        int minutesPlayed;
        std::optional<std::string> email;
        bool isNew;
        bool emailRegistered;
    } cases[] = {
        {false, 0, std::nullopt, true, false},
        {false, 0, "", true, false},
        {false, 0, "  \t", true, false},
        {false, 0, "a@b.c", false, true},
        {true, 0, std::nullopt, false, false},
        {false, 1, std::nullopt, false, false},
    };
    // The queries can be called with no component started, and then answer false or null.
    EXPECT_FALSE(SaveFile::IsNewSaveFile()) << "no save file";
    EXPECT_FALSE(SaveFile::GetEmail().has_value());
    SaveFile* saveFile = StartSaveFile();
    for (const auto& c : cases) {
        saveFile->data.guidVerified = c.guidVerified;
        saveFile->data.minutesPlayed = c.minutesPlayed;
        saveFile->data.emailAddress = c.email;
        EXPECT_EQ(SaveFile::IsNewSaveFile(), c.isNew) << c.email.value_or("null");
        EXPECT_EQ(SaveFile::IsEmailRegistered(), c.emailRegistered) << c.email.value_or("null");
    }
}

TEST_F(SaveFileTest, ResetKeepsThePolicyAgreementsUnlessAsked) {
    SaveFile* saveFile = StartSaveFile();
    // The values are set afresh in each pass, so the second does not depend on what the first left
    // behind.
    for (bool alsoPolicies : {false, true}) {
        saveFile->data.privacyPolicyAgreed = 2;
        saveFile->data.termsAgreed = 3;
        saveFile->data.rulesAgreed = 4;
        saveFile->data.enemyKills = 9;
        saveFile->data.guid = "x";
        SaveFile::ResetSaveFile(alsoPolicies);
        EXPECT_EQ(saveFile->data.enemyKills, 0);
        EXPECT_FALSE(saveFile->data.guid.has_value());
        // The agreements belong to the person and not to the progress, so an ordinary reset
        // carries them over.
        EXPECT_EQ(saveFile->data.privacyPolicyAgreed, alsoPolicies ? 0 : 2);
        EXPECT_EQ(saveFile->data.termsAgreed, alsoPolicies ? 0 : 3);
        EXPECT_EQ(saveFile->data.rulesAgreed, alsoPolicies ? 0 : 4);
    }
}

TEST_F(SaveFileTest, DeleteWipesTheFileAndStopsTheRoutines) {
    SaveFile* saveFile = StartSaveFile();
    // Given a value so that the check below shows a delete clearing the agreements too, unlike an
    // ordinary reset.
    saveFile->data.privacyPolicyAgreed = 2;
    ASSERT_EQ(saveFile->Save(true), SaveFile::SaveResult::SAVED);
    RunSeconds(3);

    SaveFile::Delete();
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "SaveFile: Deleting save file..."));
    EXPECT_FALSE(fs::exists(SavePath()));
    EXPECT_FALSE(SaveFile::IsLoaded());
    EXPECT_FALSE(saveFile->enabled());
    EXPECT_EQ(saveFile->data.privacyPolicyAgreed, 0);

    const int saves = SavesLogged();
    // Time for two autosaves, either of which would bring the deleted file back.
    RunSeconds(130);
    EXPECT_EQ(SavesLogged(), saves) << "no autosave after a delete";
    EXPECT_FALSE(fs::exists(SavePath()));
}

TEST_F(SaveFileTest, AServerCopyRoundTripsThroughJsonAndBadCopiesAreIgnored) {
    SaveFile::Data record;
    record.minutesPlayed = 61;
    // Too large for 32 bits, so the number has to pass through JSON as a 64-bit integer.
    record.mostRecentActiveTime = 1700000000123;
    record.masterVolume = 0.25f;
    record.killsMapString = "101-4,102-9";
    record.mutedPlayers = std::nullopt;
    const auto back = CloudHelper::JsonToSaveData(platform::JsonText(CloudHelper::SaveDataToJson(record)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == record);

    const auto partial = CloudHelper::JsonToSaveData(R"({"minutesPlayed": 7, "unknownKey": true})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->minutesPlayed, 7);
    EXPECT_TRUE(partial->hasListenedToShopkeeper) << "missing keys keep a new record's values";

    // Wrong or broken documents first, then values that do not fit their field: a fraction and
    // 2^32 for an int, other types for a string, a boolean and a float. The last two are valid
    // doubles beyond the range of a float, which ends near 3.4e38.
    for (const char* bad : {"[]", "{", R"({"minutesPlayed": 1.5})", R"({"minutesPlayed": 4294967296})",
                            R"({"guid": 5})", R"({"metBoss": 1})", R"({"masterVolume": "loud"})",
                            R"({"kiPercent": 1e300})", R"({"dpadAdjustmentX": -3.5e38})"}) {
        std::string error;
        EXPECT_FALSE(CloudHelper::JsonToSaveData(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST_F(SaveFileTest, ANonFiniteFloatIsStoredAsANewRecordsValueAndANullFloatReadsAsOne) {
    const SaveFile::Data fresh;
    SaveFile::Data record;
    record.minutesPlayed = 30;
    record.kiPercent = std::numeric_limits<float>::quiet_NaN();
    record.timeSpentPuffing = std::numeric_limits<float>::infinity();
    record.dpadAdjustmentX = -std::numeric_limits<float>::infinity();
    // An ordinary value among the bad ones, which must come through unchanged.
    record.sfxVolume = 0.5f;
    const std::string text = platform::JsonText(CloudHelper::SaveDataToJson(record));
    const auto written = platform::ParseJson(text);
    ASSERT_TRUE(written);
    // JSON has no form for NaN or infinity, and a null in their place would depend on how the
    // reader treats it.
    for (const char* key : {"kiPercent", "timeSpentPuffing", "dpadAdjustmentX"}) {
        EXPECT_TRUE(written->at(key).is_number()) << key << " is written as a number";
    }
    const auto back = CloudHelper::JsonToSaveData(text);
    ASSERT_TRUE(back) << "the copy stays readable";
    EXPECT_EQ(back->minutesPlayed, 30);
    // The replacement is the field's own default and not zero, so a reader sees the same value as
    // in a new record.
    EXPECT_EQ(back->kiPercent, fresh.kiPercent);
    EXPECT_EQ(back->timeSpentPuffing, fresh.timeSpentPuffing);
    EXPECT_EQ(back->dpadAdjustmentX, fresh.dpadAdjustmentX);
    EXPECT_EQ(back->sfxVolume, 0.5f);

    // A copy stored before, with null in a float field, is read too.
    std::string error;
    // Null is accepted for float fields and gives the default there; the other fields are still
    // read normally.
    const auto older = CloudHelper::JsonToSaveData(R"({"minutesPlayed": 12, "kiPercent": null, "masterVolume": null})", &error);
    ASSERT_TRUE(older) << error;
    EXPECT_EQ(older->minutesPlayed, 12);
    EXPECT_EQ(older->kiPercent, fresh.kiPercent);
    EXPECT_EQ(older->masterVolume, fresh.masterVolume);
    EXPECT_FALSE(CloudHelper::JsonToSaveData(R"({"metBoss": null})")) << "null is still no boolean";
}

}  // namespace
