#pragma once
// The inventory screen, a tab of the main menu. This is the least form the item grid needs to be
// reached in the game so far: it lists every piece the player owns, in inventory order, and shows
// one when its square is tapped. The inventory code fills in wearing, selling, sorting, upgrades,
// loadouts and consumables.
#include <vector>

#include "items/ItemList.h"

class InventoryList : public ItemList {
public:
    // The player's pieces, in inventory order; none without a player.
    std::vector<Equipment*> GetItemList() override;
};
