// The special-move states for the real player and enemy: a renamed or missing fighter member is a
// build error here.
#include <gtest/gtest.h>

#include "combat/Enemy.h"
#include "fighters/Player.h"
#include "statemachine/GutBlenderCharge.h"
#include "statemachine/Revert.h"
#include "statemachine/ShadowKick.h"
#include "statemachine/SoulFist.h"
#include "statemachine/ThousandFang.h"
#include "statemachine/ToggleAura.h"

#define DOJO_SPECIAL_MOVE_STATES(T)         \
    template class ShadowKick<T>;           \
    template class ThousandFangStance<T>;   \
    template class ChargeGutBlender<T>;     \
    template class SoulFist<T>;             \
    template class ToggleAura<T>;           \
    template class Revert<T>;

DOJO_SPECIAL_MOVE_STATES(Player)
DOJO_SPECIAL_MOVE_STATES(Enemy)

namespace {

// Fighter code tests these names and substrings of them.
TEST(SpecialMovesBuildTest, StatesAnswerTheNamesFighterCodeTests) {
    EXPECT_EQ(ShadowKick<Player>().ToString(), "ShadowKick");
    EXPECT_EQ(ThousandFangStance<Enemy>().ToString(), "ThousandFangStance");
    EXPECT_EQ(ChargeGutBlender<Player>().ToString(), "ChargeGutBlender");
    EXPECT_EQ(SoulFist<Player>().ToString(), "SoulFist");
    EXPECT_EQ(ToggleAura<Enemy>().ToString(), "ToggleAura");
    EXPECT_EQ(Revert<Player>().ToString(), "Revert");
    EXPECT_EQ(SoulFist<Enemy>::STAMINA_DRAIN, Character::SOUL_FIST_STAMINA_DRAIN);
}

}  // namespace
