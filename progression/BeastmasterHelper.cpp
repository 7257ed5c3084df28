#include "progression/BeastmasterHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

namespace {

// The growth of each device level; the exponent scroll raises it. Kept as the double left of
// 1.04 - 1, so the scroll's form lands on the same values as the plain one.
constexpr double BASE_UPGRADE_MULTI = 1.04;
constexpr double UPGRADE_STEP = BASE_UPGRADE_MULTI - 1;

}  // namespace

bool BeastmasterHelper::IsOverchargeActive() const {
    const Player* player = Player::instance;
    return player && static_cast<double>(player->overchargeEndTime) > engine::Time::realtimeSinceStartup();
}

BigNumber BeastmasterHelper::GetUpgradeMulti(int unappliedLevels) const {
    const Player* player = Player::instance;
    const int level = player ? player->beastmaster.level : 0;
    if (level <= 0) return BigNumber(1);
    double base = BASE_UPGRADE_MULTI;
    const float exponentPercent = player->bonusData.beastmasterExponentPercent;
    if (exponentPercent > 1) {
        // The scroll's share is summed in single precision.
        const float share = exponentPercent / 100 + 1;
        base = 1 + static_cast<double>(share) * UPGRADE_STEP;
    }
    return BigNumber(std::pow(base, level + unappliedLevels - 1));
}

BigNumber BeastmasterHelper::GetMultiplier(BonusType type, bool includeScrollBonuses, int unappliedLevels) const {
    const Player* player = Player::instance;
    if (!player) return BigNumber(1);
    unsigned percent = 0;
    BigNumber scroll;
    switch (type) {
        case BonusType::EXP:
            percent = player->beastmaster.expBonus;
            scroll = player->bonusData.beastmasterExpPercent;
            break;
        case BonusType::GOLD:
            percent = player->beastmaster.goldBonus;
            scroll = player->bonusData.beastmasterGoldPercent;
            break;
        case BonusType::WISDOM:
            percent = player->beastmaster.wisdomBonus;
            scroll = player->bonusData.beastmasterNuggetsPercent;
            break;
    }
    const BigNumber scrollFactor = includeScrollBonuses && scroll > BigNumber(1) ? scroll : BigNumber(1);
    const BigNumber overcharge = IsOverchargeActive() ? BigNumber(static_cast<double>(OVERCHARGE_MULTI)) : BigNumber(1);
    return BigNumber(1) + BigNumber(percent) / BigNumber(100) * GetUpgradeMulti(unappliedLevels) * scrollFactor *
                              overcharge;
}

int BeastmasterHelper::GetStage(EnemyType type) const {
    const Player* player = Player::instance;
    if (!player) return 0;
    const auto& entries = player->beastmaster.enemies;
    const auto it = entries.find(static_cast<int>(type));
    if (it == entries.end()) return 0;
    // The stage comes from the server: keep it within the bestiary's five stages.
    return std::clamp(it->second, 0, 5);
}

BeastmasterHelper::BonusType BeastmasterHelper::GetBonusType(EnemyType type) {
    const int v = static_cast<int>(type);
    if (v % 3 == 0) return BonusType::WISDOM;
    return v % 2 != 0 ? BonusType::EXP : BonusType::GOLD;
}

int BeastmasterHelper::GetEntriesCompleted(BonusType bonusType, bool filterByBonusType) const {
    const Player* player = Player::instance;
    if (!player) return 0;
    int n = 0;
    for (const auto& [type, stage] : player->beastmaster.enemies) {
        if (stage != MAX_ENTRY_STAGE) continue;
        if (filterByBonusType && GetBonusType(static_cast<EnemyType>(type)) != bonusType) continue;
        ++n;
    }
    return n;
}
