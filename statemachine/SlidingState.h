#pragma once
// The slide after a super dash: the body freezes in the stance and glides on along its facing,
// slowing down until it is done.
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Ref.h"
#include "engine/Time.h"
#include "statemachine/PoseStates.h"
#include "statemachine/State.h"

template <typename T>
class SlidingState : public State<T> {
public:
    static constexpr float START_SPEED = 70;
    // Units per second lost every second.
    static constexpr float DECELERATION = START_SPEED * 0.6f;
    // Below this speed the slide is over.
    static constexpr float DONE_SPEED = 5;

    SlidingState() = default;
    std::string ToString() const override { return "SlidingState"; }

    void Start(T& source) override {
        done = false;
        speed = START_SPEED;
        animators.clear();
        stoppedAnims = false;
        source.Play(Stance<T>::STANCE_ANIM);
    }

    void CleanUp(T& /*source*/) override {
        for (const auto& animator : animators) {
            if (animator) animator->SetEnabled(true);
        }
    }

    bool IsDone(const T& /*source*/) const override { return done; }

    float speed = START_SPEED;
    bool done = false;
    // The body's animators this slide froze, given back on the way out.
    std::vector<engine::Ref<engine::Animator>> animators;
    bool stoppedAnims = false;

protected:
    void Perform(T& /*source*/) override {}

    void FixedPerform(T& source) override {
        if (!stoppedAnims) {
            stoppedAnims = true;
            source.DoForAllAnimators([this](engine::Animator& animator) {
                if (!animator.enabled()) return;
                animator.SetEnabled(false);
                animators.emplace_back(&animator);
            });
        }
        // A finished slide stays where it stopped: slowing on would turn it round.
        if (done) return;
        const float dt = engine::Time::fixedDeltaTime();
        source.MoveTransform((source.IsFacingRight() ? speed : -speed) * dt);
        speed -= DECELERATION * dt;
        if (speed < DONE_SPEED) done = true;
    }
};
