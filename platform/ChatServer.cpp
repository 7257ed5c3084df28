#include "platform/ChatServer.h"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/RichText.h"
#include "platform/ChatWire.h"
#include "platform/SecureRandom.h"
#include "platform/Utf8.h"

namespace platform {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// How long the server waits for its clients to answer its closing frames when it stops.
constexpr std::chrono::seconds CLOSE_GRACE{1};
constexpr const char* PONG = "T.PONG";

std::int64_t SystemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// At most this many characters, cut at a character's edge.
std::string FirstCharacters(const std::string& text, std::size_t characters) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < characters && i < text.size(); ++n) {
        const std::size_t length = Utf8::CharacterLength(text, i);
        i += length ? length : 1;
    }
    return text.substr(0, i);
}

// A text that may not hold a field separator.
std::string NoDots(std::string text) {
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

}  // namespace

class ChatServer::Impl {
public:
    Impl(std::shared_ptr<ChatDirectory> directory, Options options)
        : directory_(std::move(directory)), options_(std::move(options)), work_(asio::make_work_guard(io_)),
          acceptor_(io_), stopTimer_(io_),
          // Ids differ from one run of the server to the next; a failed source only makes them guessable.
          idPrefix_(SecureRandom::Hex(3).value_or("000000")) {
        error_code ec;
        const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), options_.port);
        acceptor_.open(endpoint.protocol(), ec);
        // A server started again on the port it had gets it at once.
        if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor_.bind(endpoint, ec);
        if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            error_ = "the chat server cannot listen on 127.0.0.1:" + std::to_string(options_.port) + ": " + ec.message();
            return;
        }
        port_ = acceptor_.local_endpoint().port();
        ok_ = true;
        Accept();
        thread_ = std::thread([this] { io_.run(); });
    }

    ~Impl() {
        if (!thread_.joinable()) return;
        asio::post(io_, [this] { Stop(); });
        work_.reset();
        thread_.join();
    }

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    std::uint16_t port() const { return port_; }

    int ConnectionCount() {
        if (!thread_.joinable()) return 0;
        std::promise<int> count;
        std::future<int> counted = count.get_future();
        asio::post(io_, [this, &count] { count.set_value(static_cast<int>(sessions_.size())); });
        return counted.get();
    }

private:
    struct Session : std::enable_shared_from_this<Session> {
        Session(tcp::socket socket, Impl& server) : ws(std::move(socket)), server(server) {}

        void Start() {
            websocket::stream_base::timeout timeouts{};
            timeouts.handshake_timeout = std::chrono::seconds(10);
            timeouts.idle_timeout = websocket::stream_base::none();
            timeouts.keep_alive_pings = false;
            ws.set_option(timeouts);
            ws.read_message_max(server.options_.maxMessageBytes);
            ws.auto_fragment(false);
            ws.async_accept([self = shared_from_this()](error_code ec) {
                if (ec) return self->Gone();
                self->Read();
            });
        }

        void Read() {
            ws.async_read(buffer, [self = shared_from_this()](error_code ec, std::size_t) {
                if (ec) return self->Gone();
                const bool text = self->ws.got_text();
                std::string message = beast::buffers_to_string(self->buffer.data());
                self->buffer.consume(self->buffer.size());
                if (text) self->server.Handle(*self, message);
                if (!self->gone) self->Read();
            });
        }

        void Send(std::string message) {
            if (gone) return;
            outbox.push_back(std::move(message));
            if (!writing) Write();
        }

        void Write() {
            writing = true;
            ws.text(true);
            ws.async_write(asio::buffer(outbox.front()), [self = shared_from_this()](error_code ec, std::size_t) {
                if (ec) return self->Gone();
                self->outbox.pop_front();
                if (self->outbox.empty()) {
                    self->writing = false;
                } else {
                    self->Write();
                }
            });
        }

        void Gone() {
            if (gone) return;
            gone = true;
            server.Remove(*this);
        }

        websocket::stream<beast::tcp_stream> ws;
        Impl& server;
        beast::flat_buffer buffer;
        std::deque<std::string> outbox;
        bool writing = false;
        bool gone = false;
        std::optional<ChatMember> member;
        std::set<std::string> channels;
    };

    struct RecentLine {
        std::string messageId;
        std::string accountId;
        std::string text;
    };

    std::int64_t NowMs() const { return options_.nowMs ? options_.nowMs() : SystemNowMs(); }

    void Accept() {
        acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
            if (stopping_) return;
            if (!ec) {
                auto session = std::make_shared<Session>(std::move(socket), *this);
                sessions_.insert(session);
                session->Start();
            }
            Accept();
        });
    }

    void Stop() {
        stopping_ = true;
        error_code ignored;
        acceptor_.close(ignored);
        for (const auto& session : sessions_) {
            session->ws.async_close(websocket::close_code::going_away, [session](error_code) {});
        }
        stopTimer_.expires_after(CLOSE_GRACE);
        stopTimer_.async_wait([this](error_code) {
            // Whoever did not answer in time is dropped.
            const auto left = sessions_;
            for (const auto& session : left) beast::get_lowest_layer(session->ws).close();
        });
    }

    void Remove(Session& session) {
        for (const std::string& channel : session.channels) {
            auto found = members_.find(channel);
            if (found == members_.end()) continue;
            found->second.erase(&session);
            if (found->second.empty()) members_.erase(found);
        }
        session.channels.clear();
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
            if (it->get() == &session) {
                sessions_.erase(it);
                break;
            }
        }
        if (stopping_ && sessions_.empty()) stopTimer_.cancel();
    }

    int MembersIn(const std::string& channel) const {
        const auto found = members_.find(channel);
        return found == members_.end() ? 0 : static_cast<int>(found->second.size());
    }

    void Handle(Session& session, const std::string& message) {
        if (message.empty()) return;
        switch (message.front()) {
            case 'A': Authorise(session, message); break;
            case 'J': Join(session, message); break;
            case 'L': Leave(session, message); break;
            case 'C': Line(session, message); break;
            case 'R': Report(session, message); break;
            case 'T': session.Send(PONG); break;
            default: break;
        }
    }

    void Authorise(Session& session, const std::string& message) {
        const std::vector<std::string> fields = ChatWire::Tokenise(message, 2);
        const std::string token = fields.size() > 1 ? fields[1] : std::string();
        ChatMember member;
        int code = 0;
        switch (directory_->Authorise(token, member)) {
            case ChatDirectory::Verdict::ACCEPTED: code = 0; break;
            case ChatDirectory::Verdict::UNKNOWN: code = 2; break;
            case ChatDirectory::Verdict::MALFORMED: code = 3; break;
            case ChatDirectory::Verdict::EXPIRED: code = 4; break;
        }
        if (code == 0) session.member = member;
        session.Send("A." + std::to_string(code));
    }

    void Join(Session& session, const std::string& message) {
        const std::vector<std::string> fields = ChatWire::Tokenise(message, 2);
        const std::string channel = NoDots(fields.size() > 1 ? fields[1] : std::string());
        const auto& allowed = options_.rules.channels;
        if (!session.member || std::find(allowed.begin(), allowed.end(), channel) == allowed.end()) {
            session.Send("J.2." + channel);
            return;
        }
        if (session.channels.count(channel)) {
            session.Send("J.3." + channel);
            return;
        }
        session.channels.insert(channel);
        members_[channel].insert(&session);
        session.Send("J.0." + std::to_string(MembersIn(channel)) + "." + channel);
    }

    void Leave(Session& session, const std::string& message) {
        const std::vector<std::string> fields = ChatWire::Tokenise(message, 2);
        const std::string channel = NoDots(fields.size() > 1 ? fields[1] : std::string());
        if (!session.channels.erase(channel)) {
            session.Send("L.2." + channel);
            return;
        }
        auto found = members_.find(channel);
        if (found != members_.end()) {
            found->second.erase(&session);
            if (found->second.empty()) members_.erase(found);
        }
        session.Send("L.0." + channel);
    }

    void Line(Session& session, const std::string& message) {
        const std::vector<std::string> fields = ChatWire::Tokenise(message, 4);
        if (fields.size() < 4) return;
        const std::string channel = NoDots(fields[1]);
        const std::string metadata = NoDots(fields[2]);
        const std::string& text = fields[3];
        const ChatRules& rules = options_.rules;
        const auto refuse = [&](int code, const std::string& why) {
            session.Send("C." + std::to_string(code) + "." + channel + "." + std::to_string(MembersIn(channel)) + "." +
                         metadata + "." + why);
        };
        if (!session.channels.count(channel)) return refuse(2, "Join the channel first.");
        if (metadata != "C" && metadata != "E" && metadata != "_") return refuse(1, "Unknown kind of line.");
        const ChatMember& member = *session.member;
        if (member.name.empty()) return refuse(1, "Create your fighter first.");
        if (member.basePower < rules.minBasePower) {
            return refuse(1, "You need a base power of " + FormatNumber(rules.minBasePower) + " to chat.");
        }
        const std::int64_t now = NowMs();
        const ChatStanding standing = directory_->StandingOf(member.accountId);
        if (standing.muteEndMs > now) {
            const std::int64_t seconds = (standing.muteEndMs - now + 999) / 1000;
            return refuse(1, "You are muted for " + std::to_string(seconds) + " more seconds.");
        }
        const std::optional<std::size_t> characters = Utf8::CountCharacters(text);
        if (!characters || IsBlank(text)) return refuse(1, "An empty line.");
        if (*characters > rules.maxLineCharacters) {
            return refuse(1, "A line may be at most " + std::to_string(rules.maxLineCharacters) + " characters.");
        }
        const auto last = lastLineMs_.find(member.accountId);
        if (last != lastLineMs_.end() && now - last->second < static_cast<std::int64_t>(rules.secondsBetweenLines) * 1000) {
            return refuse(1, "Wait " + std::to_string(rules.secondsBetweenLines) + " seconds between lines.");
        }
        if (const ChatWarningRule* broken = BrokenRule(text)) {
            Warn(session, member, standing, *broken, text, now);
            return refuse(1, "The line broke the chat rules: " + NoDots(broken->reason));
        }

        lastLineMs_[member.accountId] = now;
        const std::string messageId = idPrefix_ + "-" + std::to_string(++lines_);
        recent_.push_back({messageId, member.accountId, text});
        while (recent_.size() > rules.recentLinesKept) recent_.pop_front();
        const std::optional<std::string> line =
            ChatWire::Join('C', {"0", channel, std::to_string(MembersIn(channel)), metadata, NoDots(member.accountId),
                                 messageId, member.admin ? "1" : "0", SafeName(member.name), text});
        if (!line) return refuse(1, "The line cannot be sent.");
        for (Session* to : members_[channel]) to->Send(*line);
    }

    const ChatWarningRule* BrokenRule(const std::string& text) const {
        const std::string lower = Lower(text);
        for (const ChatWarningRule& rule : options_.rules.warnings) {
            for (const std::string& phrase : rule.phrases) {
                if (!phrase.empty() && lower.find(Lower(phrase)) != std::string::npos) return &rule;
            }
        }
        return nullptr;
    }

    void Warn(Session& session, const ChatMember& member, const ChatStanding& standing, const ChatWarningRule& rule,
              const std::string& text, std::int64_t now) {
        const int points = standing.warningPoints + rule.points;
        int muteSeconds = 0;
        for (const ChatMuteStep& step : options_.rules.mutes) {
            if (points >= step.points) muteSeconds = step.muteSeconds;
        }
        ChatWarningRecord warning;
        warning.moderationId = "mod-" + idPrefix_ + "-" + std::to_string(++warnings_);
        warning.messageText = text;
        warning.reason = NoDots(rule.reason);
        warning.points = rule.points;
        warning.muteEndMs = muteSeconds ? now + static_cast<std::int64_t>(muteSeconds) * 1000 : 0;
        warning.timeMs = now;
        directory_->RecordWarning(member.accountId, warning);
        session.Send("W." + warning.moderationId + "." + std::to_string(points) + "." + warning.reason + "." +
                     (muteSeconds ? "1" : "0") + "." + std::to_string(static_cast<std::int64_t>(muteSeconds) * 1000) + "." +
                     text);
    }

    void Report(Session& session, const std::string& message) {
        if (!session.member) return;
        const std::vector<std::string> fields = ChatWire::Tokenise(message, 3);
        if (fields.size() < 3) return;
        ChatReport report;
        report.reporterId = session.member->accountId;
        report.messageId = fields[1];
        report.reason = FirstCharacters(fields[2], options_.rules.maxReasonCharacters);
        report.timeMs = NowMs();
        for (const RecentLine& line : recent_) {
            if (line.messageId == report.messageId) {
                report.reportedId = line.accountId;
                report.messageText = line.text;
            }
        }
        directory_->RecordReport(report);
    }

    static std::string FormatNumber(double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
        return text;
    }

    const std::shared_ptr<ChatDirectory> directory_;
    const Options options_;
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    tcp::acceptor acceptor_;
    asio::steady_timer stopTimer_;
    bool ok_ = false;
    std::string error_;
    std::uint16_t port_ = 0;
    bool stopping_ = false;
    std::set<std::shared_ptr<Session>> sessions_;
    std::map<std::string, std::set<Session*>> members_;
    std::map<std::string, std::int64_t> lastLineMs_;
    std::deque<RecentLine> recent_;
    const std::string idPrefix_;
    std::uint64_t lines_ = 0;
    std::uint64_t warnings_ = 0;
    // Last: it runs the io context above.
    std::thread thread_;
};

ChatServer::ChatServer(std::shared_ptr<ChatDirectory> directory, Options options)
    : impl_(std::make_unique<Impl>(std::move(directory), std::move(options))) {
    if (!impl_->ok()) engine::Log::Error("ChatServer: " + impl_->error());
}

ChatServer::~ChatServer() = default;

bool ChatServer::ok() const { return impl_->ok(); }
const std::string& ChatServer::error() const { return impl_->error(); }
std::uint16_t ChatServer::port() const { return impl_->port(); }
std::string ChatServer::Domain() const { return "127.0.0.1:" + std::to_string(impl_->port()); }
int ChatServer::ConnectionCount() const { return impl_->ConnectionCount(); }

std::string ChatServer::SafeName(const std::string& name) { return NoDots(engine::RichText::Escape(name)); }

}  // namespace platform
