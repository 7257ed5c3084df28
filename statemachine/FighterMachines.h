#pragma once
// A fighter's three machines as the player and the enemies keep them: the normal one, the pause
// machine (built at every pause, stepped while paused) and a script's override machine, which
// takes precedence over the normal one while set. What both fighters ask of them the same way is
// here; each fighter's physics step and pause machine are its own.
#include <memory>

#include "statemachine/GenericAttackState.h"
#include "statemachine/StateMachine.h"

template <typename F>
struct FighterMachines {
    using Machine = StateMachine<F>;

    const std::shared_ptr<Machine>& fsm;
    const std::shared_ptr<Machine>& pauseMachine;
    const std::shared_ptr<Machine>& overrideMachine;

    // The machine in charge of the frame step: the pause machine while paused, else the override
    // machine when set, else the normal one.
    std::shared_ptr<Machine> InCharge(bool paused) const {
        if (paused) return pauseMachine;
        if (overrideMachine) return overrideMachine;
        return fsm;
    }

    // Whether the current state of the override machine (when set), else of the normal one,
    // reports done; false with neither. The pause machine is never asked.
    bool IsCurrentStateDone(const F& fighter) const {
        if (overrideMachine) return overrideMachine->GetState().IsDone(fighter);
        if (fsm) return fsm->GetState().IsDone(fighter);
        return false;
    }

    // The normal machine's current state is a melee attack that may end in a tap struggle (its
    // ignoreStruggle is clear).
    bool IsUsingStruggleEnabledAttack() const {
        if (!fsm) return false;
        const auto* attack = dynamic_cast<const GenericAttackState<F>*>(&fsm->GetState());
        return attack && !attack->IsIgnoreStruggle();
    }
};
