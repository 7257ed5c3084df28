// The dream's spheres: the wake-up the purse pays for, and the spawning of the sphere rows ahead
// of the player and around a beaten spirit.
#include "engine/Audio.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "kit/Extensions.h"
#include "shell/Game.h"
#include "shell/WorldLayout.h"
#include "world/DreamSphere.h"
#include "world/SpaceDreamController.h"

// Payment decides everything here: when the purse refuses, the flag and the panel stay as they
// were.
void SpaceDreamController::OnWakeUpClicked() {
    if (!purse_.PayForWakeUp()) return;
    shared.pressedWakeUp = true;
    purse_.UpdatePanel();
}

// Adds one copy of the purse's template, parented to this controller, and moves it to pos. Returns
// null and leaves the list alone when there is no template or the copy carries no DreamSphere, so
// callers test the result before using it.
DreamSphere* SpaceDreamController::CreateDreamSphereAt(std::vector<engine::Ref<DreamSphere>>& list, engine::Vec3 pos) {
    const DreamSphere* sphereTemplate = purse_.sphereTemplate().get();
    if (!sphereTemplate) return nullptr;
    engine::Object* made = scene().Instantiate(sphereTemplate->object(), &transform());
    made->SetActive(true);
    made->transform().SetPosition(pos);
    auto* sphere = made->GetComponent<DreamSphere>();
    if (sphere) list.emplace_back(sphere);
    return sphere;
}

namespace {

using world_layout::dream::HINT_SPHERE_Y;
using world_layout::dream::ROAD_Y;
using world_layout::dream::SPAWN_DISTANCE;
using world_layout::dream::SPHERE_DISTANCE;
using world_layout::dream::TOP_SKY_Y;

}  // namespace

engine::Routine SpaceDreamController::SpawnDreamSpheres() {
    const engine::Ref<SpaceDreamController> self(this);
    int roundsCollected = 0;
    // Rounds count up from 0, so -1 matches no round: from AFTER_FIRE on there is neither a hint
    // sphere nor a forced run of road rounds before it.
    const int firstSkyOneAt = shared.currentCheckpoint >= Checkpoint::AFTER_FIRE ? -1 : FIRST_SKY_ONE_AT;
    while (self && self->isActiveAndEnabled()) {
        const Player* p = Player::instance;
        if (!p) co_return;
        const float x = p->transform().position().x + SPAWN_DISTANCE;
        std::vector<engine::Ref<DreamSphere>> group;
        if (roundsCollected == firstSkyOneAt) {
            if (DreamSphere* hint = self->CreateDreamSphereAt(group, {x, HINT_SPHERE_Y, 0})) hint->ShowTapToCollectHint();
        } else if (self->ChanceOf(60) || roundsCollected < firstSkyOneAt) {
            // Road rows extend to the right from x: a count of 3 gives x, x + SPHERE_DISTANCE and
            // x + 2 * SPHERE_DISTANCE.
            const int count = self->Roll() < 30 ? 3 : 1;
            for (int i = 0; i < count; ++i) self->CreateDreamSphereAt(group, {x + SPHERE_DISTANCE * i, ROAD_Y, 0});
        } else {
            // One roll picks the sky formation: below 15 a single sphere, 15 to 44 a falling pair,
            // 45 to 84 a triangle, from 85 a diamond. With x 100 and y 60 the diamond is (100,
            // 60), (90, 50), (110, 50) and (100, 40), so y is its top.
            const int r = self->Roll();
            const float y = self->RandomRange(ROAD_Y + 3 * SPHERE_DISTANCE, TOP_SKY_Y);
            std::vector<engine::Vec3> at;
            if (r < 15) {
                at = {{x, y, 0}};
            } else if (r < 45) {
                at = {{x - 5, y, 0}, {x + 5, y - 10, 0}};
            } else if (r < 85) {
                at = {{x, y, 0}, {x - 10, y - 10, 0}, {x + 10, y - 10, 0}};
            } else {
                at = {{x, y, 0}, {x - 10, y - 10, 0}, {x + 10, y - 10, 0}, {x, y - 20, 0}};
            }
            for (const engine::Vec3& pos : at) self->CreateDreamSphereAt(group, pos);
        }
        const bool farmBurning = self->scenery.burningFarm && self->scenery.burningFarm->activeInHierarchy();
        // Linking needs a second pass: a cohort set during creation would lack the spheres made
        // after it.
        for (const engine::Ref<DreamSphere>& sphere : group) {
            if (!sphere) continue;
            sphere->cohort = group;
            if (farmBurning) sphere->object().SetActive(false);
        }
        if (!group.empty() && group.front()) {
            // Only the first sphere plays, so a row of three sounds once.
            if (auto* sound = group.front()->GetComponent<engine::AudioSource>()) {
                sound->SetEnabled(true);
                sound->Play();
            }
        }
        // A round ends by distance walked, whether or not its spheres were collected.
        co_await self->WaitForPlayerToMoveRight(SPAWN_DISTANCE);
        ++roundsCollected;
    }
}

// Scatters six spheres up to 12 sideways and 8 up or down from the spirit, at its depth, then
// links them as one cohort.
void SpaceDreamController::SpawnDeadEnemyDreamSpheres(engine::Vec3 enemyPos) {
    std::vector<engine::Ref<DreamSphere>> group;
    for (int i = 0; i < 6; ++i) {
        const engine::Vec3 at{enemyPos.x + RandomRange(-12, 12), enemyPos.y + RandomRange(-8, 8), enemyPos.z};
        if (DreamSphere* sphere = CreateDreamSphereAt(group, at)) {
            sphere->allowStartingForce = true;
            sphere->drag = 1;
            sphere->gravityScale = 0.15f;
        }
    }
    if (!group.empty() && group.front()) {
        if (auto* sound = group.front()->GetComponent<engine::AudioSource>()) sound->SetEnabled(true);
    }
    for (const engine::Ref<DreamSphere>& sphere : group) {
        if (sphere) sphere->cohort = group;
    }
}
