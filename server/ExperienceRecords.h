#pragma once
// The experience synchronisation's reply as the server client reads it (the game applies it:
// fighters/ExperienceCalls).
#include <optional>

#include "server/PlayerRecords.h"

namespace server {

// An "AddPlayerExperience" reply.
struct ExperienceReply {
    ServerPlayerData player;
    bool success = false;
    // The player's leaderboard rank; read (and required) only when the gain was accepted.
    std::optional<int> rank;
};

}  // namespace server
