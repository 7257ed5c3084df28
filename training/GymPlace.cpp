#include "training/GymPlace.h"

#include <string>

#include "shell/WorldLayout.h"
#include "engine/Audio.h"
#include "engine/Collider2D.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "shell/HudLayout.h"
#include "shell/Interactive.h"
#include "engine/Canvas.h"
#include "engine/UIRect.h"
#include "shell/Speak.h"
#include "engine/Text.h"
#include "shell/Places.h"
#include "shell/SwitchPlayerControls.h"
#include "shell/TriggerZone.h"
#include "training/AreaGymPlace.h"
#include "training/BalancingPlace.h"
#include "training/BeginTrainingZone.h"
#include "training/CaveGymPlace.h"
#include "training/GymSensei.h"
#include "training/PracticeTraining.h"
#include "training/TapTraining.h"
#include "training/PunchingBag.h"
#include "training/RhythmPlace.h"
#include "training/TrainingDoor.h"

namespace {

using engine::Object;
using engine::Scene;

// The plain square the drawn placeholders stretch and tint.
constexpr const char* SQUARE_SPRITE = "art/Hud/Gauge";
// Where the door stands in the hub and the gym hall in the world (world_layout).
constexpr float DOOR_X = world_layout::hub::GYM_DOOR_X;
constexpr float SPOT_X = 40;
// The fighter's box around his middle, feet to head; the floor under his feet.
constexpr engine::Vec2 PLAYER_BOX{16, 46};
constexpr float FLOOR_Y = -24;
constexpr int SCENERY_ORDER = -5;
// The gym master stands by the arrival point, in sight of the bag right of the mat; the way out
// is at the far left.
constexpr float MASTER_X = -20;
constexpr float BAG_X = 90;
constexpr float EXIT_X = -110;
constexpr engine::Vec2 MASTER_SIZE{14, 40};
constexpr engine::Vec2 BAG_SIZE{16, 36};
constexpr float BAG_MAX_HEALTH = 100;
constexpr int FIGURE_ORDER = 10;
constexpr engine::Vec2 BUBBLE_SIZE{60, 14};
constexpr int BUBBLE_FONT_SIZE = 7;
constexpr int BUBBLE_ORDER = 40;

engine::BoxCollider2D* Trigger(Object& o, engine::Vec2 size) {
    auto* box = o.AddComponent<engine::BoxCollider2D>();
    box->size = size;
    box->isTrigger = true;
    return box;
}

// A drawn figure: a block on its own "Sprite" child, as the trainers and fighters have it, named
// for what it stands for.
engine::SpriteRenderer* Figure(Scene& scene, Object& owner, const char* name, engine::Vec2 size, engine::Color colour,
                               const std::string& label) {
    Object* body = scene.CreateObject(name, &owner.transform());
    body->transform().SetLocalPosition({0, FLOOR_Y + size.y / 2, 0});
    engine::SpriteRenderer* r = places::Block(*body, size, colour, SCENERY_ORDER);
    r->sortingOrder = FIGURE_ORDER;
    r->label = label;
    return r;
}

// The master's speech bubble: a pale block with the line typed over it, in the world beside him.
Object* Bubble(Scene& scene, engine::Transform* parent) {
    Object* root = scene.CreateObject("Gym master bubble", parent);
    auto* speak = root->AddComponent<Speak>();
    speak->bubbleSpriteRenderer = places::Shape(*root, BUBBLE_SIZE, {0.97f, 0.96f, 0.9f, 0.95f}, SCENERY_ORDER);
    speak->bubbleSpriteRenderer->sortingOrder = BUBBLE_ORDER;
    speak->audioSource = root->AddComponent<engine::AudioSource>();
    // The line is typed on a canvas in the world, as the player's gain texts are.
    Object* canvas = scene.CreateObject("Bubble canvas", &root->transform());
    canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
    Object* textObject = scene.CreateObject("Text", &canvas->transform());
    auto* text = textObject->AddComponent<engine::Text>();
    text->fontSize = BUBBLE_FONT_SIZE;
    text->color = engine::Color{0.1f, 0.1f, 0.12f, 1};
    if (auto* rect = textObject->GetComponent<engine::UIRect>()) rect->size = BUBBLE_SIZE;
    speak->text = text;
    return root;
}

PunchingBag* BuildBag(Scene& scene, Object& hall) {
    Object* bagObject = scene.CreateObject("Punching bag", &hall.transform());
    bagObject->transform().SetLocalPosition({BAG_X, 0, 0});
    Trigger(*bagObject, {BAG_SIZE.x, BAG_SIZE.y * 2});
    bagObject->AddComponent<engine::AudioSource>();
    // The bag's hook, too small for a name.
    Figure(scene, *bagObject, "Sprite", {4, 8}, {0.3f, 0.3f, 0.3f, 1}, "");
    auto* bag = bagObject->AddComponent<PunchingBag>();
    bag->maxHealth = bag->health = BAG_MAX_HEALTH;
    const engine::Color colours[] = {{0.75f, 0.15f, 0.15f, 1}, {0.85f, 0.7f, 0.15f, 1}, {0.2f, 0.35f, 0.8f, 1}};
    engine::Ref<engine::Object>* slots[] = {&bag->Colour1, &bag->Colour2, &bag->Colour3};
    for (int i = 0; i < 3; ++i) {
        Object* holder = scene.CreateObject("Colour" + std::to_string(i + 1), &bagObject->transform());
        Figure(scene, *holder, "Body", BAG_SIZE, colours[i], bagObject->name());
        *slots[i] = holder;
    }
    Object* bar = scene.CreateObject("Bag health bar", &bagObject->transform());
    bar->transform().SetLocalPosition({0, FLOOR_Y + BAG_SIZE.y + 6, 0});
    places::Shape(*bar, {BAG_SIZE.x, 2}, {0.2f, 0.85f, 0.2f, 1}, SCENERY_ORDER);
    bag->healthBar = bar;
    // Around the bag (and only while it is there) the player fights with his full set of moves.
    Object* ring = scene.CreateObject("Boxing area", &bagObject->transform());
    ring->transform().SetLocalPosition({-5, 0, 0});
    Trigger(*ring, {60, 80});
    ring->AddComponent<TriggerZone>();
    auto* controls = ring->AddComponent<SwitchPlayerControls>();
    controls->controlsOnEnter = SwitchPlayerControls::ControlType::BOXING_BAG;
    controls->controlsOnLeave = SwitchPlayerControls::ControlType::MOVEMENT_ONLY;
    bagObject->SetActive(false);
    return bag;
}

void BuildGymMaster(Scene& scene, Object& hall, BeginTrainingZone& mat, Object& gymDoorObject) {
    Object* masterObject = scene.CreateObject("Gym master", &hall.transform());
    masterObject->transform().SetLocalPosition({MASTER_X, 0, 0});
    Trigger(*masterObject, {60, 80});
    masterObject->AddComponent<TriggerZone>();
    masterObject->AddComponent<engine::AudioSource>();
    masterObject->AddComponent<Interactive>();
    Figure(scene, *masterObject, Sensei::SPRITE_CHILD, MASTER_SIZE, {0.95f, 0.95f, 0.9f, 1}, masterObject->name());
    auto* master = masterObject->AddComponent<GymSensei>();
    master->bubbleTemplate = Bubble;
    master->trainingMat = &mat;
    master->pBag = BuildBag(scene, hall);

    // The lessons whose own exercise the gym does not have yet train on the mat in plain sessions.
    Object* practiceObject = scene.CreateObject("Practice", &hall.transform());
    practiceObject->SetActive(false);
    auto* practice = practiceObject->AddComponent<PracticeTraining>();
    for (engine::Ref<TrainingMethod>* slot :
         {&master->rubberBallTraining, &master->blastTraining, &master->powerUpTraining, &master->liftKarlTraining,
          &master->energyBeamTraining, &master->slappingWaterTraining,
          &master->napTraining}) {
        *slot = practice;
    }
    // The tap exercises stand on the mat and go off with it, so a lesson on the bag shows no
    // leftover stack.
    Object* powerUpObject = scene.CreateObject("Power up", &mat.transform());
    powerUpObject->SetActive(false);
    master->powerUpTraining = powerUpObject->AddComponent<PowerUpTraining>();
    Object* planksObject = scene.CreateObject("Planks", &mat.transform());
    // The bottom piece rests on the floor.
    planksObject->transform().SetLocalPosition({0, FLOOR_Y + BreakBricksTraining::PIECE_HEIGHT / 2, 0});
    planksObject->SetActive(false);
    auto* planks = planksObject->AddComponent<BreakBricksTraining>();
    // A whole piece, two breaking frames (the second also the cracked look) and the last crumbs.
    planks->brickSprites = {engine::MakeSprite(SQUARE_SPRITE, {12, 3}), engine::MakeSprite(SQUARE_SPRITE, {11, 2.5f}),
                            engine::MakeSprite(SQUARE_SPRITE, {10, 2}), engine::MakeSprite(SQUARE_SPRITE, {6, 1})};
    master->planksTraining = planks;
    // Both balancing lessons stand on the beam over the spot.
    master->balancingTraining = balancing_place::Build(scene, mat.object(), FLOOR_Y);
    // The rhythm exercises take their own slots, and the water lesson its trough.
    rhythm_place::Build(scene, hall, *master, SPOT_X, FLOOR_Y);

    // The way back to the hall hub.
    Object* exitObject = scene.CreateObject("Gym exit", &hall.transform());
    exitObject->transform().SetLocalPosition({EXIT_X, 0, 0});
    Trigger(*exitObject, {24, 80});
    exitObject->AddComponent<TriggerZone>();
    exitObject->AddComponent<Interactive>();
    places::Block(*exitObject, {24, 48}, {0.6f, 0.6f, 0.65f, 1}, SCENERY_ORDER);
    auto* exit = exitObject->AddComponent<Door>();
    exit->openSprite = engine::MakeSprite(SQUARE_SPRITE, {1, 1});
    exit->closedSprite = exit->openSprite;
    exit->transportTo = &gymDoorObject;
    master->gymExitDoor = exit;

    const engine::Ref<GymSensei> masterRef(master);
    exit->onEnter.Add([masterRef] {
        if (masterRef) masterRef->OnExitGym();
    });
    if (auto* door = gymDoorObject.GetComponent<TrainingDoor>()) {
        door->onEnter.Add([masterRef] {
            if (masterRef) masterRef->OnEnterGym();
        });
    }

    // The lesson's progress, in the top row while the player is in the gym, and the price of the
    // next lesson while he stands by the master. A lesson is passed at its target level, so the
    // progress counts the levels gained towards it.
    Object& ui = places::Built(scene, "UI");
    Object* panel = places::UiObject(scene, &ui, "Gym progress", hudlayout::LESSON_PROGRESS.position,
                                     hudlayout::LESSON_PROGRESS.size);
    places::Label(scene, panel, "Gym progress caption", "LEVEL GOAL", {-50, 0}, {130, 40}, 18)->alignment =
        engine::TextAnchor::MIDDLE_RIGHT;
    master->gymProgressText = places::Label(scene, panel, "Gym progress text", "0", {45, 0}, {60, 40}, 20);
    master->gymProgressText->alignment = engine::TextAnchor::MIDDLE_RIGHT;
    places::Label(scene, panel, "Gym progress unit", "%", {92, 0}, {30, 40}, 20)->alignment =
        engine::TextAnchor::MIDDLE_LEFT;
    panel->SetActive(false);
    master->gymProgressPanel = panel;
    Object* price = places::UiObject(scene, &ui, "Lesson cost", {0, -160}, {200, 40});
    master->buildCostLabel = places::Label(scene, price, "Lesson cost text", "", {}, {200, 40}, 22);
    price->SetActive(false);
    master->cost = price;
}

Object* BuildGym(Scene& scene, engine::Transform* parent) {
    // Zones see the player by his box on the "Player" layer.
    Object& playerObject = places::Built(scene, "Player");
    playerObject.SetLayer(engine::LayerMask::NameToLayer("Player"));
    if (!playerObject.GetComponent<engine::BoxCollider2D>()) {
        auto* box = playerObject.AddComponent<engine::BoxCollider2D>();
        box->size = PLAYER_BOX;
        box->bodyType = engine::Collider2D::BodyType::KINEMATIC;
    }

    Object* hall = scene.CreateObject("Gym hall", parent);
    hall->transform().SetPosition(world_layout::GYM_HALL);
    Object* anchor = scene.CreateObject("Gym anchor", &hall->transform());
    Object* floor = scene.CreateObject("Gym floor", &hall->transform());
    floor->transform().SetLocalPosition({0, FLOOR_Y - 2, 0});
    places::Shape(*floor, {300, 4}, {0.45f, 0.32f, 0.2f, 1}, SCENERY_ORDER);

    // The hall's training spot; the gym master gives it the lesson's exercise.
    Object* spotObject = scene.CreateObject("Training spot", &hall->transform());
    spotObject->transform().SetLocalPosition({SPOT_X, 0, 0});
    Trigger(*spotObject, {30, 80});
    spotObject->AddComponent<TriggerZone>();
    Object* mat = scene.CreateObject("Training mat", &spotObject->transform());
    mat->transform().SetLocalPosition({0, FLOOR_Y + 1, 0});
    places::Block(*mat, {30, 2}, {0.8f, 0.2f, 0.2f, 1}, SCENERY_ORDER);
    auto* spotInteractive = spotObject->AddComponent<Interactive>();
    spotInteractive->ALabel = "Train";
    auto* spot = spotObject->AddComponent<BeginTrainingZone>();
    const engine::Ref<BeginTrainingZone> spotRef(spot);
    engine::Event<> train;
    train.Add([spotRef] {
        if (spotRef) spotRef->ManuallyStartTraining();
    });
    spotInteractive->OnAPress = std::move(train);
    spotInteractive->SetEnabled(false);

    // The door stands in the hall hub, right of the healing tank.
    Object& hub = places::Built(scene, "Hub");
    Object* doorObject = scene.CreateObject("Gym door", &hub.transform());
    doorObject->transform().SetLocalPosition({DOOR_X, 0, 0});
    Trigger(*doorObject, {24, 80});
    doorObject->AddComponent<TriggerZone>();
    doorObject->AddComponent<engine::AudioSource>();
    doorObject->AddComponent<Interactive>();
    places::Block(*doorObject, {24, 48}, {1, 1, 1, 1}, SCENERY_ORDER);
    auto* door = doorObject->AddComponent<TrainingDoor>();
    door->openSprite = engine::MakeSprite(SQUARE_SPRITE, {1, 1});
    door->closedSprite = door->openSprite;
    door->gymAnchor = anchor;
    Object* sign = scene.CreateObject("Training sign", &doorObject->transform());
    sign->transform().SetLocalPosition({0, 34, 0});
    places::Block(*sign, {20, 6}, {1, 0.85f, 0.3f, 1}, SCENERY_ORDER);
    door->litUpTrainingSign = sign;

    BuildGymMaster(scene, *hall, *spot, *doorObject);
    if (auto* master = hall->GetComponentInChildren<GymSensei>(true)) {
        areagyms::Build(scene, parent, *master, *door);
        cavegym::Build(scene, parent, *master, *door);
    }
    return hall;
}

}  // namespace

void GymPlace::Register() { places::Register("gym", BuildGym); }
