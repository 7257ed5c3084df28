/*
 * Turns an enemy into a puppet that acts only when told to. Start throws away the machine the base
 * class may have set up, and each Do method builds a small set of states and passes it to Begin,
 * which cleans up the running move and puts the new machine in its place. Attack sequences go
 * through Chain, which links them and ends in a stance. Moves without an exit last until Stop or
 * the next Do call.
 */
#include "world/IntroCutsceneEntity.h"

#include <utility>

#include "engine/Time.h"
#include "fighters/Animation.h"
#include "statemachine/AnimationConditions.h"
#include "statemachine/EnergyAttackStates.h"
#include "statemachine/FightConditions.h"
#include "statemachine/GenericAttackState.h"
#include "statemachine/GutBlenderCharge.h"
#include "statemachine/HurtState.h"
#include "statemachine/Kiai.h"
#include "statemachine/MovingState.h"
#include "statemachine/PoseStates.h"
#include "statemachine/PoweringUp.h"
#include "statemachine/ShadowKick.h"
#include "statemachine/TimingConditions.h"

namespace {

using E = Enemy;
using Attack = GenericAttackState<E>;

// The three ways a move here leaves a state: its animation is over, the state reports itself
// finished, or a fixed time has passed.
ConditionPtr<E> AnimDone() { return std::make_shared<AnimFinito<E>>(); }
ConditionPtr<E> Finished() { return std::make_shared<IsStateFinished<E>>(); }
ConditionPtr<E> After(float seconds) { return std::make_shared<TimePassed<E>>(seconds); }

}  // namespace

void IntroCutsceneEntity::Start() {
    Enemy::Start();
    // It waits for the cutscene's moves instead of deciding for itself.
    Play(Animation::IDLE);
    // The local copy keeps the machine alive during CleanUp, even if that call were to clear fsm.
    if (const std::shared_ptr<Machine> machine = fsm) machine->GetState().CleanUp(*this);
    fsm.reset();
}

// With invertLeftAndRight set this is the ordinary turn; with it clear, left and right change
// places. FaceRight mirrors it, and the two must be changed together.
void IntroCutsceneEntity::FaceLeft() {
    if (invertLeftAndRight) {
        Enemy::FaceLeft();
    } else {
        Enemy::FaceRight();
    }
}

void IntroCutsceneEntity::FaceRight() {
    if (invertLeftAndRight) {
        Enemy::FaceRight();
    } else {
        Enemy::FaceLeft();
    }
}

// The base applies the damage first, so the aura test sees the health that is left.
void IntroCutsceneEntity::TakeAbsoluteDamage(Character* damageSource, float damage) {
    Enemy::TakeAbsoluteDamage(damageSource, damage);
    if (static_cast<float>(health) < AURA_HEALTH) DisableAura();
}

// The callback is optional and runs after the base class has handled the death.
void IntroCutsceneEntity::Die(Character* damageSource, float fatalDamage) {
    Enemy::Die(damageSource, fatalDamage);
    if (onDie) onDie();
}

// ===== Moves ======================================================================================

void IntroCutsceneEntity::Begin(const std::shared_ptr<States>& states, State<Enemy>& first, bool allowHurt) {
    if (allowHurt) {
        auto& hurt = states->Add<HurtState<E>>();
        first.MovesTo(hurt, std::make_shared<IsHurt<E>>(true));
    }
    if (const std::shared_ptr<Machine> running = fsm) running->GetState().CleanUp(*this);
    lastStateChangeTime = static_cast<float>(engine::Time::time());
    fsm = std::make_shared<Machine>(*this, first, states);
}

// Needs at least one step, because the first one is used as the start. Ownership goes to the state
// set, and plain pointers are kept for linking. Three steps give 0 to 1, 1 to 2 and 2 to the
// stance, each when its animation is done; a single step goes straight to the stance.
void IntroCutsceneEntity::Chain(std::vector<std::unique_ptr<State<Enemy>>> steps) {
    auto states = std::make_shared<States>();
    std::vector<State<E>*> owned;
    for (auto& step : steps) owned.push_back(&states->Adopt(std::move(step)));
    auto& stance = states->Add<Stance<E>>();
    for (std::size_t i = 0; i < owned.size(); ++i) {
        owned[i]->MovesTo(i + 1 < owned.size() ? *owned[i + 1] : static_cast<State<E>&>(stance), AnimDone());
    }
    Begin(states, *owned.front(), false);
}

// Leaves the actor idle with no machine at all until the next move.
void IntroCutsceneEntity::Stop() {
    Play(Animation::IDLE);
    if (const std::shared_ptr<Machine> machine = fsm) machine->GetState().CleanUp(*this);
    fsm.reset();
}

// No exit is set, so the actor keeps walking until stopped or given another move; callers time the
// distance themselves.
void IntroCutsceneEntity::DoWalk(Move move, bool allowHurt) {
    movement = move;
    auto states = std::make_shared<States>();
    Begin(states, states->Add<MovingState<E>>(move), allowHurt);
}

void IntroCutsceneEntity::DoBlock(bool allowHurt) {
    auto states = std::make_shared<States>();
    Begin(states, states->Add<Block<E>>(), allowHurt);
}

void IntroCutsceneEntity::DoPunch() {
    std::vector<std::unique_ptr<State<E>>> steps;
    steps.push_back(Attack::Punch1());
    Chain(std::move(steps));
}

void IntroCutsceneEntity::DoKick() {
    std::vector<std::unique_ptr<State<E>>> steps;
    steps.push_back(Attack::CounterKick());
    Chain(std::move(steps));
}

void IntroCutsceneEntity::DoPunchCombo() {
    std::vector<std::unique_ptr<State<E>>> steps;
    steps.push_back(Attack::Punch1());
    steps.push_back(Attack::Punch2());
    steps.push_back(Attack::Kick());
    Chain(std::move(steps));
}

void IntroCutsceneEntity::DoWaveFistCombo() {
    std::vector<std::unique_ptr<State<E>>> steps;
    steps.push_back(Attack::WaveFist1(false));
    steps.push_back(Attack::WaveFist2(false));
    steps.push_back(Attack::WaveFist3(false));
    Chain(std::move(steps));
}

void IntroCutsceneEntity::DoShadowKick() {
    auto states = std::make_shared<States>();
    auto& kick = states->Add<ShadowKick<E>>();
    kick.MovesTo(states->Add<Stance<E>>(), Finished());
    Begin(states, kick, false);
}

// The charge ends when it reports itself finished, but the punch gives way to the stance after a
// fixed time instead of at the end of its animation.
void IntroCutsceneEntity::DoGutPunch() {
    auto states = std::make_shared<States>();
    auto& charge = states->Add<ChargeGutBlender<E>>();
    auto& punch = states->Adopt(Attack::GutBlender(false));
    charge.MovesTo(punch, Finished());
    punch.MovesTo(states->Add<Stance<E>>(), After(GUT_PUNCH_STANCE_TIME));
    Begin(states, charge, false);
}

// Has no exit either: the cutscene waits for the transformation and then calls Stop.
void IntroCutsceneEntity::DoPowerUp() {
    auto states = std::make_shared<States>();
    Begin(states, states->Add<PoweringUp<E>>(), false);
}

// The charge lasts a fixed time and the shot decides its own end. DoEnergyWave has no charge state
// and fires at once.
void IntroCutsceneEntity::DoEnergyBeam() {
    auto states = std::make_shared<States>();
    auto& charge = states->Add<ChargeBeam<E>>();
    auto& fire = states->Add<FireBeam<E>>();
    charge.MovesTo(fire, After(BEAM_CHARGE_TIME));
    fire.MovesTo(states->Add<Stance<E>>(), Finished());
    Begin(states, charge, false);
}

void IntroCutsceneEntity::DoEnergyWave() {
    auto states = std::make_shared<States>();
    auto& fire = states->Add<FireWave<E>>();
    fire.MovesTo(states->Add<Stance<E>>(), Finished());
    Begin(states, fire, false);
}

void IntroCutsceneEntity::DoKiai() {
    auto states = std::make_shared<States>();
    auto& kiai = states->Add<Kiai<E>>();
    kiai.MovesTo(states->Add<Stance<E>>(), AnimDone());
    Begin(states, kiai, false);
}
