#pragma once
// The collections model. This is the least form the server client needs so far: counting one
// collectible into the player's collections. The item code fills in the pickup popup, the set
// levels and the collection bonuses.
#include "fighters/Player.h"

class CollectionHelper {
public:
    // The model, built on first use.
    static CollectionHelper& GetInstance();

    // Counts one collectible of the set (index 0 to 4) on the player; an index outside the set
    // is logged and ignored. Nothing without a player.
    void AddCollectible(Player::CollectionType type, int index);
    // Collectibles counted so far this run.
    int added = 0;
};
