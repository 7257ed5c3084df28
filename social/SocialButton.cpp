/*
 * Runs the HUD's chat button: the social screen it opens and the stack of message previews above
 * it. Whether the button shows is worked out afresh in Update from the chat's availability and the
 * menu. A press is timed between OnButtonDown and OnButtonUp, so one button serves both to open
 * the screen and to switch the previews. ReceiveMessage builds a preview, shifts the older ones
 * along and sets hideMessagesTime, the deadline at which Update hides their shared parent.
 * Listeners added in Awake use IsOpen to keep the menu and the controls away, and OnDestroy takes
 * them off again.
 */
#include "social/SocialButton.h"

#include "engine/RichText.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "shell/Game.h"
#include "shell/Menu.h"
#include "shell/Places.h"
#include "shell/SettingsScreen.h"
#include "social/WorldChatScreen.h"

namespace {

// One text row: a preview's line hangs half this height, 13 units, below its name.
constexpr engine::Vec2 PREVIEW_SIZE{420, 26};
constexpr int PREVIEW_FONT_SIZE = 16;

double Now() { return engine::Time::time(); }

}  // namespace

bool SocialButton::IsOpen() { return instance && instance->socialScreen && instance->socialScreen->activeInHierarchy(); }

void SocialButton::Awake() {
    instance = this;
    // These two listeners capture nothing and go through the static IsOpen, so they answer for
    // whichever button is the current instance. They only set the flag to true, which leaves
    // another listener's refusal standing.
    menuListener_ = Menu::onOpenAsked.Add([](bool& keptShut) {
        if (IsOpen()) keptShut = true;
    });
    controlsListener_ = Game::onShowControlsAsked.Add([](bool& keptHidden) {
        if (IsOpen()) keptHidden = true;
    });
    const engine::Ref<SocialButton> self(this);
    deletionListener_ = SettingsScreen::onDeletionConfirmed.Add([self] {
        if (self) self->object().SetActive(false);
    });
    if (messageAnchor) messageAnchor->SetActive(false);
    Refresh();
}

void SocialButton::OnDestroy() {
    Menu::onOpenAsked.Remove(menuListener_);
    Game::onShowControlsAsked.Remove(controlsListener_);
    SettingsScreen::onDeletionConfirmed.Remove(deletionListener_);
    // Another button may have made itself the instance in its own Awake; clearing without this
    // check would wipe it out.
    if (instance == this) instance = nullptr;
}

void SocialButton::SetChatAvailable(bool available) {
    chatAvailable_ = available;
    Refresh();
}

void SocialButton::Refresh() {
    if (button) button->SetActive(chatAvailable_ && !Menu::IsOpen());
}

void SocialButton::OnApplicationPause(bool paused) {
    // Back from the background the chat shows the button again once its connection test passes.
    if (!paused) SetChatAvailable(false);
}

void SocialButton::Update() {
    Refresh();
    if (hideMessagesTime > 0 && Now() > hideMessagesTime) {
        if (messageAnchor) messageAnchor->SetActive(false);
        hideMessagesTime = 0;
    }
}

void SocialButton::OnButtonDown() { buttonDownTime = Now(); }

void SocialButton::OnButtonUp() {
    // Down at 10.0 and up at 10.2 opens the screen; up at 10.5 flips the previews instead.
    if (Now() - buttonDownTime <= static_cast<double>(longPressTime)) {
        OpenSocialScreen();
        return;
    }
    messagePreviewsEnabled = !messagePreviewsEnabled;
    if (messageAnchor) messageAnchor->SetActive(messagePreviewsEnabled);
    // Replaces any deadline a line has set: one that arrived at 10 set 15, and switching on at 14
    // moves that to 17.
    if (messagePreviewsEnabled) hideMessagesTime = Now() + PREVIEWS_ON_SECONDS;
    if (buttonImage) buttonImage->color = engine::Color::FromBytes(255, 255, 255, messagePreviewsEnabled ? 255 : 120);
}

void SocialButton::ReceiveMessage(char /*channel*/, char type, bool admin, const std::string& playerId,
                                  const std::string& playerName, const std::string& message) {
    if (!messageAnchor) return;
    // The name and the line come from other players: escaped, they can never open markup.
    const bool chat = type == 'C';
    engine::Text* preview = places::Label(scene(), messageAnchor.get(), chat ? "Chat preview" : "Emote preview",
                                          chat ? engine::RichText::Escape(WorldChatScreen::CleanName(playerName)) : "",
                                          {0, TOP_PREVIEW_Y}, PREVIEW_SIZE, PREVIEW_FONT_SIZE);
    preview->alignment = engine::TextAnchor::MIDDLE_LEFT;
    // On one row, as the chat screen shows it.
    const std::string said = WorldChatScreen::OneRow(
        chat || playerId == Game::SYSTEM_PLAYER_ID ? message : WorldChatScreen::AfterSender(playerName, message));
    engine::Text* line = places::Label(scene(), &preview->object(), "Preview line", engine::RichText::Escape(said),
                                       {0, -PREVIEW_SIZE.y * 0.5f}, PREVIEW_SIZE, PREVIEW_FONT_SIZE);
    line->alignment = engine::TextAnchor::MIDDLE_LEFT;
    if (chat) {
        if (const auto colour = WorldChatScreen::GetNameColor(admin, playerId)) preview->color = colour->ToColor();
    } else if (playerId == Game::SYSTEM_PLAYER_ID) {
        line->color = WorldChatScreen::ADMIN_COLOR.ToColor();
    } else {
        // An emote shows who sent it, so nobody can post one that looks like the game's own.
        line->text = engine::RichText::Escape(WorldChatScreen::CleanName(playerName)) + " " + line->text;
    }

    // While previews are switched off, lines still move through the slots, so a long press has the
    // latest three to show. Only previews that are on but timed out are cleared, since the next
    // line then begins a new stack.
    if (!messagePreviewsEnabled || messageAnchor->activeSelf()) {
        if (messages[2]) scene().Destroy(&messages[2]->object());
        messages[2] = messages[1];
        messages[1] = messages[0];
    } else {
        // Hidden previews are gone when a fresh burst starts.
        for (auto& old : messages) {
            if (old) scene().Destroy(&old->object());
            old = nullptr;
        }
    }
    messages[0] = preview;
    UpdateMessagePositions();
    if (messagePreviewsEnabled) messageAnchor->SetActive(true);
    hideMessagesTime = Now() + PREVIEW_SECONDS;
}

void SocialButton::UpdateMessagePositions() {
    int placed = 0;
    // Goes from the oldest slot to the newest, so the oldest stands on top: three previews land at
    // 38.8, 10.2 and -18.4, a lone one at 38.8. The decrement sits in the condition because slot
    // is unsigned and cannot fall below 0.
    for (std::size_t slot = PREVIEW_SLOTS; slot-- > 0;) {
        if (!messages[slot]) continue;
        if (auto* rect = messages[slot]->object().GetComponent<engine::UIRect>()) {
            rect->anchoredPosition.y = TOP_PREVIEW_Y - PREVIEW_SPACING * static_cast<float>(placed);
        }
        ++placed;
    }
}

std::string SocialButton::PreviewText(std::size_t slot) const {
    if (slot >= PREVIEW_SLOTS || !messages[slot]) return "";
    const engine::Text& name = *messages[slot];
    const auto& children = name.object().transform().children();
    const engine::Text* line = children.empty() ? nullptr : children.front()->object().GetComponent<engine::Text>();
    const std::string said = line ? line->VisibleText() : "";
    return name.VisibleText().empty() ? said : name.VisibleText() + ": " + said;
}

float SocialButton::PreviewHeight(std::size_t slot) const {
    if (slot >= PREVIEW_SLOTS || !messages[slot]) return 0;
    const auto* rect = messages[slot]->object().GetComponent<engine::UIRect>();
    return rect ? rect->anchoredPosition.y : 0;
}

void SocialButton::OpenSocialScreen() {
    if (!socialScreen || IsOpen()) return;
    if (Game::instance) Game::instance->HideControls();
    socialScreen->SetActive(true);
}

void SocialButton::CloseSocialScreen() {
    if (!socialScreen || !IsOpen()) return;
    // The screen goes off before the controls are asked back, as the listener from Awake keeps
    // them hidden while IsOpen is true.
    socialScreen->SetActive(false);
    if (Game::instance) Game::instance->ShowControls();
}
