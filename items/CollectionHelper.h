#pragma once
// The collections. This is the least form the server client needs so far: taking the server's
// collections and marking clothing collectibles. The item code fills in the collectible boxes and
// the collection screens.
#include <optional>
#include <vector>

#include "engine/Singleton.h"
#include "fighters/Player.h"
#include "items/Equipment.h"

class CollectionHelper : public engine::Singleton<CollectionHelper> {
public:
    // `instance` is the scene's helper; empty while none exists.

    // While a collectible box waits to be picked up, the server's collections wait here.
    bool isBoxWaiting = false;
    std::optional<Player::Collections> heldBack;
    // The clothing collectibles marked, in order.
    std::vector<Equipment::Type> clothingCollected;

    // The collections become the player's at once, or wait while a box waits. Without a helper
    // they become the player's at once.
    static void SyncCollectionsWithServer(const Player::Collections& collections);
    // Marks the clothing collectible of that item type as collected. Nothing without a helper.
    static void AddClothingCollectible(Equipment::Type type);
    // Counts one collectible of the set (index 0 to 4) on the player; an index outside the set
    // is logged and ignored. Nothing without a player.
    static void AddCollectible(Player::CollectionType type, int index);
};
