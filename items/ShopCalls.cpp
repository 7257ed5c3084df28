// What the stage shop's replies change on the player.
#include "items/ShopCalls.h"

#include <string>
#include <utility>

#include "engine/Log.h"
#include "fighters/Player.h"
#include "items/CollectionHelper.h"
#include "items/InventoryCalls.h"
#include "server/PlayerRecords.h"

namespace {

// A missing player is logged under the call's name and returned as null. Callers keep their
// changes to the player inside the if, so the rest of the reply still runs.
Player* PlayerOrLog(const char* call) {
    if (!Player::instance) engine::Log::Error(std::string("CloudHelper: No player to apply ") + call + " to");
    return Player::instance;
}

}  // namespace

void ShopCalls::BuyConsumableFromShop(Consumable::Type type,
                                      std::function<void(bool success, const ShopData& shop)> then, Callback onError) {
    // The type is copied into the reply handler because the answer comes after this method has
    // returned; onError goes straight to the client.
    CloudHelper::BuyConsumableFromShop(
        type,
        [type, then = std::move(then)](const CloudHelper::ConsumablePurchaseReply& reply) {
            if (Player* player = PlayerOrLog("BuyConsumableFromShop")) {
                // The server's balance, without the combat gold not yet confirmed.
                player->gold = reply.player.gold;
                if (reply.success) player->consumables = reply.player.consumables;
            }
            // Runs after the player's gold and consumables are set, so listeners find the new
            // values, and before then, which may be empty.
            if (reply.success) CloudHelper::OnBoughtConsumableFromShop(type);
            if (then) then(reply.success, reply.shop);
        },
        std::move(onError));
}

void ShopCalls::BuyItemFromShop(std::int64_t equipmentId, std::function<void(bool success)> then, Callback onError) {
    CloudHelper::BuyItemFromShop(
        equipmentId,
        [equipmentId, then = std::move(then)](const CloudHelper::ItemPurchaseReply& reply) {
            if (reply.success) {
                // The inventory is reconciled before the purchase event, so its listeners find it
                // up to date. The gold follows after both, so a listener still sees the old
                // balance.
                InventoryCalls::SynchroniseInventory(reply.player);
                CloudHelper::OnBoughtItemFromShop(equipmentId);
            }
            if (Player* player = PlayerOrLog("BuyItemFromShop")) player->gold = reply.player.gold;
            if (then) then(reply.success);
        },
        std::move(onError));
}

void ShopCalls::BuySkillBook(bool isExp, std::function<void(bool success, const BigNumber& nextCost)> then,
                             Callback onError) {
    CloudHelper::BuySkillBook(
        isExp,
        [isExp, then = std::move(then)](const CloudHelper::SkillBookReply& reply) {
            // The reply's owned count is a total and replaces the player's count. It is not added,
            // so applying the same reply twice gives the same result.
            if (Player* player = PlayerOrLog("BuySkillBook")) {
                (isExp ? player->expBooksBought : player->wisBooksBought) = reply.owned;
                player->gold = reply.gold;
            }
            if (then) then(reply.success, reply.nextCost);
        },
        std::move(onError));
}

void ShopCalls::BuyCollectibleFromShop(const ShopData::Collectible& c, std::function<void(bool success)> then,
                                       Callback onError) {
    // The collectible is captured by value, since the caller's object may be gone when the reply
    // arrives.
    CloudHelper::BuyCollectibleFromShop(
        [c, then = std::move(then)](const CloudHelper::CollectiblePurchaseReply& reply) {
            if (Player* player = PlayerOrLog("BuyCollectible")) {
                player->gold = reply.gold;
                if (reply.success) {
                    // A player without collections gets an empty set first, so the purchase count
                    // starts from there, and a first purchase has something to add to.
                    if (!player->collections) player->collections = Player::Collections{};
                    player->collections->purchased += 1;
                    CollectionHelper::GetInstance().AddCollectible(c.id, c.index);
                }
            }
            if (then) then(reply.success);
        },
        std::move(onError));
}
