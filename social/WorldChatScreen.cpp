/*
 * Shows incoming world chat lines and runs what the player does with them: writing, selecting a
 * sender, muting and reporting. ReceiveMessage turns each line into a label whose button leads to
 * LoadPlayer, which previews the sender and then has ShowSelectedLine fill the mute and report
 * controls. The selected ids are the state shared by those controls, and Unselect clears them.
 * Update refreshes the cover over the input box each frame through UpdateMute, which
 * SendChatMessage also asks before it sends. Text from other players is kept raw in the callbacks
 * and escaped where it is put on screen.
 */
#include "social/WorldChatScreen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/Button.h"
#include "engine/RichText.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"
#include "shell/Places.h"
#include "social/PlayerPreview.h"
#include "social/VorrelChatHelper.h"
#include "social/WarningScreen.h"

namespace {

// A chat line is the sender's row, then what he said, as many rows as it takes: the scroll view
// makes each line as tall as its text.
constexpr float LINE_WIDTH = 780;
constexpr float LINE_HEIGHT = 52;
constexpr int LINE_FONT_SIZE = 20;
constexpr int NAME_FONT_SIZE = 15;
constexpr float MUTE_ROW_WIDTH = 220;
constexpr float MUTE_ROW_HEIGHT = 46;

double Now() { return engine::Time::realtimeSinceStartup(); }

// Empty text counts as blank, since all_of holds for an empty range. The character is taken as
// unsigned because isspace is undefined for negative values, which UTF-8 bytes would be where char
// is signed.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// Six digits and the terminator fill the seven bytes; alpha is left out. ADMIN_COLOR (255, 110, 0)
// gives "FF6E00".
std::string Hex(engine::Color32 c) {
    char out[7];
    std::snprintf(out, sizeof out, "%02X%02X%02X", c.r, c.g, c.b);
    return out;
}

// The sender as the line shows him: his name and the start of his id, in his colour.
std::string Sender(bool admin, const std::string& playerId, const std::string& playerName) {
    const auto colour = WorldChatScreen::GetNameColor(admin, playerId);
    return "<color=#" + Hex(colour.value_or(WorldChatScreen::NAME_COLOR)) + "><size=" + std::to_string(NAME_FONT_SIZE) +
           ">" + engine::RichText::Escape(WorldChatScreen::CleanName(playerName)) + " (" +
           engine::RichText::Escape(playerId.substr(0, 4)) + ")</size></color>";
}

// A count of seconds, minutes or hours as the mute cover reads it; every unit is rounded up.
std::string MuteLeft(double seconds) {
    // Each unit is used until its count reaches 120. 119 seconds reads "119 seconds", 121 becomes
    // (121 + 59) / 60 = "3 minutes", and 7200 makes 120 minutes, which goes on to "2 hours".
    const long long n = static_cast<long long>(std::ceil(seconds));
    if (n < 120) return std::to_string(n) + " seconds";
    const long long m = (n + 59) / 60;
    if (m < 120) return std::to_string(m) + " minutes";
    return std::to_string((m + 59) / 60) + " hours";
}

}  // namespace

const std::vector<std::string>& WorldChatScreen::ReportReasons() {
    static const std::vector<std::string> reasons{"", "Spam", "Offensive language", "Harassment", "Cheating"};
    return reasons;
}

std::optional<engine::Color32> WorldChatScreen::GetNameColor(bool isAdmin, const std::string& playerId) {
    // Tested before the player's own id, so an admin sees his own lines in ADMIN_COLOR.
    if (isAdmin || playerId == Game::VENNICK_PLAYER_ID || playerId == Game::SYSTEM_PLAYER_ID) return ADMIN_COLOR;
    // Without the empty test, a line with no sender id would match an account id that is still
    // empty.
    if (!playerId.empty() && playerId == CloudHelper::accountId) return OWN_COLOR;
    return std::nullopt;
}

std::string WorldChatScreen::OneRow(const std::string& message) {
    std::string row = message;
    // Each control character becomes one space, so the length stays the same. The unsigned value
    // matters: UTF-8 bytes from 0x80 up would be negative as signed chars and be blanked as if
    // below 0x20.
    for (char& c : row) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return row;
}

std::string WorldChatScreen::AfterSender(const std::string& playerName, const std::string& message) {
    const std::string name = CleanName(playerName);
    // The name must be followed by a space and not end the message; the size test also keeps the
    // index in range. For "Kai", "Kai was punched" becomes "was punched", while "Kaiser waves" and
    // a bare "Kai" stay whole.
    if (!name.empty() && message.size() > name.size() && message.compare(0, name.size(), name) == 0 &&
        message[name.size()] == ' ') {
        return message.substr(name.size() + 1);
    }
    return message;
}

// Drops control characters where OneRow would put spaces, so a name broken by a line feed closes
// up into one word.
std::string WorldChatScreen::CleanName(const std::string& name) {
    std::string clean;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) clean += c;
    }
    return clean;
}

void WorldChatScreen::ReceiveMessage(char type, const std::string& messageId, bool admin, const std::string& playerId,
                                     const std::string& playerName, const std::string& message) {
    if (!chatContent) return;
    // Whether the player reads at the bottom, before the line changes the list.
    const bool atBottom = !scrollView || scrollView->IsAtBottom();
    const bool fromSystem = playerId == Game::SYSTEM_PLAYER_ID;
    // Names and lines come from other players: escaped, they can never open markup. An emote
    // shows who sent it, so nobody can post one that looks like the game's own.
    std::string shown;
    // The type is tested before the system's id, so a chat line from the system also gets a
    // sender's row.
    if (type == 'C') {
        // The sender's row, then what he said (a line feed alone: the text renderer draws a CR).
        shown = Sender(admin, playerId, playerName) + "\n" + engine::RichText::Escape(OneRow(message));
    } else if (fromSystem) {
        shown = "<color=#" + Hex(ADMIN_COLOR) + ">" + engine::RichText::Escape(OneRow(message)) + "</color>";
    } else {
        shown = Sender(admin, playerId, playerName) + " " + engine::RichText::Escape(OneRow(AfterSender(playerName, message)));
    }
    engine::Text* line =
        places::Label(scene(), chatContent.get(), "Chat line", shown, {0, 0}, {LINE_WIDTH, LINE_HEIGHT}, LINE_FONT_SIZE);
    line->alignment = engine::TextAnchor::MIDDLE_LEFT;
    // Lines from the system get no button, so they can't be selected, muted or reported.
    if (!fromSystem) {
        auto* button = line->object().AddComponent<engine::Button>();
        const engine::Ref<WorldChatScreen> self(this);
        // The callback holds copies of the line's data, because the tap comes long after this call
        // returns. The message goes in unescaped; ShowSelectedLine escapes it.
        button->onClick.Add([self, messageId, playerId, playerName, message] {
            // One preview at a time.
            if (!self || self->loadingPlayer) return;
            Game::PlayButtonClickSound();
            self->LoadPlayer(playerId, CleanName(playerName), messageId, message);
        });
    }
    lines_.emplace_back(line);
    // The oldest lines go first: the 81st line pushes out one. The entry is erased even when its
    // label no longer exists, otherwise the loop would not end.
    while (lines_.size() > MAX_MESSAGES) {
        if (lines_.front()) scene().Destroy(&lines_.front()->object());
        lines_.erase(lines_.begin());
    }
    // A line that arrives while the screen is disabled queues no scroll; OnEnable queues one when
    // the screen comes back.
    if (atBottom && isActiveAndEnabled()) FixBottomScroll();
}

void WorldChatScreen::FixBottomScroll() {
    // One scroll at a time, so several lines in the same frame share it.
    if (bottomScroll_) return;
    const engine::Ref<WorldChatScreen> self(this);
    bottomScroll_ = scene().endOfFrame().Add([self] {
        if (!self) return;
        // The listener removes itself first, which makes it run once; left in place it would pull
        // the list down every frame and the player could not scroll up.
        self->StopFixingBottomScroll();
        if (self->scrollView) self->scrollView->ScrollToBottom();
    });
}

void WorldChatScreen::StopFixingBottomScroll() {
    if (!bottomScroll_) return;
    scene().endOfFrame().Remove(*bottomScroll_);
    bottomScroll_.reset();
}

std::vector<std::string> WorldChatScreen::Lines() const {
    std::vector<std::string> shown;
    for (const auto& line : lines_) {
        // Labels destroyed elsewhere are skipped, so the result can be shorter than lines_.
        if (line) shown.push_back(line->VisibleText());
    }
    return shown;
}

void WorldChatScreen::UpdatePlayersOnline(int count) {
    if (!playersOnlineText) return;
    playersOnlineText->text = count == 1 ? "1 PLAYER ONLINE" : std::to_string(count) + " PLAYERS ONLINE";
}

void WorldChatScreen::SetCover(bool shown, const std::string& why) {
    if (mutedCover) mutedCover->SetActive(shown);
    if (muteDetails) muteDetails->text = why;
    // This runs every frame while the cover is up, so the text is set only when there is something
    // to clear.
    if (shown && chatInput && !chatInput->text().empty()) chatInput->SetText("");
}

bool WorldChatScreen::UpdateMute() {
    const double now = Now();
    Player* player = Player::instance;
    // The first reason that applies is the one shown: too little power, then a mute, then the wait
    // between messages. A missing player counts as too little power.
    if (!player || player->highestBasePower < BASE_POWER_FOR_CHAT) {
        SetCover(true, "You cannot send chat messages until you reach a base Power Level of 2.");
    } else if (static_cast<double>(player->muteEndTime) > now) {
        SetCover(true, "You have been muted and will be unable to speak for " +
                           MuteLeft(static_cast<double>(player->muteEndTime) - now));
    } else if (now < nextMessageAllowedTime) {
        // Rounded up, so the count never shows 0 while the box is still covered: 4.3 seconds left
        // reads "5 seconds".
        SetCover(true, "Next message can be sent in " +
                           std::to_string(static_cast<long long>(std::ceil(nextMessageAllowedTime - now))) + " seconds");
    } else {
        SetCover(false, "");
        return false;
    }
    return true;
}

void WorldChatScreen::SendChatMessage() {
    if (!chatInput) return;
    const std::string text = chatInput->text();
    if (IsBlank(text)) return;
    // The cover empties the box every frame; a send in the same frame as the typing is refused too.
    if (UpdateMute()) return;
    const bool sent = VorrelChatHelper::instance &&
                      VorrelChatHelper::instance->SendChat(VorrelChatHelper::ChatChannel::WORLD, text);
    // The box empties and the wait starts even when the line could not be sent; OnSendChatMsg is
    // called only for one that was.
    chatInput->SetText("");
    nextMessageAllowedTime = Now() + SECONDS_BETWEEN_MESSAGES;
    if (sent) CloudHelper::OnSendChatMsg(text.size());
    // Puts the cover up at once, without waiting for the next Update.
    UpdateMute();
}

void WorldChatScreen::Unselect() {
    selectedPlayerId.clear();
    selectedPlayerName.clear();
    selectedMessageId.clear();
    loadingPlayer = false;
    if (playerPreview) playerPreview->object().SetActive(false);
    if (selectedMessageArea) selectedMessageArea->SetActive(false);
    if (selectPlayerPanel) selectPlayerPanel->SetActive(true);
}

void WorldChatScreen::LoadPlayer(const std::string& playerId, const std::string& playerName,
                                 const std::string& messageId, const std::string& message) {
    // A second tap on the same sender closes the selection, even if it was on another of his
    // lines.
    if (!selectedPlayerId.empty() && selectedPlayerId == playerId) {
        Unselect();
        return;
    }
    if (muteListPanel && muteListPanel->activeSelf()) CloseMuteList();
    if (selectPlayerPanel) selectPlayerPanel->SetActive(false);
    if (selectedMessageArea) selectedMessageArea->SetActive(false);
    // Set before the preview starts loading, because the callback compares its own id with this
    // one.
    selectedPlayerId = playerId;
    selectedPlayerName = playerName;
    if (!playerPreview) {
        ShowSelectedLine(playerId, messageId, message);
        return;
    }
    playerPreview->object().SetActive(true);
    // Raised before the load is started, so a callback that runs at once can lower it again.
    loadingPlayer = true;
    const engine::Ref<WorldChatScreen> self(this);
    // The mute and report controls come either way: a player whose record cannot be read can
    // still be muted.
    const auto done = [self, playerId, messageId, message] {
        // If the selection was cleared or moved to someone else meanwhile, this answer is dropped.
        // Unselect has already lowered loadingPlayer in the first case.
        if (!self || self->selectedPlayerId != playerId) return;
        self->loadingPlayer = false;
        self->ShowSelectedLine(playerId, messageId, message);
    };
    playerPreview->LoadPlayer(playerId, done, done);
}

void WorldChatScreen::ShowSelectedLine(const std::string& playerId, const std::string& messageId,
                                       const std::string& message) {
    selectedMessageId = messageId;
    // One's own line shows no mute or report controls.
    const bool own = playerId == CloudHelper::accountId;
    if (selectedMessageArea) selectedMessageArea->SetActive(!own);
    if (own) return;
    if (selectedMessage) {
        selectedMessage->text = engine::RichText::Escape(selectedPlayerName) + ": " + engine::RichText::Escape(OneRow(message));
    }
    const bool muted = VorrelChatHelper::instance && VorrelChatHelper::instance->IsMuted(playerId);
    if (muteBtnLabel) muteBtnLabel->text = muted ? "UNMUTE" : "MUTE";
    // Looked up by message and not by sender, so another line of the same player can still be
    // reported.
    const bool reported = reportedMessageIds.count(messageId) > 0;
    if (reportReasons) reportReasons->SetActive(!reported);
    if (reportedLabel) reportedLabel->SetActive(reported);
}

void WorldChatScreen::OnClickMute() {
    Game::PlayButtonClickSound();
    if (selectedPlayerId.empty() || !VorrelChatHelper::instance) return;
    VorrelChatHelper::instance->ToggleMute(selectedPlayerId, selectedPlayerName);
    // Asks the helper again after the toggle, so the caption shows the state it really has.
    if (muteBtnLabel) muteBtnLabel->text = VorrelChatHelper::instance->IsMuted(selectedPlayerId) ? "UNMUTE" : "MUTE";
}

void WorldChatScreen::OnReportSelection(int option) {
    const auto& reasons = ReportReasons();
    // With five entries in the list, options 1 to 4 pass; 0 is the empty entry.
    if (option <= 0 || option >= static_cast<int>(reasons.size()) || selectedMessageId.empty()) return;
    Game::PlayButtonClickSound();
    const std::string reason = reasons[static_cast<std::size_t>(option)];
    const engine::Ref<WorldChatScreen> self(this);
    // Copied because the selection can change while the popup is open; the report still goes to
    // the line the player was asked about.
    const std::string messageId = selectedMessageId;
    ConfirmationPopup::Show("Are you sure you want to report " + selectedPlayerName + "'s message for " + reason + "?",
                            0, [self, messageId, reason](bool yes) {
                                if (!yes || !self) return;
                                self->reportedMessageIds.insert(messageId);
                                // The controls belong to the line selected now, so they change
                                // only if that is still the reported one. The id is remembered
                                // either way, and ShowSelectedLine finds it later.
                                if (self->selectedMessageId == messageId) {
                                    if (self->reportReasons) self->reportReasons->SetActive(false);
                                    if (self->reportedLabel) self->reportedLabel->SetActive(true);
                                }
                                if (VorrelChatHelper::instance) VorrelChatHelper::instance->ReportMessage(messageId, reason);
                            });
}

void WorldChatScreen::OpenMuteList() {
    Game::PlayButtonClickSound();
    if (!muteListPanel) return;
    muteListPanel->SetActive(true);
    if (!muteListScrollContents) return;
    // The rows are built anew on each opening, so mutes changed since then show up.
    Game::DestroyChildren(muteListScrollContents->transform());
    if (!VorrelChatHelper::instance) return;
    for (const auto& [id, name] : VorrelChatHelper::instance->mutedPlayersById) {
        engine::Button* row = places::LabelledButton(scene(), muteListScrollContents.get(), "Muted player",
                                                     engine::RichText::Escape(CleanName(name)) + " (" +
                                                         engine::RichText::Escape(id) + ")",
                                                     {0, 0}, {MUTE_ROW_WIDTH, MUTE_ROW_HEIGHT}, 18);
        const engine::Ref<engine::Object> rowObject(&row->object());
        const engine::Ref<WorldChatScreen> self(this);
        // The id and name are copied into the callback, since unmuting may change the map this
        // loop reads them from.
        row->onClick.Add([self, rowObject, id = id, name = name] {
            Game::PlayButtonClickSound();
            // ToggleMute works both ways. The test keeps a second tap on a row that is about to go
            // from muting the player again.
            if (VorrelChatHelper::instance && VorrelChatHelper::instance->IsMuted(id)) {
                VorrelChatHelper::instance->ToggleMute(id, name);
            }
            if (rowObject && self) {
                // Detached at once so the row leaves the list, but destroyed 0.1 seconds later
                // because its own click callback is still running.
                rowObject->transform().SetParent(nullptr);
                self->scene().Destroy(rowObject.get(), 0.1);
            }
        });
    }
    if (muteListScrollRect) muteListScrollRect->ScrollToTop();
}

void WorldChatScreen::CloseMuteList() {
    Game::PlayButtonClickSound();
    if (muteListPanel) muteListPanel->SetActive(false);
}

void WorldChatScreen::ShowWarnings() {
    Game::PlayButtonClickSound();
    WarningScreen::Show();
}

void WorldChatScreen::OnEnable() {
    FixBottomScroll();
    UpdateMute();
}

// The pending scroll and the selection end with the screen, so it opens again with nobody selected
// and a late preview answer is ignored.
void WorldChatScreen::OnDisable() {
    StopFixingBottomScroll();
    Unselect();
}

void WorldChatScreen::Update() { UpdateMute(); }
