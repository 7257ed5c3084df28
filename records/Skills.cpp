/*
 * Maps a skill to a fixed text, returned as a view of a string literal, so the result stays valid
 * for the whole run.
 */
#include "records/Skills.h"

std::string_view CharacterSkillName(CharacterSkill skill) {
    using S = CharacterSkill;
    // Without a default label the compiler can warn when a new skill has no case.
    switch (skill) {
        case S::STANDARD_COMBO: return "STANDARD_COMBO";
        case S::BLOCK: return "BLOCK";
        case S::REVERT: return "REVERT";
        case S::DASH: return "DASH";
        case S::SUPER_DASH: return "SUPER_DASH";
        case S::DODGE: return "DODGE";
        case S::SHADOW_KICK: return "SHADOW_KICK";
        case S::GUT_BLENDER: return "GUT_BLENDER";
        case S::WAVE_FIST: return "WAVE_FIST";
        case S::THOUSAND_FANG: return "THOUSAND_FANG";
        case S::GRAPPLE: return "GRAPPLE";
        case S::POWER_UP: return "POWER_UP";
        case S::SOUL_FIST: return "SOUL_FIST";
        case S::BLAST: return "BLAST";
        case S::BEAM: return "BEAM";
        case S::WAVE: return "WAVE";
        case S::KIAI: return "KIAI";
        case S::HIDE_POWER: return "HIDE_POWER";
        case S::TOGGLE_AURA: return "TOGGLE_AURA";
    }
    // Reached by a number cast to the enumeration that matches no case, such as 19.
    return "SKILL";
}
