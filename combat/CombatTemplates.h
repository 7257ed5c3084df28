#pragma once
// The object templates of the combat stages, registered in the asset catalogue by path: one enemy
// template per Enemy::Type under "prefabs/enemies/" (named as the type's member) and the coin
// templates under "prefabs/money/", smallest value first in path order, and the drops under
// "prefabs/drops/". The game has no art, so
// each template is a bare object with its component.
#include <string>

#include "combat/Enemy.h"

class CombatTemplates {
public:
    static constexpr int COIN_TEMPLATE_COUNT = 9;
    // The drops the asset registry's drop templates are loaded from.
    static constexpr const char* SURPRISE_BOX_PATH = "prefabs/drops/SurpriseBox";
    static constexpr const char* COLLECTIBLE_BOX_PATH = "prefabs/drops/CollectibleBox";
    static constexpr const char* TOKEN_DROP_PATH = "prefabs/drops/MorvaneTokens";
    static constexpr const char* WISDOM_DROP_PATH = "prefabs/drops/UnrealisedWisdom";
    // The stage's two exits: back to the hall (left) and on to the next stage (right).
    static constexpr const char* EXIT_TO_HALL_PATH = "prefabs/exits/ToHall";
    static constexpr const char* EXIT_TO_NEXT_STAGE_PATH = "prefabs/exits/ToNextStage";

    // Registers every template; calling it again registers the same templates again.
    static void Register();

    static std::string EnemyTemplatePath(Enemy::Type type);
};
