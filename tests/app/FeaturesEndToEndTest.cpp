// The features the local backend sells, grants and records, reached in the real program from a
// store only as far on as the road gets there (each script's header says which state and why):
// the bestiary device kept from start to start, the companion's first upgrade, the loadouts, the
// store's starter pack, the offline choices, and the first meditation, which ends with the
// fighter's own line and brings the power nap. Each plays out the same every time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/LocalBackend.h"
#include "platform/Sqlite.h"
#include "tests/app/ScriptRuns.h"
#include "tests/support/TempFolder.h"

namespace {

using scriptruns::ChangeStore;
using scriptruns::CopyOf;
using scriptruns::ExpectTheSameRunEveryTime;
using scriptruns::FirstStartFolder;
using scriptruns::Has;
using scriptruns::RunProgram;
using scriptruns::SCRIPTS;

// A named fighter who has trained (the hall sensei waits in the gym) and wakes in the hall hub,
// past the opening alley, with these statements run on his store.
void HallFolder(const testsupport::TempFolder& folder, const std::vector<std::string>& statements) {
    // Sets only the values named here; a test that needs another place or record changes it with
    // its own statements.
    std::vector<std::string> all = {
        "UPDATE player_meta SET state = json_set(state, '$.name', 'Kai')",
        "UPDATE player_progress SET current_zone = 1, current_area = 0, current_stage = 1",
        "UPDATE player_growth SET record = json_set(record, '$.senseiState', 3)"};
    // The test's statements come last, so they win where both set the same column, as when the
    // offline test moves the fighter from zone 1 to zone 6.
    all.insert(all.end(), statements.begin(), statements.end());
    FirstStartFolder(folder, all);
}

// One value of the store's one player.
std::string StoreValue(const testsupport::TempFolder& folder, const std::string& query) {
    // Opens the same database file the program used, so call this once the run has ended.
    platform::LocalBackend backend((folder / "backend.sqlite3").string());
    std::string value;
    EXPECT_TRUE(backend.WithStore([&](platform::SqliteDatabase& store) {
        platform::SqliteStatement read = store.Prepare(query.c_str());
        // Reads the first column of the first row as text; a query without rows gives an empty
        // string.
        if (read.Step()) value = read.ColumnText(0);
    }));
    return value;
}

std::string RunOnce(const testsupport::TempFolder& folder, const std::string& script) {
    std::string output;
    // A failed run is recorded but does not stop the test: the output is still returned, so the
    // caller's own checks add to the report.
    EXPECT_EQ(RunProgram("--headless --verbose --data-dir " + folder.path().string() + " --script " + SCRIPTS + script,
                         output),
              0)
        << output;
    return output;
}

TEST(BestiaryEndToEnd, TheDeviceTheServerRecordedKeepsTheTabOpenAndPricedFromStartToStart) {
    testsupport::TempFolder made;
    // Puts the device and two entries at stage 2 straight into the store, so the script need not
    // earn them.
    HallFolder(made, {"UPDATE player_meta SET state = json_set(state, '$.bestiaryLevel', 1, '$.bestiaryStages', "
                      "json('{\"101\": 2, \"111\": 2}'))"});
    // Shared by the repeated runs and by the two starts below, which must all show the same tab.
    const auto check = [](const std::string& output) {
        EXPECT_TRUE(Has(output, "Bestiary entry stage \"STAGE 2/5\"")) << output;
        // The first mugger's gold level (5) x 12 x 15 at stage 2, not "LOADING".
        EXPECT_TRUE(Has(output, "Btn_EnhanceDisabled cost \"900\"")) << output;
        EXPECT_FALSE(Has(output, "LOADING")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
        EXPECT_FALSE(Has(output, "[warning]")) << output;
    };
    // CopyOf gives a function that fills a folder from the prepared one, so a run changes its copy
    // and the next one begins from the same store.
    ExpectTheSameRunEveryTime("bestiary_found.txt", 2, CopyOf(made), check);
    // The next start on the same folder: the check-in keeps the device.
    testsupport::TempFolder folder;
    CopyOf(made)(folder);
    // No fresh copy is made between these two starts: the second reads what the first left, and
    // would fail if the first had dropped the device.
    check(RunOnce(folder, "bestiary_found.txt"));
    check(RunOnce(folder, "bestiary_found.txt"));
    EXPECT_EQ(StoreValue(folder, "SELECT json_extract(state, '$.bestiaryLevel') FROM player_meta"), "1");
}

TEST(RiraEndToEnd, TheCompanionSellsTheRugFirstAndThenShowsTheNextUpgrades) {
    testsupport::TempFolder made;
    // Begins with flag 2 alone and 3,000 gold, enough for the first upgrade at 2,500.
    HallFolder(made, {"UPDATE player_meta SET state = json_set(state, '$.flags', json('[2]'))",
                      "UPDATE players SET gold = 3000"});
    ExpectTheSameRunEveryTime("companion_upgrades.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "Upgrade requirement \"REQUIRES 0 MEDITATIONs\"")) << output;
        EXPECT_TRUE(Has(output, "Upgrade gold cost \"2,500\"")) << output;
        EXPECT_TRUE(Has(output, "Upgrade number \"3\"")) << "the rug bought, the next two show\n" << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
    // The check above sees only a run's output, so the script runs once more in a folder the test
    // holds and can read afterwards.
    testsupport::TempFolder folder;
    CopyOf(made)(folder);
    RunOnce(folder, "companion_upgrades.txt");
    // The purchase adds 102 to the flag that was there.
    EXPECT_EQ(StoreValue(folder, "SELECT json_extract(state, '$.flags') FROM player_meta"), "[2,102]");
    // 3,000 less 2,500 leaves 500; the gold is read back as a floating-point number, hence the
    // ".0".
    EXPECT_EQ(StoreValue(folder, "SELECT gold FROM players"), "500.0");
}

TEST(InventoryEndToEnd, TheBoughtLoadoutsOpenFromTheInventory) {
    testsupport::TempFolder made;
    // The list of flags is replaced whole, so it must name every flag the script relies on, not
    // just the ones it adds.
    HallFolder(made, {"UPDATE player_growth SET record = json_set(record, '$.prestiges', 2)",
                      "UPDATE player_meta SET state = json_set(state, '$.flags', json('[2, 102, 100, 103, 101, 104]'))"});
    ExpectTheSameRunEveryTime("loadouts.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "Open loadouts [button] \"LOADOUTS\"")) << output;
        // The locked text must be absent from the whole output, not just from the moment the
        // inventory opens.
        EXPECT_FALSE(Has(output, "Loadouts locked")) << output;
        EXPECT_TRUE(Has(output, "Save loadout 1 [button] \"SAVE\"")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

TEST(StoreEndToEnd, TheStarterPackDeliversItsGoldAndConsumables) {
    testsupport::TempFolder made;
    // Starts from no gold, so the 1,000 read at the end is what the run brought in.
    HallFolder(made, {"UPDATE players SET gold = 0"});
    ExpectTheSameRunEveryTime("store_bundle.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "SelectionName \"STARTER PACK\"")) << output;
        EXPECT_TRUE(Has(output, "Applying purchase starter_pack")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
    testsupport::TempFolder folder;
    CopyOf(made)(folder);
    RunOnce(folder, "store_bundle.txt");
    EXPECT_EQ(StoreValue(folder, "SELECT gold FROM players"), "1000.0");
    EXPECT_EQ(StoreValue(folder, "SELECT json_extract(state, '$.morvaneTokens') FROM player_meta"), "20");
    for (const char* type : {"BEAN", "STAMINA_PILLS", "EXP_PILLS"}) {
        // json_each makes a row of each consumable in the fighter's record, so "1" means one entry
        // of this type, whatever amount the entry holds.
        EXPECT_EQ(StoreValue(folder, std::string("SELECT count(*) FROM player_growth, json_each(record, '$.consumables') "
                                                 "WHERE json_extract(value, '$.type') = '") +
                                         type + "'"),
                  "1")
            << type;
    }
}

TEST(OfflineEndToEnd, AMeditatedPlayerOnThePatrolIsOfferedTrainingAndPatrolAndClaimsTheTraining) {
    testsupport::TempFolder made;
    // The last activity is set 7,200,000 ms before the database's clock, which is the 120 minutes
    // the screen must show; strftime counts in seconds, hence the factor of 1000. The
    // zone_progress row takes its account id from player_meta, so it belongs to the store's own
    // player.
    HallFolder(made,
               {"UPDATE player_progress SET current_zone = 6, current_area = 0, current_stage = 10, "
                "last_active_ms = CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 7200000",
                "INSERT OR REPLACE INTO zone_progress (account_id, zone_id, area_id, stage_id) "
                "SELECT account_id, 6, 0, 30 FROM player_meta",
                "UPDATE player_growth SET record = json_set(record, '$.prestiges', 7, '$.trainingMode', 3, "
                "'$.highestBasePower', 1e12, '$.basePowerLevel', 5e11)",
                "UPDATE player_meta SET state = json_set(state, '$.flags', "
                "json('[2, 102, 100, 103, 101, 104, 105, 108, 109, 107, 110, 112, 106]'))"});
    // The run's minutes away follow the clock, so each run gets its store made just before it.
    testsupport::TempFolder folder;
    CopyOf(made)(folder);
    // Runs straight after the copy and only once: a delay in between would add to the time away
    // and change the number of minutes.
    const std::string output = RunOnce(folder, "offline_choices.txt");
    EXPECT_TRUE(Has(output, "Idle for \"IDLE FOR 120 MINUTES\"")) << output;
    EXPECT_TRUE(Has(output, "Idle training heading \"IDLE TRAINING\"")) << output;
    EXPECT_FALSE(Has(output, "Idle training lock text")) << "training is offered\n" << output;
    EXPECT_FALSE(Has(output, "Idle patrol lock text")) << "the patrol is offered\n" << output;
    // Gold is expected to be locked while the two other choices are open, so the three locks are
    // checked apart.
    EXPECT_TRUE(Has(output, "Idle gold lock text \"LOCKED\"")) << "no idle gold on the patrol\n" << output;
    EXPECT_FALSE(Has(output, "[error]")) << output;
    // A store without a level would give an empty text, on which stoi throws, and the test would
    // fail there.
    EXPECT_GT(std::stoi(StoreValue(folder, "SELECT json_extract(record, '$.level') FROM player_growth")), 1)
        << "the training's experience arrived";
}

TEST(MeditationEndToEnd, TheFirstMeditationEndsWithTheFightersLineAndBringsThePowerNap) {
    testsupport::TempFolder made;
    // Flags 2 and 102 are the state the companion's test ends with, after the first upgrade is
    // bought. The 40 nuggets are set here and must still be 40 in the log line of the meditation.
    HallFolder(made, {"UPDATE player_meta SET state = json_set(state, '$.wisdom', 40, '$.flags', json('[2, 102]'))"});
    ExpectTheSameRunEveryTime("meditate_nap.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "MeditationRug: Meditated; nuggets of wisdom now 40")) << output;
        // Holds for the whole script, so the button may not show at any point of the run that
        // leads to the first meditation.
        EXPECT_FALSE(Has(output, "Power nap button")) << "not before the first meditation\n" << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
    testsupport::TempFolder folder;
    CopyOf(made)(folder);
    RunOnce(folder, "meditate_nap.txt");
    // Flag 3 is the one the run adds. The list is compared as text, so its order counts as well: 3
    // stands between 2 and 102, not at the end.
    EXPECT_EQ(StoreValue(folder, "SELECT json_extract(state, '$.flags') FROM player_meta"), "[2,3,102]");
    // Exactly one meditation is recorded, so a script that set it off twice would fail here.
    EXPECT_EQ(StoreValue(folder, "SELECT json_extract(record, '$.prestiges') FROM player_growth"), "1");
}

}  // namespace
