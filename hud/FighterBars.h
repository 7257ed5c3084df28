#pragma once
// The fighter gauges: health, ki, stamina and the exhaustion zone (the lowest quarter of stamina).
// Each is empty without a fighter.
#include "engine/Event.h"
#include "hud/CharacterBar.h"

// health / maxHealth.
class HealthBar : public CharacterBar {
public:
    float GetBarPercentage() override;
};

// ki / maxKi; flashes whenever ki dropped since the last frame (the white shows from the next one).
class KiBar : public CharacterBar {
public:
    // The ki seen in the previous frame.
    float lastKi = 0;

    void Start() override;
    void Update() override;
    float GetBarPercentage() override;
};

// stamina / maxStamina; flashes when the fighter blocks a hit successfully.
class StaminaBar : public CharacterBar {
public:
    void Start() override;
    void OnDestroy() override;
    float GetBarPercentage() override;
    // The fighter's hit listener: flashes only for a successful block.
    void OnCharacterHit(bool wasBlocking, bool blockSuccessful);

private:
    engine::Ref<Character> listenedTo_;
    engine::Event<bool, bool>::Id listener_ = 0;
};

// stamina / (maxStamina x 0.25): full while stamina is at or above a quarter, emptying through
// the lowest quarter.
class StaminaExhaustionZoneBar : public StaminaBar {
public:
    static constexpr float ZONE = 0.25f;
    float GetBarPercentage() override;
};
