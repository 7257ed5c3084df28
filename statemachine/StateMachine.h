#pragma once
// The state machine every fighter is driven by, generic over the fighter type. It knows nothing
// of fighters: it hands its fighter to every state and condition, and they do the work. The owner
// steps it once per frame (Update) and once per physics step (FixedUpdate); when Update reports a
// new state, the owner stamps the fighter's lastStateChangeTime, which the time-in-state
// conditions measure from.
//
// There is no end state: an owner stops stepping a machine or replaces it, and an owner that
// replaces one calls the current state's CleanUp itself. An owner that may drop its machine from
// inside a step (a hit that kills, a scene change) keeps the old one alive until the step returns.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Assert.h"
#include "engine/Ref.h"
#include "statemachine/State.h"
#include "statemachine/StateGraph.h"
#include "statemachine/StateMachineTrace.h"

template <typename T>
class StateMachine {
public:
    // What a fighter answers for its state's name when it has no machine.
    static constexpr std::string_view NO_STATE = "No State";

    // Nothing is started yet; the first step starts the initial state. The machine shares the
    // graph that owns its states, so they live as long as it does; the initial state must be one
    // of them.
    StateMachine(T& fighter, State<T>& initialState, std::shared_ptr<const StateGraph<T>> states)
        : source(&fighter), state(&initialState), states_(std::move(states)) {
        engine::Check(states_ != nullptr && states_->Contains(initialState),
                      "StateMachine: the initial state must belong to the machine's state graph; add it there first");
    }
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // The per-frame step. Returns the new state, already started, when this step changed the
    // state; nullptr when it stayed (starting the initial state is no change, nor is a
    // transition to the current state itself).
    State<T>* Update() {
        T& fighter = *source;
        if (firstUpdate) {
            firstUpdate = false;
            StartState(".Start");
        }
        MaybeLog(*state, ".Update");
        State<T>* previous = state;
        state = state->Update(fighter);
        if (state == previous) return nullptr;
        MaybeLog(*previous, ".CleanUp");
        previous->CleanUp(fighter);
        StartState(".Start in after transition");
        return state;
    }

    // The per-physics-step step: the state's physics part only. A physics step that comes before
    // the first frame step starts the initial state, and the frame step does not start it again.
    void FixedUpdate() {
        T& fighter = *source;
        if (firstUpdate) {
            firstUpdate = false;
            StartState(".Start in FixedUpdate");
        }
        MaybeLog(*state, ".FixedUpdade");
        state->FixedUpdate(fighter);
    }

    State<T>& GetState() const { return *state; }
    std::string ToString() const { return "FSM state: " + state->ToString(); }

    // The name of the machine's current state, or "No State" without a machine.
    static std::string StateNameOf(const StateMachine* machine) {
        return machine ? machine->GetState().ToString() : std::string(NO_STATE);
    }

    static void Log(const State<T>& state, std::string_view msgSuffix) {
        WriteStateMachineTrace(state.ToString(), msgSuffix);
    }
    void MaybeLog(const State<T>& state, std::string_view msgSuffix) const {
        if (enableDebugLogging) Log(state, msgSuffix);
    }

    // Switches on the trace lines; no game code sets it.
    bool enableDebugLogging = false;

private:
    void StartState(std::string_view traceSuffix) {
        MaybeLog(*state, traceSuffix);
        state->enableDebugLogging = enableDebugLogging;
        state->Start(*source);
    }

    engine::Ref<T> source;
    State<T>* state;
    bool firstUpdate = true;
    std::shared_ptr<const StateGraph<T>> states_;
};
