// The chat glue between the chat client (on transports the test drives) and the game: when it
// reconnects and with which token, what the world channel's join and lines reach, what a
// warning does to the player, the saved mute list, and switching the chat off.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "server/CloudHelper.h"
#include "social/SocialButton.h"
#include "social/VorrelChat.h"
#include "social/VorrelChatHelper.h"
#include "social/WarningScreen.h"
#include "social/WorldChatScreen.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/FakeChatTransport.h"

namespace {

using State = VorrelChat::ConnectionState;
using testsupport::FakeChatTransport;
using testsupport::FakeChatTransports;
using testsupport::ScriptedBackend;

class VorrelChatHelperTest : public testsupport::CloudTest {
protected:
    VorrelChatHelperTest() {
        // Four frames make one second. The frame counts and the 0.25 in the mute test rest on this
        // step.
        host.SetFrameStep(0.25);
        player = Make("Player")->AddComponent<Player>();
        MakeAlert<AlertMessage>();
        warnings = Make("Warnings")->AddComponent<WarningScreen>();
        engine::Object* chatObject = Make("Chat");
        chat = chatObject->AddComponent<VorrelChat>();
        helper = chatObject->AddComponent<VorrelChatHelper>();
        // Has to come before the first Connect, so that the connections go to transports the test
        // can drive.
        fakes.InstallOn(*chat);

        engine::Object* hud = Make("Social button");
        button = hud->AddComponent<SocialButton>();
        button->button = Make("Chat button", &hud->transform());
        button->messageAnchor = Make("Previews", &hud->transform());
        engine::Object* screenObject = Make("World chat");
        screen = screenObject->AddComponent<WorldChatScreen>();
        screen->chatContent = Make("Lines", &screenObject->transform());
        helper->socialButton = button;
        helper->worldChat = screen;
        CloseBuild();
        // A static, so its value carries over from one test to the next. It is set here each time
        // because the reconnect cases change it.
        CloudHelper::isLoggedIn = true;
    }

    // Connected, authorised and in the world channel on the newest transport.
    FakeChatTransport& Joined(const std::string& token = "tok", int validitySeconds = 600) {
        // Plays the server's side of the opening: "A.0" accepts the token, which makes the client
        // send "J.W", and "J.0.5.W" confirms the join. Each reply is followed by a frame in which
        // the client handles it. The returned reference stays with this transport; after a
        // reconnect the new one is fakes.last(). The checks are EXPECT_ because ASSERT_ cannot be
        // used in a function that returns a value.
        helper->Connect(token, validitySeconds);
        RunFrames(1);
        FakeChatTransport& t = fakes.last();
        t.Receive("A.0");
        RunFrames(1);
        EXPECT_EQ(t.SentStartingWith("J.W"), 1);
        t.Receive("J.0.5.W");
        RunFrames(1);
        EXPECT_TRUE(helper->IsConnected());
        return t;
    }
    // The connection ends as the client ends it when the server has gone quiet.
    void Drop() {
        // Goes to the chat client and not to the helper: a Disconnect on the helper counts as
        // wanted and is not followed by a reconnect.
        chat->Disconnect();
        RunFrames(1);
    }
    // Counts over all the calls the backend has recorded, so a test with several rounds has to
    // subtract the earlier count.
    int TokenRequests() const {
        int n = 0;
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == "GetChatToken" ? 1 : 0;
        return n;
    }
    static ScriptedBackend::Outcome Token(const std::string& token, int validitySeconds = 600) {
        return ScriptedBackend::Reply({{"chatToken", token}, {"chatTokenValiditySeconds", validitySeconds}});
    }

    Player* player = nullptr;
    WarningScreen* warnings = nullptr;
    VorrelChat* chat = nullptr;
    VorrelChatHelper* helper = nullptr;
    SocialButton* button = nullptr;
    WorldChatScreen* screen = nullptr;
    FakeChatTransports fakes;
};

TEST_F(VorrelChatHelperTest, EveryDropReconnectsWithTheTokenWhileItIsGoodElseWithAFreshOne) {
    const struct {
        const char* name;
        double secondsLeft;  // of the token's validity when the connection drops
        bool loggedIn;
        bool suspended;
        int tokenRequests;
        const char* reconnectedWith;  // "" for no new connection
    } cases[] = {
        {"valid", 10, false, false, 0, "A.tok"},
        {"expired, logged in", -1, true, false, 1, "A.fresh"},
        {"expired, logged out", -1, false, false, 0, ""},
        {"suspended", 10, true, true, 0, ""},
    };
    // The suspended case must stay last. Suspension holds for the rest of the test, so Joined
    // could not connect in a case after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the count afresh: one transport is then the one Joined opened, and two mean that
        // a reconnect followed.
        fakes.made.clear();
        const int requestsBefore = TokenRequests();
        backend->Answer("GetChatToken", Token("fresh"));
        Joined("tok", 600);
        // Moves the expiry itself instead of waiting out the 600 seconds. With 10 seconds left the
        // token outlasts the five frames (1.25 s) that follow the drop; with -1 it has already
        // expired.
        helper->chatTokenExpiry = engine::Time::realtimeSinceStartup() + c.secondsLeft;
        CloudHelper::isLoggedIn = c.loggedIn;
        if (c.suspended) {
            helper->CompletelySuspendChat();
            EXPECT_FALSE(button->button->activeSelf());
        } else {
            Drop();
            EXPECT_FALSE(helper->IsConnected());
        }
        RunFrames(4);
        EXPECT_EQ(TokenRequests() - requestsBefore, c.tokenRequests);
        // Tests the first character, which is zero for "", the mark for no new connection.
        if (*c.reconnectedWith) {
            ASSERT_EQ(fakes.made.size(), 2u);
            // The new transport has sent its authorisation and nothing else: the join waits for
            // the server's "A.0", and until then the state is CONNECTING.
            EXPECT_EQ(fakes.last().sent, std::vector<std::string>{c.reconnectedWith});
            EXPECT_EQ(chat->GetConnectionState(), State::CONNECTING);
            // Back in the world for the next case.
            fakes.last().Receive("A.0");
            fakes.last().Receive("J.0.5.W");
            RunFrames(1);
            EXPECT_TRUE(helper->IsConnected());
            // A wanted disconnect, so this connection does not come back during the next case and
            // add to its count.
            helper->Disconnect(true);
        } else {
            EXPECT_EQ(fakes.made.size(), 1u) << "no new connection";
        }
        // Cases that ask for no token leave their answer unused. It is dropped here so that it
        // cannot pile up for a later case.
        backend->ForgetAnswers("GetChatToken");
        RunFrames(2);
    }
    // Suspended for good: a later Connect does nothing either.
    helper->Connect("tok", 600);
    RunFrames(2);
    EXPECT_EQ(fakes.made.size(), 1u);
    EXPECT_EQ(chat->GetConnectionState(), State::DISCONNECTED);
}

TEST_F(VorrelChatHelperTest, ADisconnectStaysDisconnectedUntilTheNextConnect) {
    Joined();
    helper->Disconnect(false);
    // 120 frames, ample time for an automatic reconnect to show up as a second transport.
    RunSeconds(30);
    EXPECT_EQ(fakes.made.size(), 1u);
    EXPECT_EQ(helper->chatToken, std::optional<std::string>("tok")) << "the token is kept";
    EXPECT_FALSE(helper->IsConnected());
    helper->Connect("tok", 600);
    RunFrames(1);
    EXPECT_EQ(fakes.made.size(), 2u);
}

TEST_F(VorrelChatHelperTest, ARefusedTokenIsReplacedWithBackOffAndAfterAFewTheGlueGivesUp) {
    for (int i = 0; i < 10; ++i) backend->Answer("GetChatToken", Token("fresh" + std::to_string(i)));
    helper->Connect("stale", 600);
    // Every attempt opens and is refused at once.
    for (int frame = 0; frame < 400; ++frame) {
        // Looked up again in each frame, since every retry opens a transport of its own. 400
        // frames are 100 seconds, which leaves room for the growing waits between attempts.
        FakeChatTransport& t = fakes.last();
        // Refuses a transport only after it has sent its one authorisation and while it is still
        // open and waiting for the answer, so no attempt is refused twice.
        if (!t.sent.empty() && t.closes == 0 && t.SentStartingWith("A.") == 1 && chat->GetConnectionState() == State::CONNECTING) {
            t.Receive("A.2");
        }
        RunFrames(1);
    }
    // The first attempt uses "stale" and needs no request. With a maximum of 5, for example, there
    // would be 5 transports and 4 requests.
    EXPECT_EQ(TokenRequests(), VorrelChatHelper::MAX_REFUSED_AUTHORISATIONS - 1)
        << "a fresh token after each refusal but the last";
    EXPECT_EQ(fakes.made.size(), static_cast<std::size_t>(VorrelChatHelper::MAX_REFUSED_AUTHORISATIONS));
    EXPECT_FALSE(helper->chatToken.has_value()) << "a refused token is forgotten";
    EXPECT_FALSE(helper->IsConnected());
    EXPECT_EQ(chat->GetConnectionState(), State::DISCONNECTED);
}

TEST_F(VorrelChatHelperTest, AFailedTokenRequestIsAskedAgain) {
    // The answers are used in the order they were added: the first request fails and the second
    // gets the token.
    backend->Answer("GetChatToken", ScriptedBackend::ScriptFailure("down"));
    backend->Answer("GetChatToken", Token("fresh"));
    helper->Reauthorise(true);
    RunFrames(2);
    EXPECT_EQ(TokenRequests(), 1);
    EXPECT_TRUE(fakes.made.empty());
    // The extra second gives four frames for the second answer to arrive and the connection to be
    // opened with it.
    RunSeconds(VorrelChatHelper::TOKEN_RETRY_SECONDS + 1);
    EXPECT_EQ(TokenRequests(), 2);
    ASSERT_EQ(fakes.made.size(), 1u);
    EXPECT_EQ(fakes.last().sent, std::vector<std::string>{"A.fresh"});
}

TEST_F(VorrelChatHelperTest, AConnectionTestShowsTheButtonAndAnAuthorisationJoinsTheWorld) {
    FakeChatTransport& t = Joined();
    EXPECT_TRUE(button->IsChatAvailable());
    EXPECT_TRUE(button->button->activeSelf());
    // Hides the button by hand, so that only the passed test can bring it back. Clearing the sent
    // lines then removes the "J.W" of the first join, so that the counts of joins below start at
    // zero.
    button->SetChatAvailable(false);
    t.sent.clear();
    // 33 frames, by the end of which exactly one ping must have gone out.
    RunSeconds(8.25);
    ASSERT_EQ(t.SentStartingWith("T.PING"), 1);
    t.Receive("T");
    RunFrames(1);
    EXPECT_TRUE(button->IsChatAvailable()) << "a passed test shows the button";
    EXPECT_EQ(t.SentStartingWith("J."), 0) << "and joins nothing";
    // A new authorisation on the open connection joins again.
    chat->Authorise("again");
    t.Receive("A.0");
    RunFrames(1);
    EXPECT_EQ(t.SentStartingWith("J.W"), 1);
}

TEST_F(VorrelChatHelperTest, WorldLinesReachTheButtonAndTheScreenUnlessTheSenderIsMuted) {
    FakeChatTransport& t = Joined();
    // The four lines differ in channel and kind. Kind C puts the text on a line of its own below
    // the name and id, E runs it on after them, and an empty kind is shown like E. The line with
    // an empty channel reaches neither the screen nor the button.
    t.Receive("C.0.W.7.C.P1.M1.0.Kai.hello");
    t.Receive("C.0.W.7.E.P2.M2.0.Mai.waves");
    t.Receive("C.0.W.7..P2.M3.0.Mai.no kind");
    t.Receive("C.0..7.C.P2.M4.0.Mai.no channel");
    RunFrames(1);
    EXPECT_EQ(screen->Lines(), (std::vector<std::string>{"Kai (P1)\nhello", "Mai (P2) waves", "Mai (P2) no kind"}))
        << "no kind is an emote";
    // Previews are numbered from the newest: of the three lines shown, 2 is the first to arrive
    // and 0 the last.
    EXPECT_EQ(button->PreviewText(2), "Kai: hello");
    EXPECT_EQ(button->PreviewText(0), "Mai no kind");

    helper->ToggleMute("P1", "Kai");
    EXPECT_TRUE(helper->IsMuted("P1"));
    t.Receive("C.0.W.7.C.P1.M5.0.Kai.still here");
    RunFrames(1);
    // The muted line is dropped for both: the screen still has its three lines and the newest
    // preview is unchanged.
    EXPECT_EQ(screen->Lines().size(), 3u);
    EXPECT_EQ(button->PreviewText(0), "Mai no kind");
    helper->ToggleMute("P1", "Kai");
    t.Receive("C.0.W.7.C.P1.M6.0.Kai.back");
    RunFrames(1);
    EXPECT_EQ(screen->Lines().back(), "Kai (P1)\nback");
    EXPECT_EQ(button->PreviewText(0), "Kai: back");
}

TEST_F(VorrelChatHelperTest, OnlyALineReallySentCounts) {
    int counted = 0;
    const auto listener = VorrelChatHelper::onChatSent.Add([&counted] { ++counted; });
    helper->SendChat(VorrelChatHelper::ChatChannel::WORLD, "nobody hears");
    EXPECT_EQ(counted, 0) << "not connected";
    FakeChatTransport& t = Joined();
    t.sent.clear();
    helper->SendChat(VorrelChatHelper::ChatChannel::WORLD, "hello");
    helper->SendEmote(VorrelChatHelper::ChatChannel::WORLD, "Kai waves");
    helper->ReportMessage("M1", "Spam");
    // Three lines went out but only the chat line counts; the emote and the report do not.
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(t.sent, (std::vector<std::string>{"C.W.C.hello", "C.W.E.Kai waves", "R.M1.Spam"}));
    // The event is static and the listener holds a reference to a local, so it must be removed
    // before the test returns.
    VorrelChatHelper::onChatSent.Remove(listener);
}

TEST_F(VorrelChatHelperTest, AMuteWarningSetsTheMuteEndAndEveryWarningIsKeptAndShown) {
    FakeChatTransport& t = Joined();
    const double now = engine::Time::realtimeSinceStartup();
    // The message is the last field and runs to the end of the line, so the dot in "buy. gold"
    // stays part of the text.
    t.Receive("W.rec1.2.Spamming.1.90500.buy. gold");
    RunFrames(1);
    // The time was read before the frame that handles the warning, and that frame moves the clock
    // on by 0.25. The mute is counted from there, in whole seconds.
    EXPECT_FLOAT_EQ(player->muteEndTime, static_cast<float>(now + 0.25 + 90)) << "90,500 ms is 90 s";
    ASSERT_EQ(player->warnings.size(), 1u);
    EXPECT_EQ(player->warnings[0].discordMessageId, "rec1");
    EXPECT_EQ(player->warnings[0].messageText, "buy. gold");
    EXPECT_EQ(player->warnings[0].warningReason, "Spamming");
    EXPECT_FALSE(player->warnings[0].isRead);
    EXPECT_TRUE(WarningScreen::IsShowing());
    const float muted = player->muteEndTime;
    t.Receive("W.rec2.1.Rude.0.0.x");
    RunFrames(1);
    // Compared exactly, because the value has to be left alone and not worked out again.
    EXPECT_EQ(player->muteEndTime, muted) << "a warning without a mute leaves it";
    EXPECT_EQ(player->warnings.size(), 2u);
}

TEST_F(VorrelChatHelperTest, TheSavedMuteListEscapesNamesAndSkipsABadEntryAlone) {
    // The names hold the dash, the comma and the percent sign, which are the two separators of the
    // saved form and its escape mark. The second id has a dash too, so ids need escaping as much
    // as names.
    const std::map<std::string, std::string> odd{{"P1", "Kai-Lee, the 100%"}, {"P-2", "Mai"}};
    const std::string saved = VorrelChatHelper::EncodeMutedPlayers(odd);
    std::map<std::string, std::string> back;
    EXPECT_TRUE(VorrelChatHelper::DecodeMutedPlayers(saved, back));
    EXPECT_EQ(back, odd) << saved;
    EXPECT_EQ(VorrelChatHelper::EncodeMutedPlayers({}), "");

    const struct {
        const char* saved;
        std::map<std::string, std::string> loaded;
        // What DecodeMutedPlayers returns: false once an entry had to be skipped, though the good
        // ones are still loaded. Blank entries between commas do not count as bad. An entry
        // without a dash, a repeated id (the first name stays) and a cut-off escape such as "%2"
        // do. In "P1-Old-Style" the unescaped second dash ends the name at "Old", and the list
        // still counts as whole.
        bool whole;
    } cases[] = {
        {"P1-Kai,P2-Mai", {{"P1", "Kai"}, {"P2", "Mai"}}, true},
        {"P1-Kai,,P2-Mai,", {{"P1", "Kai"}, {"P2", "Mai"}}, true},
        {"P1-Kai,broken,P2-Mai", {{"P1", "Kai"}, {"P2", "Mai"}}, false},
        {"P1-Kai,P1-Again,P2-Mai", {{"P1", "Kai"}, {"P2", "Mai"}}, false},
        {"P1-Kai%2,P2-Mai", {{"P2", "Mai"}}, false},
        {"P1-Old-Style", {{"P1", "Old"}}, true},
        {"", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        std::map<std::string, std::string> loaded;
        EXPECT_EQ(VorrelChatHelper::DecodeMutedPlayers(c.saved, loaded), c.whole);
        EXPECT_EQ(loaded, c.loaded);
    }
}

TEST_F(VorrelChatHelperTest, ABannedAccountSwitchesTheChatOffForTheRun) {
    FakeChatTransport& t = Joined();
    // Added after Joined, so the ban meets a connection that is already open and has to be closed,
    // which the single close below confirms.
    backend->Answer("GetChatToken", ScriptedBackend::Banned("Spamming", "2030-01-01"));
    helper->Reauthorise(false);
    RunFrames(3);
    EXPECT_TRUE(helper->isCompletelySuspended);
    EXPECT_FALSE(helper->chatToken.has_value());
    EXPECT_EQ(t.closes, 1);
    EXPECT_FALSE(button->button->activeSelf());
    // Covers both ways back: 30 seconds for a retry by itself, and then an explicit Connect with a
    // token.
    RunSeconds(30);
    helper->Connect("tok", 600);
    RunFrames(2);
    EXPECT_EQ(fakes.made.size(), 1u) << "nothing connects again";
}

}  // namespace
