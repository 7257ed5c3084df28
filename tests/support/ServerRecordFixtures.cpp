/*
 * Builds sample server records as Json for tests of the code that reads them. The small records
 * (equipment, consumable, warning, stage, gym) are nested in the larger ones, up to the check-in
 * reply, which wraps a player record supplied by the caller. Most builders end in Wire, which
 * gives numbers the types they have after parsing. The functions share no state and return a new
 * value on each call, so a test can change one freely.
 */
#include "tests/support/ServerRecordFixtures.h"

namespace testsupport {

using platform::Json;

// Writing and parsing again replaces the types the C++ literals had: the signed 57 in a fixture
// comes back unsigned. The parse result is dereferenced unchecked, so the value must be one that
// JsonText writes as valid JSON.
Json Wire(const Json& value) { return *platform::ParseJson(platform::JsonText(value)); }

// The id is the caller's so that records can be told apart where several are nested: the shop uses
// 21, the simple player 31 and the next drop 99. The two colours differ as well, so a reader that
// swaps them is noticed.
Json EquipmentJson(std::int64_t id) {
    return Wire({{"id", id},           {"et", 57},
            {"goldCost", 120.5},  {"colour", "10-20-30-255"},
            {"tier", 3},          {"basedOnEnemyGold", 40.0},
            {"quality", "Elite"}, {"royalAugmentLevel", 2},
            {"flatExp", 1.5},     {"flatGold", 7.25},
            {"morvaneTokenCost", 9}, {"subAssetColour", "1-2-3-4"}});
}

Json ConsumableJson() { return Wire({{"type", "SOUL_ORB"}, {"goldCost", 50.0}, {"quantity", 4}}); }

// warningReason is present but null, so a reader meets a null where it might expect text.
Json WarningJson() {
    return Wire({{"discordMessageId", "m-1"}, {"messageText", "rude words"}, {"warningReason", nullptr}, {"read", true}});
}

// The lists mix forms a reader has to cope with: enemyPowers holds a fraction and a whole number,
// and bossSkills holds an upper-case and a lower-case name. enemyCount is 6 while enemyTypes has
// two entries, so the count cannot be taken from the list's length.
Json StageJson() {
    return Wire({{"displayName", "Back Alleys"},
            {"levelType", "alleyway"},
            {"isFinalStage", true},
            {"song", "street_scuffle"},
            {"goldLevel", 12.5},
            {"bossPower", 1500.0},
            {"bossType", 104},
            {"bossAi", "Cunning"},
            {"bossReactionSpeed", "slow"},
            {"enemyCount", 6},
            {"enemyTypes", Json::array({101, 102})},
            {"enemyPowers", Json::array({10.5, 20})},
            {"enemySkills", Json::array({"dash"})},
            {"bossSkills", Json::array({"BLOCK", "kiai"})},
            {"unrealisedWisdomDrop", 0.75}});
}

// nextRestockTime is far above the 32-bit limit of 4294967295, so a reader that narrows it gets a
// wrong value. The sold ids 5 and 6 differ from the id of the one item, 21, so that item is not
// among those sold.
Json ShopJson() {
    return Wire({{"stageName", "Market Street"},
            {"nextRestockTime", 1700000000000LL},
            {"items", Json::array({EquipmentJson(21)})},
            {"soldIds", Json::array({5, 6})},
            {"consumables", Json::array({ConsumableJson()})},
            {"nextEquipmentSlotUnlockCost", 1000.0},
            {"expBookCost", 30.0},
            {"wisBookCost", 40.0},
            {"secondsUntilRestock", 90},
            {"collectible", {{"id", 104}, {"index", 2}, {"goldCost", 500.0}}},
            {"consumablePurchaseCounts", {{"BEAN", 3}, {"EXP_PILLS", 1}}}});
}

// Here equipped holds whole equipment records, unlike PlayerJson, where the caller passes worn
// ids.
Json SimplePlayerJson() {
    return Wire({{"name", "Kai"},           {"level", 12},
            {"highestBasePower", 250.0}, {"planetPatrolRecord", 4},
            {"hairName", "Spiky"},     {"underwearType", 2},
            {"skinColour", "255-224-189-255"}, {"hairColour", "0-0-0-255"},
            {"equipped", Json::array({EquipmentJson(31)})}});
}

// Three of the amounts for ten or a hundred levels are null while upgradeCostTen has a value, so
// each key must be checked for null by itself and not as a group.
Json RelicJson() {
    return Wire({{"id", 202},
            {"level", 3},
            {"maxLevel", 10},
            {"modAmount", 1.5},
            {"nextModAmount", 2.0},
            {"nextModAmountTen", nullptr},
            {"nextModAmountHundred", nullptr},
            {"modType", "GOLD"},
            {"upgradeCost", 100.0},
            {"upgradeCostTen", 1000.0},
            {"upgradeCostHundred", nullptr},
            {"salvageNuggets", 12.0},
            {"op", 6}});
}

// Numbers the keys by their place in the list: expPercent gets 1.5, expFlat 2.5, and so on up to
// 32.5 for the last of the 32. A key inserted in the middle shifts the value of each one after it,
// so add new keys at the end unless the expected values change too.
Json RelicBonusJson() {
    Json bonus = Json::object();
    const char* keys[] = {"expPercent", "expFlat", "goldPercent", "goldFlat", "enemyGoldPercent", "bossGoldPercent",
                          "nuggetsPercent", "nuggetsFlat", "expRequiredPercent", "shopPricesPercent",
                          "gymCostPercent", "enemyCountReduction", "healthBonusPercent", "staminaBonusPercent",
                          "kiBonusPercent", "gearExpPercent", "gearGoldPercent", "undiesBonusPercent",
                          "eqSlot1Percent", "eqSlot2Percent", "eqSlot3Percent", "eqSlot4Percent", "eqSlot5Percent",
                          "eqSlot6Percent", "eqSlot7Percent", "collectionsBonusPercentage",
                          "collectibleChancePercent", "beastmasterUpgradeDivisor", "beastmasterExponentPercent",
                          "beastmasterExpPercent", "beastmasterGoldPercent", "beastmasterNuggetsPercent"};
    double value = 1.5;
    for (const char* key : keys) {
        bonus[key] = value;
        // Steps of 1.0 from 1.5 are exact in a double, so tests can compare the values for
        // equality.
        value += 1.0;
    }
    // Replaces the 12.5 the loop gave this key with a whole number. As the other values end in .5,
    // 2 still belongs to this key alone.
    bonus["enemyCountReduction"] = 2;
    return Wire(bonus);
}

// Each lower bound differs from its upper one, 10 to 12 and 20 to 24, so a reader that mixes up
// the two ends is noticed.
Json GymMetaJson() {
    return Wire({{"advanceCost", 250.0},
            {"startingPowerLevel", 10.0},
            {"startingPowerLevelMax", 12.0},
            {"successPowerLevel", 20.0},
            {"successPowerLevelMax", 24.0},
            {"finishOnFirstSuccess", true},
            {"expTick", 0.5},
            {"learnSkillOnSuccess", true},
            {"successLevel", 5},
            {"newPowerUpLimitOnSuccess", 2},
            {"skill", "shadow_kick"}});
}

// Both arguments are placed in the record unchecked, and the closing Wire also converts numbers in
// items the test built by hand. The seven times from staminaPillsEndTime to lastPowerNapTime run
// from 1.0 to 7.0, so a value in the wrong field shows which key it came from. flags repeats 3, so
// a reader meets a duplicate.
Json PlayerJson(Json inventory, Json equipped) {
    // Used twice, as levelMeta and as the meta inside revivance. It repeats the record's own level
    // 7, expRequired 900 and base power 33, so change these together.
    const Json levelMeta = {{"level", 7}, {"expRequired", 900.0}, {"basePower", 33.0}};
    return Wire({{"name", "Kai"},
            {"level", 7},
            {"basePowerLevel", 33.0},
            {"exp", 120.0},
            {"expRequired", 900.0},
            {"gold", 5000.0},
            {"staminaPillsEndTime", 1.0},
            {"xpUpEndTime", 2.0},
            {"neuroPillsEndTime", 3.0},
            {"soulOrbEndTime", 4.0},
            {"collectionBoostEndTime", 5.0},
            {"overchargeEndTime", 6.0},
            {"lastPowerNapTime", 7.0},
            {"currentZone", 2},
            {"currentArea", 1},
            {"currentStage", 3},
            {"trainingMode", 4},
            {"currentTrainingCompleted", true},
            {"startedTrainingAtLevel", 6},
            {"hairName", "SpikyShort"},
            {"underwearType", 1},
            {"skinColour", "255-224-189-255"},
            {"hairColour", "10-20-30-255"},
            {"inventory", std::move(inventory)},
            {"equipped", std::move(equipped)},
            {"unlockedEquipment", Json::array({57})},
            {"consumables", Json::array({ConsumableJson()})},
            {"senseiState", 2},
            {"skills", Json::array({"standard_combo", "DASH"})},
            {"powerUpLimit", 3},
            {"maxEquipped", 4},
            {"expBooksBought", 1},
            {"wisBooksBought", 2},
            {"nuggets", 8.0},
            {"wisdom", 9.0},
            {"prestiges", 1},
            {"bossKills", 11},
            {"daysActive", 12},
            {"highestBasePower", 40.0},
            {"highestTrainingModeStarted", 5},
            {"planetPatrolRecord", 13},
            {"flags", Json::array({3, 3, 101})},
            {"relicSlotsBought", 1},
            {"powerNaps", 2},
            {"invigoration", 3},
            {"warningPoints", 1},
            {"warnings", Json::array({WarningJson()})},
            {"muteEndTime", 0.0},
            {"levelMeta", levelMeta},
            {"revivance", {{"meta", levelMeta}, {"bonus", 2}, {"used", 1}, {"last", 30.0}}},
            {"achievements",
             {{"attained", Json::array({9, 21})},
              {"availablePoints", 1},
              {"expPoints", 2},
              {"goldPoints", 3},
              {"unrealisedWisdomPoints", 4},
              {"realisedWisdomPoints", 5}}},
            {"beastmaster",
             {{"enemies", {{"101", 4}, {"104", 1}}}, {"level", 2}, {"expBonus", 1}, {"goldBonus", 2}, {"wisdomBonus", 3}}},
            {"nextDrop", EquipmentJson(99)},
            {"collections",
             {{"level", 2},
              {"exp", 10.0},
              {"expBonus", 15.0},
              {"goldBonus", 5.0},
              {"purchased", 1},
              {"nextDropId", 104},
              {"nextDropIndex", 3},
              {"collectibles", {{"104", Json::array({1, 0, 2, 0, 1, 9})}}}}},
            {"zoneCompletion", {{"2", "1-4"}}},
            {"prestigesOld", 1}});
}

// The player goes in as given, normally a result of PlayerJson. The nested gym, stage and bonus
// records have been through Wire, but this outer object has not: its own numbers, such as rank,
// keep the types written here until a caller passes the whole reply through Wire.
Json CheckInReplyJson(Json player) {
    return {{"morvaneTokens", 7},
            {"loginReward", 0},
            {"morvaneTokenDropsRemaining", 2},
            {"morvaneTokenAdRewardsRemaining", 3},
            {"serverTime", 1000000.0},
            {"secondsUntilNextMtDrop", 60},
            {"secondsUntilPowerNap", 30.0},
            {"idealNextZoneId", 2},
            {"idealNextAreaId", 1},
            {"idealNextStageId", 3},
            {"adjustedGearGoldBonusForStage", 4.0},
            {"goldAdRewardAmount", 50.0},
            {"purchaseCosts", {{"overcharge", 1}, {"relicSlot", 2}, {"salvageRelic", 3}}},
            {"playerData", std::move(player)},
            {"gymMeta", GymMetaJson()},
            {"currentStage", StageJson()},
            {"flatExpBonusFromGear", 1.5},
            {"flatGoldBonusFromGear", 2.0},
            {"bonusData", RelicBonusJson()},
            {"rank", 12},
            {"riraData", Json::array()},
            {"storyState", 0},
            {"chatToken", "tok"},
            {"chatTokenValiditySeconds", 600},
            {"version", 42117},
            {"offlineMinutes", 0}};
}

}  // namespace testsupport
