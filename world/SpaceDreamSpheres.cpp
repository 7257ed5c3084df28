// The dream's purse: sphere pickups, lucidity upgrades, the wake-up price and the spawning of the
// sphere rows ahead of the player.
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

void SpaceDreamController::CollectDreamSphere() {
    purse.dreamSpheres += purse.dreamSphereBonus;
    UpdateDreamUI();
    StartRoutine(DoFlashText(purse.originalCountLabelColor, {purse.dreamSphereCount.get()}));
}

void SpaceDreamController::IncreaseLucidity() {
    purse.dreamSphereBonus += (purse.timesUpgraded + 2) / 2;
    ++purse.timesUpgraded;
    purse.nextLevelCost *= 2;
}

void SpaceDreamController::OnLevelUpClicked() {
    if (purse.dreamSpheres < purse.nextLevelCost) return;
    purse.dreamSpheres -= purse.nextLevelCost;
    IncreaseLucidity();
    UpdateDreamUI();
    StartRoutine(DoFlashText(purse.originalPowerLabelColor, {purse.dreamSpherePowerLabel.get(), purse.dreamSpherePowerAmount.get()}));
    purse.juicyPowerIncrease.Stop();
    purse.juicyPowerIncrease = StartRoutine(DoJuicyPowerIncrease());
    Game::PlayButtonClickSound();
    if (Player* p = Player::instance; p && purse.levelUpSound) p->PlaySound(purse.levelUpSound, 0.45f, 1);
}

void SpaceDreamController::OnWakeUpClicked() {
    if (purse.dreamSpheres < WAKE_UP_COST) return;
    purse.dreamSpheres -= WAKE_UP_COST;
    shared.pressedWakeUp = true;
    UpdateDreamUI();
}

void SpaceDreamController::UpdateDreamUI() {
    auto show = [](const engine::Ref<engine::Text>& text, int value) {
        if (text) text->text = Extensions::ToStringKzr(static_cast<double>(value));
    };
    show(purse.dreamSphereCount, purse.dreamSpheres);
    if (purse.levelUpButton) purse.levelUpButton->SetActive(purse.dreamSpheres >= purse.nextLevelCost);
    show(purse.levelUpCostDisabled, purse.nextLevelCost);
    show(purse.levelUpCostEnabled, purse.nextLevelCost);
    const bool canDash = Player::instance && Player::instance->HasSkill(Character::Skill::SUPER_DASH);
    if (purse.wakeUpButton) purse.wakeUpButton->SetActive(purse.dreamSpheres >= WAKE_UP_COST && canDash);
    show(purse.wakeUpCostDisabled, WAKE_UP_COST);
    show(purse.wakeUpCostEnabled, WAKE_UP_COST);
    show(purse.dreamSpherePowerAmount, purse.dreamSphereBonus);
}

engine::Routine SpaceDreamController::DoFlashText(engine::Color originalColor, std::vector<engine::Text*> texts) {
    std::vector<engine::Ref<engine::Text>> refs;
    for (engine::Text* t : texts) {
        if (t) refs.emplace_back(t);
    }
    for (const auto& t : refs) t->color = engine::Color::White();
    co_await engine::Seconds(0.2f);
    for (const auto& t : refs) {
        if (t) t->color = originalColor;
    }
}

engine::Routine SpaceDreamController::DoJuicyPowerIncrease() {
    std::vector<engine::Transform*> figures;
    if (purse.dreamSpherePowerLabel) figures.push_back(&purse.dreamSpherePowerLabel->transform());
    if (purse.dreamSpherePowerAmount) figures.push_back(&purse.dreamSpherePowerAmount->transform());
    for (engine::Transform* t : figures) t->SetLocalScale({1, 1, 1});
    static constexpr std::pair<float, float> STEPS[] = {{1.13f, 2}, {0.95f, 1.5f}, {1.025f, 1.25f}, {0.987f, 1}, {1, 0.8f}};
    for (const auto& [target, speed] : STEPS) {
        co_await DoScaleTo(target, speed, figures);
    }
    for (engine::Transform* t : figures) t->SetLocalScale({1, 1, 1});
}

engine::Routine SpaceDreamController::DoScaleTo(float scale, float speed, std::vector<engine::Transform*> transforms) {
    if (transforms.empty()) co_return;
    float current = transforms.front()->localScale().x;
    const bool growing = current < scale;
    while ((growing && current < scale) || (!growing && current > scale)) {
        current += (growing ? 1 : -1) * engine::Time::deltaTime() * speed;
        for (engine::Transform* t : transforms) t->SetLocalScale({current, current, 1});
        co_await engine::NextFrame();
    }
}

DreamSphere* SpaceDreamController::CreateDreamSphereAt(std::vector<engine::Ref<DreamSphere>>& list, engine::Vec3 pos) {
    if (!purse.dreamSphere) return nullptr;
    engine::Object* made = scene().Instantiate(purse.dreamSphere->object(), &transform());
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
    const int firstSkyOneAt = shared.currentCheckpoint >= Checkpoint::AFTER_FIRE ? -1 : FIRST_SKY_ONE_AT;
    while (self && self->isActiveAndEnabled()) {
        const Player* p = Player::instance;
        if (!p) co_return;
        const float x = p->transform().position().x + SPAWN_DISTANCE;
        std::vector<engine::Ref<DreamSphere>> group;
        if (roundsCollected == firstSkyOneAt) {
            if (DreamSphere* hint = self->CreateDreamSphereAt(group, {x, HINT_SPHERE_Y, 0})) hint->ShowTapToCollectHint();
        } else if (self->ChanceOf(60) || roundsCollected < firstSkyOneAt) {
            const int count = self->Roll() < 30 ? 3 : 1;
            for (int i = 0; i < count; ++i) self->CreateDreamSphereAt(group, {x + SPHERE_DISTANCE * i, ROAD_Y, 0});
        } else {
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
        for (const engine::Ref<DreamSphere>& sphere : group) {
            if (!sphere) continue;
            sphere->cohort = group;
            if (farmBurning) sphere->object().SetActive(false);
        }
        if (!group.empty() && group.front()) {
            if (auto* sound = group.front()->GetComponent<engine::AudioSource>()) {
                sound->SetEnabled(true);
                sound->Play();
            }
        }
        co_await self->WaitForPlayerToMoveRight(SPAWN_DISTANCE);
        ++roundsCollected;
    }
}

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
