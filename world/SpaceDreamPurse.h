#pragma once
// The dream's purse: the spheres the player holds, the lucidity they buy (more spheres a pickup,
// each upgrade twice the price of the last), the price of the waking, and the panel that shows
// them. It belongs to the dream's controller, whose routines its flashes and bounces run as: they
// end with the controller.
#include <utility>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"

class DreamSphere;

class SpaceDreamPurse {
public:
    static constexpr int INITIAL_LEVEL_UP_COST = 5;
    static constexpr int WAKE_UP_COST = 3000;

    // The panel's pieces, as the dream's place builds them (any may be missing in a bare test).
    struct Panel {
        engine::Ref<engine::Object> dreamUI;
        engine::Ref<engine::Text> dreamSphereCount, dreamSpherePowerLabel, dreamSpherePowerAmount;
        engine::Ref<engine::Object> levelUpButton, wakeUpButton;
        engine::Ref<engine::Text> levelUpCostDisabled, levelUpCostEnabled, wakeUpCostDisabled, wakeUpCostEnabled;
        engine::AudioClipPtr levelUpSound;
    };

    // The host is the controller the purse belongs to; its routines run there.
    explicit SpaceDreamPurse(engine::Component& host) : host_(host) {}
    SpaceDreamPurse(const SpaceDreamPurse&) = delete;
    SpaceDreamPurse& operator=(const SpaceDreamPurse&) = delete;

    // --- The pieces, given once by whoever builds the level.
    void SetPanel(Panel panel) { panel_ = std::move(panel); }
    // The sphere template, kept inactive.
    void SetSphereTemplate(engine::Ref<DreamSphere> sphere) { sphereTemplate_ = std::move(sphere); }
    const Panel& panel() const { return panel_; }
    const engine::Ref<DreamSphere>& sphereTemplate() const { return sphereTemplate_; }

    // --- What it holds.
    int spheres() const { return spheres_; }
    int timesUpgraded() const { return timesUpgraded_; }
    // The spheres a pickup brings.
    int bonus() const { return bonus_; }
    int nextLevelCost() const { return nextLevelCost_; }

    // --- Operations.
    // The colours the count and lucidity figures flash back to, as the panel shows them now.
    void RememberLabelColours();
    // The purse a save record holds: that many spheres, and lucidity bought up to that many
    // upgrades (never fewer than already bought).
    void Restore(int spheres, int upgradesBought);
    // A pickup: the bonus added, the count flashing.
    void CollectSphere();
    void IncreaseLucidity();
    // The level-up button: the price paid and the lucidity raised, with its flash, bounce and
    // sound; nothing while the purse runs short.
    void LevelUp();
    // The wake-up button: true, with the price paid, if the purse holds it.
    bool PayForWakeUp();
    // The figures and the buttons that can be paid now.
    void UpdatePanel();
    void ShowPanel(bool shown);

private:
    engine::Component& host_;
    Panel panel_;
    engine::Ref<DreamSphere> sphereTemplate_;
    int spheres_ = 0;
    int timesUpgraded_ = 0;
    int bonus_ = 1;
    int nextLevelCost_ = INITIAL_LEVEL_UP_COST;
    engine::Color originalPowerLabelColor_ = engine::Color::White();
    engine::Color originalCountLabelColor_ = engine::Color::White();
    engine::RoutineHandle juicyPowerIncrease_;
};
