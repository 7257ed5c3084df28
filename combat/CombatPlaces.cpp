#include "combat/CombatPlaces.h"

#include <string>

#include "combat/CharacterCreator.h"
#include "combat/CombatPrefabs.h"
#include "combat/CombatScreen.h"
#include "combat/CombatTemplates.h"
#include "combat/LevelStartFlash.h"
#include "fighters/Blockade.h"
#include "engine/AssetCatalog.h"
#include "engine/Audio.h"
#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "shell/Game.h"
#include "shell/HudLayout.h"
#include "shell/Places.h"
#include "shell/FadeOut.h"
#include "shell/Prefabs.h"
#include "shell/Shake.h"
#include "statemachine/BodyFrames.h"

namespace {

using engine::Object;
using engine::Vec2;

// The creator's preview: a body of 32x48 art pixels shown 6 screen units a pixel (the canvas
// draws 12 a world unit), and the name field's text size.
constexpr Vec2 CREATOR_PREVIEW_AT{-300, 60};
constexpr Vec2 CREATOR_PREVIEW_SIZE{260, 320};
constexpr float CREATOR_BODY_SCALE = 0.5f;
constexpr int CREATOR_NAME_SIZE = 24;

// A white square that blocks of scenery stretch and tint (assets/art/Hud/Gauge.png).
constexpr const char* BLOCK_SPRITE = "art/Hud/Gauge";
// The scenery behind a stage, drawn behind everything.
constexpr int SCENERY_ORDER = -50;
// Where a stage starts the player (x), and the scenery's reach either side of it.
constexpr float COMBAT_SPAWN_X = 220;
constexpr float SCENERY_WIDTH = 4000;

struct LevelLook {
    const char* name;
    engine::Color sky;
    engine::Color ground;
};

// One look per kind of scenery, in the order of CombatScreen::LevelType.
constexpr LevelLook LEVEL_LOOKS[] = {
    {"SPACE_DREAM", {0.08f, 0.05f, 0.2f, 1}, {0.25f, 0.2f, 0.45f, 1}},
    {"PLAINS", {0.55f, 0.75f, 0.95f, 1}, {0.35f, 0.6f, 0.3f, 1}},
    {"ALLEYWAY", {0.25f, 0.25f, 0.32f, 1}, {0.35f, 0.33f, 0.3f, 1}},
    {"SEWERS", {0.15f, 0.2f, 0.17f, 1}, {0.3f, 0.35f, 0.25f, 1}},
    {"FOREST", {0.3f, 0.5f, 0.35f, 1}, {0.3f, 0.25f, 0.15f, 1}},
    {"BEACH_TOWN", {0.6f, 0.85f, 1.0f, 1}, {0.9f, 0.85f, 0.6f, 1}},
    {"JUNGLE", {0.2f, 0.45f, 0.25f, 1}, {0.25f, 0.35f, 0.15f, 1}},
    {"SNOWY_PLAINS", {0.8f, 0.85f, 0.95f, 1}, {0.95f, 0.95f, 1.0f, 1}},
    {"TOMATO_FIELDS", {0.95f, 0.8f, 0.55f, 1}, {0.55f, 0.3f, 0.2f, 1}},
    {"CAVES", {0.12f, 0.1f, 0.1f, 1}, {0.3f, 0.25f, 0.22f, 1}},
};

void Block(engine::Scene& scene, Object* parent, const std::string& name, engine::Vec3 at, Vec2 size,
           engine::Color colour, int order) {
    Object* o = scene.CreateObject(name, &parent->transform());
    o->transform().SetLocalPosition(at);
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite(BLOCK_SPRITE, size);
    sprite->color = colour;
    sprite->sortingOrder = order;
}

// An inactive "Level_" child per kind of scenery: the sky and the ground the player stands on.
void BuildLevels(engine::Scene& scene, Object* screen) {
    for (const LevelLook& look : LEVEL_LOOKS) {
        Object* level = scene.CreateObject(std::string("Level_") + look.name, &screen->transform());
        const float groundTop = CombatScreen::StartHeightFor(static_cast<CombatScreen::LevelType>(&look - LEVEL_LOOKS)) -
                                24;  // a fighter's feet, half his height below his middle
        Block(scene, level, std::string(look.name) + " sky", {COMBAT_SPAWN_X, groundTop + 200, 0}, {SCENERY_WIDTH, 400},
              look.sky, SCENERY_ORDER);
        Block(scene, level, std::string(look.name) + " ground", {COMBAT_SPAWN_X, groundTop - 100, 0},
              {SCENERY_WIDTH, 200}, look.ground, SCENERY_ORDER + 1);
        level->SetActive(false);
    }
}

// The talking barrier on the first area's road: on the alleyway area's third stage, where the
// combat screen shows it to a fighter who has not started training. The player's ordinary blows hit it; a player at the top of its power range (the
// base power of the third level) breaks it in nine, an untrained one only hears it out.
constexpr float BLOCKADE_FROM_SPAWN = 700;
constexpr Vec2 BLOCKADE_SIZE{16, 44};
constexpr float BLOCKADE_POWER_RANGE_START = 1.0f;
constexpr float BLOCKADE_POWER_RANGE_END = 1.2f;
constexpr float BLOCKADE_FADE_TIME = 1.5f;

Object* BuildRoadBlockade(engine::Scene& scene, engine::Transform* parent) {
    Object* o = scene.CreateObject("Road blockade", parent);
    o->transform().SetPosition({COMBAT_SPAWN_X + BLOCKADE_FROM_SPAWN, CombatScreen::DEFAULT_PLAYER_Y_POSITION, 0});
    o->SetLayer(engine::LayerMask::NameToLayer("CantWalkThrough"));
    Object* body = scene.CreateObject("Sprite", &o->transform());
    places::Block(*body, BLOCKADE_SIZE, {0.95f, 0.6f, 0.1f, 1}, 40);
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->size = BLOCKADE_SIZE;
    box->bodyType = engine::Collider2D::BodyType::KINEMATIC;
    o->AddComponent<engine::AudioSource>();
    auto* blockade = o->AddComponent<Blockade>();
    blockade->deadSprite = engine::MakeSprite(BLOCK_SPRITE, {4, 4});
    blockade->shake = o->AddComponent<Shake>();
    blockade->shake->SetEnabled(false);
    blockade->fadeOut = o->AddComponent<FadeOut>();
    blockade->fadeOut->FadeTime = BLOCKADE_FADE_TIME;
    blockade->fadeOut->DestroyOnFinish = false;
    blockade->fadeOut->SetEnabled(false);
    Object* speech = scene.CreateObject("Blockade speech", &o->transform());
    speech->transform().SetLocalPosition({0, BLOCKADE_SIZE.y, 0});
    blockade->tooWeakText = speech->AddComponent<engine::Text>();
    blockade->tooWeakText->fontSize = 14;
    blockade->tooWeakText->SetEnabled(false);
    blockade->powerRangeStart = BLOCKADE_POWER_RANGE_START;
    blockade->powerRangeEnd = BLOCKADE_POWER_RANGE_END;
    blockade->healingHum = scene.CreateObject("Blockade hum", &o->transform())->AddComponent<engine::AudioSource>();
    blockade->healingHum->clip = engine::AssetCatalog::LoadClip("audio/sfx/blockadeHumSound");
    blockade->healingHum->loop = true;
    blockade->beepingAudioSource = scene.CreateObject("Blockade beeper", &o->transform())->AddComponent<engine::AudioSource>();
    blockade->tooWeakSounds = {engine::AssetCatalog::LoadClip("audio/sfx/blockadeBeepSound1"),
                               engine::AssetCatalog::LoadClip("audio/sfx/blockadeBeepSound2")};
    blockade->deathSound = engine::AssetCatalog::LoadClip("audio/sfx/blockadeCrashSound");
    // Out of the way until the combat screen sets its stage up.
    o->SetActive(false);
    return o;
}

Object* BuildCombat(engine::Scene& scene, engine::Transform* parent) {
    // The coin and enemy templates sit beside the asset registry, on its object.
    Object& registryObject = places::Built(scene, "Prefabs");
    registryObject.AddComponent<CombatPrefabs>();
    // The drops and exits of a stage, unless the scene set its own.
    if (auto* registry = registryObject.GetComponent<Prefabs>()) {
        auto fill = [](engine::Template& slot, const char* path) {
            if (!slot) slot = engine::AssetCatalog::LoadTemplate(path);
        };
        fill(registry->surpriseBox, CombatTemplates::SURPRISE_BOX_PATH);
        fill(registry->collectibleDrop, CombatTemplates::COLLECTIBLE_BOX_PATH);
        fill(registry->morvaneTokenDrop, CombatTemplates::TOKEN_DROP_PATH);
        fill(registry->unrealisedWisdomDrop, CombatTemplates::WISDOM_DROP_PATH);
        fill(registry->exitToHall, CombatTemplates::EXIT_TO_HALL_PATH);
        fill(registry->exitToNextStage, CombatTemplates::EXIT_TO_NEXT_STAGE_PATH);
    }
    Object* screen = scene.CreateObject("Combat screen", parent);
    auto* combat = screen->AddComponent<CombatScreen>();
    combat->gymSpawnPoint = scene.CreateObject("Gym spawn point", parent);
    Object* spawn = scene.CreateObject("Combat spawn point", parent);
    spawn->transform().SetPosition({COMBAT_SPAWN_X, CombatScreen::DEFAULT_PLAYER_Y_POSITION, 0});
    combat->combatSpawnPoint = spawn;
    Object* ground = scene.CreateObject("Ground", parent);
    ground->transform().SetPosition({COMBAT_SPAWN_X, CombatScreen::DEFAULT_PLAYER_Y_POSITION - 1.01f, 0});
    combat->groundCollider = ground;
    BuildLevels(scene, screen);
    combat->roadBlockade = BuildRoadBlockade(scene, parent);
    return screen;
}

engine::Text* StageText(engine::Scene& scene, Object* parent, const char* name, const std::string& text, Vec2 at,
                        Vec2 size, int fontSize, engine::TextAnchor anchor = engine::TextAnchor::MIDDLE_CENTER) {
    Object* o = places::UiObject(scene, parent, name, at, size);
    auto* label = o->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = anchor;
    return label;
}

// The stage's texts on the UI: the enemies still to come, the corner title, the start banner, and
// the labels of the exit arrows.
Object* BuildCombatTexts(engine::Scene& scene, engine::Transform* ui) {
    auto* combat = places::Built(scene, "Combat screen").GetComponent<CombatScreen>();
    // The camera starts over the stage's start, where the player starts: the follower keeps the
    // distance between them it finds when it starts.
    Object& player = places::Built(scene, "Player");
    Object& camera = places::Built(scene, "Main Camera");
    const engine::Vec3 spawn = combat->combatSpawnPoint->transform().position();
    const engine::Vec3 cameraFromPlayer = camera.transform().position() - player.transform().position();
    player.transform().SetPosition(spawn);
    camera.transform().SetPosition(spawn + cameraFromPlayer);
    Object* holder = places::UiObject(scene, &ui->object(), "Stage texts", {}, {1280, 720});
    combat->txtEnemiesRemainingLabel =
        StageText(scene, holder, "Enemies remaining label", "ENEMIES LEFT", hudlayout::ENEMIES_LEFT_LABEL.position,
                  hudlayout::ENEMIES_LEFT_LABEL.size, 22, engine::TextAnchor::MIDDLE_LEFT);
    combat->txtEnemiesRemaining = StageText(scene, holder, "Enemies remaining", "", hudlayout::ENEMIES_LEFT.position,
                                            hudlayout::ENEMIES_LEFT.size, 28, engine::TextAnchor::MIDDLE_LEFT);
    combat->txtTopRightStageDisplay =
        StageText(scene, holder, "Stage title corner", "", hudlayout::STAGE_TITLE.position, hudlayout::STAGE_TITLE.size,
                  22, engine::TextAnchor::MIDDLE_RIGHT);
    for (const engine::Ref<engine::Text>* text :
         {&combat->txtEnemiesRemainingLabel, &combat->txtEnemiesRemaining, &combat->txtTopRightStageDisplay}) {
        (*text)->object().SetActive(false);
    }
    Object* banner = places::UiObject(scene, holder, "Stage start banner", {}, {1280, 720});
    combat->levelStartFlashParent = banner;
    struct Piece {
        const char* name;
        engine::Vec3 rest;
        LevelStartFlash::FromSide side;
        int fontSize;
    } pieces[] = {{"Banner area title", {0, 60, 0}, LevelStartFlash::FromSide::LEFT, 56},
                  {"Banner act", {0, -10, 0}, LevelStartFlash::FromSide::RIGHT, 40}};
    for (const Piece& piece : pieces) {
        engine::Text* text = StageText(scene, banner, piece.name, "", {piece.rest.x, piece.rest.y}, {900, 70},
                                       piece.fontSize);
        auto* flash = text->object().AddComponent<LevelStartFlash>();
        flash->startSide = piece.side;
        flash->targetPosition = piece.rest;
        flash->allDone = true;
        // Off screen until the first stage starts it.
        text->object().GetComponent<engine::UIRect>()->anchoredPosition = {piece.rest.x + LevelStartFlash::xOffset * 2,
                                                                           piece.rest.y};
        (piece.side == LevelStartFlash::FromSide::LEFT ? combat->areaTitle : combat->stageTitle) = text;
    }
    banner->SetActive(false);
    if (auto* game = places::Built(scene, "Game").GetComponent<Game>()) {
        const struct {
            engine::Ref<Object>* arrow;
            Vec2 at;
        } arrows[] = {{&game->goLeftExitArrow, {-560, 0}}, {&game->goRightExitArrow, {560, 0}}};
        for (const auto& each : arrows) {
            Object* arrow = each.arrow->get();
            if (!arrow || arrow->GetComponentInChildren<engine::Text>(true)) continue;
            if (!arrow->GetComponent<engine::UIRect>()) {
                auto* rect = arrow->AddComponent<engine::UIRect>();
                rect->anchoredPosition = each.at;
                rect->size = {160, 60};
            }
            arrow->AddComponent<engine::Text>()->fontSize = 36;
        }
    }
    return holder;
}

// The character creator: the preview body with its four rows of arrows, the name field and "Done".
// The start screen shows it to a player without a name.
Object* BuildCharacterCreator(engine::Scene& scene, engine::Transform* ui) {
    Object* screen = places::UiObject(scene, &ui->object(), "Character creator", {}, {1280, 720});
    screen->AddComponent<engine::Image>()->color = {0.08f, 0.09f, 0.12f, 1};
    auto* creator = screen->AddComponent<CharacterCreator>();
    places::Label(scene, screen, "Creator heading", "CREATE YOUR FIGHTER", {0, 300}, {900, 60}, 40);
    // The preview: the drawn body, its skin tinted by the chosen skin, wearing the chosen hair and
    // underwear (the creator lays them over it), drawn by its transform inside the screen; the row
    // under it says what is chosen.
    Object* preview = places::UiObject(scene, screen, "Creator preview", CREATOR_PREVIEW_AT, CREATOR_PREVIEW_SIZE);
    Object* bodyObject = scene.CreateObject("Creator body", &preview->transform());
    bodyObject->transform().SetLocalScale({CREATOR_BODY_SCALE, CREATOR_BODY_SCALE, 1});
    BodyFrames::BuildBareBody(scene, *bodyObject, 10);
    if (engine::Transform* skin = bodyObject->transform().Find("Sprite")) {
        creator->body = skin->object().GetComponent<engine::SpriteRenderer>();
    }
    creator->choiceText = places::Label(scene, screen, "Creator choice", "",
                                        {CREATOR_PREVIEW_AT.x, CREATOR_PREVIEW_AT.y - CREATOR_PREVIEW_SIZE.y / 2 - 40},
                                        {440, 64}, 20);
    creator->audioSource = screen->AddComponent<engine::AudioSource>();
    creator->skinColours = {{255, 224, 189, 255}, {234, 192, 134, 255}, {198, 134, 66, 255},
                            {141, 85, 36, 255},   {92, 58, 33, 255},    {255, 205, 148, 255}};
    creator->hairColours = {{20, 20, 20, 255},   {90, 56, 37, 255},  {165, 107, 70, 255}, {230, 206, 128, 255},
                            {180, 50, 40, 255},  {220, 220, 220, 255}, {60, 90, 200, 255}, {200, 80, 160, 255}};
    creator->hairColourNames = {"black", "brown", "auburn", "blond", "red", "white", "blue", "pink"};
    const engine::Ref<CharacterCreator> ref(creator);
    const struct {
        const char* name;
        const char* caption;
        void (CharacterCreator::*step)(int);
    } rows[] = {{"Hair", "HAIR", &CharacterCreator::UpdateHair},
                {"Hair colour", "HAIR COLOUR", &CharacterCreator::UpdateHairColour},
                {"Skin", "SKIN", &CharacterCreator::UpdateSkin},
                {"Underwear", "UNDERWEAR", &CharacterCreator::UpdateUndies}};
    float y = 170;
    for (const auto& row : rows) {
        places::Label(scene, screen, std::string(row.name) + " caption", row.caption, {180, y}, {300, 50}, 26);
        for (int delta : {-1, 1}) {
            const std::string name = std::string(row.name) + (delta < 0 ? " left" : " right");
            engine::Button* arrow = places::LabelledButton(scene, screen, name, delta < 0 ? "<" : ">",
                                                           {delta < 0 ? -10.0f : 370.0f, y}, {70, 56}, 30);
            const auto step = row.step;
            arrow->onClick.Add([ref, step, delta] {
                if (ref) ((*ref).*step)(delta);
            });
        }
        y -= 80;
    }
    Object* field = places::UiObject(scene, screen, "Name field", {180, -180}, {440, 56});
    field->AddComponent<engine::Image>()->color = {0.2f, 0.22f, 0.28f, 1};
    auto* input = field->AddComponent<engine::InputField>();
    input->textComponent = field->AddComponent<engine::Text>();
    // The typed name reads as large as the placeholder it replaces.
    input->textComponent->fontSize = CREATOR_NAME_SIZE;
    input->characterLimit = 20;
    creator->playerName = input;
    creator->namePlaceholder =
        places::Label(scene, field, "Name placeholder", "Enter a name...", {}, {420, 50}, CREATOR_NAME_SIZE);
    engine::Button* done = places::LabelledButton(scene, screen, "Creator done", "Done", {180, -270});
    done->onClick.Add([ref] {
        if (ref) ref->Done();
    });
    // The hall hub, hidden while the start screen decides where the player goes, shows once his
    // fighter is made, as it does when the start screen hands over a fighter who has one.
    creator->enableOnDone = &places::Built(scene, "Hub");
    screen->SetActive(false);
    return screen;
}

}  // namespace

void CombatPlaces::Register() {
    places::Register("character-creator", BuildCharacterCreator);
    places::Register("combat", BuildCombat);
    places::Register("combat-texts", BuildCombatTexts);
}
