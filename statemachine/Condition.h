#pragma once
// A guard of a state's transition: a test on the fighter, its input or the fight around it that
// the current state asks every frame. A condition keeps only what it was built with and never
// changes, so one object may guard any number of transitions of a machine (they share it by
// ConditionPtr).
#include <memory>
#include <string>

template <typename T>
class Condition {
public:
    Condition() = default;
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;
    virtual ~Condition() = default;

    // The class name without its type parameter ("IsButton"); traces print it.
    virtual std::string ToString() const = 0;
    // Whether the condition holds for the fighter now. Not const on the fighter: a predicate
    // wrapper may run whatever its builder gave it.
    virtual bool IsMet(T& source) const = 0;
};

template <typename T>
using ConditionPtr = std::shared_ptr<const Condition<T>>;
