// The websocket client opens plain connections to this machine only: the chat's token and lines
// never go in the clear to another host, and no name server is asked about one.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "platform/WebSocketClient.h"
#include "tests/support/ScriptedWebSocketServer.h"

namespace {

using namespace std::chrono_literals;
using platform::WebSocketClient;

// The outcome of opening the address: "" once open, else why not.
std::string OpenOutcome(WebSocketClient& client, const std::string& url) {
    // Open reports through its callback, so the promise turns that report into something the test
    // can wait on. "no outcome" is a non-empty text and so counts as a failed opening in the tests
    // that compare with "".
    std::promise<std::string> done;
    std::future<std::string> outcome = done.get_future();
    client.Open(url, [&done](const std::string& error) { done.set_value(error); });
    if (outcome.wait_for(10s) != std::future_status::ready) return "no outcome";
    return outcome.get();
}

TEST(WebSocketClient, OnlyThisMachineIsOpenedInTheClear) {
    testsupport::ScriptedWebSocketServer server;
    const std::string port = std::to_string(server.port());
    // The rows that expect false name another host, another scheme or no scheme. Two of them use
    // the live server's own host and port with wss or http, so a refusal there comes from the
    // scheme and not from a dead address.
    struct Case {
        std::string url;
        bool opens;
    } cases[] = {
        {"ws://127.0.0.1:" + port + "/", true},
        {"ws://localhost:" + port, true},
        {"ws://10.0.0.7:" + port + "/", false},
        {"ws://chat.dojo.example/", false},
        {"wss://127.0.0.1:" + port + "/", false},
        {"http://127.0.0.1:" + port + "/", false},
        {"127.0.0.1:" + port, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A new client for each row, so the state read below comes from this opening alone.
        WebSocketClient client;
        const std::string outcome = OpenOutcome(client, c.url);
        EXPECT_EQ(outcome.empty(), c.opens) << outcome;
        EXPECT_EQ(client.state(), c.opens ? WebSocketClient::State::OPEN : WebSocketClient::State::ABORTED);
    }
    // The 2 is the number of rows above that expect true, and must follow the table.
    EXPECT_TRUE(server.WaitForConnections(2)) << "both loopback openings reached the server";
}

TEST(WebSocketClient, AClosedPortFailsTheOpening) {
    std::uint16_t port = 0;
    {
        // The server goes at the end of this block, which leaves a port number that was just in
        // use and where nothing listens now.
        testsupport::ScriptedWebSocketServer gone;
        port = gone.port();
    }
    WebSocketClient client;
    EXPECT_NE(OpenOutcome(client, "ws://127.0.0.1:" + std::to_string(port) + "/"), "");
    EXPECT_EQ(client.state(), WebSocketClient::State::ABORTED);
}

TEST(WebSocketClient, ACloseThatIsNeverAnsweredDropsTheConnectionWithinItsBound) {
    testsupport::ScriptedWebSocketServer server;
    // Silence still lets the opening through, as the ASSERT below needs; what goes unanswered is
    // the close.
    server.GoSilent();
    WebSocketClient::Options options;
    // Far below the 10 s wait on the future, so the close ends by this bound and not by the test's
    // patience.
    options.closeTimeoutSeconds = 0.2;
    WebSocketClient client(options);
    ASSERT_EQ(OpenOutcome(client, server.url()), "");
    std::promise<std::string> done;
    std::future<std::string> closed = done.get_future();
    client.Close(1000, "", [&done](const std::string& error) { done.set_value(error); });
    ASSERT_EQ(closed.wait_for(10s), std::future_status::ready);
    EXPECT_NE(closed.get(), "") << "the handshake never finished";
    EXPECT_EQ(client.state(), WebSocketClient::State::ABORTED);
    WebSocketClient::Message message;
    EXPECT_NE(client.Receive(message), "") << "nothing more comes in";
    EXPECT_NE(client.SendText("T.PING"), "") << "nothing more goes out";
}

}  // namespace
