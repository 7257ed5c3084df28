#pragma once
// The chat service. This is the least form the server client needs so far: where the chat server
// is. The chat fills in the connection.
#include <string>

class VorrelChat {
public:
    // The chat server's host name; a setting the program may change at start-up.
    static inline std::string SERVER_DOMAIN = "chat.dojo.example";
};
