#pragma once
// The gym lessons: which lesson the player is on and its numbers. The gym activities name them
// TrainingMethod::Mode and TrainingMethod::ModeMeta.
#include "engine/Decimal.h"
#include "records/Skills.h"
#include "kit/BigNumber.h"

// The 19 lessons, in the order the server hands them out; stored and sent as the integer. There
// is no lesson 0.
enum class TrainingMode {
    BOXING_BAG_1 = 1,
    RUBBER_BALL = 2,
    BREAKING_PLANKS_1 = 3,
    IGNITE_KI = 4,
    BOXING_BAG_2 = 5,
    POWERING_UP = 6,
    WEIGHT_LIFTING_1 = 7,
    BALANCING_1 = 8,
    BREAKING_PLANKS_2 = 9,
    BOXING_BAG_3 = 10,
    COMPRESS_KI_1 = 11,
    SLAPPING_WATER = 12,
    UNDERWATER_1 = 13,
    BREAKING_METAL_PLANKS = 14,
    PUNCHING_BOULDERS = 15,
    NAPPING = 16,
    PICKING_TOMATOES = 17,
    BALANCING_2 = 18,
    SHADOW_TRAINING = 19,
};

// One lesson's numbers, as the server hands them out.
struct TrainingModeMeta {
    BigNumber advanceCost;
    engine::Decimal startingPowerLevel;
    engine::Decimal startingPowerLevelMax;
    engine::Decimal targetPowerLevel;
    engine::Decimal targetPowerLevelMax;
    int targetLevel = 0;
    double expTick = 0;
    bool finishOnFirstSuccess = false;
    bool learnSkillOnSuccess = false;
    CharacterSkill skill = CharacterSkill::STANDARD_COMBO;
    int newPowerUpLimitOnSuccess = 0;
};
