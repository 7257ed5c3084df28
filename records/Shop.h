#pragma once
// The stage gear shop's stock as the server describes it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/BigNumber.h"
#include "records/Collections.h"
#include "records/Consumable.h"
#include "records/Equipment.h"

// The stage gear shop's stock.
struct ShopData {
    // The collectible on offer.
    struct Collectible {
        CollectionType id = CollectionType::STAR_WARRIORS;
        int index = 0;
        BigNumber cost;
    };

    std::string stageName;
    std::vector<EquipmentData> items;
    std::vector<Consumable> consumables;
    std::vector<std::int64_t> soldIds;
    int secondsUntilRestock = 0;
    std::int64_t nextRestockTime = 0;
    BigNumber nextEquipmentSlotUnlockCost;
    BigNumber expBookCost;
    BigNumber wisBookCost;
    std::optional<Collectible> collectible;
    std::map<Consumable::Type, int> consumablePurchaseCounts;
};
