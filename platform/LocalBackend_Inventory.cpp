// The player's equipment on the server's side: selling and wearing items, upgrading one, and
// buying equipment slots. The server owns the inventory: item ids are issued by the store, worn
// ids must be owned and fit the slots, and a sale pays once however often its id is sent.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform {
namespace {

using local_backend::ItemRow;
using local_backend::PlayerRow;
using local_backend::RULES;
using BadRequest = LocalBackend::BadRequest;

constexpr const char* QUALITIES[] = {"BASIC", "MILITARY", "ELITE", "ROYAL"};
constexpr std::int64_t MAX_ITEM_ID = std::numeric_limits<std::int64_t>::max();

double NumberIn(const Json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The quality's step (0 = basic), read as the client reads it: the member name in any case.
int QualityStep(const Json& record) {
    auto it = record.find("quality");
    if (it == record.end() || !it->is_string()) return 0;
    std::string name = it->get<std::string>();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    for (int step = 0; step < static_cast<int>(std::size(QUALITIES)); ++step) {
        if (name == QUALITIES[step]) return step;
    }
    return 0;
}

std::map<std::int64_t, ItemRow> ItemsById(SqliteDatabase& store, const std::string& accountId) {
    std::map<std::int64_t, ItemRow> items;
    for (ItemRow& item : local_backend::LoadItems(store, accountId)) items.emplace(item.id, std::move(item));
    return items;
}

}  // namespace

namespace local_backend {

Json SynchroniseInventory(LocalBackend::FunctionContext& context) {
    const std::vector<std::int64_t> wornIds = context.IdArrayParameter("equippedIds", RULES.maxIdsPerSync);
    const std::vector<std::int64_t> soldIds = context.IdArrayParameter("soldIds", RULES.maxIdsPerSync);
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    // The gear worn until now still counts for the kills the next stage report brings.
    local_backend::KeepGoldLimitsForReport(store, account);
    PlayerRow player = local_backend::LoadPlayer(store, account);
    std::map<std::int64_t, ItemRow> items = ItemsById(store, account);

    // A sold id that is not owned (never was, or was sold already: a retry sends its ids again)
    // is passed over, so no sale is paid twice.
    for (std::int64_t id : soldIds) {
        auto item = items.find(id);
        if (item == items.end()) {
            context.Log("Info", "SynchroniseInventory: item " + std::to_string(id) + " is not owned; not sold again");
            continue;
        }
        player.gold += NumberIn(item->second.record, "goldCost") * RULES.saleShareOfCost;
        local_backend::RemoveItem(store, account, id);
        local_backend::AddToCounter(store, account, local_backend::SOLD_COUNTER, 1);
        items.erase(item);
    }

    if (wornIds.size() > static_cast<std::size_t>(std::max(player.maxEquipped, 0))) {
        throw BadRequest("SynchroniseInventory: " + std::to_string(wornIds.size()) + " worn items do not fit " +
                         std::to_string(player.maxEquipped) + " slots");
    }
    std::set<std::int64_t> worn;
    for (std::int64_t id : wornIds) {
        auto item = items.find(id);
        if (item == items.end()) throw BadRequest("SynchroniseInventory: worn item " + std::to_string(id) + " is not owned");
        if (!worn.insert(id).second) throw BadRequest("SynchroniseInventory: item " + std::to_string(id) + " is worn twice");
    }
    local_backend::SetWorn(store, account, wornIds);
    local_backend::SavePlayer(store, account, player);

    const local_backend::GearBonuses gear = local_backend::WornGearBonuses(store, account);
    return {{"player", local_backend::PlayerRecordJson(store, account)},
            {"flatExpBonus", gear.flatExp},
            {"flatGoldBonus", gear.flatGold},
            {"adjustedGearGoldBonusForStage", gear.adjustedGoldForStage}};
}

int ItemQualityStep(const Json& record) { return QualityStep(record); }

Json RaisedItem(const Json& record) {
    Json raised = record;
    const int step = QualityStep(record);
    if (step + 1 < static_cast<int>(std::size(QUALITIES))) {
        raised["quality"] = QUALITIES[step + 1];
    } else {
        raised["royalAugmentLevel"] = record.value("royalAugmentLevel", 0) + 1;
    }
    raised["flatExp"] = NumberIn(record, "flatExp") * RULES.upgradeBonusFactor;
    raised["flatGold"] = NumberIn(record, "flatGold") * RULES.upgradeBonusFactor;
    return raised;
}

// Raises an owned item one quality step for gold. There is no success flag in the reply (it is
// the whole player record), so a refusal is an error.
Json UpgradeEquipment(LocalBackend::FunctionContext& context) {
    const std::int64_t id = context.IntParameter("equipmentId", 1, MAX_ITEM_ID);
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    PlayerRow player = local_backend::LoadPlayer(store, account);
    std::map<std::int64_t, ItemRow> items = ItemsById(store, account);
    auto item = items.find(id);
    if (item == items.end()) throw BadRequest("UpgradeEquipment: item " + std::to_string(id) + " is not owned");
    Json record = item->second.record;
    const int step = QualityStep(record);
    if (step >= static_cast<int>(RULES.upgradeCostFactorByQuality.size())) {
        throw BadRequest("UpgradeEquipment: item " + std::to_string(id) + " is of the highest quality");
    }
    const double cost = NumberIn(record, "goldCost") * RULES.upgradeCostFactorByQuality[static_cast<std::size_t>(step)];
    if (player.gold < cost) throw BadRequest("UpgradeEquipment: not enough gold");
    player.gold -= cost;
    record = RaisedItem(record);
    local_backend::UpdateItem(store, account, id, record);
    local_backend::SavePlayer(store, account, player);
    return local_backend::PlayerRecordJson(store, account);
}

namespace {

// The price of the next slot: it rises with every slot bought.
double NextSlotCost(int maxEquipped) {
    const int bought = std::max(0, maxEquipped - RULES.startingEquipmentSlots);
    return RULES.slotBaseCost * std::pow(RULES.slotCostGrowth, bought);
}

}  // namespace

// A refused purchase (no slot left to buy, or too little gold) answers "success" false with the
// record as it was.
Json BuyEquipmentSlotUpgrade(LocalBackend::FunctionContext& context) {
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    PlayerRow player = local_backend::LoadPlayer(store, account);
    const double cost = NextSlotCost(player.maxEquipped);
    const bool success = player.maxEquipped < RULES.maxEquipmentSlots && player.gold >= cost;
    if (success) {
        player.gold -= cost;
        player.maxEquipped += 1;
        local_backend::SavePlayer(store, account, player);
    }
    return {{"success", success}, {"playerData", local_backend::PlayerRecordJson(store, account)}};
}

}  // namespace local_backend
}  // namespace platform
