// The enemy's decisions: what it perceives of the player, the story's overrides, and its three
// styles (two dice tables and the cunning tree). They only write desiredBehaviour; the machine
// carries it out.
#include <array>
#include <cmath>
#include <vector>

#include "combat/Enemy.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "fighters/EnergyBeam.h"
#include "fighters/EnergyBlast.h"
#include "fighters/Player.h"
#include "shell/Game.h"
#include "shell/Menu.h"
#include "statemachine/Dodge.h"
#include "statemachine/GenericAttackState.h"
#include "statemachine/GenericAttackState_Presets.h"
#include "statemachine/KiaiBase.h"
#include "statemachine/ShadowKick.h"

namespace {

using B = Enemy::BehaviourState;
using D = Enemy::Distance;
using S = Enemy::StatState;
using A = Enemy::PlayerAction;
using Skill = Character::Skill;

// Both bounds are inclusive: a player 16 units away is CLOSE, one 55 away is MEDIUM, and beyond
// that he is FAR.
constexpr float CLOSE_DISTANCE = 16;
constexpr float MEDIUM_DISTANCE = 55;
// Wounded: at most this share of the maximum health.
constexpr double WOUNDED_SHARE = 0.55;
constexpr float RANDOMISATION_INTERVAL = 5;
constexpr float BASE_PUNCH_RANGE = 14.5f;
constexpr float PUNCH_RANGE_SPREAD = 7;
// A percentage, used by the two dice tables; the cunning tree has its own dodge thresholds.
constexpr float DODGE_CHANCE = 20;
// Stamina the thousand fang needs to be worth starting.
constexpr float THOUSAND_FANG_STAMINA = 60;
constexpr float MASTER_THOUSAND_FANG_STAMINA = 30;

// The fixed lists a uniform choice is made from.
constexpr std::array FORWARD_INCH_WAIT{B::FORWARD_COMBO, B::INCH_FORWARD, B::WAIT};
// This list serves fighters with a ranged skill; the next one, for those without, swaps the wait
// for a rush forward.
constexpr std::array BLOCK_INCH_WAIT{B::BLOCK, B::INCH_FORWARD, B::WAIT};
constexpr std::array BLOCK_INCH_FORWARD{B::BLOCK, B::INCH_FORWARD, B::FORWARD_COMBO};
constexpr std::array FORWARD_WAIT_BLOCK{B::FORWARD_COMBO, B::WAIT, B::BLOCK};
// This list and the next two hold the same three intentions in different orders. The odds are
// equal, one in three, but the order decides which draw gives which intention.
constexpr std::array RETREAT_ATTACK_BLOCK{B::RETREAT, B::GENERIC_ATTACK, B::BLOCK};
constexpr std::array BLOCK_RETREAT_ATTACK{B::BLOCK, B::RETREAT, B::GENERIC_ATTACK};
constexpr std::array RETREAT_BLOCK_ATTACK{B::RETREAT, B::BLOCK, B::GENERIC_ATTACK};
constexpr std::array RETREAT_BLOCK{B::RETREAT, B::BLOCK};
constexpr std::array BLOCK_FORWARD{B::BLOCK, B::FORWARD_COMBO};
constexpr std::array BLOCK_RETREAT{B::BLOCK, B::RETREAT};
constexpr std::array ATTACK_BLOCK{B::GENERIC_ATTACK, B::BLOCK};

bool Contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

float Now() { return static_cast<float>(engine::Time::time()); }

// The techniques and specials the enemy knows, in their fixed order.
std::vector<B> Techniques(const Enemy& enemy) {
    // Looks at known skills alone, not at stamina, ki or cooldowns. The list may be empty, and
    // RandomBehaviour then answers NONE unless the caller tests for it first.
    std::vector<B> list;
    if (enemy.HasSkill(Skill::GUT_BLENDER)) list.push_back(B::GUT_BLENDER);
    if (enemy.HasSkill(Skill::THOUSAND_FANG)) list.push_back(B::THOUSAND_FANG);
    if (enemy.HasSkill(Skill::WAVE_FIST)) list.push_back(B::WAVE_FIST);
    if (enemy.HasSkill(Skill::KIAI)) list.push_back(B::KIAI_COMBO);
    return list;
}
std::vector<B> Specials(const Enemy& enemy) {
    // WAVE_FIST stands in this list as well as among the techniques, so a fighter who knows it can
    // draw it from either band of the dice tables.
    std::vector<B> list;
    if (enemy.HasSkill(Skill::BLAST)) list.push_back(B::BLAST);
    if (enemy.HasSkill(Skill::BEAM)) list.push_back(B::BEAM);
    if (enemy.HasSkill(Skill::WAVE)) list.push_back(B::WAVE);
    if (enemy.HasSkill(Skill::SHADOW_KICK)) list.push_back(B::SHADOW_KICK);
    if (enemy.HasSkill(Skill::WAVE_FIST)) list.push_back(B::WAVE_FIST);
    return list;
}

float WaveFistCost(bool unlimited) {
    // Both costs are read from the preset moves on the first call and then kept for the whole run,
    // shared between enemies. Later changes to a preset's cost would not show here.
    static const float costs[2] = {GenericAttackState<Enemy>::WaveFist1(false)->staminaCost,
                                   GenericAttackState<Enemy>::WaveFist1(true)->staminaCost};
    return costs[unlimited ? 1 : 0];
}
float GutBlenderCost(bool unlimited) {
    static const float costs[2] = {GenericAttackState<Enemy>::GutBlender(false)->staminaCost,
                                   GenericAttackState<Enemy>::GutBlender(true)->staminaCost};
    return costs[unlimited ? 1 : 0];
}

}  // namespace

// Sorts a gauge into four bands by its share of the maximum, lower bounds included: 80 of 100 is
// HIGH, 45 is MEDIUM, 44 is LOW and 24 is CRITICAL. The bands serve the player's gauges and the
// enemy's own alike.
Enemy::StatState Enemy::GetStatState(float current, float max) {
    const float ratio = current / max;
    if (ratio >= 0.8f) return S::HIGH;
    if (ratio >= 0.45f) return S::MEDIUM;
    if (ratio >= 0.25f) return S::LOW;
    return S::CRITICAL;
}

// Builds a new snapshot and stores it whole at the end, so nothing from the previous look
// survives, not even the action.
void Enemy::UpdateKnownPlayerState() {
    PlayerState seen;
    const Player* player = Player::instance;
    if (!player) {
        // Nobody to see: far away and fresh, doing nothing.
        seen.distance = D::FAR;
        seen.health = seen.stamina = S::HIGH;
        // An infinite distance fails a test for being within some finite range, so a missing
        // player does not count as near.
        seen.distanceValue = INFINITY;
        knownPlayerState = seen;
        return;
    }
    // Distance is measured in the x-y plane; a difference in depth does not count.
    const engine::Vec3 mine = transform().position();
    const engine::Vec3 theirs = player->transform().position();
    seen.distanceValue = std::hypot(theirs.x - mine.x, theirs.y - mine.y);
    seen.distance = seen.distanceValue <= CLOSE_DISTANCE ? D::CLOSE
                    : seen.distanceValue <= MEDIUM_DISTANCE ? D::MEDIUM
                                                            : D::FAR;
    seen.health = GetStatState(player->health, player->maxHealth);
    seen.stamina = GetStatState(player->stamina, player->maxStamina);
    // The action is read from the name of the player's state, so renaming a state can change what
    // enemies perceive. The order of the tests matters, since the first matching part decides; a
    // name that matches none leaves NONE.
    const std::string name = player->GetStateName();
    if (Contains(name, "Block")) {
        seen.action = A::BLOCKING;
    } else if (Contains(name, "GenericAttack") || Contains(name, "ShadowKick")) {
        seen.action = A::ATTACKING;
    } else if (Contains(name, "ChargeGutBlender")) {
        // Must be tested before the plain "Charge" below, which this name contains too; otherwise
        // a melee charge would pass for a ranged one.
        seen.action = A::CHARGING_MELEE;
    } else if (Contains(name, "Charge") || Contains(name, "Fire")) {
        seen.action = A::CHARGING_RANGED;
    } else if (Contains(name, "PoweringUp")) {
        seen.action = A::POWERING_UP;
    }
    knownPlayerState = seen;
}

// The top end is excluded, giving 0 to 99. So `Roll() > 70` succeeds on 71 to 99, 29 times in 100,
// while `Roll() < 71` succeeds 71 times in 100.
int Enemy::Roll() { return engine::Random::Range(0, 100); }
bool Enemy::ChanceOf(float percent) { return Game::Chance(percent); }
float Enemy::RandomRange(float min, float max) { return engine::Random::Range(min, max); }

// Weights are relative and need not add up to 100. With 10, 6, 4 and 2 the total is 22; a draw of
// 12 passes the first sum, 10, and stops at the second, 16, so the second state is chosen. An
// empty list gives NONE.
Enemy::BehaviourState Enemy::WeightedBehaviour(std::span<const BehaviourState> states, std::span<const float> weights) {
    if (states.empty()) return B::NONE;
    float total = 0;
    for (float w : weights) total += w;
    const float r = RandomRange(0, total);
    float sum = 0;
    for (std::size_t i = 0; i < states.size() && i < weights.size(); ++i) {
        sum += weights[i];
        if (sum >= r) return states[i];
    }
    return states.back();
}

// These overloads pair states and weights in local arrays and pass views of them on; the views
// need to last no longer than the call.
Enemy::BehaviourState Enemy::WeightedBehaviour(B s1, float w1, B s2, float w2) {
    const B states[] = {s1, s2};
    const float weights[] = {w1, w2};
    return WeightedBehaviour(states, weights);
}
Enemy::BehaviourState Enemy::WeightedBehaviour(B s1, float w1, B s2, float w2, B s3, float w3) {
    const B states[] = {s1, s2, s3};
    const float weights[] = {w1, w2, w3};
    return WeightedBehaviour(states, weights);
}
Enemy::BehaviourState Enemy::WeightedBehaviour(B s1, float w1, B s2, float w2, B s3, float w3, B s4, float w4) {
    const B states[] = {s1, s2, s3, s4};
    const float weights[] = {w1, w2, w3, w4};
    return WeightedBehaviour(states, weights);
}
Enemy::BehaviourState Enemy::WeightedBehaviour(B s1, float w1, B s2, float w2, B s3, float w3, B s4, float w4, B s5,
                                               float w5) {
    const B states[] = {s1, s2, s3, s4, s5};
    const float weights[] = {w1, w2, w3, w4, w5};
    return WeightedBehaviour(states, weights);
}

// A uniform pick: the draw is cut down to a whole index, so with three states 1.9 gives index 1.
// An empty list gives NONE, which leaves the machine waiting for the next reaction.
Enemy::BehaviourState Enemy::RandomBehaviour(std::span<const BehaviourState> states) {
    if (states.empty()) return B::NONE;
    const int last = static_cast<int>(states.size()) - 1;
    // A draw that lands on the top end of the range stays on the list.
    const int i = std::min(last, static_cast<int>(RandomRange(0, static_cast<float>(states.size()))));
    // The lower clamp keeps the index valid even if an overridden RandomRange returns a negative
    // number.
    return states[static_cast<std::size_t>(std::max(0, i))];
}

void Enemy::UpdateReactionSpeed() {
    // The starting bounds equal those of FAST, so a value outside the named speeds reacts like
    // FAST.
    float low = 0.12f, high = 0.35f;
    switch (reactionSpeed) {
        case ReactionSpeed::LIGHTNING: low = 0.05f; high = 0.18f; break;
        case ReactionSpeed::FAST: low = 0.12f; high = 0.35f; break;
        case ReactionSpeed::SLOW: low = 0.2f; high = 0.45f; break;
        case ReactionSpeed::SLUG: low = 0.3f; high = 0.7f; break;
    }
    // The reaction loop reads this when it begins a wait, so a redraw takes effect from the next
    // wait and does not shorten the current one.
    currentReactionSpeed = RandomRange(low, high);
}

// Gives a reach between 14.5 and 21.5, so the longest punches reach beyond the CLOSE distance of
// 16.
void Enemy::UpdatePunchRange() { punchRange = BASE_PUNCH_RANGE + RandomRange(0, PUNCH_RANGE_SPREAD); }

// Picks the scene intention for an enemy at 55% health or less. The tests run in rising priority,
// since a later match overwrites an earlier one. With the power above its base none of them
// matches and the enemy's own style decides.
Enemy::BehaviourState Enemy::StoryOverride() const {
    const bool wounded = static_cast<double>(health) <= WOUNDED_SHARE * static_cast<double>(maxHealth);
    if (!wounded) return B::NONE;
    B chosen = B::NONE;
    // Hidden means that the current power is below the base power, as with a fighter holding it
    // back.
    const bool hidden = powerLevel < basePowerLevel;
    if (hidden && HasSkill(Skill::HIDE_POWER)) chosen = B::REVEAL_POWER;
    // Needs exact equality, so once the power has risen above the base this intention is no longer
    // chosen.
    if (powerLevel == basePowerLevel && HasSkill(Skill::POWER_UP)) chosen = B::POWER_UP;
    // Comes last so that a rainbow boss who also has HIDE_POWER transforms instead of merely
    // revealing his power.
    if (hidden && isRainbowBoss) chosen = B::RAINBOW_TRANSFORM;
    return chosen;
}

// Perception comes first because the styles read knownPlayerState. The intention is worked out
// anew on each pass, replacing one the machine has not yet taken up.
void Enemy::React() {
    UpdateKnownPlayerState();
    desiredBehaviour = StoryOverride();
    if (Menu::IsOpen()) {
        // An open menu outranks even a due scene. Nothing is lost by that: StoryOverride runs
        // again on the next pass and finds the scene still due if its conditions hold.
        desiredBehaviour = B::WAIT;
    } else if (desiredBehaviour == B::NONE) {
        switch (aiType) {
            case AiType::AGGRESSIVE: desiredBehaviour = DetermineAggressiveBehaviour(); break;
            case AiType::CUNNING: desiredBehaviour = DetermineCunningBehaviour(); break;
            case AiType::DUMB: desiredBehaviour = DetermineDumbBehaviour(); break;
        }
    }
}

// Draws the pace and reach before the first decision, so that it does not run on the field
// defaults. The loop ends when it wakes to find the enemy inactive or disabled.
engine::Routine Enemy::DoReaction() {
    UpdateReactionSpeed();
    UpdatePunchRange();
    while (isActiveAndEnabled()) {
        React();
        co_await engine::Seconds(currentReactionSpeed);
    }
}

// Runs beside the reaction loop and shares currentReactionSpeed and punchRange with it. It redraws
// at once and then after each interval, so an enemy's tempo varies during a fight.
engine::Routine Enemy::DoRandomisation() {
    while (isActiveAndEnabled()) {
        UpdateReactionSpeed();
        UpdatePunchRange();
        co_await engine::Seconds(RANDOMISATION_INTERVAL);
    }
}

// One roll is compared with rising upper bounds, so a band's share is the gap between its bounds.
// Up close: 12% backing off, 16% block, 40% attack, 8% techniques, 4% specials and 20% wait.
Enemy::BehaviourState Enemy::DetermineDumbBehaviour() {
    const int roll = Roll();
    // The dodge chance is drawn just for fighters with the skill; others retreat without using up
    // a draw. Stamina and ki are not looked at here.
    const auto dodgeOrRetreat = [this] { return HasSkill(Skill::DODGE) && ChanceOf(DODGE_CHANCE) ? B::DODGE_AWAY : B::RETREAT; };
    const std::vector<B> techniques = Techniques(*this);
    const std::vector<B> specials = Specials(*this);
    if (knownPlayerState.distance == D::CLOSE) {
        if (roll <= 11) return dodgeOrRetreat();
        if (roll <= 27) return B::BLOCK;
        if (roll <= 67) return B::GENERIC_ATTACK;
        // Without a technique this gives NONE, as does the next line without a special: the enemy
        // stands undecided until its next reaction.
        if (roll <= 75) return RandomBehaviour(techniques);
        if (roll <= 79) return RandomBehaviour(specials);
        return B::WAIT;
    }
    // Medium and far share this table: 30% advance, split evenly between inching and rushing, 15%
    // backing off, 20% block, 15% skills, 7% attack and 13% wait.
    if (roll <= 29) return ChanceOf(50) ? B::INCH_FORWARD : B::FORWARD_COMBO;
    if (roll <= 44) return dodgeOrRetreat();
    if (roll <= 64) return B::BLOCK;
    if (roll <= 79) {
        // Nine times in ten a known special is preferred. The remaining tenth, and fighters
        // without specials, go on to the techniques, or inch forward if they know none.
        if (!specials.empty() && ChanceOf(90)) return RandomBehaviour(specials);
        return techniques.empty() ? B::INCH_FORWARD : RandomBehaviour(techniques);
    }
    if (roll <= 86) return B::GENERIC_ATTACK;
    return B::WAIT;
}

// Works like the dumb table with the weight moved to offence. Up close: 3% backing off, 9% block,
// 40% attack, 28% techniques, 15% specials and 5% wait. Without techniques their share goes to the
// plain attack, making it 68%.
Enemy::BehaviourState Enemy::DetermineAggressiveBehaviour() {
    const int roll = Roll();
    const auto dodgeOrRetreat = [this] { return HasSkill(Skill::DODGE) && ChanceOf(DODGE_CHANCE) ? B::DODGE_AWAY : B::RETREAT; };
    const std::vector<B> techniques = Techniques(*this);
    const std::vector<B> specials = Specials(*this);
    if (knownPlayerState.distance == D::CLOSE) {
        if (roll <= 2) return dodgeOrRetreat();
        if (roll <= 11) return B::BLOCK;
        if (roll <= 51) return B::GENERIC_ATTACK;
        if (roll <= 79) return techniques.empty() ? B::GENERIC_ATTACK : RandomBehaviour(techniques);
        if (roll <= 94) return RandomBehaviour(specials);
        return B::WAIT;
    }
    // At medium and far range 60% goes to closing in: 35% inching and 25% rushing. Then come 5%
    // retreat, 8% block, 19% specials, 4% attack, 2% techniques and 2% wait; empty skill lists
    // turn into more rushing.
    if (roll <= 34) return B::INCH_FORWARD;
    if (roll <= 59) return B::FORWARD_COMBO;
    if (roll <= 64) return B::RETREAT;
    if (roll <= 72) return B::BLOCK;
    if (roll <= 91) return specials.empty() ? B::FORWARD_COMBO : RandomBehaviour(specials);
    if (roll <= 95) return B::GENERIC_ATTACK;
    if (roll <= 97) return techniques.empty() ? B::FORWARD_COMBO : RandomBehaviour(techniques);
    return B::WAIT;
}

// A decision tree in which the first matching branch returns. After the two urgent cases it splits
// by the enemy's own stamina, then by distance, then by the player's condition and action. Order
// is priority, so moving a test changes the odds of those after it.
Enemy::BehaviourState Enemy::DetermineCunningBehaviour() {
    const float now = Now();
    const S H = GetStatState(health, maxHealth);
    const S St = GetStatState(stamina, maxStamina);
    const S K = GetStatState(ki, maxKi);
    const PlayerState& P = knownPlayerState;
    // Asks which skills are known, not whether they can be used now. It sets the temperament: a
    // ranged fighter keeps his distance even while his shots are cooling down. The shadow kick
    // counts as ranged.
    const bool hasRanged =
        HasSkill(Skill::BLAST) || HasSkill(Skill::BEAM) || HasSkill(Skill::WAVE) || HasSkill(Skill::SHADOW_KICK);
    const bool canKiai = HasSkill(Skill::KIAI) && ki >= KiaiBase::KI_COST;
    // The `can` flags join skill, cost and, where the move has one, cooldown, so the tree does not
    // pick a move the enemy cannot pay for at this moment. The dice tables make no such check.
    const bool canBlast = HasSkill(Skill::BLAST) && ki >= EnergyBlast::SMALL_BLAST_KI_COST &&
                          stamina >= EnergyBlast::SMALL_BLAST_STAMINA_COST && blastCooldownEndTime <= now;
    const bool canBeam = HasSkill(Skill::BEAM) && ki >= EnergyBeam::BEAM.kiCost && stamina >= EnergyBeam::BEAM.staminaCost &&
                         beamCooldownEndTime <= now;
    const bool canWave = HasSkill(Skill::WAVE) && ki >= EnergyBeam::WAVE.kiCost && stamina >= EnergyBeam::WAVE.staminaCost &&
                         waveCooldownEndTime <= now;
    const bool canWaveFist =
        HasSkill(Skill::WAVE_FIST) && stamina >= WaveFistCost(unlimitedWaveFist) && waveFistCooldownEndTime <= now;
    const bool canGutBlender =
        HasSkill(Skill::GUT_BLENDER) && stamina >= GutBlenderCost(unlimitedGutBlender) && gutBlenderCooldownEndTime <= now;
    const bool canThousandFang =
        HasSkill(Skill::THOUSAND_FANG) &&
        stamina >= (unlimitedThousandFang ? MASTER_THOUSAND_FANG_STAMINA : THOUSAND_FANG_STAMINA) &&
        thousandFangCooldownEndTime <= now;
    // A master pays half. The division is done in floating point, so an odd whole cost keeps its
    // half.
    const float shadowKickCost = unlimitedShadowKick ? ShadowKick<Enemy>::STAMINA_COST / 2.0f
                                                     : static_cast<float>(ShadowKick<Enemy>::STAMINA_COST);
    const bool canShadowKick = HasSkill(Skill::SHADOW_KICK) && stamina >= shadowKickCost && shadowKickCooldownEndTime <= now;
    const bool canDodge =
        HasSkill(Skill::DODGE) && stamina >= Dodge<Enemy>::STAMINA_COST && ki >= Dodge<Enemy>::KI_COST;
    // A blast counts as incoming when its owner is not this enemy; neither its distance nor its
    // direction is considered. Empty entries in the list are skipped.
    bool blastIncoming = false;
    for (const auto& blast : EnergyBlast::CURRENT_BLASTS) {
        if (blast && blast->owner.get() != this) blastIncoming = true;
    }
    // Marks fighters whose blast is their main shot. Those who know a beam or wave hold the blast
    // back in the branches that test this.
    const bool noBeamOrWave = !HasSkill(Skill::BEAM) && !HasSkill(Skill::WAVE);
    // CRITICAL or LOW together mean less than 45% of the maximum.
    const auto lowish = [](S s) { return s == S::CRITICAL || s == S::LOW; };

    // 1. An incoming blast is sent back.
    if (blastIncoming && canKiai) return Roll() < 71 ? B::KIAI_REFLECT_EARLY : B::KIAI_REFLECT_PERFECT;
    // 2. A tired player gets the wave fist.
    if (lowish(P.stamina) && canWaveFist && (unlimitedWaveFist || ChanceOf(65))) return B::WAVE_FIST;

    // 3. Fresh.
    if (St == S::HIGH) {
        if (P.distance == D::FAR) {
            // An exhausted player far away invites a shot. Each draw happens only if the earlier
            // ones failed, so with all three ready the wave comes at 19%, the beam at about 23%,
            // the blast at about 17%, and some 41% goes to the list below.
            if (P.stamina == S::CRITICAL) {
                if (canWave && Roll() > 80) return B::WAVE;
                if (canBeam && Roll() > 70) return B::BEAM;
                if (canBlast && Roll() > 70) return B::BLAST;
                return RandomBehaviour(FORWARD_INCH_WAIT);
            }
            if (P.action == A::CHARGING_RANGED) {
                if (canBlast && Roll() > 70) return B::BLAST;
                return WeightedBehaviour(B::BLOCK, 85, B::INCH_FORWARD, 15);
            }
            if (P.action == A::BLOCKING) {
                return hasRanged ? RandomBehaviour(BLOCK_INCH_WAIT) : RandomBehaviour(BLOCK_INCH_FORWARD);
            }
            // Ki is spent at this range when the enemy's own is HIGH and the player has already
            // used some stamina; a fully fresh player is approached instead.
            if (K == S::HIGH && P.stamina != S::HIGH) {
                if (canWave && Roll() > 50) return B::WAVE;
                if (canBeam && Roll() > 50) return B::BEAM;
                if (noBeamOrWave && canBlast && Roll() > 50) return B::BLAST;
            }
            // The weights add up to 22: rushing gets about 45%, inching 27%, waiting 18% and
            // blocking 9%.
            if (hasRanged) return WeightedBehaviour(B::FORWARD_COMBO, 10, B::INCH_FORWARD, 6, B::WAIT, 4, B::BLOCK, 2);
            return B::INCH_FORWARD;
        }
        if (P.distance == D::MEDIUM) {
            // No dice here: a player below 45% health at medium range is shot at whenever a beam
            // or blast is ready, the beam first.
            if (lowish(P.health) && (canBeam || canBlast)) return canBeam ? B::BEAM : B::BLAST;
            if (P.stamina == S::CRITICAL) {
                if (canWave && Roll() > 50) return B::WAVE;
                if (canBeam && Roll() > 50) return B::BEAM;
                if (noBeamOrWave && canBlast && Roll() > 50) return B::BLAST;
                return WeightedBehaviour(B::FORWARD_COMBO, 90, B::WAIT, 10);
            }
            if (P.stamina == S::LOW) {
                if (canBeam && Roll() > 50) return B::BEAM;
                // Tests for the beam skill alone, so a fighter with a wave but no beam may still
                // blast here, unlike in the branch above.
                if (K != S::CRITICAL && !HasSkill(Skill::BEAM) && canBlast && Roll() > 50) return B::BLAST;
                return WeightedBehaviour(B::FORWARD_COMBO, 70, B::WAIT, 10, B::BLOCK, 20);
            }
            // Each action has a case that returns, so control does not run on into the CLOSE
            // branch.
            switch (P.action) {
                case A::ATTACKING:
                    if (canDodge && Roll() > 30) return B::DODGE_AWAY;
                    return hasRanged ? RandomBehaviour(RETREAT_BLOCK) : RandomBehaviour(BLOCK_FORWARD);
                case A::BLOCKING:
                    // The retreat weight depends on having a ranged skill: 30 of 95 is about 32%,
                    // while 5 of 70 is about 7%, so pure brawlers rarely give ground to a blocking
                    // player.
                    return WeightedBehaviour(B::RETREAT, hasRanged ? 30.0f : 5.0f, B::WAIT, 50, B::FORWARD_COMBO, 15);
                case A::CHARGING_RANGED:
                    if (canBlast && Roll() > 50) return B::BLAST;
                    return B::BLOCK;
                case A::CHARGING_MELEE:
                    if (K == S::HIGH && canBlast && Roll() > 50) return B::BLAST;
                    if (canDodge && Roll() > 10) return B::DODGE_AWAY;
                    return WeightedBehaviour(B::BLOCK, 10, B::INCH_FORWARD, 30, B::WAIT, 35, B::FORWARD_COMBO, 25);
                case A::NONE:
                case A::POWERING_UP:
                    if (K == S::HIGH && canBeam && Roll() > 25) return B::BEAM;
                    if (K != S::CRITICAL && canBlast && Roll() > 25) return B::BLAST;
                    // The master's threshold is the higher one: 9% against 74% for others. His
                    // free use of the move lies in the tired-player case near the top, where he
                    // skips the 65% chance.
                    if (canWaveFist && Roll() > (unlimitedWaveFist ? 90 : 25)) return B::WAVE_FIST;
                    if (canShadowKick && Roll() > (unlimitedShadowKick ? 90 : 25)) return B::SHADOW_KICK;
                    // These signature moves are chosen at close range, so their masters rush in to
                    // get there.
                    if ((canThousandFang && unlimitedThousandFang) || (canGutBlender && unlimitedGutBlender)) {
                        return B::FORWARD_COMBO;
                    }
                    // Out of a total of 10: 40% retreat, 20% wait, 10% block and 30% rush.
                    if (hasRanged) return WeightedBehaviour(B::RETREAT, 4, B::WAIT, 2, B::BLOCK, 1, B::FORWARD_COMBO, 3);
                    return RandomBehaviour(FORWARD_WAIT_BLOCK);
            }
        }
        if (P.distance == D::CLOSE) {
            // Presses a player who is low on stamina. A fighter without ranged skills also does so
            // 19% of the time against a fresher player, provided he is not blocking.
            if (lowish(P.stamina) || (!hasRanged && P.action != A::BLOCKING && Roll() > 80)) {
                if (canThousandFang) return Roll() < 81 ? B::GENERIC_ATTACK : B::THOUSAND_FANG;
                return B::GENERIC_ATTACK;
            }
            switch (P.action) {
                case A::CHARGING_RANGED:
                case A::CHARGING_MELEE:
                    if (canThousandFang && Roll() > 85) return B::THOUSAND_FANG;
                    return WeightedBehaviour(B::GENERIC_ATTACK, 70, B::BLOCK, 30);
                case A::ATTACKING:
                    if (canDodge && Roll() > 70) return B::DODGE_AWAY;
                    return B::BLOCK;
                case A::BLOCKING:
                    // A master of the gut blender answers a block with it whenever he can pay for
                    // it; others do so 19% of the time.
                    if (canGutBlender && (unlimitedGutBlender || Roll() > 80)) return B::GUT_BLENDER;
                    if (canKiai && Roll() > 70) return B::KIAI_COMBO;
                    return WeightedBehaviour(B::RETREAT, hasRanged ? 25.0f : 5.0f, B::GENERIC_ATTACK, 20, B::BLOCK, 15,
                                             B::WAIT, 45);
                case A::NONE:
                case A::POWERING_UP:
                    // For a master the general odds drop from 64% to 4%, and likewise for the gut
                    // blender on the next line.
                    if (canThousandFang && Roll() > (unlimitedThousandFang ? 95 : 35)) return B::THOUSAND_FANG;
                    if (canGutBlender && Roll() > (unlimitedGutBlender ? 95 : 35)) return B::GUT_BLENDER;
                    // Reached when neither technique was drawn; a fighter able to dodge then does
                    // so 94% of the time, which leaves little for the weights below.
                    if (canDodge && Roll() > 5) return B::DODGE_AWAY;
                    return WeightedBehaviour(B::RETREAT, hasRanged ? 25.0f : 10.0f, B::BLOCK, 30, B::GENERIC_ATTACK, 40);
            }
        }
    }
    // 4. Tired and hurt.
    else if (St == S::LOW && lowish(H)) {
        // Stamina from 25% to below 45% and health below 45%: the enemy goes on the offensive,
        // closing in from medium range and attacking up close, with no retreat in this branch.
        switch (P.distance) {
            case D::FAR:
                if (P.action != A::CHARGING_RANGED) return B::INCH_FORWARD;
                return canBlast && Roll() > 80 ? B::BLAST : B::BLOCK;
            case D::MEDIUM: return B::FORWARD_COMBO;
            case D::CLOSE:
                // The plain attack takes 21% and the gut blender 79%, the reverse of the cautious
                // odds used when fresh.
                if (canGutBlender) return Roll() < 21 ? B::GENERIC_ATTACK : B::GUT_BLENDER;
                return B::GENERIC_ATTACK;
        }
    }
    // 5. Spent, or tired but sound.
    else if (St == S::CRITICAL || St == S::LOW) {
        // Holds CRITICAL stamina at whatever health, and LOW stamina with at least 45% health. The
        // enemy mainly defends: it backs off from medium range and waits once far away.
        if (P.distance == D::MEDIUM || P.distance == D::FAR) {
            if (P.action == A::CHARGING_RANGED) return canBlast && Roll() > 50 ? B::BLAST : B::BLOCK;
            if (P.action == A::ATTACKING) return RandomBehaviour(BLOCK_RETREAT);
            return P.distance == D::MEDIUM ? B::RETREAT : B::WAIT;
        }
        if (P.distance == D::CLOSE) {
            switch (P.action) {
                case A::CHARGING_MELEE: return RandomBehaviour(RETREAT_ATTACK_BLOCK);
                case A::CHARGING_RANGED: return RandomBehaviour(ATTACK_BLOCK);
                case A::ATTACKING: return RandomBehaviour(BLOCK_RETREAT);
                // Covers a player who is idle, blocking or powering up: with so little stamina the
                // enemy does not use the opening.
                default: return B::RETREAT;
            }
        }
    }
    // 6. Half spent.
    else if (St == S::MEDIUM) {
        const bool kiUp = K == S::MEDIUM || K == S::HIGH;
        if (P.distance == D::MEDIUM || P.distance == D::FAR) {
            // If no shot is drawn, a ranged fighter goes on to the tests below, while one without
            // ranged skills rushes the exhausted player.
            if (P.stamina == S::CRITICAL) {
                if (kiUp && canBeam && Roll() > 70) return B::BEAM;
                if (K != S::CRITICAL && !HasSkill(Skill::BEAM) && canBlast && Roll() > 70) return B::BLAST;
                if (!hasRanged) return B::FORWARD_COMBO;
            }
            if (P.action == A::ATTACKING) {
                // With a ranged skill the last weight is 0 and the sum already reaches the total
                // at the second state, so inching forward cannot be drawn.
                return WeightedBehaviour(B::BLOCK, 70, B::FORWARD_COMBO, 20, B::INCH_FORWARD, hasRanged ? 0.0f : 5.0f);
            }
            if (P.action == A::CHARGING_RANGED) return canBlast && Roll() > 80 ? B::BLAST : B::BLOCK;
            // Returns before the shots below, so in the general case those are for an enemy under
            // 80% health; a healthier one keeps away.
            if (H == S::HIGH) return P.distance == D::MEDIUM ? B::RETREAT : B::WAIT;
            if (hasRanged) {
                if (P.distance == D::FAR && canWave && Roll() > 80) return B::WAVE;
                if (kiUp && canBeam && Roll() > 50) return B::BEAM;
                if (K != S::CRITICAL && noBeamOrWave && canBlast && Roll() > 50) return B::BLAST;
                if (canShadowKick && Roll() > 80) return B::SHADOW_KICK;
                // At medium range the weights 30, 30 and 15 give 40%, 40% and 20%. From far off
                // retreat weighs 0, leaving waiting and inching forward at two to one.
                return WeightedBehaviour(B::RETREAT, P.distance == D::MEDIUM ? 30.0f : 0.0f, B::WAIT, 30, B::INCH_FORWARD, 15);
            }
            return WeightedBehaviour(B::BLOCK, 25, B::FORWARD_COMBO, 75);
        }
        if (P.distance == D::CLOSE) {
            if (P.stamina == S::CRITICAL) return B::GENERIC_ATTACK;
            // Both charging cases return, but a block that draws neither move falls through to the
            // general choices below, where an idle, attacking or powering-up player leads as well.
            if (P.action == A::BLOCKING) {
                if (canGutBlender && (unlimitedGutBlender || Roll() > 40)) return B::GUT_BLENDER;
                if (canKiai && Roll() > 60) return B::KIAI_COMBO;
            } else if (P.action == A::CHARGING_RANGED) {
                if (canDodge && Roll() > 10) return B::DODGE_AWAY;
                // The weights add up to 90, so block and attack get about 44% each and retreat
                // 11%.
                return WeightedBehaviour(B::BLOCK, 40, B::RETREAT, 10, B::GENERIC_ATTACK, 40);
            } else if (P.action == A::CHARGING_MELEE) {
                if (canDodge && Roll() > 25) return B::DODGE_AWAY;
                return RandomBehaviour(BLOCK_RETREAT_ATTACK);
            }
            // Above this line are answers to particular openings; without one, an enemy at 80%
            // health or more gives ground, and the techniques below are left to a hurt one.
            if (H == S::HIGH) return B::RETREAT;
            if (canThousandFang && Roll() > (unlimitedThousandFang ? 95 : 35)) return B::THOUSAND_FANG;
            if (canGutBlender && Roll() > (unlimitedGutBlender ? 95 : 35)) return B::GUT_BLENDER;
            if (!hasRanged) return WeightedBehaviour(B::BLOCK, 2, B::GENERIC_ATTACK, 3);
            return RandomBehaviour(RETREAT_BLOCK_ATTACK);
        }
    }
    // The branches above return for each named stamina band and distance, so a value outside the
    // enums is needed to get here. WAIT keeps the machine supplied with a harmless intention.
    engine::Log::Error("Reached what I thought should be unreacahable code in DetermineDesiredBehaviour.");
    return B::WAIT;
}
