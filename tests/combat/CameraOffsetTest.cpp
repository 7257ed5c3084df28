/*
 * Checks that undoing the camera's vertical offset takes off the follower's target only the height
 * by which the player stands above the stage's default, leaving x and z alone.
 */
#include <gtest/gtest.h>

#include "combat/CombatScreen.h"
#include "shell/Parallax.h"
#include "tests/shell/ShellFixture.h"

namespace {

class CameraOffsetTest : public shelltest::ShellTest {};

TEST_F(CameraOffsetTest, APlayerMovedOffTheStagesHeightTakesHisPartOfTheCameraOffsetBack) {
    auto* combat = Make("Combat screen")->AddComponent<CombatScreen>();
    RunFrames(1);
    ASSERT_EQ(Game::instance->GetParallax(), follower);
    follower->targetOffset = {1, 5, -10};
    combat->UndoCameraYOffset(CombatScreen::DEFAULT_PLAYER_Y_POSITION);
    EXPECT_EQ(follower->targetOffset, (engine::Vec3{1, 5, -10})) << "at the stage's own height nothing changes";
    combat->UndoCameraYOffset(CombatScreen::DEFAULT_PLAYER_Y_POSITION + 20);
    // Standing 20 above the default takes 20 off y, so 5 becomes -15.
    EXPECT_FLOAT_EQ(follower->targetOffset.y, 5 - 20);
    EXPECT_EQ(follower->targetOffset.x, 1);
    EXPECT_EQ(follower->targetOffset.z, -10);
}

}  // namespace
