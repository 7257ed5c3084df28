// The kiai, its incoming-blast test and the energy attacks are written against the fighter
// base's member names: instantiating them for the real player and enemy makes a renamed or
// missing member a build error here.
#include <gtest/gtest.h>

#include "combat/Enemy.h"
#include "fighters/Player.h"
#include "statemachine/EnergyAttackStates.h"
#include "statemachine/Kiai.h"
#include "statemachine/KiaiConditions.h"

#define DOJO_ENERGY_STATES(T)                     \
    template class Kiai<T>;                       \
    template class IsEnemyBlastInMyKiaiRange<T>;  \
    template class ChargeBlast<T>;                \
    template class ChargeBeam<T>;                 \
    template class FireBlast<T>;                  \
    template class FireBeam<T>;                   \
    template class FireWave<T>;

DOJO_ENERGY_STATES(Player)
DOJO_ENERGY_STATES(Enemy)

TEST(EnergyStatesBuild, NamesAreTheClassNames) {
    EXPECT_EQ(Kiai<Player>().ToString(), "Kiai");
    EXPECT_EQ(ChargeBlast<Enemy>().ToString(), "ChargeBlast");
    EXPECT_EQ(ChargeBeam<Enemy>().ToString(), "ChargeBeam");
    EXPECT_EQ(FireBlast<Enemy>().ToString(), "FireBlast");
    EXPECT_EQ(FireBeam<Player>().ToString(), "FireBeam");
    EXPECT_EQ(FireWave<Player>().ToString(), "FireWave");
}
