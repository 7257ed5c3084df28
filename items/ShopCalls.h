#pragma once
// The stage shop's purchases as the game makes them: the server client sends them and reads the
// replies, and these apply what it read to the player. Every reply is read whole before anything
// of it applies: a reply that does not read changes nothing and runs onError (the caller then
// undoes its own optimistic change); once read, it applies and onError never runs for it.
#include <cstdint>
#include <functional>

#include "kit/BigNumber.h"
#include "records/Consumable.h"
#include "server/CloudHelper.h"

class ShopCalls {
public:
    using Callback = CloudHelper::Callback;
    using ShopData = CloudHelper::ShopData;

    // The reply's gold always applies; on success the consumables too.
    static void BuyConsumableFromShop(Consumable::Type type, std::function<void(bool success, const ShopData& shop)> then,
                                      Callback onError);
    // The reply's gold always applies; on success the inventory is reconciled with the record.
    static void BuyItemFromShop(std::int64_t equipmentId, std::function<void(bool success)> then, Callback onError);
    // Gold, the books of the kind owned and the next book's price apply whatever "success" says.
    static void BuySkillBook(bool isExp, std::function<void(bool success, const BigNumber& nextCost)> then,
                             Callback onError);
    // The reply's gold always applies; on success the collectible is counted.
    static void BuyCollectibleFromShop(const ShopData::Collectible& c, std::function<void(bool success)> then,
                                       Callback onError);
};
