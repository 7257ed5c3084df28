// Stores written by every earlier version of the game, kept as they were (tests/data/stores: each
// written by that version's own backend, its server functions and its row writers, for one
// player): each opens, goes through the steps after its own version, and keeps its player, who
// logs in and plays on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestServerClock.h"

namespace {

using platform::Json;
namespace lb = platform::local_backend;

// The player every fixture holds, with his log-ins.
constexpr const char* FIXTURE_ACCOUNT = "F1X7A2B3C4D5E6F7";
constexpr const char* FIXTURE_LOGIN = "fixture-player";

std::string FixtureText(int version) {
    std::ifstream file(std::string(DOJO_TEST_DATA_DIR) + "/stores/v" + std::to_string(version) + ".sql");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A store file made from a fixture's text, as the earlier game left it.
void WriteStore(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

class LocalBackendOldStoresTest : public testsupport::SceneTest {
protected:
    LocalBackendOldStoresTest() { CloseBuild(); }

    std::string StorePath(int version) const { return (folder / ("v" + std::to_string(version) + ".sqlite3")).string(); }

    struct Outcome {
        Json reply;
        std::optional<std::string> refusal;
        bool ok() const { return !refusal; }
    };
    Outcome Call(platform::LocalBackend& backend, const std::string& name, std::optional<Json> parameters) {
        std::optional<Outcome> outcome;
        backend.ExecuteFunction({name, std::move(parameters), platform::ExecuteFunctionRequest::Revision::LIVE},
                                [&](const platform::ExecuteFunctionResult& r) {
                                    outcome = r.error ? Outcome{Json(), r.error->message} : Outcome{r.functionResult, {}};
                                },
                                [&](const platform::BackendError& e) { outcome = Outcome{Json(), e.errorMessage}; });
        host.RunUntil([&] { return outcome.has_value(); }, 30);
        return outcome.value_or(Outcome{Json(), "no answer"});
    }

    // The latest version: what a store made now carries.
    std::int64_t LatestVersion() {
        platform::LocalBackend fresh(":memory:");
        std::int64_t version = -1;
        fresh.WithStore([&](platform::SqliteDatabase& store) { version = Version(store); });
        return version;
    }
    static std::int64_t Version(platform::SqliteDatabase& store) {
        platform::SqliteStatement read = store.Prepare("PRAGMA user_version");
        read.Step();
        return read.ColumnInt(0);
    }

    testsupport::TempFolder folder;
    testsupport::TestServerClock clock;
};

TEST_F(LocalBackendOldStoresTest, AStoreOfEveryEarlierVersionOpensKeepsItsPlayerAndPlaysOn) {
    const std::int64_t latest = LatestVersion();
    struct Case {
        int version;
        bool player;  // the player's gold and gear are kept (from version 3)
        bool meta;    // his character, scrolls, flags and bestiary (from version 6)
    };
    const Case cases[] = {{1, false, false}, {2, false, false}, {3, true, false}, {4, true, false}, {5, true, false},
                          {6, true, true},   {7, true, true},   {8, true, true},  {9, true, true}};
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(latest - 1)) << "a fixture for every earlier version";
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        const std::string sql = FixtureText(c.version);
        ASSERT_FALSE(sql.empty());
        WriteStore(StorePath(c.version), sql);

        // What the earlier game kept, read as plain rows before the backend opens the store.
        double keptGold = 0;
        std::size_t keptItems = 0;
        {
            platform::SqliteDatabase old(StorePath(c.version));
            EXPECT_EQ(Version(old), c.version);
            if (c.player) {
                platform::SqliteStatement gold = old.Prepare("SELECT gold FROM players WHERE account_id = ?1");
                gold.Bind(1, std::string_view(FIXTURE_ACCOUNT));
                ASSERT_TRUE(gold.Step());
                keptGold = gold.ColumnDouble(0);
                platform::SqliteStatement items = old.Prepare("SELECT COUNT(*) FROM player_items WHERE account_id = ?1");
                items.Bind(1, std::string_view(FIXTURE_ACCOUNT));
                items.Step();
                keptItems = static_cast<std::size_t>(items.ColumnInt(0));
                EXPECT_GT(keptItems, 0u);
            }
        }

        platform::LocalBackend backend(StorePath(c.version), platform::LocalBackend::ReplyTiming::NEXT_FRAME);
        clock.AttachTo(backend);
        ASSERT_TRUE(backend.IsAvailable());
        std::optional<platform::LoginResult> login;
        backend.LoginWithCustomId({FIXTURE_LOGIN, false, {true, false}},
                                  [&](const platform::LoginResult& r) { login = r; }, {});
        host.RunUntil([&] { return login.has_value(); }, 30);
        ASSERT_TRUE(login.has_value()) << "the player logs in to his old account";
        EXPECT_EQ(login->accountId, FIXTURE_ACCOUNT);
        EXPECT_FALSE(login->newlyCreated);
        EXPECT_EQ(login->userData.count("ExtraSaveData"), 1u) << "his save's copy is kept";

        Json before;
        backend.WithStore([&](platform::SqliteDatabase& store) {
            EXPECT_EQ(Version(store), latest);
            platform::SqliteStatement states = store.Prepare("SELECT state FROM player_meta");
            while (states.Step()) {
                const std::optional<Json> state = platform::ParseJson(states.ColumnText(0));
                ASSERT_TRUE(state && state->is_object());
                EXPECT_FALSE(state->contains("bestiaryEntries")) << "every state is in today's form";
            }
            before = lb::PlayerRecordJson(store, FIXTURE_ACCOUNT);
        });
        if (c.player) {
            EXPECT_DOUBLE_EQ(before.at("gold").get<double>(), keptGold);
            EXPECT_EQ(before.at("inventory").size(), keptItems);
            EXPECT_FALSE(before.at("equipped").empty());
        }
        if (c.meta) {
            EXPECT_EQ(before.at("name"), "Fixture");
            EXPECT_EQ(before.at("hairColour"), "10-20-30-255");
            EXPECT_EQ(before.at("flags"), Json::array({100}));
            EXPECT_EQ(before.at("achievements").at("attained"), Json::array({60}));
            EXPECT_DOUBLE_EQ(before.at("nuggets").get<double>(), 42);
            // The boss's entry was kept as four enhancements before version 7 and as its stage
            // since; either way it is complete now, and the other one stage above seen.
            const Json& bestiary = before.at("beastmaster");
            EXPECT_EQ(bestiary.at("enemies"), (Json{{"101", 2}, {"104", 5}}));
            EXPECT_EQ(bestiary.at("level"), 2);
            EXPECT_GT(bestiary.at("goldBonus").get<int>(), 0);
        }

        // He plays on: the check-in, a stage, a report, a sync.
        const Outcome checkIn = Call(backend, "CheckIn", Json{{"offlineProgressType", -1}, {"appStarting", true}});
        ASSERT_TRUE(checkIn.ok()) << *checkIn.refusal;
        if (c.meta) {
            EXPECT_EQ(checkIn.reply.at("playerData").at("name"), "Fixture");
        }
        EXPECT_TRUE(Call(backend, "GetShop", std::nullopt).ok());
        EXPECT_TRUE(Call(backend, "GetRelics", std::nullopt).ok());
        EXPECT_TRUE(Call(backend, "AddPlayerExperience", Json{{"expGained", 1.0}, {"requestId", "after"}}).ok());
    }
}

// A state of the bestiary's earlier form whose counts are not counts is left for the player's
// next call to find damaged: the step neither guesses nor fails the whole store.
TEST_F(LocalBackendOldStoresTest, AnEarlierStateThatDoesNotReadIsLeftAsItWasFound) {
    std::string sql = FixtureText(6);
    const std::string counts = R"("bestiaryEntries":{)";
    const auto at = sql.find(counts);
    ASSERT_NE(at, std::string::npos);
    sql.insert(at + counts.size(), R"("3":"many",)");
    WriteStore(StorePath(6), sql);
    platform::LocalBackend backend(StorePath(6), platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    ASSERT_TRUE(backend.IsAvailable()) << "the rest of the store opens";
    backend.WithStore([&](platform::SqliteDatabase& store) {
        platform::SqliteStatement state = store.Prepare("SELECT state FROM player_meta");
        ASSERT_TRUE(state.Step());
        EXPECT_NE(state.ColumnText(0).find(R"("3":"many")"), std::string::npos);
        EXPECT_THROW(lb::LoadMeta(store, FIXTURE_ACCOUNT), platform::SqliteError);
    });
}

}  // namespace
