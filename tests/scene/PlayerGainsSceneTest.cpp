// The built scene's player shows its gains: texts appear under his own canvas, float away once
// their time is over and are gone soon after, and no gain logs an error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "engine/Text.h"
#include "fighters/FighterWorld.h"
#include "shell/Prefabs.h"
#include "fighters/Player.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "progression/AchievementHelper.h"
#include "scene/SceneBuilder.h"
#include "items/Equipment.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "tests/support/SceneFixture.h"

namespace {

class BuiltPlayerScene : public testsupport::BuiltSceneTest {
protected:
    // Looks only at direct children of the canvas, so a text nested deeper is not counted. A text
    // already marked for destruction counts as gone, even while it is still listed as a child.
    std::size_t TextsOnCanvas() const {
        std::size_t n = 0;
        for (auto* child : Player::instance->canvas->transform().children()) {
            if (child->object().GetComponent<engine::Text>() && !child->object().IsBeingDestroyed()) ++n;
        }
        return n;
    }
};

TEST_F(BuiltPlayerScene, GainTextsShowUnderThePlayersCanvasAndAreGoneOnceTheyFloated) {
    RunFrames(1);
    Player* player = Player::instance;
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->canvas);
    // Taken after the first frame, so errors logged while the scene started do not count against
    // the gains.
    const int errorsBefore = log.Count(engine::LogLevel::ERROR);
    player->DisplayGoldCollected(5);
    player->DisplayWisdomCollected(2);
    player->AddExp(3);
    player->ShowTextAbovePlayer("HELLO", {255, 255, 255, 255});
    // No frame runs between the four calls, so none of the texts has had time to float away: gold,
    // wisdom, experience and the free text give one each, 4 in all.
    EXPECT_EQ(TextsOnCanvas(), 4u);
    RunSeconds(4);
    EXPECT_EQ(TextsOnCanvas(), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), errorsBefore);
}

// The fighters' questions about the pieces above them are answered in the built scene.
TEST_F(BuiltPlayerScene, TheFightersQuestionsReachTheCombatScreenTheEnemiesAndTheAchievements) {
    RunFrames(1);
    ASSERT_TRUE(CombatScreen::instance);
    Enemy* enemy = Make("Enemy")->AddComponent<Enemy>();
    enemy->enemyType = Enemy::Type::RICK;
    // Must be asked before the next line gives the combat screen its enemy.
    EXPECT_FALSE(Player::instance->IsEngagedWithEnemy()) << "no current enemy yet";
    CombatScreen::instance->enemy = enemy;
    // On the player's own spot the distance is zero, so the answer does not hang on how far his
    // blows reach.
    enemy->transform().SetPosition(Player::instance->transform().position());
    EXPECT_TRUE(Player::instance->IsEnemyInCombatRange());

    // Asked through the base class, so the answers must come from the enemy's own type and boss
    // flag, both set by hand here.
    const Character& fighter = *enemy;
    EXPECT_TRUE(fighter.IsEnemyOfType(Enemy::Type::RICK));
    EXPECT_FALSE(fighter.IsEnemyOfType(Enemy::Type::LIZ));
    EXPECT_FALSE(Player::instance->IsEnemyOfType(Enemy::Type::RICK));
    FighterWorld* world = FighterWorld::current;
    ASSERT_NE(world, nullptr);
    EXPECT_FALSE(world->IsCombatStageLoaded()) << "no stage is built";

    WornPiece* arm = world->CreateBodyLayer(EquipmentType::BACK_ARM);
    ASSERT_NE(arm, nullptr);
    // The world hands back only the WornPiece base; the cast proves that a real Equipment stands
    // behind it.
    EXPECT_NE(dynamic_cast<Equipment*>(arm), nullptr);

    enemy->isBoss = true;
    EXPECT_TRUE(fighter.IsBoss());
    EXPECT_FALSE(Player::instance->IsBoss());
    EXPECT_TRUE(Prefabs::instance->energyBlast) << "the energy templates are in the registry";

    // Two different numbers, so a zone and stage swapped on the way would show.
    CombatScreen::instance->zoneNumber = 2;
    CombatScreen::instance->stageNumber = 3;
    EXPECT_EQ(world->CurrentStagePosition().zone, 2);
    EXPECT_EQ(world->CurrentStagePosition().stage, 3);

    ASSERT_TRUE(AchievementHelper::instance);
    Player::AwardAchievement(Player::Achievement::SINGLE_BLOW);
    // Compares the whole set, so an achievement queued earlier in the test would fail it too.
    EXPECT_EQ(AchievementHelper::instance->waitingToSend, std::set<Player::Achievement>{Player::Achievement::SINGLE_BLOW});
}

}  // namespace
