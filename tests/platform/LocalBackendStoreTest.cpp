// The local backend's store file in trouble: a damaged or emptied store is kept aside whole under
// a name the failure gives, a full disk and an unusable store are failures of their own (never
// the network's), a store that fills up mid-game keeps what was committed, and a clean shutdown
// leaves the whole store in its one file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/LocalBackend.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::BackendError;
using platform::LocalBackend;
using Code = BackendError::Code;

// Each helper turns one asynchronous request into a plain return value: it sends the call, runs
// frames until a callback has come, and hands back the failure or none. The tests then compare
// that value with the files left in the folder.
class LocalBackendStoreTest : public testsupport::SceneTest {
protected:
    // The write error is static, so it outlasts the backend it was set for. A failed ASSERT leaves
    // a test before its own reset; without this one, the next test would start on a full disk.
    ~LocalBackendStoreTest() override { platform::SqliteDatabase::SetWriteErrorForTests(0); }

    std::string StorePath() const { return (folder / "backend.sqlite3").string(); }

    // The first failure of a log-in (made with a new account), or none when it succeeded.
    std::optional<BackendError> LogInError(LocalBackend& backend, const std::string& customId, bool create = true) {
        bool answered = false;
        std::optional<BackendError> error;
        backend.LoginWithCustomId({customId, create, {}}, [&](const platform::LoginResult&) { answered = true; },
                                  [&](const BackendError& e) {
                                      answered = true;
                                      error = e;
                                  });
        RunUntilAnswered(answered);
        return error;
    }
    std::optional<BackendError> SaveDataError(LocalBackend& backend, const std::string& value,
                                              const std::string& key = "ExtraSaveData") {
        bool answered = false;
        std::optional<BackendError> error;
        backend.UpdateUserData({{{key, value}}}, [&](const platform::NoResult&) { answered = true; },
                               [&](const BackendError& e) {
                                   answered = true;
                                   error = e;
                               });
        RunUntilAnswered(answered);
        return error;
    }
    // Taken by reference because the callback sets the caller's variable while the frames run; a
    // copy would stay false until the deadline. The limit is wall-clock time, since frames can
    // pass much faster than the store's work.
    void RunUntilAnswered(const bool& answered) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answered && std::chrono::steady_clock::now() < deadline) RunFrames(1);
        EXPECT_TRUE(answered) << "never answered";
    }

    // A store with an account that has played a little, closed cleanly; the first pages of two of
    // its tables (numbered from 1, as the file counts them) go to the pages given.
    std::string GoodStoreBytes(std::int64_t* dataPage = nullptr, std::int64_t* accountsPage = nullptr) {
        {
            // The inner block ends the backend before the file is read. While it is open,
            // committed calls may still sit in the write-ahead log, and the bytes of the main file
            // alone would be incomplete.
            LocalBackend backend(StorePath());
            EXPECT_FALSE(LogInError(backend, "guid-1"));
            // Forty values of 2000 bytes under different keys make 80000 bytes, more than the 16
            // pages of 4096 (65536 bytes) that the damage test asks for.
            for (int i = 0; i < 40; ++i)
                EXPECT_FALSE(SaveDataError(backend, std::string(2000, 'a' + i % 26), "key" + std::to_string(i)));
            backend.WithStore([&](platform::SqliteDatabase& store) {
                for (auto [name, page] : {std::pair{"user_data", dataPage}, std::pair{"accounts", accountsPage}}) {
                    platform::SqliteStatement root = store.Prepare("SELECT rootpage FROM sqlite_master WHERE name = ?1");
                    root.Bind(1, std::string_view(name));
                    // A caller that wants only the bytes passes no pointers. A table that is not
                    // found leaves the caller's number as it was, which the damage test catches by
                    // starting from 0.
                    if (root.Step() && page) *page = root.ColumnInt(0);
                }
            });
        }
        return platform::Files::ReadAll(StorePath(), 1 << 24).value_or("");
    }
    void Put(const std::string& bytes) {
        std::error_code ec;
        // The side files go too: SQLite would otherwise apply a log or journal left from an
        // earlier store to the new bytes. The error code keeps a file that is not there from
        // throwing.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(StorePath() + suffix, ec);
        std::ofstream(StorePath(), std::ios::binary | std::ios::trunc) << bytes;
    }
    // Gives the first text under the name, or an empty string when the name is missing or has no
    // texts, so a missing detail shows up as an ordinary mismatch.
    static std::string Detail(const BackendError& error, const std::string& name) {
        for (const auto& [key, texts] : error.errorDetails)
            if (key == name && !texts.empty()) return texts.front();
        return "";
    }
    // Matches on the prefix alone, because the backend picks the rest of the name; the tests learn
    // the full name from here and compare it with the one in the failure.
    std::vector<fs::path> KeptAside() const {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with("backend.sqlite3.unreadable-")) kept.push_back(entry.path());
        return kept;
    }

    testsupport::TempFolder folder;
};

TEST_F(LocalBackendStoreTest, ADamagedOrEmptiedStoreIsKeptAsideWholeAndNamedInEveryFailure) {
    std::int64_t dataPage = 0, accountsPage = 0;
    const std::string good = GoodStoreBytes(&dataPage, &accountsPage);
    ASSERT_GT(good.size(), 16u * 4096) << "the store spans many pages";
    // Page 1 holds the file header and the schema table, so a table of its own starts at page 2 or
    // later. The check also stops a page still at 0, for which offset() would wrap to a huge
    // position.
    ASSERT_GT(dataPage, 1);
    ASSERT_GT(accountsPage, 1);
    // A fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const auto noise = [&](std::size_t n) {
        std::string bytes(n, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        return bytes;
    };
    // Overwrites in place and keeps the length: four bytes at 60 change bytes 60 to 63 only. The
    // rest of the store stays good, so the backend has to find the one bad spot.
    const auto patched = [&](std::size_t at, const std::string& with) {
        std::string bytes = good;
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    // Pages count from 1 and are taken as 4096 bytes, SQLite's default size: page 1 starts at byte
    // 0, page 3 at 8192.
    const auto offset = [](std::int64_t page) { return static_cast<std::size_t>(page - 1) * 4096; };
    const struct {
        const char* kind;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"random bytes", noise(good.size())},
        {"a bad page", patched(offset(dataPage), noise(4096))},
        {"a zeroed page", patched(offset(accountsPage), std::string(4096, '\0'))},
        {"a bad header", patched(0, noise(100))},
        // The header's version field (a big-endian 32-bit number at byte 60) at -1.
        {"a version no game writes", patched(60, std::string(4, '\xff'))},
        {"text", "this is not a store\n"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.kind);
        // Files kept from the round before are removed and the log is cleared, so that exactly one
        // kept file and one error line can be put down to this round's damage.
        for (const fs::path& old : KeptAside()) fs::remove(old);
        Put(d.bytes);
        log.Clear();

        LocalBackend backend(StorePath());
        EXPECT_FALSE(backend.IsAvailable());
        // This log-in may create an account, yet it must fail: the run that finds the damage does
        // not quietly start over with a new store.
        const auto error = LogInError(backend, "guid-1");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorCode, Code::STORE_DAMAGED) << error->Report();
        const std::vector<fs::path> kept = KeptAside();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(Detail(*error, "keptAs"), kept[0].string());
        EXPECT_EQ(platform::Files::ReadAll(kept[0], 1 << 24), d.bytes) << "kept whole";
        EXPECT_FALSE(fs::exists(StorePath())) << "the next start makes a new store";
        // A later call says the same: the game never waits on it as on a network.
        const auto later = SaveDataError(backend, "x");
        ASSERT_TRUE(later);
        EXPECT_EQ(later->errorCode, Code::STORE_DAMAGED);
        EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "LocalBackend: The store is damaged"));
    }

    // The next start makes a new store, which does not hold the old account.
    LocalBackend fresh(StorePath());
    EXPECT_TRUE(fresh.IsAvailable());
    // With creation off, the log-in can only find an existing account, so ACCOUNT_NOT_FOUND shows
    // that the store works and is empty, unlike STORE_DAMAGED in the loop above.
    const auto missing = LogInError(fresh, "guid-1", /*create=*/false);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->errorCode, Code::ACCOUNT_NOT_FOUND);
}

TEST_F(LocalBackendStoreTest, AGoodStoreWithItsLogAfterACrashIsNoDamage) {
    GoodStoreBytes();
    // What a killed game leaves: the store and its write-ahead log beside it.
    auto backend = std::make_unique<LocalBackend>(StorePath());
    ASSERT_FALSE(LogInError(*backend, "guid-1", false));
    ASSERT_FALSE(SaveDataError(*backend, "after the last checkpoint"));
    // The copy is taken while the backend is still open, since a clean close would fold the log
    // into the store. It goes to a folder of its own because SQLite finds a log by the store's
    // name plus "-wal", so the names must stay. The "-shm" file is left out: SQLite rebuilds it
    // from the log.
    const fs::path copy = folder / "copy";
    fs::create_directory(copy);
    for (const char* suffix : {"", "-wal"})
        if (fs::exists(StorePath() + suffix)) fs::copy_file(StorePath() + suffix, copy / (std::string("backend.sqlite3") + suffix));
    backend.reset();

    LocalBackend reopened((copy / "backend.sqlite3").string());
    EXPECT_TRUE(reopened.IsAvailable());
    EXPECT_FALSE(LogInError(reopened, "guid-1", false));
    std::string value;
    reopened.WithStore([&](platform::SqliteDatabase& store) {
        platform::SqliteStatement read = store.Prepare("SELECT value FROM user_data WHERE key = 'ExtraSaveData'");
        if (read.Step()) value = read.ColumnText(0);
    });
    EXPECT_EQ(value, "after the last checkpoint") << "a committed call survives the crash";
    EXPECT_TRUE(KeptAside().empty());
}

TEST_F(LocalBackendStoreTest, AFullDiskFailsTheCallAsAFullDiskAndKeepsWhatWasCommitted) {
    LocalBackend backend(StorePath());
    ASSERT_FALSE(LogInError(backend, "guid-1"));
    ASSERT_FALSE(SaveDataError(backend, "kept"));

    platform::SqliteDatabase::SetWriteErrorForTests(ENOSPC);
    // A value of 100000 bytes needs about 25 pages of 4096, so the call cannot succeed without
    // writing.
    const auto full = SaveDataError(backend, std::string(100000, 'n'));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->errorCode, Code::STORE_FULL) << full->Report();
    EXPECT_EQ(Detail(*full, "store"), StorePath());
    // A server function that writes fails the same way, not as a script error.
    bool answered = false;
    std::optional<BackendError> checkIn;
    backend.ExecuteFunction({"CheckIn", platform::Json{{"offlineProgressType", -1}, {"appStarting", true}},
                             platform::ExecuteFunctionRequest::Revision::LIVE},
                            [&](const platform::ExecuteFunctionResult& r) {
                                answered = true;
                                // Reached if the function answers at all, even with a script
                                // error. It marks the call as answered, so the test fails at once
                                // with the message instead of waiting out the deadline.
                                ADD_FAILURE() << "a check-in on a full disk answered: "
                                              << (r.error ? r.error->message : std::string("ok"));
                            },
                            [&](const BackendError& e) {
                                answered = true;
                                checkIn = e;
                            });
    RunUntilAnswered(answered);
    ASSERT_TRUE(checkIn);
    EXPECT_EQ(checkIn->errorCode, Code::STORE_FULL);

    platform::SqliteDatabase::SetWriteErrorForTests(0);
    std::string value;
    // Read through the same backend, with no restart: the old value shows that the failed save was
    // undone whole and that the connection is still usable.
    backend.WithStore([&](platform::SqliteDatabase& store) {
        platform::SqliteStatement read = store.Prepare("SELECT value FROM user_data WHERE key = 'ExtraSaveData'");
        if (read.Step()) value = read.ColumnText(0);
    });
    EXPECT_EQ(value, "kept");
    EXPECT_FALSE(SaveDataError(backend, "room again")) << "freeing space is enough";
    EXPECT_TRUE(KeptAside().empty()) << "a full disk damages nothing";
    // SQLite rolled the failed calls back itself: nothing says a rollback failed.
    EXPECT_FALSE(log.Contains(engine::LogLevel::ERROR, "Rollback failed"));
}

TEST_F(LocalBackendStoreTest, ANewStoreOnAFullDiskLeavesNothingBehind) {
    // Set before the backend is made, so that creating the store is itself what fails. The inner
    // block ends the backend while the disk is still full, which covers its shutdown as well.
    platform::SqliteDatabase::SetWriteErrorForTests(ENOSPC);
    {
        LocalBackend backend(StorePath());
        EXPECT_FALSE(backend.IsAvailable());
        const auto error = LogInError(backend, "guid-1");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorCode, Code::STORE_FULL) << error->Report();
    }
    platform::SqliteDatabase::SetWriteErrorForTests(0);
    EXPECT_FALSE(fs::exists(StorePath())) << "no empty file that the next start would take for a damaged store";
    LocalBackend next(StorePath());
    EXPECT_TRUE(next.IsAvailable());
    EXPECT_TRUE(KeptAside().empty());
}

TEST_F(LocalBackendStoreTest, ACleanShutdownLeavesTheWholeStoreInItsOneFile) {
    {
        LocalBackend backend(StorePath());
        std::string mode;
        std::int64_t sync = -1;
        // Asked on the backend's own connection, because SQLite keeps the synchronous setting per
        // connection and another one would report its own. The value 2 is FULL; the starting -1 is
        // no valid setting, so a callback that never ran fails the check.
        backend.WithStore([&](platform::SqliteDatabase& store) {
            platform::SqliteStatement journal = store.Prepare("PRAGMA journal_mode");
            journal.Step();
            mode = journal.ColumnText(0);
            platform::SqliteStatement synchronous = store.Prepare("PRAGMA synchronous");
            synchronous.Step();
            sync = synchronous.ColumnInt(0);
        });
        EXPECT_EQ(mode, "wal");
        EXPECT_EQ(sync, 2) << "every commit is synced: a call the game was told of stays done";
        ASSERT_FALSE(LogInError(backend, "guid-1"));
        ASSERT_FALSE(SaveDataError(backend, "in the one file"));
        EXPECT_GT(fs::file_size(StorePath() + "-wal"), 0u) << "the log holds the calls until a checkpoint";
    }
    // The log may be gone or left empty. The existence test comes first because file_size throws
    // on a missing file.
    EXPECT_FALSE(fs::exists(StorePath() + "-wal") && fs::file_size(StorePath() + "-wal") > 0);
    // The file alone, copied without its log, holds everything.
    const fs::path copy = folder / "alone.sqlite3";
    fs::copy_file(StorePath(), copy);
    // Opened with SQLite directly, so nothing the backend does on opening can help. The new name
    // has no log beside it, and without the create flag a missing copy is an error, not a new
    // empty store.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM user_data", -1, &read, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), "in the one file");
    // The text just compared belongs to the statement and is gone after this. The statement must
    // also go before the connection, as sqlite3_close refuses while one is open.
    sqlite3_finalize(read);
    sqlite3_close(db);
}

}  // namespace
