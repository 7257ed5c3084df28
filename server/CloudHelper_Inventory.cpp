// The player's equipment: the reconciliation of the live inventory with a server player record,
// and the calls that change items and slots.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "combat/CombatScreen.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "fighters/Player.h"
#include "progression/AchievementHelper.h"
#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"
#include "server/ServerWait.h"
#include "kit/AlertMessage.h"

namespace {

using platform::Json;

struct SynchroniseInventoryParams {
    std::vector<std::int64_t> equippedIds;
    std::vector<std::int64_t> soldIds;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"equippedIds", &SynchroniseInventoryParams::equippedIds},
        platform::JsonField{"soldIds", &SynchroniseInventoryParams::soldIds},
    };
};

struct UpgradeEquipmentParams {
    std::int64_t equipmentId = 0;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"equipmentId", &UpgradeEquipmentParams::equipmentId}};
};

struct InventoryReply {
    server::ServerPlayerData player;
    double flatExpBonus = 0;
    BigNumber flatGoldBonus;
    BigNumber adjustedGearGoldBonusForStage;
};

InventoryReply ReadInventoryReply(const Json& reply) {
    InventoryReply r;
    r.player = server::JsonToPlayerData(server::reading::ObjectAt(reply, "player", "SynchroniseInventory"));
    r.flatExpBonus = CloudHelper::ParseJsonDouble(reply, "flatExpBonus");
    r.flatGoldBonus = CloudHelper::ParseJsonDouble(reply, "flatGoldBonus");
    r.adjustedGearGoldBonusForStage = CloudHelper::ParseJsonDouble(reply, "adjustedGearGoldBonusForStage");
    return r;
}

struct SlotReply {
    bool success = false;
    server::ServerPlayerData player;
};

SlotReply ReadSlotReply(const Json& reply) {
    SlotReply r;
    r.success = CloudHelper::ParseJsonBool(reply, "success");
    r.player = server::JsonToPlayerData(server::reading::ObjectAt(reply, "playerData", "BuyEquipmentSlotUpgrade"));
    return r;
}

std::vector<std::int64_t> WornIds(const Player& player) {
    std::vector<std::int64_t> ids;
    for (const engine::Ref<Equipment>& piece : player.equipped) {
        if (piece) ids.push_back(piece->data.id);
    }
    return ids;
}

void ShowSyncFailedAlert() {
    static const std::string TEXT = "Unable to synchronise inventory. Please check your Internet connectivity.";
    if (!AlertMessage::instance) {
        engine::Log::Error("CloudHelper: No alert to show: " + TEXT);
        return;
    }
    AlertMessage::instance->ShowMessage(TEXT);
}

}  // namespace

void CloudHelper::SynchroniseInventory(const ServerPlayerData& spd) {
    Player* player = Player::instance;
    if (!player) {
        engine::Log::Error("CloudHelper: No player to synchronise the inventory of");
        return;
    }

    // The server's items by id, in the server's order; the first record of an id wins.
    std::unordered_map<std::int64_t, const Equipment::Data*> server;
    std::vector<const Equipment::Data*> serverOrder;
    for (const Equipment::Data& record : spd.inventory) {
        if (!server.emplace(record.id, &record).second) {
            engine::Log::Error("Exception synchronising inventory. Might be duplicate item ID in server response for item ID " +
                               std::to_string(record.id) + "; ignoring");
            continue;
        }
        serverOrder.push_back(&record);
    }

    // The live pieces by id, in inventory order. A repeated piece stays in the inventory untouched.
    std::erase_if(player->inventory, [](const engine::Ref<Equipment>& piece) { return !piece; });
    std::unordered_set<std::int64_t> live;
    std::vector<Equipment*> liveOrder;
    for (const engine::Ref<Equipment>& piece : player->inventory) {
        if (!live.insert(piece->data.id).second) {
            engine::Log::Error(
                "Exception synchronising inventory. Might be duplicate item ID in player's existing inventory for item ID " +
                std::to_string(piece->data.id) + "; ignoring");
            continue;
        }
        liveOrder.push_back(piece.get());
    }

    // Kept pieces take the server's record; vanished ones come off and go.
    for (Equipment* piece : liveOrder) {
        auto kept = server.find(piece->data.id);
        if (kept != server.end()) {
            piece->data = *kept->second;
            continue;
        }
        if (player->IsEquipped(piece)) player->EquipItem(piece);
        std::erase_if(player->inventory, [piece](const engine::Ref<Equipment>& ref) { return ref.get() == piece; });
        piece->scene().Destroy(&piece->object());
    }

    // New items join the inventory, not worn yet.
    for (const Equipment::Data* record : serverOrder) {
        if (live.count(record->id)) continue;
        player->inventory.emplace_back(Equipment::Create(*record));
    }

    std::erase_if(player->equipped, [](const engine::Ref<Equipment>& piece) { return !piece; });
    const bool inStep = WornIds(*player) == spd.equipped;
    if (!inStep) {
        const std::vector<engine::Ref<Equipment>> worn = player->equipped;
        for (const engine::Ref<Equipment>& piece : worn) {
            if (piece) player->EquipItem(piece.get());
        }
        for (std::int64_t id : spd.equipped) {
            auto found = std::find_if(player->inventory.begin(), player->inventory.end(),
                                      [id](const engine::Ref<Equipment>& piece) { return piece->data.id == id; });
            if (found == player->inventory.end()) {
                engine::Log::Error("ERROR synchronising player inventory! Inventory does not contain id " +
                                   std::to_string(id) +
                                   " to equip! This could happen if server sent down equipped id that wasn't in the "
                                   "server inventory");
                continue;
            }
            // Putting on toggles, so an id the server lists twice would take its piece off again.
            if (player->IsEquipped(found->get())) {
                engine::Log::Error("CloudHelper: The server lists worn id " + std::to_string(id) + " twice; ignoring");
                continue;
            }
            player->EquipItem(found->get());
        }
    }

    player->consumables = spd.consumables;
}

void CloudHelper::SynchroniseInventory(std::vector<std::int64_t> soldItemIds, std::function<void()> then,
                                       int retriesRemaining) {
    SynchroniseInventoryParams params;
    if (Player::instance) params.equippedIds = WornIds(*Player::instance);
    params.soldIds = soldItemIds;
    auto retry = [soldItemIds, then, retriesRemaining] {
        if (retriesRemaining > 0) {
            ServerWait::After(SYNCHRONISE_INVENTORY_RETRY_SECONDS, [soldItemIds, then, retriesRemaining] {
                SynchroniseInventory(soldItemIds, then, retriesRemaining - 1);
            });
            return;
        }
        ShowSyncFailedAlert();
    };
    DoCheckedCloudscriptCall(
        "SynchroniseInventory", platform::ToJson(params), ReadInventoryReply,
        [soldCount = static_cast<int>(soldItemIds.size()), then](InventoryReply& reply) {
            ShowDevMessage(reply.player);
            CombatScreen::SyncPlayerGold(reply.player.gold);
            if (Player::instance) {
                Player::instance->expFlatBonus = reply.flatExpBonus;
                Player::instance->goldFlatBonus = reply.flatGoldBonus;
            }
            adjustedGearGoldBonusForStage = reply.adjustedGearGoldBonusForStage;
            SynchroniseInventory(reply.player);
            if (AchievementHelper::instance) AchievementHelper::instance->OnItemsSold(soldCount);
            if (then) then();
        },
        retry);
}

void CloudHelper::UpgradeEquipment(const Equipment& e,
                                   std::function<void(const std::optional<Equipment::Data>&)> then) {
    const std::int64_t id = e.data.id;
    engine::Ref<const Equipment> piece(&e);
    DoCheckedCloudscriptCall(
        "UpgradeEquipment", platform::ToJson(UpgradeEquipmentParams{id}), server::JsonToPlayerData,
        [id, piece, then = std::move(then)](ServerPlayerData& spd) {
            ShowDevMessage(spd);
            std::optional<Equipment::Data> upgraded;
            auto found = std::find_if(spd.inventory.begin(), spd.inventory.end(),
                                      [id](const Equipment::Data& record) { return record.id == id; });
            if (found != spd.inventory.end()) upgraded = *found;
            if (then) then(upgraded);
            if (piece) OnUpgradeEquipment({piece->data, piece->metadata.name});
        });
}

void CloudHelper::BuyEquipmentSlotUpgrade(std::function<void(bool success)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "BuyEquipmentSlotUpgrade", std::nullopt, ReadSlotReply,
        [then = std::move(then)](SlotReply& reply) {
            ShowDevMessage(reply.player);
            // The server's record holds whatever the purchase did, bought or refused.
            if (Player::instance) {
                Player::instance->gold = reply.player.gold;
                Player::instance->maxEquipped = reply.player.maxEquipped;
            }
            if (then) then(reply.success);
        },
        std::move(onError));
}
