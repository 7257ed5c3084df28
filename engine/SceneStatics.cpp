#include "engine/SceneStatics.h"

#include <vector>

namespace engine {
namespace {
// Built on first use, so registrations from other files' static initialisers find it ready.
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

bool SceneStatics::Register(std::function<void()> reset) {
    if (reset) Resets().push_back(std::move(reset));
    return true;
}

void SceneStatics::ResetAll() {
    for (const auto& reset : Resets()) reset();
}

}  // namespace engine
