/*
 * Checks when the player counts as within combat range of an enemy and when as engaged with him.
 * Tests name the current enemy through the fake world, move both fighters and read distance, range
 * and engagement from the player. Range depends on distance alone, while engagement also holds for
 * a distant enemy in pursuit.
 */
#include <gtest/gtest.h>

#include <string>

#include "fighters/Character.h"
#include "fighters/Player.h"
#include "shell/CameraBoundaryPoint.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace {

// An enemy that chases the player when the test says so.
class ChasingEnemy : public Character {
public:
    bool pursuing = false;
    bool IsPursuingPlayer() const override { return pursuing; }
};

// The player against one enemy that the combat screen would name as its current one.
class PlayerEngagementTest : public testsupport::SceneTest {
protected:
    PlayerEngagementTest() {
        player = Make("Player")->AddComponent<Player>();
        enemy = Make("Enemy")->AddComponent<ChasingEnemy>();
        CloseBuild();
        // Together with the pursuit margin of 20 this puts the limit of combat range at 50.
        CameraBoundaryPoint::rightEdgeDistance = 30;
    }
    // The distance is static and would carry over into later tests, so it is set back to 0.
    ~PlayerEngagementTest() override { CameraBoundaryPoint::rightEdgeDistance = 0; }

    void SetEnemy(Character* current) { world.currentEnemy = current; }

    testsupport::TestFighterWorld world;
    Player* player = nullptr;
    ChasingEnemy* enemy = nullptr;
};

TEST_F(PlayerEngagementTest, WithoutAnEnemyNothingIsInRangeAndTheDistanceIsTheFarOne) {
    EXPECT_FALSE(player->IsEnemyInCombatRange());
    EXPECT_FALSE(player->IsEngagedWithEnemy());
    EXPECT_EQ(player->GetDistanceFromEnemy(), Player::NO_ENEMY_DISTANCE);
    // An enemy set to null must read the same as one never set.
    SetEnemy(nullptr);
    EXPECT_EQ(player->GetDistanceFromEnemy(), Player::NO_ENEMY_DISTANCE);
    EXPECT_FALSE(player->IsEngagedWithEnemy());
}

TEST_F(PlayerEngagementTest, RangeIsTheRightEdgeDistancePlusThePursuitMarginEitherSide) {
    SetEnemy(enemy);
    player->transform().SetPosition({10, 0, 0});
    const struct {
        float enemyX;
        bool pursuing;
        bool inRange;
        bool engaged;
    } cases[] = {
        {60, false, true, true},     // exactly 30 + 20 away
        {60.5f, false, false, false},
        {-40, false, true, true},    // behind the player counts the same
        {-41, false, false, false},
        {200, true, false, true},    // out of range but chasing the player
    };
    // The player stands at 10, so 60 and -40 are both exactly 50 away and still in range, while
    // 60.5 and -41 fall just outside.
    for (const auto& c : cases) {
        enemy->transform().SetPosition({c.enemyX, 5, 0});
        enemy->pursuing = c.pursuing;
        const std::string at = "enemy at " + std::to_string(c.enemyX);
        EXPECT_FLOAT_EQ(player->GetDistanceFromEnemy(), std::abs(c.enemyX - 10)) << at << " (height does not count)";
        EXPECT_EQ(player->IsEnemyInCombatRange(), c.inRange) << at;
        EXPECT_EQ(player->IsEngagedWithEnemy(), c.engaged) << at;
    }
}

}  // namespace
