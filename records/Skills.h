#pragma once
// The fighters' skills, stored and sent as their integer values. The fighters name them
// Character::Skill.
#include <string_view>

enum class CharacterSkill {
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

// The member's name ("TOGGLE_AURA"), which also builds the keys of the skill's texts; "SKILL" for
// a value outside the enumeration.
std::string_view CharacterSkillName(CharacterSkill skill);
