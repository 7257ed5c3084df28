/*
 * Keeps a balance of spheres and spends it on a larger bonus per pickup or on the waking. Pickups
 * and level-ups change the numbers, refresh the panel, then start their flashes on the host.
 * RememberLabelColours has to run before the first flash, because FlashText returns labels to the
 * saved colours. Restore and PayForWakeUp change the numbers alone, so the caller must follow them
 * with UpdatePanel.
 */
#include "world/SpaceDreamPurse.h"

#include <utility>
#include <vector>

#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "kit/Extensions.h"
#include "shell/Game.h"
#include "world/DreamSphere.h"

namespace {

// The routines below run on the purse's host and end with it.

engine::Routine FlashText(const engine::Component& /*host*/, engine::Color originalColor,
                          std::vector<engine::Text*> texts) {
    // Refs, not the raw pointers, are kept across the wait, so a label destroyed meanwhile is
    // skipped. The colour to return to is passed in because a flash overlapping another would read
    // white from the label.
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

engine::Routine ScaleTo(const engine::Component& /*host*/, float scale, float speed,
                        std::vector<engine::Transform*> transforms) {
    if (transforms.empty()) co_return;
    float current = transforms.front()->localScale().x;
    // The direction is fixed at the start, so stepping past the target ends the loop. From 1 to
    // 1.13 at speed 2 takes about 0.065 seconds, and the last step may overshoot.
    const bool growing = current < scale;
    while ((growing && current < scale) || (!growing && current > scale)) {
        current += (growing ? 1 : -1) * engine::Time::deltaTime() * speed;
        for (engine::Transform* t : transforms) t->SetLocalScale({current, current, 1});
        co_await engine::NextFrame();
    }
}

engine::Routine JuicyPowerIncrease(const engine::Component& host, std::vector<engine::Transform*> figures) {
    // An earlier bounce may have been stopped halfway, so the figures start again from full size.
    for (engine::Transform* t : figures) t->SetLocalScale({1, 1, 1});
    static constexpr std::pair<float, float> STEPS[] = {{1.13f, 2}, {0.95f, 1.5f}, {1.025f, 1.25f}, {0.987f, 1}, {1, 0.8f}};
    for (const auto& [target, speed] : STEPS) {
        co_await ScaleTo(host, target, speed, figures);
    }
    for (engine::Transform* t : figures) t->SetLocalScale({1, 1, 1});
}

}  // namespace

void SpaceDreamPurse::RememberLabelColours() {
    if (panel_.dreamSpherePowerAmount) originalPowerLabelColor_ = panel_.dreamSpherePowerAmount->color;
    if (panel_.dreamSphereCount) originalCountLabelColor_ = panel_.dreamSphereCount->color;
}

void SpaceDreamPurse::Restore(int spheres, int upgradesBought) {
    spheres_ = spheres;
    while (timesUpgraded_ < upgradesBought) IncreaseLucidity();
}

void SpaceDreamPurse::CollectSphere() {
    spheres_ += bonus_;
    UpdatePanel();
    host_.StartRoutine(FlashText(host_, originalCountLabelColor_, {panel_.dreamSphereCount.get()}));
}

void SpaceDreamPurse::IncreaseLucidity() {
    // Uses the count before it is raised, in whole numbers: three upgrades add 1, 1 and 2, taking
    // the bonus from 1 to 5 and the price from 5 to 40.
    bonus_ += (timesUpgraded_ + 2) / 2;
    ++timesUpgraded_;
    nextLevelCost_ *= 2;
}

void SpaceDreamPurse::LevelUp() {
    if (spheres_ < nextLevelCost_) return;
    // The price must be taken before IncreaseLucidity doubles it.
    spheres_ -= nextLevelCost_;
    IncreaseLucidity();
    UpdatePanel();
    host_.StartRoutine(FlashText(host_, originalPowerLabelColor_,
                                 {panel_.dreamSpherePowerLabel.get(), panel_.dreamSpherePowerAmount.get()}));
    // Two bounces at once would fight over the same scale.
    juicyPowerIncrease_.Stop();
    std::vector<engine::Transform*> figures;
    if (panel_.dreamSpherePowerLabel) figures.push_back(&panel_.dreamSpherePowerLabel->transform());
    if (panel_.dreamSpherePowerAmount) figures.push_back(&panel_.dreamSpherePowerAmount->transform());
    juicyPowerIncrease_ = host_.StartRoutine(JuicyPowerIncrease(host_, std::move(figures)));
    Game::PlayButtonClickSound();
    if (Player* p = Player::instance; p && panel_.levelUpSound) p->PlaySound(panel_.levelUpSound, 0.45f, 1);
}

bool SpaceDreamPurse::PayForWakeUp() {
    if (spheres_ < WAKE_UP_COST) return false;
    spheres_ -= WAKE_UP_COST;
    return true;
}

void SpaceDreamPurse::UpdatePanel() {
    auto show = [](const engine::Ref<engine::Text>& text, int value) {
        if (text) text->text = Extensions::ToStringKzr(static_cast<double>(value));
    };
    show(panel_.dreamSphereCount, spheres_);
    if (panel_.levelUpButton) panel_.levelUpButton->SetActive(spheres_ >= nextLevelCost_);
    show(panel_.levelUpCostDisabled, nextLevelCost_);
    show(panel_.levelUpCostEnabled, nextLevelCost_);
    // Without a player the button stays off, however many spheres are held.
    const bool canDash = Player::instance && Player::instance->HasSkill(Character::Skill::SUPER_DASH);
    if (panel_.wakeUpButton) panel_.wakeUpButton->SetActive(spheres_ >= WAKE_UP_COST && canDash);
    show(panel_.wakeUpCostDisabled, WAKE_UP_COST);
    show(panel_.wakeUpCostEnabled, WAKE_UP_COST);
    show(panel_.dreamSpherePowerAmount, bonus_);
}

void SpaceDreamPurse::ShowPanel(bool shown) {
    if (panel_.dreamUI && panel_.dreamUI->activeSelf() != shown) panel_.dreamUI->SetActive(shown);
}
