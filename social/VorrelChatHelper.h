#pragma once
// The world chat's connection. This is the least form the start screen needs so far: it keeps the
// chat token and its expiry. The chat fills in the connection itself.
#include <string>

#include "engine/Log.h"
#include "engine/Time.h"

class VorrelChatHelper {
public:
    static inline std::string chatToken;
    // Real time since start-up when the token runs out.
    static inline double chatTokenExpiry = 0;
    static inline bool isConnected = false;

    static void Connect(const std::string& token, int validitySeconds) {
        if (isConnected) {
            engine::Log::Info("Attempted to connect to VorrelChat, but we believe we are already connected. Ignoring.");
            return;
        }
        chatToken = token;
        chatTokenExpiry = engine::Time::realtimeSinceStartup() + validitySeconds;
        engine::Log::Info("VorrelChatHelper: Chat token kept; the chat connection is not built yet.");
    }
};
