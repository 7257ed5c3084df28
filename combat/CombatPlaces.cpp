#include "combat/CombatPlaces.h"

#include "combat/CombatPrefabs.h"
#include "combat/CombatScreen.h"
#include "engine/Scene.h"
#include "shell/Places.h"

namespace {

engine::Object* BuildCombat(engine::Scene& scene, engine::Transform* parent) {
    // The coin and enemy templates sit beside the asset registry, on its object.
    places::Built(scene, "Prefabs").AddComponent<CombatPrefabs>();
    engine::Object* screen = scene.CreateObject("Combat screen", parent);
    auto* combat = screen->AddComponent<CombatScreen>();
    combat->gymSpawnPoint = scene.CreateObject("Gym spawn point", parent);
    return screen;
}

}  // namespace

void CombatPlaces::Register() { places::Register("combat", BuildCombat); }
