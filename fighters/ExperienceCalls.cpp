/*
 * Passes experience gains and rank changes between the server client and the player, who may be
 * absent: then a rank is dropped without error.
 */
#include "fighters/ExperienceCalls.h"

#include <utility>

#include "fighters/Player.h"
#include "server/ExperienceRecords.h"

namespace {

void SetPlayerRank(int rank) {
    if (Player::instance) Player::instance->SetRank(rank);
}

}  // namespace

void ExperienceCalls::AddPlayerExperience(double expGained, std::string requestId,
                                          std::function<void(const ServerPlayerData& spd, bool success)> then,
                                          Callback onError, Callback onRefused) {
    CloudHelper::AddPlayerExperience(
        expGained, std::move(requestId),
        [then = std::move(then)](const CloudHelper::ExperienceReply& reply) {
            // The caller's function runs before the rank is set, so it still sees the player's old
            // rank. An empty function is allowed, and a reply without a rank leaves the rank
            // alone.
            if (then) then(reply.player, reply.success);
            if (reply.rank) SetPlayerRank(*reply.rank);
        },
        std::move(onError), std::move(onRefused));
}

void ExperienceCalls::AddPlayerExperience(double expGained,
                                          std::function<void(const ServerPlayerData& spd, bool success)> then,
                                          Callback onError) {
    // Passes no onRefused, so a refusal ends up in onError.
    AddPlayerExperience(expGained, CloudHelper::NewRequestId(), std::move(then), std::move(onError));
}

void ExperienceCalls::CheckForRankUp(const platform::Json& json) { CloudHelper::CheckForRankUp(json, SetPlayerRank); }
