#pragma once
// What every melee attack state shares whatever its fighter type: its enumerations, the power
// comparison, and what it asks of the game above the fighters. GenericAttackState<T> derives
// from it, so GenericAttackState<Player>::AttackState and GenericAttackState<Enemy>::AttackState
// are one type.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Decimal.h"
#include "fighters/Animation.h"
#include "fighters/Player.h"

class GenericAttackBase {
public:
    // Stored and sent as their integer values.
    enum class AttackConnectionType { CHECK_ONCE = 0, CHECK_CONTINUOUSLY = 1 };
    enum class AttackState { NOT_CHECKED = 0, CHECKED_NOT_HIT = 1, HIT = 2 };
    enum class HaSoundType { NONE = 0, TINY = 1, MEDIUM = 2, BIG = 3, HUGE = 4 };
    enum class PowerDifference { OVERWHELMING = 0, STRONGER = 1, EQUAL = 2, WEAKER = 3 };

    // The attacker's power against the target's: OVERWHELMING from twice the target's, STRONGER
    // from 1.25 times, EQUAL from 0.75 times, else WEAKER. Exact on decimals, and safe for powers
    // so large that a multiple would not fit.
    static PowerDifference GetPowerDifference(const engine::Decimal& source, const engine::Decimal& target);
    // Whether a <= b x factor (factor above 0), without overflow.
    static bool AtMostTimes(const engine::Decimal& a, const engine::Decimal& b, const engine::Decimal& factor);

    // What the attacks ask of the game above the fighters: the enemies, the use counters of the
    // achievements and the trailer helper (whether a combat stage is on, they ask through the fighters' own hooks). The
    // scene wires them; an empty one gives the answer of play without that piece (no enemy kinds,
    // nothing recorded, shouts on). Reset with the scene.
    struct Hooks {
        // TrailerHelper::enableAttackHaSounds.
        std::function<bool()> enableAttackHaSounds;
        // AchievementHelper::OnUseGutBlender and OnUseWaveFist (the feats themselves go through
        // Player::AwardAchievement).
        std::function<void()> onUseGutBlender;
        std::function<void()> onUseWaveFist;
        // Whether the fighter is an enemy of that kind (Enemy::Type as its integer value).
        std::function<bool(const engine::Component& fighter, int enemyType)> isEnemyOfType;
        // Enemy::DoSuckerPunched on the fighter, an enemy.
        std::function<void(engine::Component& enemy)> doSuckerPunched;
    };
    static inline Hooks hooks;

    // The enemy kinds the masters' achievements name (Enemy::Type values).
    static constexpr int MASTER_WAVE = 157;
    static constexpr int MASTER_GUT = 170;

protected:
    static bool IsCombatScreenCurrentlyActive() {
        return Character::hooks.isCombatStageLoaded && Character::hooks.isCombatStageLoaded();
    }
    static bool EnableAttackHaSounds() { return !hooks.enableAttackHaSounds || hooks.enableAttackHaSounds(); }
    static void AddAchievement(Player::Achievement achievement) {
        Player::AwardAchievement(achievement);
    }
    static bool IsEnemyOfType(const engine::Component& fighter, int enemyType) {
        return hooks.isEnemyOfType && hooks.isEnemyOfType(fighter, enemyType);
    }
};
