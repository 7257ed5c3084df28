/*
 * Checks how the combat screen tracks its current enemy, clears a level away and prepares the
 * player for a stage. The fixture builds input handling, the screen and a player with a full body,
 * then runs a frame so that they are started before a test acts. Cleaning up and changing the
 * player's state machine both need a further frame before their results can be read.
 */
#include <gtest/gtest.h>

#include "combat/Coin.h"
#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "engine/Input.h"
#include "engine/Ref.h"
#include "kit/TapHandler.h"
#include "statemachine/BodyFrames.h"
#include "statemachine/ControlledPlayer.h"
#include "tests/support/SceneFixture.h"

namespace {

class CombatScreenStageTest : public testsupport::SceneTest {
protected:
    CombatScreenStageTest() {
        Make("Input")->AddComponent<TapHandler>();
        combat = Make("Combat screen")->AddComponent<CombatScreen>();
        engine::Object* body = Make("Player");
        player = body->AddComponent<ControlledPlayer>();
        BodyFrames::BuildBody(scene, *body, BodyFrames::PLAYER_OUTFIT, 100);
        RunFrames(1);
    }

    Enemy* MakeEnemy(const char* name) { return Make(name)->AddComponent<Enemy>(); }

    CombatScreen* combat = nullptr;
    ControlledPlayer* player = nullptr;
};

TEST_F(CombatScreenStageTest, TheCurrentEnemyIsTheLivingOneOnly) {
    EXPECT_EQ(combat->GetCurrentEnemy(), nullptr);
    Enemy* enemy = MakeEnemy("Thug");
    combat->enemy = engine::Ref<Enemy>(enemy);
    EXPECT_EQ(combat->GetCurrentEnemy(), enemy);
    // The reference still points to a live object here, so it is the isDead flag alone that hides
    // the enemy.
    enemy->isDead = true;
    EXPECT_EQ(combat->GetCurrentEnemy(), nullptr);
}

TEST_F(CombatScreenStageTest, CleaningUpTakesTheSceneryEnemiesAndCoinsAndNothingElse) {
    engine::Object* level = Make("Level copy");
    combat->activeLevel = engine::Ref<engine::Object>(level);
    // Neither enemy is assigned to combat->enemy, so cleaning up has to find enemies in the scene
    // by itself.
    const engine::Ref<Enemy> first(MakeEnemy("Thug")), second(MakeEnemy("Boss"));
    const engine::Ref<Coin> coin(Make("Coin")->AddComponent<Coin>());
    engine::Object* bystander = Make("Bench");
    const engine::Ref<engine::Object> kept(bystander);
    RunFrames(1);
    combat->CleanUpLevel();
    RunFrames(1);
    EXPECT_FALSE(combat->activeLevel);
    EXPECT_FALSE(combat->IsCombatScreenCurrentlyActive());
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(coin);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(player->object().activeSelf());
}

TEST_F(CombatScreenStageTest, SettingUpAStageGivesThePlayerTheCombatControls) {
    // Starting from the walking-only machine makes the change to the combat controls visible.
    player->CreateMovementOnlyStateMachine();
    RunFrames(1);
    // The dream level: a stage without enemies.
    combat->zoneNumber = 0;
    combat->stage = CombatScreen::Stage{};
    combat->SetUpStage();
    EXPECT_EQ(player->controlScheme, Player::ControlScheme::COMBAT);
    RunFrames(1);
    EXPECT_EQ(player->GetStateName(), "IdleState");
    // The combat machine answers the A button; the walking-only one does not.
    engine::Input::PressKey(engine::KeyCode::J);
    // The key is held for one whole frame and released for another, so the machine sees both the
    // press and the release before its state is read.
    RunFrames(1);
    engine::Input::ReleaseKey(engine::KeyCode::J);
    RunFrames(1);
    EXPECT_EQ(player->GetStateName(), "GenericAttackState");
}

}  // namespace
