#pragma once
// Conditions of the enemies' machines. The enemy fighter lives above this folder, so these take
// its type as their parameter: PlayerInRange<Enemy>, IsDesiredState<Enemy>.
#include <string>

#include "engine/Math.h"
#include "fighters/Player.h"
#include "statemachine/Condition.h"

// The player is within `range`. With usingReactionSpeed the enemy goes by the distance it
// perceived at its last reaction (knownPlayerState.distanceValue), so it reacts late; otherwise
// by the straight-line distance in space now. Without a player nobody is in range.
template <typename TEnemy>
class PlayerInRange : public Condition<TEnemy> {
public:
    PlayerInRange(float range, bool usingReactionSpeed) : range(range), usingReactionSpeed(usingReactionSpeed) {}
    std::string ToString() const override { return "PlayerInRange"; }
    bool IsMet(TEnemy& source) const override {
        if (usingReactionSpeed) return source.knownPlayerState.distanceValue <= range;
        if (!Player::instance) return false;
        return engine::Vec3::Distance(source.transform().position(), Player::instance->transform().position()) <= range;
    }

    const float range;
    const bool usingReactionSpeed;
};

// The enemy's behaviour logic has chosen this behaviour (desiredBehaviour).
template <typename TEnemy>
class IsDesiredState : public Condition<TEnemy> {
public:
    using BehaviourState = typename TEnemy::BehaviourState;
    explicit IsDesiredState(BehaviourState state) : state(state) {}
    std::string ToString() const override { return "IsDesiredState"; }
    bool IsMet(TEnemy& source) const override { return source.desiredBehaviour == state; }

    const BehaviourState state;
};
