// The chat's transport against a websocket server on this machine: whole messages in, whole
// messages out in order, nothing but text delivered, and both threads gone once the transport is
// closed or dropped, also when the server has gone silent.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "social/SocketClient.h"
#include "tests/support/ScriptedWebSocketServer.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ScriptedWebSocketServer;

// Polls until the condition holds or the bound passes; the outcome is what the test checks.
bool Eventually(const std::function<bool()>& condition, std::chrono::seconds bound = 10s) {
    // The condition is tested before the clock, so it runs at least once even with a bound of
    // zero. The steady clock keeps the bound right when the system time is changed during a run.
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Waits with a bound first, so a task that hangs fails the test instead of blocking it, and then
// calls get, which rethrows whatever the task failed with. The return type has to be void because
// ASSERT_ leaves the function with a plain return.
void Finish(const ChatTransport::Task& task) {
    ASSERT_EQ(task.wait_for(10s), std::future_status::ready);
    task.get();
}

class SocketClientTest : public ::testing::Test {
protected:
    void Open(SocketClient& transport) {
        Finish(transport.Connect());
        ASSERT_TRUE(server.WaitForConnections(1));
        ASSERT_TRUE(transport.IsConnectionOpen());
    }
    // As a member of the fixture the server outlives the transport, which is a local of the test
    // body and so goes first.
    ScriptedWebSocketServer server;
};

TEST_F(SocketClientTest, AFragmentedMessageWithASplitCharacterArrivesOnceAndWhole) {
    SocketClient transport(server.url());
    Open(transport);
    // 10,000 bytes: "é" (two bytes) straddles the first two frames.
    std::string big(4095, 'a');
    // The two bytes land at offsets 4095 and 4096. The first frame holds 4096 bytes and ends in
    // C3, the second starts with A9 and holds 3000, and the third holds the remaining 2904. A
    // check of the text frame by frame would refuse the first one.
    big += "\xC3\xA9";
    big += std::string(10000 - big.size(), 'b');
    server.SendFragments({big.substr(0, 4096), big.substr(4096, 3000), big.substr(7096)});
    server.SendText("after");
    // Waiting for a count of two before taking anything out shows that the three frames became one
    // entry, with "after" as the other.
    ASSERT_TRUE(Eventually([&] { return transport.receiveQueue().Count() == 2; }));
    EXPECT_EQ(transport.receiveQueue().TryDequeue(), big);
    EXPECT_EQ(transport.receiveQueue().TryDequeue(), std::optional<std::string>("after"));
    EXPECT_TRUE(transport.receiveQueue().IsEmpty());
}

TEST_F(SocketClientTest, EmptyAndBinaryMessagesAreNotDelivered) {
    SocketClient transport(server.url());
    Open(transport);
    server.SendText("");
    // The space after \x02 ends the hex escape, which would otherwise swallow the b of "binary".
    server.SendBinary("\x01\x02 binary");
    // This one is the marker: it is sent last on the same connection, so once it is queued the two
    // before it have been dealt with. Had either been delivered, it would come out of the queue
    // first.
    server.SendText("T.PONG");
    ASSERT_TRUE(Eventually([&] { return !transport.receiveQueue().IsEmpty(); }));
    EXPECT_EQ(transport.receiveQueue().TryDequeue(), std::optional<std::string>("T.PONG"));
    EXPECT_TRUE(transport.receiveQueue().IsEmpty());
}

TEST_F(SocketClientTest, MessagesSentInOneGoArriveSeparatelyAndInOrder) {
    SocketClient transport(server.url());
    Open(transport);
    std::vector<std::string> sent;
    // Odd lines end in dots and even ones do not, so neighbours differ in length and a wrong
    // boundary between two messages would show.
    for (int i = 0; i < 20; ++i) sent.push_back("C.W.C.line " + std::to_string(i) + (i % 2 ? "..." : ""));
    for (const std::string& m : sent) transport.Send(m);
    ASSERT_TRUE(server.WaitForReceived(sent.size()));
    EXPECT_EQ(server.Received(), sent);
}

TEST_F(SocketClientTest, AMessageQueuedBeforeTheOpeningGoesOutOnceItIsOpen) {
    SocketClient transport(server.url());
    transport.Send("J.W");
    Open(transport);
    ASSERT_TRUE(server.WaitForReceived(1));
    EXPECT_EQ(server.Received(), std::vector<std::string>{"J.W"});
}

TEST_F(SocketClientTest, TheAuthorisationIsLoggedWithoutItsToken) {
    engine::LogCapture log;
    SocketClient transport(server.url());
    transport.SetEnableLogging(true);
    Open(transport);
    transport.Send("A.secret-token.with-dots");
    ASSERT_TRUE(server.WaitForReceived(1));
    EXPECT_EQ(server.Received()[0], "A.secret-token.with-dots") << "the server gets it whole";
    // 24 is the length of the whole message: 2 for "A.", 12 for "secret-token", 1 for the dot and
    // 9 for "with-dots". The log gives the size in place of the text.
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "VorrelChat WebSocket: Message to queue for send: 24"));
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
}

TEST_F(SocketClientTest, AMessageOverTheLimitClosesTheConnection) {
    engine::LogCapture log;
    SocketClient transport(server.url());
    Open(transport);
    // 65537 bytes, the smallest size over the limit of 65536.
    server.SendText(std::string(64 * 1024 + 1, 'x'));
    server.SendText("never read");
    ASSERT_TRUE(server.WaitForOpenConnections(0));
    // The emptiness check has to wait for this: until the producer is done, a late message could
    // still be added to the queue.
    ASSERT_TRUE(Eventually([&] { return transport.receiveQueue().IsProducerDone(); }));
    EXPECT_TRUE(transport.receiveQueue().IsEmpty());
    EXPECT_FALSE(transport.IsConnectionOpen());
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "over 65536 bytes"));
}

// How a transport ends, and whether the server is still answering then.
struct Ending {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    bool silentServer;
    // True ends the connection through CloseConnection before the object goes; false leaves all of
    // the ending to the destructor.
    bool closeFirst;
};

class SocketClientEnding : public SocketClientTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(SocketClientEnding, BothLoopsEnd) {
    const Ending& e = GetParam();
    // Silence begins before the connection is made, yet Open must still succeed, so a silent
    // server has to go on completing the opening handshake.
    if (e.silentServer) server.GoSilent();
    platform::WebSocketClient::Options options;
    // A silent server never answers the closing frame: a short bound keeps the test short.
    options.closeTimeoutSeconds = 0.3;
    auto transport = std::make_shared<SocketClient>(server.url(), options);
    Open(*transport);
    EXPECT_EQ(transport->RunningLoops(), 2);
    if (e.closeFirst) {
        const ChatTransport::Task closed = transport->CloseConnection();
        ASSERT_EQ(closed.wait_for(10s), std::future_status::ready);
        // A ready task tells only that the close has ended. Its failure is stored and comes out of
        // get.
        if (e.silentServer) {
            EXPECT_THROW(closed.get(), std::runtime_error) << "the handshake never finished";
        }
        // Polled, because the loops end on their own threads and may do so a moment after the
        // close task is ready.
        ASSERT_TRUE(Eventually([&] { return transport->RunningLoops() == 0; }));
        transport->Send("after the close");
        EXPECT_EQ(transport->sendQueue().Count(), 1u) << "only queued";
    }
    // Dropping it joins whatever still runs (a silent server never reads that the socket went).
    transport.reset();
    if (!e.silentServer) {
        EXPECT_TRUE(server.WaitForOpenConnections(0));
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, SocketClientEnding,
                         ::testing::Values(Ending{"Closed", false, true}, Ending{"ClosedOnASilentServer", true, true},
                                           Ending{"Dropped", false, false}, Ending{"DroppedOnASilentServer", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
