#pragma once
// The punching bag of the boxing lessons. It is a fighter, so the player hits it with his ordinary
// moves and the ordinary damage rules apply, but it never fights back, bleeds, staggers back or
// pauses. Every hit pays the player training ticks and counts as a success for the gym master; a
// bag knocked out pays a whole tick, tears, falls, and stands again after a moment.
#include <string>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "fighters/Character.h"

class PunchingBag : public Character {
public:
    // Hit reactions by the damage as a percentage of the bag's maximum health.
    static constexpr float LIGHT_HIT_BELOW = 4.2f;
    static constexpr float MEDIUM_HIT_BELOW = 14.5f;
    static constexpr double TICKS_PER_HIT = 0.1;
    static constexpr double TICKS_PER_KNOCK_OUT = 1;
    static constexpr float RIP_VOLUME = 0.28f;
    static constexpr float THUD_VOLUME = 0.15f;
    static constexpr float THUD_DELAY = 0.375f;
    static constexpr float STAND_UP_DELAY = 1.125f;

    // The three coloured bodies, one shown at a time, and the health bar (hidden while down).
    engine::Ref<engine::Object> Colour1, Colour2, Colour3;
    engine::Ref<engine::Object> healthBar;
    // The animator of the body that is shown.
    engine::Ref<engine::Animator> activeBag;
    // The colour shown (1 to 3).
    int colour = 1;

    void Start() override;
    // Shows that coloured body (1 to 3) and hides the other two.
    void SetColour(int newColour);
    // Plays the state on the bag's own body and on the coloured one.
    void Play(std::string_view animName) override;
    engine::Routine Death(bool resetAfterward);

    void TakeAbsoluteDamage(Character* damageSource, float damage) override;
    float CalculateDamageToMe(Character* attacker, float damage) override;
    void UpdateBloodiness() override {}
    void PlayVoiceSound(const Voice::Sound& /*sound*/) override {}
    void Die(Character* damageSource, float fatalDamage) override;
    bool AllowKnockback() const override { return false; }
    void Bleed(engine::Vec3 /*hitPosition*/) override {}
    bool IsCurrentStateDone() const override { return false; }
    std::string GetStateName() const override { return "Idk man I'm a punching bag"; }
    void Vomit(bool /*offsetForGutBlender*/) override {}

protected:
    void HandlePause(bool /*preserveAnimationState*/) override {}

private:
    engine::RoutineHandle deathRoutine_;
};
