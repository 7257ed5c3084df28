// The enemy's machine: every move it fights with, the hub it decides in, and the ways between
// them, each list in the order it is tried; then the boss scenes, the victory over a dead player
// and the boss's pre-battle intro. Order is behaviour here: the first transition whose conditions
// all hold wins, and a transition's conditions stop at the first that fails, so a chance draws
// (and the fang counter resets) only when everything before it holds.
//
// Everything is made once, when the enemy starts: the ranges come from the camera's right-edge
// distance then, the block holds for one time drawn then, the speeches are the lines the text
// file has then, and the power-up gains half the base power then.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "combat/Enemy.h"
#include "combat/RainbowBossTransformation.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "fighters/EnergyBeam.h"
#include "fighters/EnergyBlast.h"
#include "fighters/Player.h"
#include "shell/CameraBoundaryPoint.h"
#include "statemachine/ConditionWords.h"
#include "statemachine/Dodge.h"
#include "statemachine/EnergyAttackStates.h"
#include "statemachine/GenericAttackState.h"
#include "statemachine/GutBlenderCharge.h"
#include "statemachine/Kiai.h"
#include "statemachine/KiaiConditions.h"
#include "statemachine/Laughing.h"
#include "statemachine/ManagePowerUp.h"
#include "statemachine/PlayAndSay.h"
#include "statemachine/PoseStates.h"
#include "statemachine/RevealPower.h"
#include "statemachine/ShadowKick.h"
#include "statemachine/Struggle.h"
#include "statemachine/ThousandFang.h"

namespace {

using E = Enemy;
using B = Enemy::BehaviourState;
using W = ConditionWords<E>;
using Cond = W::Cond;
using Skill = Character::Skill;
using Move = Character::Move;
using Attack = GenericAttackState<E>;

// The distance in space to the player; none without him.
bool PlayerWithin(const E& e, float range) {
    // Reads the player's true position at the moment of asking, unlike the conditions below that
    // use what the enemy has perceived. The edge counts as within: at a range of 20, a distance of
    // exactly 20 holds.
    const Player* player = Player::instance;
    return player &&
           engine::Vec3::Distance(e.transform().position(), player->transform().position()) <= range;
}

// Every state of the ordinary fight, each one object whichever transitions lead to it.
struct FightStates {
    // Every state is made in the graph and kept here by reference, so this struct can go at the
    // end of the build while the states live on in the graph handed to the machine. The attacks
    // that take an "unlimited" flag read it from the enemy now, so changing the flag later does
    // not rebuild them.
    FightStates(E::States& g, const E& e)
        : idle(g.Add<IdleState<E>>()),
          decide(g.Add<Stance<E>>()),
          hurtin(g.Add<HurtState<E>>()),
          struggle(g.Add<::Struggle<E>>()),
          counterKick(g.Adopt(Attack::CounterKick())),
          block(g.Add<Block<E>>()),
          idleBlock(g.Add<Block<E>>()),
          punch1(g.Adopt(Attack::Punch1())),
          punch2(g.Adopt(Attack::Punch2())),
          overhead(g.Adopt(Attack::Overhead())),
          kick(g.Adopt(Attack::Kick())),
          waveFist1(g.Adopt(Attack::WaveFist1(e.unlimitedWaveFist))),
          waveFist2(g.Adopt(Attack::WaveFist2(e.unlimitedWaveFist))),
          waveFist3(g.Adopt(Attack::WaveFist3(e.unlimitedWaveFist))),
          fangWindUp(g.Add<AnimationState<E>>(Animation::ATK_THOUSANDFANGSTANCE)),
          thousandFang(g.Add<ThousandFangStance<E>>()),
          fangRecover(g.Add<AnimationState<E>>(Animation::ATK_THOUSANDFANGSTANCE)),
          chargeGutBlender(g.Add<ChargeGutBlender<E>>()),
          gutBlender(g.Adopt(Attack::GutBlender(e.unlimitedGutBlender))),
          shadowKick(g.Add<ShadowKick<E>>()),
          chargeBlast(g.Add<ChargeBlast<E>>()),
          fireBlast(g.Add<FireBlast<E>>()),
          chargeBeam(g.Add<ChargeBeam<E>>()),
          fireBeam(g.Add<FireBeam<E>>()),
          fireWave(g.Add<FireWave<E>>()),
          kiaiCombo(g.Add<Kiai<E>>()),
          kiaiReflect(g.Add<Kiai<E>>()),
          kiaiReflectWait(g.Add<Stance<E>>()),
          dodgeAway(g.Add<Dodge<E>>(true)),
          dodgeToward(g.Add<Dodge<E>>(false)),
          comboDodge(g.Add<Dodge<E>>(false)),
          comboDodgeFollowUp(g.Add<Stance<E>>()),
          comboApproach(g.Add<MovingState<E>>(Move::FORWARD)),
          comboReached(g.Add<Stance<E>>()),
          inchForward(g.Add<MovingState<E>>(Move::FORWARD)),
          inchReached(g.Add<Stance<E>>()),
          inchPause(g.Add<Stance<E>>()),
          retreat(g.Add<MovingState<E>>(Move::BACK)),
          wait(g.Add<Stance<E>>()),
          pursuitIdle(g.Add<IdleState<E>>()),
          pursuit(g.Add<MovingState<E>>(Move::FAST)),
          pursuitDodge(g.Add<Dodge<E>>(false)),
          playerDown(g.Add<Stance<E>>()),
          recover(g.Add<Stance<E>>()) {}

    IdleState<E>& idle;
    // The hub. Attacks, dodges and movements return here, directly or through a pause, and
    // OnStateChanged compares against its address to know when a desire has been used up.
    Stance<E>& decide;
    HurtState<E>& hurtin;
    ::Struggle<E>& struggle;
    Attack& counterKick;
    Block<E>& block;
    // Separate from block because the way out differs: this one returns to idle when the hold runs
    // out, block returns to the hub.
    Block<E>& idleBlock;
    Attack& punch1;
    Attack& punch2;
    Attack& overhead;
    Attack& kick;
    Attack& waveFist1;
    Attack& waveFist2;
    Attack& waveFist3;
    AnimationState<E>& fangWindUp;
    ThousandFangStance<E>& thousandFang;
    // Plays the same animation as fangWindUp but needs its own object, since one leads into the
    // fangs and the other back to the hub.
    AnimationState<E>& fangRecover;
    ChargeGutBlender<E>& chargeGutBlender;
    Attack& gutBlender;
    ShadowKick<E>& shadowKick;
    ChargeBlast<E>& chargeBlast;
    FireBlast<E>& fireBlast;
    ChargeBeam<E>& chargeBeam;
    FireBeam<E>& fireBeam;
    FireWave<E>& fireWave;
    // The two kiai states differ in what follows: this one goes on to comboApproach, the
    // reflecting one returns to the hub.
    Kiai<E>& kiaiCombo;
    Kiai<E>& kiaiReflect;
    Stance<E>& kiaiReflectWait;
    Dodge<E>& dodgeAway;
    Dodge<E>& dodgeToward;
    // Dodges toward the player like dodgeToward, but ends in a follow-up attack instead of a fresh
    // decision.
    Dodge<E>& comboDodge;
    Stance<E>& comboDodgeFollowUp;
    MovingState<E>& comboApproach;
    Stance<E>& comboReached;
    MovingState<E>& inchForward;
    Stance<E>& inchReached;
    Stance<E>& inchPause;
    MovingState<E>& retreat;
    Stance<E>& wait;
    IdleState<E>& pursuitIdle;
    MovingState<E>& pursuit;
    Dodge<E>& pursuitDodge;
    Stance<E>& playerDown;
    Stance<E>& recover;
};

// The conditions several transitions share, each made once.
struct SharedConditions {
    // The states must exist first, because the wave fist and gut blender checks take their stamina
    // cost from the first blow's own state. Each "can" condition bundles skill, stamina and
    // cooldown, so a transition that uses it need add just the desire, the chance or the timing.
    SharedConditions(const FightStates& s, float pursuitRange, float blockHoldTime)
        : outOfPursuitRange(W::Not(W::Range(pursuitRange))),
          canWaveFist(W::All({W::Skilled(Skill::WAVE_FIST), W::StaminaFor(s.waveFist1.staminaCost),
                              W::CooldownOver(&Character::waveFistCooldownEndTime)})),
          canGutBlender(W::All({W::Skilled(Skill::GUT_BLENDER), W::StaminaFor(s.gutBlender.staminaCost),
                                W::CooldownOver(&Character::gutBlenderCooldownEndTime)})),
          canThousandFang(W::All({W::Skilled(Skill::THOUSAND_FANG),
                                  W::StaminaFor(ThousandFangStance<E>::INITIAL_STAMINA_COST),
                                  W::CooldownOver(&Character::thousandFangCooldownEndTime)})),
          canShadowKick(W::All({W::Skilled(Skill::SHADOW_KICK),
                                W::StaminaFor(static_cast<float>(ShadowKick<E>::STAMINA_COST)),
                                W::CooldownOver(&Character::shadowKickCooldownEndTime)})),
          blockHold(W::InState(blockHoldTime)) {}

    Cond isHurt = W::Hurting();
    Cond notHurt = W::HurtOver();
    Cond isStruggleReady = W::StruggleReady();
    Cond isCounterReady = W::CounterReady();
    Cond animFinito = W::AnimDone();
    Cond isStateFinished = W::StateDone();
    Cond outOfPursuitRange;
    Cond canWaveFist;
    Cond canGutBlender;
    Cond canThousandFang;
    Cond canShadowKick;
    // Counts from lastStateChangeTime, which OnStateChanged writes after each change of state. A
    // state entered at 10.0 with a reaction speed of 0.4 meets this from 10.4 on.
    Cond reactionTimePassed =
        W::When([](E& e) { return W::Now() >= e.lastStateChangeTime + e.currentReactionSpeed; });
    Cond inPunchRange = W::When([](E& e) { return PlayerWithin(e, e.punchRange); });
    // Uses the distance the enemy last knew, not the true one, so a combo can go on against a
    // player who has just slipped away, or stop although he has just come close.
    Cond perceivedInPunchRange = W::When([](E& e) { return e.punchRange >= e.knownPlayerState.distanceValue; });
    Cond isBoss = W::When([](E& e) { return e.isBoss; });
    // A missing player does not count as dead, so without one the hub does not start the victory
    // scene.
    Cond playerDead = W::When([](E&) { return Player::instance && Player::instance->isDead; });
    Cond blockHold;
};

// The default laugh over a beaten player: the word 26 times.
std::string DefaultLaugh() {
    std::string laugh;
    // The first word goes in without a leading space and the other 25 with one, which gives 2 + 25
    // * 3 = 77 characters and no space at either end.
    for (int i = 0; i < 26; ++i) laugh += i ? " HA" : "HA";
    return laugh;
}

}  // namespace

int Enemy::ChanceDraw() { return engine::Random::Range(1, 100); }

// Builds in a fixed order: ranges, states, shared conditions, transitions, and the machine last.
// Conditions take their ranges, costs and hold time by value as they are made, so a number set
// after its condition would have no effect on it.
void Enemy::CreateStateMachine() {
    const float e = CameraBoundaryPoint::rightEdgeDistance;
    engageRange = e + BEGIN_FIGHT_DISTANCE_OFF_SCREEN;
    pursuitRange = e + PURSUIT_DISTANCE_OFF_SCREEN;
    rapidPursuitRange = e + RAPID_PURSUIT_DISTANCE_OFF_SCREEN;

    auto graph = std::make_shared<States>();
    FightStates s(*graph, *this);
    // The one draw of the build, shared by both blocks; below its upper end.
    blockHoldTime = std::min(RandomRange(BLOCK_HOLD_MIN, BLOCK_HOLD_MAX), std::nextafter(BLOCK_HOLD_MAX, 0.0f));
    // Must come after blockHoldTime is drawn, since the condition is built from that value and
    // both blocks use it.
    const SharedConditions c(s, pursuitRange, blockHoldTime);

    // The enemy keeps plain pointers to the states that code outside the build needs to recognise
    // by address. They point into the graph, so they are good just as long as it lives.
    decide = &s.decide;
    hurtin = &s.hurtin;
    // Cleared first so that a state this build does not make is null and not a leftover from an
    // earlier graph. OnStateChanged and TakeAbsoluteDamage rely on null meaning "this enemy has no
    // such scene".
    powerUp = nullptr;
    revealPower = nullptr;
    rainbowBossTransform = nullptr;
    moveIntoRainbowTransformRange = nullptr;
    bossIntroLaughing = bossIntroWaitForPlayer = bossIntroWalkToPlayer = bossIntroDialogue = nullptr;
    powerUpDialogue = revealPowerDialogue = victoryWalkAway = nullptr;

    // The scenes' states the hub leads to.
    PowerUpConfig step;
    // The gain is a flat amount worked out from the base power, not from the current level: a base
    // of 1000 with a share of 0.5 adds 500.
    step.flatPowerGain = basePowerLevel * BOSS_POWER_UP_GAIN;
    step.animation = PowerUpConfig::HIGH_POWER_UP_ANIM;
    step.haaaText = "HAAAAA...";
    step.haaaColor = "#ffe27a";
    step.haaaSize = 30;
    step.haaaShake = 0.2f;
    step.rubbleSpeed = 0.5f;
    step.haSoundGetter = PowerUpConfig::VoiceField(&Voice::powerUp1);
    // The chain holds a single step, so the power-up is one stage long.
    auto& managePowerUp = graph->Add<ManagePowerUp<E>>(ManagePowerUp<E>::Chain{step});
    powerUp = &managePowerUp;
    revealPower = &graph->Add<RevealPower<E>>();
    rainbowBossTransform = &graph->Add<RainbowBossTransformation<E>>();
    moveIntoPowerUpRange = &graph->Add<MovingState<E>>(Move::FORWARD, true);
    moveIntoRevealPowerRange = &graph->Add<MovingState<E>>(Move::FORWARD, true);
    // Made for a rainbow boss alone. The transform state itself exists for every enemy, but
    // without this approach nothing leads to it.
    if (isRainbowBoss) moveIntoRainbowTransformRange = &graph->Add<MovingState<E>>(Move::FORWARD, true);

    const float punch1Cost = s.punch1.staminaCost;
    const float dodgeStamina = Dodge<E>::STAMINA_COST;
    const float dodgeKi = Dodge<E>::KI_COST;

    // A hit comes before engaging, so an idle enemy struck by a player in range goes to hurtin
    // first. Idle has its own block, which lets a far-off enemy guard itself without waking into
    // the hub.
    s.idle.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.decide, W::Range(engageRange))
        .MovesTo(s.idleBlock, W::Desire(B::BLOCK))
        .MovesTo(s.struggle, c.isStruggleReady);
    // Being hurt ends at the hub, so whatever the enemy does next is decided anew; a struggle can
    // still break in, but on a check where both hold the hub wins.
    s.hurtin.MovesTo(s.decide, c.notHurt).MovesTo(s.struggle, c.isStruggleReady);
    s.struggle.MovesTo(s.hurtin, c.isHurt).MovesTo(s.counterKick, c.isCounterReady);

    // The order sets the priorities: a dead player ends the fight before anything else, then
    // struggle, hurt and block, then distance, and the desired moves last. A boss out of pursuit
    // range gives chase while an ordinary enemy falls back to idle. A desire whose stamina, ki or
    // cooldown is not met opens no way out, so the enemy stays here until that changes or another
    // condition holds.
    s.decide.MovesTo(s.playerDown, c.playerDead)
        .MovesTo(s.struggle, c.isStruggleReady)
        .MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.block, W::Desire(B::BLOCK))
        .MovesTo(s.pursuitIdle, c.outOfPursuitRange, c.isBoss)
        .MovesTo(s.idle, c.outOfPursuitRange, W::Not(c.isBoss))
        .MovesTo(s.punch1, W::Desire(B::GENERIC_ATTACK), W::StaminaFor(punch1Cost))
        .MovesTo(s.waveFist1, W::Desire(B::WAVE_FIST), c.canWaveFist)
        .MovesTo(s.fangWindUp, W::Desire(B::THOUSAND_FANG), c.canThousandFang)
        .MovesTo(s.chargeGutBlender, W::Desire(B::GUT_BLENDER), c.canGutBlender)
        .MovesTo(s.shadowKick, W::Desire(B::SHADOW_KICK), c.canShadowKick)
        .MovesTo(s.chargeBlast, W::Desire(B::BLAST), W::KiFor(EnergyBlast::SMALL_BLAST_KI_COST),
                 W::StaminaFor(EnergyBlast::SMALL_BLAST_STAMINA_COST),
                 W::CooldownOver(&Character::blastCooldownEndTime))
        .MovesTo(s.chargeBeam, W::Desire(B::BEAM), W::KiFor(static_cast<float>(EnergyBeam::BEAM.kiCost)),
                 W::StaminaFor(static_cast<float>(EnergyBeam::BEAM.staminaCost)),
                 W::CooldownOver(&Character::beamCooldownEndTime))
        .MovesTo(s.fireWave, W::Desire(B::WAVE), W::KiFor(static_cast<float>(EnergyBeam::WAVE.kiCost)),
                 W::StaminaFor(static_cast<float>(EnergyBeam::WAVE.staminaCost)),
                 W::CooldownOver(&Character::waveCooldownEndTime))
        .MovesTo(s.dodgeAway, W::Desire(B::DODGE_AWAY), W::StaminaFor(dodgeStamina), W::KiFor(dodgeKi))
        .MovesTo(s.dodgeToward, W::Desire(B::DODGE_TOWARD), W::StaminaFor(dodgeStamina), W::KiFor(dodgeKi))
        .MovesTo(s.inchForward, W::Desire(B::INCH_FORWARD))
        .MovesTo(s.retreat, W::Desire(B::RETREAT))
        .MovesTo(s.wait, W::Desire(B::WAIT))
        .MovesTo(s.kiaiCombo, W::Desire(B::KIAI_COMBO), W::KiFor(KiaiBase::KI_COST))
        .MovesTo(s.kiaiReflect, W::Desire(B::KIAI_REFLECT_EARLY), W::KiFor(KiaiBase::KI_COST))
        .MovesTo(s.kiaiReflectWait, W::Desire(B::KIAI_REFLECT_PERFECT), W::KiFor(KiaiBase::KI_COST))
        .MovesTo(s.comboApproach, W::Desire(B::FORWARD_COMBO))
        .MovesTo(*moveIntoPowerUpRange, W::Desire(B::POWER_UP))
        .MovesTo(*moveIntoRevealPowerRange, W::Desire(B::REVEAL_POWER));
    // Guarded by the same flag that made the state; without the guard this would dereference a
    // null pointer.
    if (isRainbowBoss) s.decide.MovesTo(*moveIntoRainbowTransformRange, W::Desire(B::RAINBOW_TRANSFORM));

    // A wish to block goes through the hub, which has the block transition ahead of its distance
    // checks. The desire survives that step, because it is cleared on leaving the hub and not on
    // entering it.
    s.pursuitIdle.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.struggle, c.isStruggleReady)
        .MovesTo(s.decide, W::Range(engageRange))
        .MovesTo(s.decide, W::Desire(B::BLOCK))
        .MovesTo(s.pursuit, W::When([](E& en) { return !en.IsExhausted(); }));
    // Exhaustion sends the chase to pursuitIdle, which resumes it once the enemy has recovered.
    // Beyond the rapid range the chase turns into dodges toward the player; they ask for a flat 50
    // stamina here, not the dodge's own cost, and lead back through pursuitIdle.
    s.pursuit.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.struggle, c.isStruggleReady)
        .MovesTo(s.decide, W::Range(engageRange))
        .MovesTo(s.decide, W::Desire(B::BLOCK))
        .MovesTo(s.pursuitIdle, W::When([](E& en) { return en.IsExhausted(); }))
        .MovesTo(s.pursuitDodge, W::Not(W::PerceivedRange(rapidPursuitRange)), W::Skilled(Skill::DODGE),
                 W::StaminaFor(50), W::KiFor(dodgeKi));
    s.pursuitDodge.MovesTo(s.hurtin, c.isHurt).MovesTo(s.pursuitIdle, c.isStateFinished);

    // The chance is drawn when the animation ends and stamina allows, before the range is looked
    // at. The plain line to the hub follows at once, so a failed draw leaves the state on the same
    // check and is not rolled again the next frame. With stamina and the player near, about 80 in
    // 100 go on to punch2.
    s.punch1.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.punch2, c.animFinito, W::StaminaFor(s.punch2.staminaCost), W::Chance(80), c.perceivedInPunchRange)
        .MovesTo(s.decide, c.animFinito)
        .MovesTo(s.struggle, c.isStruggleReady);
    // The kick is tried after the overhead has failed, so its chance applies to what is left. With
    // stamina for both and the player near: 50 in 100 overhead, 80 percent of the other 50 makes
    // 40 kicks, and the last 10 go to the hub.
    s.punch2.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.overhead, c.animFinito, W::StaminaFor(s.overhead.staminaCost), W::Chance(50),
                 c.perceivedInPunchRange)
        .MovesTo(s.kick, c.animFinito, W::StaminaFor(s.kick.staminaCost), W::Chance(80), c.perceivedInPunchRange)
        .MovesTo(s.decide, c.animFinito)
        .MovesTo(s.struggle, c.isStruggleReady);
    for (Attack* last : {&s.overhead, &s.kick}) {
        last->MovesTo(s.hurtin, c.isHurt).MovesTo(s.decide, c.animFinito).MovesTo(s.struggle, c.isStruggleReady);
    }
    // Has no way to hurtin, so once begun the counter plays to its end; the hub deals with any
    // hurt afterwards.
    s.counterKick.MovesTo(s.decide, c.animFinito);
    // A hit that counts as hurting beats the counter, and the counter beats the end of the hold,
    // so a counter ready on the last moment of the block is still used.
    s.block.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.struggle, c.isStruggleReady)
        .MovesTo(s.counterKick, c.isCounterReady)
        .MovesTo(s.decide, c.blockHold);
    s.idleBlock.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.struggle, c.isStruggleReady)
        .MovesTo(s.counterKick, c.isCounterReady)
        .MovesTo(s.idle, c.blockHold);

    // Skill and cooldown are checked on the way in. From here each further blow needs nothing but
    // its own stamina, so a tired enemy stops after the first or second. There is no draw and no
    // range check: the chain goes on even if the player has moved off.
    s.waveFist1.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.waveFist2, c.animFinito, W::StaminaFor(s.waveFist2.staminaCost))
        .MovesTo(s.decide, c.animFinito);
    s.waveFist2.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.waveFist3, c.animFinito, W::StaminaFor(s.waveFist3.staminaCost))
        .MovesTo(s.decide, c.animFinito);
    s.waveFist3.MovesTo(s.hurtin, c.isHurt).MovesTo(s.decide, c.animFinito);

    s.fangWindUp.MovesTo(s.hurtin, c.isHurt).MovesTo(s.thousandFang, W::InState(0.44f), W::ResetFangCounter());
    // The fangs end through fangRecover when the state is done, when the player is perceived out
    // of reach after at least a second, or when an enemy with the unlimited form falls under 25
    // stamina. Hurt is tested last, so on a check where both hold the recovery wins over the
    // flinch.
    s.thousandFang.MovesTo(s.fangRecover, c.isStateFinished)
        .MovesTo(s.fangRecover, W::Not(c.perceivedInPunchRange), W::InState(1.0f))
        .MovesTo(s.fangRecover, W::When([](E& en) { return en.unlimitedThousandFang && en.stamina < 25; }))
        .MovesTo(s.hurtin, c.isHurt);
    // On a check where the 0.32 seconds are up and the enemy is hurt, it goes to the hub, which
    // passes it on to hurtin.
    s.fangRecover.MovesTo(s.decide, W::InState(0.32f)).MovesTo(s.hurtin, c.isHurt);

    s.chargeGutBlender.MovesTo(s.hurtin, c.isHurt).MovesTo(s.gutBlender, c.animFinito);
    // Ends by time, not by the animation, so the hub takes over 0.8 seconds after the blow begins.
    s.gutBlender.MovesTo(s.hurtin, c.isHurt).MovesTo(s.decide, W::InState(0.8f));
    // The time limit is a backstop: if the kick does not report itself done, the enemy still gets
    // back to the hub.
    s.shadowKick.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.decide, c.isStateFinished)
        .MovesTo(s.decide, W::InState(ShadowKick<E>::MAX_DURATION));

    s.chargeBlast.MovesTo(s.hurtin, c.isHurt).MovesTo(s.fireBlast, W::InState(0.18f));
    // A fired blast leads to wait and not to the hub, so unless it is hurt or struggles the enemy
    // stands for a second before it decides again. Beam and wave go straight to the hub.
    s.fireBlast.MovesTo(s.hurtin, c.isHurt).MovesTo(s.wait, c.animFinito);
    s.chargeBeam.MovesTo(s.hurtin, c.isHurt).MovesTo(s.fireBeam, W::InState(0.55f));
    s.fireBeam.MovesTo(s.hurtin, c.isHurt).MovesTo(s.decide, c.isStateFinished);
    s.fireWave.MovesTo(s.hurtin, c.isHurt).MovesTo(s.decide, c.isStateFinished);

    // The dodges have no way to hurtin, so they run to their end, and the hub then sees the hurt.
    s.dodgeAway.MovesTo(s.decide, c.isStateFinished);
    s.dodgeToward.MovesTo(s.decide, c.isStateFinished);
    const bool fangMaster = unlimitedThousandFang;
    // The options are tried in turn at the end of the dodge. For an enemy without the unlimited
    // forms but with both moves ready and 65 stamina, half go to the fangs, half of the rest (25
    // in 100) to the gut blender and the last 25 to the follow-up. A fang master needs 45 stamina
    // and does not depend on luck. The last line has no further condition, so the finished dodge
    // has somewhere to go.
    s.comboDodge
        .MovesTo(s.fangWindUp, c.isStateFinished, c.canThousandFang, W::StaminaFor(fangMaster ? 45.0f : 65.0f),
                 W::Chance(fangMaster ? 100.0f : 50.0f))
        .MovesTo(s.chargeGutBlender, c.isStateFinished, c.canGutBlender, W::Chance(unlimitedGutBlender ? 90.0f : 50.0f))
        .MovesTo(s.comboDodgeFollowUp, c.isStateFinished);
    s.comboDodgeFollowUp.MovesTo(s.punch1, W::InState(0.32f), W::StaminaFor(punch1Cost));

    // Closes in by small steps: 0.25 seconds forward, a 0.15 second pause, then a new decision.
    // Reaching punch range ends the step early and waits out the reaction time instead of the
    // pause.
    s.inchForward.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.struggle, c.isStruggleReady)
        .MovesTo(s.inchReached, c.inPunchRange)
        .MovesTo(s.inchPause, W::InState(0.25f));
    s.inchReached.MovesTo(s.hurtin, c.isHurt).MovesTo(s.struggle, c.isStruggleReady).MovesTo(s.decide, c.reactionTimePassed);
    s.inchPause.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.struggle, c.isStruggleReady)
        .MovesTo(s.decide, W::InState(0.15f));
    // Backs off until the player is perceived farther than 70 away, but for 1.2 seconds at most,
    // so an enemy that cannot gain distance does not retreat for ever.
    s.retreat.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.struggle, c.isStruggleReady)
        .MovesTo(s.decide, W::Not(W::PerceivedRange(70)))
        .MovesTo(s.decide, W::InState(1.2f));
    s.wait.MovesTo(s.hurtin, c.isHurt).MovesTo(s.struggle, c.isStruggleReady).MovesTo(s.decide, W::InState(1.0f));
    s.kiaiCombo.MovesTo(s.hurtin, c.isHurt).MovesTo(s.struggle, c.isStruggleReady).MovesTo(s.comboApproach, c.animFinito);
    s.kiaiReflect.MovesTo(s.hurtin, c.isHurt).MovesTo(s.struggle, c.isStruggleReady).MovesTo(s.decide, c.animFinito);
    // Waits up to two seconds for an enemy blast to come into kiai range, and gives up to the hub
    // if none does. Ki is checked at the hub before entering, not again when the blast arrives.
    s.kiaiReflectWait.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.struggle, c.isStruggleReady)
        .MovesTo(s.kiaiReflect, W::Make<IsEnemyBlastInMyKiaiRange<E>>())
        .MovesTo(s.decide, W::InState(2.0f));
    // Shadow kick and wave fist have no range condition here, so one that is ready is used on the
    // first check, from wherever the enemy stands. Otherwise it walks until it can dodge in or is
    // in punch range, and gives up after 2.5 seconds.
    s.comboApproach.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.struggle, c.isStruggleReady)
        .MovesTo(s.shadowKick, c.canShadowKick)
        .MovesTo(s.waveFist1, c.canWaveFist)
        .MovesTo(s.comboDodge, W::Skilled(Skill::DODGE), W::StaminaFor(dodgeStamina), W::KiFor(dodgeKi),
                 W::PerceivedRange(Dodge<E>::DODGE_DISTANCE + 16.5f))
        .MovesTo(s.comboReached, c.inPunchRange)
        .MovesTo(s.decide, W::InState(2.5f));
    // The attacks wait for the reaction time, strongest demand first: the fangs want 60 stamina,
    // the punch just its own cost. The way back to the hub does not wait, so an enemy too tired to
    // punch leaves at once.
    s.comboReached.MovesTo(s.hurtin, c.isHurt)
        .MovesTo(s.struggle, c.isStruggleReady)
        .MovesTo(s.fangWindUp, c.reactionTimePassed, W::StaminaFor(60), c.canThousandFang)
        .MovesTo(s.chargeGutBlender, c.reactionTimePassed, c.canGutBlender)
        .MovesTo(s.punch1, c.reactionTimePassed, W::StaminaFor(punch1Cost))
        .MovesTo(s.decide, W::Not(W::StaminaFor(punch1Cost)));

    // --- The scenes.
    s.recover.MovesTo(s.hurtin, c.isHurt).MovesTo(s.struggle, c.isStruggleReady).MovesTo(s.decide, W::InState(1.8f));

    const Lang& lang = Lang::GetInstance();
    // Returns the lines under the enemy's prefix plus a suffix, so a prefix of "X_" looks up
    // "X_VICTORY". It captures by reference and is meant for use within this build.
    const auto speech = [&](const std::string& suffix) { return lang.GetStrings(dialogueFile, messagePrefix + suffix); };
    std::vector<std::string> victoryLines;
    // Without a prefix no speech is looked up: the scenes start without words and the victory
    // falls back on the laugh.
    if (!messagePrefix.empty()) {
        if (HasSkill(Skill::POWER_UP)) {
            // The dialogue state is made if there are lines to say. Otherwise its pointer stays
            // null, and the approach below leads straight to the scene.
            if (auto lines = speech("POWER_UP"); !lines.empty()) {
                powerUpDialogue = &graph->Add<PlayAndSay<E>>(Animation::POINT, Animation::STANCE, std::nullopt, 2.0f,
                                                             0.0f, std::move(lines));
            }
        }
        if (HasSkill(Skill::HIDE_POWER)) {
            if (auto lines = speech("REVEAL_POWER"); !lines.empty()) {
                revealPowerDialogue = &graph->Add<PlayAndSay<E>>(Animation::POINT, Animation::STANCE, std::nullopt,
                                                                 2.0f, 0.0f, std::move(lines));
            }
        }
        victoryLines = speech("VICTORY");
    }
    if (victoryLines.empty()) victoryLines = {DefaultLaugh()};
    auto& victory = graph->Add<PlayAndSay<E>>(Laughing<E>::ANIM, std::move(victoryLines), true);

    if (powerUpDialogue) powerUpDialogue->MovesTo(*powerUp, c.isStateFinished);
    if (revealPowerDialogue) revealPowerDialogue->MovesTo(*revealPower, c.isStateFinished);

    // Settles the enemy just inside the band before the scene begins. With a band of 65, one
    // standing at 50 backs off until it is past 65, turns forward again, and starts the scene
    // between 64 and 65. The back-off test comes first, so an enemy already too close does not
    // start the scene where it stands. The power-up's approach is recognised by address and backs
    // off faster.
    const auto approach = [&](MovingState<E>& into, State<E>& scene, float band) {
        auto& backOff = graph->Add<MovingState<E>>(&into == moveIntoPowerUpRange ? Move::BACK_FAST : Move::BACK, true);
        into.MovesTo(backOff, W::Range(band - 1)).MovesTo(scene, W::InState(0.01f), W::Range(band));
        backOff.MovesTo(into, W::Not(W::Range(band)));
    };
    approach(*moveIntoPowerUpRange, powerUpDialogue ? *powerUpDialogue : *powerUp, 65);
    powerUp->MovesTo(s.recover, c.isStateFinished);
    approach(*moveIntoRevealPowerRange, revealPowerDialogue ? *revealPowerDialogue : *revealPower, 45);
    revealPower->MovesTo(s.recover, c.isStateFinished);
    if (isRainbowBoss) {
        approach(*moveIntoRainbowTransformRange, *rainbowBossTransform, 65);
        rainbowBossTransform->MovesTo(s.recover, c.isStateFinished);
    }

    auto& victoryApproach = graph->Add<MovingState<E>>(Move::FORWARD, true);
    auto& walkAway = graph->Add<MovingState<E>>(Move::BACK, true);
    victoryWalkAway = &walkAway;
    const Cond afterASecond = W::InState(1.0f);
    // Beyond 47 the enemy walks up and stops at 44; the gap of 3 keeps it from pacing back and
    // forth on one boundary. Each entry here waits a full second, so after walking it stands a
    // moment before it speaks.
    s.playerDown.MovesTo(victoryApproach, W::Not(W::Range(47)), afterASecond).MovesTo(victory, afterASecond);
    victoryApproach.MovesTo(s.playerDown, W::Range(44));
    // The walk away has no transitions, so it is the last state of the fight. OnStateChanged
    // refills the enemy's stamina as it begins.
    victory.MovesTo(walkAway, c.isStateFinished);

    State<E>* initial = &s.idle;
    if (!preBattleMessages.empty()) {
        auto lines = lang.GetStrings(dialogueFile, preBattleMessages);
        engine::Log::Info("Setting up pre-battle messages for boss. Messages found: " + std::to_string(lines.size()) +
                          " -- key was " + preBattleMessages);
        // A key that finds no lines leaves the intro pointers null and the enemy starting in idle,
        // like one without an intro.
        if (!lines.empty()) {
            bossIntroLaughing = &graph->Add<Laughing<E>>();
            bossIntroDialogue = &graph->Add<PlayAndSay<E>>(Animation::POINT, Animation::STANCE, std::nullopt, 1.2f,
                                                           0.0f, std::move(lines));
            bossIntroWalkToPlayer = &graph->Add<MovingState<E>>(Move::FORWARD);
            bossIntroWaitForPlayer = &graph->Add<IdleState<E>>();
            // The laugh is the first part of the intro that a hit can interrupt; left alone it
            // passes into recover after 1.8 seconds.
            bossIntroLaughing->MovesTo(s.recover, W::InState(1.8f)).MovesTo(s.hurtin, c.isHurt);
            bossIntroDialogue->MovesTo(*bossIntroLaughing, c.isStateFinished);
            bossIntroWalkToPlayer->MovesTo(*bossIntroDialogue, W::Range(77));
            // The boss stands until the player is within 140, walks up to 77 and then speaks.
            bossIntroWaitForPlayer->MovesTo(*bossIntroWalkToPlayer, W::Range(140));
            initial = bossIntroWaitForPlayer;
        }
    }
    // Comes last, once every transition is set and the starting state is known. The machine takes
    // over the graph, and with it the states the enemy's pointers refer to.
    fsm = std::make_shared<Machine>(*this, *initial, std::move(graph));
}
