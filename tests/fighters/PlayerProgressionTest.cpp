// The player's progression record: a new player's defaults, the achievement-point total, the
// flags' integer table, and the exp, gold and wisdom multipliers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Time.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace {

// A player and a fighter world but no server client, which the flat gold test depends on until it
// adds one itself.
class PlayerProgressionTest : public testsupport::SceneTest {
protected:
    PlayerProgressionTest() {
        player = Make("Player")->AddComponent<Player>();
        CloseBuild();
    }
    // The pills' end times are set on the real-time clock, unlike the shadowboxing gate in
    // PlayerRecordsTest, which is compared with game time.
    float RealNow() const { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

    testsupport::TestFighterWorld world;
    Player* player = nullptr;
};

TEST_F(PlayerProgressionTest, ANewPlayerHasTheRecordsDefaultsAndEmptyRecordsRatherThanNone) {
    EXPECT_EQ(player->shadowboxCombosRequired, 12);
    EXPECT_EQ(player->highestTrainingModeStarted, 1);
    EXPECT_EQ(player->highestBasePower, engine::Decimal(1));
    EXPECT_EQ(player->goldFlatBonus.core, 0);
    EXPECT_EQ(player->rank, Player::UNRANKED);
    EXPECT_TRUE(player->inventory.empty());
    EXPECT_TRUE(player->consumables.empty());
    EXPECT_TRUE(player->warnings.empty());
    EXPECT_TRUE(player->activeInteractiveZones.empty());
    EXPECT_TRUE(player->zoneCompletion.empty());
    EXPECT_FALSE(player->uncollectedEquipment);
    // Code that runs before check-in meets empty records, never a missing one.
    ASSERT_TRUE(player->collections.has_value());
    EXPECT_TRUE(player->collections->collectibles.empty());
    EXPECT_EQ(player->collections->expBonus.core, 0);
    EXPECT_EQ(player->achievements.GetTotalAp(), 0);
    EXPECT_EQ(player->revivance.bonus, 0);
}

// The total is the plain sum of the five fields. In the last case 1 + 10 + 100 + 1000 + 10000 =
// 11111; without the gold points it would read 11011, and with them counted twice 11211.
TEST_F(PlayerProgressionTest, TotalAchievementPointsCountUnspentAndSpentPointsAlike) {
    struct Case {
        int available, exp, gold, unrealised, realised, total;
    };
    // Each field in its own decimal place, so a field left out or counted twice shows.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {7, 0, 0, 0, 0, 7},
        {0, 0, 0, 0, 3, 3},
        {1, 10, 100, 1000, 10000, 11111},
    };
    for (const Case& c : cases) {
        Player::Achievements a;
        a.availablePoints = c.available;
        a.expPoints = c.exp;
        a.goldPoints = c.gold;
        a.unrealisedWisdomPoints = c.unrealised;
        a.realisedWisdomPoints = c.realised;
        EXPECT_EQ(a.GetTotalAp(), c.total) << c.available << " " << c.exp << " " << c.gold;
    }
}

TEST(PlayerFlag, EveryMemberTravelsAsItsIntegerAndOtherNumbersAreNoFlag) {
    using F = Player::Flag;
    // Checked in both directions below: the member's own integer, and the member that
    // FlagFromValue finds for that integer. Renumbering a member fails here, and a new member
    // needs a row of its own to be covered.
    const std::pair<int, F> table[] = {
        {1, F::HIDE_FROM_LEADERBOARD},       {2, F::MET_RIRA},
        {3, F::UNLOCKED_POWER_NAP},          {4, F::INTRO_SWAP},
        {5, F::UNDONE_INTRO_SWAP},           {100, F::BOUGHT_AUTO_TAPPER},
        {101, F::BOUGHT_ACHIEVEMENTS},       {102, F::BOUGHT_MEDITATION_RUG},
        {103, F::BOUGHT_OFFLINE_GOLD},       {104, F::BOUGHT_LOADOUT_BUTTON},
        {105, F::BOUGHT_DASH_START},         {106, F::BOUGHT_OFFLINE_PP},
        {107, F::BOUGHT_SEWER_START},        {108, F::BOUGHT_OFFLINE_TRAINING},
        {109, F::BOUGHT_EASIER_FLOW},        {110, F::BOUGHT_METAFESTATION_ONE},
        {111, F::BOUGHT_FOREST_START},       {112, F::BOUGHT_FASHION_SENSE},
        {113, F::BOUGHT_AN_ACHIEVEMENT},     {114, F::BOUGHT_STARTING_GOLD},
        {115, F::BOUGHT_BLAST_PENETRARTION}, {116, F::BOUGHT_WORLD_MAP_START},
        {201, F::BOUGHT_WFM_UNLOCKED},       {202, F::BOUGHT_GUT_UNLOCKED},
        {203, F::BOUGHT_FANG_UNLOCKED},      {204, F::BOUGHT_SHADOW_UNLOCKED},
        {205, F::BOUGHT_METAFESTATION_TWO},  {206, F::BOUGHT_METAFESTATION_THREE},
        {207, F::BOUGHT_METAFESTATION_FOUR},
    };
    for (const auto& [value, flag] : table) {
        EXPECT_EQ(static_cast<int>(flag), value);
        EXPECT_EQ(Player::FlagFromValue(value), flag) << value;
    }
    // The values lie around and between the runs 1 to 5, 100 to 116 and 201 to 207. 6, 117 and 208
    // directly follow a run, so a member added at one of them has to move from this list to the
    // table.
    for (int value : {-1, 0, 6, 50, 99, 117, 150, 200, 208, 300}) {
        EXPECT_FALSE(Player::FlagFromValue(value).has_value()) << value;
    }
}

// One setup and the totals it should give. The setup is a std::function because the last case
// captures the fixture to reach its world.
struct MultiCase {
    const char* name;
    std::function<void(Player&, float realNow)> set;
    double exp, baseGold, wisdomWithInvigoration, wisdomWithout;
};

// Each case changes few inputs and expects the other totals to stay put, so a bonus that leaks
// into a stat it does not belong to shows as well as one that is missing. The 1.5 in the exp and
// gold figures is the bonus offers' factor; wisdom has no such share and starts from 1.
TEST_F(PlayerProgressionTest, EachBonusEntersItsTotalsAsItsFactor) {
    const MultiCase cases[] = {
        {"nothing: the bonus offers' factor alone", [](Player&, float) {}, 1.5, 1.5, 1, 1},
        {"exp and neuro pills running",
         [](Player& p, float now) {
             // Together the two pills triple the experience, 1.5 x 3 = 4.5, and leave gold and
             // wisdom alone.
             p.xpUpEndTime = now + 100;
             p.neuroPillEndTime = now + 100;
         },
         4.5, 1.5, 1, 1},
        {"pills that ended",
         [](Player& p, float now) {
             // An end time that has passed counts the same as one that was never set.
             p.xpUpEndTime = now - 1;
             p.neuroPillEndTime = now - 1;
         },
         1.5, 1.5, 1, 1},
        {"scroll factors are plain factors",
         [](Player& p, float) {
             // 1.2 multiplies as it stands, 1.5 x 1.2 = 1.8, despite the field's name. The
             // collection bonuses in the next case are real percentages, where 10 means 1.1.
             p.bonusData.expPercent = 1.2;
             p.bonusData.goldPercent = 1.2;
             p.bonusData.nuggetsPercent = 2;
         },
         1.8, 1.8, 2, 2},
        {"collections 10 %", [](Player& p, float) {
             p.collections->expBonus = 10;
             p.collections->goldBonus = 20;
         },
         1.65, 1.8, 1, 1},
        {"collections 10 % doubled by the scrolls",
         [](Player& p, float) {
             // The scrolls' factor works on the percentage, not on the total: 10 % x 2 = 20 %, so
             // 1.5 x 1.2 = 1.8. Multiplying the total would give 3.3.
             p.collections->expBonus = 10;
             p.bonusData.collectionsBonusPercentage = 2;
         },
         1.8, 1.5, 1, 1},
        {"a collections factor with no collection bonus",
         [](Player& p, float) { p.bonusData.collectionsBonusPercentage = 2; }, 1.5, 1.5, 1, 1},
        {"spent points, each on its own stat",
         [](Player& p, float) {
             // A point adds one percent to its stat: 10 give 1.1 for experience, 25 give 1.25 for
             // gold and 50 give 1.5 for wisdom. The two 99s belong to fields that enter none of
             // these totals.
             p.achievements.expPoints = 10;
             p.achievements.goldPoints = 25;
             p.achievements.unrealisedWisdomPoints = 50;
             p.achievements.realisedWisdomPoints = 99;
             p.achievements.availablePoints = 99;
         },
         1.65, 1.875, 1.5, 1.5},
        {"books: three of experience, two of wisdom",
         [](Player& p, float) {
             // Books compound instead of adding up: 1.2 x 1.2 x 1.2 = 1.728 for three and 1.44 for
             // two.
             p.expBooksBought = 3;
             p.wisBooksBought = 2;
         },
         1.5 * 1.728, 1.5, 1.44, 1.44},
        {"invigoration 2", [](Player& p, float) { p.invigoration = 2; }, 1.5, 1.5, 1.6384, 1},
        {"the bestiary's factor of each kind",
         [this](Player&, float) {
             // Three different factors, so that one applied to the wrong stat cannot pass. They
             // sit in the world and not in the player, which is why the loop resets them
             // separately.
             world.expMultiplier = 2;
             world.goldMultiplier = 3;
             world.wisdomMultiplier = 5;
         },
         3, 4.5, 5, 5},
    };
    for (const MultiCase& c : cases) {
        Player& p = *player;
        // The same player serves all the cases, so whatever any setup touches goes back to its
        // starting value first. A new case that sets another field needs a reset here too.
        p.xpUpEndTime = p.neuroPillEndTime = 0;
        p.bonusData = {};
        p.collections.emplace();
        p.achievements = {};
        p.expBooksBought = p.wisBooksBought = p.invigoration = 0;
        world.expMultiplier = world.goldMultiplier = world.wisdomMultiplier = 1;
        c.set(p, RealNow());
        // Some factors are floats widened to double, so exact equality would fail. The margin
        // scales with the expected value for experience and gold and is fixed for wisdom.
        EXPECT_NEAR(p.GetTotalExpMulti(), c.exp, 1e-6 * c.exp) << c.name;
        EXPECT_NEAR(p.GetBaseGoldMulti(), c.baseGold, 1e-6 * c.baseGold) << c.name;
        EXPECT_NEAR(p.GetTotalUnrealisedWisdomMulti(true), c.wisdomWithInvigoration, 1e-6) << c.name;
        EXPECT_NEAR(p.GetTotalUnrealisedWisdomMulti(false), c.wisdomWithout, 1e-6) << c.name;
        // This has to hold with no offer set up, since the expected exp and gold figures count on
        // its 1.5.
        EXPECT_TRUE(p.IsAdBonusActive()) << c.name;
    }
}

TEST_F(PlayerProgressionTest, TheSinglePrecisionFactorsKeepTheirFloatValues) {
    // 25 points are 1 + 25/100. 1.25 has an exact float value, so equality is a fair test.
    EXPECT_EQ(player->GetAchievementMultiplier(25), 1.25f);
    EXPECT_EQ(player->GetAchievementMultiplier(0), 1.0f);
    // The book factor is the float 1.2 widened, not the double 1.2.
    EXPECT_EQ(player->GetSkillBookMulti(1), static_cast<double>(1.2f));
    EXPECT_EQ(player->GetSkillBookMulti(0), 1.0);
    player->invigoration = 3;
    // With two floats std::pow returns a float, which is widened only afterwards. Raising the
    // double 1.28 instead would differ in the last digits and fail this exact comparison.
    EXPECT_EQ(player->GetTotalUnrealisedWisdomMulti(true), static_cast<double>(std::pow(1.28f, 3.0f)));
}

// A percent of 0 means no factor at all, not a gold of nothing. The argument picks the kind: true
// takes the boss factor, false the enemy one, and with both set neither reaches the other's total.
TEST_F(PlayerProgressionTest, BossAndEnemyGoldFactorsEachApplyOnlyToTheirOwnKind) {
    struct Case {
        double enemyPercent, bossPercent, enemyTotal, bossTotal;
    };
    const Case cases[] = {
        {0, 0, 1.5, 1.5},
        {2, 0, 3, 1.5},
        {0, 3, 1.5, 4.5},
        {2, 3, 3, 4.5},
    };
    for (const Case& c : cases) {
        player->bonusData.enemyGoldPercent = c.enemyPercent;
        player->bonusData.bossGoldPercent = c.bossPercent;
        EXPECT_DOUBLE_EQ(player->GetTotalGoldMulti(false), c.enemyTotal) << c.enemyPercent << " " << c.bossPercent;
        EXPECT_DOUBLE_EQ(player->GetTotalGoldMulti(true), c.bossTotal) << c.enemyPercent << " " << c.bossPercent;
    }
}

TEST_F(PlayerProgressionTest, FlatBonusesAddGearAndScrollsAndTheStageAdjustedGearGoldWhenAllowed) {
    player->expFlatBonus = 2;
    player->bonusData.expFlat = 3;
    EXPECT_DOUBLE_EQ(player->GetTotalFlatExpBonus(), 5);

    player->goldFlatBonus = 10;
    player->bonusData.goldFlat = 1;
    EXPECT_EQ(player->GetTotalFlatGoldBonus(false).core, 11);
    EXPECT_EQ(player->GetTotalFlatGoldBonus(true).core, 11) << "without a server client the gear's own bonus";
    Make("Server")->AddComponent<CloudHelper>();
    CloudHelper::adjustedGearGoldBonusForStage = 4;
    // The stage-adjusted bonus replaces the gear's own 10 and is not added to it: 4 + 1 from the
    // scrolls. With false the gear's 10 still counts, client or not.
    EXPECT_EQ(player->GetTotalFlatGoldBonus(true).core, 5);
    EXPECT_EQ(player->GetTotalFlatGoldBonus(false).core, 11);
}

// Health keeps its half, 50 of 100 becoming 60 of 120, and ki stays full, 100 of 100 becoming 150
// of 150. The current values are scaled along with the maxima, so new bonuses neither hurt nor
// heal in proportion.
TEST_F(PlayerProgressionTest, SettingTheBonusDataResizesHealthAndKiKeepingTheirShares) {
    player->maxHealth = 100;
    player->health = 50;
    player->maxKi = 100;
    player->ki = 100;
    RelicBonusData data;
    data.healthBonusPercent = 20;
    data.kiBonusPercent = 50;
    data.expPercent = 1.5;
    player->SetBonusData(data);
    EXPECT_EQ(player->GetBonusData().expPercent.core, 1.5);
    EXPECT_FLOAT_EQ(player->maxHealth, 120);
    EXPECT_FLOAT_EQ(player->health, 60);
    EXPECT_FLOAT_EQ(player->maxKi, 150);
    EXPECT_FLOAT_EQ(player->ki, 150);
}

}  // namespace
