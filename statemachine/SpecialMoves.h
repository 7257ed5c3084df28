#pragma once
// What the special moves (the shadow kick and the thousand fang stance) ask of the game above the
// fighters: the achievement counters, the enemies' own rules and the item code's body layers. The
// achievements and enemy kinds go through the melee attacks' hooks (GenericAttackBase::hooks),
// which the scene already wires. An empty hook gives the answer of play without that piece
// (nothing counted, no unlimited enemy, no sleeve). Reset with the scene.
#include <functional>

#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/Time.h"
#include "records/Equipment.h"
#include "fighters/WornPiece.h"
#include "statemachine/GenericAttackBase.h"
#include "statemachine/PlayerOf.h"

struct SpecialMoves {
    struct Hooks {
        // AchievementHelper::OnUseShadowKick and OnUseThousandFang.
        std::function<void()> onUseShadowKick;
        std::function<void()> onUseThousandFang;
        // Enemy::unlimitedShadowKick and Enemy::unlimitedThousandFang of the fighter, an enemy.
        std::function<bool(const engine::Component& enemy)> hasUnlimitedShadowKick;
        std::function<bool(const engine::Component& enemy)> hasUnlimitedThousandFang;
        // Equipment::Create(type): a new bare body layer of that type, in no list.
        std::function<WornPiece*(EquipmentType type)> createBodyLayer;
    };
    static inline Hooks hooks;

    // The enemy kinds the masters' achievements name (Enemy::Type values).
    static constexpr int MASTER_FANG = 182;
    static constexpr int MASTER_SHADOW = 191;

    static float Now() { return static_cast<float>(engine::Time::time()); }

    // The fighter is an enemy whose move is its unlimited (cheap, quickly cooled) form.
    template <typename T>
    static bool HasUnlimitedShadowKick(const T& source) {
        return source.IsEnemy() && hooks.hasUnlimitedShadowKick && hooks.hasUnlimitedShadowKick(source);
    }
    template <typename T>
    static bool HasUnlimitedThousandFang(const T& source) {
        return source.IsEnemy() && hooks.hasUnlimitedThousandFang && hooks.hasUnlimitedThousandFang(source);
    }

    // The fighter (of the kind a move of fighter type T hits) is the scene's player.
    template <typename T, typename F>
    static bool IsThePlayer(const F* fighter) {
        const auto* player = playerof::ThePlayer<T>();
        return player && fighter && static_cast<const F*>(player) == fighter;
    }

    static bool IsEnemyOfType(const engine::Component& fighter, int enemyType) {
        const auto& melee = GenericAttackBase::hooks;
        return melee.isEnemyOfType && melee.isEnemyOfType(fighter, enemyType);
    }
    static void AddAchievement(Player::Achievement achievement) {
        Player::AwardAchievement(achievement);
    }

    // a against b x factor (factor above 0): -1 below, 0 equal, +1 above. A multiple too large for
    // a decimal lies beyond every decimal.
    static int CompareWithMultiple(const engine::Decimal& a, const engine::Decimal& b, const engine::Decimal& factor);
};
