#pragma once
// The hand-steered combat machine: every move state a fighter on the keys fights with and the ways
// between them, each list in the order it is tried. Order is behaviour here: the first transition
// whose conditions all hold wins, and the conditions of one transition are asked in order and stop
// at the first that fails (two of them have side effects: the fang counter's reset and the strike
// window).
//
// The player fights with it on his five controls; the keypad-steered enemy on the keypad's five.
// Keys are named by role: forward is the way the fighter faces.
//
// The moves it gives: attack punches (held with the gut blender ready, it winds up the gut
// blender; let go early, a sucker punch), attack again late in a punch chains the next blow;
// forward, forward dashes or dodges forward; forward, forward, attack is the wave fist; back, back
// dodges back; back, forward, attack is the shadow kick; back held with energy is the kiai; energy
// charges a blast, held longer a beam, longer still a wave; block blocks, and from the block back,
// back reverts, back, forward toggles the aura, forward, forward lights the soul fist and forward
// powers up.
//
// The builder leaves the stance's last ways out (after S and the walk): each fighter adds its own.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/EnergyBeam.h"
#include "fighters/EnergyBlast.h"
#include "kit/InputState.h"
#include "kit/TapHandler.h"
#include "statemachine/ConditionWords.h"
#include "statemachine/Dodge.h"
#include "statemachine/EnergyAttackStates.h"
#include "statemachine/GenericAttackState.h"
#include "statemachine/GutBlenderCharge.h"
#include "statemachine/HurtState.h"
#include "statemachine/Kiai.h"
#include "statemachine/KiaiBase.h"
#include "statemachine/ManagePowerUp.h"
#include "statemachine/MovingState.h"
#include "statemachine/PoseStates.h"
#include "statemachine/Revert.h"
#include "statemachine/ShadowKick.h"
#include "statemachine/SlidingState.h"
#include "statemachine/SoulFist.h"
#include "statemachine/StateGraph.h"
#include "statemachine/Struggle.h"
#include "statemachine/ThousandFang.h"
#include "statemachine/ToggleAura.h"

// The five controls of a hand-steered fighter, by role.
struct CombatKeys {
    TapHandler::KeyGetter back;
    TapHandler::KeyGetter forward;
    TapHandler::KeyGetter attack;
    TapHandler::KeyGetter block;
    TapHandler::KeyGetter energy;
};

template <typename F>
class CombatControls : public ConditionWords<F> {
public:
    using Words = ConditionWords<F>;
    using typename Words::Cond;
    using typename Words::Skill;
    using Attack = GenericAttackState<F>;

    // The words this machine is written in (a dependent base's names are not found without).
    using Words::All;
    using Words::AnimDone;
    using Words::AtAnimTime;
    using Words::Button;
    using Words::Chance;
    using Words::Combo;
    using Words::CooldownOver;
    using Words::CounterReady;
    using Words::Either;
    using Words::HurtOver;
    using Words::Hurting;
    using Words::InState;
    using Words::KiFor;
    using Words::MovePressed;
    using Words::Not;
    using Words::Now;
    using Words::ResetFangCounter;
    using Words::Skilled;
    using Words::StaminaFor;
    using Words::StateDone;
    using Words::StruggleReady;
    using Words::WantsToMove;
    using Words::When;

    // Every condition the machine asks, each made once and shared by the transitions that ask it.
    // dodgeRange, when given, is one more condition of both dodges.
    struct Conditions {
        Conditions(CombatKeys keys, Cond dodgeRange) : k(std::move(keys)) {
            std::vector<Cond> dodge{Skilled(Skill::DODGE), StaminaFor(Dodge<F>::STAMINA_COST), KiFor(Dodge<F>::KI_COST)};
            if (dodgeRange) dodge.push_back(std::move(dodgeRange));
            dodgeReady = All(std::move(dodge));
            dodgeLeftConditions = All({dodgeReady, Combo({k.back, k.back})});
        }

        const CombatKeys k;
        Cond attackPressed = Button(k.attack, KeyState::PRESS);
        Cond aUp = Either({Button(k.attack, KeyState::RELEASE), Button(k.attack, KeyState::NONE)});
        Cond blockPressed = Button(k.block, KeyState::PRESS);
        Cond bHeld = Button(k.block, KeyState::DOWN);
        Cond bUp = Either({Button(k.block, KeyState::RELEASE), Button(k.block, KeyState::NONE)});
        Cond energyPressed = Button(k.energy, KeyState::PRESS);
        Cond xUp = Either({Button(k.energy, KeyState::RELEASE), Button(k.energy, KeyState::NONE)});
        Cond hurtin = Hurting();
        Cond notHurting = HurtOver();
        Cond struggleReady = StruggleReady();
        Cond counterReady = CounterReady();
        Cond animFinito = AnimDone();
        Cond finished = StateDone();
        Cond shouldMove = WantsToMove();

        Cond blastCooldownOver = CooldownOver(&Character::blastCooldownEndTime);
        Cond beamCooldownOver = CooldownOver(&Character::beamCooldownEndTime);
        Cond waveCooldownOver = CooldownOver(&Character::waveCooldownEndTime);
        Cond waveFistCooldownOver = CooldownOver(&Character::waveFistCooldownEndTime);
        Cond gutBlenderCooldownOver = CooldownOver(&Character::gutBlenderCooldownEndTime);
        Cond thousandFangCooldownOver = CooldownOver(&Character::thousandFangCooldownEndTime);
        Cond shadowKickCooldownOver = CooldownOver(&Character::shadowKickCooldownEndTime);

        Cond kiaiConditions = All({Skilled(Skill::KIAI), KiFor(KiaiBase::KI_COST), Button(k.back, KeyState::DOWN),
                                   energyPressed});
        Cond smallBlastConditions = All({Skilled(Skill::BLAST), KiFor(EnergyBlast::SMALL_BLAST_KI_COST),
                                         StaminaFor(EnergyBlast::SMALL_BLAST_STAMINA_COST)});
        Cond beamReady = All({Skilled(Skill::BEAM), KiFor(static_cast<float>(EnergyBeam::BEAM.kiCost)),
                              StaminaFor(static_cast<float>(EnergyBeam::BEAM.staminaCost))});
        Cond waveReady = All({Skilled(Skill::WAVE), KiFor(static_cast<float>(EnergyBeam::WAVE.kiCost)),
                              StaminaFor(static_cast<float>(EnergyBeam::WAVE.staminaCost)), waveCooldownOver});
        Cond dodgeReady, dodgeLeftConditions;
        Cond shadowKickConditions = All({Skilled(Skill::SHADOW_KICK), StaminaFor(ShadowKick<F>::STAMINA_COST),
                                         Combo({k.back, k.forward, k.attack}), shadowKickCooldownOver});
        Cond fangReadyToStart = All({Skilled(Skill::THOUSAND_FANG),
                                     StaminaFor(ThousandFangStance<F>::INITIAL_STAMINA_COST), thousandFangCooldownOver});
        Cond soulFistReady = All({Skilled(Skill::SOUL_FIST), StaminaFor(SoulFist<F>::STAMINA_DRAIN),
                                  Combo({k.forward, k.forward})});
        Cond wasSuperDashing = When([](F& f) { return f.intendedAnimation == MovingState<F>::SUPER_DASH_ANIM; });
        Cond notSuperFast = When([](F& f) { return f.movement != F::Move::SUPER_FAST; });
        Cond never = When([](F&) { return false; });
        Cond resetFangCounter = ResetFangCounter();
        // Set with the attack states, whose stamina costs they read.
        Cond gutBlenderReady, waveFist1Conditions;
        Cond fangStrikeWindow;
    };

    // The states of the machine, each one object whichever transitions lead to it.
    struct States {
        explicit States(StateGraph<F>& graph)
            : idle(graph.template Add<IdleState<F>>()),
              moving(graph.template Add<MovingState<F>>()),
              sliding(graph.template Add<SlidingState<F>>()),
              stance(graph.template Add<Stance<F>>()),
              aButtonTransitionState(graph.template Add<Stance<F>>()),
              doubleTapForwardTransitionState(graph.template Add<Stance<F>>()),
              block(graph.template Add<Block<F>>()),
              hurt(graph.template Add<HurtState<F>>()),
              struggle(graph.template Add<Struggle<F>>()),
              powerUp(graph.template Add<ManagePowerUp<F>>()),
              toggleAura(graph.template Add<ToggleAura<F>>()),
              dodgeForward(graph.template Add<Dodge<F>>(true)),
              dodgeLeft(graph.template Add<Dodge<F>>(false)),
              chargeBlast(graph.template Add<ChargeBlast<F>>()),
              fireBlast(graph.template Add<FireBlast<F>>()),
              chargeBeam(graph.template Add<ChargeBeam<F>>()),
              fireBeam(graph.template Add<FireBeam<F>>()),
              fireWave(graph.template Add<FireWave<F>>()),
              fireKiai(graph.template Add<Kiai<F>>()),
              shadowKick(graph.template Add<ShadowKick<F>>()),
              chargeGutBlender(graph.template Add<ChargeGutBlender<F>>()),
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
              fangReady(graph.template Add<AnimationState<F>>(Animation::ATK_THOUSANDFANGSTANCE)),
              thousandFang(graph.template Add<ThousandFangStance<F>>()),
              fangRecovery(graph.template Add<AnimationState<F>>(Animation::ATK_THOUSANDFANGSTANCE)),
              soulFist(graph.template Add<SoulFist<F>>()),
              revert(graph.template Add<Revert<F>>()) {}

        IdleState<F>& idle;
        MovingState<F>& moving;
        SlidingState<F>& sliding;
        Stance<F>& stance;
        Stance<F>& aButtonTransitionState;
        Stance<F>& doubleTapForwardTransitionState;
        Block<F>& block;
        HurtState<F>& hurt;
        Struggle<F>& struggle;
        ManagePowerUp<F>& powerUp;
        ToggleAura<F>& toggleAura;
        Dodge<F>& dodgeForward;
        Dodge<F>& dodgeLeft;
        ChargeBlast<F>& chargeBlast;
        FireBlast<F>& fireBlast;
        ChargeBeam<F>& chargeBeam;
        FireBeam<F>& fireBeam;
        FireWave<F>& fireWave;
        Kiai<F>& fireKiai;
        ShadowKick<F>& shadowKick;
        ChargeGutBlender<F>& chargeGutBlender;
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
        AnimationState<F>& fangReady;
        ThousandFangStance<F>& thousandFang;
        AnimationState<F>& fangRecovery;
        SoulFist<F>& soulFist;
        Revert<F>& revert;
    };

    CombatControls(StateGraph<F>& graph, CombatKeys keys, Cond dodgeRange)
        : s(graph), c(std::move(keys), std::move(dodgeRange)) {
        c.gutBlenderReady = All({StaminaFor(s.gutBlender.staminaCost), Skilled(Skill::GUT_BLENDER),
                                 c.gutBlenderCooldownOver});
        c.waveFist1Conditions = All({Skilled(Skill::WAVE_FIST), StaminaFor(s.waveFist1.staminaCost),
                                     Combo({c.k.forward, c.k.forward, c.k.attack}), c.waveFistCooldownOver});
        c.fangStrikeWindow = FangStrikeWindow(c.k.attack);
        Connect();
    }

    // S1 to S10; withoutAPress puts the never condition where attack pressed stands (S6).
    void AddStandardTransitions(State<F>& state, bool withoutAPress = false) const {
        state.MovesTo(s.fireKiai, c.kiaiConditions)
            .MovesTo(s.shadowKick, c.shadowKickConditions)
            .MovesTo(s.dodgeLeft, c.dodgeLeftConditions)
            .MovesTo(s.doubleTapForwardTransitionState, Combo({c.k.forward, c.k.forward}), c.notSuperFast)
            .MovesTo(s.waveFist1, c.waveFist1Conditions)
            .MovesTo(s.aButtonTransitionState, withoutAPress ? c.never : c.attackPressed)
            .MovesTo(s.hurt, c.hurtin)
            .MovesTo(s.struggle, c.struggleReady)
            .MovesTo(s.block, c.blockPressed)
            .MovesTo(s.chargeBlast, c.energyPressed, c.smallBlastConditions);
    }

    // T1 to T4.
    void AddStandardAttackTransitions(State<F>& state) const {
        state.MovesTo(s.hurt, c.hurtin)
            .MovesTo(s.block, c.blockPressed)
            .MovesTo(s.stance, c.animFinito)
            .MovesTo(s.struggle, c.struggleReady);
    }

    const States s;
    Conditions c;

private:
    // The flurry goes on while attack keeps being tapped: every press (and the first moments of the
    // state) moves the window on; 0.19 s without a press, or the state's own end, closes it.
    static Cond FangStrikeWindow(TapHandler::KeyGetter attack) {
        constexpr float START_GRACE = 0.1f;
        constexpr float GAP = 0.19f;
        auto lastPress = std::make_shared<float>(0.0f);
        return When([lastPress, attack = std::move(attack)](F& f) {
            const float now = Now();
            if (now < f.lastStateChangeTime + START_GRACE || TapHandler::IsButton(attack, KeyState::PRESS)) {
                *lastPress = now;
            }
            return f.IsCurrentStateDone() || now >= *lastPress + GAP;
        });
    }

    void Connect() {
        const Cond staminaForPunch1 = StaminaFor(s.punch1.staminaCost);

        AddStandardTransitions(s.idle);
        s.idle.MovesTo(s.moving, c.shouldMove);

        AddStandardTransitions(s.moving);
        s.moving.MovesTo(s.sliding, Not(c.shouldMove), c.wasSuperDashing).MovesTo(s.idle, Not(c.shouldMove));

        AddStandardTransitions(s.sliding);
        s.sliding.MovesTo(s.moving, c.shouldMove).MovesTo(s.stance, c.finished);

        AddStandardTransitions(s.stance);
        s.stance.MovesTo(s.moving, c.shouldMove);

        s.dodgeLeft.MovesTo(s.stance, c.finished);
        s.dodgeForward.MovesTo(s.stance, c.finished);

        s.doubleTapForwardTransitionState.MovesTo(s.waveFist1, c.waveFist1Conditions)
            .MovesTo(s.moving, Combo({c.k.forward, c.k.forward, c.k.forward}))
            .MovesTo(s.dodgeForward, c.dodgeReady, InState(0.1f))
            .MovesTo(s.moving, InState(0.1f));

        s.aButtonTransitionState.MovesTo(s.stance, Not(staminaForPunch1), Not(c.gutBlenderReady))
            .MovesTo(s.punch1, c.aUp, staminaForPunch1)
            .MovesTo(s.chargeGutBlender, InState(0.15f), c.gutBlenderReady)
            .MovesTo(s.punch1, InState(0.15f), Not(c.gutBlenderReady), staminaForPunch1);

        AddStandardAttackTransitions(s.punch1);
        s.punch1.MovesTo(s.punch2, c.attackPressed, c.finished, AtAnimTime(0.35f), StaminaFor(s.punch2.staminaCost));

        AddStandardAttackTransitions(s.punch2);
        s.punch2
            .MovesTo(s.overhead, c.attackPressed, c.finished, AtAnimTime(0.5f), Chance(50.0f),
                     StaminaFor(s.overhead.staminaCost))
            .MovesTo(s.kick, c.attackPressed, c.finished, AtAnimTime(0.5f), StaminaFor(s.kick.staminaCost))
            .MovesTo(s.fangReady, AtAnimTime(0.7f), c.fangReadyToStart);

        AddStandardAttackTransitions(s.overhead);
        AddStandardAttackTransitions(s.kick);
        AddStandardAttackTransitions(s.suckerPunch);
        // Once thrown, the counter kick plays to its end.
        s.counterKick.MovesTo(s.stance, c.animFinito);

        s.shadowKick.MovesTo(s.hurt, c.hurtin)
            .MovesTo(s.stance, c.finished)
            .MovesTo(s.stance, InState(ShadowKick<F>::MAX_DURATION));

        s.chargeGutBlender.MovesTo(s.hurt, c.hurtin)
            .MovesTo(s.suckerPunch, Not(c.finished), c.aUp)
            .MovesTo(s.gutBlender, c.finished, c.aUp);

        s.gutBlender.MovesTo(s.hurt, c.hurtin).MovesTo(s.struggle, c.struggleReady).MovesTo(s.stance, InState(0.8f));

        AddStandardAttackTransitions(s.waveFist1);
        s.waveFist1.MovesTo(s.waveFist2, c.attackPressed, c.finished, StaminaFor(s.waveFist2.staminaCost));
        AddStandardAttackTransitions(s.waveFist2);
        s.waveFist2.MovesTo(s.waveFist3, c.attackPressed, c.finished, StaminaFor(s.waveFist3.staminaCost));
        AddStandardAttackTransitions(s.waveFist3);

        const Cond fangCost = StaminaFor(ThousandFangStance<F>::INITIAL_STAMINA_COST);
        AddStandardTransitions(s.fangReady, true);
        s.fangReady.MovesTo(s.stance, InState(0.65f))
            .MovesTo(s.moving, c.shouldMove)
            .MovesTo(s.thousandFang, Combo({c.k.attack, c.k.attack}), fangCost, c.resetFangCounter);

        s.thousandFang.MovesTo(s.hurt, c.hurtin).MovesTo(s.fangRecovery, c.fangStrikeWindow);

        AddStandardTransitions(s.fangRecovery, true);
        s.fangRecovery.MovesTo(s.stance, InState(0.65f))
            .MovesTo(s.moving, c.shouldMove)
            .MovesTo(s.thousandFang, Combo({c.k.attack, c.k.attack}), fangCost, InState(0.27f));

        s.block.MovesTo(s.hurt, c.hurtin)
            .MovesTo(s.stance, c.bUp)
            .MovesTo(s.struggle, c.struggleReady)
            .MovesTo(s.counterKick, c.counterReady)
            .MovesTo(s.revert, Combo({c.k.back, c.k.back}))
            .MovesTo(s.toggleAura, Combo({c.k.back, c.k.forward}), Skilled(Skill::TOGGLE_AURA))
            .MovesTo(s.soulFist, c.soulFistReady)
            .MovesTo(s.powerUp, MovePressed(F::Move::FORWARD), Skilled(Skill::POWER_UP));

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
            .MovesTo(s.chargeBeam, InState(0.18f), c.beamReady);

        s.chargeBeam.MovesTo(s.hurt, c.hurtin)
            .MovesTo(s.fireBeam, c.xUp, c.beamCooldownOver)
            .MovesTo(s.stance, c.xUp)
            .MovesTo(s.fireWave, InState(0.4f), c.waveReady);

        s.fireBlast.MovesTo(s.stance, c.animFinito).MovesTo(s.hurt, c.hurtin);
        s.fireBeam.MovesTo(s.stance, c.finished).MovesTo(s.hurt, c.hurtin);
        s.fireWave.MovesTo(s.stance, c.finished).MovesTo(s.hurt, c.hurtin);
        s.fireKiai.MovesTo(s.hurt, c.hurtin).MovesTo(s.stance, c.animFinito);
        s.struggle.MovesTo(s.hurt, c.hurtin).MovesTo(s.counterKick, c.counterReady);
    }
};
