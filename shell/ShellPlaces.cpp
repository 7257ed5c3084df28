#include "shell/ShellPlaces.h"

#include <string>
#include <string_view>

#include "engine/AssetCatalog.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Material.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "kit/AlertMessage.h"
#include "kit/Jukebox.h"
#include "kit/TapHandler.h"
#include "kit/VoiceManager.h"
#include "kit/VolumeManager.h"
#include "shell/CameraShake.h"
#include "shell/ConfirmationPopup.h"
#include "shell/EnforceAspectRatio.h"
#include "shell/FadeIn.h"
#include "shell/FadeOut.h"
#include "shell/Game.h"
#include "shell/HudLayout.h"
#include "shell/LevelUpEffect.h"
#include "shell/Parallax.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"
#include "shell/TipCanvas.h"

namespace {

using engine::Object;
using engine::Scene;
using engine::Transform;

// The level-up banner: a column of light that drops onto the character, a glow at his feet, and
// its words above him on a canvas of their own.
Object* LevelUpLight(Scene& scene, Transform* parent) {
    Object* root = scene.CreateObject("Level up effect", parent);
    auto* effect = root->AddComponent<LevelUpEffect>();
    Object* light = scene.CreateObject("Heavenly light", &root->transform());
    light->transform().SetLocalPosition({0, LevelUpEffect::LIGHT_START_Y, 0});
    effect->heavenlyLight = light;
    effect->backSprites.emplace_back(places::Block(*light, {14, 120}, {1, 0.95f, 0.7f, 0.64f}, 95));
    effect->frontSprites.emplace_back(places::Block(*scene.CreateObject("Heavenly light core", &light->transform()),
                                                    {6, 120}, {1, 1, 0.9f, 0.2f}, 125));
    Object* glow = scene.CreateObject("Level up glow", &root->transform());
    glow->transform().SetLocalPosition({0, -22, 0});
    effect->bottomSprite = places::Block(*glow, {30, 6}, {1, 0.95f, 0.6f, 0.82f}, 96);
    Object* canvasObject = scene.CreateObject("Level up canvas", &root->transform());
    canvasObject->transform().SetLocalPosition({0, 40, 0});
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
    effect->canvas = canvas;
    auto* text = scene.CreateObject("Level up text", &canvasObject->transform())->AddComponent<engine::Text>();
    text->fontSize = 8;
    text->color = {1, 0.95f, 0.6f, 1};
    text->alignment = engine::TextAnchor::MIDDLE_CENTER;
    effect->levelUpText = text;
    return root;
}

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

Object* BuildAudio(Scene& scene, Transform* parent) {
    Object* audio = scene.CreateObject("Audio", parent);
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

    // The asset registry; the subsystems above the shell add their own registries and templates
    // to it when their places are built.
    Object* registry = scene.CreateObject("Prefabs", parent);
    auto* prefabs = registry->AddComponent<Prefabs>();
    prefabs->sfxAudioGroup = group("SFX", VolumeManager::SFX_VOLUME);
    // Every sound the registry holds, by its name in the catalogue (the item places give theirs
    // again); a sound the game ships no file for plays silent.
    const struct {
        engine::AudioClipPtr Prefabs::*slot;
        const char* name;
    } sounds[] = {
        {&Prefabs::pukeSound, "pukeSound"},
        {&Prefabs::softClickSound, "softClickSound"},
        {&Prefabs::openInventorySound, "openInventorySound"},
        {&Prefabs::selectItemSound, "selectItemSound"},
        {&Prefabs::equipSound, "equipSound"},
        {&Prefabs::unequipSound, "unequipSound"},
        {&Prefabs::eatSwallowSound, "eatSwallowSound"},
        {&Prefabs::buyItemSound, "buyItemSound"},
        {&Prefabs::hitSound1, "hitSound1"},
        {&Prefabs::hitSound2, "hitSound2"},
        {&Prefabs::hitHardSound1, "hitHardSound1"},
        {&Prefabs::hitHardSound2, "hitHardSound2"},
        {&Prefabs::blockSound, "blockSound"},
        {&Prefabs::blockBreakSound, "blockBreakSound"},
        {&Prefabs::wooshSound1, "wooshSound1"},
        {&Prefabs::wooshSound2, "wooshSound2"},
        {&Prefabs::footstepSound1, "footstepSound1"},
        {&Prefabs::footstepSound2, "footstepSound2"},
        {&Prefabs::flightSound, "flightSound"},
        {&Prefabs::powerUpBuzzSound, "powerUpBuzzSound"},
        {&Prefabs::powerUpDroneSound, "powerUpDroneSound"},
        {&Prefabs::dodgeSound, "dodgeSound"},
        {&Prefabs::kiaiSound, "kiaiSound"},
        {&Prefabs::waveFistWooshSound, "waveFistWooshSound"},
        {&Prefabs::waveFistSlapSound, "waveFistSlapSound"},
        {&Prefabs::waveFistSplashSound, "waveFistSplashSound"},
        {&Prefabs::shadowKickSound, "shadowKickSound"},
        {&Prefabs::staminaFullSound, "staminaFullSound"},
        {&Prefabs::gutBlenderChargeSound, "gutBlenderChargeSound"},
        {&Prefabs::gutBlenderHitSound, "gutBlenderHitSound"},
        {&Prefabs::senseiDragFootSound, "senseiDragFootSound"},
        {&Prefabs::senseiWalkingStickSound, "senseiWalkingStickSound"},
        {&Prefabs::smallTrainingVictorySound, "smallTrainingVictorySound"},
        {&Prefabs::angelChoirSound, "angelChoirSound"},
        {&Prefabs::llamaScreamSound, "llamaScreamSound"},
        {&Prefabs::scaryBassSound, "scaryBassSound"},
        {&Prefabs::shinyAnimeSchwingSound, "shinyAnimeSchwingSound"},
        {&Prefabs::popFizzSound, "popFizzSound"},
        {&Prefabs::sandyThudSound, "sandyThudSound"},
        {&Prefabs::ripTearSound, "ripTearSound"},
        {&Prefabs::staticSound, "staticSound"},
    };
    for (const auto& sound : sounds) prefabs->*sound.slot = Sfx(sound.name);
    // Each flash works on its own copy of this one.
    prefabs->materialFlash = std::make_shared<engine::Material>("Flash", "Sprites/Flash");
    prefabs->levelUpEffect = LevelUpLight;
    return audio;
}

Object* BuildCamera(Scene& scene, Transform* parent) {
    Object* cameraObject = scene.CreateObject("Main Camera", parent);
    cameraObject->SetTag(engine::Camera::MAIN_CAMERA_TAG);
    cameraObject->transform().SetPosition({0, 0, -10});
    // A view 120 high: a fighter (48 high) and the ground around him.
    cameraObject->AddComponent<engine::Camera>()->orthographicSize = 60;
    AddFaders(scene.CreateObject("Black overlay", &cameraObject->transform()));
    // The player's place comes before the camera's.
    AddCameraRig(cameraObject, scene.FindObject("Player"));
    return cameraObject;
}

// The UI canvas, the scene utility and the HUD's groups. The gym's spawn point is the combat
// screen's, built before.
Object* BuildInput(Scene& scene, Transform* parent) {
    Object* input = scene.CreateObject("Input", parent);
    input->AddComponent<TapHandler>();
    return input;
}

Object* BuildUi(Scene& scene, Transform* parent) {
    Object* ui = scene.CreateObject("UI", parent);
    ui->AddComponent<engine::Canvas>();
    Object* flash = scene.CreateObject("Flash", &ui->transform());
    AddFaders(flash);

    auto* game = scene.CreateObject("Game", parent)->AddComponent<Game>();
    game->clickButtonSound = Sfx("softClickSound");
    game->gymSpawnPoint = &places::Built(scene, "Gym spawn point");
    game->flashBlock = flash;
    // The game UI's rectangle bounds where the player may move the on-screen controls.
    // The main HUD holds the controls, so hiding it (a cutscene, a full-screen panel) hides them
    // with it; the controls also hide on their own.
    Object* hud = places::UiObject(scene, ui, "Main UI", {}, {1280, 720});
    game->mainUICanvas = hud;
    game->fighterGauges = scene.FindObject("Fighter gauges");
    game->adButtonCanvas = scene.CreateObject("Bonus buttons", &ui->transform());
    game->socialButton = scene.CreateObject("Social button", &hud->transform());
    game->statsPanel = scene.CreateObject("Stats panel", &hud->transform());
    // The two on-screen control groups, bottom left and bottom right; the input handler moves
    // them where the player put them.
    game->controllerDpad = places::UiObject(scene, hud, "D-pad", hudlayout::DPAD.position, hudlayout::DPAD.size);
    game->controllerMenuButton = scene.CreateObject("Menu button", &hud->transform());
    game->controllerButtons =
        places::UiObject(scene, hud, "A B X buttons", hudlayout::ABX_BUTTONS.position, hudlayout::ABX_BUTTONS.size);
    if (auto* input = places::Built(scene, "Input").GetComponent<TapHandler>()) {
        input->dpadButtons = game->controllerDpad->GetComponent<engine::UIRect>();
        input->abxButtons = game->controllerButtons->GetComponent<engine::UIRect>();
    }
    game->goLeftExitArrow = scene.CreateObject("Exit arrow left", &ui->transform());
    game->goRightExitArrow = scene.CreateObject("Exit arrow right", &ui->transform());
    game->goLeftExitArrow->SetActive(false);
    game->goRightExitArrow->SetActive(false);
    Object* worldMap = scene.CreateObject("World map", &ui->transform());
    worldMap->SetActive(false);
    game->worldMap = worldMap;
    Object* cutscene = scene.CreateObject("Cutscene text", &ui->transform());
    game->cutsceneText = cutscene->AddComponent<engine::Text>();
    cutscene->SetActive(false);
    return ui;
}

// A hidden box with a message text and a second text (a button label or a cost line), as the
// alert and the question use.
struct MessageBox {
    Object* box;
    engine::Text* message;
    engine::Text* second;
};

// The boxes sit below the middle, clear of the screens' titles above them; the message fills the
// box's top, the buttons its bottom.
constexpr engine::Vec2 BOX_POSITION{0, -70};
constexpr engine::Vec2 BOX_BUTTON_Y{0, -110};
constexpr int BOX_MESSAGE_SIZE = 24;
constexpr int BOX_BUTTON_SIZE = 26;
constexpr engine::Color TIP_BACKDROP_COLOUR{0, 0, 0, 0.45f};

MessageBox BuildMessageBox(Scene& scene, Object* canvas, const char* name) {
    Object* box = places::UiObject(scene, canvas, name, BOX_POSITION, {960, 340});
    box->AddComponent<engine::Image>()->color = engine::Color{0.05f, 0.05f, 0.07f, 0.96f};
    // Every text that reaches a box is escaped by whoever shows it.
    auto* message = places::Label(scene, box, "Message", "", {0, 70}, {900, 160}, BOX_MESSAGE_SIZE);
    auto* second = places::Label(scene, box, "Label", "", BOX_BUTTON_Y, {400, 40}, BOX_BUTTON_SIZE);
    box->SetActive(false);
    return {box, message, second};
}

// A button on a message box; its caption is the box's own text.
engine::Button* BoxButton(Scene& scene, Object* box, const char* name, engine::Vec2 position) {
    return places::UiObject(scene, box, name, position, {260, 60})->AddComponent<engine::Button>();
}

void Caption(engine::Button* button, const char* text) {
    auto* caption = button->object().AddComponent<engine::Text>();
    caption->text = text;
    caption->fontSize = BOX_BUTTON_SIZE;
}

// The popups' components sit on an object that stays active; their boxes are shown and hidden.
Object* BuildPopups(Scene& scene, Transform* parent) {
    Object* popups = scene.CreateObject("Popups", parent);
    auto* alert = popups->AddComponent<AlertMessage>();
    const MessageBox alertBox = BuildMessageBox(scene, popups, "Alert box");
    alert->msgBox = alertBox.box;
    alert->message = alertBox.message;
    alert->buttonLabel = alertBox.second;
    const engine::Ref<AlertMessage> alertRef(alert);
    BoxButton(scene, alertBox.box, "Alert button", BOX_BUTTON_Y)->onClick.Add([alertRef] {
        if (alertRef) alertRef->Close();
    });
    // The caption is drawn over its button.
    alertBox.second->transform().SetSiblingIndex(alertBox.box->transform().childCount() - 1);

    auto* question = popups->AddComponent<ConfirmationPopup>();
    const MessageBox questionBox = BuildMessageBox(scene, popups, "Question box");
    question->messageBox = questionBox.box;
    question->message = questionBox.message;
    question->mtCost = questionBox.second;
    // The cost line, between the question and its buttons.
    questionBox.second->object().GetComponent<engine::UIRect>()->anchoredPosition = {0, -40};
    questionBox.second->fontSize = BOX_MESSAGE_SIZE - 2;
    const engine::Ref<ConfirmationPopup> questionRef(question);
    auto* yes = BoxButton(scene, questionBox.box, "Yes button", {-180, BOX_BUTTON_Y.y});
    yes->onClick.Add([questionRef] {
        if (questionRef) questionRef->YesClicked();
    });
    Caption(yes, "YES");
    auto* no = BoxButton(scene, questionBox.box, "No button", {180, BOX_BUTTON_Y.y});
    no->onClick.Add([questionRef] {
        if (questionRef) questionRef->NoClicked();
    });
    Caption(no, "NO");

    auto* tips = popups->AddComponent<TipCanvas>();
    // The tips stand on their panels over a backdrop that dims the game.
    Object* tipCanvas = places::UiObject(scene, popups, "Tips", {}, {1280, 720});
    tipCanvas->AddComponent<engine::Image>()->color = TIP_BACKDROP_COLOUR;
    tipCanvas->SetActive(false);
    tips->canvas = tipCanvas;
    return popups;
}

}  // namespace

void ShellPlaces::Register() {
    places::Register("audio", BuildAudio);
    places::Register("input", BuildInput);
    places::Register("camera", BuildCamera);
    places::Register("ui", BuildUi);
    places::Register("popups", BuildPopups);
}
