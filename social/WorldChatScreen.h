#pragma once
// The full-screen world chat: the world channel's newest MAX_MESSAGES lines, each sender's name
// in a colour that marks admins, the system and the player; the players online; a box for
// writing, covered (with why) below BASE_POWER_FOR_CHAT, while muted and for
// SECONDS_BETWEEN_MESSAGES after each line; a tapped line selects its sender, with a mute button
// and the report reasons; the mute list; and the way to the moderation warnings.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"

class PlayerPreview;

class WorldChatScreen : public engine::Component {
public:
    // The base power from which the player may write.
    static inline const engine::Decimal BASE_POWER_FOR_CHAT{2};
    static constexpr engine::Color32 ADMIN_COLOR{255, 110, 0, 255};
    static constexpr engine::Color32 OWN_COLOR{136, 251, 255, 255};
    static constexpr engine::Color32 NAME_COLOR{0xB9, 0x82, 0x47, 255};
    static constexpr std::size_t MAX_MESSAGES = 80;
    static constexpr double SECONDS_BETWEEN_MESSAGES = 6;
    // The report reasons, in the order the player picks from (0 is "nothing picked").
    static const std::vector<std::string>& ReportReasons();

    // Scene references (each may be empty): where the lines go, the count's text, the send box,
    // its cover and why, the selected line's area (its text, the mute button's caption, the
    // report choices and what shows once reported), what shows while nobody is selected, and the
    // mute list with its rows' parent.
    // The lines' scroll view and its content; a new line shows at the bottom while the player
    // reads there, and leaves the view where it is while he has scrolled up.
    engine::Ref<engine::ScrollView> scrollView;
    engine::Ref<engine::Object> chatContent;
    engine::Ref<engine::Text> playersOnlineText;
    engine::Ref<engine::InputField> chatInput;
    engine::Ref<engine::Object> mutedCover;
    engine::Ref<engine::Text> muteDetails;
    engine::Ref<engine::Object> selectPlayerPanel;
    engine::Ref<engine::Object> selectedMessageArea;
    engine::Ref<engine::Text> selectedMessage;
    engine::Ref<engine::Text> muteBtnLabel;
    engine::Ref<engine::Object> reportReasons;
    engine::Ref<engine::Object> reportedLabel;
    engine::Ref<engine::Object> muteListPanel;
    engine::Ref<engine::ScrollView> muteListScrollRect;
    engine::Ref<engine::Object> muteListScrollContents;
    // The selected sender's fighter; without one a tap selects him at once.
    engine::Ref<PlayerPreview> playerPreview;

    std::string selectedPlayerId, selectedPlayerName, selectedMessageId;
    // The preview is loading the selected sender; taps on lines wait for it.
    bool loadingPlayer = false;
    // Real time before which no line may be sent.
    double nextMessageAllowedTime = 0;
    // Ids of lines this player reported while the game runs.
    std::set<std::string> reportedMessageIds;

    // The name colour: the developer's, an admin's and the system's ADMIN_COLOR, the player's own
    // OWN_COLOR, anyone else's none.
    static std::optional<engine::Color32> GetNameColor(bool isAdmin, const std::string& playerId);
    // A name from outside as it may be shown: no CR, LF or other control characters.
    static std::string CleanName(const std::string& name);
    // What a player wrote, on one row: a line break of his could start a row that looks like
    // another sender's line.
    static std::string OneRow(const std::string& message);
    // An emote as it reads after its sender's name: the game's own announcements name the
    // player first ("Kai was punched by ..."), and that copy of the name goes.
    static std::string AfterSender(const std::string& playerName, const std::string& message);

    // A world line; type 'C' is a chat line, anything else an emote (shown with its sender,
    // unless it is the system's).
    void ReceiveMessage(char type, const std::string& messageId, bool admin, const std::string& playerId,
                        const std::string& playerName, const std::string& message);
    void UpdatePlayersOnline(int count);
    // The box's text, unless blank or covered, goes to the world channel as a chat line; the box
    // empties and the next line waits SECONDS_BETWEEN_MESSAGES.
    void SendChatMessage();
    // Brings the cover over the box up to date; true while it is up.
    bool UpdateMute();
    // A tapped line: selects its sender and previews him (then the mute and report controls
    // show), or unselects him when he was selected.
    void LoadPlayer(const std::string& playerId, const std::string& playerName, const std::string& messageId,
                    const std::string& message);
    void OnClickMute();
    // A report reason picked (0 is none): asks, then reports the selected line.
    void OnReportSelection(int option);
    void OpenMuteList();
    void CloseMuteList();
    void ShowWarnings();

    // The lines shown, oldest first, as the player reads them.
    std::vector<std::string> Lines() const;
    // The line objects, oldest first (to tap them).
    const std::vector<engine::Ref<engine::Text>>& LineObjects() const { return lines_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // At the end of this frame, once the lines are laid out, the list is scrolled to its bottom.
    void FixBottomScroll();
    void StopFixingBottomScroll();
    void Unselect();
    void ShowSelectedLine(const std::string& playerId, const std::string& messageId, const std::string& message);
    void SetCover(bool shown, const std::string& why);

    std::vector<engine::Ref<engine::Text>> lines_;
    std::optional<engine::Event<>::Id> bottomScroll_;
};
