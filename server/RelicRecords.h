#pragma once
// The scroll (relic) records of server replies: one scroll's description and the sums of every
// scroll bonus, with their readers.
#include <string>

#include "records/RelicBonusData.h"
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

// The sums of all scroll bonuses (the player's record, records/RelicBonusData.h).
using RelicBonusData = ::RelicBonusData;
// From a "bonusData" or "relicBonusData" object.
RelicBonusData JsonToRelicBonusData(const platform::Json& object);

}  // namespace server
