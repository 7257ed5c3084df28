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
#include "engine/Sprite.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "kit/AlertMessage.h"
#include "kit/Jukebox.h"
#include "kit/TapHandler.h"
#include "kit/Voice.h"
#include "kit/VoiceManager.h"
#include "kit/VolumeManager.h"
#include "shell/CameraShake.h"
#include "shell/CutsceneBars.h"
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
#include "shell/Speak.h"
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

// A voice from its clips under audio/voices/<folder>: each occasion's variants are the clips
// named after it. A fighter's voice has every occasion; the others only talk.
Voice VoiceFrom(std::string_view folder, bool fighter) {
    static constexpr struct {
        Voice::Sound Voice::*sound;
        const char* occasion;
    } OCCASIONS[] = {
        {&Voice::talk, "talk"},         {&Voice::hurt, "hurt"},           {&Voice::death, "death"},
        {&Voice::tinyHa, "tinyHa"},     {&Voice::mediumHa, "mediumHa"},   {&Voice::bigHa, "bigHa"},
        {&Voice::hugeHa, "hugeHa"},     {&Voice::chargeUpSmall, "chargeUpSmall"},
        {&Voice::chargeUpMedium, "chargeUpMedium"},                       {&Voice::powerUp1, "powerUp1"},
        {&Voice::powerUp2, "powerUp2"}, {&Voice::powerUp3, "powerUp3"},   {&Voice::zenikan, "zenikan"},
        {&Voice::soulFist1, "soulFist1"}, {&Voice::soulFist2, "soulFist2"}, {&Voice::soulFist3, "soulFist3"},
        {&Voice::soulFist4, "soulFist4"}, {&Voice::laughter, "laughter"}, {&Voice::puffing, "puffing"},
    };
    Voice voice;
    voice.talkingOnly = !fighter;
    const std::vector<engine::AudioClipPtr> clips = engine::AssetCatalog::LoadAllClips("audio/voices/" + std::string(folder));
    for (const auto& each : OCCASIONS) {
        const std::string prefix = "audio/voices/" + std::string(folder) + "/" + each.occasion + "_";
        for (const engine::AudioClipPtr& clip : clips) {
            if (clip->name.starts_with(prefix)) (voice.*each.sound).variants.push_back(clip);
        }
    }
    return voice;
}

void FillVoices(VoiceManager& voices) {
    voices.playerVoice = VoiceFrom("player", true);
    voices.enemyVoice = VoiceFrom("enemy", true);
    voices.senseiVoice = VoiceFrom("sensei", false);
    voices.senseiBackwardsVoice = VoiceFrom("senseiBackwards", false);
    voices.shopKeeperVoice = VoiceFrom("shopKeeper", false);
    voices.poorDeveloperVoice = VoiceFrom("poorDeveloper", false);
    voices.waveMasterVoice = VoiceFrom("waveMaster", true);
    voices.gutMasterVoice = VoiceFrom("gutMaster", true);
    voices.shadowMasterVoice = VoiceFrom("shadowMaster", true);
    voices.fangMasterVoice = VoiceFrom("fangMaster", true);
    voices.llamaVoice = VoiceFrom("llama", true);
    voices.riraVoice = VoiceFrom("rira", false);
    voices.dreamscapeSpiritVoice = VoiceFrom("dreamscapeSpirit", true);
}

// The option overlay of an interactive object: a world canvas whose "Options" hold the buttons, a
// step of Interactive::Y_OFFSET_INCREMENT apart (125 UI units, 10 world units). It hangs on a
// box as wide as a row, which the options' labels are laid out in.
constexpr float OPTION_SCALE = 0.08f;
constexpr engine::Vec2 OPTION_ROW{64, 8};
constexpr float OPTION_ICON = 100;  // UI units: 8 world units
constexpr float OPTION_LABEL_X = (OPTION_ICON / 2 + 12) + OPTION_ROW.x / 2 / OPTION_SCALE;
constexpr int OPTION_FONT_SIZE = 20;

Object* InteractiveOptionsCanvas(Scene& scene, Transform* parent) {
    Object* root = scene.CreateObject("Interactive options", parent);
    auto* row = root->AddComponent<engine::SpriteRenderer>();
    row->sprite = engine::MakeSprite("", OPTION_ROW);
    row->color = {0, 0, 0, 0};
    Object* options = scene.CreateObject("Options", &root->transform());
    options->transform().SetLocalPosition({-OPTION_ROW.x / 3, 0, 0});
    options->transform().SetLocalScale({OPTION_SCALE, OPTION_SCALE, 1});
    options->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
    return root;
}

Object* InteractiveOptionsButton(Scene& scene, Transform* parent) {
    Object* root = scene.CreateObject("Option", parent);
    // A dark plate under the row, so the label reads over any scenery.
    constexpr float ROW_END = OPTION_LABEL_X + OPTION_ROW.x / OPTION_SCALE / 2;
    Object* plate = scene.CreateObject("Option plate", &root->transform());
    plate->transform().SetLocalPosition({(ROW_END - OPTION_ICON / 2) / 2, 0, 0});
    auto* backing = plate->AddComponent<engine::SpriteRenderer>();
    backing->sprite = engine::MakeSprite("", {ROW_END + OPTION_ICON / 2 + 24, OPTION_ICON + 16});
    backing->color = {0.05f, 0.05f, 0.08f, 0.7f};
    scene.CreateObject("Button", &root->transform())->AddComponent<engine::Image>();
    Object* labelObject = scene.CreateObject("Label", &root->transform());
    labelObject->transform().SetLocalPosition({OPTION_LABEL_X, 0, 0});
    auto* label = labelObject->AddComponent<engine::Text>();
    label->fontSize = OPTION_FONT_SIZE;
    label->alignment = engine::TextAnchor::MIDDLE_LEFT;
    label->color = {1, 0.95f, 0.8f, 1};
    return root;
}

// A speech bubble in the world: a drawn bubble of the size with its line typed over it.
Object* SpeechBubble(Scene& scene, Transform* parent, const char* name, engine::Vec2 size) {
    Object* root = scene.CreateObject(name, parent);
    auto* speak = root->AddComponent<Speak>();
    speak->bubbleSpriteRenderer = places::Shape(*root, size, {0.97f, 0.96f, 0.9f, 0.95f}, 20);
    // One drawn shape for every side the bubble may come from.
    speak->fromLeftSprite = speak->fromRightSprite = speak->fromTopLeftSprite = speak->bubbleSpriteRenderer->sprite;
    speak->audioSource = root->AddComponent<engine::AudioSource>();
    Object* canvas = scene.CreateObject("Speech canvas", &root->transform());
    canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
    auto* text = scene.CreateObject("Text", &canvas->transform())->AddComponent<engine::Text>();
    text->color = {0.1f, 0.1f, 0.12f, 1};
    text->fontSize = 12;
    speak->text = text;
    return root;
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
    FillVoices(*audio->AddComponent<VoiceManager>());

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
    // The bodies are lit by the scene's light; a super hair is drawn as it is; each flash and
    // each power-up outline works on its own copy of its material.
    prefabs->materialSpriteLit = std::make_shared<engine::Material>("Sprite lit", "Sprites/Lit");
    prefabs->materialSpriteDefault = std::make_shared<engine::Material>("Sprite default", "Sprites/Default");
    prefabs->materialFlash = std::make_shared<engine::Material>("Flash", "Sprites/Flash");
    prefabs->materialPowerUpOutline = std::make_shared<engine::Material>("Power up outline", "Custom/PixelArtOutline");
    prefabs->levelUpEffect = LevelUpLight;
    prefabs->interactiveOptionsCanvas = InteractiveOptionsCanvas;
    prefabs->interactiveOptionsButton = InteractiveOptionsButton;
    prefabs->buttonA = engine::MakeSprite("art/Hud/Buttons/A", {OPTION_ICON, OPTION_ICON});
    prefabs->buttonB = engine::MakeSprite("art/Hud/Buttons/B", {OPTION_ICON, OPTION_ICON});
    prefabs->buttonX = engine::MakeSprite("art/Hud/Buttons/X", {OPTION_ICON, OPTION_ICON});
    prefabs->speak = [](Scene& s, Transform* p) { return SpeechBubble(s, p, "Speech bubble", {46, 12}); };
    prefabs->speakTall = [](Scene& s, Transform* p) { return SpeechBubble(s, p, "Tall speech bubble", {46, 22}); };
    // The trainers' sheet: frames 4 to 9 are the walk.
    prefabs->senseiSprites = engine::AssetCatalog::LoadAllSprites("art/Trainer");
    prefabs->pukePuddleSprite = engine::AssetCatalog::LoadSprite("art/Effects/PukePuddle");
    return audio;
}

// The letterbox: two black bars on the camera, above and below the view until a cutscene slides
// them in, the top one with the cutscene's caption. The bars' show and hide heights are in the
// bars' own units; the holder's scale makes them cover the top sixth and the bottom eighth of
// the view when shown and leave it whole when hidden.
constexpr float VIEW_HALF_HEIGHT = 60;
constexpr float BARS_SCALE = 1.65f;
constexpr engine::Vec2 BAR_SIZE{140, 40};
constexpr int BAR_ORDER = 900;

void BuildCutsceneBars(Scene& scene, Object& camera) {
    Object* holder = scene.CreateObject("Cutscene bars", &camera.transform());
    holder->transform().SetLocalPosition({0, 0, 10});
    holder->transform().SetLocalScale({BARS_SCALE, BARS_SCALE, 1});
    auto* bars = holder->AddComponent<CutsceneBars>();
    const auto bar = [&](const char* name, float y) {
        Object* o = scene.CreateObject(name, &holder->transform());
        o->transform().SetLocalPosition({0, y, 0});
        auto* r = o->AddComponent<engine::SpriteRenderer>();
        r->sprite = engine::MakeSprite("", BAR_SIZE);
        r->color = {0, 0, 0, 1};
        r->sortingOrder = BAR_ORDER;
        return o;
    };
    Object* top = bar("Cutscene top bar", CutsceneBars::TOP_BAR_HIDE_Y);
    bars->topBar = top;
    bars->bottomBar = bar("Cutscene bottom bar", CutsceneBars::BOTTOM_BAR_HIDE_Y);
    // The caption sits in the part of the top bar that shows.
    constexpr float SHOWN_MIDDLE = (VIEW_HALF_HEIGHT / BARS_SCALE + CutsceneBars::TOP_BAR_SHOW_Y - BAR_SIZE.y / 2) / 2;
    Object* canvas = scene.CreateObject("Cutscene caption canvas", &top->transform());
    canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
    Object* caption = scene.CreateObject("Cutscene caption", &canvas->transform());
    caption->transform().SetLocalPosition({0, SHOWN_MIDDLE - CutsceneBars::TOP_BAR_SHOW_Y, 0});
    auto* text = caption->AddComponent<engine::Text>();
    text->fontSize = 18;
    text->color = {0.85f, 0.85f, 0.85f, 1};
    caption->SetActive(false);
    bars->topBarText = text;
}

Object* BuildCamera(Scene& scene, Transform* parent) {
    Object* cameraObject = scene.CreateObject("Main Camera", parent);
    cameraObject->SetTag(engine::Camera::MAIN_CAMERA_TAG);
    cameraObject->transform().SetPosition({0, 0, -10});
    // A view 120 high: a fighter (48 high) and the ground around him.
    cameraObject->AddComponent<engine::Camera>()->orthographicSize = VIEW_HALF_HEIGHT;
    AddFaders(scene.CreateObject("Black overlay", &cameraObject->transform()));
    // The player's place comes before the camera's.
    AddCameraRig(cameraObject, scene.FindObject("Player"));
    BuildCutsceneBars(scene, *cameraObject);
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
    // The subsystems' tip panels, on the overlay (each builder fills its own slots of it).
    for (const engine::Template& panels : engine::AssetCatalog::LoadAllTemplates(ShellPlaces::TIP_PANELS_FOLDER)) {
        panels(scene, &tipCanvas->transform());
    }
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
