/*
 * Places animals and loose props on the scenery templates of several kinds of level.
 * BuildCreatures runs one builder after another; each looks up its template by name, takes the
 * ground height of that level and sets its creatures relative to it. Creature makes the object
 * with its body and optional animator, and the builder then adds the component that gives it its
 * behaviour. The helpers for birds, butterflies and recurring props hold the settings that several
 * levels share.
 */
#include "world/CreaturePlace.h"

#include <initializer_list>
#include <memory>
#include <string>

#include "combat/CombatScreen.h"
#include "engine/Animator.h"
#include "engine/Collider2D.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "shell/Places.h"
#include "world/Creatures.h"

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using Level = CombatScreen::LevelType;

// In front of the sky and the ground, behind the fighters.
constexpr int CREATURE_ORDER = -20;

// One animation state: the name it is played by, and whether it repeats or runs once.
struct StateLook {
    const char* name;
    bool loop;
};

// The states a creature's animations are known by; the stand-in art has one picture a creature.
engine::AnimatorControllerPtr Controller(const char* name, std::initializer_list<StateLook> states) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = name;
    // The states differ in name and looping alone; the rest is the same for all. The names have to
    // match those passed to Play, such as the can's "Roll".
    for (const StateLook& s : states) controller->states.push_back({s.name, 0.5f, s.loop, {}});
    return controller;
}

// A creature's object on the scenery: its stand-in body and, when it has animations, an animator.
Object* Creature(engine::Scene& scene, Object& level, const std::string& name, engine::Vec3 at, Vec2 size,
                 Color colour, engine::AnimatorControllerPtr controller = nullptr) {
    Object* o = scene.CreateObject(name, &level.transform());
    // Local to the parent, which need not be the scenery: the cardboard's shadow is placed
    // relative to the cardboard.
    o->transform().SetLocalPosition(at);
    // The body comes first, so a caller can read its sprite straight after, as the crab's set-up
    // does.
    places::Block(*o, size, colour, CREATURE_ORDER);
    // Crab, fish, butterflies and recurring props pass no controller and so get no animator here.
    if (controller) o->AddComponent<engine::Animator>()->controller = std::move(controller);
    return o;
}

// The height of a level's ground top, where the fighters' feet are.
float Ground(Level level) { return CombatScreen::StartHeightFor(level) - 24; }

// The scenery template of a kind of level, by its kind's name.
Object& LevelObject(engine::Scene& scene, const char* kind) { return places::Built(scene, std::string("Level_") + kind); }

const Color PIGEON{0.55f, 0.55f, 0.62f, 1};
const Color BUTTERFLY{0.95f, 0.6f, 0.15f, 1};

void AddBird(engine::Scene& scene, Object& level, const char* name, engine::Vec3 at, Color colour) {
    // Made on the first call and shared by the birds of all levels, since it holds states and
    // nothing about a single bird.
    static const auto controller = Controller("Bird", {{"Idle", true}, {"Fly", true}});
    Creature(scene, level, name, at, {3, 2.5f}, colour, controller)->AddComponent<Bird>();
}

void AddButterfly(engine::Scene& scene, Object& level, const char* name, float x, Vec2 randomisation) {
    // The height is a fixed 140, not measured from the ground as for the other creatures.
    auto* butterfly = Creature(scene, level, name, {x, 140, 0}, {2, 1.5f}, BUTTERFLY)->AddComponent<Butterfly>();
    butterfly->randomisationRange = randomisation;
}

// A prop that keeps turning up ahead of the player, on the near or the far side of the street.
void AddRecurringProp(engine::Scene& scene, Object& level, const char* name, float x, Level type, Vec2 size,
                      Color colour) {
    // The type must be the kind of level that the object belongs to, or the prop stands at another
    // level's ground height.
    const float ground = Ground(type);
    Object* o = Creature(scene, level, name, {x, ground + 6, 0}, size, colour);
    auto* prop = o->AddComponent<RandomiseLocation>();
    // The two sides differ in height and drawing order together: the far side is 6 above the
    // ground at order -22, the near side 4 below it at -18. The nearer prop is thus drawn over
    // creatures at -20, and the farther one behind them.
    prop->topY = ground + 6;
    prop->bottomY = ground - 4;
    prop->topSortOrder = CREATURE_ORDER - 2;
    prop->bottomSortOrder = CREATURE_ORDER + 2;
}

void BuildAlleyway(engine::Scene& scene) {
    Object& level = LevelObject(scene, "ALLEYWAY");
    // The name above and the value here must mean the same level, because one picks the template
    // and the other the height. The offsets added to g are mostly about half the body's height: 1
    // for the can's 2, 1.5 for a pigeon's 2.5.
    const float g = Ground(Level::ALLEYWAY);
    // Two pigeons sit a little ahead of where the fighter starts and take off as he walks up (one
    // of four birds is brave and stays).
    AddBird(scene, level, "Pigeon", {250, g + 1.5f, 0}, PIGEON);
    AddBird(scene, level, "Pigeon 2", {275, g + 1.5f, 0}, PIGEON);

    Object* can = Creature(scene, level, "Rolling can", {300, g + 1, 0}, {2, 2}, {0.7f, 0.2f, 0.2f, 1},
                           Controller("Can", {{"Roll", true}}));
    // The can has this one state and starts in it here.
    can->GetComponent<engine::Animator>()->Play("Roll");
    auto* body = can->AddComponent<engine::BoxCollider2D>();
    body->size = {2, 2};
    // A body the wind pushes along the street and its drag slows again; it passes through the
    // fighters rather than tripping them.
    body->isTrigger = true;
    body->bodyType = engine::Collider2D::BodyType::DYNAMIC;
    // A trigger doesn't come to rest on the ground, so with gravity the can would drop out of the
    // street.
    body->gravityScale = 0;
    body->linearDrag = 1.5f;
    body->mass = 0.5f;
    can->AddComponent<Can_Rolling>();

    // The cardboard and its shadow have an animator each, with matching states under separate
    // names: idle, flap and fly. A state added to one needs its partner in the other.
    const auto cardboardStates = Controller(
        "Cardboard", {{"Cardboard_Idle", true}, {"Cardboard_Flap", true}, {"Cardboard_Fly", true}});
    const auto shadowStates =
        Controller("Cardboard shadow",
                   {{"Cardboard_Shadow_Idle", true}, {"Cardboard_Shadow_Flap", true}, {"Cardboard_Shadow_Fly", true}});
    Object* cardboard =
        Creature(scene, level, "Cardboard", {360, g + 1, 0}, {5, 1}, {0.75f, 0.6f, 0.4f, 1}, cardboardStates);
    // A child of the cardboard, so it moves along with it. At 1 below a parent at g + 1 it starts
    // at ground height. The name comes from Cardboard's own constant, which keeps the two in
    // agreement.
    Creature(scene, *cardboard, Cardboard::SHADOW_NAME, {0, -1, 0}, {5, 0.6f}, {0.1f, 0.1f, 0.1f, 0.5f},
             shadowStates);
    // Added last, when the animator and the shadow are already in place.
    cardboard->AddComponent<Cardboard>();

    // Blinking runs once, while idling and walking repeat.
    const auto ratStates = Controller("Rat", {{"Rat_Idle", true}, {"Rat_Blink", false}, {"Rat_Walk", true}});
    Creature(scene, level, "Rat", {420, g + 0.8f, 0}, {3, 1.5f}, {0.35f, 0.3f, 0.3f, 1}, ratStates)
        ->AddComponent<Rat>();

    const auto raccoonStates = Controller("Raccoon", {{"Raccoon_Idle", true},
                                                      {"Raccoon_Walk", true},
                                                      {"Raccoon_Sniff", true},
                                                      {"Raccoon_BigSniff", false}});
    Creature(scene, level, "Raccoon", {150, g + 2, 0}, {5, 3.5f}, {0.45f, 0.45f, 0.45f, 1}, raccoonStates)
        ->AddComponent<Raccoon>();

    AddRecurringProp(scene, level, "Bin bag", 280, Level::ALLEYWAY, {5, 5}, {0.1f, 0.1f, 0.12f, 1});
}

void BuildSewers(engine::Scene& scene) {
    Object& level = LevelObject(scene, "SEWERS");
    const float g = Ground(Level::SEWERS);
    // Set 3 below the ground height, unlike the animals that stand on it. Its "Rise" runs once and
    // doesn't loop back down.
    Creature(scene, level, "Alligator", {330, g - 3, 0}, {12, 3}, {0.2f, 0.45f, 0.2f, 1},
             Controller("Alligator", {{"Idle", true}, {"Rise", false}}))
        ->AddComponent<Alligator>();
    Creature(scene, level, "Rat", {280, g + 0.8f, 0}, {3, 1.5f}, {0.35f, 0.3f, 0.3f, 1},
             Controller("Rat", {{"Rat_Idle", true}, {"Rat_Blink", false}, {"Rat_Walk", true}}))
        ->AddComponent<Rat>();
}

void BuildForest(engine::Scene& scene) {
    Object& level = LevelObject(scene, "FOREST");
    const float g = Ground(Level::FOREST);
    Creature(scene, level, "Raccoon", {320, g + 2, 0}, {5, 3.5f}, {0.45f, 0.45f, 0.45f, 1},
             Controller("Raccoon", {{"Raccoon_Idle", true},
                                    {"Raccoon_Walk", true},
                                    {"Raccoon_Sniff", true},
                                    {"Raccoon_BigSniff", false}}))
        ->AddComponent<Raccoon>();
    AddBird(scene, level, "Sparrow", {270, g + 1.5f, 0}, {0.6f, 0.45f, 0.3f, 1});
    AddButterfly(scene, level, "Butterfly", 360, {0.8f, 1.3f});
}

void BuildBeachTown(engine::Scene& scene) {
    Object& level = LevelObject(scene, "BEACH_TOWN");
    const float g = Ground(Level::BEACH_TOWN);
    Object* crab = Creature(scene, level, "Crab", {300, g + 1, 0}, {4, 2}, {0.9f, 0.3f, 0.2f, 1});
    auto* crabbo = crab->AddComponent<Crabbo>();
    // Takes the picture that Creature has just given the body, so this has to come after the crab
    // is made.
    crabbo->stillSprite = crab->GetComponent<engine::SpriteRenderer>()->sprite;
    crabbo->stepSprite = engine::MakeSprite("art/Hud/Gauge", {1, 0.9f});
    auto* fish = Creature(scene, level, "Fish", {380, g - 8, 0}, {3, 1.5f}, {0.3f, 0.6f, 0.9f, 1})
                     ->AddComponent<FriendlyFish>();
    // The fish starts at its left limit, x 380, and has 40 units of room to the right. Moving its
    // start means moving these limits too.
    fish->minX = 380;
    fish->maxX = 420;
}

void BuildJungle(engine::Scene& scene) {
    Object& level = LevelObject(scene, "JUNGLE");
    const float g = Ground(Level::JUNGLE);
    // Sits 12 above the ground, well clear of it, where the alligator below is sunk 3 under it.
    Creature(scene, level, "Gecko", {300, g + 12, 0}, {3, 1}, {0.4f, 0.8f, 0.3f, 1},
             Controller("Gecko", {{"Gecko_Idle", true}, {"Gecko_Hide", false}}))
        ->AddComponent<Gecko>();
    Creature(scene, level, "Alligator", {420, g - 3, 0}, {12, 3}, {0.2f, 0.45f, 0.2f, 1},
             Controller("Alligator", {{"Idle", true}, {"Rise", false}}))
        ->AddComponent<Alligator>();
    AddButterfly(scene, level, "Butterfly", 350, {0.7f, 1.4f});
}

void BuildCaves(engine::Scene& scene) {
    Object& level = LevelObject(scene, "CAVES");
    const float g = Ground(Level::CAVES);
    // One controller serves both bats; Creature receives its own copy of the pointer, so handing
    // it over the first time leaves it usable for the second.
    const auto batStates = Controller("Bat", {{"Bat_Idle", true}, {"Bat_Drop", false}, {"Bat_Fly", true}});
    // Each hangs from its own part of the ceiling.
    Creature(scene, level, "Bat", {260, g + 55, 0}, {2, 2}, {0.2f, 0.15f, 0.25f, 1}, batStates)->AddComponent<Bat>();
    // Hangs 7 higher than the first bat and 70 further on.
    Creature(scene, level, "Bat 2", {330, g + 62, 0}, {2, 2}, {0.2f, 0.15f, 0.25f, 1}, batStates)->AddComponent<Bat>();
}

// Fills three templates in one go, so the ground height is asked for again with each level and not
// kept in one variable.
void BuildOpenCountry(engine::Scene& scene) {
    Object& plains = LevelObject(scene, "PLAINS");
    AddBird(scene, plains, "Bird", {300, Ground(Level::PLAINS) + 1.5f, 0}, {0.3f, 0.3f, 0.6f, 1});
    AddButterfly(scene, plains, "Butterfly", 330, {0, 0});
    AddRecurringProp(scene, plains, "Bush", 260, Level::PLAINS, {8, 5}, {0.2f, 0.45f, 0.2f, 1});

    Object& snow = LevelObject(scene, "SNOWY_PLAINS");
    AddBird(scene, snow, "Bird", {300, Ground(Level::SNOWY_PLAINS) + 1.5f, 0}, {0.2f, 0.2f, 0.25f, 1});
    AddRecurringProp(scene, snow, "Snowy rock", 260, Level::SNOWY_PLAINS, {7, 4}, {0.85f, 0.88f, 0.95f, 1});

    Object& fields = LevelObject(scene, "TOMATO_FIELDS");
    AddBird(scene, fields, "Bird", {290, Ground(Level::TOMATO_FIELDS) + 1.5f, 0}, {0.35f, 0.25f, 0.2f, 1});
    AddButterfly(scene, fields, "Butterfly", 340, {0.8f, 1.2f});
}

// The UI transform goes unused, as the creatures live on the scenery alone. A place has to return
// one object, so the alleyway's template stands for them all, though the others are filled as
// well.
Object* BuildCreatures(engine::Scene& scene, engine::Transform*) {
    BuildAlleyway(scene);
    BuildSewers(scene);
    BuildForest(scene);
    BuildBeachTown(scene);
    BuildJungle(scene);
    BuildCaves(scene);
    BuildOpenCountry(scene);
    return &LevelObject(scene, "ALLEYWAY");
}

}  // namespace

// Hands over the builder under its name; nothing is put on the scenery by this call itself.
void CreaturePlace::Register() { places::Register("creatures", BuildCreatures); }
