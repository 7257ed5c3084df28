#pragma once
// One way out of a state: the target and the conditions that must all hold to go there.
#include <utility>
#include <vector>

#include "engine/Assert.h"
#include "statemachine/Condition.h"

template <typename T>
class State;

template <typename T>
class Transition {
public:
    // The target must outlive the transition (both belong to the same machine's states); no
    // condition may be empty. No conditions at all: the transition always holds.
    Transition(State<T>& toState, std::vector<ConditionPtr<T>> conditions)
        : toState_(&toState), conditions_(std::move(conditions)) {
        for (const auto& condition : conditions_) engine::Check(condition != nullptr, "Transition: a condition is empty; pass a made condition");
    }

    State<T>& ToState() const { return *toState_; }
    const std::vector<ConditionPtr<T>>& Conditions() const { return conditions_; }

    // Asks the conditions in order and stops at the first that fails, so a later condition's
    // side effect (a random draw) happens only when the earlier ones hold.
    bool ShouldTransition(T& source) const {
        for (const auto& condition : conditions_) {
            if (!condition->IsMet(source)) return false;
        }
        return true;
    }

private:
    State<T>* toState_;
    std::vector<ConditionPtr<T>> conditions_;
};
