// The chat client on a transport the test drives, with the headless host's real time as its clock:
// what each message from the server raises, how long it waits for answers and what it does when
// none comes, and what each state allows.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/Quit.h"
#include "social/VorrelChat.h"
#include "tests/support/FakeChatTransport.h"
#include "tests/support/SceneFixture.h"

namespace {

using State = VorrelChat::ConnectionState;
using testsupport::FakeChatTransport;
using testsupport::FakeChatTransports;

// Puts one chat client in a scene on fake transports. A test plays the server by calling Open or
// Receive on a transport, then runs a frame or more so the client takes it in, and compares the
// recorded events, the state and the sent messages with what it expects.
class VorrelChatTest : public testsupport::SceneTest {
protected:
    VorrelChatTest() {
        // Quarter-second frames add up to whole seconds exactly, so a wait's edge can be hit.
        host.SetFrameStep(0.25);
        chat = Make("Chat")->AddComponent<VorrelChat>();
        // The fakes go in before any test can call Connect, which is where the client makes its
        // transport. Record comes last but still ahead of the first Connect, so the very first
        // state change is caught.
        fakes.InstallOn(*chat);
        Record();
    }
    // The quit request is static and outlives the fixture, and once made it keeps Connect from
    // opening anything. Without this reset, tests that run later in the same process would get no
    // connection.
    ~VorrelChatTest() override { platform::Quit::Reset(); }

    // Every event as one line of text, in the order raised.
    void Record() {
        // The line holds both states from the arguments and the state the client reports at that
        // moment. That last part shows whether the event was raised before the change ("now"
        // equals the old state) or after it (equals the new one).
        chat->OnConnectionStateChange.Add([this](VorrelChat& c, const VorrelChat::AuthEventArgs& a) {
            events.push_back(std::string("state ") + VorrelChat::StateName(a.PreviousConnectionState) + ">" +
                             VorrelChat::StateName(a.ConnectionState) + " now " + VorrelChat::StateName(c.GetConnectionState()));
        });
        chat->OnConnectError.Add([this](VorrelChat&, const VorrelChat::AuthEventArgs& a) {
            events.push_back("refused " + std::to_string(static_cast<int>(a.Code)));
        });
        chat->OnJoinChannel.Add([this](VorrelChat&, const VorrelChat::JoinChannelEventArgs& a) {
            events.push_back("joined " + a.ChannelId + " " + std::to_string(a.ActiveMembersInChannel));
        });
        chat->OnJoinChannelError.Add([this](VorrelChat&, const VorrelChat::JoinChannelEventArgs& a) {
            events.push_back("join refused " + std::to_string(static_cast<int>(a.Code)) + " " + a.ChannelId + " " +
                             std::to_string(a.ActiveMembersInChannel));
        });
        chat->OnLeaveChannel.Add([this](VorrelChat&, const VorrelChat::LeaveChannelEventArgs& a) {
            events.push_back("left " + a.ChannelId);
        });
        chat->OnLeaveChannelError.Add([this](VorrelChat&, const VorrelChat::LeaveChannelEventArgs& a) {
            events.push_back("leave refused " + std::to_string(static_cast<int>(a.Code)) + " " + a.ChannelId);
        });
        // The brackets make an empty text visible as [] and keep dots and spaces in a text apart
        // from the fields before it.
        chat->OnChatReceived.Add([this](VorrelChat&, const VorrelChat::ChatEventArgs& a) {
            events.push_back("line " + a.ChannelId + " " + std::to_string(a.ActiveMembersInChannel) + " " + a.Metadata + " " +
                             a.PlayerId + " " + a.MessageId + " " + (a.AdminRole ? "admin" : "player") + " " + a.PlayerName +
                             " [" + a.Message + "]");
        });
        chat->OnChatSendError.Add([this](VorrelChat&, const VorrelChat::ChatEventArgs& a) {
            events.push_back("line refused " + std::to_string(static_cast<int>(a.Code)) + " " + a.ChannelId + " [" +
                             a.Message + "]");
        });
        chat->OnWarningReceived.Add([this](VorrelChat&, const VorrelChat::WarningEventArgs& a) {
            events.push_back("warning " + a.DiscordMessageId + " " + std::to_string(a.WarningPoints) + " " + a.Reason + " " +
                             (a.IsMute ? "mute " : "no-mute ") + std::to_string(a.MuteMillisRemaining) + " [" +
                             a.MessageText + "]");
        });
    }

    // Connects and authorises: CONNECTED on the newest transport, with no events recorded.
    FakeChatTransport& Connected() {
        // Needs a client that is not already connecting, as Connect changes nothing then, and a
        // transport that opens by itself, as nothing here calls Open. The first frame lets the
        // opening send the token; the second handles the server's A.0, which accepts it.
        chat->Connect("tok");
        RunFrames(1);
        FakeChatTransport& t = fakes.last();
        EXPECT_EQ(t.SentStartingWith("A.tok"), 1);
        t.Receive("A.0");
        RunFrames(1);
        EXPECT_EQ(chat->GetConnectionState(), State::CONNECTED);
        events.clear();
        return t;
    }

    VorrelChat* chat = nullptr;
    FakeChatTransports fakes;
    std::vector<std::string> events;
};

// Fields are split at dots, but the last one takes the rest of the message, so "hi. all." arrives
// whole. A flag is true only when it is exactly "1": "01" gives player and no-mute. The mute time
// of 3000000000 does not fit a signed 32-bit integer. J.2 carries no member count, so 0 is
// reported.
TEST_F(VorrelChatTest, EachMessageFromTheServerRaisesItsEventWithItsFields) {
    const struct {
        const char* message;
        const char* event;  // "" for none
    } cases[] = {
        {"C.0.W.12.C.P1.M1.1.Kai.hi. all.", "line W 12 C P1 M1 admin Kai [hi. all.]"},
        {"C.0.W.3._.P2.M2.01.Mai.x", "line W 3 _ P2 M2 player Mai [x]"},
        {"C.0.W.3.E.P2.M3.0.Mai.", "line W 3 E P2 M3 player Mai []"},
        {"C.2.W.3.C.not in the channel. sorry", "line refused 2 W [not in the channel. sorry]"},
        {"J.0.12.W", "joined W 12"},
        {"J.2.W", "join refused 2 W 0"},
        {"L.0.W", "left W"},
        {"L.2.W", "leave refused 2 W"},
        {"W.rec1.3.Spam.1.3000000000.buy. gold", "warning rec1 3 Spam mute 3000000000 [buy. gold]"},
        {"W.rec2.1.Rude.01.5000.x", "warning rec2 1 Rude no-mute 5000 [x]"},
        {"M.P1.Kai", ""},
        {"Z.anything", ""},
        // Malformed: a code or a count that is no number, or too few fields.
        {"C.x.W.12.C.P1.M1.0.Kai.hi", ""},
        {"C.0.W.many.C.P1.M1.0.Kai.hi", ""},
        {"C.2.W.many.C.refused", ""},
        {"C.0.W.12.C.P1.M1", ""},
        {"J.0.lots.W", ""},
        {"J.0", ""},
        {"W.rec1.3.Spam.1.soon.text", ""},
        {"W.rec1.3.Spam", ""},
        {"A.yes", ""},
    };
    // A.yes is among the cases, so the connection must be up to begin with: the state check after
    // the loop then shows that a malformed answer neither authorises nor refuses.
    Connected();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        events.clear();
        fakes.last().Receive(c.message);
        // A message after it in the same frame is handled whatever became of the first.
        fakes.last().Receive("L.0.after");
        RunFrames(1);
        std::vector<std::string> expected;
        // An empty event string means that the message raises nothing, which leaves only the
        // follow-up's line in the list.
        if (*c.event) expected.push_back(c.event);
        expected.push_back("left after");
        EXPECT_EQ(events, expected);
    }
    EXPECT_EQ(chat->GetConnectionState(), State::CONNECTED);
}

// Only the last field, a chat's text or a report's reason, may hold dots. With channel "W.X" the
// message would read C.W.X._.shifted, which a reader splits into channel W, metadata X and text
// "_.shifted".
TEST_F(VorrelChatTest, MessagesGoOutInTheWireFormAndAFieldHoldingADotIsRefused) {
    FakeChatTransport& t = Connected();
    // Drops the token message that Connected sent, so the whole list can be compared below.
    t.sent.clear();
    EXPECT_TRUE(chat->JoinChannel("W"));
    EXPECT_TRUE(chat->LeaveChannel("W"));
    EXPECT_TRUE(chat->SendChat("W", "hello. world."));
    EXPECT_TRUE(chat->SendChat("W", "wave", "E"));
    // Metadata left out and metadata given as empty both go out as "_", so the field is never
    // blank on the wire.
    EXPECT_TRUE(chat->SendChat("W", "plain", ""));
    EXPECT_TRUE(chat->SendReport("M1", "Spam. Lots."));
    EXPECT_FALSE(chat->SendChat("W.X", "shifted"));
    EXPECT_FALSE(chat->SendChat("W", "shifted", "E.C"));
    EXPECT_FALSE(chat->SendReport("M.1", "Spam"));
    EXPECT_EQ(t.sent, (std::vector<std::string>{"J.W", "L.W", "C.W._.hello. world.", "C.W.E.wave", "C.W._.plain",
                                                "R.M1.Spam. Lots."}));
    // One warning for each of the three refused calls; the list above shows that none of them sent
    // anything.
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "holds a '.'"), 3);
}

// The wait for an answer is 4 s times 1.5 to the power of backOffCounter. It runs 4 s at counter
// 0, then 6 s at 1, and 9 s at 2, which doubles to 18 s while connecting. Each wait that runs out
// raises the counter, and each message received lowers it.
TEST_F(VorrelChatTest, ASilentServerIsPingedThenClosedAndTheNextAttemptWaitsLonger) {
    FakeChatTransport& first = Connected();
    chat->SendChat("W", "anyone?");
    // Sixteen frames of 0.25 s make exactly 4 s, which is not yet too long. The wait has to be
    // exceeded, so the ping goes out in the seventeenth frame.
    RunSeconds(4);
    EXPECT_EQ(first.SentStartingWith("T.PING"), 0);
    RunFrames(1);
    EXPECT_EQ(first.SentStartingWith("T.PING"), 1) << "just over 4 s without an answer";
    EXPECT_EQ(chat->GetConnectionState(), State::TESTING);
    EXPECT_EQ(chat->backOffCounter, 1);
    EXPECT_EQ(events, std::vector<std::string>{"state CONNECTED>TESTING now CONNECTED"}) << "raised before the change";
    // The counter is now 1, so the ping is given 4 x 1.5 = 6 s, and again the edge itself does not
    // count.
    RunSeconds(6);
    EXPECT_EQ(first.closes, 0);
    RunFrames(1);
    EXPECT_EQ(first.closes, 1) << "just over 6 s later the test has failed";
    // The transport was closed in the previous frame; the client reports the end of the connection
    // in this one.
    RunFrames(1);
    EXPECT_EQ(chat->backOffCounter, 2);
    EXPECT_EQ(chat->GetConnectionState(), State::DISCONNECTED);
    EXPECT_EQ(events.back(), "state TESTING>DISCONNECTED now DISCONNECTED");

    // The next attempt opens but is never answered: 4 x 1.5^2, doubled while connecting.
    fakes.openAtOnce = true;
    chat->Connect("tok");
    RunSeconds(17.5);
    EXPECT_EQ(fakes.last().closes, 0);
    EXPECT_EQ(chat->GetConnectionState(), State::CONNECTING);
    // Crosses 18 s, with spare frames for the close to be carried through, so that the Connect
    // inside Connected below finds the client ready for a new attempt.
    RunSeconds(1);
    EXPECT_EQ(fakes.last().closes, 1) << "18 s";
    EXPECT_EQ(chat->backOffCounter, 3);

    // Each message received lowers the counter by one.
    FakeChatTransport& again = Connected();
    EXPECT_EQ(chat->backOffCounter, 2) << "the auth answer";
    // Unlike the answers above, "Z" is a message the client has no use for, yet it lowers the
    // counter as well: anything received shows that the server is alive.
    again.Receive("T");
    again.Receive("Z");
    RunFrames(1);
    EXPECT_EQ(chat->backOffCounter, 0);
    again.Receive("T");
    RunFrames(1);
    EXPECT_EQ(chat->backOffCounter, 0) << "never below 0";
}

// Here nothing was sent, so no answer is due; the test starts from silence alone. The event for
// TESTING>CONNECTED is raised, like the one before it, while the old state still holds.
TEST_F(VorrelChatTest, AQuietConnectionIsTestedAndAnAnswerRestoresIt) {
    FakeChatTransport& t = Connected();
    // Stops one frame short of 8 s. In contrast to the wait for an answer, reaching the edge is
    // enough here.
    RunSeconds(7.75);
    EXPECT_EQ(t.SentStartingWith("T.PING"), 0);
    RunFrames(1);
    EXPECT_EQ(t.SentStartingWith("T.PING"), 1) << "8 s after the last message received";
    t.Receive("T.PONG");
    RunFrames(1);
    EXPECT_EQ(chat->GetConnectionState(), State::CONNECTED);
    EXPECT_EQ(events, (std::vector<std::string>{"state CONNECTED>TESTING now CONNECTED",
                                                "state TESTING>CONNECTED now TESTING"}))
        << "both raised before their change";
    events.clear();
    t.Receive("T.PONG");
    RunFrames(1);
    EXPECT_TRUE(events.empty()) << "a pong while connected changes nothing";
}

// Walks one client through its states in order, each part starting from the state the last one
// left, so the steps cannot be rearranged.
TEST_F(VorrelChatTest, WhatEachStateAllows) {
    // Unconnected: nothing goes out, each refusal is a warning.
    EXPECT_FALSE(chat->JoinChannel("W"));
    EXPECT_FALSE(chat->SendChat("W", "hi"));
    EXPECT_FALSE(chat->SendReport("M1", "Spam"));
    EXPECT_FALSE(chat->LeaveChannel("W"));
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "while connection state was UNINITIALISED"), 4);

    // Holds the transport unopened, which keeps the client in CONNECTING for the calls that
    // follow.
    fakes.openAtOnce = false;
    chat->Connect("tok");
    EXPECT_EQ(events, std::vector<std::string>{"state UNINITIALISED>CONNECTING now UNINITIALISED"});
    chat->Connect("tok");
    EXPECT_EQ(fakes.made.size(), 1u) << "a second Connect while connecting changes nothing";
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "connection state is already CONNECTING"));
    EXPECT_FALSE(chat->SendChat("W", "too early"));

    // An authorisation before the opening only keeps the token, which the opening sends.
    chat->Authorise("newer");
    RunFrames(2);
    EXPECT_TRUE(fakes.last().sent.empty());
    fakes.last().Open();
    RunFrames(1);
    EXPECT_EQ(fakes.last().sent, std::vector<std::string>{"A.newer"});
    fakes.last().Receive("A.0");
    RunFrames(1);
    EXPECT_EQ(chat->GetConnectionState(), State::CONNECTED);

    // A resume without a pause does nothing; after one, a connected client tests once.
    events.clear();
    chat->OnApplicationPause(false);
    EXPECT_TRUE(events.empty());
    chat->OnApplicationPause(true);
    chat->OnApplicationPause(false);
    EXPECT_EQ(fakes.last().SentStartingWith("T.PING"), 1);
    EXPECT_EQ(chat->GetConnectionState(), State::TESTING);
    // Resumed while testing: taken as dropped, the transport kept; a pong then restores it.
    chat->OnApplicationPause(false);
    EXPECT_EQ(chat->GetConnectionState(), State::DISCONNECTED);
    EXPECT_EQ(events.back(), "state TESTING>DISCONNECTED now DISCONNECTED") << "raised after the change";
    fakes.last().Receive("T");
    RunFrames(1);
    EXPECT_EQ(events.back(), "state DISCONNECTED>CONNECTED now DISCONNECTED");
    EXPECT_EQ(chat->GetConnectionState(), State::CONNECTED);

    // Quitting closes the connection, and no new one opens.
    platform::Quit::Request();
    // Two frames, one for the client to notice the quit and close, one for the close to finish.
    RunFrames(2);
    EXPECT_EQ(fakes.last().closes, 1);
    EXPECT_EQ(chat->GetConnectionState(), State::DISCONNECTED);
    chat->Connect("tok");
    EXPECT_EQ(fakes.made.size(), 1u);
    EXPECT_EQ(chat->GetConnectionState(), State::DISCONNECTED);
}

// The refusal itself sets the state, so the later close event has DISCONNECTED on both sides. A
// listener that waits for a change of state would miss it; the event has to be taken as the
// signal.
TEST_F(VorrelChatTest, ARefusedTokenClosesTheConnection) {
    FakeChatTransport& t = Connected();
    chat->Authorise("stale");
    t.Receive("A.4");
    RunFrames(2);
    EXPECT_EQ(t.closes, 1);
    EXPECT_EQ(chat->GetConnectionState(), State::DISCONNECTED);
    // The refusal has already made it DISCONNECTED; the close's event says it is over.
    EXPECT_EQ(events, (std::vector<std::string>{"refused 4", "state DISCONNECTED>DISCONNECTED now DISCONNECTED"}));
    // An unknown code is a refusal too.
    FakeChatTransport& next = Connected();
    next.Receive("A.9");
    RunFrames(2);
    EXPECT_EQ(next.closes, 1);
    EXPECT_EQ(events.front(), "refused 9");
}

TEST_F(VorrelChatTest, AnOlderAttemptThatOpensLateIsIgnored) {
    fakes.openAtOnce = false;
    chat->Connect("first");
    // With the counter at 0 an opening gets 4 s doubled, so 8 s. The frame at 8.25 s is the first
    // beyond it, and 8.5 s leaves one more for the close.
    RunSeconds(8.5);
    ASSERT_EQ(chat->GetConnectionState(), State::DISCONNECTED) << "the opening timed out";
    FakeChatTransport& late = fakes.last();
    chat->Connect("second");
    ASSERT_EQ(fakes.made.size(), 2u);
    late.Open();
    // The late opening must not send the old token, nor make the new transport send its own before
    // it has opened.
    RunFrames(2);
    EXPECT_TRUE(late.sent.empty());
    EXPECT_TRUE(fakes.last().sent.empty());
    fakes.last().Open();
    RunFrames(1);
    EXPECT_EQ(fakes.last().sent, std::vector<std::string>{"A.second"});
}

TEST_F(VorrelChatTest, ACloseThatNeverFinishesAndATransportThatCannotBeMadeStillEndDisconnected) {
    fakes.closeAtOnce = false;
    Connected();
    chat->Disconnect();
    EXPECT_EQ(chat->GetConnectionState(), State::DISCONNECTED);
    EXPECT_TRUE(events.empty()) << "the event waits for the close";
    // The state changes at once on Disconnect, but the event is held until the close finishes or
    // this wait runs out. It still names CONNECTED as the previous state, so the client remembers
    // what it left.
    RunSeconds(VorrelChat::CLOSE_WAIT_SECONDS + 0.5);
    EXPECT_EQ(events, std::vector<std::string>{"state CONNECTED>DISCONNECTED now DISCONNECTED"});

    events.clear();
    // A factory that throws stands for a connection that cannot even begin. Connect must catch the
    // exception, log its text and fall back to DISCONNECTED, not let it reach the caller.
    chat->createTransport = [](const std::string&) -> std::shared_ptr<ChatTransport> {
        throw std::runtime_error("no sockets left");
    };
    chat->Connect("tok");
    EXPECT_EQ(chat->GetConnectionState(), State::DISCONNECTED);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "no sockets left"));
    // Far longer than needed, so that a second, unwanted event would show up in the list too.
    RunSeconds(20);
    EXPECT_EQ(events, (std::vector<std::string>{"state DISCONNECTED>CONNECTING now DISCONNECTED",
                                                "state CONNECTING>DISCONNECTED now DISCONNECTED"}))
        << "its event comes, so that whoever listens can try again";
}

}  // namespace
