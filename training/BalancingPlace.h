#pragma once
// The balancing exercise as the gym builds it on the training mat: the beam on its pivot with the
// player's place on top, the spike strips either side, the arm weights and the session's overlay.
#include "engine/Object.h"
#include "engine/Scene.h"
#include "training/BalancingTraining.h"

namespace balancing_place {
// Built on the training spot, whose origin is where a fighter stands; floorY: the floor below it.
BalancingTraining* Build(engine::Scene& scene, engine::Object& spot, float floorY);
}  // namespace balancing_place
