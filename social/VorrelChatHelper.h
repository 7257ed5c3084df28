#pragma once
// The chat. This is the least form the server client needs so far: sending an emote to a channel.
// The chat code fills in the connection and the channels.
#include <string>
#include <utility>
#include <vector>

class VorrelChatHelper {
public:
    enum class ChatChannel { WORLD = 0 };

    // The emotes sent, in order.
    static inline std::vector<std::pair<ChatChannel, std::string>> sentEmotes;
    // Sends the text to the channel as an emote message.
    static void SendEmote(ChatChannel channel, const std::string& text);
};
