#pragma once
// The HUD's chat button, in the least form the chat glue and the shell need so far: the chat
// marks itself available or not, the button (a child of this object, which the game shows and
// hides with the other controls) shows only while the chat is available and the controls are
// shown, a tap opens the social screen, and the newest lines are kept for the previews. The
// previews and the long press come with the button's own screen work.
#include <cstddef>
#include <deque>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"

class SocialButton : public engine::Component {
public:
    // The HUD's button; empty while none exists in the scene.
    static inline SocialButton* instance = nullptr;

    // The social screen the button opens (scene reference).
    engine::Ref<engine::Object> socialScreen;
    // What the player taps; shown while the chat is available (scene reference).
    engine::Ref<engine::Object> button;

    struct Line {
        char channel = 0;
        char type = 0;
        bool admin = false;
        std::string playerId;
        std::string playerName;
        std::string message;
    };
    // The newest lines, oldest first.
    static constexpr std::size_t PREVIEW_LINES = 3;
    std::deque<Line> previews;

    // True when the button exists and its social screen is active.
    static bool IsOpen();

    // The chat is there to use (the world channel joined, a connection test passed), or not.
    void SetChatAvailable(bool available);
    bool IsChatAvailable() const { return chatAvailable_; }
    // A line from any channel; type 'C' is a chat line, anything else an emote.
    void ReceiveMessage(char channel, char type, bool admin, const std::string& playerId, const std::string& playerName,
                        const std::string& message);
    // The screen over the game, whose controls hide meanwhile; closing brings them back.
    void OpenSocialScreen();
    void CloseSocialScreen();

    // While the social screen is open the menu stays shut; once the account is deleted the
    // button goes.
    void Awake() override;
    void OnDestroy() override;

private:
    void Refresh();

    bool chatAvailable_ = false;
    engine::Event<bool&>::Id menuListener_ = 0;
    engine::Event<>::Id deletionListener_ = 0;
};
