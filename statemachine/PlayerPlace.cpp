#include "statemachine/PlayerPlace.h"

#include "engine/Scene.h"
#include "fighters/FighterPlaces.h"
#include "shell/Places.h"
#include "statemachine/BodyFrames.h"
#include "statemachine/ControlledPlayer.h"

namespace {

using engine::Object;
using engine::Scene;

// The body's sorting order; its layers are counted from it.
constexpr int BODY_ORDER = 100;

Object* BuildPlayer(Scene& scene, engine::Transform* parent) {
    Object* playerObject = scene.CreateObject("Player", parent);
    auto* player = playerObject->AddComponent<ControlledPlayer>();

    BodyFrames::BuildBody(scene, *playerObject, BodyFrames::PLAYER_OUTFIT, BODY_ORDER);

    FighterPlaces::DressPlayer(scene, *player);
    return playerObject;
}

}  // namespace

void PlayerPlace::Register() { places::Register("player", BuildPlayer); }
