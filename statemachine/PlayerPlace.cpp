#include "statemachine/PlayerPlace.h"

#include "engine/Animator.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "fighters/FighterPlaces.h"
#include "fighters/Paperdoll.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"
#include "statemachine/BodyFrames.h"
#include "statemachine/ControlledPlayer.h"

namespace {

using engine::Object;
using engine::Scene;

// The body's sheet and the size of its frames in world units (a fighter stands 48 high).
constexpr const char* BODY_SHEET = "Body";
constexpr engine::Vec2 BODY_SIZE{32, 48};
// The base sprite's sorting order; the body's layers are counted from it.
constexpr int BODY_ORDER = 100;

Object* BuildPlayer(Scene& scene, engine::Transform* parent) {
    Object* playerObject = scene.CreateObject("Player", parent);
    auto* player = playerObject->AddComponent<ControlledPlayer>();

    Object* body = scene.CreateObject("Sprite", &playerObject->transform());
    body->SetTag(Paperdoll::BODY_PART_TAG);
    auto* sprite = body->AddComponent<engine::SpriteRenderer>();
    sprite->sortingOrder = BODY_ORDER;
    if (auto* prefabs = places::Built(scene, "Prefabs").GetComponent<Prefabs>()) {
        sprite->sharedMaterial = prefabs->materialSpriteLit;
    }
    auto* animator = body->AddComponent<engine::Animator>();
    animator->controller = BodyFrames::Controller(BODY_SHEET, BODY_SIZE);
    scene.CreateObject("Equipment", &playerObject->transform());

    FighterPlaces::DressPlayer(scene, *player);
    return playerObject;
}

}  // namespace

void PlayerPlace::Register() { places::Register("player", BuildPlayer); }
