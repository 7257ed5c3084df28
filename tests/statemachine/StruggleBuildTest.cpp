// The clinch stance written against the real fighters, so a renamed or missing member is a build
// error here.
#include <gtest/gtest.h>

#include "combat/Enemy.h"
#include "fighters/Player.h"
#include "statemachine/Struggle.h"

template class Struggle<Player>;
template class Struggle<Enemy>;

namespace {

TEST(StruggleBuildTest, TheStanceNamesItselfForEitherFighter) {
    EXPECT_EQ(Struggle<Player>().ToString(), "Struggle");
    EXPECT_EQ(Struggle<Enemy>().ToString(), "Struggle");
}

}  // namespace
