#pragma once
// Where the story and the run stand as the server keeps them: the story state, the hall sensei's
// place in it, the rewards the timed bonus offers give, and the companion's upgrades on sale. The
// server client names them CloudHelper::StoryState, the hub HallSensei::SenseiState, the offers
// AdHolder::Reward and the upgrade panel RiraUpgradePanel::RiraUpgrade.
#include <string_view>

#include "kit/BigNumber.h"
#include "records/PlayerFlags.h"

// How far the story has come; sent and stored as its integer value.
enum class StoryState {
    NOT_LOADED = -1,
    EARLY = 0,
    WAVE_FIST = 1,
    GUT_BLENDER = 2,
    THOUSAND_FANG = 3,
    SHADOW_KICK = 4,
    FINISH_TRAINING = 5,
    FIND_GENERAL_1 = 6,
    HEAVEN = 7,
    GENERAL_1 = 8,
    GENERAL_2 = 9,
    GENERAL_3 = 10,
    GENERAL_4 = 11,
    GENERAL_5 = 12,
};

// The state's name as the text files key their lines by it ("EARLY", "WAVE_FIST", "NOT_LOADED").
constexpr std::string_view StoryStateName(StoryState state) {
    switch (state) {
        case StoryState::NOT_LOADED: return "NOT_LOADED";
        case StoryState::EARLY: return "EARLY";
        case StoryState::WAVE_FIST: return "WAVE_FIST";
        case StoryState::GUT_BLENDER: return "GUT_BLENDER";
        case StoryState::THOUSAND_FANG: return "THOUSAND_FANG";
        case StoryState::SHADOW_KICK: return "SHADOW_KICK";
        case StoryState::FINISH_TRAINING: return "FINISH_TRAINING";
        case StoryState::FIND_GENERAL_1: return "FIND_GENERAL_1";
        case StoryState::HEAVEN: return "HEAVEN";
        case StoryState::GENERAL_1: return "GENERAL_1";
        case StoryState::GENERAL_2: return "GENERAL_2";
        case StoryState::GENERAL_3: return "GENERAL_3";
        case StoryState::GENERAL_4: return "GENERAL_4";
        case StoryState::GENERAL_5: return "GENERAL_5";
    }
    return "";
}

// The hall sensei's place in the story, sent and stored as its integer value.
enum class SenseiState {
    NOT_MET = 0,
    WAITING_IN_HALL = 1,
    WAITING_FOR_PLAYER_TO_EQUIP_GEAR = 2,
    WAITING_IN_GYM = 3,
    STANDARD = 4,
    NECROMANCER_NAP = 5,
    NECROMANCER_DEFEATED = 6,
};

// What a timed bonus offer gives; the server is told the member's name.
enum class AdReward {
    NONE = 0,
    GENERAL = 1,
    MT = 2,
    GOLD = 3,
    REFILL = 4,
    XP_UP = 5,
    STAMINA_TIME = 6,
    AUTO_TAPPER_TIME = 7,  // never offered
    NEURO_PILL_TIME = 8,
};

// The member's name, as the server takes it.
constexpr std::string_view AdRewardName(AdReward reward) {
    switch (reward) {
        case AdReward::NONE: return "NONE";
        case AdReward::GENERAL: return "GENERAL";
        case AdReward::MT: return "MT";
        case AdReward::GOLD: return "GOLD";
        case AdReward::REFILL: return "REFILL";
        case AdReward::XP_UP: return "XP_UP";
        case AdReward::STAMINA_TIME: return "STAMINA_TIME";
        case AdReward::AUTO_TAPPER_TIME: return "AUTO_TAPPER_TIME";
        case AdReward::NEURO_PILL_TIME: return "NEURO_PILL_TIME";
    }
    return "NONE";
}

// One of the companion's upgrades: the flag it sets, the meditations it needs and its price.
struct RiraUpgrade {
    PlayerFlag flag = PlayerFlag::MET_RIRA;
    int meditations = 0;
    BigNumber goldCost;
};
