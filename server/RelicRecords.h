#pragma once
// The scroll (relic) records of server replies: one scroll's description and the sums of every
// scroll bonus, with their readers.
#include <string>

#include "platform/Json.h"
#include "kit/BigNumber.h"

namespace server {

// The scroll kinds, grouped by hundreds; sent as their integer values.
enum class RelicType : int {
    EXP_PR_INITIAL = 99,
    EXP_P = 100,
    EXP_K = 102,
    EXP_I = 103,
    EXP_PR = 105,
    GEAR_EXP_P = 106,
    GOLD_P = 200,
    GOLD_K = 202,
    GOLD_I = 203,
    GOLD_PR = 205,
    BOSS_GOLD_P = 206,
    ENEMY_GOLD_P = 207,
    GEAR_GOLD_P = 208,
    NUGGETS_P = 400,
    NUGGETS_K = 402,
    NUGGETS_I = 403,
    NUGGETS_PR = 405,
    EXP_REQUIRED_P = 500,
    GYM_COST_P = 501,
    SHOP_PRICES_P = 502,
    ENEMIES_F = 503,
    UNDIES_P = 600,
    EQ_SLOT1_P = 601,
    EQ_SLOT2_P = 602,
    EQ_SLOT3_P = 603,
    EQ_SLOT4_P = 604,
    EQ_SLOT5_P = 605,
    EQ_SLOT6_P = 606,
    EQ_SLOT7_P = 607,
    HEALTH_P = 700,
    STAMINA_P = 701,
    KI_P = 702,
    COLLECTIBLE_CHANCE = 703,
    COLLECTIONS_BONUS_P = 800,
    BEASTMASTER_UPGRADE_REDUCTION = 900,
    BEASTMASTER_EXPONENT = 901,
    BEASTMASTER_EXP_BS = 902,
    BEASTMASTER_GOLD_BS = 903,
    BEASTMASTER_NUGGETS_BS = 904,
};

// One scroll of wisdom. Amounts and costs that have no next step are positive infinity.
struct RelicMetadata {
    // How the scroll's amount combines with what it changes; sent as the integer value.
    enum class OpType : int {
        MULTI = 0,
        ADD = 1,
        MULTI_ENEMY_KILLS = 2,
        MULTI_DAYS_PLAYED = 3,
        MULTI_PRESTIGES = 4,
        MULTI_PRESTIGES_SPECIAL = 5,
        DIVIDE = 6,
        BEASTMASTER_EXP_COMPLETIONS = 7,
        BEASTMASTER_GOLD_COMPLETIONS = 8,
        BEASTMASTER_WISDOM_COMPLETIONS = 9,
    };

    RelicType id = RelicType::EXP_P;
    int level = 0;
    int maxLevel = 0;
    double modAmount = 0;
    double nextModAmount = 0;
    double nextModAmountTen = 0;
    double nextModAmountHundred = 0;
    std::string modType;
    OpType opType = OpType::MULTI;
    double upgradeCost = 0;
    double upgradeCostTen = 0;
    double upgradeCostHundred = 0;
    double salvageNuggets = 0;
};
// Keys in order: "id", "level", "maxLevel", "modAmount", "nextModAmount", "nextModAmountTen",
// "nextModAmountHundred" (null: infinity), "modType", "upgradeCost", "upgradeCostTen",
// "upgradeCostHundred" (null: infinity), "salvageNuggets", "op".
RelicMetadata JsonToRelicMetadata(const platform::Json& object);

// The sums of all scroll bonuses. Every field's key is its own name; all 32 are required.
struct RelicBonusData {
    BigNumber expPercent, expFlat, goldPercent, goldFlat, enemyGoldPercent, bossGoldPercent, nuggetsPercent;
    double nuggetsFlat = 0;
    float expRequiredPercent = 0, shopPricesPercent = 0, gymCostPercent = 0;
    int enemyCountReduction = 0;
    float healthBonusPercent = 0, staminaBonusPercent = 0, kiBonusPercent = 0;
    BigNumber gearExpPercent, gearGoldPercent, undiesBonusPercent, eqSlot1Percent, eqSlot2Percent, eqSlot3Percent,
        eqSlot4Percent, eqSlot5Percent, eqSlot6Percent, eqSlot7Percent, collectionsBonusPercentage;
    float collectibleChancePercent = 0, beastmasterUpgradeDivisor = 0, beastmasterExponentPercent = 0;
    BigNumber beastmasterExpPercent, beastmasterGoldPercent, beastmasterNuggetsPercent;

    // Calls visit(key, field) for every field in declaration order, the order it is read in.
    template <typename Self, typename Visit>
    static void ForEachField(Self& data, Visit&& visit);
};
// From a "bonusData" or "relicBonusData" object.
RelicBonusData JsonToRelicBonusData(const platform::Json& object);

template <typename Self, typename Visit>
void RelicBonusData::ForEachField(Self& d, Visit&& visit) {
    visit("expPercent", d.expPercent);
    visit("expFlat", d.expFlat);
    visit("goldPercent", d.goldPercent);
    visit("goldFlat", d.goldFlat);
    visit("enemyGoldPercent", d.enemyGoldPercent);
    visit("bossGoldPercent", d.bossGoldPercent);
    visit("nuggetsPercent", d.nuggetsPercent);
    visit("nuggetsFlat", d.nuggetsFlat);
    visit("expRequiredPercent", d.expRequiredPercent);
    visit("shopPricesPercent", d.shopPricesPercent);
    visit("gymCostPercent", d.gymCostPercent);
    visit("enemyCountReduction", d.enemyCountReduction);
    visit("healthBonusPercent", d.healthBonusPercent);
    visit("staminaBonusPercent", d.staminaBonusPercent);
    visit("kiBonusPercent", d.kiBonusPercent);
    visit("gearExpPercent", d.gearExpPercent);
    visit("gearGoldPercent", d.gearGoldPercent);
    visit("undiesBonusPercent", d.undiesBonusPercent);
    visit("eqSlot1Percent", d.eqSlot1Percent);
    visit("eqSlot2Percent", d.eqSlot2Percent);
    visit("eqSlot3Percent", d.eqSlot3Percent);
    visit("eqSlot4Percent", d.eqSlot4Percent);
    visit("eqSlot5Percent", d.eqSlot5Percent);
    visit("eqSlot6Percent", d.eqSlot6Percent);
    visit("eqSlot7Percent", d.eqSlot7Percent);
    visit("collectionsBonusPercentage", d.collectionsBonusPercentage);
    visit("collectibleChancePercent", d.collectibleChancePercent);
    visit("beastmasterUpgradeDivisor", d.beastmasterUpgradeDivisor);
    visit("beastmasterExponentPercent", d.beastmasterExponentPercent);
    visit("beastmasterExpPercent", d.beastmasterExpPercent);
    visit("beastmasterGoldPercent", d.beastmasterGoldPercent);
    visit("beastmasterNuggetsPercent", d.beastmasterNuggetsPercent);
}

}  // namespace server
