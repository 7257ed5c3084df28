#pragma once
// The hit reaction: a random pain animation, redrawn now and then when a new hit lengthens the
// hurt time; after a gut-blender blow, the long stagger instead (mouth and eyes open, vomiting
// once when out of stamina, exhausted after GUT_BLENDED_TIME). It has no end of its own: the
// machines leave it once the hurt time is over (IsHurt built with false).
#include <string>

#include "engine/Random.h"
#include "engine/Time.h"
#include "statemachine/PoseStates.h"
#include "statemachine/State.h"
#include "fighters/Animation.h"

template <typename T>
class HurtState : public State<T> {
public:
    static inline const std::string& GUT_BLENDED_ANIM = Animation::GUTBLENDED;
    static constexpr float GUT_BLENDED_TIME = 2.0f;
    // How long after a gut-blender blow a winded fighter vomits.
    static constexpr float VOMIT_DELAY = 0.35f;
    // Out of 100 draws from 0 to 99, a new hit brings a new pain animation when the draw is at
    // most this (35 in 100).
    static constexpr int NEW_PAIN_ANIMATION_MAX_DRAW = 34;

    std::string ToString() const override { return "HurtState"; }

    void Start(T& source) override {
        startTime = Now();
        lastRegisteredStopHurtinTime = source.stopHurtinTime;
        currentlyGutBlended = false;
        pastVomitPoint = false;
        if (source.gutBlended) {
            DoGutBlendedStuff(source);
        } else {
            PlayRandomPainAnimation(source);
        }
    }

    void CleanUp(T& source) override {
        currentlyGutBlended = false;
        pastVomitPoint = false;
        source.gutBlended = false;
        source.CloseMouth();
        source.CloseEyes();
    }

    static void PlayRandomPainAnimation(T& source) {
        const int r = engine::Random::Range(0, 100);
        if (r <= 33) {
            source.Play(Animation::HURT);
        } else if (r <= 66) {
            source.Play(Animation::HURT2);
        } else {
            source.Play(Animation::HURT3);
        }
    }

    void DoGutBlendedStuff(T& source) {
        currentlyGutBlended = true;
        source.Play(GUT_BLENDED_ANIM);
        source.OpenMouth();
        source.OpenEyes();
    }

    // Per activation.
    float startTime = 0;
    bool currentlyGutBlended = false;
    bool pastVomitPoint = false;
    float lastRegisteredStopHurtinTime = 0;

protected:
    void Perform(T& source) override {
        if (!source.gutBlended) {
            if (source.stopHurtinTime != lastRegisteredStopHurtinTime) {
                lastRegisteredStopHurtinTime = source.stopHurtinTime;
                if (engine::Random::Range(0, 100) <= NEW_PAIN_ANIMATION_MAX_DRAW) PlayRandomPainAnimation(source);
            }
            return;
        }
        const float now = Now();
        // The blow landed while the fighter was already reeling.
        if (!currentlyGutBlended) {
            startTime = now;
            DoGutBlendedStuff(source);
        }
        if (!pastVomitPoint && now > startTime + VOMIT_DELAY) {
            pastVomitPoint = true;
            if (source.stamina < 1) source.Vomit(true);
        }
        if (now > startTime + GUT_BLENDED_TIME) {
            source.Play(IdleState<T>::EXHAUSTED_ANIM);
            // Over the worst: from the next frame on, an ordinary hit reaction.
            CleanUp(source);
        }
    }

private:
    // The fighter keeps its times as floats; so does this state.
    static float Now() { return static_cast<float>(engine::Time::time()); }
};
