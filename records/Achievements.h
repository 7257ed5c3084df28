#pragma once
// The achievements and the player's record of them. They are sent and received as their integer
// values, which also name their texts; the player names them Player::Achievement and
// Player::Achievements.
//
// A ladder is a run of consecutive values (KILLS_1 to KILLS_15, ...): rung i is the first rung's
// value + i - 1.
#include <set>
#include <span>

enum class Achievement {
    // One-off feats.
    VOZADUZA_REVEAL = 1,
    BARRICADE_TALK = 2,
    SENSEI_RACE = 3,
    VUROZOD_FRIEND = 4,
    RHYTHM_PERFECT = 5,
    HOT_TIPS = 6,
    TWO_ROYALS = 7,
    REROLLING = 8,
    ESCAPE_MASH_CITY = 9,
    REVISIT_STAGE = 10,
    FOUR_HATS = 11,
    UNDIES_OUTSIDE = 12,
    SEVEN_SLOTS = 13,
    PIRATE = 14,
    WEIGHTED_GEAR = 15,
    ROYAL_GEAR = 16,
    LOTS_OF_ROYALS = 17,
    SINGLE_BLOW = 18,
    POWER_UP = 19,
    DISRESPECTFUL = 20,
    FASHION_COLLECTION = 21,
    STANDARD_COLLECTION = 22,
    DODGE_WAVE = 23,
    REFLECT_BLAST = 24,
    KIAI_BREAKER = 25,
    BLOCK_BREAKER = 26,
    ONE_TAP_STRUGGLE = 27,
    SUCKER_PUNCH = 28,
    REVIVANCE = 29,
    KILL_VOZADUZA = 30,
    NECROMANCER_POWERUP = 31,
    KILL_NECROMANCER = 32,
    KILL_BEAR = 33,
    KILL_WAVE_MASTER = 34,
    KILL_GUT_MASTER = 35,
    KILL_FANG_MASTER = 36,
    KILL_SHADOW_MASTER = 37,
    UNLOCK_AURA = 39,
    RATE_GAME = 40,
    PUFFING = 41,
    STAMINA_PILLS = 42,
    MANUAL_HEALING = 43,
    CHECK_MOVES = 44,
    KILLED_BY_WAVE = 45,
    SOUL_FIST_SUICIDE = 46,
    FAIL_RHYTHM = 47,
    BASIC_UPGRADE = 48,
    WAVE_FIST = 49,
    GUT_BLENDER = 50,
    THOUSAND_FANG = 51,
    SHADOW_KICK = 52,
    GRINDING = 53,
    VOZADUZA_WRECKED = 54,
    BEAM_BEATS_BLAST = 55,
    SHOPKEEPER = 56,
    ADVICE = 57,
    FAILURE = 58,
    IDLE = 59,
    REDDIT = 60,
    TWITTER = 61,
    FACEBOOK = 62,
    DISCORD = 63,
    MUTE = 64,
    CHECK_IAPS = 65,
    CHATTING = 66,
    SNEAK_PEAK = 67,
    LOADOUTS = 68,
    SORT_INVENTORY = 69,
    WRONG_AREA = 70,
    KARL = 71,
    ALL_ROYALS = 72,
    FAST_MEDITATION_1 = 73,
    FAST_MEDITATION_2 = 74,
    FAST_MEDITATION_3 = 75,
    FAST_MEDITATION_4 = 76,
    BOUGHT_ACHIEVEMENT = 77,
    MIN_MAXER = 78,
    FIRST_BLOOD = 79,
    WAVE_FINISHER = 80,
    ACCOUNTING_TRICK = 81,
    CONSUME_SOUL = 82,
    VERY_COMFY = 83,
    FULLY_INVIGORATED = 84,
    CHEAP_SHOT = 85,
    WEIRD_RAINBOW_BOSS = 86,
    RIDE_THE_BLAST = 87,
    TRAIN_UNDER_WATER = 100,
    TRAIN_IN_SNOW = 101,
    TRAIN_IN_FIELDS = 102,
    TRAIN_IN_SHADOWS = 103,
    WAVE_VS_WAVE = 104,
    GUT_VS_GUT = 105,
    FANG_VS_FANG = 106,
    SHADOW_VS_SHADOW = 107,
    // The gym's belts.
    WHITE_BELT = 1300,
    YELLOW_BELT = 1301,
    BLUE_BELT = 1302,
    BLACK_BELT = 1303,
    // The kills ladder.
    KILLS_1 = 1000, KILLS_2 = 1001, KILLS_3 = 1002, KILLS_4 = 1003, KILLS_5 = 1004, KILLS_6 = 1005, KILLS_7 = 1006,
    KILLS_8 = 1007, KILLS_9 = 1008, KILLS_10 = 1009, KILLS_11 = 1010, KILLS_12 = 1011, KILLS_13 = 1012,
    KILLS_14 = 1013, KILLS_15 = 1014,
    // The meditations ladder.
    MEDITATIONS_1 = 1050, MEDITATIONS_2 = 1051, MEDITATIONS_3 = 1052, MEDITATIONS_4 = 1053, MEDITATIONS_5 = 1054,
    MEDITATIONS_6 = 1055, MEDITATIONS_7 = 1056, MEDITATIONS_8 = 1057, MEDITATIONS_9 = 1058, MEDITATIONS_10 = 1059,
    MEDITATIONS_11 = 1060, MEDITATIONS_12 = 1061, MEDITATIONS_13 = 1062, MEDITATIONS_14 = 1063,
    MEDITATIONS_15 = 1064,
    // The power ladder.
    POWER_1 = 1100, POWER_2 = 1101, POWER_3 = 1102, POWER_4 = 1103, POWER_5 = 1104, POWER_6 = 1105, POWER_7 = 1106,
    POWER_8 = 1107, POWER_9 = 1108, POWER_10 = 1109, POWER_11 = 1110, POWER_12 = 1111, POWER_13 = 1112,
    // The gold ladder.
    GOLD_1 = 1150, GOLD_2 = 1151, GOLD_3 = 1152, GOLD_4 = 1153, GOLD_5 = 1154, GOLD_6 = 1155, GOLD_7 = 1156,
    GOLD_8 = 1157, GOLD_9 = 1158, GOLD_10 = 1159, GOLD_11 = 1160, GOLD_12 = 1161, GOLD_13 = 1162, GOLD_14 = 1163,
    GOLD_15 = 1164, GOLD_16 = 1165, GOLD_17 = 1166, GOLD_18 = 1167, GOLD_19 = 1168, GOLD_20 = 1169, GOLD_21 = 1170,
    GOLD_22 = 1171, GOLD_23 = 1172, GOLD_24 = 1173, GOLD_25 = 1174, GOLD_26 = 1175, GOLD_27 = 1176, GOLD_28 = 1177,
    GOLD_29 = 1178, GOLD_30 = 1179, GOLD_31 = 1180, GOLD_32 = 1181, GOLD_33 = 1182, GOLD_34 = 1183, GOLD_35 = 1184,
    GOLD_36 = 1185, GOLD_37 = 1186, GOLD_38 = 1187, GOLD_39 = 1188, GOLD_40 = 1189, GOLD_41 = 1190, GOLD_42 = 1191,
    GOLD_43 = 1192, GOLD_44 = 1193, GOLD_45 = 1194, GOLD_46 = 1195, GOLD_47 = 1196, GOLD_48 = 1197, GOLD_49 = 1198,
    GOLD_50 = 1199,
    // The loot ladder.
    LOOT_1 = 1350, LOOT_2 = 1351, LOOT_3 = 1352, LOOT_4 = 1353, LOOT_5 = 1354, LOOT_6 = 1355, LOOT_7 = 1356,
    LOOT_8 = 1357, LOOT_9 = 1358, LOOT_10 = 1359, LOOT_11 = 1360, LOOT_12 = 1361, LOOT_13 = 1362, LOOT_14 = 1363,
    LOOT_15 = 1364,
    // The sell ladder.
    SELL_1 = 1400, SELL_2 = 1401, SELL_3 = 1402, SELL_4 = 1403, SELL_5 = 1404, SELL_6 = 1405, SELL_7 = 1406,
    SELL_8 = 1407, SELL_9 = 1408, SELL_10 = 1409, SELL_11 = 1410, SELL_12 = 1411, SELL_13 = 1412, SELL_14 = 1413,
    SELL_15 = 1414,
    // The scrolls ladder.
    SCROLLS_1 = 1450, SCROLLS_2 = 1451, SCROLLS_3 = 1452, SCROLLS_4 = 1453, SCROLLS_5 = 1454, SCROLLS_6 = 1455,
    SCROLLS_7 = 1456, SCROLLS_8 = 1457, SCROLLS_9 = 1458, SCROLLS_10 = 1459, SCROLLS_11 = 1460, SCROLLS_12 = 1461,
    // The bestiaries ladder.
    BESTIARIES_1 = 1500, BESTIARIES_2 = 1501, BESTIARIES_3 = 1502, BESTIARIES_4 = 1503, BESTIARIES_5 = 1504,
    BESTIARIES_6 = 1505, BESTIARIES_7 = 1506, BESTIARIES_8 = 1507,
};

// Every achievement, in ascending value order (241 of them).
std::span<const Achievement> AllAchievements();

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
