// The gold an enemy of a stage drops.
#include "combat/CombatScreen.h"
#include "fighters/Player.h"
#include "kit/Extensions.h"

// Works out the gold one enemy drops: the stage's level plus the player's flat bonus, scaled by
// the enemy's factor and the player's multiplier, then rounded; without a player, level times
// factor.
BigNumber CombatScreen::CalculateGoldDropBasedOnGoldLevel(const BigNumber& goldLevel, const BigNumber& enemyGoldMultiplier,
                                                          bool isBoss) {
    const Player* player = Player::instance;
    if (!player) return Extensions::RoundKzr(goldLevel * enemyGoldMultiplier);
    return Extensions::RoundKzr((goldLevel + player->GetTotalFlatGoldBonus(true)) * enemyGoldMultiplier *
                                BigNumber(player->GetTotalGoldMulti(isBoss)));
}
