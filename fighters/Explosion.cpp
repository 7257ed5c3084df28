/*
 * Spawns a small explosion from the registry's template and runs its short life as a routine begun
 * in Start.
 */
#include "fighters/Explosion.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "shell/Prefabs.h"

Explosion* Explosion::SpawnSmall(engine::Vec3 location, engine::Color32 particleColor) {
    engine::Scene* scene = engine::Scene::Current();
    if (!scene || !Prefabs::instance) {
        engine::Log::Error("Explosion: no asset registry to spawn a small explosion from");
        return nullptr;
    }
    // The colour can be set after creation because the routine reads it only once the flash is
    // over.
    Explosion* explosion = Prefabs::instance->explosionSmall.Instantiate(*scene);
    if (!explosion) return nullptr;
    explosion->transform().SetPosition(location);
    explosion->transform().SetRotation(0);
    explosion->particleColor = particleColor;
    return explosion;
}

void Explosion::Start() { StartRoutine(FlashThenLeaveDebris()); }

engine::Routine Explosion::FlashThenLeaveDebris() {
    // The routine ends with the explosion's object, so `this` is alive after the wait.
    co_await engine::Seconds(flashTime);
    // The debris is created without the explosion as parent, so it survives the removal below.
    // Without a debris template the explosion still removes itself.
    if (particlePrefab) {
        if (engine::SpriteRenderer* debris = particlePrefab.Instantiate(scene())) {
            debris->transform().SetPosition(transform().position());
            debris->transform().SetRotation(0);
            debris->color = particleColor.ToColor();
        }
    }
    scene().Destroy(&object());
}
