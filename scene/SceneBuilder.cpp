#include "scene/SceneBuilder.h"

#include "engine/Scene.h"

void BuildScene(engine::Scene& scene) {
    // The places are added here as the game grows; for now the scene holds its root.
    scene.CreateObject("World");
}
