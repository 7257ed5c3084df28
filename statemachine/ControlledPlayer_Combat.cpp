// The player's combat machine: every move state he fights with and the ways between them, each
// list in the order it is tried. Order is behaviour here: the first transition whose conditions
// all hold wins, and the conditions of one transition are asked in order and stop at the first
// that fails (two of them have side effects: the fang counter's reset and the strike window).
//
// The moves it gives: A punches (held with the gut blender ready, it winds up the gut blender;
// let go early, a sucker punch), A again late in a punch chains the next blow; right, right dashes
// or, in range, dodges forward; right, right, A is the wave fist; left, left dodges back in range;
// left, right, A is the shadow kick; left held with X is the kiai; X charges a blast, held longer a
// beam, longer still a wave; B blocks, and from the block left, left reverts, left, right toggles
// the aura, right, right lights the soul fist and forward powers up.
#include <memory>
#include <utility>

#include "engine/Time.h"
#include "fighters/EnergyBeam.h"
#include "fighters/EnergyBlast.h"
#include "kit/InputState.h"
#include "kit/TapHandler.h"
#include "statemachine/Conditions.h"
#include "statemachine/ControlledPlayer.h"
#include "statemachine/Dodge.h"
#include "statemachine/EnergyAttackStates.h"
#include "statemachine/GenericAttackState.h"
#include "statemachine/GutBlenderCharge.h"
#include "statemachine/HurtState.h"
#include "statemachine/Kiai.h"
#include "statemachine/ManagePowerUp.h"
#include "statemachine/MovingState.h"
#include "statemachine/PoseStates.h"
#include "statemachine/Revert.h"
#include "statemachine/ShadowKick.h"
#include "statemachine/SlidingState.h"
#include "statemachine/SoulFist.h"
#include "statemachine/Struggle.h"
#include "statemachine/ThousandFang.h"
#include "statemachine/ToggleAura.h"

namespace {

using P = Player;
using Cond = ConditionPtr<P>;
using Skill = Character::Skill;
using Attack = GenericAttackState<P>;

template <typename C, typename... Args>
Cond Make(Args&&... args) {
    return std::make_shared<C>(std::forward<Args>(args)...);
}
Cond All(std::vector<Cond> conditions) { return Make<Aggregate<P>>(std::move(conditions)); }
Cond Either(std::vector<Cond> conditions) { return Make<Any<P>>(std::move(conditions)); }
Cond Not(Cond condition) { return Make<Reverse<P>>(std::move(condition)); }
Cond When(std::function<bool(P&)> test) { return Make<GenericCondition<P>>(std::move(test)); }
Cond Button(const TapHandler::KeyGetter& key, KeyState state) { return Make<IsButton<P>>(key, state); }
Cond Combo(std::vector<TapHandler::KeyGetter> keys) { return Make<DidCombo<P>>(std::move(keys)); }
Cond Skilled(Skill skill) { return Make<HasSkill<P>>(skill); }
Cond StaminaFor(float cost) { return Make<HasStamina<P>>(cost); }
Cond KiFor(float cost) { return Make<HasKi<P>>(cost); }
Cond After(float seconds) { return Make<TimePassed<P>>(seconds); }
Cond InStateAtLeast(float seconds) { return Make<InStateFor<P>>(seconds); }
Cond AtAnimTime(float t) { return Make<AnimTime<P>>(t); }

float Now() { return static_cast<float>(engine::Time::time()); }

// A move's cooldown is over: its end time is not after now.
Cond CooldownOver(float Character::*endTime) {
    return When([endTime](P& p) { return p.*endTime <= Now(); });
}

// Every condition the machine asks, each made once and shared by the transitions that ask it.
struct Conditions {
    const TapHandler::KeyGetter& A = TapHandler::GET_A_STATE;
    const TapHandler::KeyGetter& B = TapHandler::GET_B_STATE;
    const TapHandler::KeyGetter& X = TapHandler::GET_X_STATE;
    const TapHandler::KeyGetter& LEFT = TapHandler::GET_LEFT_STATE;
    const TapHandler::KeyGetter& RIGHT = TapHandler::GET_RIGHT_STATE;

    Cond attackPressed = Button(A, KeyState::PRESS);
    Cond aUp = Either({Button(A, KeyState::RELEASE), Button(A, KeyState::NONE)});
    Cond blockPressed = Button(B, KeyState::PRESS);
    Cond bHeld = Button(B, KeyState::DOWN);
    Cond bUp = Either({Button(B, KeyState::RELEASE), Button(B, KeyState::NONE)});
    Cond energyPressed = Button(X, KeyState::PRESS);
    Cond xUp = Either({Button(X, KeyState::RELEASE), Button(X, KeyState::NONE)});
    Cond hurtin = Make<IsHurt<P>>(true);
    Cond notHurting = Make<IsHurt<P>>(false);
    Cond struggleReady = Make<IsStruggleReady<P>>();
    Cond counterReady = Make<IsCounterReady<P>>();
    Cond animFinito = Make<AnimFinito<P>>();
    Cond finished = Make<IsStateFinished<P>>();
    Cond shouldMove = Make<ShouldMove<P>>();
    Cond inRange = Make<InCombatRange>();

    Cond blastCooldownOver = CooldownOver(&Character::blastCooldownEndTime);
    Cond beamCooldownOver = CooldownOver(&Character::beamCooldownEndTime);
    Cond waveCooldownOver = CooldownOver(&Character::waveCooldownEndTime);
    Cond waveFistCooldownOver = CooldownOver(&Character::waveFistCooldownEndTime);
    Cond gutBlenderCooldownOver = CooldownOver(&Character::gutBlenderCooldownEndTime);
    Cond thousandFangCooldownOver = CooldownOver(&Character::thousandFangCooldownEndTime);
    Cond shadowKickCooldownOver = CooldownOver(&Character::shadowKickCooldownEndTime);

    Cond kiaiConditions = All({Skilled(Skill::KIAI), KiFor(KiaiBase::KI_COST), Button(LEFT, KeyState::DOWN),
                               energyPressed});
    Cond smallBlastConditions = All({Skilled(Skill::BLAST), KiFor(EnergyBlast::SMALL_BLAST_KI_COST),
                                     StaminaFor(EnergyBlast::SMALL_BLAST_STAMINA_COST)});
    Cond beamReady = All({Skilled(Skill::BEAM), KiFor(static_cast<float>(EnergyBeam::BEAM.kiCost)),
                          StaminaFor(static_cast<float>(EnergyBeam::BEAM.staminaCost))});
    Cond waveReady = All({Skilled(Skill::WAVE), KiFor(static_cast<float>(EnergyBeam::WAVE.kiCost)),
                          StaminaFor(static_cast<float>(EnergyBeam::WAVE.staminaCost)), waveCooldownOver});
    Cond dodgeReady = All({Skilled(Skill::DODGE), StaminaFor(Dodge<P>::STAMINA_COST), KiFor(Dodge<P>::KI_COST), inRange});
    Cond dodgeLeftConditions = All({dodgeReady, Combo({LEFT, LEFT})});
    Cond shadowKickConditions = All({Skilled(Skill::SHADOW_KICK), StaminaFor(ShadowKick<P>::STAMINA_COST),
                                     Combo({LEFT, RIGHT, A}), shadowKickCooldownOver});
    Cond fangReadyToStart = All({Skilled(Skill::THOUSAND_FANG), StaminaFor(ThousandFangStance<P>::INITIAL_STAMINA_COST),
                                 thousandFangCooldownOver});
    Cond soulFistReady = All({Skilled(Skill::SOUL_FIST), StaminaFor(SoulFist<P>::STAMINA_DRAIN), Combo({RIGHT, RIGHT})});
    Cond wasSuperDashing = When([](P& p) { return p.intendedAnimation == MovingState<P>::SUPER_DASH_ANIM; });
    Cond notSuperFast = When([](P& p) { return p.movement != P::Move::SUPER_FAST; });
    Cond never = When([](P&) { return false; });
    Cond resetFangCounter = When([](P& p) {
        p.thousandFangStrikeCounter = 0;
        return true;
    });
    // Set with the attack states, whose stamina costs they read.
    Cond gutBlenderReady, waveFist1Conditions;
    Cond fangStrikeWindow;
};

// The flurry goes on while A keeps being tapped: every press (and the first moments of the state)
// moves the window on; 0.19 s without a press, or the state's own end, closes it.
Cond FangStrikeWindow() {
    constexpr float START_GRACE = 0.1f;
    constexpr float GAP = 0.19f;
    auto lastPress = std::make_shared<float>(0.0f);
    return When([lastPress](P& p) {
        const float now = Now();
        if (now < p.lastStateChangeTime + START_GRACE || TapHandler::IsAPressed()) *lastPress = now;
        return p.IsCurrentStateDone() || now >= *lastPress + GAP;
    });
}

// The states of the machine, each one object whichever transitions lead to it.
struct CombatStates {
    explicit CombatStates(ControlledPlayer::States& graph)
        : idle(graph.Add<IdleState<P>>()),
          moving(graph.Add<MovingState<P>>()),
          sliding(graph.Add<SlidingState<P>>()),
          stance(graph.Add<Stance<P>>()),
          aButtonTransitionState(graph.Add<Stance<P>>()),
          doubleTapForwardTransitionState(graph.Add<Stance<P>>()),
          block(graph.Add<Block<P>>()),
          hurt(graph.Add<HurtState<P>>()),
          struggle(graph.Add<Struggle<P>>()),
          powerUp(graph.Add<ManagePowerUp<P>>()),
          toggleAura(graph.Add<ToggleAura<P>>()),
          dodgeForward(graph.Add<Dodge<P>>(true)),
          dodgeLeft(graph.Add<Dodge<P>>(false)),
          chargeBlast(graph.Add<ChargeBlast<P>>()),
          fireBlast(graph.Add<FireBlast<P>>()),
          chargeBeam(graph.Add<ChargeBeam<P>>()),
          fireBeam(graph.Add<FireBeam<P>>()),
          fireWave(graph.Add<FireWave<P>>()),
          fireKiai(graph.Add<Kiai<P>>()),
          shadowKick(graph.Add<ShadowKick<P>>()),
          chargeGutBlender(graph.Add<ChargeGutBlender<P>>()),
          gutBlender(graph.Adopt(Attack::GutBlender(false))),
          punch1(graph.Adopt(Attack::Punch1())),
          punch2(graph.Adopt(Attack::Punch2())),
          overhead(graph.Adopt(Attack::Overhead())),
          kick(graph.Adopt(Attack::Kick())),
          counterKick(graph.Adopt(Attack::CounterKick())),
          suckerPunch(graph.Adopt(Attack::SuckerPunch())),
          waveFist1(graph.Adopt(Attack::WaveFist1(false))),
          waveFist2(graph.Adopt(Attack::WaveFist2(false))),
          waveFist3(graph.Adopt(Attack::WaveFist3(false))),
          fangReady(graph.Add<AnimationState<P>>(Animation::ATK_THOUSANDFANGSTANCE)),
          thousandFang(graph.Add<ThousandFangStance<P>>()),
          fangRecovery(graph.Add<AnimationState<P>>(Animation::ATK_THOUSANDFANGSTANCE)),
          soulFist(graph.Add<SoulFist<P>>()),
          revert(graph.Add<Revert<P>>()) {}

    IdleState<P>& idle;
    MovingState<P>& moving;
    SlidingState<P>& sliding;
    Stance<P>& stance;
    Stance<P>& aButtonTransitionState;
    Stance<P>& doubleTapForwardTransitionState;
    Block<P>& block;
    HurtState<P>& hurt;
    Struggle<P>& struggle;
    ManagePowerUp<P>& powerUp;
    ToggleAura<P>& toggleAura;
    Dodge<P>& dodgeForward;
    Dodge<P>& dodgeLeft;
    ChargeBlast<P>& chargeBlast;
    FireBlast<P>& fireBlast;
    ChargeBeam<P>& chargeBeam;
    FireBeam<P>& fireBeam;
    FireWave<P>& fireWave;
    Kiai<P>& fireKiai;
    ShadowKick<P>& shadowKick;
    ChargeGutBlender<P>& chargeGutBlender;
    Attack& gutBlender;
    Attack& punch1;
    Attack& punch2;
    Attack& overhead;
    Attack& kick;
    Attack& counterKick;
    Attack& suckerPunch;
    Attack& waveFist1;
    Attack& waveFist2;
    Attack& waveFist3;
    AnimationState<P>& fangReady;
    ThousandFangStance<P>& thousandFang;
    AnimationState<P>& fangRecovery;
    SoulFist<P>& soulFist;
    Revert<P>& revert;
};

// S1 to S10; withoutAPress puts the never condition where A pressed stands (S6).
void AddStandardTransitions(State<P>& state, const CombatStates& s, const Conditions& c, bool withoutAPress = false) {
    state.MovesTo(s.fireKiai, c.kiaiConditions)
        .MovesTo(s.shadowKick, c.shadowKickConditions)
        .MovesTo(s.dodgeLeft, c.dodgeLeftConditions)
        .MovesTo(s.doubleTapForwardTransitionState, Combo({c.RIGHT, c.RIGHT}), c.notSuperFast)
        .MovesTo(s.waveFist1, c.waveFist1Conditions)
        .MovesTo(s.aButtonTransitionState, withoutAPress ? c.never : c.attackPressed)
        .MovesTo(s.hurt, c.hurtin)
        .MovesTo(s.struggle, c.struggleReady)
        .MovesTo(s.block, c.blockPressed)
        .MovesTo(s.chargeBlast, c.energyPressed, c.smallBlastConditions);
}

// T1 to T4.
void AddStandardAttackTransitions(State<P>& state, const CombatStates& s, const Conditions& c) {
    state.MovesTo(s.hurt, c.hurtin)
        .MovesTo(s.block, c.blockPressed)
        .MovesTo(s.stance, c.animFinito)
        .MovesTo(s.struggle, c.struggleReady);
}

}  // namespace

void ControlledPlayer::CreateCombatStateMachine() {
    Player::CreateCombatStateMachine();
    BuildCombatStateMachine();
}

void ControlledPlayer::BuildCombatStateMachine() {
    auto graph = std::make_shared<States>();
    const CombatStates s(*graph);
    Conditions c;
    c.gutBlenderReady = All({StaminaFor(s.gutBlender.staminaCost), Skilled(Skill::GUT_BLENDER), c.gutBlenderCooldownOver});
    c.waveFist1Conditions = All({Skilled(Skill::WAVE_FIST), StaminaFor(s.waveFist1.staminaCost),
                                 Combo({c.RIGHT, c.RIGHT, c.A}), c.waveFistCooldownOver});
    c.fangStrikeWindow = FangStrikeWindow();
    const Cond staminaForPunch1 = StaminaFor(s.punch1.staminaCost);

    AddStandardTransitions(s.idle, s, c);
    s.idle.MovesTo(s.moving, c.shouldMove);

    AddStandardTransitions(s.moving, s, c);
    s.moving.MovesTo(s.sliding, Not(c.shouldMove), c.wasSuperDashing).MovesTo(s.idle, Not(c.shouldMove));

    AddStandardTransitions(s.sliding, s, c);
    s.sliding.MovesTo(s.moving, c.shouldMove).MovesTo(s.stance, c.finished);

    AddStandardTransitions(s.stance, s, c);
    s.stance.MovesTo(s.moving, c.shouldMove).MovesTo(s.idle, After(1.5f), Not(c.inRange));

    s.dodgeLeft.MovesTo(s.stance, c.finished);
    s.dodgeForward.MovesTo(s.stance, c.finished);

    s.doubleTapForwardTransitionState.MovesTo(s.waveFist1, c.waveFist1Conditions)
        .MovesTo(s.moving, Combo({c.RIGHT, c.RIGHT, c.RIGHT}))
        .MovesTo(s.dodgeForward, c.dodgeReady, After(0.1f))
        .MovesTo(s.moving, After(0.1f));

    s.aButtonTransitionState.MovesTo(s.stance, Not(staminaForPunch1), Not(c.gutBlenderReady))
        .MovesTo(s.punch1, c.aUp, staminaForPunch1)
        .MovesTo(s.chargeGutBlender, After(0.15f), c.gutBlenderReady)
        .MovesTo(s.punch1, After(0.15f), Not(c.gutBlenderReady), staminaForPunch1);

    AddStandardAttackTransitions(s.punch1, s, c);
    s.punch1.MovesTo(s.punch2, c.attackPressed, c.finished, AtAnimTime(0.35f), StaminaFor(s.punch2.staminaCost));

    AddStandardAttackTransitions(s.punch2, s, c);
    s.punch2
        .MovesTo(s.overhead, c.attackPressed, c.finished, AtAnimTime(0.5f), Make<RandomChance<P>>(50.0f),
                 StaminaFor(s.overhead.staminaCost))
        .MovesTo(s.kick, c.attackPressed, c.finished, AtAnimTime(0.5f), StaminaFor(s.kick.staminaCost))
        .MovesTo(s.fangReady, AtAnimTime(0.7f), c.fangReadyToStart);

    AddStandardAttackTransitions(s.overhead, s, c);
    AddStandardAttackTransitions(s.kick, s, c);
    AddStandardAttackTransitions(s.suckerPunch, s, c);
    // Once thrown, the counter kick plays to its end.
    s.counterKick.MovesTo(s.stance, c.animFinito);

    s.shadowKick.MovesTo(s.hurt, c.hurtin)
        .MovesTo(s.stance, c.finished)
        .MovesTo(s.stance, After(ShadowKick<P>::MAX_DURATION));

    s.chargeGutBlender.MovesTo(s.hurt, c.hurtin)
        .MovesTo(s.suckerPunch, Not(c.finished), c.aUp)
        .MovesTo(s.gutBlender, c.finished, c.aUp);

    s.gutBlender.MovesTo(s.hurt, c.hurtin).MovesTo(s.struggle, c.struggleReady).MovesTo(s.stance, After(0.8f));

    AddStandardAttackTransitions(s.waveFist1, s, c);
    s.waveFist1.MovesTo(s.waveFist2, c.attackPressed, c.finished, StaminaFor(s.waveFist2.staminaCost));
    AddStandardAttackTransitions(s.waveFist2, s, c);
    s.waveFist2.MovesTo(s.waveFist3, c.attackPressed, c.finished, StaminaFor(s.waveFist3.staminaCost));
    AddStandardAttackTransitions(s.waveFist3, s, c);

    const Cond fangCost = StaminaFor(ThousandFangStance<P>::INITIAL_STAMINA_COST);
    AddStandardTransitions(s.fangReady, s, c, true);
    s.fangReady.MovesTo(s.stance, InStateAtLeast(0.65f))
        .MovesTo(s.moving, c.shouldMove)
        .MovesTo(s.thousandFang, Combo({c.A, c.A}), fangCost, c.resetFangCounter);

    s.thousandFang.MovesTo(s.hurt, c.hurtin).MovesTo(s.fangRecovery, c.fangStrikeWindow);

    AddStandardTransitions(s.fangRecovery, s, c, true);
    s.fangRecovery.MovesTo(s.stance, InStateAtLeast(0.65f))
        .MovesTo(s.moving, c.shouldMove)
        .MovesTo(s.thousandFang, Combo({c.A, c.A}), fangCost, InStateAtLeast(0.27f));

    s.block.MovesTo(s.hurt, c.hurtin)
        .MovesTo(s.stance, c.bUp)
        .MovesTo(s.struggle, c.struggleReady)
        .MovesTo(s.counterKick, c.counterReady)
        .MovesTo(s.revert, Combo({c.LEFT, c.LEFT}))
        .MovesTo(s.toggleAura, Combo({c.LEFT, c.RIGHT}), Skilled(Skill::TOGGLE_AURA))
        .MovesTo(s.soulFist, c.soulFistReady)
        .MovesTo(s.powerUp, Make<IsMovePressed<P>>(P::Move::FORWARD), Skilled(Skill::POWER_UP));

    s.toggleAura.MovesTo(s.hurt, c.hurtin)
        .MovesTo(s.block, c.finished, c.bHeld)
        .MovesTo(s.stance, c.finished, Not(c.bHeld));

    s.powerUp.MovesTo(s.block, Not(c.shouldMove), c.bHeld)
        .MovesTo(s.stance, Not(c.bHeld))
        .MovesTo(s.soulFist, c.soulFistReady);

    s.soulFist.MovesTo(s.hurt, c.hurtin).MovesTo(s.block, c.bHeld, c.finished).MovesTo(s.stance, c.finished);

    s.revert.MovesTo(s.block, c.bHeld, c.finished).MovesTo(s.stance, c.finished);

    s.hurt.MovesTo(s.idle, c.notHurting).MovesTo(s.fireKiai, c.kiaiConditions);

    s.chargeBlast.MovesTo(s.hurt, c.hurtin)
        .MovesTo(s.fireBlast, c.xUp, c.blastCooldownOver)
        .MovesTo(s.stance, c.xUp)
        .MovesTo(s.chargeBeam, After(0.18f), c.beamReady);

    s.chargeBeam.MovesTo(s.hurt, c.hurtin)
        .MovesTo(s.fireBeam, c.xUp, c.beamCooldownOver)
        .MovesTo(s.stance, c.xUp)
        .MovesTo(s.fireWave, After(0.4f), c.waveReady);

    s.fireBlast.MovesTo(s.stance, c.animFinito).MovesTo(s.hurt, c.hurtin);
    s.fireBeam.MovesTo(s.stance, c.finished).MovesTo(s.hurt, c.hurtin);
    s.fireWave.MovesTo(s.stance, c.finished).MovesTo(s.hurt, c.hurtin);
    s.fireKiai.MovesTo(s.hurt, c.hurtin).MovesTo(s.stance, c.animFinito);
    s.struggle.MovesTo(s.hurt, c.hurtin).MovesTo(s.counterKick, c.counterReady);

    SwapStateMachine(std::move(graph), &s.moving, s.idle);
}
