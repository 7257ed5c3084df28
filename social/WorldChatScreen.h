#pragma once
// The world chat screen, in the least form the chat glue needs so far: the world channel's lines
// (the newest MAX_MESSAGES, one text each, names and messages escaped), the number of players
// online, and a box whose text goes out as a chat line. The colours, the covers over the box,
// the previews of other players and the mute and report controls come with the screen's own
// work.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Text.h"

class WorldChatScreen : public engine::Component {
public:
    // The base power from which the player may write.
    static inline const engine::Decimal BASE_POWER_FOR_CHAT{2};
    static constexpr std::size_t MAX_MESSAGES = 80;

    // Scene references: where the lines go, the count's text and the send box.
    engine::Ref<engine::Object> chatContent;
    engine::Ref<engine::Text> playersOnlineText;
    engine::Ref<engine::InputField> chatInput;

    // A world line; type 'C' is a chat line ("name: text"), anything else an emote (its text).
    void ReceiveMessage(char type, const std::string& messageId, bool admin, const std::string& playerId,
                        const std::string& playerName, const std::string& message);
    void UpdatePlayersOnline(int count);
    // The box's text, unless blank, goes to the world channel as a chat line; the box empties.
    void SendChatMessage();

    // The lines shown, oldest first, as the player reads them.
    std::vector<std::string> Lines() const;

private:
    void Layout();

    std::vector<engine::Ref<engine::Text>> lines_;
};
