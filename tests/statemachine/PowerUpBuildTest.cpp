// The power-up state and its effects are written against the fighter base's member names:
// instantiating them for the real player and enemy makes a renamed or missing member a build
// error here rather than in the first machine that powers up.
#include <gtest/gtest.h>

#include "combat/Enemy.h"
#include "fighters/Player.h"
#include "statemachine/ManagePowerUp.h"
#include "statemachine/PowerUpControllers.h"

template class ManagePowerUp<Player>;
template class ManagePowerUp<Enemy>;
template class BasicPowerUpAuraController<Character>;
template class BasicPowerUpOutlineController<Character>;
template class BasicPowerUpTransform1Controller<Character>;
template struct BasicPowerUpConfig<Character>;

namespace {

TEST(PowerUpBuildTest, PlayerAndEnemyShareOneStepRecord) {
    static_assert(std::is_same_v<ManagePowerUp<Player>::Config, PowerUpConfig>);
    static_assert(std::is_same_v<ManagePowerUp<Enemy>::Config, PowerUpConfig>);
    EXPECT_EQ(ManagePowerUp<Enemy>(std::vector<PowerUpConfig>{}).ToString(), "ManagePowerUp");
}

}  // namespace
