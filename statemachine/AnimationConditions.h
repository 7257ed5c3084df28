#pragma once
// Conditions on the fighter's body animation.
#include <string>

#include "statemachine/Condition.h"

// The body's animator is in the animation the fighter last asked for, is not blending into
// another, and has reached the normalised time (0 start, 1 end of the first play).
template <typename T>
class AnimTime : public Condition<T> {
public:
    explicit AnimTime(float targetTime) : targetTime(targetTime) {}
    std::string ToString() const override { return "AnimTime"; }
    bool IsMet(T& source) const override { return source.IsAnimTime(targetTime); }

    const float targetTime;
};

// The current animation has played to its end once.
template <typename T>
class AnimFinito : public AnimTime<T> {
public:
    AnimFinito() : AnimTime<T>(1) {}
    std::string ToString() const override { return "AnimFinito"; }
};
