#include "items/CollectionHelper.h"

#include <string>

#include "engine/Log.h"

void CollectionHelper::SyncCollectionsWithServer(const Player::Collections& collections) {
    if (instance && instance->isBoxWaiting) {
        instance->heldBack = collections;
        return;
    }
    if (Player::instance) Player::instance->collections = collections;
}

void CollectionHelper::AddClothingCollectible(Equipment::Type type) {
    if (instance) instance->clothingCollected.push_back(type);
}

void CollectionHelper::AddCollectible(Player::CollectionType type, int index) {
    if (index < 0 || index >= 5) {
        engine::Log::Error("CollectionHelper: No collectible " + std::to_string(index) + " in set " +
                           std::to_string(static_cast<int>(type)));
        return;
    }
    Player* player = Player::instance;
    if (!player) return;
    if (!player->collections) player->collections = Player::Collections{};
    ++player->collections->collectibles[type][static_cast<std::size_t>(index)];
}
