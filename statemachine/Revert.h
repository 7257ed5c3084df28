#pragma once
// Drops the strongest boost the fighter has, at once: the soul fist, else the transformations,
// else the power-up. Done as soon as it starts, so the machine leaves it on its next step.
#include <string>

#include "statemachine/State.h"

template <typename T>
class Revert : public State<T> {
public:
    Revert() = default;

    std::string ToString() const override { return "Revert"; }

    void Start(T& source) override {
        if (source.activeSoulFistLevel >= 1) {
            source.DisableSoulFist();
        } else if (source.activeTransformationLevel >= 1) {
            source.RevertTransformations();
        } else {
            source.RevertPowerUp();
        }
    }

    bool IsDone(const T& /*source*/) const override { return true; }

protected:
    void Perform(T& /*source*/) override {}
};
