#pragma once
// Conditions of the player's machines.
#include <string>

#include "fighters/Player.h"
#include "statemachine/Condition.h"

// The stage's current enemy is close enough to fight (Player::IsEnemyInCombatRange).
class InCombatRange : public Condition<Player> {
public:
    std::string ToString() const override { return "InCombatRange"; }
    bool IsMet(Player& source) const override { return source.IsEnemyInCombatRange(); }
};
