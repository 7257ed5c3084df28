#pragma once
// Conditions on the fight: the clinch and counter flags, the running state's own report, and a
// chance.
#include <string>

#include "engine/Random.h"
#include "statemachine/Condition.h"

// A tap struggle was asked for (the fighter's isStruggleReady).
template <typename T>
class IsStruggleReady : public Condition<T> {
public:
    std::string ToString() const override { return "IsStruggleReady"; }
    bool IsMet(T& source) const override { return source.isStruggleReady; }
};

// The fighter may counter (the fighter's isCounterReady).
template <typename T>
class IsCounterReady : public Condition<T> {
public:
    std::string ToString() const override { return "IsCounterReady"; }
    bool IsMet(T& source) const override { return source.isCounterReady; }
};

// The running state reports its work done (the fighter's IsCurrentStateDone).
template <typename T>
class IsStateFinished : public Condition<T> {
public:
    std::string ToString() const override { return "IsStateFinished"; }
    bool IsMet(T& source) const override { return source.IsCurrentStateDone(); }
};

// Holds when `chance` (percent) is at least a fresh whole number from 1 to 99, drawn on every
// ask: 0 never holds, 99 and above always do. Put it last in a transition so it draws only when
// the rest holds. A fighter with a draw of its own (ChanceDraw, which a test may script) is asked
// for it; any other draws from the game's random numbers.
template <typename T>
class RandomChance : public Condition<T> {
public:
    explicit RandomChance(float chance) : chance(chance) {}
    std::string ToString() const override { return "RandomChance"; }
    bool IsMet(T& source) const override { return chance >= static_cast<float>(Draw(source)); }

    const float chance;

private:
    static int Draw(T& source) {
        if constexpr (requires { source.ChanceDraw(); }) {
            return source.ChanceDraw();
        } else {
            return engine::Random::Range(1, 100);
        }
    }
};
