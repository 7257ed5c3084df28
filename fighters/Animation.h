/*
 * Holds the body's animation state names as shared string constants, together with a list of them
 * all for code that has to walk the whole set. Code asks for a state by constant and can compare
 * against one: the aura's super-dash test checks a fighter's intendedAnimation against
 * FLY_SUPER_FAST. The text on the right is what has to match a controller's state; the constant's
 * own spelling plays no part at run time. A new name has to be entered twice, as a constant and in
 * the list, and the list's size is written out by hand.
 */
#pragma once
// The animation state names the body plays by name: every animator controller of a body part holds
// states of these names.
#include <array>
#include <string>

// Used only through its static members, so no instance is needed. At 12 frames a second, a state
// that steps its own frames holds each one for 1/12 s, about 0.083 s.
struct Animation {
    // The frame rate of the sprite animations, for states that step frames themselves.
    static constexpr int ANIMATION_FPS = 12;

    // Being inline, each string is one object shared by the whole program although the header is
    // included in many places. They are built during static start-up, so another static
    // initialiser should not count on them being ready.
    static inline const std::string IDLE = "Idle";
    static inline const std::string STANCE = "Stance";
    static inline const std::string WALK = "Walk";
    static inline const std::string FLY = "Fly";
    // String comparison is exact, so the underscore and the capitals count: "Fly_Fast" and
    // "FlyFast" would be two different states.
    static inline const std::string FLY_FAST = "Fly_Fast";
    static inline const std::string BLOCK = "Block";
    // The first of the three carries no digit, so a name built as "Hurt" plus a number from 1 to 3
    // would miss it.
    static inline const std::string HURT = "Hurt";
    static inline const std::string HURT2 = "Hurt2";
    static inline const std::string HURT3 = "Hurt3";
    static inline const std::string ATK_PUNCH1 = "Atk_Punch1";
    static inline const std::string ATK_PUNCH2 = "Atk_Punch2";
    static inline const std::string LYING_DOWN = "Lying_Down";
    static inline const std::string ATK_OVERHEAD = "Atk_Overhead";
    static inline const std::string ATK_KICK = "Atk_Kick";
    static inline const std::string ATK_STRUGGLE = "Atk_Struggle";
    static inline const std::string FLY_SUPER_FAST = "Fly_Super_Fast";
    static inline const std::string POWER_UP = "Power_Up";
    static inline const std::string HIGH_POWER_UP = "High_Power_Up";
    static inline const std::string CHARGE_BLAST = "Charge_Blast";
    static inline const std::string FIRE_BLAST = "Fire_Blast";
    static inline const std::string WALK_BACK = "Walk_Back";
    static inline const std::string CHARGE_BEAM = "Charge_Beam";
    static inline const std::string FIRE_BEAM = "Fire_Beam";
    static inline const std::string CHARGE_WAVE = "Charge_Wave";
    static inline const std::string FIRE_WAVE = "Fire_Wave";
    // The value cannot be worked out from the constant: here one underscore stays and the second
    // word keeps an inner capital.
    static inline const std::string ATK_SHADOWKICK = "Atk_ShadowKick";
    static inline const std::string EXHAUSTED = "Exhausted";
    static inline const std::string ATK_GUTBLENDERCHARGE = "Atk_GutBlenderCharge";
    static inline const std::string ATK_GUTBLENDER = "Atk_GutBlender";
    // Unlike the two names above, this value has no "Atk_" prefix, so a test on that prefix does
    // not catch it.
    static inline const std::string GUTBLENDED = "GutBlended";
    static inline const std::string ATK_WAVEFIST1 = "Atk_WaveFist1";
    static inline const std::string ATK_WAVEFIST2 = "Atk_WaveFist2";
    static inline const std::string ATK_WAVEFIST3 = "Atk_WaveFist3";
    static inline const std::string POINT = "Point";
    static inline const std::string KIAI = "Kiai";
    static inline const std::string ATK_THOUSANDFANGSTANCE = "Atk_ThousandFangStance";
    // The digits run from 1 to 6 without a gap, and the stance above has none.
    static inline const std::string ATK_THOUSANDFANGPUNCH1 = "Atk_ThousandFangPunch1";
    static inline const std::string ATK_THOUSANDFANGPUNCH2 = "Atk_ThousandFangPunch2";
    static inline const std::string ATK_THOUSANDFANGPUNCH3 = "Atk_ThousandFangPunch3";
    static inline const std::string ATK_THOUSANDFANGPUNCH4 = "Atk_ThousandFangPunch4";
    static inline const std::string ATK_THOUSANDFANGPUNCH5 = "Atk_ThousandFangPunch5";
    static inline const std::string ATK_THOUSANDFANGPUNCH6 = "Atk_ThousandFangPunch6";
    // Numbered from 1 to 7, not from 0, which matters if an index is ever turned into a name.
    static inline const std::string CONDENSEKI1 = "CondenseKi1";
    static inline const std::string CONDENSEKI2 = "CondenseKi2";
    static inline const std::string CONDENSEKI3 = "CondenseKi3";
    static inline const std::string CONDENSEKI4 = "CondenseKi4";
    static inline const std::string CONDENSEKI5 = "CondenseKi5";
    static inline const std::string CONDENSEKI6 = "CondenseKi6";
    static inline const std::string CONDENSEKI7 = "CondenseKi7";
    static inline const std::string MEDITATING = "Meditating";
    // This value keeps its underscores, while later ones such as "BalanceMiddle" have none; copy
    // the text from the controller's state, not from a pattern.
    static inline const std::string SITTING_IN_THRONE = "Sitting_In_Throne";
    static inline const std::string BREAKING_BRICKS_CHARGE = "Breaking_Bricks_Charge";
    static inline const std::string BREAKING_BRICKS_CHOP = "Breaking_Bricks_Chop";
    static inline const std::string LIFTWEIGHT1 = "LiftWeight1";
    static inline const std::string LIFTWEIGHT2 = "LiftWeight2";
    static inline const std::string LIFTWEIGHT3 = "LiftWeight3";
    static inline const std::string LIFTWEIGHT4 = "LiftWeight4";
    static inline const std::string LAUGHING = "Laughing";
    static inline const std::string BALANCEMIDDLE = "BalanceMiddle";
    static inline const std::string BALANCELEFT = "BalanceLeft";
    static inline const std::string BALANCERIGHT = "BalanceRight";
    static inline const std::string SLAPWATERIDLE = "SlapWaterIdle";
    static inline const std::string SLAPWATERLEFT = "SlapWaterLeft";
    static inline const std::string SLAPWATERRIGHT = "SlapWaterRight";
    static inline const std::string CRY = "Cry";
    static inline const std::string DESTITUTE = "Destitute";
    // The constant has an underscore and its value does not; the ARMS names below differ in the
    // same way.
    static inline const std::string POWER_LANDING = "PowerLanding";
    static inline const std::string BACKARCH = "BackArch";
    static inline const std::string ARMS_IDLE = "ArmsIdle";
    static inline const std::string ARMS_LEFT = "ArmsLeft";
    static inline const std::string ARMS_RIGHT = "ArmsRight";

    // Every name above, in declaration order.
    static const std::array<std::string, 71>& All() {
        // Built on the first call, as copies of the constants, so that call must come after they
        // are initialised. The size is fixed at 71: one entry too many fails to compile, but one
        // too few compiles and leaves an empty string at the end. Positions count from 0, so IDLE
        // is at 0, FLY_SUPER_FAST at 15 and ARMS_RIGHT at 70.
        static const std::array<std::string, 71> all = {
            IDLE, STANCE, WALK, FLY, FLY_FAST, BLOCK,
            HURT, HURT2, HURT3, ATK_PUNCH1, ATK_PUNCH2, LYING_DOWN,
            ATK_OVERHEAD, ATK_KICK, ATK_STRUGGLE, FLY_SUPER_FAST, POWER_UP, HIGH_POWER_UP,
            CHARGE_BLAST, FIRE_BLAST, WALK_BACK, CHARGE_BEAM, FIRE_BEAM, CHARGE_WAVE,
            FIRE_WAVE, ATK_SHADOWKICK, EXHAUSTED, ATK_GUTBLENDERCHARGE, ATK_GUTBLENDER, GUTBLENDED,
            ATK_WAVEFIST1, ATK_WAVEFIST2, ATK_WAVEFIST3, POINT, KIAI, ATK_THOUSANDFANGSTANCE,
            ATK_THOUSANDFANGPUNCH1, ATK_THOUSANDFANGPUNCH2, ATK_THOUSANDFANGPUNCH3, ATK_THOUSANDFANGPUNCH4, ATK_THOUSANDFANGPUNCH5, ATK_THOUSANDFANGPUNCH6,
            CONDENSEKI1, CONDENSEKI2, CONDENSEKI3, CONDENSEKI4, CONDENSEKI5, CONDENSEKI6,
            CONDENSEKI7, MEDITATING, SITTING_IN_THRONE, BREAKING_BRICKS_CHARGE, BREAKING_BRICKS_CHOP, LIFTWEIGHT1,
            LIFTWEIGHT2, LIFTWEIGHT3, LIFTWEIGHT4, LAUGHING, BALANCEMIDDLE, BALANCELEFT,
            BALANCERIGHT, SLAPWATERIDLE, SLAPWATERLEFT, SLAPWATERRIGHT, CRY, DESTITUTE,
            POWER_LANDING, BACKARCH, ARMS_IDLE, ARMS_LEFT, ARMS_RIGHT,
        };
        // The reference stays valid until the program's statics are destroyed, so callers need not
        // copy the array.
        return all;
    }
};
