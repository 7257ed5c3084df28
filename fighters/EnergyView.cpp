/*
 * Measures the view's left and right edges in world x, asking the game first and the main camera
 * second. A flag keeps a missing camera from flooding the log.
 */
#include "fighters/EnergyView.h"

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "shell/Game.h"

namespace energyview {
namespace {

bool reportedNoCamera = false;
// Registers the reset of the flag with the scene statics, so a later scene can report the problem
// again.
[[maybe_unused]] const bool REGISTERED = engine::SceneStatics::Register([] { reportedNoCamera = false; });

}  // namespace

Edges ViewEdges() {
    if (Game::instance) return {Game::instance->GetLeftEdgeWorldPoint().x, Game::instance->GetRightEdgeWorldPoint().x};
    if (const engine::Camera* camera = engine::Camera::main()) {
        // Viewport x runs from 0 at the left edge to 1 at the right; the middle height serves for
        // both.
        return {camera->ViewportToWorldPoint({0, 0.5f, camera->nearClipPlane}).x,
                camera->ViewportToWorldPoint({1, 0.5f, camera->nearClipPlane}).x};
    }
    if (!reportedNoCamera) engine::Log::Error("Energy attacks: no main camera to measure the view by");
    reportedNoCamera = true;
    return {};
}

}  // namespace energyview
