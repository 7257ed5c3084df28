/*
 * Builds the hall's objects and registers their builder as a place. BuildHall makes a root at the
 * hall's world position, then runs one builder per group of characters or props, which hang their
 * objects under it at local positions. Pieces with buttons share a pattern: a trigger box, an
 * Interactive, the character's own component, and events that Call ties to that component's
 * methods. The behaviour lives in those components; here they get their child objects, labels and
 * anchors. The combat screen is linked last, because its arrival point is worked out from the
 * root's position.
 */
#include "world/HallPlace.h"

#include <functional>
#include <string>

#include "engine/Audio.h"
#include "engine/Canvas.h"
#include "engine/Collider2D.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Text.h"
#include "shell/Interactive.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "shell/TriggerZone.h"
#include "statemachine/BodyFrames.h"
#include "world/HallSensei.h"
#include "world/HallwayMaster.h"
#include "world/HealingTank.h"
#include "world/MagicTrashCan.h"
#include "world/PoorDeveloper.h"
#include "world/QZBR.h"
#include "world/SceneEffects.h"
#include "shell/WorldLayout.h"
#include "shell/CameraBoundaryPoint.h"
#include "combat/CombatScreen.h"
#include "combat/ExitZoneNew.h"

namespace {

using engine::Object;
using engine::Scene;

namespace hub = world_layout::hub;
using hub::CAT_X;
using hub::DEVELOPER_X;
using hub::FLOOR_Y;
using hub::HEAD_X;
using hub::HEAD_Y;
using hub::MASTER_SPACING;
using hub::MASTERS_X;
using hub::SENSEI_X;
using hub::TANK_X;
constexpr float CAN_X = hub::TRASH_CAN_X;
constexpr engine::Color GLASS{0.55f, 0.85f, 0.95f, 0.45f};
constexpr engine::Color SENSEI_ROBE{0.85f, 0.8f, 0.65f, 1};

// Makes the object a zone the player can stand in. The box is a trigger, so it reports overlap
// without blocking movement. BuildTank later fetches the TriggerZone added here, so this has to
// run before any subscription.
void Trigger(Object& o, engine::Vec2 size) {
    auto* box = o.AddComponent<engine::BoxCollider2D>();
    box->size = size;
    box->isTrigger = true;
    o.AddComponent<TriggerZone>();
}

// Wraps a method without arguments as an event for a button. The event holds a Ref instead of the
// bare pointer, so a press after the target is destroyed does nothing.
template <typename T>
engine::Event<> Call(T* target, void (T::*action)()) {
    const engine::Ref<T> ref(target);
    engine::Event<> e;
    e.Add([ref, action] {
        if (T* t = ref.get()) (t->*action)();
    });
    return e;
}

// The position is local to the parent: {0, 40, 0} under the tank means 40 above the tank's own
// origin, wherever the hub stands.
Object* Place(Scene& scene, Object& parent, const std::string& name, engine::Vec3 at) {
    Object* o = scene.CreateObject(name, &parent.transform());
    o->transform().SetLocalPosition(at);
    return o;
}

// A trainer's figure: the "Sprite" child the trainer code draws and mirrors.
Object* SenseiFigure(Scene& scene, engine::Transform* parent, const std::string& name) {
    // The caller adds the trainer component, since the tank's visitor needs a Sensei and the hall
    // a HallSensei. The child has to carry the name in Sensei::SPRITE_CHILD, as the trainer code
    // finds its figure by it.
    Object* o = scene.CreateObject(name, parent);
    Object* sprite = scene.CreateObject(Sensei::SPRITE_CHILD, &o->transform());
    places::Block(*sprite, {14, 40}, SENSEI_ROBE, 2)->label = name;
    o->AddComponent<engine::AudioSource>();
    return o;
}

void BuildTank(Scene& scene, Object& hub) {
    Object* tankObject = Place(scene, hub, "Healing tank", {TANK_X, 0, 0});
    places::Block(*tankObject, {30, 56}, GLASS, 3);
    Trigger(*tankObject, {30, 80});
    tankObject->AddComponent<engine::AudioSource>();
    auto* options = tankObject->AddComponent<Interactive>();
    options->ALabel = HealingTank::ENTER_LABEL;
    auto* tank = tankObject->AddComponent<HealingTank>();
    options->OnAPress = Call<HealingTank>(tank, &HealingTank::Dock);
    // The anchors are children of the tank, so they move with TANK_X. The visiting sensei's two
    // lie to the left, at 40 for the spawn and 110 for the leaving point.
    tank->exitAnchor = Place(scene, *tankObject, "Tank exit", {0, 0, 0});
    tank->bodyAnchor = Place(scene, *tankObject, "Tank body", {0, 6, 0});
    tank->senseiSpawnAnchor = Place(scene, *tankObject, "Tank sensei spawn", {-40, 0, 0});
    tank->senseiLeaveAnchor = Place(scene, *tankObject, "Tank sensei leave", {-110, 0, 0});
    Object* screen = Place(scene, *tankObject, "Tank screen", {0, 40, 0});
    tank->screen = places::Shape(*screen, {24, 10}, {0.2f, 1, 0.4f, 1}, HealingTank::SCREEN_SORTING_ORDER);
    // The health text is made a child of this screen, so the one switch hides and shows both.
    screen->SetActive(false);
    Object* health = Place(scene, *screen, "Tank health", {0, 0, 0});
    tank->healthLabel = health->AddComponent<engine::Text>();
    tank->healthLabel->text = HealingTank::EMPTY_HEALTH;
    Object* bubbles = Place(scene, *tankObject, "Tank bubbles", {0, -20, 0});
    tank->bubbles = bubbles->AddComponent<engine::ParticleSystem>();
    bubbles->SetActive(false);
    // A builder and not a finished object: each call makes a fresh visitor under the parent it is
    // given. It captures nothing, so it can be kept as long as the tank likes.
    tank->senseiTemplate = [](Scene& s, engine::Transform* parent) -> Object* {
        Object* visitor = SenseiFigure(s, parent, "Visiting sensei");
        visitor->AddComponent<Sensei>();
        return visitor;
    };
    // Walking off while the sensei still leaves is a race won.
    const engine::Ref<HealingTank> ref(tank);
    // The zone reports entering as well as leaving, and entering is ignored here. No check is made
    // for a sensei, so PlayerExitedChamber is called on every exit, also when no race is on.
    tankObject->GetComponent<TriggerZone>()->Subscribe([ref](bool inside) {
        if (!inside && ref) ref->PlayerExitedChamber();
    });
}

void BuildSensei(Scene& scene, Object& hub) {
    Object* o = SenseiFigure(scene, &hub.transform(), "Hall sensei");
    o->transform().SetLocalPosition({SENSEI_X, 0, 0});
    Trigger(*o, {30, 80});
    auto* options = o->AddComponent<Interactive>();
    options->ALabel = "Talk";
    auto* sensei = o->AddComponent<HallSensei>();
    options->OnAPress = Call<HallSensei>(sensei, &HallSensei::Talk);
    options->OnBPress = Call<HallSensei>(sensei, &HallSensei::HotTip);
    // The button is looked up by its name, so it has to be in the scene before the hall is built.
    // If it is not found, menuButton stays empty and the sensei's flashing has no visible effect.
    if (Object* button = scene.FindObject("Menu button")) sensei->menuButton = button;
}

void BuildTrashCan(Scene& scene, Object& hub) {
    Object* o = Place(scene, hub, "Magic trash can", {CAN_X, 0, 0});
    Trigger(*o, {24, 80});
    auto* options = o->AddComponent<Interactive>();
    options->ALabel = "Look";
    auto* can = o->AddComponent<MagicTrashCan>();
    options->OnAPress = Call<MagicTrashCan>(can, &MagicTrashCan::OnPressA);
    // Two bins share one spot, and the glowing one (16 by 22 against 14 by 20) starts hidden. The
    // can's component gets both, so that it can swap them.
    Object* plain = Place(scene, *o, "Trash can", {0, FLOOR_Y + 10, 0});
    places::Block(*plain, {14, 20}, {0.45f, 0.45f, 0.5f, 1}, 1);
    Object* glowing = Place(scene, *o, "Glowing trash can", {0, FLOOR_Y + 10, 0});
    places::Block(*glowing, {16, 22}, {0.7f, 1, 0.5f, 1}, 1);
    glowing->SetActive(false);
    can->standardBin = plain;
    can->glowingBin = glowing;
    can->flashColor = {200, 255, 180, 255};
}

void BuildTalkingHead(Scene& scene, Object& hub) {
    Object* o = Place(scene, hub, "Talking head", {HEAD_X, HEAD_Y, 0});
    auto* head = o->AddComponent<QZBR>();
    Object* idle = Place(scene, *o, "Head", {0, 0, 0});
    head->idle = places::Block(*idle, {20, 20}, {0.6f, 0.4f, 0.9f, 1}, 4);
    head->idle->label = o->name();
    Object* talk = Place(scene, *o, "Head mouth", {0, -5, 0});
    head->talk = places::Shape(*talk, {8, 4}, {0.2f, 0.05f, 0.1f, 1}, 5);
    // Here the renderer is switched off and not the object, so code that shows the mouth has to
    // enable the renderer; activating the object would change nothing.
    head->talk->SetEnabled(false);
}

// One row of the masters' table: who he is, the story state handed to him as his time to appear,
// and the two trainings he offers.
struct MasterSpot {
    HallwayMaster::MasterType type;
    StoryState appearTime;
    TrainingMode firstMode;
    TrainingMode secondMode;
};

void BuildMasters(Scene& scene, Object& hub) {
    using M = HallwayMaster::MasterType;
    // The order of the rows is the order in which they stand. The exit to combat has a fixed x of
    // its own, so a further row needs a look at hub::EXIT_TO_COMBAT_X as well.
    const MasterSpot spots[] = {
        {M::WAVE_FIST, StoryState::WAVE_FIST, TrainingMode::SLAPPING_WATER, TrainingMode::UNDERWATER_1},
        {M::GUT_BLENDER, StoryState::GUT_BLENDER, TrainingMode::BREAKING_METAL_PLANKS, TrainingMode::PUNCHING_BOULDERS},
        {M::THOUSAND_FANG, StoryState::THOUSAND_FANG, TrainingMode::NAPPING, TrainingMode::PICKING_TOMATOES},
        {M::SHADOW_KEEPER, StoryState::SHADOW_KICK, TrainingMode::BALANCING_2, TrainingMode::SHADOW_TRAINING},
    };
    float x = MASTERS_X;
    for (const MasterSpot& spot : spots) {
        Object* o = Place(scene, hub, std::string("Master ") + HallwayMaster::MasterTypeName(spot.type), {x, 0, 0});
        // The step comes after placing, so the first master stands at MASTERS_X and the fourth at
        // MASTERS_X + 3 * MASTER_SPACING.
        x += MASTER_SPACING;
        BodyFrames::BuildBody(scene, *o, BodyFrames::RIVAL_OUTFIT, HallwayMaster::IDLE_SORT_ORDER);
        Trigger(*o, {30, 80});
        auto* options = o->AddComponent<Interactive>();
        options->ALabel = "Counsel";
        auto* master = o->AddComponent<HallwayMaster>();
        master->masterType = spot.type;
        master->appearTime = spot.appearTime;
        master->myTrainingModes = {spot.firstMode, spot.secondMode};
        options->OnAPress = Call<HallwayMaster>(master, &HallwayMaster::SeekCounsel);
        options->OnBPress = Call<HallwayMaster>(master, &HallwayMaster::StartTraining);
        // B is wired to StartTraining but begins disabled, so a press cannot start training until
        // other code enables it.
        options->BEnabled = false;
        Object* cost = Place(scene, *o, "Master price", {0, 34, 0});
        master->buildCostLabel = cost->AddComponent<engine::Text>();
        // The price label starts hidden; the master holds both the text, to fill it in, and its
        // object, to show it.
        cost->SetActive(false);
        master->cost = cost;
    }
}

void BuildDeveloper(Scene& scene, Object& hub) {
    Object* o = Place(scene, hub, "Developer", {DEVELOPER_X, 0, 0});
    Trigger(*o, {40, 80});
    auto* options = o->AddComponent<Interactive>();
    options->ALabel = "Rate";
    options->BLabel = "Tip";
    options->XLabel = "Cat?";
    auto* developer = o->AddComponent<PoorDeveloper>();
    options->OnAPress = Call<PoorDeveloper>(developer, &PoorDeveloper::RateGame);
    options->OnBPress = Call<PoorDeveloper>(developer, &PoorDeveloper::GiveTip);
    options->OnXPress = Call<PoorDeveloper>(developer, &PoorDeveloper::CatEnquiry);
    Object* figure = Place(scene, *o, "Developer figure", {0, 0, 0});
    places::Block(*figure, {16, 36}, {0.35f, 0.5f, 0.8f, 1}, 2)->label = o->name();
    // The figure starts hidden and is handed over as clothedDeveloper, so showing him is up to the
    // PoorDeveloper component. The desk and the food on it are visible from the start.
    figure->SetActive(false);
    developer->clothedDeveloper = figure;
    Object* desk = Place(scene, *o, "Developer desk", {14, FLOOR_Y + 8, 0});
    places::Block(*desk, {26, 4}, {0.5f, 0.35f, 0.2f, 1}, 1);
    Object* coffee = Place(scene, *desk, "Coffee", {-6, 4, 0});
    places::Block(*coffee, {3, 4}, {0.9f, 0.9f, 0.9f, 1}, 2);
    Object* burger = Place(scene, *desk, "Burger", {6, 4, 0});
    places::Block(*burger, {6, 4}, {0.8f, 0.55f, 0.2f, 1}, 2);
    developer->coffee = coffee;
    developer->burger = burger;
    // The developer gets a factory, so each call yields a new review flow instead of one shared
    // object.
    developer->makeReviewFlow = [] { return std::make_shared<platform::LocalReviewFlow>(); };

    // The cat hangs under the hub and not under the developer, so it has its own place and does
    // not move or hide with him. The developer reaches it through the vurozod reference set below.
    Object* catObject = Place(scene, hub, "Vurozod", {CAT_X, FLOOR_Y + 3, 0});
    auto* cat = catObject->AddComponent<Vurozod>();
    Object* stand = Place(scene, *catObject, "Cat standing", {0, 0, 0});
    places::Block(*stand, {8, 6}, {0.95f, 0.6f, 0.2f, 1}, 2)->label = "Cat";
    Object* soar = Place(scene, *catObject, "Cat hopping", {0, 3, 0});
    places::Block(*soar, {8, 5}, {0.95f, 0.6f, 0.2f, 1}, 2)->label = "Cat";
    // The standing and hopping figures are separate children, and the cat starts on its feet. The
    // hopping one is handed over as walk.
    soar->SetActive(false);
    cat->stand = stand;
    cat->walk = soar;
    developer->vurozod = cat;
}

// The speech bubble the hall's characters talk in: a drawn bubble with its text, in the world.
Object* SpeechBubble(Scene& scene, engine::Transform* parent) {
    Object* root = scene.CreateObject("Speech bubble", parent);
    auto* speak = root->AddComponent<Speak>();
    speak->bubbleSpriteRenderer = places::Shape(*root, {46, 12}, {0.97f, 0.96f, 0.9f, 0.95f}, 20);
    // One drawn shape for every side the bubble may come from.
    speak->fromLeftSprite = speak->fromRightSprite = speak->fromTopLeftSprite = speak->bubbleSpriteRenderer->sprite;
    speak->audioSource = root->AddComponent<engine::AudioSource>();
    Object* canvas = scene.CreateObject("Speech canvas", &root->transform());
    // World space keeps the text at the bubble's place in the scene instead of fixing it to the
    // screen.
    canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
    auto* text = scene.CreateObject("Text", &canvas->transform())->AddComponent<engine::Text>();
    text->color = {0.1f, 0.1f, 0.12f, 1};
    text->fontSize = 12;
    speak->text = text;
    return root;
}

// The ways between the hall and the stages: the spot where a fighter who walks out of a stage
// arrives, and the exit past the masters that takes him to the stage he is at.
void BuildWaysToCombat(Scene& scene, Object& hub) {
    auto* combat = places::Built(scene, "Combat screen").GetComponent<CombatScreen>();
    // Without a CombatScreen there is no exit at all: moveTo and the stage set-up below both need
    // it.
    if (!combat) return;
    if (engine::Object* arrival = combat->gymSpawnPoint.get()) {
        // The combat screen's own spawn point is moved into the hall, in world coordinates. This
        // reads the hub's position, so BuildHall has to place the hub before calling here.
        arrival->transform().SetPosition(hub.transform().position() + engine::Vec3{hub::ARRIVAL_X, 0, 0});
    }
    Object* o = Place(scene, hub, "Exit to combat", {hub::EXIT_TO_COMBAT_X, 0, 0});
    Object* stop = Place(scene, *o, "Exit to combat stop", {0, 0, 0});
    auto* exit = o->AddComponent<ExitZoneNew>();
    exit->exitType = ExitZoneNew::ExitType::HALL_TO_COMBAT;
    exit->isLeft = false;
    exit->goText = HallPlace::EXIT_TO_COMBAT_TEXT;
    exit->moveTo = combat->combatSpawnPoint;
    // The stop sits at the exit's own origin and serves as its fixed camera boundary.
    exit->staticBoundaryPoint = engine::Ref<CameraBoundaryPoint>(stop->AddComponent<CameraBoundaryPoint>());
    const engine::Ref<CombatScreen> screen(combat);
    // The stage is set up when the exit fires. The Ref covers the case that the combat screen is
    // gone by then.
    exit->onExit.Add([screen] {
        if (screen) screen->SetUpStage();
    });
}

Object* BuildHall(Scene& scene, engine::Transform* parent) {
    // The bubble builder is filled in only where none is set, so one supplied earlier is kept.
    if (auto* prefabs = places::Built(scene, "Prefabs").GetComponent<Prefabs>(); prefabs && !prefabs->speak) {
        prefabs->speak = SpeechBubble;
    }
    Object* hub = scene.CreateObject("Hub", parent);
    // The root is placed before any piece is built, since BuildWaysToCombat reads its world
    // position.
    hub->transform().SetPosition(world_layout::HUB);
    BuildTank(scene, *hub);
    BuildSensei(scene, *hub);
    BuildTrashCan(scene, *hub);
    BuildTalkingHead(scene, *hub);
    BuildMasters(scene, *hub);
    BuildDeveloper(scene, *hub);
    BuildWaysToCombat(scene, *hub);
    return hub;
}

}  // namespace

// Nothing is built here; the registry keeps BuildHall under the name by which the place is asked
// for.
void HallPlace::Register() { places::Register("hall", BuildHall); }
