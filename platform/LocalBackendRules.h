#pragma once
// The local backend's game rules as data: every price, limit and starting value its functions
// use is here, so the rules can be read and tuned in one place.
#include <array>
#include <cstddef>

namespace platform::local_backend {

struct GameRules {
    // ----- a new player -----
    double startingGold = 0;
    int startingEquipmentSlots = 3;
    int startingLevel = 1;
    double startingBasePower = 1.0;
    double startingExpRequired = 100.0;
    int startingZone = 1;
    int startingTrainingMode = 1;
    const char* startingSkinColour = "255-224-189-255";
    const char* startingHairColour = "0-0-0-255";

    // ----- equipment -----
    // The most slots a player can buy up to.
    int maxEquipmentSlots = 7;
    // The first slot bought costs this much gold; each further one costs slotCostGrowth times the last.
    double slotBaseCost = 1000;
    double slotCostGrowth = 2.5;
    // An item sells for this share of its gold cost.
    double saleShareOfCost = 0.25;
    // The most ids one inventory sync may name (worn plus sold).
    std::size_t maxIdsPerSync = 500;
    // An item upgrade costs this many times the item's gold cost, by its quality now (basic,
    // military, elite; royal is the top), and multiplies its flat bonuses by upgradeBonusFactor.
    std::array<double, 3> upgradeCostFactorByQuality = {2, 5, 10};
    double upgradeBonusFactor = 1.5;
};

inline constexpr GameRules RULES{};

}  // namespace platform::local_backend
