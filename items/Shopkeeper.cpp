#include "items/Shopkeeper.h"

#include "engine/SceneStatics.h"

engine::Event<> Shopkeeper::onDialogueReset;

namespace {
[[maybe_unused]] const bool REGISTERED = engine::SceneStatics::Register([] { Shopkeeper::onDialogueReset.Clear(); });
}  // namespace
