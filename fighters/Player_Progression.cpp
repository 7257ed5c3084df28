// The progression record's flags and the exp, gold and wisdom multipliers. Every factor is read
// from the current state on each call; nothing is rounded here (callers round what they award).
#include <cmath>

#include "engine/Time.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"

namespace {

// The "...Percent" scroll bonuses of the totals are plain factors: 1.2 multiplies by 1.2, and 0
// (or less) means no bonus.
double FactorOrOne(const BigNumber& factor) { return factor.core > 0 ? factor.core : 1; }

// 1 + the percent one spent point adds x the points, in single precision as the stats page shows it.
double PointsFactor(int points) {
    return static_cast<double>(1 + Player::ACHIEVEMENT_POINT_BONUS_PERCENTAGE / 100 * static_cast<float>(points));
}

// The bestiary's factor; 1 without one.
double BeastmasterMulti(Player::BeastmasterBonusType type) {
    return FighterWorld::current ? FighterWorld::current->BeastmasterMultiplier(type).core : 1.0;
}

bool IsRunning(float endTime) { return static_cast<double>(endTime) > engine::Time::realtimeSinceStartup(); }

}  // namespace

double Player::GetTotalFlatExpBonus() const { return expFlatBonus + bonusData.expFlat.core; }

double Player::GetTotalExpMulti() const {
    double multi = AD_EXP_MULTI;
    if (IsRunning(xpUpEndTime)) multi *= 2;
    if (IsRunning(neuroPillEndTime)) multi *= static_cast<double>(NEURO_PILL_MODIFIER);
    multi *= FactorOrOne(bonusData.expPercent);
    multi *= GetCollectionsExpMulti();
    multi *= PointsFactor(achievements.expPoints);
    multi *= BeastmasterMulti(BeastmasterBonusType::EXP);
    multi *= GetSkillBookMulti(expBooksBought);
    return multi;
}

namespace {

double CollectionsMulti(const BigNumber& bonusPercent, const RelicBonusData& bonusData) {
    if (bonusPercent.core == 0) return 1;
    double fraction = bonusPercent.core / 100;
    if (bonusData.collectionsBonusPercentage.core > 0) fraction *= bonusData.collectionsBonusPercentage.core;
    return 1 + fraction;
}

}  // namespace

double Player::GetCollectionsExpMulti() const {
    return collections ? CollectionsMulti(collections->expBonus, bonusData) : 1;
}

double Player::GetCollectionsGoldMulti() const {
    return collections ? CollectionsMulti(collections->goldBonus, bonusData) : 1;
}

float Player::GetAchievementMultiplier(int bonusLevel) const {
    return 1 + ACHIEVEMENT_POINT_BONUS_PERCENTAGE / 100 * static_cast<float>(bonusLevel);
}

double Player::GetSkillBookMulti(int booksOwned) const {
    return std::pow(static_cast<double>(SKILL_BOOK_MULTI), booksOwned);
}

double Player::GetTotalUnrealisedWisdomMulti(bool includeInvigorationBonus) const {
    double multi = FactorOrOne(bonusData.nuggetsPercent);
    multi *= PointsFactor(achievements.unrealisedWisdomPoints);
    multi *= BeastmasterMulti(BeastmasterBonusType::WISDOM);
    multi *= GetSkillBookMulti(wisBooksBought);
    if (includeInvigorationBonus) {
        multi *= static_cast<double>(std::pow(INVIGORATION_MULTI, static_cast<float>(invigoration)));
    }
    return multi;
}

BigNumber Player::GetTotalFlatGoldBonus(bool allowNerfedFlatGold) const {
    // The server adjusts the gear's gold for the stage; without a server client the gear's own.
    const BigNumber gear =
        allowNerfedFlatGold && CloudHelper::instance ? CloudHelper::adjustedGearGoldBonusForStage : goldFlatBonus;
    return gear + bonusData.goldFlat;
}

double Player::GetBaseGoldMulti() const {
    double multi = static_cast<double>(AD_GOLD_MULTI);
    multi *= FactorOrOne(bonusData.goldPercent);
    multi *= GetCollectionsGoldMulti();
    multi *= PointsFactor(achievements.goldPoints);
    multi *= BeastmasterMulti(BeastmasterBonusType::GOLD);
    return multi;
}

double Player::GetTotalGoldMulti(bool isBoss) const {
    return GetBaseGoldMulti() * FactorOrOne(isBoss ? bonusData.bossGoldPercent : bonusData.enemyGoldPercent);
}

void Player::SetBonusData(const RelicBonusData& data) {
    bonusData = data;
    SetVitalBonuses(data.healthBonusPercent, data.kiBonusPercent);
}
