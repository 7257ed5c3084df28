#pragma once
// The inventory and equipment calls as the game makes them: the server client sends them and
// reads the replies, and these apply what it read to the player's live inventory.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Event.h"
#include "items/Equipment.h"
#include "server/CloudHelper.h"

class Player;

class InventoryCalls {
public:
    // Sales the server has confirmed, by how many items were sold; the achievement tracker
    // counts them.
    static inline engine::Event<int> onItemsSold;

    // Makes the player's live inventory, worn pieces and consumables match the record, matching
    // items by id: pieces the server no longer has are taken off and destroyed, kept ones take
    // the server's record (in place, so every piece made from it sees the change), new ones are
    // made, kept out of sight under the player, and appended; the worn list is re-dressed in the
    // server's order unless it already matches. Repeated ids and worn ids the inventory lacks are
    // logged and skipped. Gold and the slot count are left alone. Nothing without a player.
    static void SynchroniseInventory(const CloudHelper::ServerPlayerData& spd);
    // The ids of the pieces the player wears, in wearing order.
    static std::vector<std::int64_t> WornIds(const Player& player);
    // Tells the server what the player wears now and which items were sold since the last sync
    // (may be empty), and applies the player record it answers with; then runs `then` (may be
    // empty). A failed attempt is tried again after SYNCHRONISE_INVENTORY_RETRY_SECONDS of game
    // time with the same sold ids (the worn ids taken afresh) while retries remain; after the last
    // one an alert tells the player, `then` never runs and onFailed (may be empty) does.
    static void SynchroniseInventory(std::vector<std::int64_t> soldItemIds, std::function<void()> then,
                                     int retriesRemaining = CloudHelper::SYNCHRONISE_INVENTORY_RETRIES,
                                     CloudHelper::Callback onFailed = {});
    // Keeps a piece the player owns but does not wear out of sight, under a hidden child of the
    // player (a piece taken off is left at the scene's root, where it would be drawn).
    static void PutAway(Player& player, Equipment& piece);
    // Upgrades one item; `then` gets the item's new record (none when the reply has no item of
    // that id). Nothing on the player changes.
    static void UpgradeEquipment(const Equipment& e, std::function<void(const std::optional<Equipment::Data>&)> then);
    // Buys one more equipment slot for gold. The reply's gold and slot count are applied whether
    // or not the purchase succeeded; `then` gets the success flag. onError (may be empty) runs on
    // any failure, before which nothing has changed.
    static void BuyEquipmentSlotUpgrade(std::function<void(bool success)> then, CloudHelper::Callback onError);
};
