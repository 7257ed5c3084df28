/*
 * Combines the server's gold with combat's unconfirmed gold, so pickups don't vanish.
 */
#include "items/StageGold.h"

#include "fighters/Player.h"

void StageGold::SyncPlayerGold(const BigNumber& serverGold) {
    if (!Player::instance) return;
    Player::instance->gold = current ? serverGold + current->GoldAwaitingServer() : serverGold;
}
