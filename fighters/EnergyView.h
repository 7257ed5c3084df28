#pragma once
// The camera view's left and right edges in world x, which the energy attacks measure their range
// and their way off screen by. The scene utility's view when there is one, else the main camera's;
// both edges 0 without a camera (logged once).
#include "engine/Camera.h"
#include "engine/Log.h"
#include "shell/Game.h"

namespace energyview {

struct Edges {
    float left = 0;
    float right = 0;
};

inline Edges ViewEdges() {
    if (Game::instance) return {Game::instance->GetLeftEdgeWorldPoint().x, Game::instance->GetRightEdgeWorldPoint().x};
    if (const engine::Camera* camera = engine::Camera::main()) {
        return {camera->ViewportToWorldPoint({0, 0.5f, camera->nearClipPlane}).x,
                camera->ViewportToWorldPoint({1, 0.5f, camera->nearClipPlane}).x};
    }
    static bool reported = false;
    if (!reported) engine::Log::Error("Energy attacks: no main camera to measure the view by");
    reported = true;
    return {};
}

}  // namespace energyview
