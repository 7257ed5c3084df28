// The gym's progress on the server: the hall sensei's story state, finishing a lesson and buying
// the next one. They send and read; the gym applies what they read to the player.
#include <string>

#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"

namespace {

using platform::Json;

// FIELDS ties the JSON key to the member, so the parameters for state 3 are written as an object
// with newState set to 3.
struct UpdateSenseiStateParams {
    int newState = 0;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"newState", &UpdateSenseiStateParams::newState}};
};

int WholeNumber(const Json& value) { return CloudHelper::ParseInt(value); }

CloudHelper::CompleteTrainingReply ReadCompleteTrainingReply(const Json& reply) {
    CloudHelper::CompleteTrainingReply r;
    r.newSkill = CloudHelper::ParseJsonSkill(reply, "newSkill");
    r.powerUpLimit = CloudHelper::ParseJsonInt(reply, "powerUpLimit");
    // The flags arrive as a list of whole numbers and go into a set, so a repeated one counts
    // once: 4, 4, 7 leaves two flags.
    for (int flag : CloudHelper::ParseJsonList<int>(reply, "flags", WholeNumber)) {
        r.flags.insert(static_cast<PlayerFlag>(flag));
    }
    r.storyState = static_cast<CloudHelper::StoryState>(CloudHelper::ParseJsonInt(reply, "storyState"));
    return r;
}

// Both objects must be read before anything is returned, so the gym never gets a new player record
// with the old lesson's figures.
CloudHelper::UpgradeGymReply ReadUpgradeGymReply(const Json& reply) {
    CloudHelper::UpgradeGymReply r;
    r.player = server::JsonToPlayerData(server::reading::ObjectAt(reply, "playerData", "UpgradeGym"));
    r.gymMeta = server::JsonToGymMeta(server::reading::ObjectAt(reply, "gymMeta", "UpgradeGym"));
    return r;
}

}  // namespace

// Remembers the state as unsent before sending it, so that a lost call can be repeated at the next
// check-in by SenseiStateForCheckIn. An answer or a refusal clears the memory; an error or a
// timeout leaves it.
void CloudHelper::UpdateSenseiState(SenseiState newState, Callback answered, Callback lost, Callback refused) {
    const int sent = static_cast<int>(newState);
    state.unsentSenseiState = sent;
    const auto settled = [sent] {
        // Clears only the state this call sent. If 3 and then 4 are sent before the first answer,
        // the answer to 3 must leave 4 remembered.
        if (state.unsentSenseiState == sent) state.unsentSenseiState.reset();
    };
    const Callback failed = [sent, lost] {
        Log("UpdateSenseiState: state " + std::to_string(sent) + " kept for the next check-in");
        if (lost) lost();
    };
    DoCheckedCloudscriptCall(
        "UpdateSenseiState", platform::ToJson(UpdateSenseiStateParams{sent}), NO_RESULT,
        [settled, answered = std::move(answered)] {
            settled();
            if (answered) answered();
        },
        failed, failed,
        [settled, sent, lost, refused = std::move(refused)] {
            // A refusal is final, so the state is dropped and will not be repeated at check-in.
            // Callers that gave no refused function get lost instead.
            Log("UpdateSenseiState: the server refused state " + std::to_string(sent));
            settled();
            if (refused) refused();
            else if (lost) lost();
        });
}

// Picks the state to use when the server reports its own. With 3 unsent and 2 reported, 3 is sent
// again and returned; with 3 reported, the earlier call did arrive, so the memory is cleared.
int CloudHelper::SenseiStateForCheckIn(int serverState) {
    if (!state.unsentSenseiState) return serverState;
    // Copied out first, because the reset below empties the optional while the value is still to
    // be returned.
    const int unsent = *state.unsentSenseiState;
    if (unsent != serverState) UpdateSenseiState(static_cast<SenseiState>(unsent));
    else state.unsentSenseiState.reset();
    return unsent;
}

// The answered function runs from inside the reader and the other one only after the whole reply
// was read, so a caller can see the first without the second.
void CloudHelper::CompleteTraining(Callback answered, std::function<void(const CompleteTrainingReply&)> then,
                                   Callback onError, Callback onTimeout) {
    DoCheckedCloudscriptCall(
        "CompleteTraining", std::nullopt,
        [answered = std::move(answered)](const Json& reply) {
            // The server has counted the lesson as finished once it answers at all: the pass holds
            // even when a later value of the reply cannot be read.
            if (answered) answered();
            return ReadCompleteTrainingReply(reply);
        },
        [then = std::move(then)](CompleteTrainingReply& reply) {
            if (then) then(reply);
        },
        std::move(onError), std::move(onTimeout));
}

void CloudHelper::UpgradeGym(std::function<void(const UpgradeGymReply&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "UpgradeGym", std::nullopt, ReadUpgradeGymReply,
        [then = std::move(then)](UpgradeGymReply& reply) {
            // The message is handled before the caller's function, and also when there is none.
            ShowDevMessage(reply.player);
            if (then) then(reply);
        },
        std::move(onError));
}
