// What the main road needs of the scene the game builds: places that stand apart, a hall whose
// objects keep to their own spots and which has a way out to the stages, enemies and the dream's
// bag and barrier that stop a walk, the gear the hall sensei asks for in the inventory the moment
// he asks, the road blockade's sounds, and the level-up banner in the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "combat/CombatPrefabs.h"
#include "combat/CombatScreen.h"
#include "combat/CombatTemplates.h"
#include "combat/Enemy.h"
#include "combat/ExitZoneNew.h"
#include "engine/AssetCatalog.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "fighters/Animation.h"
#include "fighters/Blockade.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "items/InventoryList.h"
#include "shell/CameraBoundaryPoint.h"
#include "shell/Interactive.h"
#include "shell/LevelUpEffect.h"
#include "shell/Menu.h"
#include "engine/Button.h"
#include "shell/Prefabs.h"
#include "shell/WorldLayout.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "world/HallCalls.h"
#include "world/HallPlace.h"
#include "world/SpaceDreamBag.h"
#include "world/SpaceDreamController.h"

namespace {

class MainRoadScene : public testsupport::BuiltSceneTest {
protected:
    MainRoadScene() { RunFrames(1); }

    engine::Object& Found(const std::string& name) {
        engine::Object* o = scene.FindObject(name);
        if (!o) throw std::runtime_error("no " + name + " in the scene");
        return *o;
    }

    // A fighter of the stage's kind from the game's own template, standing at x on the player's level.
    Enemy* EnemyAt(float x) {
        engine::Object* o = engine::AssetCatalog::LoadTemplate(CombatTemplates::EnemyTemplatePath(Enemy::Type::NASTY_MUGGER_1))(
            scene, nullptr);
        const engine::Vec3 at = Player::instance->transform().position();
        o->transform().SetPosition({x, at.y, at.z});
        auto* enemy = o->GetComponent<Enemy>();
        enemy->SetEnabled(false);  // a target, not a fighter
        RunFrames(1);
        return enemy;
    }
};

TEST_F(MainRoadScene, EveryPlaceStandsOutOfEveryOtherPlacesViewAndReach) {
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const float viewHeight = camera->orthographicSize * 2;
    std::vector<std::pair<std::string, engine::Vec3>> places;
    for (const char* name : {"Hub", "Gym hall", "Beach gym", "Snow gym", "Tomato fields gym", "Cave gym"}) {
        places.emplace_back(name, Found(name).transform().position());
    }
    // The stages and the dream stand at their ground heights from the combat spawn point on.
    places.emplace_back("the stages", CombatScreen::instance->combatSpawnPoint->transform().position());
    for (std::size_t a = 0; a < places.size(); ++a) {
        for (std::size_t b = a + 1; b < places.size(); ++b) {
            const float dy = std::fabs(places[a].second.y - places[b].second.y);
            EXPECT_GT(dy, viewHeight + 2 * CameraBoundaryPoint::SAME_LEVEL_DISTANCE)
                << places[a].first << " and " << places[b].first << " stand on one level";
        }
    }
}

TEST_F(MainRoadScene, NoTwoOfTheHallsObjectsOfferTheirButtonsOnTheSameSpot) {
    engine::Object& hub = Found("Hub");
    hub.SetActive(true);
    RunFrames(1);
    struct Zone {
        std::string name;
        float left, right;
    };
    std::vector<Zone> zones;
    for (Interactive* options : hub.GetComponentsInChildren<Interactive>(true)) {
        const auto* box = options->GetComponent<engine::BoxCollider2D>();
        ASSERT_NE(box, nullptr) << options->object().name();
        const float x = options->transform().position().x;
        const float half = box->size.x * std::fabs(options->transform().lossyScale().x) / 2;
        zones.push_back({options->object().name(), x - half, x + half});
    }
    ASSERT_GE(zones.size(), 9u) << "tank, sensei, can, masters, developer, door, rug, companion, machine";
    std::sort(zones.begin(), zones.end(), [](const Zone& a, const Zone& b) { return a.left < b.left; });
    for (std::size_t i = 1; i < zones.size(); ++i) {
        EXPECT_LE(zones[i - 1].right, zones[i].left) << zones[i - 1].name << " overlaps " << zones[i].name;
    }
}

TEST_F(MainRoadScene, TheHallsWayOutPastTheMastersTakesTheFighterToTheStageHeIsAt) {
    auto* exit = Found("Exit to combat").GetComponent<ExitZoneNew>();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->exitType, ExitZoneNew::ExitType::HALL_TO_COMBAT);
    EXPECT_FALSE(exit->isLeft);
    EXPECT_EQ(exit->goText, HallPlace::EXIT_TO_COMBAT_TEXT);
    CombatScreen* combat = CombatScreen::instance;
    EXPECT_EQ(exit->moveTo.get(), combat->combatSpawnPoint.get());
    // The camera stops at a point of the hall's own, right of the last master.
    ASSERT_TRUE(exit->staticBoundaryPoint);
    const engine::Vec3 hub = Found("Hub").transform().position();
    EXPECT_EQ(exit->staticBoundaryPoint->transform().position().x, hub.x + world_layout::hub::EXIT_TO_COMBAT_X);
    EXPECT_EQ(exit->staticBoundaryPoint->transform().position().y, hub.y);
    for (const char* master : {"Master WAVE_FIST", "Master GUT_BLENDER", "Master THOUSAND_FANG", "Master SHADOW_KEEPER"}) {
        EXPECT_LT(Found(master).transform().position().x, exit->staticBoundaryPoint->transform().position().x) << master;
    }
    // A fighter who walks out of a stage arrives in the hall, by the gym door.
    EXPECT_EQ(combat->gymSpawnPoint->transform().position().y, hub.y);
    EXPECT_EQ(combat->gymSpawnPoint->transform().position().x, hub.x + world_layout::hub::ARRIVAL_X);

    // Behind the black the stage he is at is set up.
    combat->zoneNumber = 1;
    combat->areaNumber = 0;
    combat->stageNumber = 1;
    combat->stage = CombatScreen::Stage{};
    combat->stage->levelType = CombatScreen::LevelType::ALLEYWAY;
    ASSERT_FALSE(combat->activeLevel);
    exit->onExit();
    RunFrames(2);
    ASSERT_TRUE(combat->activeLevel);
    EXPECT_EQ(combat->activeLevel->name(), "Level_ALLEYWAY");
}

TEST_F(MainRoadScene, ALivingEnemyStopsTheFightersWalkADeadOneIsPassedAndADashPloughsIntoHim) {
    Player* player = Player::instance;
    const float start = player->transform().position().x;
    Enemy* enemy = EnemyAt(start + 60);
    EXPECT_EQ(enemy->object().layer(), engine::LayerMask::NameToLayer("CantWalkThrough"));
    const float moved = player->MoveTransform(100);
    EXPECT_GT(moved, 30) << "he walks up to the enemy";
    EXPECT_LT(player->transform().position().x, enemy->transform().position().x) << "and not through him";

    // A dash into him hurts him and throws both back.
    const float health = enemy->health;
    player->intendedAnimation = Animation::FLY_SUPER_FAST;
    EXPECT_EQ(player->MoveTransform(5), 0);
    EXPECT_LT(enemy->health, health);
    player->intendedAnimation = "Idle";

    // Dead, his box goes and he is walked past.
    enemy->TakeAbsoluteDamage(player, 1000);
    RunFrames(1);
    ASSERT_TRUE(enemy->isDead);
    EXPECT_FLOAT_EQ(player->MoveTransform(200), 200);
    EXPECT_GT(player->transform().position().x, enemy->transform().position().x);
}

TEST_F(MainRoadScene, TheDreamsBarrierAndBagStopTheFighterAsAnEnemyDoes) {
    SetUpStage(CombatScreen::LevelType::SPACE_DREAM, 0, 0, 0);
    auto dreams = scene.FindComponents<SpaceDreamController>();
    ASSERT_EQ(dreams.size(), 1u);
    SpaceDreamController* dream = dreams.front();
    ASSERT_TRUE(dream->scenery.dontGoLeftObstacle && dream->lessons().pieces().punchingBag);
    EXPECT_EQ(dream->scenery.dontGoLeftObstacle->layer(), engine::LayerMask::NameToLayer("Obstacle"));
    EXPECT_EQ(dream->lessons().pieces().punchingBag->object().layer(),
              engine::LayerMask::NameToLayer("CantWalkThrough"));

    Player* player = Player::instance;
    const engine::Vec3 at = player->transform().position();
    dream->lessons().pieces().punchingBag->object().SetActive(true);
    dream->lessons().pieces().punchingBag->transform().SetPosition({at.x + 50, at.y, at.z});
    RunFrames(1);
    player->MoveTransform(100);
    EXPECT_LT(player->transform().position().x, at.x + 50) << "punching the bag never steps through it";

    dream->EnableDontGoLeftObstacle(20);
    RunFrames(1);
    const float before = player->transform().position().x;
    player->MoveTransform(-100);
    EXPECT_GT(player->transform().position().x, before - 20) << "the barrier holds him on the left";
}

TEST_F(MainRoadScene, TheGiAndBeltShowInTheInventoryTheMomentTheSenseiAsksForThem) {
    Player* player = Player::instance;
    for (std::int64_t id : {Equipment::STARTING_GI_ID, Equipment::STARTING_BELT_ID}) {
        Equipment::Data data;
        data.id = id;
        data.type = id == Equipment::STARTING_GI_ID ? static_cast<EquipmentType>(44) : static_cast<EquipmentType>(43);
        player->inventory.emplace_back(Equipment::Create(data));
    }
    player->senseiState = static_cast<int>(SenseiState::WAITING_IN_HALL);
    auto* inventory = Found("Main menu").GetComponentInChildren<InventoryList>(true);
    ASSERT_NE(inventory, nullptr);
    // As the player opens it: the menu, then its inventory tab.
    Found("Main menu").GetComponent<Menu>()->Open();
    RunFrames(1);
    Found("Inventory tab").GetComponent<engine::Button>()->onClick.Invoke();
    RunFrames(1);
    ASSERT_TRUE(inventory->isActiveAndEnabled());
    const auto listed = [&] {
        int starting = 0;
        for (const Equipment* piece : inventory->GetItemList()) {
            if (piece->data.id == Equipment::STARTING_GI_ID || piece->data.id == Equipment::STARTING_BELT_ID) ++starting;
        }
        return starting;
    };
    EXPECT_EQ(listed(), 0) << "kept back until the sensei asks";
    // The hall sends the step to the server; the inventory does not wait for the next check-in.
    HallCalls::SendSenseiState(SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR);
    EXPECT_EQ(listed(), 2);
}

TEST_F(MainRoadScene, TheRoadBlockadeHumsBeepsAndCrashesWithSoundsOfItsOwn) {
    ASSERT_TRUE(CombatScreen::instance && CombatScreen::instance->roadBlockade);
    const Blockade* blockade = CombatScreen::instance->roadBlockade->GetComponent<Blockade>();
    ASSERT_NE(blockade, nullptr);
    ASSERT_TRUE(blockade->healingHum);
    EXPECT_TRUE(blockade->healingHum->clip) << "the hum while it heals";
    EXPECT_TRUE(blockade->healingHum->loop);
    ASSERT_FALSE(blockade->tooWeakSounds.empty()) << "the beeps while its message flashes";
    for (const engine::AudioClipPtr& beep : blockade->tooWeakSounds) EXPECT_TRUE(beep);
    EXPECT_TRUE(blockade->deathSound) << "the crash when it breaks";
}

TEST_F(MainRoadScene, TheRegistryHoldsTheLevelUpBanner) {
    ASSERT_TRUE(Prefabs::instance && Prefabs::instance->levelUpEffect);
    LevelUpEffect* effect = LevelUpEffect::Spawn("NEW TECHNIQUE!!");
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->levelUpText && effect->heavenlyLight && effect->canvas && effect->bottomSprite);
    EXPECT_EQ(effect->levelUpText->text, "NEW TECHNIQUE!!");
    RunSeconds(2);
    EXPECT_FALSE(LevelUpEffect::IsAlreadyActive()) << "the light goes after its stay";
}

}  // namespace
