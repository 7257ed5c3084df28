#pragma once
// The chat service. This is the least form the game needs so far: where the chat server is. The
// chat fills in the connection.
#include <string>

#include "platform/AccountSettings.h"

class VorrelChat {
public:
    // The chat server's host name; a setting the program may change at start-up. It is the
    // account settings' own, since the server client sends the account deletion there too.
    static inline std::string& SERVER_DOMAIN = platform::AccountSettings::Current().chatServerDomain;
};
