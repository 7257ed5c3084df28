#pragma once
// The item records of server replies: equipment items, consumable stacks and the stage gear
// shop's stock, with their readers. A reader returns the whole record or fails (logging the first
// missing or malformed key and throwing CloudHelper::ReadError); it never returns part of one.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/Consumable.h"
#include "records/Equipment.h"
#include "records/Shop.h"
#include "platform/Json.h"
#include "kit/BigNumber.h"

namespace server {

// Keys in order: "id", "et", "goldCost", "colour", "tier", "basedOnEnemyGold", "quality" (a
// member name in any case), "royalAugmentLevel", "flatExp", "flatGold"; then the optional
// "morvaneTokenCost" (0 when absent) and "subAssetColour" (all bytes 0 when absent).
EquipmentData JsonToEquipmentData(const platform::Json& object);
// Keys in order: "type" (the member name, exact case), "goldCost", "quantity".
Consumable JsonToConsumable(const platform::Json& object);

// The stage gear shop's stock (records/Shop.h).
using ShopData = ::ShopData;
// Keys in order: "stageName", "nextRestockTime", "items", "soldIds" (non-negative whole numbers),
// "consumables", "nextEquipmentSlotUnlockCost", "expBookCost", "wisBookCost", "secondsUntilRestock"
// (read only when asked, else 0), the optional "collectible" (an object when present: "id",
// "index", "goldCost"), then "consumablePurchaseCounts" (keys are consumable names, exact case).
ShopData JsonToShopData(const platform::Json& object, bool includingSecondsUntilRestock);

}  // namespace server
