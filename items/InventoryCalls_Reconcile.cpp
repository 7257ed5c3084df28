// The reconciliation of the live inventory with a server player record. It needs nothing of the
// server client, which reaches it for the player records its own handlers still apply.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "fighters/Player.h"
#include "items/InventoryCalls.h"
#include "server/PlayerRecords.h"

namespace {

// A hidden child of the player that keeps the pieces he owns but does not wear.
engine::Transform& UnwornHolder(Player& player) {
    static const std::string NAME = "Unworn items";
    if (engine::Transform* holder = player.transform().Find(NAME)) return *holder;
    engine::Object* holder = player.scene().CreateObject(NAME, &player.transform());
    holder->SetActive(false);
    return holder->transform();
}

}  // namespace

void InventoryCalls::PutAway(Player& player, Equipment& piece) { piece.transform().SetParent(&UnwornHolder(player), false); }

std::vector<std::int64_t> InventoryCalls::WornIds(const Player& player) {
    std::vector<std::int64_t> ids;
    for (const engine::Ref<Equipment>& piece : player.equipped) {
        if (piece) ids.push_back(piece->data.id);
    }
    return ids;
}

void InventoryCalls::SynchroniseInventory(const CloudHelper::ServerPlayerData& spd) {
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

    // New items join the inventory, not worn yet: out of sight until the body puts them on.
    for (const Equipment::Data* record : serverOrder) {
        if (live.count(record->id)) continue;
        Equipment* piece = Equipment::Create(*record);
        PutAway(*player, *piece);
        player->inventory.emplace_back(piece);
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
    // A piece taken off is left where the body lets it go: back out of sight with the others.
    for (const engine::Ref<Equipment>& piece : player->inventory) {
        if (piece && !player->IsEquipped(piece.get())) PutAway(*player, *piece);
    }

    player->consumables = spd.consumables;
}
