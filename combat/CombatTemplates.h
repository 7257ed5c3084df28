#pragma once
// The object templates of the combat stages, registered in the asset catalogue by path: one enemy
// template per Enemy::Type under "prefabs/enemies/" (named as the type's member) and the coin
// templates under "prefabs/money/", smallest value first in path order. The game has no art, so
// each template is a bare object with its component.
#include <string>

#include "combat/Enemy.h"

class CombatTemplates {
public:
    static constexpr int COIN_TEMPLATE_COUNT = 9;

    // Registers every template; calling it again registers the same templates again.
    static void Register();

    static std::string EnemyTemplatePath(Enemy::Type type);
};
