#pragma once
// The profile calls that carry the player himself, as the character creator makes them: his name
// and look read from the player and sent through the server client. The other profile and social
// calls (the chat token, news, leaderboards, other players' records, warnings, the account
// deletion) apply nothing to the game and are CloudHelper's own. Main thread only.
#include <functional>
#include <string>

#include "platform/Json.h"

class Player;

class ProfileCalls {
public:
    // Sends the player's name and look as the character creator left them. Without a player
    // nothing is sent and onError (may be empty) runs at once. A request the server refused (a name
    // it does not take) reaches onRefused with the server's reason when one is given, else onError.
    static void CreateCharacter(std::function<void()> then, std::function<void()> onError = {},
                                std::function<void(const std::string& reason)> onRefused = {});
    // The parameter object CreateCharacter sends for the player as he is now.
    static platform::Json CharacterParameters(const Player& player);
    // Publishes the player's name as the account's display name. Failures are logged.
    static void UpdateDisplayName();
};
