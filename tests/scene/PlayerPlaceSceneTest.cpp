// The player as the built scene holds him: the one with his machines, a drawn body, the HUD's
// gauges and the auras he can light.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/SpriteRenderer.h"
#include "combat/CombatScreen.h"
#include "fighters/Aura.h"
#include "fighters/Blockade.h"
#include "hud/FighterBars.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "progression/MeditationRug.h"
#include "scene/SceneBuilder.h"
#include "statemachine/ControlledPlayer.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "tests/support/SceneFixture.h"
#include "training/BeginTrainingZone.h"
#include "training/TrainingDoor.h"
#include "world/HallPlace.h"
#include "shell/WorldLayout.h"
#include "world/HallSensei.h"
#include "world/HallwayMaster.h"
#include "world/HealingTank.h"
#include "world/MagicTrashCan.h"
#include "world/PoorDeveloper.h"
#include "world/QZBR.h"

namespace {

class PlayerPlaceScene : public testsupport::BuiltSceneTest {
protected:
    PlayerPlaceScene() {
        RunFrames(1);
    }
};

TEST_F(PlayerPlaceScene, TheScenesPlayerHasHisMachinesBodyGaugesAndAuras) {
    auto* player = dynamic_cast<ControlledPlayer*>(Player::instance);
    ASSERT_NE(player, nullptr) << "the game's player steers his own machines";
    ASSERT_TRUE(player->Sprite);
    for (const char* layer : {"Sprite", "Outfit", "Hair", "Equipment"}) {
        EXPECT_NE(player->transform().Find(layer), nullptr) << layer;
    }
    player->CreateCombatStateMachine();
    RunFrames(1);
    ASSERT_TRUE(player->Sprite->sprite);
    EXPECT_EQ(player->Sprite->sprite->name.rfind("art/Body/Skin_idle_", 0), 0u) << player->Sprite->sprite->name;

    // The stamina gauge the player flashes is the HUD's.
    ASSERT_TRUE(player->staminaBar);
    EXPECT_NE(dynamic_cast<StaminaBar*>(player->staminaBar.get()), nullptr);
    EXPECT_EQ(player->staminaBar->transform().parent()->parent(), &engine::Camera::main()->transform());

    for (auto type : {Character::AuraType::REGULAR, Character::AuraType::SOUL_FIST, Character::AuraType::SUPER}) {
        Aura* aura = player->ActivateAura(type);
        ASSERT_NE(aura, nullptr);
        EXPECT_TRUE(aura->standard);
        EXPECT_TRUE(aura->superDash);
        EXPECT_EQ(aura->source.get(), player);
        player->DisableAura();
        RunFrames(1);
    }
}

// The gym door in the hall hub, leading to the gym hall with its training spot; the zones see
// the player by his box.
TEST_F(PlayerPlaceScene, TheHubsDoorOpensForTheStoryAndLeadsToTheGymHallsAnchor) {
    engine::Object* doorObject = scene.FindObject("Gym door");
    ASSERT_NE(doorObject, nullptr);
    auto* door = doorObject->GetComponent<TrainingDoor>();
    ASSERT_NE(door, nullptr);
    engine::Object* hall = scene.FindObject("Gym hall");
    ASSERT_NE(hall, nullptr);
    EXPECT_NE(hall->transform().Find("Training spot")->object().GetComponent<BeginTrainingZone>(), nullptr);

    Player* player = Player::instance;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->object().layer(), engine::LayerMask::NameToLayer("Player"));
    EXPECT_NE(player->GetComponent<engine::BoxCollider2D>(), nullptr);

    player->senseiState = static_cast<int>(SenseiState::STANDARD);
    scene.FindObject("Hub")->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(TrainingDoor::instance, door);
    EXPECT_TRUE(door->isOpen);
    engine::Transform* anchor = hall->transform().Find("Gym anchor");
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(door->transportTo.get(), &anchor->object());

    door->LoadSenseiState(SenseiState::WAITING_IN_HALL);
    EXPECT_FALSE(door->isOpen);
}

TEST_F(PlayerPlaceScene, TheHallHubHoldsTheTankTheSenseiTheCanTheHeadTheMastersAndTheDeveloper) {
    engine::Object* hub = scene.FindObject("Hub");
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->transform().position().x, world_layout::HUB.x);
    EXPECT_EQ(hub->transform().position().y, world_layout::HUB.y);
    Player* player = Player::instance;
    ASSERT_NE(player, nullptr);
    player->senseiState = static_cast<int>(SenseiState::STANDARD);
    hub->SetActive(true);
    RunFrames(2);
    ASSERT_NE(HealingTank::instance, nullptr);
    EXPECT_TRUE(HealingTank::instance->exitAnchor && HealingTank::instance->bodyAnchor);
    EXPECT_TRUE(HealingTank::instance->interactive);
    ASSERT_NE(HallSensei::instance, nullptr);
    ASSERT_NE(MagicTrashCan::instance, nullptr);
    EXPECT_FALSE(MagicTrashCan::instance->IsGlowing());
    EXPECT_NE(QZBR::instance, nullptr);
    EXPECT_EQ(HallwayMaster::allMasters.size(), 4u);
    ASSERT_NE(PoorDeveloper::instance, nullptr);
    EXPECT_TRUE(PoorDeveloper::instance->vurozod);
    EXPECT_TRUE(PoorDeveloper::instance->makeReviewFlow);

    // The door stands between the tank and the sensei's first spot.
    const float door = TrainingDoor::instance->transform().position().x;
    EXPECT_LT(HealingTank::instance->transform().position().x, door);
    EXPECT_LT(door, HallSensei::INTRO_START_X);
    HallSensei::LoadState(static_cast<int>(SenseiState::WAITING_IN_HALL));
    EXPECT_EQ(HallSensei::instance->transform().position().x, HallSensei::INTRO_START_X);
}

// The first area's road blockade stands in the way on the stages' stretch: a walk towards it
// stops short of it, the player's blows reach it, and the meditation rug holds it to bring back.
TEST_F(PlayerPlaceScene, TheRoadBlockadeStopsAWalkTakesBlowsAndIsTheRugs) {
    engine::Object* road = scene.FindObject("Road blockade");
    ASSERT_NE(road, nullptr);
    auto* blockade = road->GetComponent<Blockade>();
    ASSERT_NE(blockade, nullptr);
    EXPECT_EQ(road->layer(), engine::LayerMask::NameToLayer("CantWalkThrough"));
    Player* player = Player::instance;
    ASSERT_NE(player, nullptr);
    // Out of the way in the dream and the opening; it stands on the alley's third stage, before an
    // untrained fighter.
    EXPECT_FALSE(road->activeSelf());
    player->basePowerLevel = engine::Decimal(1);
    SetUpStage(CombatScreen::LevelType::ALLEYWAY, 1, 0, 1);
    EXPECT_FALSE(road->activeSelf()) << "not on the second stage";
    SetUpStage(CombatScreen::LevelType::ALLEYWAY, 1, 0, CombatScreen::ROAD_BLOCKADE_STAGE);
    ASSERT_TRUE(road->activeSelf());
    const engine::Vec3 spawn = CombatScreen::instance->combatSpawnPoint->transform().position();
    player->transform().SetPosition(spawn);
    const float to = road->transform().position().x - spawn.x;
    EXPECT_LT(player->MoveTransform(to + 100), to) << "the walk stops short of it";
    EXPECT_LT(player->transform().position().x, road->transform().position().x);
    player->transform().SetPosition({road->transform().position().x - 10, spawn.y, spawn.z});
    player->FaceRight();
    EXPECT_EQ(player->GetEnemyInAttackRange(10).first, blockade) << "a blow reaches it";

    engine::Object* hub = scene.FindObject("Hub");
    ASSERT_NE(hub, nullptr);
    hub->SetActive(true);
    RunFrames(2);
    ASSERT_NE(MeditationRug::instance, nullptr);
    EXPECT_EQ(MeditationRug::instance->blockade.get(), blockade);

    // A trained fighter finds the road open.
    player->basePowerLevel = engine::Decimal(2);
    SetUpStage(CombatScreen::LevelType::ALLEYWAY, 1, 0, CombatScreen::ROAD_BLOCKADE_STAGE);
    EXPECT_FALSE(road->activeSelf());
}

}  // namespace
