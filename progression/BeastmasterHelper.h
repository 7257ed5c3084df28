#pragma once
// The bestiary, the "Beastmaster 5000". This is the least form the player's experience, gold and
// wisdom totals need so far: the bonus multipliers, from the device level, the summed bonus
// percentages the server keeps in the player's record, the scrolls' bestiary bonuses and the
// overcharge. The kill counts, entry stages, names and the overcharge state come with the
// bestiary itself.
#include "engine/Singleton.h"
#include "fighters/Player.h"
#include "kit/BigNumber.h"

class BeastmasterHelper : public engine::Singleton<BeastmasterHelper> {
public:
    // `instance` is the scene's bestiary; empty until its component wakes and again once it is
    // destroyed.

    // The bonus kinds of the entries (wisdom is unrealised wisdom).
    using BonusType = Player::BeastmasterBonusType;

    // The factor on every bonus while an overcharge lasts.
    static constexpr float OVERCHARGE_MULTI = 4;

    // An overcharge bought (or named by the server) has not ended yet, on the real-time clock.
    bool IsOverchargeActive() const;
    // The device level's factor, counting levels bought but not yet confirmed: 1 up to level 0,
    // else the base 1.04 (more with the exponent scroll) raised to the level + unapplied - 1,
    // rounded to 5 places.
    BigNumber GetUpgradeMulti(int unappliedLevels) const;
    // 1 + the kind's bonus percent / 100 x the device factor x the scroll's factor x the
    // overcharge's, every step rounded to 5 places; exactly 1 with no bonus percent. The scroll
    // factor counts only when asked for and above 1.
    BigNumber GetMultiplier(BonusType type, bool includeScrollBonuses, int unappliedLevels) const;
    // The bestiary entry stage of the kind, 0 to 5, as the server's record of the player has it
    // (0 without a player or an entry). The kills counted here come with the bestiary itself.
    int GetStage(EnemyType type) const;
    BigNumber GetMultiplier(BonusType type, int unappliedLevels) const {
        return GetMultiplier(type, true, unappliedLevels);
    }
    // The stage of a complete entry.
    static constexpr int MAX_ENTRY_STAGE = 5;
    // Which bonus an enemy kind's entry gives, from its number: wisdom when divisible by 3, else
    // experience when odd, else gold.
    static BonusType GetBonusType(EnemyType type);
    // The entries at the complete stage in the player's record; only those of the bonus kind when
    // filtering. Not cached.
    int GetEntriesCompleted(BonusType bonusType, bool filterByBonusType) const;
};
