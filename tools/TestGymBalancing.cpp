/*
 * Overwrites the player's level, power and lesson state in one go when the reset flag is found
 * set. Update puts the values on the player first and rebuilds the gym afterwards, if there is
 * one. Apply can also be called directly, which leaves the gym as it is.
 */
#include "tools/TestGymBalancing.h"

#include "engine/Decimal.h"
#include "fighters/Player.h"
#include "tools/GymRebuild.h"

void TestGymBalancing::Update() {
    if (!reset) return;
    // Cleared before the player is looked up, so a request made without a player is dropped, not
    // kept waiting.
    reset = false;
    Player* player = Player::instance;
    if (!player) return;
    Apply(*player);
    if (GymRebuild::current) GymRebuild::current->RebuildGymForTrainingMode();
}

void TestGymBalancing::Apply(Player& player) const {
    constexpr double EXP_A_LEVEL = 1000;
    // Progress 50 gives power 1.5 and, further down, level 51.
    const engine::Decimal power = engine::Decimal(1) + engine::Decimal(progress) * engine::Decimal::Parse("0.01");
    player.exp = 0;
    player.expRequired = EXP_A_LEVEL;
    player.trainingMode = mode;
    player.startedTrainingAtLevel = 1;
    TrainingModeMeta meta;
    meta.advanceCost = BigNumber(1000.0);
    meta.startingPowerLevel = 1;
    meta.startingPowerLevelMax = 1;
    meta.targetPowerLevel = 2;
    meta.targetPowerLevelMax = 2;
    // Fits the target power of 2: progress 100 gives level 101 and power 1 + 100 x 0.01 = 2.
    meta.targetLevel = 101;
    meta.expTick = 1.0;
    meta.finishOnFirstSuccess = false;
    meta.learnSkillOnSuccess = false;
    meta.skill = CharacterSkill::STANDARD_COMBO;
    meta.newPowerUpLimitOnSuccess = 0;
    player.gymMeta = meta;
    player.basePowerLevel = power;
    player.powerLevel = power;
    player.levelMeta = LevelMeta{progress + 1, power, EXP_A_LEVEL};
    player.level = progress + 1;
    player.revivance = Revivance{player.levelMeta, 0, 0, engine::Decimal(0)};
}
