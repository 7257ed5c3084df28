#include "scene/SceneBuilder.h"

#include "combat/CombatPlaces.h"
#include "combat/CombatScreen.h"
#include "combat/CombatTemplates.h"
#include "combat/Enemy.h"
#include "engine/Scene.h"
#include "fighters/Blockade.h"
#include "fighters/Character.h"
#include "fighters/CharacterCreator.h"
#include "fighters/EnergyBeam.h"
#include "fighters/FighterPlaces.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "items/ItemList.h"
#include "kit/SaveFile.h"
#include "platform/LocalBackend.h"
#include "platform/LocalHttpClient.h"
#include "progression/AchievementHelper.h"
#include "fighters/AntiCheat.h"
#include "shell/WorldMapPlace.h"
#include "server/CloudHelper.h"
#include "shell/MenuPlace.h"
#include "shell/Places.h"
#include "shell/ShellPlaces.h"
#include "social/SocialButton.h"
#include "startup/CheckInCalls.h"
#include "startup/GameAnalytics.h"
#include "startup/StartupPlaces.h"
#include "statemachine/GenericAttackBase.h"
#include "statemachine/ManagePowerUp.h"
#include "statemachine/SpecialMoves.h"
#include "statemachine/StruggleMeterPlace.h"

namespace {

using engine::Object;
using engine::Scene;

// The services every place relies on, in the order they wake: the server client on its backend,
// the save file, the achievement tracker, the experience sync, the game's analytics and the
// check-in.
void BuildServices(Scene& scene, const SceneOptions& options) {
    if (options.backend) {
        CloudHelper::backend = options.backend;
        CloudHelper::http = options.http;
    } else {
        // The embedded backend also answers the chat server's account deletion.
        auto local = std::make_shared<platform::LocalBackend>(platform::LocalBackend::DefaultStorePath());
        CloudHelper::backend = local;
        CloudHelper::http = options.http ? options.http : std::make_shared<platform::LocalHttpClient>(local);
    }
    Object* services = scene.CreateObject("Services");
    services->AddComponent<CloudHelper>();
    services->AddComponent<SaveFile>();
    services->AddComponent<AchievementHelper>();
    services->AddComponent<AntiCheat>();
    services->AddComponent<GameAnalytics>();
    services->AddComponent<CheckInCalls>();
}

// What the fighters ask of the pieces above them.
void WireFighterHooks() {
    Character::hooks.isSocialScreenOpen = [] { return SocialButton::IsOpen(); };
    Character::hooks.isCombatStageLoaded = [] {
        return CombatScreen::instance && CombatScreen::instance->IsCombatScreenCurrentlyActive();
    };
    // The item code names what an equipment pick-up shows.
    Player::hooks.describeItem = ItemList::PickUpLabel;
    // The player measures itself against the combat screen's current enemy.
    Player::hooks.currentEnemy = []() -> Character* {
        return CombatScreen::instance ? CombatScreen::instance->enemy.get() : nullptr;
    };
    // Bodies dress in underwear layers that the item code makes.
    CharacterCreator::createBodyLayer = [](EquipmentType type) -> engine::Component* { return Equipment::Create(type); };
    // The melee attacks ask which enemy kind was hit.
    GenericAttackBase::hooks.isEnemyOfType = [](const engine::Component& fighter, int enemyType) {
        const auto* enemy = dynamic_cast<const Enemy*>(&fighter);
        return enemy && static_cast<int>(enemy->enemyType) == enemyType;
    };
    // Every feat the fighters and their moves earn goes to the achievement tracker.
    Player::hooks.addAchievement = [](Player::Achievement achievement) {
        if (AchievementHelper::instance) AchievementHelper::instance->AddAchievement(achievement);
    };
    // The thousand fang's second arm is a bare body layer the item code makes.
    SpecialMoves::hooks.createBodyLayer = [](EquipmentType type) -> WornPiece* { return Equipment::Create(type); };
    // The energy attacks ask whether a fighter is a boss.
    EnergyBeam::hooks.isBoss = [](const Character& fighter) {
        const auto* enemy = dynamic_cast<const Enemy*>(&fighter);
        return enemy && enemy->isBoss;
    };
    // The street barrier asks where the combat screen stands (the dream level without one).
    Blockade::currentStagePosition = []() -> Blockade::StagePosition {
        const CombatScreen* combat = CombatScreen::instance;
        if (!combat) return {};
        return {combat->zoneNumber, combat->areaNumber, combat->stageNumber};
    };
    // Levels keep a powered-up player at full power: the power-up chain knows the top.
    Player::levelHooks.maxPowerExcludingSoulFist = [] { return ManagePowerUp<Player>::GetPlayerMaxPowerExcludingSoulFist(); };
}

}  // namespace

void BuildScene(Scene& scene, const SceneOptions& options) {
    // Every subsystem registers its templates and places before anything looks them up.
    CombatTemplates::Register();
    ShellPlaces::Register();
    FighterPlaces::Register();
    CombatPlaces::Register();
    StruggleMeterPlace::Register();
    StartupPlaces::Register();
    MenuPlace::Register();
    WorldMapPlace::Register();

    // Everything wakes once it is wired: the components' scene references are set by then.
    Scene::BuildScope build(scene);
    WireFighterHooks();
    BuildServices(scene, options);
    // The pieces every place stands on, then the places. Each finds what it needs of those
    // before it by name, so the order matters: the asset registry comes with the audio, the
    // gym's spawn point with the combat screen, the UI canvas before whatever sits on it, the
    // menu over the places and the popups last so that an alert shows (and takes taps) over everything.
    places::Build(scene, "audio");
    places::Build(scene, "input");
    places::Build(scene, "player");
    places::Build(scene, "combat");
    places::Build(scene, "camera");
    Object* ui = places::Build(scene, "ui");
    places::Build(scene, "world-map", &ui->transform());
    places::Build(scene, "struggle-meter", &ui->transform());
    places::Build(scene, "startup", &ui->transform());
    places::Build(scene, "menu", &ui->transform());
    places::Build(scene, "popups", &ui->transform());
    // The places (hub, gym, stages, story levels) are added here as the game grows.
    scene.CreateObject("World");
}
