#include "training/GymPlace.h"

#include "engine/Audio.h"
#include "engine/Collider2D.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "shell/Interactive.h"
#include "shell/Places.h"
#include "shell/TriggerZone.h"
#include "training/BeginTrainingZone.h"
#include "training/TrainingDoor.h"

namespace {

using engine::Object;
using engine::Scene;

// The plain square the drawn placeholders stretch and tint.
constexpr const char* SQUARE_SPRITE = "art/Hud/Gauge";
// How far right of the healing tank's exit the door stands, and where the gym hall is (away from
// the hub, so the camera shows one or the other).
constexpr float DOOR_X = 60;
constexpr float GYM_HALL_X = 1000;
constexpr float SPOT_X = 40;
// The fighter's box around his middle, feet to head; the floor under his feet.
constexpr engine::Vec2 PLAYER_BOX{16, 46};
constexpr float FLOOR_Y = -24;
constexpr int SCENERY_ORDER = -5;

engine::SpriteRenderer* Block(Scene& scene, Object& o, engine::Vec2 size, engine::Color colour) {
    auto* r = o.AddComponent<engine::SpriteRenderer>();
    r->sprite = engine::MakeSprite(SQUARE_SPRITE, {1, 1});
    r->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
    r->size = size;
    r->color = colour;
    r->sortingOrder = SCENERY_ORDER;
    (void)scene;
    return r;
}

engine::BoxCollider2D* Trigger(Object& o, engine::Vec2 size) {
    auto* box = o.AddComponent<engine::BoxCollider2D>();
    box->size = size;
    box->isTrigger = true;
    return box;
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
    hall->transform().SetPosition({GYM_HALL_X, 0, 0});
    Object* anchor = scene.CreateObject("Gym anchor", &hall->transform());
    Object* floor = scene.CreateObject("Gym floor", &hall->transform());
    floor->transform().SetLocalPosition({0, FLOOR_Y - 2, 0});
    Block(scene, *floor, {300, 4}, {0.45f, 0.32f, 0.2f, 1});

    // The hall's training spot; the gym master gives it the lesson's exercise.
    Object* spotObject = scene.CreateObject("Training spot", &hall->transform());
    spotObject->transform().SetLocalPosition({SPOT_X, 0, 0});
    Trigger(*spotObject, {30, 80});
    spotObject->AddComponent<TriggerZone>();
    Object* mat = scene.CreateObject("Training mat", &spotObject->transform());
    mat->transform().SetLocalPosition({0, FLOOR_Y + 1, 0});
    Block(scene, *mat, {30, 2}, {0.8f, 0.2f, 0.2f, 1});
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
    Block(scene, *doorObject, {24, 48}, {1, 1, 1, 1});
    auto* door = doorObject->AddComponent<TrainingDoor>();
    door->openSprite = engine::MakeSprite(SQUARE_SPRITE, {1, 1});
    door->closedSprite = door->openSprite;
    door->gymAnchor = anchor;
    Object* sign = scene.CreateObject("Training sign", &doorObject->transform());
    sign->transform().SetLocalPosition({0, 34, 0});
    Block(scene, *sign, {20, 6}, {1, 0.85f, 0.3f, 1});
    door->litUpTrainingSign = sign;
    const engine::Ref<TrainingDoor> doorRef(door);
    door->onEnter.Add([doorRef] {
        if (doorRef) doorRef->OnMovedToGym();
    });
    return hall;
}

}  // namespace

void GymPlace::Register() { places::Register("gym", BuildGym); }
