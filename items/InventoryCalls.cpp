// What the inventory calls' replies change on the player.
#include "items/InventoryCalls.h"

#include <utility>

#include "engine/SceneStatics.h"
#include "fighters/Player.h"
#include "items/StageGold.h"
#include "server/PlayerRecords.h"

namespace {

// onItemsSold is static, so its listeners would outlast the objects that added them; the
// registered callback empties the list.
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { InventoryCalls::onItemsSold.Clear(); });

}  // namespace

void InventoryCalls::SynchroniseInventory(std::vector<std::int64_t> soldItemIds, std::function<void()> then,
                                          int retriesRemaining, CloudHelper::Callback onFailed) {
    // Without a player this gives an empty list instead of reading through null.
    auto worn = [] { return Player::instance ? WornIds(*Player::instance) : std::vector<std::int64_t>{}; };
    // Counted before the vector is moved into the call below; the reply handler needs only the
    // number.
    const int soldCount = static_cast<int>(soldItemIds.size());
    CloudHelper::SynchroniseInventory(
        worn, std::move(soldItemIds),
        [soldCount, then = std::move(then)](const CloudHelper::InventoryReply& reply) {
            StageGold::SyncPlayerGold(reply.player.gold);
            if (Player::instance) {
                Player::instance->expFlatBonus = reply.flatExpBonus;
                Player::instance->goldFlatBonus = reply.flatGoldBonus;
            }
            // The overload for a record leaves gold alone, so gold and the bonuses are set
            // separately above. Listeners and `then` come after it and find the inventory already
            // matched.
            SynchroniseInventory(reply.player);
            // A sync that sold nothing still fires this, with 0.
            onItemsSold.Invoke(soldCount);
            if (then) then();
        },
        retriesRemaining, std::move(onFailed));
}

void InventoryCalls::UpgradeEquipment(const Equipment& e,
                                      std::function<void(const std::optional<Equipment::Data>&)> then) {
    // The piece may be destroyed before the reply comes; the Ref then tests false and no notice is
    // sent.
    engine::Ref<const Equipment> piece(&e);
    CloudHelper::UpgradeEquipment(e.data.id, [piece, then = std::move(then)](const std::optional<Equipment::Data>& upgraded) {
        // The caller goes first: if it writes the new record into the piece, the notice below
        // carries the upgraded data.
        if (then) then(upgraded);
        if (piece) CloudHelper::OnUpgradeEquipment({piece->data, piece->metadata.name});
    });
}

void InventoryCalls::BuyEquipmentSlotUpgrade(std::function<void(bool success)> then, CloudHelper::Callback onError) {
    CloudHelper::BuyEquipmentSlotUpgrade(
        [then = std::move(then)](const CloudHelper::SlotPurchaseReply& reply) {
            // The server's record holds whatever the purchase did, bought or refused.
            if (Player::instance) {
                Player::instance->gold = reply.player.gold;
                Player::instance->maxEquipped = reply.player.maxEquipped;
            }
            if (then) then(reply.success);
        },
        std::move(onError));
}
