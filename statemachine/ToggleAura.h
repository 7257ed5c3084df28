#pragma once
// A half-second power-up pose that switches the fighter's aura on or off; the fighter's own aura
// switch does the real work.
#include <string>

#include "fighters/Animation.h"
#include "statemachine/SpecialMoves.h"
#include "statemachine/State.h"

template <typename T>
class ToggleAura : public State<T> {
public:
    // The aura switches once the pose has lasted longer than this.
    static constexpr float POSE_TIME = 0.5f;

    ToggleAura() = default;

    std::string ToString() const override { return "ToggleAura"; }

    void Start(T& source) override {
        source.Play(Animation::POWER_UP);
        startTime = SpecialMoves::Now();
        isDone = false;
    }

    bool IsDone(const T& /*source*/) const override { return isDone; }

    bool isDone = false;
    float startTime = 0;

protected:
    // Acts once per activation, even if the machine stays on after the state is done.
    void Perform(T& source) override {
        if (isDone || !(SpecialMoves::Now() > startTime + POSE_TIME)) return;
        source.ToggleAura();
        isDone = true;
    }
};
