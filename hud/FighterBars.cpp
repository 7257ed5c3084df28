/*
 * Turns a fighter's current values into fractions for the gauges; a ki flash comes from comparing
 * frames, a stamina flash from a hit listener added at start and removed on destruction.
 */
#include "hud/FighterBars.h"

#include "engine/Time.h"
#include "fighters/Character.h"

float HealthBar::GetBarPercentage() { return source ? source->health / source->maxHealth : 0; }

void KiBar::Start() {
    CharacterBar::Start();
    // Starting from 0 would hide a drop that happens before the first update.
    if (source) lastKi = source->ki;
}

void KiBar::Update() {
    UpdateSprite(false);
    if (!source) return;
    if (lastKi > source->ki) endFlashTime = engine::Time::time() + FLASH_TIME;
    lastKi = source->ki;
}

float KiBar::GetBarPercentage() { return source ? source->ki / source->maxKi : 0; }

void StaminaBar::Start() {
    CharacterBar::Start();
    if (!source) return;
    const engine::Ref<StaminaBar> self(this);
    // Kept apart from source, so the removal reaches the fighter listened to even if source
    // changes.
    listenedTo_ = source;
    listener_ = source->onHitListeners.Add([self](bool wasBlocking, bool blockSuccessful) {
        if (self) self->OnCharacterHit(wasBlocking, blockSuccessful);
    });
}

void StaminaBar::OnDestroy() {
    if (listenedTo_) listenedTo_->onHitListeners.Remove(listener_);
}

float StaminaBar::GetBarPercentage() { return source ? source->stamina / source->maxStamina : 0; }

void StaminaBar::OnCharacterHit(bool wasBlocking, bool blockSuccessful) {
    if (wasBlocking && blockSuccessful) Flash();
}

float StaminaExhaustionZoneBar::GetBarPercentage() {
    // With maxStamina 100 the divisor is 25, so stamina 10 gives 0.4.
    return source ? source->stamina / (source->maxStamina * ZONE) : 0;
}
