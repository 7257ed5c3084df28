// The chat server runs inside the game: hostile peers of the backend's own chat server (one that
// never reads, silent ones, a report flood, more connections than it keeps, no descriptor left to
// accept with) are closed or turned away, and the game's saves and calls go on meanwhile.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ChatServer.h"
#include "platform/ChatWire.h"
#include "platform/Files.h"
#include "platform/LocalBackend.h"
#include "platform/WebSocketClient.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using platform::ChatServer;
using platform::LocalBackend;

// A websocket peer written by hand, so that it can do what no well-made client does: it opens
// with a small receive buffer, sends masked text frames and reads nothing after the handshake.
class RawPeer {
public:
    explicit RawPeer(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawPeer() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    // The opening handshake; its answer is the last thing this peer reads.
    bool Handshake() {
        const std::string request =
            "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        if (!connected_ || !Write(request)) return false;
        std::string answer;
        char c = 0;
        while (answer.find("\r\n\r\n") == std::string::npos && ::recv(fd_, &c, 1, 0) == 1) answer += c;
        return answer.rfind("HTTP/1.1 101", 0) == 0;
    }
    // One masked text frame.
    bool SendText(const std::string& text) {
        std::string frame(1, '\x81');
        if (text.size() < 126) {
            frame += static_cast<char>(0x80 | text.size());
        } else {
            frame += static_cast<char>(0x80 | 126);
            frame += static_cast<char>(text.size() >> 8);
            frame += static_cast<char>(text.size() & 0xff);
        }
        const char mask[4] = {1, 2, 3, 4};
        frame.append(mask, 4);
        for (std::size_t i = 0; i < text.size(); ++i) frame += static_cast<char>(text[i] ^ mask[i % 4]);
        return Write(frame);
    }

private:
    bool Write(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    int fd_ = -1;
    bool connected_ = false;
};

// A well-made client, with a receive always under way (so it answers the server's pings).
class Reader {
public:
    explicit Reader(const std::string& domain) {
        std::promise<std::string> done;
        auto opened = done.get_future();
        ws_.Open("ws://" + domain + "/", [&done](const std::string& error) { done.set_value(error); });
        EXPECT_EQ(opened.wait_for(10s), std::future_status::ready);
        opened_ = opened.get().empty();
        EXPECT_TRUE(opened_);
    }
    bool opened() const { return opened_; }
    std::optional<std::string> Ask(const std::string& message) {
        if (!ws_.SendText(message).empty()) return std::nullopt;
        return Next();
    }
    std::optional<std::string> Next() {
        auto received = std::async(std::launch::async, [this] {
            platform::WebSocketClient::Message m;
            return ws_.Receive(m).empty() ? std::optional<std::string>(m.data) : std::nullopt;
        });
        if (received.wait_for(10s) != std::future_status::ready) ws_.Abort();
        return received.get();
    }
    void Send(const std::string& message) { ws_.SendText(message); }
    bool IsOpen() const { return ws_.state() == platform::WebSocketClient::State::OPEN; }

private:
    platform::WebSocketClient ws_;
    bool opened_ = false;
};

class ChatServerLimitsTest : public testsupport::SceneTest {
protected:
    ChatServerLimitsTest() : backend(std::make_unique<LocalBackend>((folder / "backend.sqlite3").string())) {}

    void Serve(ChatServer::Options options) {
        options.nowMs = [this] { return nowMs.load(); };
        ASSERT_TRUE(backend->ServeChat(options));
        domain = backend->ChatServerDomain();
        port = static_cast<std::uint16_t>(std::stoi(domain.substr(domain.find(':') + 1)));
    }
    std::string Token(const std::string& account, const std::string& name) {
        platform::ChatMember member;
        member.accountId = account;
        member.name = name;
        member.basePower = 5;
        return backend->chatTokens()->Issue(member, {}, 3600).value_or("");
    }
    ChatServer::Stats Stats() const { return backend->ChatStats(); }
    std::int64_t Reports() {
        std::int64_t rows = -1;
        backend->WithStore([&](platform::SqliteDatabase& store) {
            platform::SqliteStatement count = store.Prepare("SELECT COUNT(*) FROM chat_reports");
            count.Step();
            rows = count.ColumnInt(0);
        });
        return rows;
    }
    // Waits (in real time, at most 10 s) until the predicate holds; whether it did.
    static bool Eventually(const std::function<bool()>& holds) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!holds()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // What the game keeps goes on being kept: its save file is written, and a call to the
    // backend that writes its store is answered.
    void ExpectTheGameSaves() {
        std::string error;
        EXPECT_TRUE(platform::Files::WriteAtomically(folder / "save.bin", "a save", {}, &error)) << error;
        bool answered = false;
        std::optional<platform::BackendError> failure;
        backend->LoginWithCustomId({"guid-save", true, {}}, [&](const platform::LoginResult&) {
            backend->UpdateUserData({{{"key", "value"}}}, [&](const platform::NoResult&) { answered = true; },
                                    [&](const platform::BackendError& e) { failure = e; });
        }, [&](const platform::BackendError& e) { failure = e; });
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!answered && !failure && std::chrono::steady_clock::now() < deadline) RunFrames(1);
        EXPECT_TRUE(answered) << (failure ? failure->Report() : "no answer");
    }

    testsupport::TempFolder folder;
    std::unique_ptr<LocalBackend> backend;
    std::atomic<std::int64_t> nowMs{1'700'000'000'000};
    std::string domain;
    std::uint16_t port = 0;
};

TEST_F(ChatServerLimitsTest, APeerThatNeverReadsIsClosedOnceTooMuchWaitsForItAndTheOthersGoOn) {
    ChatServer::Options options;
    options.maxQueuedBytes = 16 * 1024;
    Serve(options);
    RawPeer deaf(port);
    ASSERT_TRUE(deaf.Handshake());
    ASSERT_TRUE(deaf.SendText("A." + Token("DEAF", "Deaf")));
    ASSERT_TRUE(deaf.SendText("J.W"));
    Reader talker(domain);
    ASSERT_EQ(talker.Ask("A." + Token("TALK", "Talker")), std::optional<std::string>("A.0"));
    ASSERT_TRUE(talker.Ask("J.W").value_or("").rfind("J.0.", 0) == 0);

    // Lines to the channel, each waited out as the rules want, until the deaf peer is dropped.
    const std::string line = "C.W.C." + std::string(290, 'x');
    int sent = 0;
    for (; sent < 5000 && Stats().closedForPolicy == 0; ++sent) {
        nowMs += 6000;
        const std::optional<std::string> echo = talker.Ask(line);
        ASSERT_TRUE(echo && echo->rfind("C.0.", 0) == 0) << echo.value_or("nothing");
    }
    EXPECT_EQ(Stats().closedForPolicy, 1) << "the deaf peer was never dropped";
    EXPECT_TRUE(Eventually([&] { return Stats().connections == 1; }));
    nowMs += 6000;
    EXPECT_NE(talker.Ask(line).value_or("").find(".W.1.C."), std::string::npos) << "the talker is alone now";
    EXPECT_EQ(talker.Ask("T.PING"), std::optional<std::string>("T.PONG"));
    ExpectTheGameSaves();
}

TEST_F(ChatServerLimitsTest, ASilentPeerIsClosedWhenItsTimeIsUpAndAQuietReaderStays) {
    ChatServer::Options options;
    options.authoriseSeconds = 0.3;
    options.idleSeconds = 1.5;
    Serve(options);
    Reader reader(domain);
    ASSERT_EQ(reader.Ask("A." + Token("READ", "Reader")), std::optional<std::string>("A.0"));
    // Never authorised; authorised, then neither reading nor answering pings.
    RawPeer mute(port);
    ASSERT_TRUE(mute.Handshake());
    RawPeer gone(port);
    ASSERT_TRUE(gone.Handshake());
    ASSERT_TRUE(gone.SendText("A." + Token("GONE", "Gone")));
    // The reader says nothing for three idle spells, but its socket answers the pings.
    auto quiet = std::async(std::launch::async, [&reader] { return reader.Next(); });
    EXPECT_EQ(quiet.wait_for(4s), std::future_status::timeout) << "nothing was sent to the reader";
    EXPECT_TRUE(reader.IsOpen());
    reader.Send("T.PING");
    EXPECT_EQ(quiet.get(), std::optional<std::string>("T.PONG"));
    EXPECT_TRUE(Eventually([&] { return Stats().connections == 1; })) << Stats().connections;
    EXPECT_EQ(Stats().closedForPolicy, 1) << "the one that never authorised";
    ExpectTheGameSaves();
}

TEST_F(ChatServerLimitsTest, AFloodOfReportsClosesTheFlooderAndKeepsAFewAMinute) {
    Serve({});
    Reader speaker(domain);
    ASSERT_EQ(speaker.Ask("A." + Token("KAI", "Kai")), std::optional<std::string>("A.0"));
    ASSERT_TRUE(speaker.Ask("J.W").value_or("").rfind("J.0.", 0) == 0);
    const std::string line = speaker.Ask("C.W.C.hello").value_or("");
    const std::string messageId = platform::ChatWire::Tokenise(line, 8)[6];
    // One player floods from one connection after another, a report for every id he can think of.
    const platform::ChatRules rules;
    const std::string token = Token("FLOOD", "Flood");
    for (int connection = 0; connection < 5; ++connection) {
        Reader flooder(domain);
        ASSERT_EQ(flooder.Ask("A." + token), std::optional<std::string>("A.0"));
        for (int i = 0; i < 2 * rules.messageBurst; ++i) {
            flooder.Send("R." + (i == 0 ? messageId : "x-" + std::to_string(connection * 1000 + i)) + "." +
                         std::string(10000, 'r'));
        }
        EXPECT_FALSE(flooder.Next().has_value()) << "closed, with nothing answered";
    }
    EXPECT_EQ(Stats().closedForPolicy, 5);
    EXPECT_EQ(speaker.Ask("T.PING"), std::optional<std::string>("T.PONG"));
    ExpectTheGameSaves();
    // What the writer still holds is written when the server stops.
    backend->StopChat();
    EXPECT_EQ(Reports(), rules.reportsPerMinute);
}

TEST_F(ChatServerLimitsTest, ConnectionsPastACapAreClosedAsTheyCome) {
    struct Case {
        const char* cap;
        std::size_t sessions, unauthorised, perAddress;
        int authorised, waiting;
    } cases[] = {
        {"connections at once", 3, 16, 64, 2, 1},
        {"connections from one address", 16, 16, 2, 1, 1},
        {"connections not authorised yet", 16, 2, 64, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        ChatServer::Options options;
        options.maxSessions = c.sessions;
        options.maxUnauthorisedSessions = c.unauthorised;
        options.maxSessionsPerAddress = c.perAddress;
        Serve(options);
        std::vector<std::unique_ptr<Reader>> kept;
        for (int i = 0; i < c.authorised; ++i) {
            kept.push_back(std::make_unique<Reader>(domain));
            ASSERT_EQ(kept.back()->Ask("A." + Token("ACC" + std::to_string(i), "Kai")), std::optional<std::string>("A.0"));
        }
        for (int i = 0; i < c.waiting; ++i) kept.push_back(std::make_unique<Reader>(domain));
        ASSERT_TRUE(Eventually([&] { return Stats().connections == c.authorised + c.waiting; }));
        // The next one is let in by the kernel, then closed at once.
        RawPeer past(port);
        EXPECT_FALSE(past.Handshake());
        EXPECT_EQ(Stats().refused, 1);
        EXPECT_EQ(Stats().connections, c.authorised + c.waiting);
        EXPECT_EQ(kept.front()->Ask("T.PING"), std::optional<std::string>("T.PONG"));
        ExpectTheGameSaves();
    }
}

// The soft descriptor limit, lowered for a test and put back after it.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~DescriptorLimit() { Restore(); }
    void Restore() { setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

std::size_t OpenDescriptors() {
    std::size_t open = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++open;
    return open;
}

// Every descriptor the limit leaves, taken, so the next one asked for fails; given back at the end.
class AllDescriptorsTaken {
public:
    AllDescriptorsTaken() {
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            taken_.push_back(fd);
        }
        EXPECT_EQ(errno, EMFILE);
    }
    ~AllDescriptorsTaken() {
        for (const int fd : taken_) ::close(fd);
    }
    // One given back, for the caller to take.
    void GiveOneBack() {
        ::close(taken_.back());
        taken_.pop_back();
    }

private:
    std::vector<int> taken_;
};

TEST_F(ChatServerLimitsTest, TheServerKeepsMostDescriptorsForTheGameAndPausesWhenNoneIsLeft) {
    {
        const rlim_t soft = OpenDescriptors() + 64;
        DescriptorLimit limit(soft);
        ChatServer server(backend->chatTokens(), {});
        EXPECT_EQ(server.SessionCap(), soft / 4) << "a quarter of what the process may open";
    }
    ChatServer::Options options;
    options.acceptPauseSeconds = 0.25;
    Serve(options);
    // One peer in and out first: what the server and this test run while no descriptor is left
    // has all run once before (the sanitizers' checks of it need descriptors of their own).
    {
        RawPeer first(port);
        ASSERT_TRUE(first.Handshake());
    }
    ASSERT_TRUE(Eventually([&] { return Stats().connections == 0; }));
    // A peer connects (the kernel takes it) while the process has no descriptor to spare.
    std::unique_ptr<RawPeer> waiting;
    {
        DescriptorLimit limit(OpenDescriptors() + 16);
        AllDescriptorsTaken none;
        none.GiveOneBack();
        waiting = std::make_unique<RawPeer>(port);
        std::this_thread::sleep_for(1s);
    }
    const int failed = Stats().failedAccepts;
    EXPECT_GE(failed, 1);
    EXPECT_LE(failed, 8) << "the server waits between tries rather than spinning";
    // With descriptors back, the waiting peer is let in.
    EXPECT_TRUE(waiting->Handshake());
    EXPECT_TRUE(Eventually([&] { return Stats().connections == 1; }));
    ExpectTheGameSaves();
}

}  // namespace
