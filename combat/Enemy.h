#pragma once
// The enemy fighter. This is the least form the shell needs so far: the enemy kinds and their
// names. The combat code fills in the enemy's data, behaviour and state machine.
#include <span>
#include <string>

#include "fighters/Character.h"

class Enemy : public Character {
public:
    // The enemy kinds, stored and sent as their integer values. Each member's name is also the
    // name of the kind's template asset.
    enum class Type {
        LLAMA_1 = 1,
        DREAMSCAPE_SPIRIT = 2,
        NASTY_MUGGER_1 = 101,
        NASTY_MUGGER_2 = 102,
        NASTY_MUGGER_3 = 103,
        RICK = 104,
        PUNK_1 = 105,
        PUNK_2 = 106,
        SLIMEBALL = 107,
        GANGSTER_1 = 108,
        GANGSTER_2 = 109,
        GANGSTER_3 = 110,
        VOZADUZA = 111,
        LIZARDMAN_1 = 112,
        ACOLYTE_1 = 113,
        FARMER_3 = 114,
        ACOLITE = 115,
        LIZARDMAN_2 = 116,
        LIZ = 117,
        ROMEO = 118,
        SWAMPBODY_1 = 119,
        STANKMAN = 120,
        SWAMPBODY_2 = 121,
        CADAVER = 122,
        WRAITHBOXER_1 = 123,
        WRAITHBOXER_2 = 124,
        VELMORE = 125,
        ACOLYTE_2 = 126,
        NECROMANCER = 127,
        TOM = 128,
        JOGGER_1 = 129,
        JOGGER_2 = 130,
        ARCHELLE = 131,
        BUSINESS_1 = 132,
        BUSINESS_2 = 133,
        BUSINESS_ZOMBIE = 134,
        PHOTOGRAPHER_1 = 135,
        HUNTER = 136,
        BUG_1 = 137,
        BUG_2 = 138,
        NARCISSIST = 139,
        RENECROMANCER = 140,
        RACCOON_1 = 141,
        RACCOON_2 = 142,
        BEAR = 143,
        SWIMMER_1 = 144,
        SWIMMER_2 = 145,
        SWIMMER_3 = 146,
        KAREN = 147,
        PIRATE_1 = 148,
        PIRATE_2 = 149,
        CAPTAIN_BRINE = 150,
        FISH_1 = 151,
        FISH_2 = 152,
        TAMBRECK = 153,
        WAVE_STUDENT_1 = 154,
        WAVE_STUDENT_2 = 155,
        EXPERT_WAVE = 156,
        MASTER_WAVE = 157,
        SNUG_1 = 158,
        SNUG_2 = 159,
        SNUG_3 = 160,
        SURFIN_TIM = 161,
        RABBIT_1 = 162,
        ACTUAL_RABBIT = 163,
        CLANSMAN_1 = 164,
        CLANSMAN_2 = 165,
        STUART = 166,
        GUT_STUDENT_1 = 167,
        GUT_STUDENT_2 = 168,
        EXPERT_GUT = 169,
        MASTER_GUT = 170,
        FARMER_1 = 171,
        FARMER_2 = 172,
        MACDOWELL = 173,
        BEE_1 = 174,
        BEE_2 = 175,
        BEE_KEEPER = 176,
        TOMATO_1 = 177,
        TRUSSWORTHY = 178,
        FANG_STUDENT_1 = 179,
        FANG_STUDENT_2 = 180,
        EXPERT_FANG = 181,
        MASTER_FANG = 182,
        CAVELIZARD_1 = 183,
        LIZZIE = 184,
        HOWARD = 185,
        MOSSDUSA_1 = 186,
        MOSSDUSA_BOSS = 187,
        SHADOW_STUDENT_1 = 188,
        SHADOW_STUDENT_2 = 189,
        EXPERT_SHADOW = 190,
        MASTER_SHADOW = 191,
    };

    enum class AiType { DUMB = 0, CUNNING = 1, AGGRESSIVE = 2 };
    enum class ReactionSpeed { LIGHTNING = 0, FAST = 1, SLOW = 2, SLUG = 3 };

    // The member name of a kind ("NASTY_MUGGER_1"); a value outside the enumeration gives its
    // number in decimal, so that logs still say what was asked for.
    static std::string TypeName(Type type);
    // Every kind in ascending value order.
    static std::span<const Type> AllTypes();

    Type enemyType = Type::LLAMA_1;
    // This enemy is the stage's boss.
    bool isBoss = false;

    // --- What the fighter base asks of an enemy.
    bool IsEnemy() const override { return true; }
};
