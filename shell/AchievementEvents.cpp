#include "shell/AchievementEvents.h"

#include "engine/SceneStatics.h"

namespace {
[[maybe_unused]] const bool REGISTERED =
    engine::SceneStatics::Register([] { AchievementEvents::onEarned.Clear(); });
}  // namespace
