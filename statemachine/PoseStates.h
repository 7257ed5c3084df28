#pragma once
// The resting states between moves: nothing at all, one given animation, the block, flying in
// the healing tank, the idle pose and the fighting stance. The pause machines consist of a single
// IdleState or NothingState.
//
// Names are behaviour: a fighter whose state is named "Block" is blocking.
#include <string>
#include <utility>

#include "statemachine/State.h"
#include "fighters/Animation.h"

// Does nothing; the body keeps whatever it shows (a pause that preserves the pose).
template <typename T>
class NothingState : public State<T> {
public:
    std::string ToString() const override { return "NothingState"; }

protected:
    void Perform(T& /*source*/) override {}
};

// Plays one animation when it starts.
template <typename T>
class AnimationState : public State<T> {
public:
    explicit AnimationState(std::string animName) : animName(std::move(animName)) {}
    std::string ToString() const override { return "AnimationState"; }
    void Start(T& source) override { source.Play(animName); }

    const std::string animName;

protected:
    void Perform(T& /*source*/) override {}
};

// Holds the block; its name is what makes the fighter block.
template <typename T>
class Block : public State<T> {
public:
    std::string ToString() const override { return "Block"; }
    void Start(T& source) override { source.Play(Animation::BLOCK); }

protected:
    void Perform(T& /*source*/) override {}
};

// Floats in the healing tank.
template <typename T>
class HealingState : public State<T> {
public:
    std::string ToString() const override { return "HealingState"; }
    void Start(T& source) override { source.Play(Animation::FLY); }

protected:
    void Perform(T& source) override { source.Play(Animation::FLY); }
};

// Stands (or floats, off the ground) at rest, panting with the mouth open while exhausted.
template <typename T>
class IdleState : public State<T> {
public:
    static inline const std::string& EXHAUSTED_ANIM = Animation::EXHAUSTED;
    static inline const std::string& IDLE_ANIM = Animation::IDLE;
    static inline const std::string& FLY_ANIM = Animation::FLY;

    // Without updateAnimationRegularly the pose chosen at Start stays (the pause machine's idle).
    explicit IdleState(bool updateAnimationRegularly = true) : updateAnimationRegularly(updateAnimationRegularly) {}
    std::string ToString() const override { return "IdleState"; }
    void Start(T& source) override { UpdateAnimation(source); }
    void CleanUp(T& source) override { source.CloseMouth(); }

    static void UpdateAnimation(T& source) {
        if (source.IsExhausted()) {
            source.Play(EXHAUSTED_ANIM);
            source.OpenMouth();
            return;
        }
        source.CloseMouth();
        source.Play(source.IsGrounded() ? IDLE_ANIM : FLY_ANIM);
    }

    const bool updateAnimationRegularly;

protected:
    void Perform(T& source) override {
        if (updateAnimationRegularly) UpdateAnimation(source);
    }
};

// The fighting stance, or the exhausted pose while out of stamina.
template <typename T>
class Stance : public State<T> {
public:
    static inline const std::string& STANCE_ANIM = Animation::STANCE;

    std::string ToString() const override { return "Stance"; }
    void Start(T& source) override { UpdateAnimation(source); }
    void CleanUp(T& source) override { source.CloseMouth(); }

    static void UpdateAnimation(T& source) {
        if (source.IsExhausted()) {
            source.Play(IdleState<T>::EXHAUSTED_ANIM);
            source.OpenMouth();
        } else {
            source.Play(STANCE_ANIM);
            source.CloseMouth();
        }
    }

protected:
    void Perform(T& source) override { UpdateAnimation(source); }
};
