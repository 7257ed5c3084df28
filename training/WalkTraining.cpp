/*
 * Reads the held direction each frame, moves the player and turns the ground he covers into
 * training ticks. OnEnable pauses him and saves his animation speed; Update chooses between
 * walking, resting and exhaustion; OnDisable gives control and speed back. Walk fills timeWalking,
 * and Update empties it when a tick is due.
 */
#include "training/WalkTraining.h"

#include <algorithm>
#include <cmath>

#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/TapHandler.h"
#include "statemachine/MovingState.h"
#include "training/GymSensei.h"

float WalkTraining::SpeedFactor(float progress) {
    return LOWEST_SPEED + (HIGHEST_SPEED - LOWEST_SPEED) * std::clamp(progress, 0.0f, 1.0f);
}

// Runs opposite to the speed: progress 0.5 costs 18.5 - 14.3 * 0.5 = 11.35 a second, while
// SpeedFactor gives 0.625 there.
float WalkTraining::StaminaDrain(float progress) {
    return HIGHEST_STAMINA_DRAIN_PER_SECOND +
           (LOWEST_STAMINA_DRAIN_PER_SECOND - HIGHEST_STAMINA_DRAIN_PER_SECOND) * std::clamp(progress, 0.0f, 1.0f);
}

float WalkTraining::Progress(const Player& player) { return player.GetPowerProgressForGym().ToSingle(); }

void WalkTraining::OnEnable() {
    Player* player = Player::instance;
    if (!player) return;
    player->Pause();
    // Without a main animator the field keeps its earlier value, 1 at first.
    if (engine::Animator* main = player->Anim.get()) origPlayerAnimSpeed = main->speed;
    hasGivenFirstTick = false;
    timeWalking = 0;
}

void WalkTraining::OnDisable() {
    Player* player = Player::instance;
    if (!player) return;
    player->Unpause();
    UpdateAnimSpeed(origPlayerAnimSpeed);
}

void WalkTraining::UpdateAnimSpeed(float speed) {
    if (Player* player = Player::instance) player->DoForAllAnimators([speed](engine::Animator& a) { a.speed = speed; });
}

float WalkTraining::TickInterval(const Player& player) const {
    // The short wait needs all of these at once, and lasts until Update has paid the first tick
    // after switching on.
    const bool easier = !hasGivenFirstTick && player.HasFlag(Player::Flag::BOUGHT_EASIER_FLOW) &&
                        !player.trainingModePassed && Progress(player) >= 1 &&
                        static_cast<int>(player.trainingMode) < player.highestTrainingModeStarted;
    return easier ? EASIER_FLOW_FIRST_TICK : TIME_BETWEEN_TICKS;
}

void WalkTraining::Update() {
    Player* player = Player::instance;
    if (!player) return;
    // Checked again each frame, so the walk keeps its hold if something unpauses him meanwhile.
    if (!player->IsPaused()) player->Pause();
    if (!player->HasSufficientStamina(MIN_STAMINA_TO_WALK)) {
        UpdateAnimSpeed(origPlayerAnimSpeed);
        player->Play("Exhausted");
        // Leaves before the tick check, but timeWalking is kept, so the walk resumes where it
        // stopped.
        return;
    }
    // Right is tested first, so holding both directions walks right.
    if (TapHandler::IsButton(TapHandler::GET_RIGHT_STATE, KeyState::DOWN)) {
        Walk({1, 0, 0});
    } else if (TapHandler::IsButton(TapHandler::GET_LEFT_STATE, KeyState::DOWN)) {
        Walk({-1, 0, 0});
    } else {
        UpdateAnimSpeed(origPlayerAnimSpeed);
        if (player->IsExhausted()) {
            player->Play("Exhausted");
            player->OpenMouth();
        } else {
            player->CloseMouth();
            player->Play(isUnderwater ? "Fly" : "Idle");
        }
    }
    if (timeWalking >= TickInterval(*player)) {
        // Time beyond the interval is dropped, not carried into the next tick.
        timeWalking = 0;
        hasGivenFirstTick = true;
        engine::Log::Info("WalkTraining: a tick for walking against the water");
        player->AddTrainingTicks(engine::Decimal(1));
        if (GymSensei* master = GymSensei::instance) master->TrainingSuccess();
    }
}

void WalkTraining::Walk(engine::Vec3 direction) {
    Player* player = Player::instance;
    if (!player) return;
    const float progress = Progress(*player);
    const float speed = SpeedFactor(progress);
    const float dx = direction.x - (-1.0f), dy = direction.y, dz = direction.z;
    // The squared distance from (-1, 0, 0): walking left gives 0, walking right gives 4.
    if (dx * dx + dy * dy + dz * dz < 1e-10f) {
        player->FaceLeft();
    } else {
        player->FaceRight();
    }
    const float frameTime = engine::Time::deltaTime();
    const float xDelta = direction.x * speed * MovingState<Player>::SPEED * frameTime;
    const float before = player->transform().position().x;
    player->MoveTransform(xDelta);
    player->Play("Walk");
    UpdateAnimSpeed(speed);
    player->ReduceStamina(StaminaDrain(progress) * frameTime, NO_REGEN_TIME);
    const float moved = player->transform().position().x - before;
    // MoveTransform may cover less than asked. Half the step in a 0.02 s frame adds 0.01 s; a zero
    // step, as at zero frame time, adds nothing and avoids dividing by zero.
    const float fraction = xDelta != 0 ? std::fabs(moved / xDelta) : 0;
    timeWalking += fraction * frameTime;
}
