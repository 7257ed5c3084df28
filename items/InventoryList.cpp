#include "items/InventoryList.h"

std::vector<Equipment*> InventoryList::GetItemList() {
    std::vector<Equipment*> pieces;
    if (!player) return pieces;
    for (const engine::Ref<Equipment>& piece : player->inventory) {
        if (piece) pieces.push_back(piece.get());
    }
    return pieces;
}
