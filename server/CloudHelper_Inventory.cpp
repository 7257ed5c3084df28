// The calls that change the player's equipment: the inventory sync with its retries, the item
// upgrade and the slot purchase. They send and read; the item code applies what they read.
#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "kit/AlertMessage.h"
#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"
#include "server/ServerWait.h"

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

// Only reads into a fresh reply. The bonus that CloudHelper keeps is stored later, in
// SynchroniseInventory's success callback, after every field here has been read.
CloudHelper::InventoryReply ReadInventoryReply(const Json& reply) {
    CloudHelper::InventoryReply r;
    r.player = server::JsonToPlayerData(server::reading::ObjectAt(reply, "player", "SynchroniseInventory"));
    r.flatExpBonus = CloudHelper::ParseJsonDouble(reply, "flatExpBonus");
    r.flatGoldBonus = CloudHelper::ParseJsonDouble(reply, "flatGoldBonus");
    r.adjustedGearGoldBonusForStage = CloudHelper::ParseJsonDouble(reply, "adjustedGearGoldBonusForStage");
    return r;
}

// Both fields are required whatever the outcome, so the player record also comes with a purchase
// that did not succeed.
CloudHelper::SlotPurchaseReply ReadSlotReply(const Json& reply) {
    CloudHelper::SlotPurchaseReply r;
    r.success = CloudHelper::ParseJsonBool(reply, "success");
    r.player = server::JsonToPlayerData(server::reading::ObjectAt(reply, "playerData", "BuyEquipmentSlotUpgrade"));
    return r;
}

// Shown once the retries are used up, not after each failed attempt. Without an alert the text is
// logged, and SynchroniseInventory still goes on to call onFailed.
void ShowSyncFailedAlert() {
    static const std::string TEXT = "Unable to synchronise inventory. Please check your Internet connectivity.";
    if (!AlertMessage::instance) {
        engine::Log::Error("CloudHelper: No alert to show: " + TEXT);
        return;
    }
    AlertMessage::instance->ShowMessage(TEXT);
}

}  // namespace

// The equipped ids come from a function that is called again for each attempt, so a retry sends
// what is worn at that moment. The sold ids are fixed by the first call. retriesRemaining counts
// the attempts after this one: 2 allows three requests in all, and only the third failure shows
// the alert and calls onFailed.
void CloudHelper::SynchroniseInventory(std::function<std::vector<std::int64_t>()> equippedIds,
                                       std::vector<std::int64_t> soldItemIds,
                                       std::function<void(const InventoryReply&)> then, int retriesRemaining,
                                       Callback onFailed) {
    SynchroniseInventoryParams params;
    // Without a source function the request carries an empty list of equipped ids.
    if (equippedIds) params.equippedIds = equippedIds();
    params.soldIds = soldItemIds;
    // Everything is captured by copy, because the lambda can run after this call has returned. The
    // success callback needs its own copy of then, so it cannot be moved into either lambda.
    auto retry = [equippedIds, soldItemIds, then, retriesRemaining, onFailed] {
        if (retriesRemaining > 0) {
            ServerWait::After(SYNCHRONISE_INVENTORY_RETRY_SECONDS, [equippedIds, soldItemIds, then, retriesRemaining,
                                                                    onFailed] {
                // Each retry is a complete new call with the count lowered by one, which is what
                // ends the chain.
                SynchroniseInventory(equippedIds, soldItemIds, then, retriesRemaining - 1, onFailed);
            });
            return;
        }
        ShowSyncFailedAlert();
        if (onFailed) onFailed();
    };
    DoCheckedCloudscriptCall(
        "SynchroniseInventory", platform::ToJson(params), ReadInventoryReply,
        [then](InventoryReply& reply) {
            ShowDevMessage(reply.player);
            // Stored before then runs, so a callback that reads the value from CloudHelper finds
            // the new one.
            adjustedGearGoldBonusForStage = reply.adjustedGearGoldBonusForStage;
            if (then) then(reply);
        },
        retry);
}

// The reply is the player record itself, not an object that wraps it. The upgraded item is picked
// out of its inventory by id, and then receives nullopt when that id is not there, so callers must
// test the optional before they use it.
void CloudHelper::UpgradeEquipment(std::int64_t equipmentId,
                                   std::function<void(const std::optional<EquipmentData>&)> then) {
    DoCheckedCloudscriptCall(
        "UpgradeEquipment", platform::ToJson(UpgradeEquipmentParams{equipmentId}), server::JsonToPlayerData,
        [equipmentId, then = std::move(then)](ServerPlayerData& spd) {
            ShowDevMessage(spd);
            std::optional<EquipmentData> upgraded;
            auto found = std::find_if(spd.inventory.begin(), spd.inventory.end(),
                                      [equipmentId](const EquipmentData& record) { return record.id == equipmentId; });
            // The record is copied out, so the optional does not point into the reply's inventory.
            if (found != spd.inventory.end()) upgraded = *found;
            if (then) then(upgraded);
        });
}

// The callback runs for either value of reply.success and has to test it. The player record comes
// with it in both cases.
void CloudHelper::BuyEquipmentSlotUpgrade(std::function<void(const SlotPurchaseReply&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "BuyEquipmentSlotUpgrade", std::nullopt, ReadSlotReply,
        [then = std::move(then)](SlotPurchaseReply& reply) {
            ShowDevMessage(reply.player);
            if (then) then(reply);
        },
        std::move(onError));
}
