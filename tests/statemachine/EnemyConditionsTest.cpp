/*
 * Tests how an enemy judges the player's distance and its own intention. The fixture supplies one
 * enemy and no player, so a test that needs a player calls AddPlayer first and then reaches it
 * through Player::instance. Positions, the remembered distance and the desired behaviour are
 * changed between asks to show which of them each condition reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Math.h"
#include "fighters/Player.h"
#include "statemachine/EnemyConditions.h"
#include "tests/statemachine/TestFighters.h"
#include "tests/support/SceneFixture.h"

namespace {

using machinetest::TestEnemy;
using Behaviour = TestEnemy::BehaviourState;

class EnemyConditionsTest : public testsupport::SceneTest {
protected:
    EnemyConditionsTest() { enemy = Make("Enemy")->AddComponent<TestEnemy>(); }

    Player* AddPlayer(engine::Vec3 at) {
        Player* player = Make("Player")->AddComponent<Player>();
        player->transform().SetPosition(at);
        CloseBuild();
        return player;
    }

    TestEnemy* enemy = nullptr;
};

struct RangeCase {
    std::string name;
    engine::Vec3 playerAt;   // the enemy stands at the origin
    float perceived;         // the distance the enemy saw at its last reaction
    float range;
    // False measures the distance at the moment of the ask; true uses perceived and ignores where
    // the player stands now.
    bool usingReactionSpeed;
    bool expected;
};

TEST_F(EnemyConditionsTest, PlayerInRangeByDistanceNowOrAsLastPerceived) {
    AddPlayer({});
    // (3, 4, 0) is 5 from the origin, so a range of 5 holds and 4.9 does not. (0, 3, 4) is 5 away
    // too, but without depth it would count as 3 and wrongly pass at range 4.
    const std::vector<RangeCase> cases = {
        {"at the range's edge", {3, 4, 0}, 0, 5, false, true},
        {"just beyond it", {3, 4, 0}, 0, 4.9f, false, false},
        {"depth counts in the distance now", {0, 3, 4}, 0, 4, false, false},
        {"perceived far while the player stands close", {1, 0, 0}, 50, 10, true, false},
        {"perceived close while the player has moved away", {100, 0, 0}, 8, 10, true, true},
        {"perceived at the range's edge", {100, 0, 0}, 10, 10, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player::instance->transform().SetPosition(c.playerAt);
        enemy->knownPlayerState.distanceValue = c.perceived;
        EXPECT_EQ(PlayerInRange<TestEnemy>(c.range, c.usingReactionSpeed).IsMet(*enemy), c.expected);
    }
}

TEST_F(EnemyConditionsTest, WithoutAPlayerNobodyIsInRange) {
    // The result means something only while no player is registered. The range of 1000 rules out
    // distance as the reason for the refusal.
    ASSERT_EQ(Player::instance, nullptr);
    EXPECT_FALSE(PlayerInRange<TestEnemy>(1000, false).IsMet(*enemy));
}

TEST_F(EnemyConditionsTest, IsDesiredStateComparesTheIntention) {
    IsDesiredState<TestEnemy> wantsToBlock(Behaviour::BLOCK);
    enemy->desiredBehaviour = Behaviour::BLOCK;
    EXPECT_TRUE(wantsToBlock.IsMet(*enemy));
    enemy->desiredBehaviour = Behaviour::DODGE_AWAY;
    EXPECT_FALSE(wantsToBlock.IsMet(*enemy));
    EXPECT_EQ(wantsToBlock.ToString(), "IsDesiredState");
    EXPECT_EQ(PlayerInRange<TestEnemy>(1, false).ToString(), "PlayerInRange");
}

}  // namespace
