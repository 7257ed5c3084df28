#pragma once
// Settings of the game's accounts, shared by the server client and the local backend. The
// program may change them at start-up (before any log-in); the defaults suit the local backend.
#include <string>

namespace platform {

struct AccountSettings {
    // The shared visitor account that lets the consent screen read the policy texts before the
    // player has an account. The local backend lets it read title data and nothing else.
    std::string visitorCustomId = "GUEST_ACCOUNTS";
    // Quoted in the messages that ask the player to get in touch.
    std::string supportEmail = "support@dojo.example";
    // The backend title the client speaks to (sent with account-recovery mails).
    std::string titleId = "D0J0";
    // The chat server's host name: the chat connects there, and an account's deletion is
    // completed there.
    std::string chatServerDomain = "chat.dojo.example";

    // The settings in force. Main thread only.
    static AccountSettings& Current() {
        static AccountSettings settings;
        return settings;
    }
};

}  // namespace platform
