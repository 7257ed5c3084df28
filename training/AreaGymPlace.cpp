#include "training/AreaGymPlace.h"

#include <string>

#include "engine/Audio.h"
#include "engine/Collider2D.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "shell/Shake.h"
#include "shell/SwitchPlayerControls.h"
#include "shell/TriggerZone.h"
#include "training/BoulderTraining.h"
#include "training/GymSensei.h"
#include "training/TrainingDoor.h"
#include "training/WalkTraining.h"

namespace areagyms {
namespace {

using engine::Object;
using engine::Scene;

constexpr const char* SQUARE_SPRITE = "art/Hud/Gauge";
constexpr float FLOOR_Y = -24;
constexpr int BACKDROP_ORDER = -8;
constexpr int SCENERY_ORDER = -5;
constexpr int BOULDER_ORDER = 10;
// Each gym stands on its own stretch of the world, apart from the hall and from each other.
constexpr float BEACH_GYM_X = 2000;
constexpr float SNOW_GYM_X = 3000;
// Where the player arrives and where the master waits, from the gym's middle.
constexpr float ARRIVAL_X = -20;
constexpr float BEACH_MASTER_X = 10;
constexpr float SNOW_MASTER_X = -80;
constexpr float BOULDER_X = 20;
constexpr engine::Vec2 BOULDER_SIZE{26, 24};
constexpr float BOULDER_HEALTH = 100;

engine::SpriteRenderer* Block(Object& o, engine::Vec2 size, engine::Color colour, int order) {
    auto* r = o.AddComponent<engine::SpriteRenderer>();
    r->sprite = engine::MakeSprite(SQUARE_SPRITE, {1, 1});
    r->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
    r->size = size;
    r->color = colour;
    r->sortingOrder = order;
    return r;
}

// The gym's root (hidden until the door swaps it in), its ground and sky, and the two anchors.
Object* Gym(Scene& scene, engine::Transform* parent, const std::string& name, float x, engine::Color sky,
            engine::Color ground, float masterX, engine::Ref<Object>& arrival, engine::Ref<Object>& masterSpot) {
    Object* gym = scene.CreateObject(name, parent);
    gym->transform().SetPosition({x, 0, 0});
    Object* backdrop = scene.CreateObject(name + " backdrop", &gym->transform());
    backdrop->transform().SetLocalPosition({0, 20, 0});
    Block(*backdrop, {320, 100}, sky, BACKDROP_ORDER);
    Object* floor = scene.CreateObject(name + " floor", &gym->transform());
    floor->transform().SetLocalPosition({0, FLOOR_Y - 2, 0});
    Block(*floor, {320, 4}, ground, SCENERY_ORDER);
    // The anchors stay shown: the door and the master read their places while the gym is hidden.
    Object* in = scene.CreateObject(name + " arrival", parent);
    in->transform().SetPosition({x + ARRIVAL_X, 0, 0});
    arrival = in;
    Object* spot = scene.CreateObject(name + " master spot", parent);
    spot->transform().SetPosition({x + masterX, 0, 0});
    masterSpot = spot;
    gym->SetActive(false);
    return gym;
}

void BuildBoulder(Scene& scene, Object& gym, GymSensei& master) {
    Object* o = scene.CreateObject("Boulder", &gym.transform());
    o->transform().SetLocalPosition({BOULDER_X, 0, 0});
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->size = {BOULDER_SIZE.x, BOULDER_SIZE.y * 3};
    box->isTrigger = true;
    o->AddComponent<engine::AudioSource>();
    Object* look = scene.CreateObject("Boulder look", &o->transform());
    look->transform().SetLocalPosition({0, FLOOR_Y + BOULDER_SIZE.y / 2, 0});
    engine::SpriteRenderer* renderer = Block(*look, BOULDER_SIZE, {0.55f, 0.55f, 0.6f, 1}, BOULDER_ORDER);
    auto* shake = look->AddComponent<Shake>();
    shake->SetEnabled(false);
    auto* rock = o->AddComponent<BoulderTraining>();
    rock->boulderSprite = renderer;
    rock->shake = shake;
    rock->maxHealth = rock->health = BOULDER_HEALTH;
    // Each life and crack stage is its own look (drawn for now as the same stone).
    BoulderTraining::Life* lives[] = {&rock->life1, &rock->life2, &rock->life3, &rock->life4};
    for (BoulderTraining::Life* life : lives) {
        for (engine::SpritePtr& stage : *life) stage = engine::MakeSprite(SQUARE_SPRITE, {1, 1});
    }
    engine::Ref<Object>* explosions[] = {&rock->life1ExplosionPosition, &rock->life2ExplosionPosition,
                                         &rock->life3ExplosionPosition};
    for (int i = 0; i < 3; ++i) {
        Object* at = scene.CreateObject("Rocks fly " + std::to_string(i + 1), &o->transform());
        at->transform().SetLocalPosition({0, FLOOR_Y + BOULDER_SIZE.y * (0.8f - 0.2f * static_cast<float>(i)), 0});
        *explosions[i] = at;
    }
    master.boulder = rock;
    // By the boulder the player fights with his full set of moves.
    Object* ring = scene.CreateObject("Boulder area", &o->transform());
    auto* ringBox = ring->AddComponent<engine::BoxCollider2D>();
    ringBox->size = {100, 80};
    ringBox->isTrigger = true;
    ring->AddComponent<TriggerZone>();
    auto* controls = ring->AddComponent<SwitchPlayerControls>();
    controls->controlsOnEnter = SwitchPlayerControls::ControlType::BOXING_BAG;
    controls->controlsOnLeave = SwitchPlayerControls::ControlType::MOVEMENT_ONLY;
}

}  // namespace

void Build(Scene& scene, engine::Transform* parent, GymSensei& master, TrainingDoor& door) {
    Object* beach = Gym(scene, parent, "Beach gym", BEACH_GYM_X, {0.15f, 0.35f, 0.6f, 1}, {0.85f, 0.78f, 0.5f, 1},
                        BEACH_MASTER_X, door.beachTrainingAnchor, master.beachGymSenseiAnchor);
    // The sea floor takes the player's controls while the beach gym is shown.
    Object* seaFloor = scene.CreateObject("Sea floor", &beach->transform());
    seaFloor->AddComponent<WalkTraining>();
    master.beachGym = beach;
    door.beachGym = beach;

    Object* snow = Gym(scene, parent, "Snow gym", SNOW_GYM_X, {0.8f, 0.85f, 0.92f, 1}, {0.95f, 0.95f, 1, 1},
                       SNOW_MASTER_X, door.snowTrainingAnchor, master.snowGymSenseiAnchor);
    BuildBoulder(scene, *snow, master);
    master.snowGym = snow;
    door.snowGym = snow;
}

}  // namespace areagyms
