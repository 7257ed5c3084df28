#pragma once
// The world chat's connection. This is the least form the server client needs so far: the scene
// singleton and the re-authorisation it asks for when the player's rights change. The chat code
// fills in the token call and the connection.
#include "engine/Singleton.h"

class VorrelChatHelper : public engine::Singleton<VorrelChatHelper> {
public:
    // `instance` is the scene's chat helper; empty while none exists.

    // Fetches a fresh chat token and then opens a new connection with it (reconnect) or re-sends
    // the authorisation on the open one. Until the chat code exists it only counts the requests.
    void Reauthorise(bool reconnect);

    int reauthorisations = 0;
    bool lastReconnect = false;
};
