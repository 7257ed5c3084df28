// The player's machines: which one is in charge, stepping it, swapping in a new normal machine,
// the pause machine, and the small builders (walking only, the training mat, first person, the
// healing tank). The combat machine has a file of its own (ControlledPlayer_Combat.cpp).
#include "statemachine/ControlledPlayer.h"

#include <utility>

#include "engine/Animator.h"
#include "engine/Assert.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "kit/InputState.h"
#include "kit/TapHandler.h"
#include "statemachine/ConditionWords.h"
#include "statemachine/MovingState.h"
#include "statemachine/PoseStates.h"
#include "statemachine/Struggle.h"

namespace {

using W = ConditionWords<Player>;

}  // namespace

template <typename S, typename... Args>
std::shared_ptr<ControlledPlayer::Machine> ControlledPlayer::SingleStateMachine(Args&&... args) {
    auto states = std::make_shared<States>();
    S& only = states->Add<S>(std::forward<Args>(args)...);
    return std::make_shared<Machine>(*this, only, std::move(states));
}

FighterMachines<Player> ControlledPlayer::Machines() const { return {fsm, pauseMachine, overrideMachine}; }

bool ControlledPlayer::StepStateMachine() {
    // Held here, so a machine replaced from inside its own step lives until the step is over.
    const std::shared_ptr<Machine> machine = Machines().InCharge(isPaused);
    return machine && machine->Update() != nullptr;
}

void ControlledPlayer::FixedUpdate() {
    if (!fsm) return;
    const std::shared_ptr<Machine> machine = Machines().InCharge(isPaused);
    if (machine) machine->FixedUpdate();
}

void ControlledPlayer::CleanUpCurrentState() {
    const std::shared_ptr<Machine> machine = fsm;
    if (machine) machine->GetState().CleanUp(*this);
}

void ControlledPlayer::HandlePause(bool preserveAnimationState) {
    if (preserveAnimationState) {
        pauseMachine = SingleStateMachine<NothingState<Player>>();
        DoForAllAnimators([](engine::Animator& animator) { animator.speed = 0; });
    } else {
        pauseMachine = SingleStateMachine<IdleState<Player>>(false);
    }
    const std::shared_ptr<Machine> machine = pauseMachine;
    machine->Update();
}

bool ControlledPlayer::IsCurrentStateDone() const { return Machines().IsCurrentStateDone(*this); }

std::string ControlledPlayer::GetStateName() const {
    if (!fsm || isPaused) return std::string(Machine::NO_STATE);
    return fsm->GetState().ToString();
}

bool ControlledPlayer::IsUsingStruggleEnabledAttack() const { return Machines().IsUsingStruggleEnabledAttack(); }

void ControlledPlayer::SwapStateMachine(std::shared_ptr<const States> states, State<Player>* newMovingState,
                                        State<Player>& newBaseState) {
    engine::Check(states && states->Contains(newBaseState) && (!newMovingState || states->Contains(*newMovingState)),
                  "ControlledPlayer: the states of a new machine must belong to its graph");
    State<Player>* start = &newBaseState;
    if (newMovingState && GetStateName().find("Moving") != std::string::npos) start = newMovingState;
    // The machine being left lives until this call is over, whoever called it.
    const std::shared_ptr<Machine> old = fsm;
    if (old) old->GetState().CleanUp(*this);
    fsm = std::make_shared<Machine>(*this, *start, std::move(states));
    if (isPaused) return;
    const std::shared_ptr<Machine> machine = fsm;
    // The first step starts the state; should it move on at once, that is a change like any.
    if (machine->Update()) lastStateChangeTime = static_cast<float>(engine::Time::time());
}

void ControlledPlayer::CreateMovementOnlyStateMachine() {
    Player::CreateMovementOnlyStateMachine();
    auto states = std::make_shared<States>();
    auto& idle = states->Add<IdleState<Player>>();
    auto& moving = states->Add<MovingState<Player>>();
    const auto shouldMove = W::WantsToMove();
    idle.MovesTo(moving, shouldMove);
    moving.MovesTo(idle, W::Not(shouldMove));
    SwapStateMachine(std::move(states), &moving, idle);
}

void ControlledPlayer::CreateTrainingMatStateMachine() {
    auto states = std::make_shared<States>();
    auto& mat = states->Add<::Struggle<Player>>();
    auto& moving = states->Add<MovingState<Player>>();
    mat.MovesTo(moving, W::Button(TapHandler::GET_LEFT_STATE, KeyState::PRESS));
    SwapStateMachine(std::move(states), nullptr, mat);
    Play(Animation::IDLE);
}

void ControlledPlayer::CreateFirstPersonStateMachine() {
    Player::CreateFirstPersonStateMachine();
    Play(Animation::ARMS_IDLE);
    auto states = std::make_shared<States>();
    auto& arms = states->Add<AnimationState<Player>>(Animation::ARMS_IDLE);
    SwapStateMachine(std::move(states), nullptr, arms);
}

void ControlledPlayer::CreateHealingStateMachine() {
    auto states = std::make_shared<States>();
    auto& healing = states->Add<HealingState<Player>>();
    SwapStateMachine(std::move(states), nullptr, healing);
}

void ControlledPlayer::CreatePunchingBagStateMachine() {
    Player::CreatePunchingBagStateMachine();
    BuildCombatStateMachine();
}
