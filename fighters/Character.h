#pragma once
// The base of every fighter. This is the least form the shell needs so far; the fighter model
// fills in vitals, power, moves and behaviour.
#include <algorithm>
#include <functional>
#include <set>

#include "engine/Audio.h"
#include "engine/Canvas.h"
#include "engine/Decimal.h"
#include "engine/Event.h"
#include "fighters/Paperdoll.h"
#include "shell/Speaker.h"

class Character : public Paperdoll, public Speaker {
public:
    // The learnable moves, stored and parsed by member name.
    enum class Skill {
        STANDARD_COMBO = 0,
        BLOCK = 1,
        REVERT = 2,
        DASH = 3,
        SUPER_DASH = 4,
        DODGE = 5,
        SHADOW_KICK = 6,
        GUT_BLENDER = 7,
        WAVE_FIST = 8,
        THOUSAND_FANG = 9,
        GRAPPLE = 10,
        POWER_UP = 11,
        SOUL_FIST = 12,
        BLAST = 13,
        BEAM = 14,
        WAVE = 15,
        KIAI = 16,
        HIDE_POWER = 17,
        TOGGLE_AURA = 18,
    };

    // True between Pause and Unpause.
    bool isPaused = false;

    // Freezes the fighter for a scripted scene. Nothing happens when it is already paused.
    void Pause() { Pause(false); }
    void Pause(bool preserveAnimationState) {
        if (isPaused) return;
        isPaused = true;
        HandlePause(preserveAnimationState);
    }
    // Clears the pause; the fighter's own behaviour takes over again.
    virtual void Unpause() { isPaused = false; }

    // Plays the clip once at the volume on the fighter's own audio source (added when it has
    // none). With a pitch other than 1 it plays on a copy of that source placed at the fighter,
    // set to the pitch and destroyed 0.2 s after the clip's length, and returns that copy.
    // Without a clip nothing plays.
    virtual engine::AudioSource* PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch);

    // Vitals, 100 each unless set otherwise; the HUD gauges read them every frame.
    float health = 100;
    float maxHealth = 100;
    float stamina = 100;
    float maxStamina = 100;
    float ki = 100;
    float maxKi = 100;
    // The fighter's power level.
    engine::Decimal powerLevel;

    // Stamina becomes the value clamped to 0 .. maxStamina x the larger of health / maxHealth and
    // 0.3, so a hurt fighter cannot fill up completely.
    void SetStamina(float value) {
        const float healthShare = maxHealth > 0 ? health / maxHealth : 0;
        stamina = std::clamp(value, 0.0f, maxStamina * std::max(healthShare, 0.3f));
    }

    // True while the fighter is in the tap struggle; the fighter model's state machine reports it.
    virtual bool IsStruggling() const { return false; }

    // A speech bubble follows the fighter and closes when he falls.
    engine::Component& SpeakerComponent() override { return *this; }
    float SpeakerHealth() const override { return health; }

    // --- What the HUD reads: stamina pause, cooldowns, hits and effective power.
    // The longest pause in stamina regeneration after a hit.
    static constexpr float MAX_NO_STAMINA_REGEN_TIME = 8;
    // Seconds of stamina-regeneration pause left, within 0 .. MAX_NO_STAMINA_REGEN_TIME.
    float noStaminaRegenTime = 0;
    // When each move can be used again, in game time (0: ready).
    float blastCooldownEndTime = 0;
    float beamCooldownEndTime = 0;
    float waveCooldownEndTime = 0;
    float waveFistCooldownEndTime = 0;
    float gutBlenderCooldownEndTime = 0;
    float thousandFangCooldownEndTime = 0;
    float shadowKickCooldownEndTime = 0;
    // Called with (wasBlocking, blockSuccessful) whenever the fighter takes a hit. A listener that
    // can outlive the fighter, or die before it, removes itself.
    using OnHit = std::function<void(bool wasBlocking, bool blockSuccessful)>;
    engine::Event<bool, bool> onHitListeners;

    // The power level scaled by how much stamina is left, as a share of maxStamina: above 70 %
    // the full power, then 0.97, 0.95, 0.93 and 0.90 above 60, 50, 40 and 30 %, else 0.87.
    engine::Decimal GetEffectivePowerLevel() const;

    // --- Check-in state: the moves learnt and how far the fighter may power up.
    std::set<Skill> skills;
    int powerUpLimit = 0;
    // Ends the tap struggle; the fighter model's state machine runs it.
    virtual void EndStruggle(bool /*won*/) {}
    // Shows the blood overlays that fit the health left.
    virtual void UpdateBloodiness() {}

protected:
    // What pausing does to this kind of fighter.
    virtual void HandlePause(bool /*preserveAnimationState*/) {}

public:
    // --- least form until the fighter base lands
    // The requested horizontal movement.
    enum class Move { NONE = 0, FORWARD = 1, BACK = 2, FAST = 3, SUPER_FAST = 4, BACK_FAST = 5, BACK_SUPER_FAST = 6 };
    Move movement = Move::NONE;
    // The fighter's own text canvas (a scene value).
    engine::Ref<engine::Canvas> canvas;
};
