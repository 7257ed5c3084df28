/*
 * Checks the hand-over to the meter with plain Character fighters: what a meter takes down when a
 * clinch opens, and what becomes of the fighters when the scene has none.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "fighters/Character.h"
#include "statemachine/StruggleMeter.h"
#include "tests/support/SceneFixture.h"

namespace {

class StruggleMeterClinchTest : public testsupport::SceneTest {
protected:
    Character* MakeFighter(const char* name) { return Make(name)->AddComponent<Character>(); }
};

TEST_F(StruggleMeterClinchTest, TheMeterTakesDownTheClinchItIsAskedToOpen) {
    StruggleMeter* meter = Make("Meter")->AddComponent<StruggleMeter>();
    Character* player = MakeFighter("Player");
    Character* enemy = MakeFighter("Enemy");
    bool finished = false;
    StruggleMeter::Struggle(player, enemy, [&](bool, float) { finished = true; }, 5, false);
    EXPECT_EQ(meter->source.get(), player);
    EXPECT_EQ(meter->target.get(), enemy);
    EXPECT_EQ(meter->maxSeconds, 5);
    EXPECT_FALSE(meter->alwaysFailOnTimeUp);
    ASSERT_TRUE(meter->onFinish);
    EXPECT_FALSE(finished);
    // Called by hand, since no time runs here: opening stores the callback and does not call it.
    meter->onFinish(true, 60);
    EXPECT_TRUE(finished);
}

TEST_F(StruggleMeterClinchTest, WithoutAMeterNoClinchOpens) {
    Character* player = MakeFighter("Player");
    Character* enemy = MakeFighter("Enemy");
    // Marked for the clinch by the blow that asked for it, neither is left waiting in it.
    player->Struggle();
    enemy->Struggle();
    // The callback fails the test if it runs, so the refusal must free both fighters without
    // reporting a result.
    StruggleMeter::Struggle(player, enemy, [](bool, float) { FAIL() << "no meter, no finish"; }, 3, false);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "no meter"), 1);
    EXPECT_FALSE(player->IsStruggleReady());
    EXPECT_FALSE(enemy->IsStruggleReady());
}

}  // namespace
