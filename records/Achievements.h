#pragma once
// The achievements and the player's record of them. They are sent and received as their integer
// values; members are added here as code comes to name them. The player names them
// Player::Achievement and Player::Achievements.
#include <set>

enum class Achievement {
    BARRICADE_TALK = 2,
    TWO_ROYALS = 7,
    ESCAPE_MASH_CITY = 9,
    SINGLE_BLOW = 18,
    POWER_UP = 19,
    FASHION_COLLECTION = 21,
    STANDARD_COLLECTION = 22,
    REFLECT_BLAST = 24,
    KIAI_BREAKER = 25,
    BLOCK_BREAKER = 26,
    ONE_TAP_STRUGGLE = 27,
    SUCKER_PUNCH = 28,
    REVIVANCE = 29,
    UNLOCK_AURA = 39,
    STAMINA_PILLS = 42,
    KILLED_BY_WAVE = 45,
    WAVE_FIST = 49,
    GUT_BLENDER = 50,
    THOUSAND_FANG = 51,
    SHADOW_KICK = 52,
    BEAM_BEATS_BLAST = 55,
    SHOPKEEPER = 56,
    REDDIT = 60,
    TWITTER = 61,
    FACEBOOK = 62,
    DISCORD = 63,
    MUTE = 64,
    WAVE_FINISHER = 80,
    CONSUME_SOUL = 82,
    RIDE_THE_BLAST = 87,
    WAVE_VS_WAVE = 104,
    GUT_VS_GUT = 105,
    FANG_VS_FANG = 106,
    SHADOW_VS_SHADOW = 107,
};

// The percent one achievement point spent on a stat adds to it.
constexpr float ACHIEVEMENT_POINT_PERCENTAGE = 1.0f;

// The achievements attained and the achievement points: unspent, and spent on each stat.
struct AchievementRecord {
    std::set<Achievement> attained;
    int availablePoints = 0;
    int expPoints = 0;
    int goldPoints = 0;
    int unrealisedWisdomPoints = 0;
    int realisedWisdomPoints = 0;
    // Every point earned: the unspent ones and those spent on each stat.
    int GetTotalAp() const {
        return availablePoints + expPoints + goldPoints + unrealisedWisdomPoints + realisedWisdomPoints;
    }
};
