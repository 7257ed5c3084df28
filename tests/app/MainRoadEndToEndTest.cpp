// The main road, played from a fresh data folder as a player would play it, in chained runs on
// one folder (tests/app/scripts/main_road_*.txt): the start-up, the character creator, the dream
// from the visions to the waking, the alley, the hall and its sensei, the gym's first lessons, the
// first area's stages up to its last boss and the next area, and the shop. The local backend
// answers as it answers any player; nothing is prepared in its store.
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

const std::vector<std::string> ROAD = {"main_road_1.txt", "main_road_2.txt", "main_road_3.txt"};

// What each part must have played, as the game logs it.
const std::vector<std::vector<std::string>> MILESTONES = {
    {"CharacterCreator: The fighter was created", "IntroStreet: the opening plays",
     "CombatScreen: Setting up stage 1-0-0", "WakeUpInAlleyway Start"},
    {"WakeUpInAlleyway: Credit 7", "Player killed in 1st alleyway stage; advancing stage.",
     "HallSensei: Loading state 3", "GymSensei: Lesson BOXING_BAG_1 passed", "GymSensei UpdateState. Training mode: RUBBER_BALL"},
    {"ExitZoneNew: Leaving through the HALL_TO_COMBAT exit", "CombatScreen: Setting up stage 1-0-5",
     "CombatScreen: Setting up stage 1-1-0", "ExitZoneNew: Leaving through the COMBAT_TO_HALL exit"},
};

TEST(MainRoadEndToEnd, AFreshPlayerPlaysFromTheLogoToTheNextAreaAndTheShopTheSameEveryTime) {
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
            std::int64_t bossKills = -1, zone = -1, area = -1, lesson = -1, senseiState = -1, shopPieces = -1;
            ASSERT_TRUE(backend.WithStore([&](platform::SqliteDatabase& store) {
                platform::SqliteStatement progress =
                    store.Prepare("SELECT boss_kills, current_zone, current_area FROM player_progress");
                ASSERT_TRUE(progress.Step());
                bossKills = progress.ColumnInt(0);
                zone = progress.ColumnInt(1);
                area = progress.ColumnInt(2);
                platform::SqliteStatement growth = store.Prepare(
                    "SELECT json_extract(record, '$.trainingMode'), json_extract(record, '$.senseiState') FROM player_growth");
                ASSERT_TRUE(growth.Step());
                lesson = growth.ColumnInt(0);
                senseiState = growth.ColumnInt(1);
                // The gear the shop sold: priced pieces, beside the free starting outfit, gi and belt.
                platform::SqliteStatement pieces = store.Prepare(
                    "SELECT COUNT(*) FROM player_items WHERE json_extract(record, '$.goldCost') > 10");
                ASSERT_TRUE(pieces.Step());
                shopPieces = pieces.ColumnInt(0);
            }));
            EXPECT_EQ(bossKills, 5) << "the first area's five bosses after the opening's";
            EXPECT_EQ(zone, 1);
            EXPECT_EQ(area, 1) << "moved on to the next area";
            EXPECT_EQ(lesson, 2) << "lesson 2 bought";
            EXPECT_EQ(senseiState, 4) << "the sensei is back in the hall";
            EXPECT_EQ(shopPieces, 1) << "the piece bought in the shop";
        });
}

}  // namespace
