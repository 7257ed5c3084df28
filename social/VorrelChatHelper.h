#pragma once
// The world chat's connection. This is the least form the start screen and the server client need
// so far: the chat token and its expiry, sending an emote to a channel, and the re-authorisation
// asked for when the player's rights change. The chat fills in the
// connection and the channels.
#include <string>
#include <utility>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Event.h"
#include "engine/Log.h"
#include "engine/Singleton.h"
#include "engine/Time.h"

class VorrelChatHelper : public engine::Singleton<VorrelChatHelper> {
public:
    // `instance` is the scene's chat helper; empty while none exists.

    enum class ChatChannel { WORLD = 0 };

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

    // The emotes sent, in order.
    static inline std::vector<std::pair<ChatChannel, std::string>> sentEmotes;
    // Sends the text to the channel as an emote message.
    static void SendEmote(ChatChannel channel, const std::string& text);

    // Closes the connection; with destroyToken the chat token is forgotten too, so the next
    // connection needs a fresh one.
    static void Disconnect(bool destroyToken) {
        isConnected = false;
        if (destroyToken) {
            chatToken.clear();
            chatTokenExpiry = 0;
        }
        ++disconnects;
    }
    static inline int disconnects = 0;

    // Fetches a fresh chat token and then opens a new connection with it (reconnect) or re-sends
    // the authorisation on the open one. Until the chat code exists it only counts the requests.
    void Reauthorise(bool reconnect);
    int reauthorisations = 0;
    bool lastReconnect = false;

    // A synchronised experience gain that lifts the player's highest base power to the chat's
    // threshold (WorldChatScreen::BASE_POWER_FOR_CHAT) re-authorises the chat, so its rights follow.
    // A deleted account's chat connection closes (the token is kept).
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Event<engine::Decimal, engine::Decimal>::Id powerListener_ = 0;
    engine::Event<>::Id deletionListener_ = 0;
};
