#include "scene/SceneBuilder.h"

#include <string>
#include <string_view>

#include "combat/CombatPrefabs.h"
#include "combat/CombatScreen.h"
#include "combat/CombatTemplates.h"
#include "engine/AssetCatalog.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Material.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "fighters/EnergyBlast.h"
#include "fighters/EnergyTemplates.h"
#include "fighters/Player.h"
#include "platform/LocalBackend.h"
#include "platform/LocalHttpClient.h"
#include "progression/AchievementHelper.h"
#include "progression/BeastmasterHelper.h"
#include "statemachine/PowerUpController.h"
#include "statemachine/StruggleMeter.h"
#include "startup/StartupPlaces.h"
#include "scene/WorldMapPlace.h"
#include "server/AntiCheat.h"
#include "server/CloudHelper.h"
#include "kit/SaveFile.h"
#include "kit/AlertMessage.h"
#include "shell/CameraShake.h"
#include "shell/ConfirmationPopup.h"
#include "shell/EnforceAspectRatio.h"
#include "shell/FadeIn.h"
#include "shell/FadeOut.h"
#include "shell/Game.h"
#include "shell/Parallax.h"
#include "kit/Jukebox.h"
#include "shell/Prefabs.h"
#include "kit/TapHandler.h"
#include "shell/TipCanvas.h"
#include "startup/CheckInCalls.h"
#include "startup/GameAnalytics.h"
#include "startup/GameFighterWorld.h"
#include "tools/TrailerHelper.h"
#include "kit/VoiceManager.h"
#include "kit/VolumeManager.h"

namespace {

using engine::Object;
using engine::Scene;

engine::AudioClipPtr Music(std::string_view name) {
    return engine::AssetCatalog::LoadClip("audio/music/" + std::string(name));
}

engine::AudioClipPtr Sfx(std::string_view name) {
    return engine::AssetCatalog::LoadClip("audio/sfx/" + std::string(name));
}

// A black sprite over the view with a fade each way, both switched off until a fade starts.
void AddFaders(Object* o) {
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    // Unnamed, so it draws as a plain rectangle; large enough to cover any view of the camera.
    sprite->sprite = engine::MakeSprite("", {1000, 1000});
    sprite->color = engine::Color{0, 0, 0, 0};
    sprite->sortingOrder = 1000;
    auto* in = o->AddComponent<FadeIn>();
    in->DestroyOnFinish = false;
    in->SetEnabled(false);
    auto* out = o->AddComponent<FadeOut>();
    out->DestroyOnFinish = false;
    out->SetEnabled(false);
}

// The camera's follower, the shake that works with it, and the letterbox. The follower is on
// once it has the player to follow; a follower without a target removes itself, so until the
// scene has a player it stays off.
void AddCameraRig(Object* camera, Object* followed) {
    auto* follower = camera->AddComponent<Parallax>();
    follower->parallaxTarget = followed;
    follower->SetEnabled(followed != nullptr);
    // Still until a shake is started.
    auto* shake = camera->AddComponent<CameraShake>();
    shake->parallax = follower;
    shake->SetEnabled(false);
    camera->AddComponent<EnforceAspectRatio>();
}

// A hidden box with a message text and a second text (a button label or a cost line), as the
// alert and the question use.
struct MessageBox {
    Object* box;
    engine::Text* message;
    engine::Text* second;
};

Object* UiObject(Scene& scene, Object* parent, const char* name, engine::Vec2 position, engine::Vec2 size) {
    Object* o = scene.CreateObject(name, &parent->transform());
    auto* rect = o->AddComponent<engine::UIRect>();
    rect->anchoredPosition = position;
    rect->size = size;
    return o;
}

MessageBox BuildMessageBox(Scene& scene, Object* canvas, const char* name) {
    Object* box = UiObject(scene, canvas, name, {}, {960, 420});
    box->AddComponent<engine::Image>()->color = engine::Color{0.05f, 0.05f, 0.07f, 0.96f};
    auto* message = UiObject(scene, box, "Message", {0, 60}, {900, 260})->AddComponent<engine::Text>();
    // Every text that reaches a box is escaped by whoever shows it.
    message->fontSize = 22;
    auto* second = UiObject(scene, box, "Label", {0, -150}, {400, 40})->AddComponent<engine::Text>();
    box->SetActive(false);
    return {box, message, second};
}

// A button on a message box; its caption is the box's own text.
engine::Button* BoxButton(Scene& scene, Object* box, const char* name, engine::Vec2 position) {
    return UiObject(scene, box, name, position, {260, 60})->AddComponent<engine::Button>();
}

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
    services->AddComponent<BeastmasterHelper>();
}

void BuildAudio(Scene& scene) {
    Object* audio = scene.CreateObject("Audio");
    auto* volume = audio->AddComponent<VolumeManager>();
    volume->masterMix = std::make_shared<engine::AudioMixer>(
        "Master", std::vector<std::string>{std::string(VolumeManager::MASTER_VOLUME),
                                           std::string(VolumeManager::MUSIC_VOLUME),
                                           std::string(VolumeManager::SFX_VOLUME)});
    audio->AddComponent<VoiceManager>();

    // The window host plays every sound through the master volume, music and effects through
    // their own volume too.
    engine::AudioSettings::SetMasterMixer(volume->masterMix, std::string(VolumeManager::MASTER_VOLUME));
    const auto group = [&](const char* name, std::string_view parameter) {
        return std::make_shared<const engine::AudioMixerGroup>(
            engine::AudioMixerGroup{name, volume->masterMix, std::string(parameter)});
    };
    Object* jukeboxObject = scene.CreateObject("Jukebox", &audio->transform());
    jukeboxObject->AddComponent<engine::AudioSource>()->outputAudioMixerGroup = group("Music", VolumeManager::MUSIC_VOLUME);
    auto* jukebox = jukeboxObject->AddComponent<Jukebox>();
    jukebox->streetScuffleIntro = Music("streetScuffleIntro");
    jukebox->streetScuffleLoop = Music("streetScuffleLoop");
    jukebox->cutsceneSongIntro = Music("cutsceneSongIntro");
    jukebox->cutsceneSongLoop = Music("cutsceneSongLoop");
    jukebox->alleywaySadsLoop = Music("alleywaySadsLoop");
    jukebox->darkFeelingsIntro = Music("darkFeelingsIntro");
    jukebox->darkFeelingsLoop = Music("darkFeelingsLoop");
    jukebox->targetSightedIntro = Music("targetSightedIntro");
    jukebox->targetSightedLoop = Music("targetSightedLoop");
    jukebox->forest = Music("forest");
    jukebox->dramaticInterludeIntro = Music("dramaticInterludeIntro");
    jukebox->dramaticInterludeLoop = Music("dramaticInterludeLoop");
    jukebox->veraDaze = Music("veraDaze");
    jukebox->mtColdtimesIntro = Music("mtColdtimesIntro");
    jukebox->mtColdtimesLoop = Music("mtColdtimesLoop");
    jukebox->touchMeSweetly = Music("touchMeSweetly");
    jukebox->ridingInTomateTruck = Music("ridingInTomateTruck");
    jukebox->inTheShadows = Music("inTheShadows");

    Object* registry = scene.CreateObject("Prefabs");
    auto* prefabs = registry->AddComponent<Prefabs>();
    registry->AddComponent<CombatPrefabs>();
    prefabs->sfxAudioGroup = group("SFX", VolumeManager::SFX_VOLUME);
    prefabs->softClickSound = Sfx("softClickSound");
    prefabs->selectItemSound = Sfx("selectItemSound");
    // Each flash works on its own copy of this one.
    prefabs->materialFlash = std::make_shared<engine::Material>("Flash", "Sprites/Flash");
    // The energy attacks and their explosion are laid out in code.
    EnergyTemplates::Fill(*prefabs);
}

// The tap-struggle meter over the main UI: the two bars, the clinch's end texts, the seconds, the
// blinking prompt and its two sound sources. It hides itself until a struggle opens it.
void BuildStruggleMeter(Scene& scene, Object* ui) {
    Object* meterObject = scene.CreateObject("Struggle meter", &ui->transform());
    auto* meter = meterObject->AddComponent<StruggleMeter>();
    const auto bar = [&](const char* name) {
        auto* renderer = scene.CreateObject(name, &meterObject->transform())->AddComponent<engine::SpriteRenderer>();
        renderer->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
        renderer->size = {0, 1};
        return renderer;
    };
    meter->barFromMiddle = bar("Bar from middle");
    meter->barFromLeft = bar("Bar from left");
    const auto text = [&](const char* name, const char* shown) {
        auto* t = scene.CreateObject(name, &meterObject->transform())->AddComponent<engine::Text>();
        t->text = shown;
        return t;
    };
    meter->loseText = text("Lose text", "LOSE");
    meter->winText = text("Win text", "WIN");
    meter->secondsRemainingText = text("Seconds remaining", "");
    Object* tap = scene.CreateObject("Tap text", &meterObject->transform());
    tap->AddComponent<engine::Text>()->text = "TAP!";
    meter->tapText = tap;
    meter->startSound = Sfx("struggleStartSound");
    meter->tapSound = Sfx("struggleTapSound");
    meter->audioSource1 = scene.CreateObject("Start sound", &meterObject->transform())->AddComponent<engine::AudioSource>();
    meter->audioSource2 = scene.CreateObject("Tap sound", &meterObject->transform())->AddComponent<engine::AudioSource>();
}

void BuildCameraAndUI(Scene& scene) {
    scene.CreateObject("Input")->AddComponent<TapHandler>();

    // The player fighter and the combat screen: the check-in fills them from the server's record.
    // The fighter model and the stages give them bodies and places later.
    Object* playerObject = scene.CreateObject("Player");
    auto* player = playerObject->AddComponent<Player>();
    // The player's own text canvas, and the gain texts made under it: each carries its fade-out
    // disabled until the text is let go, and the fade-out removes it.
    auto* playerCanvas = scene.CreateObject("Player canvas", &playerObject->transform())->AddComponent<engine::Canvas>();
    playerCanvas->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
    player->canvas = playerCanvas;
    const auto gainText = [](const char* name) {
        return engine::TemplateOf<engine::Text>(
            [name](Scene& s, engine::Transform* parent) {
                Object* o = s.CreateObject(name, parent);
                o->AddComponent<engine::Text>();
                o->AddComponent<FadeOut>()->SetEnabled(false);
                return o;
            },
            name);
    };
    player->goldTextTemplate = gainText("Gold text");
    player->wisdomTextTemplate = gainText("Wisdom text");
    player->expTextTemplate = gainText("Exp text");
    player->powerIncreaseTextTemplate = gainText("Power gain text");
    player->revivanceTextTemplate = gainText("Revivance gain text");
    auto* combat = scene.CreateObject("Combat screen")->AddComponent<CombatScreen>();
    Object* gymSpawn = scene.CreateObject("Gym spawn point");
    combat->gymSpawnPoint = gymSpawn;

    Object* cameraObject = scene.CreateObject("Main Camera");
    cameraObject->SetTag(engine::Camera::MAIN_CAMERA_TAG);
    cameraObject->transform().SetPosition({0, 0, -10});
    cameraObject->AddComponent<engine::Camera>()->orthographicSize = 10;
    AddFaders(scene.CreateObject("Black overlay", &cameraObject->transform()));
    AddCameraRig(cameraObject, nullptr);

    Object* ui = scene.CreateObject("UI");
    ui->AddComponent<engine::Canvas>();
    Object* flash = scene.CreateObject("Flash", &ui->transform());
    AddFaders(flash);

    auto* game = scene.CreateObject("Game")->AddComponent<Game>();
    game->clickButtonSound = Sfx("softClickSound");
    game->gymSpawnPoint = gymSpawn;
    game->flashBlock = flash;
    game->mainUICanvas = scene.CreateObject("Main UI", &ui->transform());
    game->adButtonCanvas = scene.CreateObject("Bonus buttons", &ui->transform());
    game->socialButton = scene.CreateObject("Social button", &ui->transform());
    game->statsPanel = scene.CreateObject("Stats panel", &ui->transform());
    game->controllerDpad = scene.CreateObject("D-pad", &ui->transform());
    game->controllerMenuButton = scene.CreateObject("Menu button", &ui->transform());
    game->controllerButtons = scene.CreateObject("A B X buttons", &ui->transform());
    game->goLeftExitArrow = scene.CreateObject("Exit arrow left", &ui->transform());
    game->goRightExitArrow = scene.CreateObject("Exit arrow right", &ui->transform());
    game->goLeftExitArrow->SetActive(false);
    game->goRightExitArrow->SetActive(false);
    Object* worldMap = scene.CreateObject("World map", &ui->transform());
    worldMap->SetActive(false);
    game->worldMap = worldMap;
    BuildWorldMap(scene, ui, worldMap);
    Object* cutscene = scene.CreateObject("Cutscene text", &ui->transform());
    game->cutsceneText = cutscene->AddComponent<engine::Text>();
    cutscene->SetActive(false);
    BuildStruggleMeter(scene, ui);

    // The start-up places, under the popups so that an alert shows (and takes taps) over them.
    BuildStartupPlaces(scene, ui);

    // The popups' components sit on objects that stay active; their boxes are shown and hidden.
    Object* popups = scene.CreateObject("Popups", &ui->transform());
    auto* alert = popups->AddComponent<AlertMessage>();
    const MessageBox alertBox = BuildMessageBox(scene, popups, "Alert box");
    alert->msgBox = alertBox.box;
    alert->message = alertBox.message;
    alert->buttonLabel = alertBox.second;
    const engine::Ref<AlertMessage> alertRef(alert);
    BoxButton(scene, alertBox.box, "Alert button", {0, -150})->onClick.Add([alertRef] {
        if (alertRef) alertRef->Close();
    });
    // The caption is drawn over its button.
    alertBox.second->transform().SetSiblingIndex(alertBox.box->transform().childCount() - 1);

    auto* question = popups->AddComponent<ConfirmationPopup>();
    const MessageBox questionBox = BuildMessageBox(scene, popups, "Question box");
    question->messageBox = questionBox.box;
    question->message = questionBox.message;
    question->mtCost = questionBox.second;
    questionBox.second->object().GetComponent<engine::UIRect>()->anchoredPosition = {0, -80};
    const engine::Ref<ConfirmationPopup> questionRef(question);
    auto* yes = BoxButton(scene, questionBox.box, "Yes button", {-180, -150});
    yes->onClick.Add([questionRef] {
        if (questionRef) questionRef->YesClicked();
    });
    yes->object().AddComponent<engine::Text>()->text = "YES";
    auto* no = BoxButton(scene, questionBox.box, "No button", {180, -150});
    no->onClick.Add([questionRef] {
        if (questionRef) questionRef->NoClicked();
    });
    no->object().AddComponent<engine::Text>()->text = "NO";

    auto* tips = popups->AddComponent<TipCanvas>();
    Object* tipCanvas = scene.CreateObject("Tips", &popups->transform());
    tipCanvas->SetActive(false);
    tips->canvas = tipCanvas;
}

}  // namespace

void BuildScene(Scene& scene, const SceneOptions& options) {
    // Templates are code, not files: they go into the catalogue before anything looks them up.
    CombatTemplates::Register();
    // Everything wakes once it is wired: the components' scene references are set by then.
    Scene::BuildScope build(scene);
    BuildServices(scene, options);
    BuildAudio(scene);
    BuildCameraAndUI(scene);
    // The places (hub, gym, stages, world map, story levels) are added here as the game grows.
    scene.CreateObject("World");
}
