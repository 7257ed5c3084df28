/*
 * Turns the JSON of equipment, consumables and shop stock into records, checking as it reads. The
 * shop reader runs the equipment and consumable readers over its lists, so one bad entry rejects
 * the whole stock. Each reader fills a local record and returns it at the end, which means a throw
 * on the way leaves nothing half-filled with the caller. Keys are read in a fixed order, and that
 * order decides which fault is reported when there are several.
 */
#include "server/ItemRecords.h"

#include <limits>

#include "server/CloudHelper.h"
#include "server/RecordReading.h"

namespace server {
namespace {

using platform::Json;
using namespace reading;

// A sold id: a whole number written without a sign, small enough to be an item id.
std::int64_t SoldId(const Json& value) {
    // The type test comes first and turns away -5, 5.0 and text before the value is fetched as
    // unsigned. The range test then guards the cast: 9223372036854775807 passes and the next
    // number up throws.
    if (!value.is_number_unsigned() ||
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        throw CloudHelper::ReadError("a sold id is a non-negative whole number: " + platform::JsonText(value));
    }
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
}

}  // namespace

EquipmentData JsonToEquipmentData(const Json& object) {
    RequireObject(object, "JsonToEquipmentData");
    EquipmentData data;
    data.id = CloudHelper::ParseJsonLong(object, "id");
    data.type = static_cast<EquipmentType>(CloudHelper::ParseJsonInt(object, "et"));
    data.goldCost = CloudHelper::ParseJsonDouble(object, "goldCost");
    data.color = CloudHelper::ParseJsonColour(object, "colour");
    data.tier = CloudHelper::ParseJsonInt(object, "tier");
    data.basedOnEnemyGold = CloudHelper::ParseJsonDouble(object, "basedOnEnemyGold");
    const std::optional<std::string> quality = CloudHelper::ParseJsonString(object, "quality");
    const std::optional<EquipmentQuality> named = quality ? EquipmentQualityNamed(*quality) : std::nullopt;
    // A null quality and an unknown name both end here, with null spelt out in the message. The
    // dereference below relies on Fail not returning.
    if (!named) Fail("JsonToEquipmentData: Error parsing quality: " + quality.value_or("null") + " names no quality");
    data.quality = *named;
    data.royalAugmentLevel = CloudHelper::ParseJsonInt(object, "royalAugmentLevel");
    data.flatExp = CloudHelper::ParseJsonDouble(object, "flatExp");
    data.flatGold = CloudHelper::ParseJsonDouble(object, "flatGold");
    // The two optional keys are tested first so that an older or plainer item without them keeps
    // the record's defaults.
    if (Has(object, "morvaneTokenCost")) data.morvaneTokenCost = CloudHelper::ParseJsonInt(object, "morvaneTokenCost");
    if (Has(object, "subAssetColour")) data.subAssetColor = CloudHelper::ParseJsonColour(object, "subAssetColour");
    return data;
}

Consumable JsonToConsumable(const Json& object) {
    RequireObject(object, "JsonToConsumable");
    Consumable consumable;
    const std::optional<std::string> type = CloudHelper::ParseJsonString(object, "type");
    const std::optional<Consumable::Type> named = type ? Consumable::TypeNamed(*type) : std::nullopt;
    // Same pattern as the quality above: the type must name a known consumable, or the record is
    // rejected before its cost and quantity are read.
    if (!named) Fail("JsonToConsumable: Error parsing type: " + type.value_or("null") + " names no consumable");
    consumable.type = *named;
    consumable.goldCost = CloudHelper::ParseJsonDouble(object, "goldCost");
    consumable.quantity = CloudHelper::ParseJsonInt(object, "quantity");
    return consumable;
}

ShopData JsonToShopData(const Json& object, bool includingSecondsUntilRestock) {
    RequireObject(object, "JsonToShopData");
    ShopData shop;
    // A null name becomes an empty string, so the record needs no separate state for a shop
    // without one.
    shop.stageName = CloudHelper::ParseJsonString(object, "stageName").value_or("");
    shop.nextRestockTime = CloudHelper::ParseJsonLong(object, "nextRestockTime");
    shop.items = CloudHelper::ParseJsonList<EquipmentData>(object, "items", JsonToEquipmentData);
    shop.soldIds = CloudHelper::ParseJsonList<std::int64_t>(object, "soldIds", SoldId);
    shop.consumables = CloudHelper::ParseJsonList<Consumable>(object, "consumables", JsonToConsumable);
    shop.nextEquipmentSlotUnlockCost = CloudHelper::ParseJsonDouble(object, "nextEquipmentSlotUnlockCost");
    shop.expBookCost = CloudHelper::ParseJsonDouble(object, "expBookCost");
    shop.wisBookCost = CloudHelper::ParseJsonDouble(object, "wisBookCost");
    // The caller states whether this reply carries the countdown. When it does not, the key is not
    // looked up and cannot cause a failure.
    if (includingSecondsUntilRestock) {
        shop.secondsUntilRestock = CloudHelper::ParseJsonInt(object, "secondsUntilRestock");
    }
    if (Has(object, "collectible")) {
        const Json& offer = ObjectAt(object, "collectible", "JsonToShopData");
        // Filled on its own and stored only once its three values are read, so an absent offer
        // stays distinct from one with zeros.
        ShopData::Collectible collectible;
        collectible.id = static_cast<CollectionType>(CloudHelper::ParseJsonInt(offer, "id"));
        collectible.index = CloudHelper::ParseJsonInt(offer, "index");
        collectible.cost = CloudHelper::ParseJsonDouble(offer, "goldCost");
        shop.collectible = collectible;
    }
    const Json& counts = ObjectAt(object, "consumablePurchaseCounts", "JsonToShopData");
    for (const auto& [name, count] : counts.items()) {
        const std::optional<Consumable::Type> type = Consumable::TypeNamed(name);
        if (!type) Fail("JsonToShopData: Error parsing consumablePurchaseCounts: " + name + " names no consumable");
        // ParseInt sees only the value, not where it stood, so its error is caught and replaced by
        // one that names the consumable.
        try {
            shop.consumablePurchaseCounts[*type] = CloudHelper::ParseInt(count);
        } catch (const CloudHelper::ReadError&) {
            Fail("JsonToShopData: Error parsing consumablePurchaseCounts: the count of " + name + " is not a whole number");
        }
    }
    return shop;
}

}  // namespace server
