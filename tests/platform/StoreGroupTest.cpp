// The calls that reach the local backend together are committed together: the worker runs the
// grouped jobs waiting in a row as one group, the store keeps the group's transactions for one
// commit at its end (a savepoint each, so one that fails takes nothing of the others with it),
// and no call is answered before what it wrote is in the store file.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocalBackend.h"
#include "platform/Sqlite.h"
#include "platform/WorkerThread.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::SqliteDatabase;
using platform::SqliteTransaction;

TEST(WorkerThreadGroups, GroupedJobsWaitingInARowRunAsOneGroupAndAPlainJobEndsIt) {
    std::mutex mutex;
    std::vector<std::string> ran;
    const auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        ran.push_back(std::move(what));
    };
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    {
        platform::WorkerThread worker;
        worker.SetGroup([&] { note("begin"); }, [&] { note("end"); });
        // The thread is held by the first job while the rest are handed over.
        worker.Post([&, released] {
            released.wait();
            note("hold");
        });
        for (const char* name : {"a", "b", "c"}) worker.PostGrouped([&, name] { note(name); });
        worker.Post([&] { note("plain"); });
        worker.PostGrouped([&] { note("d"); });
        release.set_value();
        worker.Finish();
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"hold", "begin", "a", "b", "c", "end", "plain", "begin", "d", "end"}));
}

// The calls of a frame share one commit even when the thread took the first of them alone: the
// grouped jobs handed over while a group runs join it, unless a plain job came before them.
TEST(WorkerThreadGroups, GroupedJobsHandedOverWhileAGroupRunsJoinIt) {
    std::mutex mutex;
    std::vector<std::string> ran;
    const auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        ran.push_back(std::move(what));
    };
    std::promise<void> firstStarted, moreHandedOver;
    std::shared_future<void> handedOver = moreHandedOver.get_future().share();
    {
        platform::WorkerThread worker;
        worker.SetGroup([&] { note("begin"); }, [&] { note("end"); });
        worker.PostGrouped([&, handedOver] {
            firstStarted.set_value();
            handedOver.wait();
            note("a");
        });
        firstStarted.get_future().wait();  // the group of "a" alone has begun
        worker.PostGrouped([&] { note("b"); });
        worker.PostGrouped([&] { note("c"); });
        worker.Post([&] { note("plain"); });
        worker.PostGrouped([&] { note("d"); });
        moreHandedOver.set_value();
        worker.Finish();
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"begin", "a", "b", "c", "end", "plain", "begin", "d", "end"}));
}

// What another connection to the file reads of the key: only what was committed.
std::optional<std::string> Committed(const std::string& path, const std::string& key) {
    SqliteDatabase other(path);
    platform::SqliteStatement read = other.Prepare("SELECT value FROM kept WHERE key = ?1");
    read.Bind(1, key);
    if (!read.Step()) return std::nullopt;
    return read.ColumnText(0);
}

TEST(StoreGroups, TheGroupsTransactionsAreCommittedOnceAtItsEndAndAFailedOneLeavesTheRest) {
    testsupport::TempFolder folder;
    const std::string path = (folder / "store.sqlite3").string();
    SqliteDatabase db(path);
    db.Exec("PRAGMA journal_mode = WAL");
    db.Exec("CREATE TABLE kept (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    const auto put = [&](const char* key, const char* value) {
        db.Prepare("INSERT INTO kept (key, value) VALUES (?1, ?2)").Bind(1, std::string_view(key)).Bind(2, std::string_view(value)).Step();
    };

    put("before", "alone");  // outside any transaction: committed at once, group or not
    db.BeginGroup();
    {
        SqliteTransaction first(db);
        put("first", "1");
        first.Commit();
    }
    EXPECT_TRUE(db.GroupHoldsTransaction());
    EXPECT_EQ(Committed(path, "first"), std::nullopt) << "held for the group's end";
    {
        SqliteTransaction failed(db);  // a savepoint of the group's transaction
        put("failed", "2");
    }
    put("loose", "3");  // inside the held transaction now
    {
        SqliteTransaction third(db);
        put("third", "4");
        third.Commit();
    }
    EXPECT_EQ(Committed(path, "third"), std::nullopt);
    db.EndGroup();
    EXPECT_FALSE(db.GroupHoldsTransaction());
    EXPECT_EQ(Committed(path, "before"), "alone");
    EXPECT_EQ(Committed(path, "first"), "1");
    EXPECT_EQ(Committed(path, "failed"), std::nullopt) << "its own part went back alone";
    EXPECT_EQ(Committed(path, "loose"), "3");
    EXPECT_EQ(Committed(path, "third"), "4");

    // Outside a group a transaction commits itself, and one inside another is refused as ever.
    {
        SqliteTransaction alone(db);
        put("after", "5");
        EXPECT_THROW(SqliteTransaction inner(db), platform::SqliteError);
        alone.Commit();
    }
    EXPECT_EQ(Committed(path, "after"), "5");
}

class StoreGroupBackendTest : public testsupport::SceneTest {
protected:
    void RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) RunFrames(1);
        EXPECT_TRUE(done()) << "never answered";
    }
    testsupport::TempFolder folder;
};

// Many writes made in one frame, one of them refused: each answered write is in the store file
// for another connection by then, the refused one is not, and the others are kept.
TEST_F(StoreGroupBackendTest, CallsMadeTogetherAreEachInTheStoreWhenAnswered) {
    const std::string path = (folder / "backend.sqlite3").string();
    platform::LocalBackend backend(path);
    bool loggedIn = false;
    backend.LoginWithCustomId({"guid-1", true, {}}, [&](const platform::LoginResult&) { loggedIn = true; }, {});
    RunUntil([&] { return loggedIn; });
    const auto inStore = [&](const std::string& key) -> std::optional<std::string> {
        SqliteDatabase other(path);
        platform::SqliteStatement read = other.Prepare("SELECT value FROM user_data WHERE key = ?1");
        read.Bind(1, key);
        if (!read.Step()) return std::nullopt;
        return read.ColumnText(0);
    };
    constexpr int CALLS = 40;
    constexpr int REFUSED = 17;
    int answered = 0;
    for (int i = 0; i < CALLS; ++i) {
        const std::string key = "key" + std::to_string(i);
        const std::string value =
            i == REFUSED ? std::string(platform::LocalBackend::MAX_VALUE_LENGTH + 1, 'x') : "value " + std::to_string(i);
        backend.UpdateUserData(
            {{{key, value}}},
            [&, i, key, value](const platform::NoResult&) {
                ++answered;
                EXPECT_NE(i, REFUSED);
                EXPECT_EQ(inStore(key), value) << "answered before it was in the store";
            },
            [&, i, key](const platform::BackendError& error) {
                ++answered;
                EXPECT_EQ(i, REFUSED) << error.Report();
                EXPECT_EQ(inStore(key), std::nullopt);
            });
    }
    RunUntil([&] { return answered == CALLS; });
}

// The store keeps a statement given back for the next use of the same text: it comes back with
// no value bound and from its first row, and while kept it holds nothing of the table (a
// statement left half-read would keep the table from being dropped).
TEST(StoreStatements, AKeptStatementComesBackResetAndUnboundAndHoldsNothing) {
    testsupport::TempFolder folder;
    SqliteDatabase db((folder / "store.sqlite3").string());
    db.Exec("CREATE TABLE kept (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    db.Exec("INSERT INTO kept (key, value) VALUES ('a', '1'), ('b', '2'), ('c', '3')");
    const char* const READ = "SELECT key FROM kept WHERE ?1 IS NULL OR value = ?1 ORDER BY key";
    const auto firstRow = [&](std::optional<std::string_view> value) {
        platform::SqliteStatement read = db.Prepare(READ);
        if (value) read.Bind(1, *value);
        return read.Step() ? read.ColumnText(0) : std::string("none");
    };
    EXPECT_EQ(firstRow("2"), "b");
    EXPECT_EQ(firstRow(std::nullopt), "a") << "the value bound before is gone";
    EXPECT_EQ(firstRow(std::nullopt), "a") << "read again from the first row";
    EXPECT_NO_THROW(db.Exec("DROP TABLE kept"));
}

}  // namespace
