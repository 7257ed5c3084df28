/*
 * Defines the earned-achievement event and registers a scene-statics reset that clears it.
 */
#include "shell/AchievementEvents.h"

#include "engine/SceneStatics.h"

engine::Event<Achievement> AchievementEvents::onEarned;

namespace {
[[maybe_unused]] const bool REGISTERED =
    engine::SceneStatics::Register([] { AchievementEvents::onEarned.Clear(); });
}  // namespace
