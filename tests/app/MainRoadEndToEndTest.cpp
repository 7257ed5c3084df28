// The main road, played from a fresh data folder as a player would play it, in chained runs on
// one folder (tests/app/scripts/main_road_*.txt): the start-up, the character creator, the dream
// from the visions to the waking, the alley, the hall and its sensei, the gym's first lessons, the
// first area's stages up to its last boss and the next area, the shop, the companion and his
// meditation rug, a meditation and the new run's first stage. The local backend answers as it
// answers any player; nothing is prepared in its store.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/LocalBackend.h"
#include "platform/Sqlite.h"
#include "tests/app/ScriptRuns.h"
#include "tests/support/TempFolder.h"

namespace {

using scriptruns::Has;

const std::vector<std::string> ROAD = {"main_road_1.txt", "main_road_2.txt", "main_road_3.txt", "main_road_4.txt"};

// What each part must have played, as the game logs it.
const std::vector<std::vector<std::string>> MILESTONES = {
    {"CharacterCreator: The fighter was created", "IntroStreet: the opening plays",
     "CombatScreen: Setting up stage 1-0-0", "WakeUpInAlleyway Start"},
    {"WakeUpInAlleyway: Credit 7", "Player killed in 1st alleyway stage; advancing stage.",
     "HallSensei: Loading state 3", "GymSensei: Lesson BOXING_BAG_1 passed", "GymSensei UpdateState. Training mode: RUBBER_BALL"},
    {"ExitZoneNew: Leaving through the HALL_TO_COMBAT exit", "CombatScreen: Setting up stage 1-0-5",
     "CombatScreen: Setting up stage 1-1-0", "ExitZoneNew: Leaving through the COMBAT_TO_HALL exit"},
    {"Rira: MET_RIRA stored", "MeditationRug: Meditated; nuggets of wisdom now 5",
     "ExitZoneNew: Leaving through the HALL_TO_COMBAT exit", "CombatScreen: Setting up stage 1-0-0"},
};

TEST(MainRoadEndToEnd, AFreshPlayerPlaysFromTheLogoToASecondRunAfterAMeditationTheSameEveryTime) {
    scriptruns::ExpectTheSameRoadEveryTime(
        ROAD, 2,
        [](std::size_t part, const std::string& output) {
            for (const std::string& milestone : MILESTONES[part]) {
                EXPECT_TRUE(Has(output, milestone)) << ROAD[part] << " never got to: " << milestone << "\n" << output;
            }
            EXPECT_FALSE(Has(output, "[error]")) << ROAD[part] << ":\n" << output;
        },
        [](const testsupport::TempFolder& folder) {
            platform::LocalBackend backend((folder / "backend.sqlite3").string());
            std::int64_t bossKills = -1, zone = -1, area = -1, stage = -1, prestiges = -1, lesson = -1, highestLesson = -1,
                         shopPieces = -1;
            double nuggets = -1;
            std::string flags;
            ASSERT_TRUE(backend.WithStore([&](platform::SqliteDatabase& store) {
                platform::SqliteStatement progress =
                    store.Prepare("SELECT boss_kills, current_zone, current_area, current_stage FROM player_progress");
                ASSERT_TRUE(progress.Step());
                bossKills = progress.ColumnInt(0);
                zone = progress.ColumnInt(1);
                area = progress.ColumnInt(2);
                stage = progress.ColumnInt(3);
                platform::SqliteStatement growth =
                    store.Prepare("SELECT json_extract(record, '$.prestiges'), json_extract(record, '$.trainingMode'), "
                                  "json_extract(record, '$.highestTrainingModeStarted') FROM player_growth");
                ASSERT_TRUE(growth.Step());
                prestiges = growth.ColumnInt(0);
                lesson = growth.ColumnInt(1);
                highestLesson = growth.ColumnInt(2);
                platform::SqliteStatement meta =
                    store.Prepare("SELECT json_extract(state, '$.nuggets'), json_extract(state, '$.flags') FROM player_meta");
                ASSERT_TRUE(meta.Step());
                nuggets = meta.ColumnDouble(0);
                flags = meta.ColumnText(1);
                // The gear the shop sold: priced pieces, beside the free starting outfit, gi and belt.
                platform::SqliteStatement pieces = store.Prepare(
                    "SELECT COUNT(*) FROM player_items WHERE json_extract(record, '$.goldCost') > 10");
                ASSERT_TRUE(pieces.Step());
                shopPieces = pieces.ColumnInt(0);
            }));
            EXPECT_EQ(bossKills, 5) << "the first area's five bosses after the opening's";
            EXPECT_EQ(prestiges, 1) << "the meditation";
            EXPECT_EQ(nuggets, 5) << "the five bosses' wisdom, turned into nuggets";
            EXPECT_NE(flags.find("102"), std::string::npos) << "the rug bought: " << flags;
            EXPECT_EQ(lesson, 1) << "a new run starts the gym over";
            EXPECT_EQ(highestLesson, 2) << "but keeps the furthest lesson started";
            EXPECT_EQ(shopPieces, 1) << "the piece bought in the shop stays his";
            EXPECT_EQ(zone, 1);
            EXPECT_EQ(area, 0);
            EXPECT_EQ(stage, 0) << "the new run's first stage";
        });
}

}  // namespace
