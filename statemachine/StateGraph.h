#pragma once
// The states of one machine, owned together. Transitions point at their targets without owning
// them (states reach each other in cycles, themselves included), so the graph keeps every state
// alive for as long as the machine that shares it.
//
//   auto states = std::make_shared<StateGraph<Player>>();
//   auto& idle = states->Add<IdleState<Player>>();
//   auto& block = states->Add<Block<Player>>();
//   idle.MovesTo(block, holdB);
//   fsm = std::make_unique<StateMachine<Player>>(*this, idle, states);
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "statemachine/State.h"

template <typename T>
class StateGraph {
public:
    // Makes a fresh state owned by the graph.
    template <typename S, typename... Args>
    S& Add(Args&&... args) {
        return Adopt(std::make_unique<S>(std::forward<Args>(args)...));
    }
    // Takes over a state made elsewhere (the attack presets return new objects).
    template <typename S>
    S& Adopt(std::unique_ptr<S> state) {
        S& added = *state;
        states_.push_back(std::move(state));
        return added;
    }
    std::size_t Size() const { return states_.size(); }
    bool Contains(const State<T>& state) const {
        for (const auto& owned : states_) {
            if (owned.get() == &state) return true;
        }
        return false;
    }

private:
    std::vector<std::unique_ptr<State<T>>> states_;
};
