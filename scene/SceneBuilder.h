#pragma once
// Builds the one scene: every place, object and scene value, and the wiring between them.
#include <memory>

namespace engine {
class Scene;
}
namespace platform {
class BackendClient;
}

struct SceneOptions {
    // The backend the game talks to; empty means the embedded local backend in the data folder.
    std::shared_ptr<platform::BackendClient> backend;
};

void BuildScene(engine::Scene& scene, const SceneOptions& options = {});
