#pragma once
// Account flags, stored and sent as their integer values: 1 to 5 are account states, the BOUGHT
// ones the companion's upgrades (added by the server when bought). The player names them
// Player::Flag.
#include <optional>

enum class PlayerFlag {
    HIDE_FROM_LEADERBOARD = 1,
    MET_RIRA = 2,
    UNLOCKED_POWER_NAP = 3,
    INTRO_SWAP = 4,
    UNDONE_INTRO_SWAP = 5,
    BOUGHT_AUTO_TAPPER = 100,
    BOUGHT_ACHIEVEMENTS = 101,
    BOUGHT_MEDITATION_RUG = 102,
    BOUGHT_OFFLINE_GOLD = 103,
    BOUGHT_LOADOUT_BUTTON = 104,
    BOUGHT_DASH_START = 105,
    BOUGHT_OFFLINE_PP = 106,
    BOUGHT_SEWER_START = 107,
    BOUGHT_OFFLINE_TRAINING = 108,
    BOUGHT_EASIER_FLOW = 109,
    BOUGHT_METAFESTATION_ONE = 110,
    BOUGHT_FOREST_START = 111,
    BOUGHT_FASHION_SENSE = 112,
    BOUGHT_AN_ACHIEVEMENT = 113,
    BOUGHT_STARTING_GOLD = 114,
    BOUGHT_BLAST_PENETRARTION = 115,  // spelled so wherever the flag is named
    BOUGHT_WORLD_MAP_START = 116,
    BOUGHT_WFM_UNLOCKED = 201,
    BOUGHT_GUT_UNLOCKED = 202,
    BOUGHT_FANG_UNLOCKED = 203,
    BOUGHT_SHADOW_UNLOCKED = 204,
    BOUGHT_METAFESTATION_TWO = 205,
    BOUGHT_METAFESTATION_THREE = 206,
    BOUGHT_METAFESTATION_FOUR = 207,
};

// The member with that value; none for a number that is no member (6 to 99, 117 to 200, above
// 207, below 1).
std::optional<PlayerFlag> PlayerFlagFromValue(int value);
