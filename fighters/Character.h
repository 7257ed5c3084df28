#pragma once
// The base of every fighter. This is the least form the shell needs so far; the fighter model
// fills in vitals, power, moves and behaviour.
#include "fighters/Paperdoll.h"

class Character : public Paperdoll {
public:
    // The learnable moves, stored and parsed by member name.
    enum class Skill {
        STANDARD_COMBO = 0,
        BLOCK = 1,
        REVERT = 2,
        DASH = 3,
        SUPER_DASH = 4,
        DODGE = 5,
        SHADOW_KICK = 6,
        GUT_BLENDER = 7,
        WAVE_FIST = 8,
        THOUSAND_FANG = 9,
        GRAPPLE = 10,
        POWER_UP = 11,
        SOUL_FIST = 12,
        BLAST = 13,
        BEAM = 14,
        WAVE = 15,
        KIAI = 16,
        HIDE_POWER = 17,
        TOGGLE_AURA = 18,
    };
};
