#include "items/CollectionHelper.h"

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
