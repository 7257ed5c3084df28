#pragma once
// The player's side of the experience synchronisation and of the rank that server replies carry:
// the server client reads the reply, these apply it to the player.
#include <functional>

#include "platform/Json.h"
#include "server/CloudHelper.h"

class ExperienceCalls {
public:
    using Callback = CloudHelper::Callback;
    using ServerPlayerData = CloudHelper::ServerPlayerData;

    // Sends buffered experience; `then` gets the server's player record and whether it accepted
    // the gain. The whole reply is read before anything runs: the record, "success" and (when
    // accepted) "rank", which is handed to the player after `then`. onError runs on any failure,
    // the queue's time-out included; with onRefused, a refusal of the request itself (nothing of
    // it was applied) runs that instead. The server applies a request id once, so a sync whose
    // answer never came goes again with its own id; the form without one takes a new id.
    static void AddPlayerExperience(double expGained, std::string requestId,
                                    std::function<void(const ServerPlayerData& spd, bool success)> then,
                                    Callback onError, Callback onRefused = {});
    static void AddPlayerExperience(double expGained,
                                    std::function<void(const ServerPlayerData& spd, bool success)> then,
                                    Callback onError);
    // Hands the reply's "rank" to the player (a missing rank fails the reply).
    static void CheckForRankUp(const platform::Json& json);
};
