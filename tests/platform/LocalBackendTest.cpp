// The embedded backend: accounts, its store's transactions, its checks of what the client sends,
// and the world layout it answers with.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <filesystem>
#include <latch>
#include <memory>
#include <thread>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

#include "platform/DataFolder.h"
#include "engine/Time.h"
#include "platform/ChatWire.h"
#include "platform/LocalBackend.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/WebSocketClient.h"
#include "tests/support/SceneFixture.h"

namespace {

using platform::BackendError;
using platform::Json;
using platform::LocalBackend;

// The outcome of one request: the result or the failure.
template <typename Result>
struct Answer {
    // At most one of the two is expected to be set; both empty means that no answer came in time.
    std::optional<Result> result;
    std::optional<BackendError> error;
};

// Tests that reopen a store, or look at its files, use StorePath() in a folder of their own; the
// others use SQLite's ":memory:" store, which ends with its backend. Requests go through Await,
// which hides the frames that replies need.
class LocalBackendTest : public testsupport::SceneTest {
protected:
    LocalBackendTest() {
        // A writable array, not a string constant, because mkdtemp replaces the six X's in place
        // with the name it picked.
        char pattern[] = "/tmp/dojo-backend-XXXXXX";
        folder_ = mkdtemp(pattern);
    }
    // Backends are locals of the test bodies, so they have closed their files by the time the
    // folder is removed.
    ~LocalBackendTest() override { std::filesystem::remove_all(folder_); }

    std::string StorePath() const { return (folder_ / "backend.sqlite3").string(); }

    // Runs frames until the request is answered: the work runs on the backend's own thread, so
    // this may take any number of frames, but not more than a few seconds.
    template <typename Result, typename Start>
    Answer<Result> Await(Start start) {
        // Shared with both callbacks, so a reply that comes after the wait has given up still
        // writes to live memory.
        auto answer = std::make_shared<Answer<Result>>();
        start([answer](const Result& r) { answer->result = r; }, [answer](const BackendError& e) { answer->error = e; });
        // Checks for every request sent this way that the backend does not call back from inside
        // the call, which callers could not be ready for.
        EXPECT_FALSE(answer->result || answer->error) << "answered inside the call";
        RunUntilInRealTime([&] { return answer->result || answer->error; });
        EXPECT_TRUE(answer->result || answer->error) << "never answered";
        return *answer;
    }
    // Runs frames until the predicate holds or 10 s of the wall clock have gone; whether it held.
    bool RunUntilInRealTime(const std::function<bool()>& predicate) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The predicate is tested before the first frame, so one that already holds runs no frame
        // at all.
        while (!predicate()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            RunFrames(1);
        }
        return true;
    }

    // The backend remembers who logged in: later player calls on it belong to this account until
    // another log-in or ForgetAllCredentials. Tests with two players switch between them by
    // calling this again.
    Answer<platform::LoginResult> LogIn(LocalBackend& backend, const std::string& customId, bool create = true,
                                        platform::LoginInfoRequest info = {}) {
        return Await<platform::LoginResult>([&](auto ok, auto fail) {
            backend.LoginWithCustomId({customId, create, info}, ok, fail);
        });
    }

    // An empty optional sends no parameters at all, which functions can tell from an empty object.
    // A function that refuses its input still gives a result, with the error inside it; a failure
    // of the request itself comes as Answer::error.
    Answer<platform::ExecuteFunctionResult> Run(LocalBackend& backend, const std::string& name,
                                                std::optional<Json> parameters) {
        return Await<platform::ExecuteFunctionResult>([&](auto ok, auto fail) {
            backend.ExecuteFunction({name, parameters, platform::ExecuteFunctionRequest::Revision::LIVE}, ok, fail);
        });
    }

    std::int64_t CountRows(LocalBackend& backend, const char* sql) {
        // Starts at -1, which no count can give, so a query that never ran is not mistaken for
        // zero rows. A COUNT query gives one row even on an empty table, so the step needs no
        // check.
        std::int64_t rows = -1;
        backend.WithStore([&](platform::SqliteDatabase& store) {
            platform::SqliteStatement count = store.Prepare(sql);
            count.Step();
            rows = count.ColumnInt(0);
        });
        return rows;
    }

private:
    std::filesystem::path folder_;
};

TEST_F(LocalBackendTest, AccountsAreMadeOnceAndFoundAgainAfterARestart) {
    std::string firstId;
    {
        // The block closes the first backend, so the second one can know the account only from the
        // file.
        LocalBackend backend(StorePath());
        ASSERT_TRUE(backend.IsAvailable());
        const auto missing = LogIn(backend, "guid-1", /*create=*/false);
        ASSERT_TRUE(missing.error);
        EXPECT_EQ(missing.error->errorCode, BackendError::Code::ACCOUNT_NOT_FOUND);

        const auto made = LogIn(backend, "guid-1");
        ASSERT_TRUE(made.result);
        EXPECT_TRUE(made.result->newlyCreated);
        EXPECT_FALSE(made.result->accountId.empty());
        firstId = made.result->accountId;
    }
    LocalBackend reopened(StorePath());
    const auto again = LogIn(reopened, "guid-1", true, {.getUserData = false, .getAccountInfo = true});
    ASSERT_TRUE(again.result);
    EXPECT_FALSE(again.result->newlyCreated);
    EXPECT_EQ(again.result->accountId, firstId);
    EXPECT_EQ(again.result->linkedCustomId, "guid-1");
    // A different custom id must get an account of its own; without this, a backend giving
    // everyone the same id would pass.
    EXPECT_NE(LogIn(reopened, "guid-2").result->accountId, firstId);
}

// Waits (on the backend's thread) until the test lets it go, or 10 s: a slow disk or a long hash.
struct Gate {
    // Set on the backend's thread once the function is running. A promise can be set only once, so
    // one Gate serves one call of its function.
    std::promise<void> started;
    std::promise<void> open;
    // Made from the promise above it, so it must be declared after it: members are initialised in
    // the order of their declaration.
    std::shared_future<void> opened = open.get_future().share();

    // The function keeps a pointer to this Gate, which must therefore stay alive for as long as
    // the function may run.
    LocalBackend::Function SlowFunction() {
        return [this](LocalBackend::FunctionContext&) -> Json {
            started.set_value();
            // The bounded wait lets a broken test end instead of hanging; the reply then says
            // false.
            const bool letGo = opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            return {{"letGo", letGo}};
        };
    }
};

TEST_F(LocalBackendTest, RepliesComeInCallOrderEachInALaterFrame) {
    // Both timings must keep the call order and never answer inside the call; only NEXT_FRAME also
    // fixes the exact frame.
    for (const auto timing : {LocalBackend::ReplyTiming::WHEN_READY, LocalBackend::ReplyTiming::NEXT_FRAME}) {
        SCOPED_TRACE(static_cast<int>(timing));
        LocalBackend backend(":memory:", timing);
        std::vector<std::string> order;
        std::vector<long long> frames;
        // Records what was answered and in which frame, so that order and timing can be checked
        // separately afterwards.
        auto note = [&](std::string what) {
            order.push_back(std::move(what));
            frames.push_back(engine::Time::frameCount());
        };
        const long long callFrame = engine::Time::frameCount();
        // Each call passes a callback only for the outcome it should have. The email log-in
        // expects a failure, the others success; the wrong outcome notes nothing, and the list
        // stays short of five.
        backend.LoginWithCustomId({"guid", true, {}}, [&](const auto&) { note("login"); }, {});
        // Worked out slowly (a password hash), then quick ones behind it.
        backend.LoginWithEmail({"nobody@example.com", "password", {}}, {}, [&](const auto&) { note("email"); });
        backend.GetTitleData([&](const auto&) { note("title"); }, {});
        backend.ExecuteFunction({"GetZoneDetails", Json{{"zoneId", 1}}, {}}, [&](const auto&) { note("zone"); }, {});
        backend.UpdateUserData({{{"k", "v"}}}, [&](const auto&) { note("data"); }, {});
        EXPECT_TRUE(order.empty()) << "answered inside the call";
        RunUntilInRealTime([&] { return order.size() == 5; });
        EXPECT_EQ(order, (std::vector<std::string>{"login", "email", "title", "zone", "data"}));
        for (const long long frame : frames) EXPECT_GT(frame, callFrame);
        if (timing == LocalBackend::ReplyTiming::NEXT_FRAME) {
            // With calls made in frame 10, all five entries must read 11, including the slow
            // password check and everything queued behind it.
            EXPECT_EQ(frames, std::vector<long long>(5, callFrame + 1)) << "each on the frame after the call";
        }
    }
}

TEST_F(LocalBackendTest, ASlowFunctionDoesNotHoldTheFramesUp) {
    LocalBackend backend(":memory:");
    Gate gate;
    backend.RegisterFunction("Slow", gate.SlowFunction());
    LogIn(backend, "guid");
    std::optional<Json> reply;
    backend.ExecuteFunction({"Slow", std::nullopt, {}}, [&](const auto& r) { reply = r.functionResult; }, {});
    // Without this wait the frames could pass before the function had begun, and the test would
    // prove nothing. No frames run here, so the function has to start without them.
    gate.started.get_future().wait();
    const long long before = engine::Time::frameCount();
    RunFrames(30);
    EXPECT_EQ(engine::Time::frameCount(), before + 30);
    // The gate is still shut, so an answer here could not have come from a finished function.
    EXPECT_FALSE(reply);
    gate.open.set_value();
    ASSERT_TRUE(RunUntilInRealTime([&] { return reply.has_value(); }));
    // Had the frames been held up until the function gave up after its 10 s, it would have
    // answered false.
    EXPECT_EQ((*reply)["letGo"], true) << "the frames ran while the function was still working";
}

TEST_F(LocalBackendTest, DestroyingTheBackendMidCallKeepsWhatWasAskedAndAnswersNothing) {
    // Every callback holds a copy of this pointer, so its use count later tells whether the
    // backend has let go of them all.
    auto answered = std::make_shared<int>(0);
    // Declared before the backend's block, because the function still uses the gate while the
    // backend's destructor waits for it.
    Gate gate;
    std::thread letGo;
    {
        LocalBackend backend(StorePath());
        backend.RegisterFunction("Slow", gate.SlowFunction());
        LogIn(backend, "guid");
        backend.ExecuteFunction({"Slow", std::nullopt, {}}, [answered](const auto&) { ++*answered; },
                                [answered](const auto&) { ++*answered; });
        backend.UpdateUserData({{{"asked", "before closing"}}}, [answered](const auto&) { ++*answered; },
                               [answered](const auto&) { ++*answered; });
        // Makes sure that the slow call is running, and the save is queued behind it, when the
        // backend is destroyed.
        gate.started.get_future().wait();
        // The destructor blocks this thread, so another one must open the gate. The 50 ms give the
        // destructor time to begin waiting first.
        letGo = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.open.set_value();
        });
    }  // waits for the running call and the one behind it
    letGo.join();
    // Frames after the destruction would deliver any reply that had been left in a queue outside
    // the backend.
    RunFrames(5);
    EXPECT_EQ(*answered, 0);
    EXPECT_EQ(answered.use_count(), 1) << "the callbacks went with the backend";

    LocalBackend reopened(StorePath());
    // The save was only queued when the backend went away; its row shows that queued work is
    // finished, not dropped.
    EXPECT_EQ(CountRows(reopened, "SELECT COUNT(*) FROM user_data WHERE key = 'asked'"), 1);
}

TEST_F(LocalBackendTest, AReplyThatEndsTheBackendDropsTheRepliesAfterIt) {
    // With NEXT_FRAME both replies are due in the same frame, so the second is already waiting
    // when the first callback destroys the backend. The code that hands out replies must not touch
    // the backend after such a callback.
    auto backend = std::make_unique<LocalBackend>(":memory:", LocalBackend::ReplyTiming::NEXT_FRAME);
    int later = 0;
    backend->GetTitleData([&](const auto&) { backend.reset(); }, {});
    backend->GetTitleData([&](const auto&) { ++later; }, [&](const auto&) { ++later; });
    RunFrames(3);
    EXPECT_FALSE(backend);
    EXPECT_EQ(later, 0);
}

TEST_F(LocalBackendTest, TheGamesStoreLivesInTheDataFolder) {
    platform::DataFolder::SetOverride(std::filesystem::path(StorePath()).parent_path());
    const std::string path = LocalBackend::DefaultStorePath();
    // The override is static, so it is cleared right after the one call that needs it, before the
    // check, and does not reach other tests.
    platform::DataFolder::SetOverride({});
    EXPECT_EQ(path, StorePath());
}

TEST_F(LocalBackendTest, TheStoreAndItsJournalAreReadableByTheUserOnly) {
    LocalBackend backend(StorePath());
    ASSERT_TRUE(backend.IsAvailable());
    // The log-in writes an account, so the journal files that go with the store have been used
    // before the folder is looked at.
    ASSERT_TRUE(LogIn(backend, "guid-1").result);
    namespace fs = std::filesystem;
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(StorePath()).permissions() & others, fs::perms::none);
    // Walks the whole folder instead of naming the side files, so any further file the store makes
    // beside itself is held to the same rule.
    for (const auto& entry : fs::directory_iterator(fs::path(StorePath()).parent_path())) {
        EXPECT_EQ(entry.status().permissions() & others, fs::perms::none) << entry.path();
    }
}

TEST_F(LocalBackendTest, IdsFromTheClientAreDataNeverSql) {
    LocalBackend backend(":memory:");
    // Pasted into a statement, this would close the string literal and drop the table. Bound as a
    // value it is just an odd id: the second log-in finds it unchanged, and the table still has
    // its one row.
    const std::string hostile = "x'); DROP TABLE accounts; --";
    const auto made = LogIn(backend, hostile);
    ASSERT_TRUE(made.result);
    EXPECT_TRUE(LogIn(backend, hostile, false).result.has_value());
    EXPECT_EQ(CountRows(backend, "SELECT COUNT(*) FROM accounts"), 1);

    // The two lengths just outside the permitted range: none at all, and one more than
    // MAX_ID_LENGTH.
    for (const std::string& bad : {std::string(), std::string(LocalBackend::MAX_ID_LENGTH + 1, 'a')}) {
        const auto refused = LogIn(backend, bad);
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->errorCode, BackendError::Code::INVALID_PARAMETERS);
    }
}

TEST_F(LocalBackendTest, PlayerDataIsKeptPerAccountAndReturnedAtLogIn) {
    LocalBackend backend(":memory:");
    LogIn(backend, "guid-a");
    const auto saved = Await<platform::NoResult>([&](auto ok, auto fail) {
        backend.UpdateUserData({{{"ExtraSaveData", R"({"minutesPlayed":12})"}}}, ok, fail);
    });
    EXPECT_TRUE(saved.result);
    LogIn(backend, "guid-b");
    // Asks for the data of the account without any, right after another player saved some: an
    // empty map shows that the read is limited to the account logging in.
    EXPECT_TRUE(LogIn(backend, "guid-b", true, {.getUserData = true}).result->userData.empty());
    const auto back = LogIn(backend, "guid-a", true, {.getUserData = true});
    EXPECT_EQ(back.result->userData, (std::map<std::string, std::string>{{"ExtraSaveData", R"({"minutesPlayed":12})"}}));
}

TEST_F(LocalBackendTest, PlayerDataWithOneBadEntryIsRefusedWhole) {
    LocalBackend backend(":memory:");
    LogIn(backend, "guid-a");
    // The map is written in key order: the good entry goes first, then the bad one fails the request.
    const std::map<std::string, std::string> requests[] = {
        {{"A", "kept?"}, {"B", std::string(LocalBackend::MAX_VALUE_LENGTH + 1, 'x')}},
        {{"A", "kept?"}, {std::string(LocalBackend::MAX_ID_LENGTH + 1, 'k'), "value"}},
    };
    for (const auto& data : requests) {
        const auto saved = Await<platform::NoResult>([&](auto ok, auto fail) { backend.UpdateUserData({data}, ok, fail); });
        ASSERT_TRUE(saved.error);
        EXPECT_EQ(saved.error->errorCode, BackendError::Code::INVALID_PARAMETERS);
        // The entry "A" is valid and comes before the bad one, so a save without a transaction
        // around it would leave a count of 1.
        EXPECT_EQ(CountRows(backend, "SELECT COUNT(*) FROM user_data"), 0);
    }
}

TEST_F(LocalBackendTest, AStoreFromANewerGameIsLeftAlone) {
    {
        // Makes a store holding nothing but a high version number, and closes it at the end of the
        // block so that the backend opens it afresh.
        platform::SqliteDatabase store(StorePath());
        store.Exec("PRAGMA user_version = 99");
    }
    LocalBackend backend(StorePath());
    EXPECT_FALSE(backend.IsAvailable());
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "newer version"));
    // Read back from the file itself: the backend must neither lower the number nor move the file
    // away. A store that is merely newer is not a damaged one.
    platform::SqliteDatabase store(StorePath());
    platform::SqliteStatement version = store.Prepare("PRAGMA user_version");
    ASSERT_TRUE(version.Step());
    EXPECT_EQ(version.ColumnInt(0), 99);
}

TEST_F(LocalBackendTest, TwoGamesStartingOnANewStoreAtOnceBothGetIt) {
    // Enough rounds that one of them has a game reading the new store while the other switches
    // it to its log.
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        // Every round needs a new path, because the race exists only while the store is being
        // created.
        const std::string path = StorePath() + "-" + std::to_string(round);
        // Both threads wait here for each other, so the two constructors start as close together
        // as possible.
        std::latch start(2);
        std::unique_ptr<LocalBackend> backends[2];
        bool available[2] = {false, false};
        // Each thread writes only to its own slot, and the slots are read after both joins, so no
        // lock is needed.
        auto open = [&](int i) {
            start.arrive_and_wait();
            backends[i] = std::make_unique<LocalBackend>(path);
            available[i] = backends[i]->IsAvailable();
        };
        std::thread first(open, 0), second(open, 1);
        first.join();
        second.join();
        EXPECT_TRUE(available[0]);
        EXPECT_TRUE(available[1]);
        EXPECT_FALSE(log.Contains(engine::LogLevel::ERROR, "cannot be used"));
        // Without two working backends the log-ins below would have no result to read, and later
        // rounds would only repeat the failure.
        if (!available[0] || !available[1]) return;
        // Both use the one store: an account made by one is found by the other.
        const std::string made = LogIn(*backends[0], "guid").result->accountId;
        const auto found = LogIn(*backends[1], "guid", /*create=*/false);
        ASSERT_TRUE(found.result);
        EXPECT_EQ(found.result->accountId, made);
    }
}

TEST_F(LocalBackendTest, NothingPlayerSpecificRunsWithoutALogIn) {
    LocalBackend backend(":memory:");
    const auto run = Run(backend, "GetZoneDetails", Json{{"zoneId", 1}});
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->errorCode, BackendError::Code::NOT_AUTHENTICATED);
    // The request itself fails, with the code a web service gives for a missing log-in. It is not
    // a result with a script error, since the function never ran.
    EXPECT_EQ(run.error->httpCode, 401);
    const auto event = Await<platform::NoResult>([&](auto ok, auto fail) {
        backend.WritePlayerEvent({"KZR_CloudScriptError", Json::object()}, ok, fail);
    });
    EXPECT_TRUE(event.error);
    LogIn(backend, "guid");
    // Forgetting the credentials has to close the same door again for a backend that was logged in
    // a moment ago.
    backend.ForgetAllCredentials();
    EXPECT_TRUE(Run(backend, "GetZoneDetails", Json{{"zoneId", 1}}).error);
    // Title data is public.
    EXPECT_TRUE(Await<platform::TitleDataResult>([&](auto ok, auto fail) { backend.GetTitleData(ok, fail); }).result);
}

TEST_F(LocalBackendTest, AFunctionThatFailsPartWayLeavesNothingWritten) {
    LocalBackend backend(":memory:");
    LogIn(backend, "guid");
    // Writes first and refuses afterwards, so the refusal has something to undo. The "fail"
    // parameter picks the outcome, and both runs go through the same insert.
    backend.RegisterFunction("WriteThen", [](LocalBackend::FunctionContext& context) -> Json {
        context.store()
            .Prepare("INSERT INTO title_data (key, value) VALUES (?1, ?2)")
            .Bind(1, std::string_view("written"))
            .Bind(2, std::string_view("yes"))
            .Step();
        context.Log("Info", "wrote one row");
        // BadRequest reaches the caller as a script error with this message, inside a normal
        // result. Throwing it is also what makes the backend undo the insert.
        if (context.IntParameter("fail", 0, 1) == 1) throw LocalBackend::BadRequest("refused after writing");
        return Json::object();
    });

    const auto failed = Run(backend, "WriteThen", Json{{"fail", 1}});
    ASSERT_TRUE(failed.result);
    ASSERT_TRUE(failed.result->error);
    EXPECT_EQ(failed.result->error->message, "refused after writing");
    // The log line survives although the row does not: logs are part of the answer, not of the
    // transaction.
    EXPECT_EQ(failed.result->logs.size(), 1u);
    EXPECT_EQ(CountRows(backend, "SELECT COUNT(*) FROM title_data WHERE key = 'written'"), 0);

    // The same function without the refusal. Its one row shows that the insert works, so the zero
    // above came from the undoing.
    const auto done = Run(backend, "WriteThen", Json{{"fail", 0}});
    ASSERT_TRUE(done.result);
    EXPECT_FALSE(done.result->error);
    EXPECT_EQ(CountRows(backend, "SELECT COUNT(*) FROM title_data WHERE key = 'written'"), 1);
}

TEST_F(LocalBackendTest, AnUnknownFunctionIsAScriptError) {
    LocalBackend backend(":memory:");
    LogIn(backend, "guid");
    const auto run = Run(backend, "MakeMeRich", std::nullopt);
    ASSERT_TRUE(run.result);
    ASSERT_TRUE(run.result->error);
    // Only the function's name is looked for, so the rest of the message can change.
    EXPECT_NE(run.result->error->message.find("MakeMeRich"), std::string::npos);
}

TEST_F(LocalBackendTest, ZoneDetailsOfANewPlayerOpenOnlyTheFirstStage) {
    LocalBackend backend(":memory:");
    LogIn(backend, "guid");
    const auto run = Run(backend, "GetZoneDetails", Json{{"zoneId", 1}});
    ASSERT_TRUE(run.result);
    ASSERT_FALSE(run.result->error) << run.result->error->message;
    // Only stage 0 is open, and the map shows the first area from stage 1 on (button i is stage
    // i + 1), so no button of it is open yet.
    EXPECT_EQ(platform::JsonText(run.result->functionResult),
              R"({"id":1,"name":"Mash City","areas":[)"
              R"({"id":0,"name":"Back Alleys","stageCount":6,"allowUpTo":-1},)"
              R"({"id":1,"name":"Sewers","stageCount":7,"allowUpTo":-1},)"
              R"({"id":2,"name":"Forest","stageCount":7,"allowUpTo":-1}]})");
    // Read back from the wire: counts are unsigned, a closed area's -1 is signed.
    EXPECT_TRUE(run.result->functionResult["areas"][0]["stageCount"].is_number_unsigned());

    // Another zone answers in the same form with each of its areas closed, so a new player sees it
    // as locked, not as an error.
    const auto later = Run(backend, "GetZoneDetails", Json{{"zoneId", 2}});
    for (const Json& area : later.result->functionResult["areas"]) EXPECT_EQ(area["allowUpTo"], -1);
}

TEST_F(LocalBackendTest, ZoneDetailsFollowThePlayersProgress) {
    LocalBackend backend(":memory:");
    const std::string account = LogIn(backend, "guid").result->accountId;
    LogIn(backend, "someone else");
    const std::string other = LogIn(backend, "someone else").result->accountId;
    backend.WithStore([&](platform::SqliteDatabase& store) {
        // Progress is one reached position: zone 1, area 1, stage 3. What the other areas show is
        // worked out from it: area 0 lies behind and is open to its last index, 6 - 1 = 5; area 1
        // is open to 3; area 2 lies ahead and gives -1.
        store.Prepare("INSERT INTO zone_progress (account_id, zone_id, area_id, stage_id) VALUES (?1, 1, 1, 3)")
            .Bind(1, account)
            .Step();
        store.Prepare("INSERT INTO zone_progress (account_id, zone_id, area_id, stage_id) VALUES (?1, 6, 0, 7)")
            .Bind(1, other)
            .Step();
    });

    // The setup ended with the other player logged in. Without this log-in the checks below would
    // read the wrong progress.
    LogIn(backend, "guid");
    const auto zone1 = Run(backend, "GetZoneDetails", Json{{"zoneId", 1}}).result->functionResult;
    EXPECT_EQ(zone1["areas"][0]["allowUpTo"], 5) << "an area behind the one reached is open to its end";
    EXPECT_EQ(zone1["areas"][1]["allowUpTo"], 3);
    EXPECT_EQ(zone1["areas"][2]["allowUpTo"], -1);
    EXPECT_EQ(Run(backend, "GetZoneDetails", Json{{"zoneId", 6}}).result->functionResult["areas"][0]["allowUpTo"], -1)
        << "another player's progress is not this player's";

    LogIn(backend, "someone else");
    const auto patrol = Run(backend, "GetZoneDetails", Json{{"zoneId", 6}}).result->functionResult;
    EXPECT_EQ(patrol["areas"][0]["stageCount"], 1);
    // The stored stage 7 comes back as it is, although the area's stage count is 1: in the area
    // the player has reached, the count does not cap it.
    EXPECT_EQ(patrol["areas"][0]["allowUpTo"], 7);
}

TEST_F(LocalBackendTest, BadZoneRequestsAreScriptErrors) {
    LocalBackend backend(":memory:");
    LogIn(backend, "guid");
    // Zones 1 to 6 exist, so 0 and 7 are the nearest wrong numbers. The others are a missing or
    // misspelt key, a string, a fraction type, null, and 2^40, which would turn into 0 if cut to
    // 32 bits.
    const std::optional<Json> requests[] = {
        std::nullopt,
        Json::object(),
        Json{{"zoneid", 1}},
        Json{{"zoneId", "1"}},
        Json{{"zoneId", 1.0}},
        Json{{"zoneId", 0}},
        Json{{"zoneId", -1}},
        Json{{"zoneId", 7}},
        Json{{"zoneId", 1099511627776}},
        Json{{"zoneId", nullptr}},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request ? platform::JsonText(*request) : "no parameters");
        const auto run = Run(backend, "GetZoneDetails", request);
        ASSERT_TRUE(run.result);
        ASSERT_TRUE(run.result->error);
        // A refused call carries no partial answer beside its error.
        EXPECT_TRUE(run.result->functionResult.is_null());
    }
}

TEST_F(LocalBackendTest, FunctionsReadTypedParametersAndABadOneIsAScriptError) {
    LocalBackend backend(":memory:");
    // Reads one parameter of each kind, so a request with a single bad one must fail at exactly
    // that one.
    backend.RegisterFunction("ReadAll", [](LocalBackend::FunctionContext& context) -> Json {
        return {{"int", context.IntParameter("int", -5, 5)},
                {"number", context.NumberParameter("number", 0, 1)},
                {"bool", context.BoolParameter("bool")},
                {"text", context.TextParameter("text", 3)},
                {"ids", context.IdArrayParameter("ids", 2)},
                {"nested", context.ObjectParameter("object").IntParameter("n", 0, 9)},
                {"null", context.IsNullParameter("maybe")}};
    });
    LogIn(backend, "guid");
    // Several values sit on their limit: -5 is the lowest int, two ids are the most, 9 is the
    // highest n, and the last id is the largest signed 64-bit number. The text has three
    // characters in six bytes, so its limit of 3 must count characters.
    const Json good = Json::parse(R"({"int": -5, "number": 0.5, "bool": true, "text": "\u00e4\u00f6\u00fc",
                                      "ids": [0, 9223372036854775807], "object": {"n": 9}, "maybe": null})");
    const auto read = Run(backend, "ReadAll", good);
    ASSERT_TRUE(read.result);
    ASSERT_FALSE(read.result->error) << read.result->error->message;
    // The three letters stand outside the raw string pieces because escapes such as \xC3 are not
    // read inside a raw string.
    EXPECT_EQ(platform::JsonText(read.result->functionResult),
              R"({"int":-5,"number":0.5,"bool":true,"text":")" "\xC3\xA4\xC3\xB6\xC3\xBC" R"(","ids":[0,9223372036854775807],)"
              R"("nested":9,"null":true})");

    struct Case {
        const char* key;
        const char* value;  // none: the key is left out
        const char* named;  // the parameter the message names
    };
    // Each row breaks one parameter of the good request. Among them are 6 just over the limit of
    // 5, four letters where three fit, and an id one above the largest signed 64-bit number. For
    // "object", a bad inner value must be reported with its path, as object.n.
    const Case cases[] = {
        {"int", "6", "int"}, {"int", "\"1\"", "int"}, {"int", "1.0", "int"}, {"int", nullptr, "int"},
        {"number", "1.5", "number"}, {"number", "\"0.5\"", "number"}, {"number", "true", "number"},
        {"bool", "1", "bool"}, {"bool", "\"true\"", "bool"}, {"bool", "null", "bool"},
        {"text", "\"abcd\"", "text"}, {"text", "\"\u00e4\u00f6\u00fc\u00df\"", "text"}, {"text", "5", "text"},
        {"ids", "[1, 2, 3]", "ids"}, {"ids", "[-1]", "ids"}, {"ids", "[1.5]", "ids"}, {"ids", "[\"1\"]", "ids"},
        {"ids", "[9223372036854775808]", "ids"}, {"ids", "1", "ids"},
        {"object", "5", "object"}, {"object", "{}", "object.n"}, {"object", "{\"n\": 10}", "object.n"},
        {"maybe", nullptr, "maybe"},
    };
    for (const Case& c : cases) {
        Json request = good;
        // A missing value removes the key, while the text "null" sets it to JSON null; the two are
        // different mistakes and both are tested.
        if (c.value) {
            request[c.key] = Json::parse(c.value);
        } else {
            request.erase(c.key);
        }
        SCOPED_TRACE(platform::JsonText(request));
        const auto run = Run(backend, "ReadAll", request);
        ASSERT_TRUE(run.result);
        ASSERT_TRUE(run.result->error);
        EXPECT_EQ(run.result->error->error, "BadRequest");
        // A search from position 0 tests the start of the message. The space after the name
        // matters: with it, "object" does not match a message about "object.n".
        EXPECT_EQ(run.result->error->message.rfind(std::string("ReadAll: the parameter ") + c.named + " ", 0), 0u)
            << run.result->error->message;
        EXPECT_TRUE(run.result->functionResult.is_null());
    }
    const auto none = Run(backend, "ReadAll", std::nullopt);
    ASSERT_TRUE(none.result && none.result->error);
    EXPECT_EQ(none.result->error->message, "ReadAll needs a parameter object");
}

TEST_F(LocalBackendTest, AStoreThatCannotBeOpenedFailsEveryRequest) {
    // SQLite creates a missing file but not the folders above it, so this path cannot be opened.
    // The constructor must report that through IsAvailable() and the log, not by throwing.
    LocalBackend backend((std::filesystem::path(StorePath()) / "no" / "such" / "folder.db").string());
    EXPECT_FALSE(backend.IsAvailable());
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "LocalBackend: The store cannot be used"));
    const auto login = LogIn(backend, "guid");
    ASSERT_TRUE(login.error);
    // A store that cannot be opened has a code of its own, apart from a damaged or a full one, so
    // the game can tell the player which it is.
    EXPECT_EQ(login.error->errorCode, BackendError::Code::STORE_UNUSABLE);
}

// Repeats a whole byte sequence, so the result has `times` characters but piece.size() times as
// many bytes: six of a two-byte letter make 12 bytes.
std::string Repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST_F(LocalBackendTest, PasswordLimitsCountCharactersNotBytes) {
    struct Case {
        const char* what;
        std::string password;
        bool accepted;
    };
    // The limits are 6 and 100 characters. A hundred four-byte characters are 400 bytes and still
    // fit, while five two-byte ones are 10 bytes and are too few. The byte FF occurs in no UTF-8
    // text, so that password has no character count at all.
    const Case cases[] = {
        {"six two-byte characters", Repeat("\xC3\xA4", 6), true},
        {"a hundred three-byte characters", Repeat("\xE2\x82\xAC", 100), true},
        {"a hundred four-byte characters", Repeat("\xF0\x9F\xA5\x8B", 100), true},
        {"five two-byte characters", Repeat("\xC3\xA4", 5), false},
        {"a hundred and one characters", std::string(101, 'p'), false},
        {"100 KB", std::string(100 * 1024, 'p'), false},
        {"not UTF-8", "password\xFF", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for every password, so the count of credentials below speaks for this case
        // alone.
        LocalBackend backend(":memory:");
        LogIn(backend, "guid-" + std::to_string(n));
        const std::string email = "player" + std::to_string(n++) + "@example.com";
        const auto linked = Await<platform::NoResult>([&](auto ok, auto fail) {
            backend.AddUsernamePassword({"player_name", email, c.password}, ok, fail);
        });
        EXPECT_EQ(linked.result.has_value(), c.accepted);
        if (!c.accepted) {
            ASSERT_TRUE(linked.error);
            EXPECT_EQ(linked.error->errorCode, BackendError::Code::INVALID_PASSWORD);
            // A refused password must leave no credentials behind, not even the email address
            // without a usable password.
            EXPECT_EQ(CountRows(backend, "SELECT COUNT(*) FROM email_credentials"), 0);
            continue;
        }
        // Logging in with the same bytes shows that the password was kept whole and not cut at
        // some number of bytes.
        const auto login = Await<platform::LoginResult>([&](auto ok, auto fail) {
            backend.LoginWithEmail({email, c.password, {}}, ok, fail);
        });
        EXPECT_TRUE(login.result) << "the password that was linked logs in";
    }
}

TEST_F(LocalBackendTest, AnOverlongPasswordAtLogInIsRefusedAsAWrongOne) {
    LocalBackend backend(":memory:");
    LogIn(backend, "guid");
    // Made of one repeated letter at the full permitted length, so every longer attempt below
    // starts with the right password. A check that cut its input to the limit would let them in.
    const std::string password(LocalBackend::MAX_PASSWORD_LENGTH, 'p');
    ASSERT_TRUE(Await<platform::NoResult>([&](auto ok, auto fail) {
                    backend.AddUsernamePassword({"player_name", "player@example.com", password}, ok, fail);
                }).result);
    // The right password with more after it, up to 100 KB: no linked password is that long.
    for (const std::size_t extra : {std::size_t{1}, std::size_t{100 * 1024}}) {
        const auto login = Await<platform::LoginResult>([&](auto ok, auto fail) {
            backend.LoginWithEmail({"player@example.com", password + std::string(extra, 'p'), {}}, ok, fail);
        });
        ASSERT_TRUE(login.error);
        EXPECT_EQ(login.error->httpCode, 401);
        // The answer is the one for a failed log-in, not INVALID_PASSWORD, which is the answer
        // when an account is given a bad password.
        EXPECT_EQ(login.error->errorCode, BackendError::Code::NOT_AUTHENTICATED);
    }
}

TEST_F(LocalBackendTest, TheNewsNeedsALogInAndAFailedLogInLeaksNoSecret) {
    LocalBackend backend(":memory:");
    const auto before = Await<platform::TitleNewsResult>([&](auto ok, auto fail) { backend.GetTitleNews(ok, fail); });
    ASSERT_TRUE(before.error);
    EXPECT_EQ(before.error->httpCode, 401);
    LogIn(backend, "guid");
    const auto news = Await<platform::TitleNewsResult>([&](auto ok, auto fail) { backend.GetTitleNews(ok, fail); });
    ASSERT_FALSE(news.error);
    ASSERT_FALSE(news.result->news.empty());
    EXPECT_FALSE(news.result->news[0].title.empty());
    // The address has no account, so this fails as an ordinary log-in. Its report may end up in a
    // log, where the password sent must not appear.
    const auto email = Await<platform::LoginResult>([&](auto ok, auto fail) {
        backend.LoginWithEmail({"a@b.c", "secret", {}}, ok, fail);
    });
    ASSERT_TRUE(email.error);
    EXPECT_EQ(email.error->Report().find("secret"), std::string::npos);
}

// A websocket to the backend's chat server, as a test drives it: each answer waited for.
class ChatPeer {
public:
    // Returns only when the connection is open or has failed, so a test can send at once. An empty
    // error text means success, here and in Send.
    explicit ChatPeer(const std::string& domain) {
        std::promise<std::string> done;
        auto opened = done.get_future();
        ws_.Open("ws://" + domain + "/", [&done](const std::string& error) { done.set_value(error); });
        EXPECT_EQ(opened.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(opened.get(), "");
    }
    void Send(const std::string& message) { EXPECT_EQ(ws_.SendText(message), ""); }
    // Gives the next message to arrive, whatever it is. When the server pushes something before
    // its reply, this returns the push and the reply is left for Next().
    std::optional<std::string> Ask(const std::string& message) {
        Send(message);
        return Next();
    }
    std::optional<std::string> Next() {
        // Receive blocks, so it runs on a thread of its own where the wait can be limited. After
        // 10 s the connection is aborted so that Receive returns; get() would otherwise wait for
        // it without end. A failed receive gives no message.
        auto received = std::async(std::launch::async, [this] {
            platform::WebSocketClient::Message m;
            return ws_.Receive(m).empty() ? std::optional<std::string>(m.data) : std::nullopt;
        });
        if (received.wait_for(std::chrono::seconds(10)) != std::future_status::ready) ws_.Abort();
        return received.get();
    }

private:
    platform::WebSocketClient ws_;
};

TEST_F(LocalBackendTest, TheChatServerKnowsTheTokensItHandsOutAndKeepsWarningsInTheRecordAndReports) {
    LocalBackend backend(StorePath());
    ASSERT_TRUE(backend.ServeChat());
    const std::string domain = backend.ChatServerDomain();
    ASSERT_EQ(domain.rfind("127.0.0.1:", 0), 0u) << domain;
    const std::string account = LogIn(backend, "guid-1").result.value().accountId;
    ASSERT_TRUE(Run(backend, "CreateCharacter",
                    Json{{"name", "Kai"}, {"hairName", nullptr}, {"skinColour", "255-220-200-255"},
                         {"hairColour", "0-0-0-255"}, {"underwearType", 0}})
                    .result);
    // Asks for a new token each time. This matters below: a token keeps the power the account had
    // when it was made, so the second one must be fetched after the change.
    const auto Token = [&] {
        const auto reply = Run(backend, "GetChatToken", std::nullopt);
        EXPECT_TRUE(reply.result);
        const Json& r = reply.result->functionResult;
        EXPECT_EQ(r.value("chatTokenValiditySeconds", 0), 3600);
        return r.value("chatToken", std::string());
    };

    // A token carries the account's name and power as they were: at base power 1 lines are refused.
    ChatPeer weak(domain);
    EXPECT_EQ(weak.Ask("A." + Token()), std::optional<std::string>("A.0"));
    EXPECT_EQ(weak.Ask("J.W"), std::optional<std::string>("J.0.1.W"));
    const std::optional<std::string> refused = weak.Ask("C.W.C.hello");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->rfind("C.1.W.", 0), 0u) << *refused;

    // Raises the power from 1 to 2 straight in the store. The first peer keeps its old token and
    // stays weak; only a peer that connects with a token made after this can speak.
    backend.WithStore([&](platform::SqliteDatabase& store) {
        platform::local_backend::GrowthRow growth = platform::local_backend::LoadGrowth(store, account);
        growth.record["highestBasePower"] = 2.0;
        platform::local_backend::SaveGrowth(store, account, growth);
    });
    ChatPeer kai(domain);
    EXPECT_EQ(kai.Ask("A." + Token()), std::optional<std::string>("A.0"));
    // The third field was 1 when the first peer joined and is 2 now that both are in the channel.
    EXPECT_EQ(kai.Ask("J.W"), std::optional<std::string>("J.0.2.W"));
    // A line against the rules: a warning pushed first, then the refusal.
    const std::optional<std::string> warning = kai.Ask("C.W.C.free gold here");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->rfind("W.", 0), 0u) << *warning;
    // The refusal follows the pushed warning on the same connection, so it has to be taken off
    // before the next question, or every later answer would be one behind.
    EXPECT_EQ(kai.Next().value_or("").rfind("C.1.W.", 0), 0u);
    const std::optional<std::string> line = kai.Ask("C.W.C.hello");
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("." + account + "."), std::string::npos) << *line;
    // This is the first message the other peer gets since its own refusal, so it also shows that
    // the line which earned the warning was not passed on.
    EXPECT_EQ(weak.Next(), line) << "every member hears it";
    // A report names the line by its seventh field and not by its text. The store later holds
    // "hello" for it, so the server must have looked the text up itself.
    kai.Send("R." + platform::ChatWire::Tokenise(*line, 8)[6] + ".Rude");
    EXPECT_EQ(kai.Ask("T.PING"), std::optional<std::string>("T.PONG")) << "the report went first";

    // The warning is kept in the player's record, the report in the store; both are written on
    // the backend's thread, after the push.
    Json record;
    // The record is read anew on each try and stays in the outer variable, so the checks
    // afterwards see the last state, and a timeout shows it in full. A single read here could come
    // before the write.
    RunUntilInRealTime([&] {
        backend.WithStore([&](platform::SqliteDatabase& store) {
            record = platform::local_backend::PlayerRecordJson(store, account);
        });
        return record.value("warnings", Json::array()).size() == 1;
    });
    ASSERT_EQ(record["warnings"].size(), 1u) << record.dump();
    EXPECT_EQ(record["warnings"][0]["messageText"], "free gold here");
    EXPECT_EQ(record["warnings"][0]["warningReason"], "Spamming or advertising");
    EXPECT_EQ(record["warnings"][0]["read"], false);
    EXPECT_EQ(record["warningPoints"], 1);
    // The report is written off the backend's thread, in a batch of its own.
    const char* const reported = "SELECT COUNT(*) FROM chat_reports WHERE reason = 'Rude' AND message = 'hello'";
    // The wait's own result is not used: the check after it counts once more, and on a failure
    // reports the number of rows found.
    RunUntilInRealTime([&] { return CountRows(backend, reported) == 1; });
    EXPECT_EQ(CountRows(backend, reported), 1);
}

}  // namespace

namespace {

// The server keeps a fighter's name and look to the rules the creator holds them to.
TEST_F(LocalBackendTest, CreatingAFighterRefusesNamesAndLooksOutsideTheRules) {
    LocalBackend backend(":memory:");
    LogIn(backend, "guid-1");
    const Json good = {{"name", "Ryu"},
                       {"hairName", "Afro"},
                       {"skinColour", "255-220-200-255"},
                       {"hairColour", "0-0-0-255"},
                       {"underwearType", 2}};
    // The unchanged request must pass first; otherwise the cases below could all be failing for a
    // reason they share.
    const auto made = Run(backend, "CreateCharacter", good);
    ASSERT_TRUE(made.result);
    EXPECT_FALSE(made.result->error) << made.result->error->message;
    const struct {
        const char* key;
        Json value;
        // A fragment of the expected message. It ties each refusal to the rule that was broken, so
        // a request refused for another reason does not pass.
        const char* reason;
    } cases[] = {
        {"name", "R", "characters"},
        {"name", "Ry<b>u</b>", "letters, digits"},
        {"name", "Ryu.Ken", "letters, digits"},
        {"name", "dojo", "reserved"},
        {"name", "MrIdiot", "not allowed"},
        {"hairName", "Dreadlocks2", "hair style"},
        {"skinColour", "300-0-0-255", "r-g-b-a"},
        {"hairColour", "0-0-0", "r-g-b-a"},
        {"underwearType", 3, "underwearType"},
    };
    for (const auto& c : cases) {
        // Starts from the good request every time, so exactly one field is wrong. Some values are
        // just outside their range: 300 for a colour part, three colour parts where four are
        // needed, and 3 where 2 was accepted.
        Json request = good;
        request[c.key] = c.value;
        const auto reply = Run(backend, "CreateCharacter", request);
        ASSERT_TRUE(reply.result) << c.key;
        ASSERT_TRUE(reply.result->error) << c.key << " " << platform::JsonText(c.value);
        EXPECT_NE(reply.result->error->message.find(c.reason), std::string::npos) << reply.result->error->message;
    }
}

}  // namespace
