// The game's own chat server, spoken to as the chat client speaks: who may authorise and join, the
// sender taken from the token and never from the client, the rules that refuse a line, warnings
// pushed and kept, reports kept, and lines sent to every member.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ChatServer.h"
#include "platform/ChatTokens.h"
#include "platform/ChatWire.h"
#include "platform/WebSocketClient.h"

namespace {

using namespace std::chrono_literals;
using platform::ChatMember;
using platform::ChatServer;
using platform::ChatTokenRegistry;
using platform::WebSocketClient;

// One player's connection, as a test drives it.
class Peer {
public:
    // Blocks until the open callback has delivered its result, so a constructed peer can be used
    // at once. The callback reports an error text, and an empty one means the connection is open.
    explicit Peer(const ChatServer& server) {
        std::promise<std::string> done;
        auto opened = done.get_future();
        ws_.Open("ws://" + server.Domain() + "/", [&done](const std::string& error) { done.set_value(error); });
        EXPECT_EQ(opened.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(opened.get(), "");
    }
    // An empty string from SendText means success, so a failed write fails the test here instead
    // of showing up later as a missing answer.
    void Send(const std::string& message) { EXPECT_EQ(ws_.SendText(message), ""); }
    // Sends without expecting the write to finish: the server may close while it is under way.
    void Push(const std::string& message) { ws_.SendText(message); }
    // The next message from the server; none when nothing came within the bound.
    std::optional<std::string> Next() {
        // Receive blocks, so it runs on a thread of its own and the wait for it can be bounded. A
        // receive error and a timeout both come back as an empty optional.
        auto received = std::async(std::launch::async, [this] {
            WebSocketClient::Message m;
            const std::string error = ws_.Receive(m);
            return error.empty() ? std::optional<std::string>(m.data) : std::nullopt;
        });
        // The abort is there to make the blocked Receive return; without it the get below would
        // wait for as long as nothing arrives.
        if (received.wait_for(10s) != std::future_status::ready) ws_.Abort();
        return received.get();
    }
    // Sends the message and returns the first answer.
    std::optional<std::string> Ask(const std::string& message) {
        // Takes whatever message comes next, not one matched to the request. Lines or warnings
        // already pushed to this peer must be read first, or they are taken for the answer.
        Send(message);
        return Next();
    }
    bool IsOpen() const { return ws_.state() == WebSocketClient::State::OPEN; }

private:
    WebSocketClient ws_;
};

// The registry and the server read the same hand-moved clock, so token expiry, the wait between
// lines and mutes all follow nowMs and no test has to sleep through them.
class ChatServerTest : public ::testing::Test {
protected:
    ChatServerTest() {
        registry = std::make_shared<ChatTokenRegistry>([this] { return nowMs.load(); });
        ChatServer::Options options;
        options.nowMs = [this] { return nowMs.load(); };
        server = std::make_unique<ChatServer>(registry, options);
    }

    std::string Token(const std::string& account, const std::string& name, double basePower = 5) {
        ChatMember member;
        member.accountId = account;
        member.name = name;
        member.basePower = basePower;
        // A token lasts 3600 seconds by the test clock. If none is issued the result is an empty
        // string, which the server answers with A.3.
        return registry->Issue(member, {}, 3600).value_or("");
    }
    // A peer that has authorised with a fresh token for the account and joined the world.
    std::unique_ptr<Peer> Member(const std::string& account, const std::string& name, double basePower = 5) {
        auto peer = std::make_unique<Peer>(*server);
        EXPECT_EQ(peer->Ask("A." + Token(account, name, basePower)), std::optional<std::string>("A.0"));
        const std::optional<std::string> joined = peer->Ask("J.W");
        EXPECT_TRUE(joined && joined->rfind("J.0.", 0) == 0) << joined.value_or("nothing");
        return peer;
    }
    // The fields of a delivered line, split as the client splits it.
    static std::vector<std::string> LineFields(const std::string& message) {
        // Split in two steps, as the text comes last and may hold dots.
        // "C.0.W.2.C.ACC1.id.0.Kai.hello. all." gives five head fields and a remainder, and the
        // remainder gives ACC1, id, 0, Kai and "hello. all.", ten fields in all.
        std::vector<std::string> head = platform::ChatWire::Tokenise(message, 6);
        std::vector<std::string> rest = platform::ChatWire::Tokenise(head.back(), 5);
        head.pop_back();
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    }

    // The server's thread reads the clock while the test moves it between messages.
    std::atomic<std::int64_t> nowMs{1'700'000'000'000};
    // Guards what the recorders collect on the server's thread.
    std::mutex mutex;
    std::shared_ptr<ChatTokenRegistry> registry;
    // Declared after the clock, the mutex and the registry, so it is destroyed before them; its
    // thread still uses them while it runs.
    std::unique_ptr<ChatServer> server;
};

TEST_F(ChatServerTest, TheTokenDecidesTheAuthorisation) {
    ASSERT_TRUE(server->ok()) << server->error();
    // Issued before the clock moves. The last case moves it by 3,600,000 ms, exactly the token's
    // life, and the token is already refused at that instant. That case has to stay last, since
    // the clock is not put back.
    const std::string expiring = Token("ACC1", "Kai");
    struct Case {
        std::string token;
        std::int64_t later;
        const char* answer;
    } cases[] = {
        {"", 0, "A.3"},
        {"not-issued", 0, "A.2"},
        {Token("ACC2", "Mai"), 0, "A.0"},
        {expiring, 3600 * 1000, "A.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        nowMs += c.later;
        Peer peer(*server);
        EXPECT_EQ(peer.Ask("A." + c.token), std::optional<std::string>(c.answer));
    }
}

TEST_F(ChatServerTest, JoiningNeedsTheAuthorisationAndAListedChannel) {
    Peer peer(*server);
    EXPECT_EQ(peer.Ask("J.W"), std::optional<std::string>("J.2.W")) << "not authorised yet";
    EXPECT_EQ(peer.Ask("A." + Token("ACC1", "Kai")), std::optional<std::string>("A.0"));
    EXPECT_EQ(peer.Ask("J.X"), std::optional<std::string>("J.2.")) << "a channel nobody lists is not echoed";
    EXPECT_EQ(peer.Ask("J.W"), std::optional<std::string>("J.0.1.W"));
    EXPECT_EQ(peer.Ask("J.W"), std::optional<std::string>("J.3.W"));
    // Mai stays in the world while the first peer leaves it twice: the first leave succeeds with
    // 0, the second is refused with 2.
    auto other = Member("ACC2", "Mai");
    EXPECT_EQ(peer.Ask("L.W"), std::optional<std::string>("L.0.W"));
    EXPECT_EQ(peer.Ask("L.W"), std::optional<std::string>("L.2.W"));
    EXPECT_EQ(peer.Ask("T.PING"), std::optional<std::string>("T.PONG"));
    peer.Send("M.ignored");
    EXPECT_EQ(peer.Ask("T.PING"), std::optional<std::string>("T.PONG")) << "nothing answers M; the next answer is a ping's";
}

TEST_F(ChatServerTest, ALineGoesToEveryMemberUnderTheTokensNameWithDotsAndMarkupMadeHarmless) {
    auto kai = Member("ACC1", "Kai");
    auto odd = Member("ACC2", "Dr.<b>Odd</b>");
    kai->Send("C.W.C.hello. all.");
    // The sender gets its own line back as well. Both copies must be read here, or Kai's next read
    // below would return this line and not the emote.
    for (Peer* peer : {kai.get(), odd.get()}) {
        const std::optional<std::string> line = peer->Next();
        ASSERT_TRUE(line);
        const std::vector<std::string> f = LineFields(*line);
        ASSERT_EQ(f.size(), 10u) << *line;
        EXPECT_EQ(f[1], "0");
        EXPECT_EQ(f[2], "W");
        EXPECT_EQ(f[3], "2") << "members";
        EXPECT_EQ(f[4], "C");
        EXPECT_EQ(f[5], "ACC1") << "the sender is the token's account";
        EXPECT_FALSE(f[6].empty()) << "a message id";
        EXPECT_EQ(f[7], "0");
        EXPECT_EQ(f[8], "Kai");
        EXPECT_EQ(f[9], "hello. all.") << "the text keeps its dots";
    }
    // The clock has not moved since Kai's line, so the wait between lines is kept for each sender
    // and not for the channel.
    odd->Send("C.W.E.waves");
    const std::optional<std::string> emote = kai->Next();
    ASSERT_TRUE(emote);
    const std::vector<std::string> f = LineFields(*emote);
    EXPECT_EQ(f[4], "E");
    EXPECT_EQ(f[5], "ACC2");
    // The name stands just before the text, so a dot left in it would shift part of the name into
    // the text when the client splits the line.
    EXPECT_EQ(f[8], ChatServer::SafeName("Dr.<b>Odd</b>"));
    EXPECT_EQ(f[8].find_first_of(".<>"), std::string::npos) << f[8];
    EXPECT_EQ(f[9], "waves");
}

TEST_F(ChatServerTest, TheRulesRefuseALine) {
    auto kai = Member("ACC1", "Kai");
    auto weak = Member("ACC2", "Mai", 1.5);
    auto nameless = Member("ACC3", "");
    Peer outsider(*server);
    EXPECT_EQ(outsider.Ask("A." + Token("ACC4", "Lou")), std::optional<std::string>("A.0"));

    // The second field of an answer is its result code: 0 for a line that went out, anything else
    // for a refusal.
    const auto code = [](const std::optional<std::string>& answer) {
        return answer ? platform::ChatWire::Tokenise(*answer, 6)[1] : std::string("nothing");
    };
    // The other peers' refusals are read before Kai's first accepted line, because that line is
    // delivered to each member and would then be the next thing they receive.
    EXPECT_EQ(code(outsider.Ask("C.W.C.hi")), "2") << "not in the channel";
    EXPECT_EQ(code(weak->Ask("C.W.C.hi")), "1") << "below base power 2";
    EXPECT_EQ(code(nameless->Ask("C.W.C.hi")), "1") << "no character yet";
    EXPECT_EQ(code(kai->Ask("C.W.X.hi")), "1") << "an unknown kind of line";
    EXPECT_EQ(code(kai->Ask("C.W.C.   ")), "1") << "blank";
    // Each step adds one character of two UTF-8 bytes, so the limit is shown to count characters:
    // 300 of them in 600 bytes pass, and one more letter is refused.
    std::string longest;
    for (int i = 0; i < 300; ++i) longest += "\xC3\xA9";
    EXPECT_EQ(code(kai->Ask("C.W.C." + longest + "e")), "1") << "301 characters";
    // Refused lines did not count: this one goes.
    EXPECT_EQ(code(kai->Ask("C.W.C." + longest)), "0") << "300 characters, in 600 bytes";
    // One millisecond short of the 6000 the rule asks for. The refused try does not restart the
    // wait, or the line sent 1 ms later would be refused too.
    nowMs += 5999;
    EXPECT_EQ(code(kai->Ask("C.W.C.again")), "1") << "within 6 s of the last line";
    nowMs += 1;
    EXPECT_EQ(code(kai->Ask("C.W.C.again")), "0");
}

TEST_F(ChatServerTest, ALineThatBreaksTheRulesIsPushedAWarningAndKeptAndEnoughPointsMute) {
    std::vector<platform::ChatWarningRecord> kept;
    ChatTokenRegistry::Recorder recorder;
    recorder.warning = [this, &kept](const std::string& account, const platform::ChatWarningRecord& w) {
        // The recorder runs on the server's thread while the test reads the same vector, so both
        // sides take the mutex.
        std::lock_guard lock(mutex);
        EXPECT_EQ(account, "ACC1");
        kept.push_back(w);
    };
    registry->SetRecorder(recorder);
    auto kai = Member("ACC1", "Kai");

    kai->Send("C.W.C.Buy gold. Cheap.");
    const std::optional<std::string> first = kai->Next();
    ASSERT_TRUE(first);
    // Seven fields at most, so the last one keeps the dots of the offending text.
    std::vector<std::string> w = platform::ChatWire::Tokenise(*first, 7);
    ASSERT_EQ(w.size(), 7u) << *first;
    EXPECT_EQ(w[0], "W") << "the warning comes before the answer";
    EXPECT_EQ(w[2], "1");
    EXPECT_EQ(w[3], "Spamming or advertising");
    EXPECT_EQ(w[4], "0") << "one point mutes nobody";
    EXPECT_EQ(w[6], "Buy gold. Cheap.");
    const std::optional<std::string> refusal = kai->Next();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(platform::ChatWire::Tokenise(*refusal, 6)[1], "1");

    kai->Send("C.W.C.you noob");
    w = platform::ChatWire::Tokenise(kai->Next().value_or(""), 7);
    ASSERT_EQ(w.size(), 7u);
    EXPECT_EQ(w[2], "2");
    EXPECT_EQ(w[4], "1") << "two points mute";
    EXPECT_EQ(w[5], "300000");
    // Reads the refusal that follows the warning, so that the next Ask gets its own answer.
    kai->Next();
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(kept.size(), 2u);
        // The record holds the moment the mute ends, not its length: 1,700,000,000,000 + 300,000 =
        // 1,700,000,300,000, as the clock has stood still.
        EXPECT_EQ(kept[1].muteEndMs, nowMs + 300000);
    }
    EXPECT_EQ(registry->StandingOf("ACC1").warningPoints, 2);

    const std::optional<std::string> muted = kai->Ask("C.W.C.sorry");
    ASSERT_TRUE(muted);
    EXPECT_NE(muted->find("muted for 300 more seconds"), std::string::npos) << *muted;
    // A new token carries the standing the registry already holds.
    auto again = Member("ACC1", "Kai");
    // Moves the clock to the very millisecond at which the mute ends, which already counts as
    // over.
    nowMs += 300000;
    EXPECT_EQ(platform::ChatWire::Tokenise(again->Ask("C.W.C.sorry").value_or(""), 6)[1], "0") << "the mute is over";
}

TEST_F(ChatServerTest, AReportIsKeptWithTheLineItNamesAndAnsweredWithNothing) {
    std::vector<platform::ChatReport> reports;
    ChatTokenRegistry::Recorder recorder;
    recorder.report = [this, &reports](const platform::ChatReport& r) {
        std::lock_guard lock(mutex);
        reports.push_back(r);
    };
    registry->SetRecorder(recorder);
    auto kai = Member("ACC1", "Kai");
    auto mai = Member("ACC2", "Mai");
    kai->Send("C.W.C.rude words");
    const std::vector<std::string> line = LineFields(mai->Next().value_or(""));
    ASSERT_EQ(line.size(), 10u);
    kai->Next();
    mai->Send("R." + line[6] + ".Harassment. Really.");
    mai->Send("R.unknown-id.Spam");
    // Messages of one connection are handled in order, so the pong also shows that both reports
    // have reached the recorder before they are counted.
    EXPECT_EQ(mai->Ask("T.PING"), std::optional<std::string>("T.PONG")) << "a report has no answer";
    std::lock_guard lock(mutex);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].reporterId, "ACC2");
    EXPECT_EQ(reports[0].messageId, line[6]);
    // The reporter sent only an id and a reason; the account and the text come from what the
    // server remembers of the line.
    EXPECT_EQ(reports[0].reportedId, "ACC1");
    EXPECT_EQ(reports[0].messageText, "rude words");
    EXPECT_EQ(reports[0].reason, "Harassment. Really.");
    EXPECT_EQ(reports[1].reportedId, "") << "a line the server no longer knows is still reported";
}

TEST_F(ChatServerTest, AMessageOverTheLimitClosesOnlyThatConnection) {
    auto kai = Member("ACC1", "Kai");
    auto mai = Member("ACC2", "Mai");
    // 65,536 characters and the six of the prefix make 65,542 bytes. Push is used because the
    // server may close before the write is done.
    kai->Push("C.W.C." + std::string(64 * 1024, 'x'));
    EXPECT_FALSE(kai->Next().has_value());
    EXPECT_FALSE(kai->IsOpen());
    EXPECT_EQ(mai->Ask("T.PING"), std::optional<std::string>("T.PONG"));
}

}  // namespace
