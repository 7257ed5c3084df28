#pragma once
// What every melee attack state shares whatever its fighter type: its enumerations, the power
// comparison, what it asks of the game above the fighters, and the moves it announces.
// GenericAttackState<T> derives from it, so GenericAttackState<Player>::AttackState and
// GenericAttackState<Enemy>::AttackState are one type.
#include <string>

#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/Event.h"
#include "fighters/Animation.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "kit/TrailerSwitches.h"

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

    // The player used a move (his gut blender struck someone; his third wave fist landed). Each
    // is owned here and cleared with the scene; the achievement tracker counts them.
    // (Defined beside their reset, so that whatever uses them also links it.)
    static engine::Event<> onGutBlenderUsed;
    static engine::Event<> onWaveFistUsed;

protected:
    // A combat stage's scenery is built.
    static bool IsCombatScreenCurrentlyActive() {
        return FighterWorld::current && FighterWorld::current->IsCombatStageLoaded();
    }
    // The trailer helper's shout switch; shouts play in a scene without one.
    static bool EnableAttackHaSounds() { return TrailerSwitches::Current().enableAttackHaSounds; }
    static void AddAchievement(Player::Achievement achievement) {
        Player::AwardAchievement(achievement);
    }
};
