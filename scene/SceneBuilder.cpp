#include "scene/SceneBuilder.h"

#include "combat/CombatPlaces.h"
#include "combat/CombatTemplates.h"
#include "engine/Scene.h"
#include "fighters/AntiCheat.h"
#include "hud/HudPlace.h"
#include "items/ItemPlaces.h"
#include "items/ShopPlaces.h"
#include "kit/SaveFile.h"
#include "platform/LocalBackend.h"
#include "platform/LocalHttpClient.h"
#include "progression/AchievementHelper.h"
#include "progression/BeastmasterHelper.h"
#include "progression/ProgressionPlaces.h"
#include "progression/RiraPlaces.h"
#include "progression/ScrollsPlaces.h"
#include "server/CloudHelper.h"
#include "shell/MenuPlace.h"
#include "shell/Places.h"
#include "shell/ShellPlaces.h"
#include "shell/WorldMapPlace.h"
#include "social/SocialPlaces.h"
#include "social/VorrelChat.h"
#include "social/VorrelChatHelper.h"
#include "startup/CheckInCalls.h"
#include "startup/GameAnalytics.h"
#include "startup/GameFighterWorld.h"
#include "startup/StartupPlaces.h"
#include "statemachine/PlayerPlace.h"
#include "statemachine/StruggleMeterPlace.h"
#include "startup/GameGainRecording.h"
#include "startup/GameGymRebuild.h"
#include "tools/InputTestHooks.h"
#include "tools/TestGymBalancing.h"
#include "tools/TrailerHelper.h"
#include "training/GymPlace.h"
#include "world/DreamPlace.h"
#include "world/AlleywayPlace.h"
#include "world/CreaturePlace.h"
#include "world/SceneryPlace.h"
#include "world/IntroStreetPlace.h"
#include "world/HallPlace.h"
#include "world/ReadingTips.h"
#include "tools/TrailerPlace.h"

namespace {

using engine::Object;
using engine::Scene;

// The services every place relies on, in the order they wake: the server client on its backend,
// the save file, the achievement tracker, the experience sync, the game's analytics, the check-in,
// the fighters' answers and the world chat.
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
    // What the fighters ask of the game above them, the trailer helper's switches (at their
    // ordinary-play values) and the bestiary's bonuses it answers from.
    services->AddComponent<GameFighterWorld>();
    services->AddComponent<TrailerHelper>();
    // The developer's test hooks and gym balancing hook, which only a developer sets off.
    services->AddComponent<InputTestHooks>();
    services->AddComponent<TestGymBalancing>();
    services->AddComponent<GameGymRebuild>();
    services->AddComponent<GameGainRecording>();
    services->AddComponent<BeastmasterHelper>();

    // A backend that serves the chat too, on this machine (the embedded one), says where; the
    // chat connects there.
    if (CloudHelper::backend && options.serveLocalChat) {
        if (std::string domain = CloudHelper::backend->StartChatServer(); !domain.empty()) {
            VorrelChat::SERVER_DOMAIN = std::move(domain);
        }
    }
    Object* chat = scene.CreateObject("Chat");
    chat->AddComponent<VorrelChat>()->waitForAnswers = options.waitForChatAnswers;
    chat->AddComponent<VorrelChatHelper>();
}


}  // namespace

void BuildScene(Scene& scene, const SceneOptions& options) {
    // Every subsystem registers its templates and places before anything looks them up.
    CombatTemplates::Register();
    ShellPlaces::Register();
    PlayerPlace::Register();
    HudPlace::Register();
    CombatPlaces::Register();
    StruggleMeterPlace::Register();
    StartupPlaces::Register();
    MenuPlace::Register();
    ItemPlaces::Register();
    ProgressionPlaces::Register();
    SocialPlaces::Register();
    ShopPlaces::Register();
    WorldMapPlace::Register();
    GymPlace::Register();
    HallPlace::Register();
    ReadingTips::Register();
    DreamPlace::Register();
    AlleywayPlace::Register();
    CreaturePlace::Register();
    SceneryPlace::Register();
    IntroStreetPlace::Register();
    ScrollsPlaces::Register();
    RiraPlaces::Register();
    TrailerPlace::Register();

    // Everything wakes once it is wired: the components' scene references are set by then.
    Scene::BuildScope build(scene);
    BuildServices(scene, options);
    // The pieces every place stands on, then the places. Each finds what it needs of those
    // before it by name, so the order matters: the asset registry comes with the audio, the
    // gym's spawn point with the combat screen, the UI canvas before whatever sits on it, the
    // menu over the places, the achievement banner over the menu, and the popups last so that an alert
    // shows (and takes taps) over everything.
    places::Build(scene, "audio");
    places::Build(scene, "input");
    places::Build(scene, "player");
    places::Build(scene, "combat");
    places::Build(scene, "camera");
    places::Build(scene, "hud");
    Object* ui = places::Build(scene, "ui");
    places::Build(scene, "world-map", &ui->transform());
    places::Build(scene, "struggle-meter", &ui->transform());
    places::Build(scene, "hall");
    places::Build(scene, "dream");
    places::Build(scene, "combat-texts", &ui->transform());
    places::Build(scene, "alleyway", &ui->transform());
    places::Build(scene, "creatures");
    places::Build(scene, "scenery");
    places::Build(scene, "intro-street");
    places::Build(scene, "character-creator", &ui->transform());
    places::Build(scene, "startup", &ui->transform());
    places::Build(scene, "chat", &ui->transform());
    places::Build(scene, "reward-offer", &ui->transform());
    places::Build(scene, "collectible-banner", &ui->transform());
    places::Build(scene, "gym");
    places::Build(scene, "meditation-rug", &ui->transform());
    places::Build(scene, "rira", &ui->transform());
    places::Build(scene, "achievement-machine", &ui->transform());
    places::Build(scene, "offline-progress", &ui->transform());
    places::Build(scene, "menu", &ui->transform());
    places::Build(scene, "inventory", &ui->transform());
    places::Build(scene, "shop", &ui->transform());
    places::Build(scene, "store", &ui->transform());
    places::Build(scene, "progression-tabs", &ui->transform());
    places::Build(scene, "scrolls-tab", &ui->transform());
    places::Build(scene, "bestiary-tabs", &ui->transform());
    places::Build(scene, "achievement-popup", &ui->transform());
    places::Build(scene, "popups", &ui->transform());
    places::Build(scene, "trailer");
    // The places (hub, gym, stages, story levels) are added here as the game grows.
    scene.CreateObject("World");
}


void ExpectWorldChatLine(Scene& scene) {
    Object* chat = scene.FindObject("Chat");
    VorrelChat* client = chat ? chat->GetComponent<VorrelChat>() : nullptr;
    if (client) client->ExpectMessage('C');
}
