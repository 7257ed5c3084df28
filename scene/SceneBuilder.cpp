#include "scene/SceneBuilder.h"

#include "combat/CombatTemplates.h"
#include "engine/Scene.h"

void BuildScene(engine::Scene& scene) {
    // Templates are code, not files: they go into the catalogue before anything looks them up.
    CombatTemplates::Register();
    // The places are added here as the game grows; for now the scene holds its root.
    scene.CreateObject("World");
}
