#include "world/SceneryPlace.h"

#include <memory>
#include <string>
#include <vector>

#include "combat/CombatScreen.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Light2D.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"
#include "world/Beach.h"
#include "world/SceneEffects.h"
#include "world/SceneLighting.h"

namespace {

using engine::Object;
using LevelType = CombatScreen::LevelType;

// Above the sky and ground blocks of the scenery (drawn at -50 and -49), behind the fighters.
constexpr int BACKDROP_ORDER = -45;
// The height of a fighter's feet under his middle.
constexpr float FEET_BELOW_MIDDLE = 24;

struct Lighting {
    const char* level;
    engine::Color32 light;
    float auraLightMod;
};

// Every scenery's ambient light and how strongly the auras on screen tint it. The dream keeps the
// light its own script sets.
constexpr Lighting LIGHTINGS[] = {
    {"PLAINS", {255, 255, 255, 255}, 0.15f},      {"ALLEYWAY", {175, 180, 215, 255}, 0.35f},
    {"SEWERS", {150, 175, 155, 255}, 0.4f},       {"FOREST", {210, 225, 200, 255}, 0.25f},
    {"BEACH_TOWN", {255, 248, 235, 255}, 0.15f},  {"JUNGLE", {200, 225, 195, 255}, 0.25f},
    {"SNOWY_PLAINS", {230, 238, 255, 255}, 0.2f}, {"TOMATO_FIELDS", {190, 185, 200, 255}, 0.3f},
    {"CAVES", {70, 65, 80, 255}, 0.5f},
};

// Planet patrol fights on the plains under a violet sky.
constexpr engine::Color32 PLANET_PATROL_LIGHT{200, 170, 235, 255};
constexpr float PLANET_PATROL_AURA_MOD = 0.4f;

Object* Child(engine::Scene& scene, Object& parent, const std::string& name, engine::Vec3 at) {
    Object* o = scene.CreateObject(name, &parent.transform());
    o->transform().SetPosition(at);
    return o;
}

engine::SpriteRenderer* Sprite(Object& o, const std::string& sprite, engine::Vec2 size, engine::Color colour,
                               int order) {
    auto* r = o.AddComponent<engine::SpriteRenderer>();
    r->sprite = engine::MakeSprite(sprite, size);
    r->color = colour;
    r->sortingOrder = order;
    return r;
}

// Frames "<name>_0" to "<name>_<count - 1>", the numbers the tide reads off the sprite it shows.
std::vector<engine::SpritePtr> Frames(const std::string& name, int count, engine::Vec2 size) {
    std::vector<engine::SpritePtr> frames;
    for (int i = 0; i < count; ++i) frames.push_back(engine::MakeSprite(name + "_" + std::to_string(i), size));
    return frames;
}

engine::AnimatorControllerPtr Controller(std::string name, std::vector<engine::AnimatorController::State> states) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = std::move(name);
    controller->states = std::move(states);
    return controller;
}

float GroundTop(LevelType type) { return CombatScreen::StartHeightFor(type) - FEET_BELOW_MIDDLE; }

void AddAmbientLights(engine::Scene& scene, Object& screen) {
    for (const Lighting& lighting : LIGHTINGS) {
        engine::Transform* level = screen.transform().Find(std::string("Level_") + lighting.level);
        if (!level) continue;
        auto* changer =
            Child(scene, level->object(), "Ambient light", level->position())->AddComponent<ChangeAmbientLight>();
        changer->light = lighting.light;
        changer->auraLightMod = lighting.auraLightMod;
        changer->auraLightModPp = lighting.auraLightMod;
        if (std::string(lighting.level) == "PLAINS") {
            changer->useAlternatePpLight = true;
            changer->alternatePpLight = PLANET_PATROL_LIGHT;
            changer->auraLightModPp = PLANET_PATROL_AURA_MOD;
        }
    }
}

// Four lanterns on the cave wall, the middle two close enough to share their glow.
void AddCaveLanterns(engine::Scene& scene, Object& level, float startX) {
    const float y = GroundTop(LevelType::CAVES) + 40;
    const float xs[] = {startX - 60, startX + 40, startX + 70, startX + 180};
    int n = 0;
    for (float x : xs) {
        Object* lantern = Child(scene, level, "Lantern " + std::to_string(++n), {x, y, 0});
        Sprite(*lantern, "art/Scenery/Lantern", {4, 6}, {1, 0.85f, 0.55f, 1}, BACKDROP_ORDER);
        auto* light = lantern->AddComponent<engine::Light2D>();
        light->color = {1, 0.8f, 0.5f, 1};
        light->intensity = 1.2f;
        light->range = 60;
        lantern->AddComponent<LightDemultiplier>();
    }
}

void AddLightning(engine::Scene& scene, Object& level, float startX) {
    auto* lightning = Child(scene, level, "Lightning", {startX, GroundTop(LevelType::TOMATO_FIELDS) + 100, 0})
                          ->AddComponent<Lightning>();
    lightning->thunderSound = engine::MakeAudioClip("audio/sfx/thunder", 3);
    lightning->thunderVolume = 0.8f;
}

void AddClouds(engine::Scene& scene, Object& level, LevelType type, float startX) {
    const float top = GroundTop(type);
    // Born at the right of the view, they cross it on their way to its left.
    auto* spawner = Child(scene, level, "Cloud spawner", {startX + 75, top + 50, 0})->AddComponent<CloudSpawner>();
    spawner->minY = top + 38;
    spawner->maxY = top + 62;
    spawner->minPause = 4;
    spawner->maxPause = 10;
    spawner->cloudTravel = 240;
    spawner->cloudSortingLayerName = "Default";
    spawner->cloudSortOrder = BACKDROP_ORDER;
    spawner->cloudSprites = {engine::MakeSprite("art/Scenery/Cloud_Small", {18, 6}),
                             engine::MakeSprite("art/Scenery/Cloud_Large", {30, 9})};
}

// The sea behind the beach: its surface over the water behind it, the foam of a breaking wave and
// seaweed that bends as a wave comes in; the crash sounds from the sea itself.
void AddBeach(engine::Scene& scene, Object& level, float startX) {
    const float top = GroundTop(LevelType::BEACH_TOWN);
    Object* sea = Child(scene, level, "Sea", {startX, top + 6, 0});
    auto* tide = sea->AddComponent<BeachTideController>();
    auto* crash = sea->AddComponent<engine::AudioSource>();
    crash->clip = engine::MakeAudioClip("audio/sfx/waveCrash", 2.5f);
    crash->volume = 0.6f;
    tide->audioSource = engine::Ref<engine::AudioSource>(crash);

    const engine::Vec2 wide{4000, 8};
    const auto surfaceStates = [&](const std::string& name) {
        return Controller(
            name, {{"Idle", 2, true, Frames(name + "_Idle", 4, wide)}, {"Wave", 6, false, Frames(name, 60, wide)}});
    };
    Object* back = Child(scene, *sea, "Surface background", {startX, top + 9, 0});
    Sprite(*back, "art/Scenery/SeaBack_Idle_0", wide, {0.35f, 0.6f, 0.85f, 1}, BACKDROP_ORDER - 2);
    auto* backAnim = back->AddComponent<engine::Animator>();
    backAnim->controller = surfaceStates("art/Scenery/SeaBack");
    tide->surfaceBackground = engine::Ref<engine::Animator>(backAnim);

    Object* surface = Child(scene, *sea, "Surface", {startX, top + 4, 0});
    Sprite(*surface, "art/Scenery/Sea_Idle_0", wide, {0.45f, 0.75f, 0.95f, 1}, BACKDROP_ORDER - 1);
    auto* surfaceAnim = surface->AddComponent<engine::Animator>();
    surfaceAnim->controller = surfaceStates("art/Scenery/Sea");
    tide->surface = engine::Ref<engine::Animator>(surfaceAnim);

    Object* foam = Child(scene, *sea, "Foam", {startX, top + 1, 0});
    Sprite(*foam, "art/Scenery/Foam_0", {4000, 3}, engine::Color::White(), BACKDROP_ORDER);
    auto* foamAnim = foam->AddComponent<engine::Animator>();
    foamAnim->controller =
        Controller("art/Scenery/Foam", {{"Idle", 1, true, {engine::MakeSprite("art/Scenery/Foam_0", {4000, 3})}},
                                        {"Crash", 2, false, Frames("art/Scenery/Foam", 20, {4000, 3})}});
    tide->waveFoam = engine::Ref<engine::Animator>(foamAnim);
    foam->SetActive(false);

    const auto seaweedStates =
        Controller("art/Scenery/Seaweed", {{"Idle", 1.5f, true, Frames("art/Scenery/Seaweed_Idle", 3, {3, 10})},
                                           {"Blow", 1, true, Frames("art/Scenery/Seaweed_Blow", 3, {3, 10})}});
    int n = 0;
    for (float x : {startX - 70, startX + 25, startX + 130}) {
        Object* seaweed = Child(scene, *sea, "Seaweed " + std::to_string(++n), {x, top + 8, 0});
        Sprite(*seaweed, "art/Scenery/Seaweed_Idle_0", {3, 10}, {0.3f, 0.6f, 0.35f, 1}, BACKDROP_ORDER + 1);
        auto* anim = seaweed->AddComponent<engine::Animator>();
        anim->controller = seaweedStates;
        tide->seaweeds.emplace_back(anim);
    }

    auto* gulls = Child(scene, level, "Seagulls", {startX, top + 70, 0})->AddComponent<SeagullSounds>();
    gulls->seagull = {engine::MakeAudioClip("audio/sfx/seagull1", 1.2f),
                      engine::MakeAudioClip("audio/sfx/seagull2", 0.9f),
                      engine::MakeAudioClip("audio/sfx/seagull3", 1.5f)};
}

// Telegraph poles along the plains' road: one pole that makes the next one a width ahead as the
// fighter comes near, and goes once he is two widths past it (the stage's clean-up takes the rest).
void AddTelegraphPoles(engine::Scene& scene, Object& level, float startX) {
    constexpr float POLE_SPACING = 150;
    const float top = GroundTop(LevelType::PLAINS);
    Object* pole = Child(scene, level, "Telegraph pole", {startX + 60, top + 20, 0});
    Sprite(*pole, "art/Scenery/TelegraphPole", {3, 40}, {0.45f, 0.35f, 0.25f, 1}, BACKDROP_ORDER + 2);
    pole->AddComponent<RepeatLocation>()->levelWidth = POLE_SPACING;
}

// The fighter's dodge: where he was, an after-image that fades in a few frames of a mask (and its
// mirror, fading in where he arrives); each goes once its last frame is shown.
engine::Template DodgeFade(const std::string& name) {
    return [name](engine::Scene& scene, engine::Transform* parent) {
        Object* o = scene.CreateObject("Dodge " + name, parent);
        auto* mask = o->AddComponent<engine::SpriteMask>();
        auto* fade = o->AddComponent<AnimateSpriteMask>();
        fade->mask = engine::Ref<engine::SpriteMask>(mask);
        fade->sprites = Frames("art/Effects/Dodge" + name, 6, {32, 48});
        fade->framesPerSecond = 24;
        fade->destroyOnFinish = true;
        return o;
    };
}

Object* BuildScenery(engine::Scene& scene, engine::Transform*) {
    Object& screen = places::Built(scene, "Combat screen");
    const float startX = places::Built(scene, "Combat spawn point").transform().position().x;
    AddAmbientLights(scene, screen);
    auto level = [&](const char* name) -> Object& { return places::Built(scene, std::string("Level_") + name); };
    AddCaveLanterns(scene, level("CAVES"), startX);
    AddLightning(scene, level("TOMATO_FIELDS"), startX);
    AddBeach(scene, level("BEACH_TOWN"), startX);
    AddClouds(scene, level("BEACH_TOWN"), LevelType::BEACH_TOWN, startX);
    AddClouds(scene, level("PLAINS"), LevelType::PLAINS, startX);
    AddTelegraphPoles(scene, level("PLAINS"), startX);
    if (auto* prefabs = places::Built(scene, "Prefabs").GetComponent<Prefabs>()) {
        prefabs->dodgeFadeOut = DodgeFade("FadeOut");
        prefabs->dodgeFadeIn = DodgeFade("FadeIn");
    }
    return &screen;
}

}  // namespace

void SceneryPlace::Register() { places::Register("scenery", BuildScenery); }
