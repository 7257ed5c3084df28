// The states and conditions are written against the fighter base's member names: instantiating
// every one of them for the real player and enemy makes a renamed or missing member a build error
// here rather than in the first machine that uses it.
#include <gtest/gtest.h>

#include "combat/Enemy.h"
#include "fighters/Player.h"
#include "statemachine/Conditions.h"
#include "statemachine/Dodge.h"
#include "statemachine/GenericAttackState.h"
#include "statemachine/HurtState.h"
#include "statemachine/MovingState.h"
#include "statemachine/PoseStates.h"
#include "statemachine/SlidingState.h"
#include "statemachine/StateMachine.h"

#define DOJO_FIGHTER_STATES(T)               \
    template class StateMachine<T>;          \
    template class NothingState<T>;          \
    template class AnimationState<T>;        \
    template class Block<T>;                 \
    template class HealingState<T>;          \
    template class IdleState<T>;             \
    template class Stance<T>;                \
    template class HurtState<T>;             \
    template class MovingState<T>;           \
    template class SlidingState<T>;          \
    template class Dodge<T>;                 \
    template class GenericAttackState<T>;

DOJO_FIGHTER_STATES(Player)
DOJO_FIGHTER_STATES(Enemy)

namespace {

TEST(RealFightersBuildTest, StatesNameThemselvesForEitherFighter) {
    EXPECT_EQ(IdleState<Player>().ToString(), IdleState<Enemy>().ToString());
    EXPECT_EQ(StateMachine<Player>::StateNameOf(nullptr), "No State");
}

}  // namespace
