#pragma once
// Conditions built from other conditions or from a predicate. The combinators stop early, so a
// condition behind the deciding one is not asked that frame.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "statemachine/Condition.h"

// Every one of the conditions holds (none: true).
template <typename T>
class Aggregate : public Condition<T> {
public:
    explicit Aggregate(std::vector<ConditionPtr<T>> conditions) : conditions(std::move(conditions)) {}
    std::string ToString() const override { return "Aggregate"; }
    bool IsMet(T& source) const override {
        for (const auto& condition : conditions) {
            if (!condition->IsMet(source)) return false;
        }
        return true;
    }

    const std::vector<ConditionPtr<T>> conditions;
};

// At least one of the conditions holds (none: false).
template <typename T>
class Any : public Condition<T> {
public:
    explicit Any(std::vector<ConditionPtr<T>> conditions) : conditions(std::move(conditions)) {}
    std::string ToString() const override { return "Any"; }
    bool IsMet(T& source) const override {
        for (const auto& condition : conditions) {
            if (condition->IsMet(source)) return true;
        }
        return false;
    }

    const std::vector<ConditionPtr<T>> conditions;
};

// The other condition does not hold.
template <typename T>
class Reverse : public Condition<T> {
public:
    explicit Reverse(ConditionPtr<T> otherCondition) : otherCondition(std::move(otherCondition)) {}
    std::string ToString() const override { return "Reverse"; }
    bool IsMet(T& source) const override { return !otherCondition->IsMet(source); }

    const ConditionPtr<T> otherCondition;
};

// An ad-hoc test a builder writes in place (a move's cooldown, a counter).
template <typename T>
class GenericCondition : public Condition<T> {
public:
    explicit GenericCondition(std::function<bool(T&)> condition) : condition(std::move(condition)) {}
    std::string ToString() const override { return "GenericCondition"; }
    bool IsMet(T& source) const override { return condition(source); }

    const std::function<bool(T&)> condition;
};
