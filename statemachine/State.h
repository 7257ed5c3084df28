#pragma once
// One state of a fighter's state machine: what the fighter does while it is current (Perform each
// frame, FixedPerform each physics step) and its ordered ways out. The first transition whose
// conditions all hold wins; list order is priority order.
//
// A state keeps per-activation fields (start times, hit progress), so it belongs to one machine
// and one fighter: builders make fresh state objects for every machine. Its name is behaviour,
// not only trace text: fighters compare it with fixed names ("Block", "Dodge") and substrings
// ("Moving"), so every state class answers exactly its own class name.
#include <string>
#include <utility>
#include <vector>

#include "statemachine/Condition.h"
#include "statemachine/StateMachineTrace.h"
#include "statemachine/Transition.h"

template <typename T>
class State {
public:
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    virtual ~State() = default;

    // The class name without its type parameter ("HurtState").
    virtual std::string ToString() const = 0;
    // Once per activation, before the first Perform.
    virtual void Start(T& /*source*/) {}
    // Once per departure through a transition.
    virtual void CleanUp(T& /*source*/) {}
    // The state's own report that its work is over; the machine does not act on it.
    virtual bool IsDone(const T& /*source*/) const { return false; }

    // Appends one transition to the end of the list and returns this state, so builders chain
    // calls. The conditions (ConditionPtr or pointers to derived conditions) must all hold; with
    // none the transition always holds and those after it are never asked.
    template <typename... Conditions>
    State& MovesTo(State& toState, Conditions&&... conditions) {
        // Copy-initialised, so a bare pointer (which a shared pointer would silently adopt) is
        // refused at compile time.
        std::vector<ConditionPtr<T>> guards{std::forward<Conditions>(conditions)...};
        transitions.emplace_back(toState, std::move(guards));
        return *this;
    }
    // Appends the transitions in the given order.
    State& Add(std::vector<Transition<T>> newTransitions) {
        for (auto& transition : newTransitions) transitions.push_back(std::move(transition));
        return *this;
    }

    // Decides the next state: the target of the first transition that holds (this frame's
    // Perform is then skipped), else Perform runs and this state stays. Also run by hand, without
    // a machine, by scripts that drive a single state.
    State* Update(T& source) {
        for (const auto& transition : transitions) {
            if (!transition.ShouldTransition(source)) continue;
            if (enableDebugLogging) {
                std::string suffix = "->" + transition.ToState().ToString() + " (";
                for (const auto& condition : transition.Conditions()) suffix += condition->ToString() + ", ";
                WriteStateMachineTrace(ToString(), suffix + ")");
            }
            return &transition.ToState();
        }
        Perform(source);
        return this;
    }
    // The physics step; transitions are never asked here.
    void FixedUpdate(T& source) { FixedPerform(source); }

    // Set by the machine from its own flag every time it starts this state.
    bool enableDebugLogging = false;
    // Priority order; empty when built.
    std::vector<Transition<T>> transitions;

protected:
    virtual void Perform(T& source) = 0;
    virtual void FixedPerform(T& /*source*/) {}
};
