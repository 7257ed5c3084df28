#pragma once
// Builds the one scene: every place, object and scene value, and the wiring between them.
namespace engine {
class Scene;
}

void BuildScene(engine::Scene& scene);
