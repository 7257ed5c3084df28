/*
 * Registers a callback that puts the shared controller hooks back to default values.
 */
#include "statemachine/PowerUpController.h"

#include "engine/SceneStatics.h"

namespace {
[[maybe_unused]] const bool REGISTERED =
    engine::SceneStatics::Register([] { PowerUpControllerBase::hooks = PowerUpControllerBase::Hooks{}; });
}  // namespace
