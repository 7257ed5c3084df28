/*
 * Checks how a training bag turns damage into a reaction, experience and a knock-out. The fixture
 * readies the bag of the first lesson, and most tests call TakeAbsoluteDamage with a fixed damage,
 * then read the bag's animation, the player's experience and the master's speech. The last test
 * asks CalculateDamageToMe instead, where the power of both sides counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Time.h"

#include "tests/training/GymFixture.h"

namespace {

using trainingtest::GymTest;

// The bag of lesson 1 at 100 health, with no level in reach.
class PunchingBagTest : public GymTest {
protected:
    PunchingBagTest() {
        player->gymMeta.expTick = 10;
        // Far out of reach, so that no level-up resets the experience and a difference in exp is
        // exactly what the hit paid.
        player->expRequired = 1e9;
        player->exp = 0;
        RunFrames(1);
        master->UpdateState();
        RunFrames(1);
        // With 100 health the damage in the tests equals its percentage of the bag.
        bag->maxHealth = bag->health = 100;
    }
    // The experience of that many training ticks.
    double Ticks(double ticks) const { return player->CalculateExp(engine::Decimal(ticks)); }
};

TEST_F(PunchingBagTest, TheHitsShareOfTheBagsHealthPicksItsReactionAndEveryHitPaysATenthOfATick) {
    const struct {
        float damage;
        // A limit belongs to the stronger reaction: 4.2 is already medium and 14.5 already heavy.
        const char* reaction;
    } cases[] = {{1, "LightHit"}, {4.19f, "LightHit"}, {4.2f, "MediumHit"}, {14.49f, "MediumHit"}, {14.5f, "HeavyHit"}};
    for (const auto& c : cases) {
        bag->health = 100;
        const double before = player->exp;
        bag->TakeAbsoluteDamage(player, c.damage);
        EXPECT_EQ(bag->intendedAnimation, c.reaction) << c.damage;
        EXPECT_DOUBLE_EQ(player->exp - before, Ticks(0.1)) << c.damage;
    }
}

TEST_F(PunchingBagTest, AKnockOutPaysAWholeTickIgnoresHitsWhileDownAndStandsAgainAtFullHealth) {
    const struct {
        float healthBefore, damage;
        bool alsoTheTenth;
    } cases[] = {
        {10, 10, false},  // the blow that ends it: a whole tick only
        {10, 9.5f, true}, // leaves less than 1: the tenth, then the knock-out
    };
    for (const auto& c : cases) {
        bag->health = c.healthBefore;
        player->exp = 0;
        // Without this the second round could be silenced by the pause after the first round's
        // speech, and the count of spoken lines below would prove less.
        master->lastGenericSpeechTime = 0;
        master->said.clear();
        bag->TakeAbsoluteDamage(player, c.damage);
        const double paid = Ticks(1) + (c.alsoTheTenth ? Ticks(0.1) : 0);
        EXPECT_TRUE(bag->isDead) << c.damage;
        EXPECT_DOUBLE_EQ(player->exp, paid) << c.damage;
        EXPECT_EQ(bag->intendedAnimation, "Death");
        EXPECT_FALSE(bag->healthBar->activeSelf());
        const std::size_t spoken = master->said.size();

        RunSeconds(1);
        // Clears the pause again, so that silence after the next hit comes from the bag being
        // down.
        master->lastGenericSpeechTime = 0;
        bag->TakeAbsoluteDamage(player, 5);
        RunFrames(2);
        EXPECT_DOUBLE_EQ(player->exp, paid) << "a hit while down pays nothing";
        EXPECT_EQ(master->said.size(), spoken) << "and is no success";

        // Together with the second above this makes a little over 1.6 seconds, by which time the
        // bag is up again.
        RunSeconds(0.6);
        EXPECT_FALSE(bag->isDead);
        EXPECT_EQ(bag->health, 100);
        EXPECT_EQ(bag->intendedAnimation, "Idle");
        EXPECT_TRUE(bag->healthBar->activeSelf());
    }
}

TEST_F(PunchingBagTest, EveryHitIsASuccessForTheMaster) {
    // A hit without an attacker is still a success. There is no player here to be paid.
    bag->TakeAbsoluteDamage(nullptr, 1);
    RunFrames(2);
    EXPECT_EQ(master->said, (std::vector<std::string>{"one a"}));
}

TEST_F(PunchingBagTest, NeuroPillsRaiseThePlayersDamageOnTheBagOnlyWhileTheyLast) {
    player->gymMeta.startingPowerLevelMax = engine::Decimal(2);
    player->gymMeta.targetPowerLevelMax = engine::Decimal(6);
    player->basePowerLevel = player->powerLevel = engine::Decimal(4);
    bag->basePowerLevel = bag->powerLevel = engine::Decimal(8);
    // 4 against the bag's 8: a fifth of the damage.
    const float plain = bag->CalculateDamageToMe(player, 10);
    EXPECT_FLOAT_EQ(plain, 2);
    // With the pills (6 - 2) x 1.5 = 6 more: 10 against 8, twice the damage.
    player->neuroPillEndTime = static_cast<float>(engine::Time::realtimeSinceStartup()) + 100;
    EXPECT_FLOAT_EQ(bag->CalculateDamageToMe(player, 10), 20);
    EXPECT_EQ(player->powerLevel, engine::Decimal(4)) << "his own power is unchanged";
    player->neuroPillEndTime = 0;
    EXPECT_FLOAT_EQ(bag->CalculateDamageToMe(player, 10), plain);
}

}  // namespace
