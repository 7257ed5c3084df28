// What the gym's replies change on the player.
#include "training/TrainingCalls.h"

#include <utility>

#include "engine/Log.h"
#include "fighters/Player.h"
#include "server/PlayerRecords.h"

// The player is looked up afresh in each callback, because the answer comes later and he may be
// gone by then. In that case the flags are skipped, but the story state and `then` still go ahead.
void TrainingCalls::CompleteTraining(std::function<void(std::optional<CharacterSkill> skill, int powerUpLimit)> then,
                                     Callback onError, Callback onTimeout) {
    CloudHelper::CompleteTraining(
        [] {
            if (Player::instance) Player::instance->trainingModePassed = true;
        },
        [then = std::move(then)](const CloudHelper::CompleteTrainingReply& reply) {
            if (Player::instance) Player::instance->flags = reply.flags;
            CloudHelper::UpdateStoryState(reply.storyState);
            if (then) then(reply.newSkill, reply.powerUpLimit);
        },
        std::move(onError), std::move(onTimeout));
}

// The new lesson replaces the old one on the player, so his passed mark is cleared along with it.
// OnUpgradeGym and then `then` run after the fields are set, and they run even without a player,
// when only an error is logged.
void TrainingCalls::UpgradeGym(Callback then, Callback onError) {
    CloudHelper::UpgradeGym(
        [then = std::move(then)](const CloudHelper::UpgradeGymReply& reply) {
            if (Player* player = Player::instance) {
                player->trainingMode = static_cast<TrainingMode>(reply.player.trainingMode);
                player->gymMeta = reply.gymMeta;
                player->trainingModePassed = false;
                player->startedTrainingAtLevel = reply.player.startedTrainingAtLevel;
                player->highestTrainingModeStarted = reply.player.highestTrainingModeStarted;
            } else {
                engine::Log::Error("CloudHelper: No player to apply the gym upgrade to");
            }
            CloudHelper::OnUpgradeGym();
            if (then) then();
        },
        std::move(onError));
}
