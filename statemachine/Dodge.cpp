/*
 * Drops the forward-dodge event's listeners along with the scene.
 */
#include "statemachine/Dodge.h"

#include "engine/SceneStatics.h"

namespace {
// Never read; initialising it performs the registration.
[[maybe_unused]] const bool REGISTERED = engine::SceneStatics::Register([] { DodgeEvents::onPlayerForwardDodge.Clear(); });
}  // namespace
