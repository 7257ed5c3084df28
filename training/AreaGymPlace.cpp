/*
 * Builds the beach, snow and tomato field gyms as hidden object trees and wires them to the gym
 * master and the door. A shared helper makes a gym's root, sky, ground and two anchors, and the
 * boulder or the tomato field is then added under that root. Anchors and gym roots are written
 * straight into the fields of the master and the door, so both work with the same objects. Taps
 * reach the tomatoes and the picking manager through callbacks that hold engine references and do
 * nothing once their target is gone.
 */
#include "training/AreaGymPlace.h"

#include <functional>
#include <string>
#include <vector>

#include "shell/WorldLayout.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Collider2D.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/Pointer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "shell/Places.h"
#include "shell/Shake.h"
#include "shell/SwitchPlayerControls.h"
#include "shell/TriggerZone.h"
#include "training/BoulderTraining.h"
#include "training/GymSensei.h"
#include "training/Tomato.h"
#include "training/TomatoPickingManager.h"
#include "training/TrainingDoor.h"
#include "training/WalkTraining.h"

namespace areagyms {
namespace {

using engine::Object;
using engine::Scene;

constexpr const char* SQUARE_SPRITE = "art/Hud/Gauge";
// The ground's top edge, measured from a gym's origin. Arrival and master anchors sit at the
// origin's height, 24 above it.
constexpr float FLOOR_Y = -24;
// Sorting orders rise from the back to the front: sky at -8, ground at -5, tomato plants at -4,
// boulder at 10, tomatoes at 12 and their health gauges at 13.
constexpr int BACKDROP_ORDER = -8;
constexpr int SCENERY_ORDER = -5;
constexpr int BOULDER_ORDER = 10;
// Each gym stands on its own stretch of the world (world_layout), apart from the hall and from
// each other.
// Where the player arrives and where the master waits, from the gym's middle.
constexpr float ARRIVAL_X = -20;
// To the right of the arrival point, 30 units from it.
constexpr float BEACH_MASTER_X = 10;
// To the left of the arrival point, on the other side from the boulder, and outside the area that
// switches the player to his boxing controls.
constexpr float SNOW_MASTER_X = -80;
constexpr float BOULDER_X = 20;
constexpr engine::Vec2 BOULDER_SIZE{26, 24};
constexpr float BOULDER_HEALTH = 100;
// The field is seen from where the player stands: the door's camera shift for the field, undone,
// puts the view's middle on the field's middle.
constexpr float TOMATO_FIELDS_ARRIVAL_X = -TrainingDoor::TOMATO_FIELDS_GYM_PARALLAX_OFFSET.x;
// Further out than the last tomato at 60 and the wine glass at 82, so the master does not stand in
// front of them.
constexpr float TOMATO_FIELDS_MASTER_X = 95;
// Above the player's head, where his arms reach up to.
constexpr float TOMATO_Y = 34;
constexpr float TOMATO_SIZE = 10;
// Evenly spaced by 40 around the field's middle. BuildTomatoFields walks exactly four of them, so
// its loop count has to change with this list.
constexpr float TOMATO_XS[] = {-60, -20, 20, 60};
constexpr int TOMATO_ORDER = 12;
// How many pictures the basket and the glass get; it has to be at least one, because Looks shows
// the first at once.
constexpr int BASKET_LOOKS = 4;
constexpr int WINE_LOOKS = 4;
// Popped tomatoes fall as everything does; nothing else in the world is a falling body.
constexpr engine::Vec2 WORLD_GRAVITY{0, -9.81f};

using places::Block;

// The gym's root (hidden until the door swaps it in), its ground and sky, and the two anchors.
Object* Gym(Scene& scene, engine::Transform* parent, const std::string& name, engine::Vec3 origin, engine::Color sky,
            engine::Color ground, float masterX, engine::Ref<Object>& arrival, engine::Ref<Object>& masterSpot) {
    // Built under a root that is switched off at the end, so sky, ground and whatever is added to
    // the root later appear and vanish together.
    Object* gym = scene.CreateObject(name, parent);
    gym->transform().SetPosition(origin);
    Object* backdrop = scene.CreateObject(name + " backdrop", &gym->transform());
    backdrop->transform().SetLocalPosition({0, 20, 0});
    Block(*backdrop, {320, 100}, sky, BACKDROP_ORDER);
    Object* floor = scene.CreateObject(name + " floor", &gym->transform());
    // Half the ground's thickness of 4 below FLOOR_Y: it spans -28 to -24, which puts its top edge
    // exactly on FLOOR_Y.
    floor->transform().SetLocalPosition({0, FLOOR_Y - 2, 0});
    Block(*floor, {320, 4}, ground, SCENERY_ORDER);
    // The anchors stay shown: the door and the master read their places while the gym is hidden.
    Object* in = scene.CreateObject(name + " arrival", parent);
    // Parented beside the gym rather than under it, so its place has to include the gym's origin.
    in->transform().SetPosition(origin + engine::Vec3{ARRIVAL_X, 0, 0});
    arrival = in;
    Object* spot = scene.CreateObject(name + " master spot", parent);
    spot->transform().SetPosition(origin + engine::Vec3{masterX, 0, 0});
    masterSpot = spot;
    gym->SetActive(false);
    return gym;
}

// Puts the stone together as a root with the collider, the training component and the rock
// positions, and a child with the picture. The master gets the training component, so the boulder
// must exist before the master makes use of it.
void BuildBoulder(Scene& scene, Object& gym, GymSensei& master) {
    Object* o = scene.CreateObject("Boulder", &gym.transform());
    o->transform().SetLocalPosition({BOULDER_X, 0, 0});
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    // Three times the drawn height, centred on the root: it reaches from -36 to 36, so blows well
    // above the 24-high stone still meet it.
    box->size = {BOULDER_SIZE.x, BOULDER_SIZE.y * 3};
    box->isTrigger = true;
    o->AddComponent<engine::AudioSource>();
    Object* look = scene.CreateObject("Boulder look", &o->transform());
    // Half a stone above the ground: -24 + 12 = -12, so its lower edge rests on the floor.
    look->transform().SetLocalPosition({0, FLOOR_Y + BOULDER_SIZE.y / 2, 0});
    engine::SpriteRenderer* renderer = Block(*look, BOULDER_SIZE, {0.55f, 0.55f, 0.6f, 1}, BOULDER_ORDER);
    // The shake sits on the picture's object, apart from the collider and the rock positions on
    // the parent, and starts switched off.
    auto* shake = look->AddComponent<Shake>();
    shake->SetEnabled(false);
    auto* rock = o->AddComponent<BoulderTraining>();
    rock->boulderSprite = renderer;
    rock->shake = shake;
    // Both values start equal, so the stone begins at full health.
    rock->maxHealth = rock->health = BOULDER_HEALTH;
    // Each life and crack stage is its own look (drawn for now as the same stone).
    BoulderTraining::Life* lives[] = {&rock->life1, &rock->life2, &rock->life3, &rock->life4};
    for (BoulderTraining::Life* life : lives) {
        for (engine::SpritePtr& stage : *life) stage = engine::MakeSprite(SQUARE_SPRITE, {1, 1});
    }
    // There are three points for four lives; life4 has none.
    engine::Ref<Object>* explosions[] = {&rock->life1ExplosionPosition, &rock->life2ExplosionPosition,
                                         &rock->life3ExplosionPosition};
    for (int i = 0; i < 3; ++i) {
        Object* at = scene.CreateObject("Rocks fly " + std::to_string(i + 1), &o->transform());
        // The points step down the stone as lives are lost: 0.8, 0.6 and 0.4 of its height above
        // the floor, which gives y -4.8, -9.6 and -14.4.
        at->transform().SetLocalPosition({0, FLOOR_Y + BOULDER_SIZE.y * (0.8f - 0.2f * static_cast<float>(i)), 0});
        *explosions[i] = at;
    }
    master.boulder = rock;
    // By the boulder the player fights with his full set of moves.
    Object* ring = scene.CreateObject("Boulder area", &o->transform());
    auto* ringBox = ring->AddComponent<engine::BoxCollider2D>();
    // Centred on the boulder at x 20, it covers x -30 to 70 of the gym. The arrival point at -20
    // therefore lies inside.
    ringBox->size = {100, 80};
    ringBox->isTrigger = true;
    ring->AddComponent<TriggerZone>();
    auto* controls = ring->AddComponent<SwitchPlayerControls>();
    controls->controlsOnEnter = SwitchPlayerControls::ControlType::BOXING_BAG;
    // Walking out of the area takes the fighting moves away again.
    controls->controlsOnLeave = SwitchPlayerControls::ControlType::MOVEMENT_ONLY;
}

// A trigger box for things that are tapped or hit: it gives a shape to find without being solid.
engine::BoxCollider2D* TapBox(Object& o, engine::Vec2 size) {
    auto* box = o.AddComponent<engine::BoxCollider2D>();
    box->size = size;
    box->isTrigger = true;
    return box;
}

// Makes one tomato with its plant, health bar and sounds. The root falls as a body, so what should
// travel with the tomato is its child and what should stay behind is not.
void BuildTomato(Scene& scene, Object& gym, TomatoPickingManager& manager, int index, float x) {
    Object* o = scene.CreateObject("Tomato " + std::to_string(index + 1), &gym.transform());
    o->transform().SetLocalPosition({x, TOMATO_Y, 0});
    // A falling body when it pops; at rest (no gravity) while it grows on its plant.
    engine::BoxCollider2D* body = TapBox(*o, {TOMATO_SIZE, TOMATO_SIZE});
    body->bodyType = engine::Collider2D::BodyType::DYNAMIC;
    auto* tomato = o->AddComponent<Tomato>();
    Object* look = scene.CreateObject("Tomato look", &o->transform());
    Block(*look, {TOMATO_SIZE, TOMATO_SIZE}, {0.85f, 0.12f, 0.1f, 1}, TOMATO_ORDER);
    look->AddComponent<Shake>()->SetEnabled(false);
    // A child of the gym and not of the tomato, so the plant stays standing when the tomato drops.
    Object* stalk = scene.CreateObject("Tomato plant " + std::to_string(index + 1), &gym.transform());
    // Halfway between tomato and ground: (34 - 24) / 2 = 5, with a height of 58, so the stalk runs
    // from -24 up to 34.
    stalk->transform().SetLocalPosition({x, (TOMATO_Y + FLOOR_Y) / 2, 0});
    Block(*stalk, {2, TOMATO_Y - FLOOR_Y}, {0.2f, 0.5f, 0.15f, 1}, SCENERY_ORDER + 1);
    Object* bar = scene.CreateObject("Tomato health", &o->transform());
    // The bar sits 8 above the tomato's middle, 3 clear of its upper edge.
    bar->transform().SetLocalPosition({0, TOMATO_SIZE / 2 + 3, 0});
    Object* gauge = scene.CreateObject("Tomato health gauge", &bar->transform());
    engine::SpriteRenderer* fill = Block(*gauge, {TOMATO_SIZE, 1.5f}, {0.3f, 0.9f, 0.3f, 1}, TOMATO_ORDER + 1);
    tomato->healthBar = bar;
    tomato->barSprites = {fill};
    // Hit and pop have an object and an audio source apiece, so the tomato can address them
    // separately.
    Object* hit = scene.CreateObject("Tomato hit sound", &o->transform());
    tomato->hitSound = hit->AddComponent<engine::AudioSource>();
    Object* pop = scene.CreateObject("Tomato pop sound", &o->transform());
    tomato->popSound = pop->AddComponent<engine::AudioSource>();
    tomato->SetManager(&manager);
    // The callback holds a reference and checks it, as a raw pointer could outlive the tomato.
    const engine::Ref<Tomato> ref(tomato);
    o->AddComponent<engine::PointerEvents>()->onPointerDown.Add([ref](engine::Vec2) {
        if (Tomato* t = ref.get()) t->OnTap(true);
    });
}

// A tapped thing of the field with its looks, named name 1..n.
engine::SpriteRenderer* Looks(Scene& scene, Object& gym, const std::string& name, engine::Vec2 at, engine::Vec2 size,
                              int looks, std::vector<engine::SpritePtr>& sprites, std::function<void()> onTap) {
    Object* o = scene.CreateObject(name, &gym.transform());
    o->transform().SetLocalPosition({at.x, at.y, 0});
    TapBox(*o, size);
    auto* renderer = o->AddComponent<engine::SpriteRenderer>();
    renderer->sortingOrder = TOMATO_ORDER;
    // The pictures are appended to the caller's list, for example "Wine glass 1" to "Wine glass
    // 4". The list should arrive empty, or the first picture shown would be an older entry.
    for (int i = 0; i < looks; ++i) sprites.push_back(engine::MakeSprite(name + " " + std::to_string(i + 1), size));
    renderer->sprite = sprites.front();
    o->AddComponent<engine::PointerEvents>()->onPointerDown.Add([onTap = std::move(onTap)](engine::Vec2) { onTap(); });
    return renderer;
}

// Builds the field, its manager and the tapped things. The manager has to exist before the
// tomatoes, which are given it, and before the tap callbacks that refer to it.
void BuildTomatoFields(Scene& scene, engine::Transform* parent, GymSensei& master, TrainingDoor& door) {
    // This sets gravity for the scene's physics as a whole and not just for this field.
    engine::Physics2D::For(scene)->SetGravity(WORLD_GRAVITY);
    Object* field = Gym(scene, parent, "Tomato fields gym", world_layout::TOMATO_FIELDS_GYM, {0.55f, 0.8f, 0.95f, 1},
                        {0.35f, 0.6f, 0.2f, 1}, TOMATO_FIELDS_MASTER_X, door.tomatoFieldsAnchor,
                        master.tomatoFieldsGymSenseiAnchor);
    // Gym has just put this anchor at the usual arrival x; the field needs its own, so the move
    // must come after that call.
    door.tomatoFieldsAnchor->transform().SetPosition(world_layout::TOMATO_FIELDS_GYM +
                                                     engine::Vec3{TOMATO_FIELDS_ARRIVAL_X, 0, 0});
    Object* rows = scene.CreateObject("Tomato fields rows", &field->transform());
    // The strip is 40 high and centred at -46, so it fills the view from -66 to -26, below the
    // ground line.
    rows->transform().SetLocalPosition({0, FLOOR_Y - 22, 0});
    Block(*rows, {320, 40}, {0.3f, 0.5f, 0.18f, 1}, SCENERY_ORDER);
    auto* manager = field->AddComponent<TomatoPickingManager>();
    for (int i = 0; i < 4; ++i) BuildTomato(scene, *field, *manager, i, TOMATO_XS[i]);
    const engine::Ref<TomatoPickingManager> ref(manager);
    manager->basketSprite = Looks(scene, *field, "Tomato basket", {-82, -34}, {24, 16}, BASKET_LOOKS,
                                  manager->allBasketSprites, [ref] {
                                      if (TomatoPickingManager* m = ref.get()) m->OnBasketTapped();
                                  });
    manager->wineSprite = Looks(scene, *field, "Wine glass", {82, -30}, {8, 16}, WINE_LOOKS, manager->allWineSprites,
                                [ref] {
                                    if (TomatoPickingManager* m = ref.get()) m->OnWineTapped();
                                });
    Object& ui = places::Built(scene, "UI");
    // The button hangs on the UI canvas, so hiding the field does not hide it. It starts switched
    // off and is handed to the manager as its leave control.
    engine::Button* leave = places::LabelledButton(scene, &ui, "Leave tomato field", "LEAVE", {0, -300}, {180, 56}, 24);
    leave->onClick.Add([ref] {
        if (TomatoPickingManager* m = ref.get()) m->LeaveTomatoPicking();
    });
    leave->object().SetActive(false);
    manager->leaveControl = &leave->object();
    master.tomatoFieldsGym = field;
    door.tomatoFieldsGym = field;
}

}  // namespace

// The master and the door must outlive this call's work as references: their fields are filled
// here, and the anchors are set inside Gym before the roots are handed over.
void Build(Scene& scene, engine::Transform* parent, GymSensei& master, TrainingDoor& door) {
    Object* beach = Gym(scene, parent, "Beach gym", world_layout::BEACH_GYM, {0.15f, 0.35f, 0.6f, 1}, {0.85f, 0.78f, 0.5f, 1},
                        BEACH_MASTER_X, door.beachTrainingAnchor, master.beachGymSenseiAnchor);
    // The sea floor takes the player's controls while the beach gym is shown.
    Object* seaFloor = scene.CreateObject("Sea floor", &beach->transform());
    seaFloor->AddComponent<WalkTraining>();
    master.beachGym = beach;
    door.beachGym = beach;

    Object* snow = Gym(scene, parent, "Snow gym", world_layout::SNOW_GYM, {0.8f, 0.85f, 0.92f, 1}, {0.95f, 0.95f, 1, 1},
                       SNOW_MASTER_X, door.snowTrainingAnchor, master.snowGymSenseiAnchor);
    BuildBoulder(scene, *snow, master);
    master.snowGym = snow;
    door.snowGym = snow;

    BuildTomatoFields(scene, parent, master, door);
}

}  // namespace areagyms
