// Experience, levels and power growth: the level table's next row on both tables (increments with
// their snap, requirement factors), level-ups on the normal track with the revivance track
// following it, the requirements that could never be met and the revivance rows that disagree,
// and how the power follows the base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Decimal.h"
#include "engine/Object.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "fighters/Player.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace {

using engine::Decimal;

// The table's figures go in as text, so that 2000.66 is parsed as a decimal and is not first
// rounded to a binary double. The exact comparisons below rest on that.
Decimal D(const char* text) { return Decimal::Parse(text); }

// LevelUp takes a whole row and returns the next one, so the table is tested without a player or a
// scene. Each case starts from a requirement of 1000, which makes the factor readable in the
// result: 1037 means 1.037.
TEST(PlayerLevelUp, EachRowTakesTheIncrementAndFactorOfItsBasePower) {
    struct Case {
        const char* basePower;
        const char* nextBasePower;
        double nextExpRequired;  // from 1000
        const char* why;
    };
    // The snap works on the fraction of base over increment. At 2000.5 the increment is 2 and
    // 2000.5 / 2 = 1000.25; the share 0.25 x 2 = 0.5 comes off the increment, which leaves 1.5 and
    // lands on 2002. At 2001 the fraction is 0.5 and the full 2 is added. The 0.33 case is below
    // 0.35 as well and still keeps its full 2, so the limit alone does not decide the snap.
    const Case cases[] = {
        {"1", "1.01", 1037, "below 8 the increment is a hundredth of the base; factor below 3"},
        {"7.99", "8.07", 1042, "7.99 x 0.01 = 0.0799; factor below 8.1"},
        {"8", "8.08", 1042, "8 reaches the 0.08 row"},
        {"20", "20.16", 1018, "20 reaches the 0.16 row; factor below 21"},
        {"2001", "2003", 1010.99, "frac 0.5 is not below 0.35: no snap (1.011 x 1000 cut to 2 places)"},
        {"2000.5", "2002", 1010.99, "frac 0.25 snaps the increment to 1.5"},
        {"2000.6", "2002", 1010.99, "frac 0.3 snaps the increment to 1.4"},
        {"2000.66", "2002.66", 1010.99, "frac 0.33 is left alone"},
        {"699999.99", "700799.99", 1028, "just below 700,000: factor 1.028, frac near 1"},
        {"700000", "700800", 1038, "700,000 takes the top factor"},
        {"1000000000000", "1002500000000", 1038, "the top increment"},
        {"0", "0", 1037, "no increment to snap to, and no division by it"},
    };
    for (const Case& c : cases) {
        const Player::LevelMeta next = Player::LevelUp({41, D(c.basePower), 1000});
        EXPECT_EQ(next.level, 42) << c.why;
        EXPECT_EQ(next.basePower, D(c.nextBasePower)) << c.why << ": " << next.basePower.ToString();
        EXPECT_DOUBLE_EQ(next.expRequired, c.nextExpRequired) << c.why;
    }
}

// The player starts with both tracks on the same row and no experience, so a test changes just the
// fields it is about. The rows are set after CloseBuild and are therefore what AddExp finds.
class PlayerLevelsTest : public testsupport::SceneTest {
protected:
    PlayerLevelsTest() {
        player = Make("Player")->AddComponent<Player>();
        canvas = Make("Canvas", &player->transform())->AddComponent<engine::Canvas>();
        player->canvas = canvas;
        // The power gain and the revivance gain get templates that differ in their object name
        // alone. TextsNamed relies on those names to tell which of the two a gain used.
        const auto textTemplate = [](const char* name) {
            return engine::TemplateOf<engine::Text>(
                [name](engine::Scene& s, engine::Transform* parent) {
                    engine::Object* o = s.CreateObject(name, parent);
                    o->AddComponent<engine::Text>();
                    return o;
                },
                name);
        };
        player->powerIncreaseTextTemplate = textTemplate("Power text");
        player->revivanceTextTemplate = textTemplate("Revivance text");
        CloseBuild();
        // Base 1000: increment 1 and factor 1.011 for the next rows.
        player->level = 1;
        // The row holds the table's 400, while the player's own expRequired below is that figure
        // raised by half: 400 x 1.5 = 600. A test that changes one of them has to decide whether
        // the other should follow.
        player->levelMeta = {1, Decimal(1000), 400};
        player->revivance.meta = {1, Decimal(1000), 400};
        player->revivance.bonus = 0;
        player->expRequired = 600;
        player->exp = 0;
        player->basePowerLevel = Decimal(1000);
        player->powerLevel = Decimal(1000);
        // The event belongs to the class and not to this player, and the listener captures the
        // fixture. The id is kept so that the destructor can take the listener off before the
        // fixture is gone.
        expListener = Player::onExpGained.Add([this](double gain) { reported.push_back(gain); });
    }
    ~PlayerLevelsTest() override { Player::onExpGained.Remove(expListener); }

    // Looks at the canvas's direct children only, and reads the Text of each match without a null
    // check; the templates above put a Text on each object they create.
    std::vector<std::string> TextsNamed(const std::string& name) const {
        std::vector<std::string> texts;
        for (engine::Transform* child : canvas->transform().children()) {
            if (child->object().name() == name) texts.push_back(child->object().GetComponent<engine::Text>()->text);
        }
        return texts;
    }

    // As a member, the world exists before the constructor's body adds the player.
    testsupport::TestFighterWorld world;
    Player* player = nullptr;
    engine::Canvas* canvas = nullptr;
    std::vector<double> reported;
    engine::Event<double>::Id expListener = 0;
};

// 1257 - 600 leaves 657 for level 2. Its row is 400 x 1.011 = 404.4, raised to 606.6, which leaves
// 50.4. The next row is 404.4 x 1.011 = 408.8484, cut to 408.84, and 50.4 falls short of its
// 613.26.
TEST_F(PlayerLevelsTest, OneGainCrossesSeveralLevelsAndCarriesTheRemainder) {
    // 600 + 606.6 + 50.4: each level takes the requirement current at its step.
    player->AddExp(1257);
    // The gain is reported once and whole, not once per level crossed.
    EXPECT_EQ(reported, std::vector<double>{1257});
    EXPECT_EQ(player->level, 3);
    EXPECT_EQ(player->levelMeta.level, 3);
    EXPECT_EQ(player->levelMeta.basePower, Decimal(1002));
    EXPECT_DOUBLE_EQ(player->levelMeta.expRequired, 408.84);
    EXPECT_DOUBLE_EQ(player->exp, 50.4);
    // The table's 408.84, raised by half.
    EXPECT_DOUBLE_EQ(player->expRequired, 613.26);
    EXPECT_EQ(player->revivance.meta.level, 3);
    EXPECT_EQ(player->basePowerLevel, Decimal(1002));
    EXPECT_EQ(player->powerLevel, Decimal(1002));
    // One text carries the sum of both levels' gains, 1002 - 1000, rather than two texts of +1.
    EXPECT_EQ(TextsNamed("Power text"), std::vector<std::string>{"+2 POWER"});
}

TEST_F(PlayerLevelsTest, AGainShortOfTheRequirementLevelsNothing) {
    player->AddExp(599);
    EXPECT_EQ(player->level, 1);
    EXPECT_DOUBLE_EQ(player->exp, 599);
    EXPECT_DOUBLE_EQ(player->expRequired, 600);
    EXPECT_EQ(player->basePowerLevel, Decimal(1000));
    EXPECT_TRUE(TextsNamed("Power text").empty());
}

// The 600 already required is left as it was, so the gain still completes this level; the percent
// enters with the next requirement: 1516.49 less 10 % is 1364.84.
TEST_F(PlayerLevelsTest, TheScrollsLowerEveryNewRequirementByTheirPercent) {
    player->levelMeta.expRequired = 1000;  // the next row needs 1010.99, raised to 1516.49 (rounded)
    player->bonusData.expRequiredPercent = 10;
    player->AddExp(600);
    EXPECT_DOUBLE_EQ(player->expRequired, 1364.84);
}

// The revivance level aimed at is the normal level plus the bonus: 2 + 3 = 5, one row on from 4.
// The shown level and the base power are taken from that row, not from the normal track's.
TEST_F(PlayerLevelsTest, TheRevivanceTrackStaysItsBonusAheadAndItsGainMovesThePower) {
    player->revivance.bonus = 3;
    player->revivance.meta = {4, Decimal(1003), 400};
    player->level = 4;
    player->basePowerLevel = Decimal(1003);
    player->powerLevel = Decimal(1003);
    player->AddExp(600);
    EXPECT_EQ(player->levelMeta.level, 2);
    EXPECT_EQ(player->revivance.meta.level, 5);
    EXPECT_EQ(player->revivance.meta.basePower, Decimal(1004));
    EXPECT_EQ(player->level, 5);
    EXPECT_EQ(player->basePowerLevel, Decimal(1004));
}

TEST_F(PlayerLevelsTest, AFullPowerUpStaysFullAndALowerFormKeepsItsDistance) {
    // Powering up doubles the base here.
    world.maxPowerExcludingSoulFist = [this] { return player->basePowerLevel * Decimal(2); };
    struct Case {
        const char* power;
        const char* after;
    };
    // The base gains 1. At 2000 the power equals the old maximum and goes to the new one, 2002. At
    // 1500 it is 500 above the base and moves to 1501, which keeps the 500.
    const Case cases[] = {{"2000", "2002"}, {"1500", "1501"}, {"1000", "1001"}};
    for (const Case& c : cases) {
        player->level = 1;
        player->levelMeta = {1, Decimal(1000), 400};
        player->revivance.meta = {1, Decimal(1000), 400};
        player->exp = 0;
        player->expRequired = 600;
        player->basePowerLevel = Decimal(1000);
        player->powerLevel = D(c.power);
        player->AddExp(600);
        EXPECT_EQ(player->basePowerLevel, Decimal(1001)) << c.power;
        EXPECT_EQ(player->powerLevel, D(c.after)) << c.power;
    }
}

TEST_F(PlayerLevelsTest, WithoutARequirementNoLevelIsTakenAndTheGainStillCounts) {
    // Before check-in, or a server row of 0: the loop would never end.
    player->expRequired = 0;
    player->AddExp(5);
    EXPECT_DOUBLE_EQ(player->exp, 5);
    EXPECT_EQ(player->level, 1);
    EXPECT_EQ(player->levelMeta.level, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "No level-up while the experience required is"));
}

// Without the rows that PlayerLevelsTest fills in, so that the values a fresh player is built with
// are the ones under test.
class PlayerBeforeCheckInTest : public testsupport::SceneTest {};

TEST_F(PlayerBeforeCheckInTest, AGainLeavesTheEmptyRowsAsTheyAre) {
    // A fresh player needs nothing until the server's record says what the next level needs.
    Player* player = Make("Player")->AddComponent<Player>();
    CloseBuild();
    EXPECT_DOUBLE_EQ(player->expRequired, 0);
    player->AddExp(250);
    EXPECT_DOUBLE_EQ(player->exp, 250);
    EXPECT_EQ(player->level, 0);
    EXPECT_EQ(player->levelMeta.level, 0);
    EXPECT_DOUBLE_EQ(player->levelMeta.expRequired, 0);
    EXPECT_EQ(player->revivance.meta.level, 0);
    EXPECT_EQ(player->basePowerLevel, player->revivance.meta.basePower);
}

// The player's own 600 is still in force for the first level, so 1000 - 600 = 400 remains. The new
// requirement comes from the zero row and is 0, which ends the check; the second gain is only
// added, 400 + 1000.
TEST_F(PlayerLevelsTest, ARowWhoseNextRequirementIsZeroStopsAfterOneLevel) {
    player->levelMeta.expRequired = 0;
    player->AddExp(1000);
    EXPECT_EQ(player->level, 2);
    EXPECT_DOUBLE_EQ(player->expRequired, 0);
    EXPECT_DOUBLE_EQ(player->exp, 400);
    player->AddExp(1000);
    EXPECT_EQ(player->level, 2);
    EXPECT_DOUBLE_EQ(player->exp, 1400);
}

TEST_F(PlayerLevelsTest, ARequirementThatNeverGrowsStopsAtTheCap) {
    // 0.01 x 1.011 cuts back to 0.01 on every row: the requirement stays 0.02 for ever.
    player->levelMeta.expRequired = 0.01;
    player->expRequired = 0.02;
    // At 0.02 a level this gain would pay for 50 million levels, so the cap is what ends the
    // check. The experience not used up stays with the player.
    player->AddExp(1'000'000);
    EXPECT_EQ(player->levelMeta.level, 1 + Player::MAX_LEVEL_UPS_PER_CHECK);
    EXPECT_EQ(player->level, 1 + Player::MAX_LEVEL_UPS_PER_CHECK);
    EXPECT_GT(player->exp, player->expRequired);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "level-ups in one check"));
}

// The normal track reaches 2, so with the bonus of 1 the revivance track goes to 3, still below
// the shown 10. Rows, experience and requirement move on, while the shown level and the power must
// not drop to the row's.
TEST_F(PlayerLevelsTest, BothRowsAreStoredWhenTheRevivanceTrackEndsBelowTheShownLevel) {
    // The server's rows disagree: the shown level is ahead of the revivance row.
    player->level = 10;
    player->revivance.bonus = 1;
    player->revivance.meta = {2, Decimal(1001), 400};
    player->basePowerLevel = Decimal(1010);
    player->powerLevel = Decimal(1010);
    player->AddExp(600);
    EXPECT_EQ(player->levelMeta.level, 2);
    EXPECT_EQ(player->revivance.meta.level, 3);
    EXPECT_DOUBLE_EQ(player->exp, 0);
    EXPECT_DOUBLE_EQ(player->expRequired, 606.6);
    // No level shown and no power for it.
    EXPECT_EQ(player->level, 10);
    EXPECT_EQ(player->basePowerLevel, Decimal(1010));
    EXPECT_TRUE(TextsNamed("Power text").empty());
}

TEST_F(PlayerLevelsTest, TrainingTicksPayTheLessonsExpWithTheFlatBonusAndTheFactors) {
    player->gymMeta.expTick = 2;
    player->expFlatBonus = 1;
    // (2 + 1) x 3 ticks x the bonus offers' 1.5.
    EXPECT_DOUBLE_EQ(player->CalculateExp(Decimal(3)), 13.5);
    // The single entry reported also shows that CalculateExp, called just before, works out the
    // amount without granting it.
    player->AddTrainingTicks(Decimal(3));
    EXPECT_EQ(reported, std::vector<double>{13.5});
    EXPECT_DOUBLE_EQ(player->exp, 13.5);
}

TEST_F(PlayerLevelsTest, ARevivanceGainRisesFromItsOwnText) {
    player->DoRevivancePowerGain(Decimal(1500));
    EXPECT_EQ(TextsNamed("Revivance text"), std::vector<std::string>{"+1,500 POWER"});
    EXPECT_TRUE(TextsNamed("Power text").empty());
}

}  // namespace
