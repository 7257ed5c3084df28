#pragma once
// Conditions on game time: time in the current state (from the fighter's lastStateChangeTime,
// which the machine's owner stamps on every change) and the hurt time. The fighter keeps these
// stamps as floats, so now is taken as a float too: a stamp of this very frame then reads as
// reached, not a rounding step in the future.
#include <string>

#include "engine/Time.h"
#include "statemachine/Condition.h"

namespace timingconditions {
inline float Now() { return static_cast<float>(engine::Time::time()); }
}  // namespace timingconditions

// At least `time` seconds of game time since the last state change.
template <typename T>
class InStateFor : public Condition<T> {
public:
    explicit InStateFor(float time) : time(time) {}
    std::string ToString() const override { return "InStateFor"; }
    bool IsMet(T& source) const override { return timingconditions::Now() >= source.lastStateChangeTime + time; }

    const float time;
};

// The same test as InStateFor, under the name builders of timed scenes use.
template <typename T>
class TimePassed : public Condition<T> {
public:
    explicit TimePassed(float waitTime) : waitTime(waitTime) {}
    std::string ToString() const override { return "TimePassed"; }
    bool IsMet(T& source) const override { return timingconditions::Now() >= source.lastStateChangeTime + waitTime; }

    const float waitTime;
};

// With true: the fighter is still in its hurt time (it ends strictly after now). With false: the
// hurt time is over, from the exact moment it ends.
template <typename T>
class IsHurt : public Condition<T> {
public:
    explicit IsHurt(bool ifHurting = true) : ifHurting(ifHurting) {}
    std::string ToString() const override { return "IsHurt"; }
    bool IsMet(T& source) const override { return (source.stopHurtinTime > timingconditions::Now()) == ifHurting; }

    const bool ifHurting;
};
