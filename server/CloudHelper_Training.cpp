// The gym's progress on the server: the hall sensei's story state, finishing a lesson and buying
// the next one.
#include "engine/Log.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"

namespace {

using platform::Json;

struct UpdateSenseiStateParams {
    int newState = 0;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"newState", &UpdateSenseiStateParams::newState}};
};

struct CompleteTrainingReply {
    std::optional<Character::Skill> newSkill;
    int powerUpLimit = 0;
    std::set<Player::Flag> flags;
    CloudHelper::StoryState storyState = CloudHelper::StoryState::NOT_LOADED;
};

int WholeNumber(const Json& value) { return CloudHelper::ParseInt(value); }

CompleteTrainingReply ReadCompleteTrainingReply(const Json& reply) {
    // The server has counted the lesson as finished once it answers at all: the pass holds even
    // when a later value of the reply cannot be read.
    if (Player::instance) Player::instance->trainingModePassed = true;
    CompleteTrainingReply r;
    r.newSkill = CloudHelper::ParseJsonSkill(reply, "newSkill");
    r.powerUpLimit = CloudHelper::ParseJsonInt(reply, "powerUpLimit");
    for (int flag : CloudHelper::ParseJsonList<int>(reply, "flags", WholeNumber)) {
        r.flags.insert(static_cast<Player::Flag>(flag));
    }
    r.storyState = static_cast<CloudHelper::StoryState>(CloudHelper::ParseJsonInt(reply, "storyState"));
    return r;
}

struct UpgradeGymReply {
    server::ServerPlayerData player;
    TrainingMethod::ModeMeta gymMeta;
};

UpgradeGymReply ReadUpgradeGymReply(const Json& reply) {
    UpgradeGymReply r;
    r.player = server::JsonToPlayerData(server::reading::ObjectAt(reply, "playerData", "UpgradeGym"));
    r.gymMeta = server::JsonToGymMeta(server::reading::ObjectAt(reply, "gymMeta", "UpgradeGym"));
    return r;
}

}  // namespace

void CloudHelper::UpdateSenseiState(HallSensei::SenseiState newState) {
    DoCheckedCloudscriptCall("UpdateSenseiState",
                             platform::ToJson(UpdateSenseiStateParams{static_cast<int>(newState)}), NO_RESULT, [] {});
}

void CloudHelper::CompleteTraining(std::function<void(std::optional<Character::Skill> skill, int powerUpLimit)> then,
                                   Callback onError, Callback onTimeout) {
    DoCheckedCloudscriptCall(
        "CompleteTraining", std::nullopt, ReadCompleteTrainingReply,
        [then = std::move(then)](CompleteTrainingReply& reply) {
            if (Player::instance) Player::instance->flags = reply.flags;
            UpdateStoryState(reply.storyState);
            if (then) then(reply.newSkill, reply.powerUpLimit);
        },
        std::move(onError), std::move(onTimeout));
}

void CloudHelper::UpgradeGym(Callback then, Callback onError) {
    DoCheckedCloudscriptCall(
        "UpgradeGym", std::nullopt, ReadUpgradeGymReply,
        [then = std::move(then)](UpgradeGymReply& reply) {
            ShowDevMessage(reply.player);
            if (Player* player = Player::instance) {
                player->trainingMode = static_cast<TrainingMethod::Mode>(reply.player.trainingMode);
                player->gymMeta = reply.gymMeta;
                player->trainingModePassed = false;
                player->startedTrainingAtLevel = reply.player.startedTrainingAtLevel;
                player->highestTrainingModeStarted = reply.player.highestTrainingModeStarted;
            } else {
                engine::Log::Error("CloudHelper: No player to apply the gym upgrade to");
            }
            OnUpgradeGym();
            if (then) then();
        },
        std::move(onError));
}
