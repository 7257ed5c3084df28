#pragma once
// What the special moves (the shadow kick and the thousand fang stance) share: the uses they
// announce, the enemies' unlimited forms (each fighter answers for itself), and the feats.
#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/Event.h"
#include "engine/Time.h"
#include "records/Equipment.h"
#include "fighters/WornPiece.h"
#include "statemachine/GenericAttackBase.h"
#include "statemachine/PlayerOf.h"

struct SpecialMoves {
    // The player used a move (his shadow kick struck; the first punch of his thousand fang landed).
    // Cleared with the scene; the achievement tracker counts them.
    // (Defined beside their reset, so that whatever uses them also links it.)
    static engine::Event<> onShadowKickUsed;
    static engine::Event<> onThousandFangUsed;

    static float Now() { return static_cast<float>(engine::Time::time()); }

    // The fighter is an enemy whose move is its unlimited (cheap, quickly cooled) form.
    template <typename T>
    static bool HasUnlimitedShadowKick(const T& source) {
        return source.IsEnemy() && source.HasUnlimitedShadowKick();
    }
    template <typename T>
    static bool HasUnlimitedThousandFang(const T& source) {
        return source.IsEnemy() && source.HasUnlimitedThousandFang();
    }

    // The fighter (of the kind a move of fighter type T hits) is the scene's player.
    template <typename T, typename F>
    static bool IsThePlayer(const F* fighter) {
        const auto* player = playerof::ThePlayer<T>();
        return player && fighter && static_cast<const F*>(player) == fighter;
    }

    static void AddAchievement(Player::Achievement achievement) {
        Player::AwardAchievement(achievement);
    }

    // a against b x factor (factor above 0): -1 below, 0 equal, +1 above. A multiple too large for
    // a decimal lies beyond every decimal.
    static int CompareWithMultiple(const engine::Decimal& a, const engine::Decimal& b, const engine::Decimal& factor);
};
