// The bestiary's bonus multipliers: the device level's factor, with and without the exponent
// scroll, the bonus percent of each kind, the scrolls' factors and the overcharge.
#include <gtest/gtest.h>

#include <string>

#include "engine/Time.h"
#include "fighters/Player.h"
#include "progression/BeastmasterHelper.h"
#include "tests/support/SceneFixture.h"

namespace {

using BonusType = BeastmasterHelper::BonusType;

// The multipliers are worked out from the player's fields alone, so this fixture needs neither a
// login nor a server: the tests set levels, percents and scrolls and read the factor back.
class BeastmasterMultiplierTest : public testsupport::SceneTest {
protected:
    BeastmasterMultiplierTest() {
        player = Make("Player")->AddComponent<Player>();
        bestiary = Make("Bestiary")->AddComponent<BeastmasterHelper>();
        CloseBuild();
    }
    float RealNow() const { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

    Player* player = nullptr;
    BeastmasterHelper* bestiary = nullptr;
};

// The factor is 1.04 to the power of the levels after the first, bought but unconfirmed ones
// included: level 3 gives 1.04 squared, 1.0816, and so does level 2 with one more bought. Level 0
// stays at 1.
TEST_F(BeastmasterMultiplierTest, TheDeviceLevelGrowsTheFactorByFourPercentALevelAfterTheFirst) {
    const struct {
        int level;
        int unapplied;
        // A percentage added to the growth per level: 50 turns 4 % into 6 %.
        float exponentPercent;
        double factor;
    } rows[] = {
        {0, 0, 0, 1},
        {0, 5, 0, 1},        // no device yet, whatever is bought
        {1, 0, 0, 1},
        {3, 0, 0, 1.0816},
        {2, 1, 0, 1.0816},   // a level bought but not confirmed counts
        {3, 0, 1, 1.0816},   // the scroll counts only above 1
        {3, 0, 50, 1.1236},  // 1 + 1.5 x 0.04 = 1.06, squared
        {11, 0, 0, 1.48024},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "level " << r.level << " + " << r.unapplied << ", scroll "
                                        << r.exponentPercent);
        player->beastmaster.level = r.level;
        player->bonusData.beastmasterExponentPercent = r.exponentPercent;
        // Ten steps at level 11 make 1.480244..., which would not equal the table's 1.48024 unless
        // the result were rounded to five places.
        EXPECT_DOUBLE_EQ(bestiary->GetUpgradeMulti(r.unapplied).core, r.factor);
    }
}

TEST_F(BeastmasterMultiplierTest, EachKindTakesItsOwnPercentAndScrollAndTheOverchargeQuadruplesTheBonus) {
    player->beastmaster.level = 3;  // factor 1.0816
    // Percents, taken of the device's factor: 10 % of 1.0816 is 0.10816, and 25 % is 0.2704.
    player->beastmaster.expBonus = 10;
    player->beastmaster.goldBonus = 25;
    player->beastmaster.wisdomBonus = 0;
    // Unlike the exponent's percentage, this is used as a plain factor on the bonus.
    player->bonusData.beastmasterExpPercent = 1.5;
    player->bonusData.beastmasterGoldPercent = 0.5;  // not above 1: no scroll factor
    player->bonusData.beastmasterNuggetsPercent = 3;

    EXPECT_DOUBLE_EQ(bestiary->GetMultiplier(BonusType::EXP, 0).core, 1.16224);  // 1 + 0.10816 x 1.5
    // The overload with the extra flag; false leaves the scroll out, so the plain 0.10816 remains.
    EXPECT_DOUBLE_EQ(bestiary->GetMultiplier(BonusType::EXP, false, 0).core, 1.10816);
    EXPECT_DOUBLE_EQ(bestiary->GetMultiplier(BonusType::GOLD, 0).core, 1.2704);
    EXPECT_EQ(bestiary->GetMultiplier(BonusType::WISDOM, 0).core, 1) << "no percent: exactly 1";

    // The overcharge multiplies the bonus and not the whole factor: 4 x 0.16224 = 0.64896 for exp,
    // 4 x 0.2704 = 1.0816 for gold, each added to 1.
    player->overchargeEndTime = RealNow() + 600;
    ASSERT_TRUE(bestiary->IsOverchargeActive());
    EXPECT_DOUBLE_EQ(bestiary->GetMultiplier(BonusType::EXP, 0).core, 1.64896);
    EXPECT_DOUBLE_EQ(bestiary->GetMultiplier(BonusType::GOLD, 0).core, 2.0816);
    EXPECT_EQ(bestiary->GetMultiplier(BonusType::WISDOM, 0).core, 1) << "overcharged, still exactly 1";

    // The quadrupling ends with the end time itself; the cooldown after it has no effect on the
    // factor.
    player->overchargeEndTime = RealNow() - 1;
    EXPECT_FALSE(bestiary->IsOverchargeActive());
    EXPECT_DOUBLE_EQ(bestiary->GetMultiplier(BonusType::GOLD, 0).core, 1.2704);
}

TEST_F(BeastmasterMultiplierTest, EveryStepIsRoundedToFivePlaces) {
    // 1.04^6 = 1.265319018..., kept as 1.26532; 7 % of it is 0.0885724, kept as 0.08857.
    player->beastmaster.level = 7;
    player->beastmaster.expBonus = 7;
    EXPECT_DOUBLE_EQ(bestiary->GetUpgradeMulti(0).core, 1.26532);
    EXPECT_DOUBLE_EQ(bestiary->GetMultiplier(BonusType::EXP, 0).core, 1.08857);
}

}  // namespace
