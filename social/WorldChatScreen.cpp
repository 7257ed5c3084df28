#include "social/WorldChatScreen.h"

#include <algorithm>
#include <cctype>

#include "engine/RichText.h"
#include "engine/Scene.h"
#include "engine/UIRect.h"
#include "shell/Places.h"
#include "social/VorrelChatHelper.h"

namespace {

// Lines stack upwards from the bottom of the list; those above its top are not shown.
constexpr float LINE_HEIGHT = 30;
constexpr float BOTTOM_LINE_Y = -170;
constexpr float TOP_LINE_Y = 190;
constexpr int LINE_FONT_SIZE = 20;

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

void WorldChatScreen::ReceiveMessage(char type, const std::string& /*messageId*/, bool /*admin*/,
                                     const std::string& /*playerId*/, const std::string& playerName,
                                     const std::string& message) {
    if (!chatContent) return;
    // Names and lines come from other players: escaped, they can never open markup.
    const std::string shown =
        type == 'C' ? engine::RichText::Escape(playerName) + ": " + engine::RichText::Escape(message)
                    : engine::RichText::Escape(message);
    engine::Text* line = places::Label(scene(), chatContent.get(), "Chat line", shown, {0, BOTTOM_LINE_Y},
                                       {1100, LINE_HEIGHT}, LINE_FONT_SIZE);
    line->alignment = engine::TextAnchor::MIDDLE_LEFT;
    lines_.emplace_back(line);
    while (lines_.size() > MAX_MESSAGES) {
        if (lines_.front()) scene().Destroy(&lines_.front()->object());
        lines_.erase(lines_.begin());
    }
    Layout();
}

void WorldChatScreen::Layout() {
    float y = BOTTOM_LINE_Y;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it, y += LINE_HEIGHT) {
        if (!*it) continue;
        engine::Object& line = (*it)->object();
        if (auto* rect = line.GetComponent<engine::UIRect>()) rect->anchoredPosition = {0, y};
        line.SetActive(y <= TOP_LINE_Y);
    }
}

std::vector<std::string> WorldChatScreen::Lines() const {
    std::vector<std::string> shown;
    for (const auto& line : lines_) {
        if (line) shown.push_back(line->VisibleText());
    }
    return shown;
}

void WorldChatScreen::UpdatePlayersOnline(int count) {
    if (!playersOnlineText) return;
    playersOnlineText->text = std::to_string(count) + (count == 1 ? " PLAYER ONLINE" : " PLAYERS ONLINE");
}

void WorldChatScreen::SendChatMessage() {
    if (!chatInput) return;
    const std::string text = chatInput->text();
    if (IsBlank(text)) return;
    if (VorrelChatHelper::instance) VorrelChatHelper::instance->SendChat(VorrelChatHelper::ChatChannel::WORLD, text);
    chatInput->SetText("");
}
