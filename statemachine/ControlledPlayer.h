#pragma once
// The player as the game runs him: the Player with his state machines. The fighter model (Player)
// steers from the keys and steps "the machine in charge"; the machines themselves are built here,
// from the move states of this folder, by the builders the Player declares
// (CreateCombatStateMachine and its kin), so code anywhere asks Player::instance for a scheme.
//
// Three machines: the normal one (fsm), rebuilt whole by every builder; the pause machine, built
// at every pause and stepped while paused; and an override machine that scripted scenes set,
// which takes precedence over fsm while set. The per-frame and physics steps and
// IsCurrentStateDone follow the machine in charge; GetStateName and IsUsingStruggleEnabledAttack
// always read fsm.
//
// A machine dropped while it is being stepped (a builder called from inside a state, a fall that
// ends a fight) stays alive until its step has returned.
#include <memory>
#include <string>

#include "engine/Singleton.h"
#include "fighters/Player.h"
#include "statemachine/FighterMachines.h"
#include "statemachine/State.h"
#include "statemachine/StateGraph.h"
#include "statemachine/StateMachine.h"

class ControlledPlayer : public engine::Singleton<ControlledPlayer, engine::SingletonClaim::ON_WAKE, Player> {
public:
    using Machine = StateMachine<Player>;
    using States = StateGraph<Player>;

    // `instance` is the scene's player as the game runs it; Player::instance is the same one.

    // The normal machine; empty until the first builder runs.
    std::shared_ptr<Machine> fsm;
    // Built at every pause; stepped while paused and ignored once the pause is over.
    std::shared_ptr<Machine> pauseMachine;
    // Set (and cleared) by scripted scenes.
    std::shared_ptr<Machine> overrideMachine;

    // The full combat controls: stages, the gym and the story's fights.
    void CreateCombatStateMachine() override;
    // The same as the combat machine.
    void CreatePunchingBagStateMachine() override;
    // Standing and walking only: the hub, and on the way out of a stage.
    void CreateMovementOnlyStateMachine() override;
    // The tap-struggle mat of the gym, left for good with a press of left.
    void CreateTrainingMatStateMachine() override;
    // The arms seen from the fighter's own eyes.
    void CreateFirstPersonStateMachine() override;
    // Floating in the healing tank. The old state is cleaned up, as every change of machine does,
    // so no charge or beam of the state left behind lingers.
    void CreateHealingStateMachine() override;

    // Puts a new normal machine over the states in charge: it starts in newMovingState when one is
    // given and the player is walking now (his state's name contains "Moving"), else in
    // newBaseState; the old state is cleaned up first, and unless the player is paused the new
    // machine is stepped once at once. Both states must belong to the graph.
    void SwapStateMachine(std::shared_ptr<const States> states, State<Player>* newMovingState,
                          State<Player>& newBaseState);

    // Whether the current state of the override machine (when set), else of fsm, reports done;
    // false with neither.
    bool IsCurrentStateDone() const override;
    // fsm's current state's name; "No State" without fsm and while paused.
    std::string GetStateName() const override;
    // fsm's current state is a melee attack that may end in a tap struggle (its ignoreStruggle
    // is clear), as the enemy's answer is.
    bool IsUsingStruggleEnabledAttack() const override;

    // The physics part of the machine in charge; nothing without fsm.
    void FixedUpdate() override;

protected:
    // A new pause machine, stepped once at once: with preserveAnimationState the body freezes in
    // its pose (every body animator at speed 0), otherwise it idles without refreshing its pose.
    void HandlePause(bool preserveAnimationState) override;
    bool HasStateMachine() const override { return fsm != nullptr; }
    bool StepStateMachine() override;
    void CleanUpCurrentState() override;

private:
    // Builds and swaps in the combat machine; both combat schemes use it.
    void BuildCombatStateMachine();
    // The three machines, for what the enemies ask of theirs the same way (the one in charge: the
    // pause machine while paused, else the override machine when set, else fsm).
    FighterMachines<Player> Machines() const;
    // A machine of a single state.
    template <typename S, typename... Args>
    std::shared_ptr<Machine> SingleStateMachine(Args&&... args);
};
