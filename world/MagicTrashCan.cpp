#include "world/MagicTrashCan.h"

#include "engine/Ref.h"
#include "items/Shopkeeper.h"

void MagicTrashCan::AddCollectible(CollectionType type) {
    if (!pending) pending = type;
}

void MagicTrashCan::Awake() {
    const engine::Ref<MagicTrashCan> self(this);
    shopkeeperListener_ = Shopkeeper::onSecretCollectible.Add([self](CollectionType type) {
        if (self) self->AddCollectible(type);
    });
}

void MagicTrashCan::OnDestroy() { Shopkeeper::onSecretCollectible.Remove(shopkeeperListener_); }
