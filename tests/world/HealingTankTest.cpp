/*
 * Docks a player with a real body and a combat state machine in the healing tank and takes him out
 * again, checking the state he is in each time. The fixture builds player and tank, and the test
 * calls Dock twice, since the second call undocks.
 */
#include <gtest/gtest.h>

#include "statemachine/BodyFrames.h"
#include "statemachine/ControlledPlayer.h"
#include "tests/support/SceneFixture.h"
#include "world/HealingTank.h"

namespace {

class HealingTankTest : public testsupport::SceneTest {
protected:
    HealingTankTest() {
        engine::Object* body = Make("Player");
        player = body->AddComponent<ControlledPlayer>();
        BodyFrames::BuildBody(scene, *body, BodyFrames::PLAYER_OUTFIT, 100);
        tank = Make("Healing tank")->AddComponent<HealingTank>();
        RunFrames(1);
    }

    ControlledPlayer* player = nullptr;
    HealingTank* tank = nullptr;
};

TEST_F(HealingTankTest, DockedThePlayerFloatsInTheTankAndUndockedHeWalksAgain) {
    player->CreateCombatStateMachine();
    RunFrames(1);
    tank->Dock(true, false);
    // The state name is read a frame after docking, once the machine has run.
    RunFrames(1);
    EXPECT_TRUE(HealingTank::IsDocked());
    EXPECT_TRUE(tank->lastBroughtAfterDeath);
    EXPECT_EQ(player->GetStateName(), "HealingState");
    tank->Dock(false, false);
    RunFrames(1);
    EXPECT_FALSE(HealingTank::IsDocked());
    EXPECT_EQ(player->GetStateName(), "IdleState");
    // Undocked, he can walk again, but his controls are limited to movement.
    EXPECT_EQ(player->controlScheme, Player::ControlScheme::MOVEMENT_ONLY);
}

}  // namespace
