#pragma once
// The scene services a fighter's moves reach for: the analytics recorder (Game asks the analytics
// service at start; a recorder keeps tests out of the data folder), the input handler, the main
// camera with its shake, and Game. Built in the fixture's scene, inside its build scope.
#include "engine/Scene.h"

class Shake;

namespace testsupport {

// Returns the main camera's shake.
Shake* MakeFightServices(engine::Scene& scene);

}  // namespace testsupport
