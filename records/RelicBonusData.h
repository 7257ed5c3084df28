/*
 * Pairs a flat record of bonuses with one walk over its fields, so that code which reads or copies
 * the record need not list them itself. ForEachField hands the visitor a key and a reference to
 * the matching field. The field types are mixed, so the visitor has to accept BigNumber, double,
 * float and int.
 */
#pragma once
// The sums of all scroll bonuses, as the server computes them for the player. Every field's key in
// the server's record is its own name; all 32 are required.
#include "kit/BigNumber.h"

struct RelicBonusData {
    BigNumber expPercent, expFlat, goldPercent, goldFlat, enemyGoldPercent, bossGoldPercent, nuggetsPercent;
    // The plain numbers need their zeros: without them a default-made record would hold
    // indeterminate values here.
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

// Self is deduced, so a const record gives the visitor const references, while a mutable one lets
// it write to the fields. The same visitor object takes all the calls and may keep state between
// them. A field added to the struct but not here is skipped without any error.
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
    // This key ends in Percentage, unlike its neighbours, and has to keep that spelling to match
    // the field's name.
    visit("collectionsBonusPercentage", d.collectionsBonusPercentage);
    visit("collectibleChancePercent", d.collectibleChancePercent);
    visit("beastmasterUpgradeDivisor", d.beastmasterUpgradeDivisor);
    visit("beastmasterExponentPercent", d.beastmasterExponentPercent);
    visit("beastmasterExpPercent", d.beastmasterExpPercent);
    visit("beastmasterGoldPercent", d.beastmasterGoldPercent);
    visit("beastmasterNuggetsPercent", d.beastmasterNuggetsPercent);
}

