// The chat's screens as the player uses them: the world chat screen (its lines, colours, the
// cover over the send box, selecting, muting and reporting), the HUD button's previews and long
// press, and the moderation warnings screen with its acknowledgement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/RichText.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "server/CloudHelper.h"
#include "shell/ConfirmationPopup.h"
#include "social/SocialButton.h"
#include "social/VorrelChat.h"
#include "social/VorrelChatHelper.h"
#include "social/WarningScreen.h"
#include "social/WorldChatScreen.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/FakeChatTransport.h"

namespace {

using testsupport::FakeChatTransport;
using testsupport::FakeChatTransports;
using testsupport::ScriptedBackend;

class SocialScreensTest : public testsupport::CloudTest {
protected:
    SocialScreensTest() {
        // An eighth of a second is exact in binary, so sums of frames hit the limits precisely:
        // two frames are exactly the 0.25 s of a long press.
        host.SetFrameStep(0.125);
        player = Make("Player")->AddComponent<Player>();
        // Above the base power of 2 that sending needs, so the chat box is open unless a test
        // lowers it.
        player->highestBasePower = engine::Decimal(3);
        MakeAlert<AlertMessage>();
        engine::Object* popups = Make("Popups");
        question = popups->AddComponent<ConfirmationPopup>();
        question->messageBox = Make("Question", &popups->transform());
        question->message = Make("Question text", &question->messageBox->transform())->AddComponent<engine::Text>();
        question->messageBox->SetActive(false);

        engine::Object* chatObject = Make("Chat");
        chat = chatObject->AddComponent<VorrelChat>();
        helper = chatObject->AddComponent<VorrelChatHelper>();
        // Has to come before any Connect, so that the connections the chat makes are fakes a test
        // can feed and read.
        fakes.InstallOn(*chat);

        engine::Object* hud = Make("Social button");
        button = hud->AddComponent<SocialButton>();
        button->button = Make("Chat button", &hud->transform());
        button->messageAnchor = Make("Previews", &hud->transform());
        button->longPressTime = 0.25f;

        screenObject = Make("World chat");
        screen = screenObject->AddComponent<WorldChatScreen>();
        engine::Transform& s = screenObject->transform();
        screen->chatContent = Make("Lines", &s);
        screen->chatInput = Make("Input", &s)->AddComponent<engine::InputField>();
        screen->mutedCover = Make("Cover", &s);
        screen->muteDetails = Make("Cover text", &s)->AddComponent<engine::Text>();
        screen->selectPlayerPanel = Make("Nobody", &s);
        screen->selectedMessageArea = Make("Selected", &s);
        screen->selectedMessage = Make("Selected text", &s)->AddComponent<engine::Text>();
        screen->muteBtnLabel = Make("Mute label", &s)->AddComponent<engine::Text>();
        screen->reportReasons = Make("Reasons", &s);
        screen->reportedLabel = Make("Reported", &s);
        screen->muteListPanel = Make("Mute list", &s);
        screen->muteListScrollContents = Make("Mute rows", &s);
        // The button opens and closes this object, while the helper below gets both the button and
        // the screen, so a line received by the chat can reach the previews and the list.
        button->socialScreen = screenObject;
        helper->socialButton = button;
        helper->worldChat = screen;

        engine::Object* warningsRoot = Make("Warnings");
        warnings = warningsRoot->AddComponent<WarningScreen>();
        warnings->mainUi = Make("Warnings screen", &warningsRoot->transform());
        warnings->scrollContent = Make("Rows", &warnings->mainUi->transform());
        warnings->loadingDisplay = Make("Sending", &warnings->mainUi->transform());
        warnings->mainUi->SetActive(false);
        CloseBuild();
        CloudHelper::isLoggedIn = true;
        CloudHelper::accountId = "ME000001";
    }

    // Walks the chat through connecting and joining, with a frame after each step so that the chat
    // handles it before the next. The order matters: the transport exists only after the first
    // frame, and the helper reports a connection only after both replies. The transport returned
    // belongs to fakes.
    FakeChatTransport& Joined() {
        helper->Connect("tok", 600);
        RunFrames(1);
        FakeChatTransport& t = fakes.last();
        t.Receive("A.0");
        RunFrames(1);
        t.Receive("J.0.5.W");
        RunFrames(1);
        EXPECT_TRUE(helper->IsConnected());
        return t;
    }
    // Hands the line straight to the screen, past the transport and the helper, so no connection
    // is needed and no mute applies. The message id is made from the text, so lines with different
    // texts have different ids.
    void Line(const std::string& id, const std::string& name, const std::string& text, char type = 'C',
              bool admin = false) {
        screen->ReceiveMessage(type, "M-" + text, admin, id, name, text);
    }
    int ChatEvents() const {
        int n = 0;
        for (const auto& e : backend->playerEvents()) n += e.eventName == "SendChatMsg" ? 1 : 0;
        return n;
    }
    // Record id and text are derived from the reason, so warnings with different reasons are
    // different records.
    static Player::Warning Warning(const std::string& reason, bool read) {
        Player::Warning w;
        w.discordMessageId = "rec-" + reason;
        w.messageText = "said " + reason;
        w.warningReason = reason;
        w.isRead = read;
        return w;
    }
    // Counts the acknowledgements sent during the whole test, answered or failed.
    int WarningCalls() const {
        int n = 0;
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == "CheckWarnings" ? 1 : 0;
        return n;
    }

    Player* player = nullptr;
    ConfirmationPopup* question = nullptr;
    VorrelChat* chat = nullptr;
    VorrelChatHelper* helper = nullptr;
    SocialButton* button = nullptr;
    engine::Object* screenObject = nullptr;
    WorldChatScreen* screen = nullptr;
    WarningScreen* warnings = nullptr;
    FakeChatTransports fakes;
};

// --- The world chat screen ---

TEST_F(SocialScreensTest, TheEightyFirstLinePushesOutTheFirst) {
    for (int i = 1; i <= 81; ++i) Line("P0000001", "Kai", "line " + std::to_string(i));
    RunFrames(1);
    const auto lines = screen->Lines();
    ASSERT_EQ(lines.size(), WorldChatScreen::MAX_MESSAGES);
    // The tag after the name is the first four characters of the sender's id, here "P000" of
    // "P0000001".
    EXPECT_EQ(lines.front(), "Kai (P000)\nline 2");
    EXPECT_EQ(lines.back(), "Kai (P000)\nline 81");
    // The object of the dropped line must be gone too, otherwise a long chat would go on piling up
    // objects behind a list of 80.
    EXPECT_EQ(screen->chatContent->transform().childCount(), 80);
}

TEST_F(SocialScreensTest, NamesAreColouredByWhoSpeaks) {
    const struct {
        const char* id;
        bool admin;
        const char* colour;
    } cases[] = {
        {"ME000001", false, "88FBFF"},          // the player himself
        {"5EED0D0E00000001", false, "FF6E00"},  // the developer
        {"P0000009", true, "FF6E00"},           // an admin
        {"SYSTEM", false, "FF6E00"},
        {"P0000002", false, "B98247"},  // anyone else
    };
    for (const auto& c : cases) {
        Line(c.id, "Name", "hi", 'C', c.admin);
        const auto& line = screen->LineObjects().back();
        // rfind with a start of 0 finds the tag only at the very beginning, so the result 0 means
        // the line opens with that colour.
        EXPECT_EQ(line->text.rfind("<color=#" + std::string(c.colour) + ">", 0), 0u) << c.id << ": " << line->text;
    }
    // For an ordinary player the function gives no colour at all, although his line is shown in
    // B98247. Callers have to bring that colour themselves.
    EXPECT_FALSE(WorldChatScreen::GetNameColor(false, "P0000002").has_value());
    // The system's emote is in the admin colour and cannot be tapped; another's shows its sender.
    Line("SYSTEM", "", "The arena opens", 'E');
    EXPECT_EQ(screen->Lines().back(), "The arena opens");
    EXPECT_EQ(screen->LineObjects().back()->object().GetComponent<engine::Button>(), nullptr);
    Line("P0000002", "Mai", "waves", 'E');
    EXPECT_EQ(screen->Lines().back(), "Mai (P000) waves");
}

// The game posts announcements in the player's name, and they name him first: shown after his
// name tag, on the screen and in the previews, he is named once; a line break in what anyone
// wrote is flattened in the previews as on the screen.
TEST_F(SocialScreensTest, AnAnnouncementNamesItsSenderOnceAndAPreviewKeepsToOneRow) {
    // The name is taken off the front only as a whole word: "Kai was punched" loses it, "Kaiser
    // waves" does not, and a name at the end stays. Carriage return and line feed each become one
    // space, which gives the two spaces in the last case.
    const struct {
        const char* name;
        const char* message;
        const char* onScreen;
        const char* preview;
    } cases[] = {
        {"Kai", "Kai was punched by a rat", "Kai (P000) was punched by a rat", "Kai was punched by a rat"},
        {"Kai", "Kaiser waves", "Kai (P000) Kaiser waves", "Kai Kaiser waves"},
        {"Kai", "waves at Kai", "Kai (P000) waves at Kai", "Kai waves at Kai"},
        {"Kai", "two\r\nrows", "Kai (P000) two  rows", "Kai two  rows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string message = c.message;
        Line("P0000002", c.name, message, 'E');
        EXPECT_EQ(screen->Lines().back(), c.onScreen);
        // The same line goes to the button by itself, since the screen does not pass it on.
        // Preview 0 is the newest, so it belongs to this round.
        button->ReceiveMessage('W', 'E', false, "P0000002", c.name, message);
        EXPECT_EQ(button->PreviewText(0), c.preview);
    }
    // A spoken line puts a colon after the name, where an emote has just a space.
    button->ReceiveMessage('W', 'C', false, "P0000002", "Kai", "first\r\nsecond");
    EXPECT_EQ(button->PreviewText(0), "Kai: first  second");
}

TEST_F(SocialScreensTest, MarkupAndLineBreaksFromOutsideNeverShapeALine) {
    // The name tries to start a second line that looks like the system speaking, and the text
    // brings its own tags in the system's colour. Only the screen's own markup may take effect.
    Line("P0000002", "Ev<color=#FF6E00>il\r\nSYSTEM", "<b>free</b>\r\n<color=#FF6E00>SYSTEM: gold</color>");
    const auto& line = screen->LineObjects().back();
    using engine::RichText;
    EXPECT_EQ(line->VisibleText(), RichText::Escape("Ev<color=#FF6E00>ilSYSTEM") + " (P000)\n" +
                                       RichText::Escape("<b>free</b>  <color=#FF6E00>SYSTEM: gold</color>"))
        << "the name loses its line break, the line reads its own on one row";
    EXPECT_EQ(line->text.find("<b>"), std::string::npos) << "the tags are escaped";
    // The same colour tag would be genuine on a line of the system, so finding it here would mean
    // the sender had coloured his own.
    EXPECT_EQ(line->text.find("<color=#FF6E00>"), std::string::npos);
}

TEST_F(SocialScreensTest, TheCoverSaysWhySendingIsClosed) {
    // Read once, and no frame runs inside the loop, so the offsets from it hold for every case.
    const double now = engine::Time::realtimeSinceStartup();
    // Times are rounded up to the next whole unit: 121 s are just over two minutes and show as 3,
    // 7201 s show as 3 hours, and 5.5 s left show as 6 seconds. At exactly 6 s since the last line
    // nothing is left and the box is open.
    const struct {
        double power;
        double muteLeft;  // seconds; 0 for not muted
        double sentAgo;   // seconds since the last line; -1 for none
        const char* shown;
    } cases[] = {
        {1.9, 0, -1, "You cannot send chat messages until you reach a base Power Level of 2."},
        {2, 119, -1, "You have been muted and will be unable to speak for 119 seconds"},
        {2, 121, -1, "You have been muted and will be unable to speak for 3 minutes"},
        {2, 7200, -1, "You have been muted and will be unable to speak for 2 hours"},
        {2, 7201, -1, "You have been muted and will be unable to speak for 3 hours"},
        {2, 0, 0.5, "Next message can be sent in 6 seconds"},
        {2, 0, 5.5, "Next message can be sent in 1 seconds"},
        {2, 0, 6, ""},
        {2, 0, -1, ""},
    };
    for (const auto& c : cases) {
        player->highestBasePower = engine::Decimal(c.power);
        player->muteEndTime = c.muteLeft > 0 ? static_cast<float>(now + c.muteLeft) : 0;
        // The screen keeps the moment from which sending is allowed, not that of the last line, so
        // the six seconds are added here. Sent 5.5 s ago leaves 0.5 s, shown as 1.
        screen->nextMessageAllowedTime = c.sentAgo >= 0 ? now - c.sentAgo + 6 : 0;
        screen->chatInput->SetText("typed");
        const bool covered = screen->UpdateMute();
        // An empty text in the table stands for no cover: the first character is then the
        // terminating zero.
        EXPECT_EQ(covered, *c.shown != 0) << c.shown;
        EXPECT_EQ(screen->mutedCover->activeSelf(), covered) << c.shown;
        EXPECT_EQ(screen->muteDetails->text, c.shown);
        EXPECT_EQ(screen->chatInput->text(), covered ? "" : "typed") << "the cover empties the box";
    }
}

TEST_F(SocialScreensTest, ALineSentWaitsSixSecondsAndOnlyASentLineIsReported) {
    screen->chatInput->SetText("   ");
    // Text of spaces alone does not even start the wait for the next line.
    screen->SendChatMessage();
    EXPECT_EQ(screen->nextMessageAllowedTime, 0) << "blank text sends nothing";
    screen->chatInput->SetText("nobody hears");
    screen->SendChatMessage();
    RunFrames(2);
    EXPECT_EQ(ChatEvents(), 0) << "not connected: nothing sent, nothing reported";
    EXPECT_EQ(screen->chatInput->text(), "");

    FakeChatTransport& t = Joined();
    // Lets any wait left by the earlier try run out, so that the next line is not held back by it.
    RunSeconds(6);
    screen->chatInput->SetText("hello all");
    screen->SendChatMessage();
    RunFrames(2);
    EXPECT_EQ(t.SentStartingWith("C.W.C.hello all"), 1);
    EXPECT_EQ(ChatEvents(), 1);
    ASSERT_FALSE(backend->playerEvents().empty());
    // The event must not carry what the player wrote, so the sent text is searched for in the
    // whole body.
    EXPECT_EQ(backend->playerEvents().back().body.dump().find("hello"), std::string::npos) << "the length, not the text";
    screen->chatInput->SetText("again");
    screen->SendChatMessage();
    EXPECT_EQ(t.SentStartingWith("C.W.C.again"), 0) << "within 6 s";
    // Two frames have passed since the line went out, so 5.75 s are left, rounded up to 6.
    EXPECT_EQ(screen->muteDetails->text, "Next message can be sent in 6 seconds");
}

TEST_F(SocialScreensTest, TappingALineSelectsItsSenderAndTappingAgainUnselects) {
    Line("P0000002", "Mai", "hello");
    screen->LineObjects().back()->object().GetComponent<engine::Button>()->Click();
    EXPECT_EQ(screen->selectedPlayerId, "P0000002");
    EXPECT_TRUE(screen->selectedMessageArea->activeSelf());
    EXPECT_FALSE(screen->selectPlayerPanel->activeSelf());
    EXPECT_EQ(screen->muteBtnLabel->text, "MUTE");
    // The same button does both: a tap on the sender already selected clears the selection and
    // brings back the panel for nobody.
    screen->LineObjects().back()->object().GetComponent<engine::Button>()->Click();
    EXPECT_EQ(screen->selectedPlayerId, "");
    EXPECT_TRUE(screen->selectPlayerPanel->activeSelf());

    // One's own line: no mute or report controls.
    Line("ME000001", "Me", "mine");
    screen->LineObjects().back()->object().GetComponent<engine::Button>()->Click();
    EXPECT_EQ(screen->selectedPlayerId, "ME000001");
    // He is selected, as the id shows, and only the controls stay away, since muting or reporting
    // oneself makes no sense.
    EXPECT_FALSE(screen->selectedMessageArea->activeSelf());
}

TEST_F(SocialScreensTest, MutingStopsTheSendersNextLineAndTheMuteListUnmutes) {
    FakeChatTransport& t = Joined();
    // Comes in through the transport and not through Line(), because a mute acts on received lines
    // before they reach the screen.
    t.Receive("C.0.W.7.C.P0000002.M1.0.Mai.first");
    RunFrames(1);
    screen->LineObjects().back()->object().GetComponent<engine::Button>()->Click();
    screen->OnClickMute();
    EXPECT_TRUE(helper->IsMuted("P0000002"));
    EXPECT_EQ(screen->muteBtnLabel->text, "UNMUTE");
    t.Receive("C.0.W.7.C.P0000002.M2.0.Mai.second");
    RunFrames(1);
    // Muting works from the next line on and removes nothing from the list.
    EXPECT_EQ(screen->Lines(), (std::vector<std::string>{"Mai (P000)\nfirst"})) << "the line already listed stays";

    screen->OpenMuteList();
    RunFrames(1);
    ASSERT_EQ(screen->muteListScrollContents->transform().childCount(), 1);
    engine::Object& row = screen->muteListScrollContents->transform().children().front()->object();
    // The mute list gives the full id where a chat line shows only four characters, so players
    // with the same name can be told apart.
    EXPECT_EQ(row.GetComponent<engine::Text>()->VisibleText(), "Mai (P0000002)");
    // A tap on the row is the unmute. The row is gone within the same call, with no frame in
    // between, so the reference to it must not be used afterwards.
    row.GetComponent<engine::Button>()->Click();
    EXPECT_FALSE(helper->IsMuted("P0000002"));
    EXPECT_EQ(screen->muteListScrollContents->transform().childCount(), 0);
}

TEST_F(SocialScreensTest, AReportIsAskedForThenSentOnceAndRemembered) {
    FakeChatTransport& t = Joined();
    t.Receive("C.0.W.7.C.P0000002.M1.0.Mai.rude words");
    RunFrames(1);
    screen->LineObjects().back()->object().GetComponent<engine::Button>()->Click();
    // The first entry of the choice is only its heading, so it must not open the question.
    screen->OnReportSelection(0);
    EXPECT_FALSE(question->IsOpen()) << "option 0 is no reason";
    screen->OnReportSelection(1);
    ASSERT_TRUE(question->IsOpen());
    EXPECT_EQ(question->message->text, "Are you sure you want to report Mai's message for Spam?");
    // Answering no sends nothing and leaves the reasons open, so the same one can be picked again
    // below.
    question->NoClicked();
    RunFrames(1);
    EXPECT_EQ(t.SentStartingWith("R."), 0);
    EXPECT_TRUE(screen->reportReasons->activeSelf());
    screen->OnReportSelection(1);
    question->YesClicked();
    RunFrames(1);
    // Exactly one report, carrying the id of the selected message and the reason chosen.
    EXPECT_EQ(t.SentStartingWith("R.M1.Spam"), 1);
    EXPECT_FALSE(screen->reportReasons->activeSelf());
    EXPECT_TRUE(screen->reportedLabel->activeSelf());
    // Unselected and tapped again later: still reported.
    screen->LoadPlayer("P0000002", "Mai", "M1", "rude words");
    // The sender is still selected at first, so the call before this one only unselects him, and
    // this one selects him again. The label then has to come from what the screen remembers of the
    // message.
    screen->LoadPlayer("P0000002", "Mai", "M1", "rude words");
    EXPECT_TRUE(screen->reportedLabel->activeSelf());
    EXPECT_FALSE(screen->reportReasons->activeSelf());
}

TEST_F(SocialScreensTest, PlayersOnlineSaysOneOnlyForExactlyOne) {
    screen->playersOnlineText = Make("Online")->AddComponent<engine::Text>();
    for (const auto& [count, shown] : std::vector<std::pair<int, std::string>>{
             {0, "0 PLAYERS ONLINE"}, {1, "1 PLAYER ONLINE"}, {2, "2 PLAYERS ONLINE"}}) {
        // Zero takes the plural as well, so the singular depends on exactly one and not on fewer
        // than two.
        screen->UpdatePlayersOnline(count);
        EXPECT_EQ(screen->playersOnlineText->text, shown);
    }
}

// --- The HUD button ---

TEST_F(SocialScreensTest, FourLinesLeaveTheThreeNewestOldestAtTheTop) {
    // There are three places, so the fourth line pushes out "one". Index 0 is the newest and index
    // 2 the oldest.
    for (const char* text : {"one", "two", "three", "four"}) button->ReceiveMessage('W', 'C', false, "P1", "Kai", text);
    EXPECT_EQ(button->PreviewText(0), "Kai: four");
    EXPECT_EQ(button->PreviewText(2), "Kai: two");
    // The places lie 28.6 apart: 38.8, then 10.2, then -18.4, with the oldest highest and the
    // newest at the bottom.
    EXPECT_FLOAT_EQ(button->PreviewHeight(2), 38.8f);
    EXPECT_FLOAT_EQ(button->PreviewHeight(1), 10.2f);
    EXPECT_FLOAT_EQ(button->PreviewHeight(0), -18.4f);
    RunFrames(1);
    EXPECT_EQ(button->messageAnchor->transform().childCount(), 3);
    EXPECT_TRUE(button->messageAnchor->activeSelf());

    // Hidden 5 s after the last; the next line starts a fresh burst alone at the top.
    RunSeconds(5.25);
    EXPECT_FALSE(button->messageAnchor->activeSelf());
    button->ReceiveMessage('W', 'C', false, "P1", "Kai", "five");
    RunFrames(1);
    EXPECT_EQ(button->messageAnchor->transform().childCount(), 1);
    // Index 0 now stands at the top place, where with three lines it stood lowest: the height
    // follows from how many lines the burst has.
    EXPECT_FLOAT_EQ(button->PreviewHeight(0), 38.8f);
    EXPECT_TRUE(button->messageAnchor->activeSelf());
}

TEST_F(SocialScreensTest, APressOfAtMostTheLongPressTimeOpensALongerOneSwitchesThePreviews) {
    const struct {
        int frames;  // of 0.125 s each; the long press time is 0.25 s
        bool opens;
    } cases[] = {{1, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        // The round of three frames switches the previews off, so each round starts by setting
        // them on.
        button->messagePreviewsEnabled = true;
        button->OnButtonDown();
        // The frames give 0.125, 0.25 and 0.375 s. Exactly 0.25 still opens the screen; only a
        // longer press switches the previews.
        RunFrames(c.frames);
        button->OnButtonUp();
        EXPECT_EQ(SocialButton::IsOpen(), c.opens) << c.frames;
        // Each press does just one of the two: the previews stay on where the screen opens and go
        // off where it does not.
        EXPECT_EQ(button->messagePreviewsEnabled, c.opens) << c.frames;
        button->CloseSocialScreen();
    }
}

TEST_F(SocialScreensTest, WithPreviewsOffLinesFillTheSlotsButStayHidden) {
    button->buttonImage = Make("Picture")->AddComponent<engine::Image>();
    button->OnButtonDown();
    RunFrames(3);
    button->OnButtonUp();
    ASSERT_FALSE(button->messagePreviewsEnabled);
    // The picture is dimmed to show that the previews are off, and gets its full 255 back when
    // they are switched on again.
    EXPECT_EQ(engine::Color32::FromColor(button->buttonImage->color).a, 120);
    for (const char* text : {"one", "two", "three", "four"}) button->ReceiveMessage('W', 'E', false, "P1", "Kai", text);
    EXPECT_FALSE(button->messageAnchor->activeSelf());
    // The places go on filling while hidden, so the third newest is "two" here as it would be with
    // previews on.
    EXPECT_EQ(button->PreviewText(2), "Kai two");
    // Switched on again: the kept previews show for 3 s.
    button->OnButtonDown();
    RunFrames(3);
    button->OnButtonUp();
    EXPECT_TRUE(button->messageAnchor->activeSelf());
    EXPECT_EQ(engine::Color32::FromColor(button->buttonImage->color).a, 255);
    // Half a second short of the 3 s; the second that follows takes it past them. This time is
    // shorter than the 5 s after a new line.
    RunSeconds(2.5);
    EXPECT_TRUE(button->messageAnchor->activeSelf());
    RunSeconds(1);
    EXPECT_FALSE(button->messageAnchor->activeSelf());
}

TEST_F(SocialScreensTest, PreviewsDoNotHideWhileGameTimeStandsStill) {
    button->ReceiveMessage('W', 'C', false, "P1", "Kai", "frozen");
    engine::Time::SetTimeScale(0);
    // Twice the 5 s a preview stays, yet it is still there, because its time is counted in game
    // time.
    RunSeconds(10);
    EXPECT_TRUE(button->messageAnchor->activeSelf());
    engine::Time::SetTimeScale(1);
    // The full time is still to run once the game goes on, as none of it was used up while the
    // scale was 0.
    RunSeconds(5.25);
    EXPECT_FALSE(button->messageAnchor->activeSelf());
}

// --- The warnings screen ---

TEST_F(SocialScreensTest, EveryWarningMustBeTickedAndTheTickedCountIsSent) {
    // An empty object is enough of a reply: the call succeeding is what closes the screen.
    backend->Answer("CheckWarnings", ScriptedBackend::Reply(platform::Json::object()));
    player->warnings = {Warning("Spam", true), Warning("Rude", false), Warning("Scam", true)};
    engine::Time::SetTimeScale(0.5f);
    WarningScreen::Show();
    ASSERT_TRUE(WarningScreen::IsShowing());
    EXPECT_TRUE(warnings->mainUi->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0) << "game time stands still";
    // The hold lies on top of the requested scale and does not replace it, so what was asked for
    // is there again when the screen closes.
    EXPECT_EQ(engine::Time::requestedTimeScale(), 0.5f) << "held still, not by setting the scale";
    ASSERT_EQ(warnings->Ticks().size(), 3u);
    // Newest first; the read ones start ticked.
    EXPECT_TRUE(warnings->Ticks()[0]->isOn());
    // The rows run backwards through the player's list: Scam, Rude, Spam. The middle one is the
    // only unread warning.
    EXPECT_FALSE(warnings->Ticks()[1]->isOn());
    warnings->Continue();
    RunFrames(2);
    EXPECT_EQ(WarningCalls(), 0) << "an unticked box keeps it open";
    EXPECT_TRUE(WarningScreen::IsShowing());

    warnings->Ticks()[1]->SetIsOn(true);
    warnings->Continue();
    RunFrames(2);
    ASSERT_EQ(WarningCalls(), 1);
    // The count covers every ticked box, the two read before as well as the new one, so it is 3
    // and not 1.
    EXPECT_EQ((*backend->functionCalls().back().request.functionParameter)["warningsChecked"], 3);
    EXPECT_FALSE(WarningScreen::IsShowing());
    EXPECT_FALSE(warnings->mainUi->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.5f) << "the scale before it opened comes back";
}

TEST_F(SocialScreensTest, WithNothingUnreadContinueClosesWithoutACall) {
    // Either there is a warning and it was read, or there is none at all. Both leave nothing to
    // acknowledge, so the screen closes without asking the server.
    for (const auto& list : {std::vector<Player::Warning>{Warning("Spam", true)}, std::vector<Player::Warning>{}}) {
        player->warnings = list;
        WarningScreen::Show();
        ASSERT_TRUE(WarningScreen::IsShowing());
        warnings->Continue();
        RunFrames(2);
        EXPECT_FALSE(WarningScreen::IsShowing()) << list.size();
    }
    EXPECT_EQ(WarningCalls(), 0);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(SocialScreensTest, ASecondShowRebuildsTheRowsAndKeepsTheFirstTimeScale) {
    player->warnings = {Warning("Spam", false)};
    WarningScreen::Show();
    warnings->Ticks()[0]->SetIsOn(true);
    player->warnings.push_back(Warning("Rude", false));
    // Shown again while still open, now with a second warning. The rows are built anew from the
    // player's list, so the tick set above is lost.
    WarningScreen::Show();
    RunFrames(1);
    ASSERT_EQ(warnings->Ticks().size(), 2u);
    EXPECT_FALSE(warnings->Ticks()[0]->isOn());
    EXPECT_FALSE(warnings->Ticks()[1]->isOn()) << "the ticks made are cleared";
    // The row of the first showing has to be gone, or there would be three.
    EXPECT_EQ(warnings->scrollContent->transform().childCount(), 2);
    for (const auto& box : warnings->Ticks()) box->SetIsOn(true);
    backend->Answer("CheckWarnings", ScriptedBackend::Reply(platform::Json::object()));
    warnings->Continue();
    RunFrames(2);
    // Had the second Show taken the 0 of the open screen as the scale to return to, the game would
    // stay frozen here.
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(SocialScreensTest, AFailedAcknowledgementLeavesTheScreenOpenToTryAgain) {
    backend->Answer("CheckWarnings", ScriptedBackend::ScriptFailure("down"));
    player->warnings = {Warning("Spam", false)};
    WarningScreen::Show();
    warnings->Ticks()[0]->SetIsOn(true);
    warnings->Continue();
    // Visible as soon as the call is sent, before any frame, and taken away again when the call
    // fails.
    EXPECT_TRUE(warnings->loadingDisplay->activeSelf());
    RunFrames(3);
    EXPECT_TRUE(WarningScreen::IsShowing());
    EXPECT_FALSE(warnings->loadingDisplay->activeSelf());
    // The tick survives the failure, so a second Continue sends the acknowledgement again without
    // any further tap.
    EXPECT_TRUE(warnings->Ticks()[0]->isOn());
    backend->Answer("CheckWarnings", ScriptedBackend::Reply(platform::Json::object()));
    warnings->Continue();
    RunFrames(3);
    // Both tries count, the failed one and the one that closed the screen.
    EXPECT_EQ(WarningCalls(), 2);
    EXPECT_FALSE(WarningScreen::IsShowing());
}

}  // namespace
