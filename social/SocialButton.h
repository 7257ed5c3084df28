#pragma once
// The HUD's chat button. The chat marks itself available or not; the button (a child of this
// object, which the game shows and hides with the other controls) shows only while the chat is
// available, the controls are shown and the menu is shut. A short press opens the social screen;
// a press held longer than longPressTime switches the previews of the newest lines on or off.
// Up to three previews show above the button as lines arrive and hide PREVIEW_SECONDS (game
// time) after the last one.
#include <array>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Text.h"

class SocialButton : public engine::Component {
public:
    // The HUD's button; empty while none exists in the scene.
    static inline SocialButton* instance = nullptr;

    static constexpr double PREVIEW_SECONDS = 5;
    // Switching the previews on shows the kept ones this long.
    static constexpr double PREVIEWS_ON_SECONDS = 3;
    static constexpr float TOP_PREVIEW_Y = 38.8f;
    static constexpr float PREVIEW_SPACING = 28.6f;
    static constexpr std::size_t PREVIEW_SLOTS = 3;

    float longPressTime = 0.3f;
    // Scene references: the social screen the button opens, what the player presses (shown
    // while the chat is available), its picture (dimmed while the previews are off), and the
    // previews' parent (shown while they are).
    engine::Ref<engine::Object> socialScreen;
    engine::Ref<engine::Object> button;
    engine::Ref<engine::Image> buttonImage;
    engine::Ref<engine::Object> messageAnchor;

    // Game time when the button went down, and at which the previews hide (0: none due).
    double buttonDownTime = 0;
    double hideMessagesTime = 0;
    bool messagePreviewsEnabled = true;
    // Slot 0 the newest preview, slot 2 the oldest; each is the sender's name text (an emote's
    // is empty) whose first child holds the line.
    std::array<engine::Ref<engine::Text>, PREVIEW_SLOTS> messages;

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
    void OnButtonDown();
    void OnButtonUp();

    // What the previews read, newest first ("name: line", or the line of an emote).
    std::string PreviewText(std::size_t slot) const;
    // A preview's height above the anchor; 0 for an empty slot.
    float PreviewHeight(std::size_t slot) const;

    // While the social screen is open the menu stays shut and the game's controls stay hidden;
    // once the account is deleted the button goes.
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void Refresh();
    void UpdateMessagePositions();

    bool chatAvailable_ = false;
    engine::Event<bool&>::Id menuListener_ = 0;
    engine::Event<bool&>::Id controlsListener_ = 0;
    engine::Event<>::Id deletionListener_ = 0;
};
