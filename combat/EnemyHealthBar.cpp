/*
 * Finds the enemy above it unless one is already set, then gives Bar his health as a fraction.
 */
#include "combat/EnemyHealthBar.h"

#include "combat/Enemy.h"
#include "engine/Object.h"

void EnemyHealthBar::Start() {
    if (!enemy) enemy = object().GetComponentInParent<Enemy>();
    Bar::Start();
}

float EnemyHealthBar::GetBarPercentage() {
    const Enemy* fighter = enemy.get();
    return fighter ? fighter->health / fighter->maxHealth : 0;
}
