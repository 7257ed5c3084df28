#pragma once
// The local backend's game rules as data: every price, limit and starting value its functions
// use is here, so the rules can be read and tuned in one place.
#include <array>
#include <cstddef>
#include <cstdint>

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

// ----- scrolls, premium tokens, achievements, flags, the bestiary and the player's profile -----

// One scroll kind: its type number, the bonus key of the summed record it feeds, what one level
// adds to it, and its highest level.
struct ScrollKind {
    int type;
    const char* bonusKey;
    double amountPerLevel;
    int maxLevel;
};

// An item of a catalog, priced in the premium currency "MT".
struct CatalogEntry {
    const char* catalogVersion;
    const char* itemId;
    const char* displayName;
    std::uint32_t mtPrice;
};

// A companion upgrade, bought with gold through its flag.
struct FlagPrice {
    int flag;
    double goldCost;
};

struct MetaRules {
    // ----- premium tokens ("MT") -----
    std::int32_t startingMorvaneTokens = 50;
    // The largest balance a player can hold (the client keeps it in 32 bits).
    std::int64_t maxMorvaneTokens = 2000000000;
    int tokenDropsPerDay = 10;
    int tokensPerDrop = 1;
    int minutesBetweenDrops = 5;
    int adRewardsPerDay = 5;
    int minutesBetweenAdRewards = 30;
    int tokensPerAdReward = 5;
    double goldPerAdReward = 250;
    // The seconds a timed bonus reward (experience up, stamina, neuro pill) runs.
    double adBonusSeconds = 1800;

    // ----- catalogs -----
    std::array<CatalogEntry, 8> catalog = {{
        {"Unlisted", "restock_shop", "Shop restock", 10},
        {"Unlisted", "upgrade_military", "Military upgrade", 20},
        {"Unlisted", "upgrade_elite", "Elite upgrade", 40},
        {"Unlisted", "upgrade_royal", "Royal upgrade", 80},
        {"Unlisted", "upgrade_augment", "Augment", 120},
        {"Unlisted", "respec_ap", "Achievement points respec", 25},
        {"4.2", "starter_pack", "Starter pack", 30},
        {"4.2", "gold_chest", "Chest of gold", 60},
    }};

    // ----- scrolls of wisdom -----
    std::array<ScrollKind, 8> scrollKinds = {{
        {100, "expPercent", 5, 1000},
        {200, "goldPercent", 5, 1000},
        {400, "nuggetsPercent", 2, 500},
        {500, "expRequiredPercent", -0.5, 100},
        {502, "shopPricesPercent", -0.5, 100},
        {700, "healthBonusPercent", 2, 200},
        {702, "kiBonusPercent", 2, 200},
        {703, "collectibleChancePercent", 0.25, 100},
    }};
    int startingScrollSlots = 3;
    int maxScrollSlotsBought = 5;
    int scrollsOffered = 3;
    // A reflection costs reflectionBaseCost nuggets x reflectionCostGrowth to the power of the
    // scrolls owned.
    double reflectionBaseCost = 10;
    double reflectionCostGrowth = 2;
    // A level costs upgradeBaseCost x upgradeCostGrowth to the power of the level it goes from.
    double upgradeBaseCost = 5;
    double upgradeCostGrowth = 1.15;
    // A salvage gives back this share of the nuggets the scroll's levels cost.
    double salvageShare = 0.5;
    // Premium-token prices: a salvage, the first slot (each further one slotCostStep more), and
    // the bestiary's overcharge.
    std::int32_t salvageCost = 5;
    std::int32_t slotBaseCost = 50;
    std::int32_t slotCostStep = 25;
    std::int32_t overchargeCost = 15;
    double overchargeSeconds = 3600;

    // ----- achievements and flags -----
    int pointsPerAchievement = 1;
    // The achievement numbers the server grants (a client may claim only these).
    int maxAchievementId = 200;
    std::array<FlagPrice, 4> flagPrices = {{{100, 500}, {101, 1000}, {102, 2500}, {103, 5000}}};
    // Flags a player may set without paying (story markers); any flag not listed here or in
    // flagPrices is refused.
    std::array<int, 5> freeFlags = {1, 2, 3, 4, 5};

    // ----- the bestiary -----
    int maxBestiaryUpgradesPerCall = 100;
    double bestiaryUpgradeBaseCost = 100;
    double bestiaryUpgradeCostGrowth = 1.2;
    double bestiaryEntryBaseCost = 50;
    double bestiaryEntryCostGrowth = 1.5;
    // An entry's gold level: bestiaryGoldBase x bestiaryGoldGrowth to the power of its level.
    double bestiaryGoldBase = 250;
    double bestiaryGoldGrowth = 1.5;

    // ----- the profile -----
    std::size_t minDisplayNameLength = 3;
    std::size_t maxDisplayNameLength = 20;
    int chatTokenValiditySeconds = 3600;
    // A deletion token is good for this long after the account was flagged.
    int deletionTokenValiditySeconds = 600;
    int maxWarningsChecked = 1000;
    int maxLeaderboardResults = 100;
};

inline constexpr MetaRules META_RULES{};

}  // namespace platform::local_backend
