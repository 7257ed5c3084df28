/*
 * Carries the world chat over WebSockets on the loopback address, with one io context run by one
 * thread. Accept takes a socket, Admit refuses it or makes a Session, the session's reads pass
 * text messages to the room, and Handle queues the answers with their receivers. Once the thread
 * runs, the room, the sessions and the counters are touched on it alone and need no lock; other
 * threads post to it. A session is kept alive by sessions_ and by its own waiting callbacks, and
 * leaves through Gone.
 */
#include "platform/ChatServer.h"

#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <thread>
#include <utility>

#include "engine/Log.h"
#include "platform/ChatRoom.h"
#include "platform/SecureRandom.h"

namespace platform {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// How long the server waits for a peer to answer its closing frame before it drops the socket.
constexpr std::chrono::seconds CLOSE_GRACE{1};
// The kernel's send buffer of each connection.
constexpr std::size_t SEND_BUFFER_BYTES = 64 * 1024;
// The opening handshake of a connection, at most.
constexpr std::chrono::seconds HANDSHAKE_TIMEOUT{10};

std::int64_t SystemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A negative setting counts as zero, and fractions are kept: 0.5 gives 500 ms.
std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(seconds, 0.0)));
}

// A quarter of the descriptors the process may open: the rest stay for the game (its saves, its
// store, its own chat connection).
std::size_t DescriptorShare() {
    // With a limit of 1024 the share is 256. Without a known limit SIZE_MAX is returned, which
    // leaves maxSessions as the only cap, and even a tiny limit allows one connection.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    return std::max<std::size_t>(1, static_cast<std::size_t>(limit.rlim_cur) / 4);
}

}  // namespace

class ChatServer::Impl {
public:
    Impl(std::shared_ptr<ChatDirectory> directory, Options options)
        : options_(std::move(options)),
          nowMs_(options_.nowMs ? options_.nowMs : std::function<std::int64_t()>(SystemNowMs)),
          // Ids differ from one run of the server to the next; a failed source only makes them guessable.
          room_(std::move(directory), options_.rules, nowMs_, SecureRandom::Hex(3).value_or("000000")),
          sessionCap_(std::min(options_.maxSessions, DescriptorShare())), work_(asio::make_work_guard(io_)),
          acceptor_(io_), acceptTimer_(io_) {
        // Each step runs only when the one before succeeded, so ec still holds the first failure
        // when it is tested below.
        error_code ec;
        const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), options_.port);
        acceptor_.open(endpoint.protocol(), ec);
        // A server started again on the port it had gets it at once.
        if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor_.bind(endpoint, ec);
        if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            error_ = "the chat server cannot listen on 127.0.0.1:" + std::to_string(options_.port) + ": " + ec.message();
            // No thread is started here, and that is how the destructor and GetStats know that
            // there is nothing to post to.
            return;
        }
        // Read back from the socket, because with port 0 in the options the system picks a free
        // one.
        port_ = acceptor_.local_endpoint().port();
        ok_ = true;
        // The first accept is set up before the thread starts, so the two do not meet over the
        // acceptor.
        Accept();
        thread_ = std::thread([this] { io_.run(); });
    }

    ~Impl() {
        if (!thread_.joinable()) return;
        // Stop is posted since the sessions belong to the io thread. Giving up the work guard then
        // lets run() return when the last callback is done, so the join waits for the closing
        // handshakes.
        asio::post(io_, [this] { Stop(); });
        work_.reset();
        thread_.join();
    }

    // Result, error and port are set before the thread starts and not changed later, so they are
    // read without a lock.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    std::uint16_t port() const { return port_; }
    std::size_t sessionCap() const { return sessionCap_; }

    // Waits until the io thread has answered, which also keeps the promise on this stack alive for
    // the callback. Calling it on the io thread itself, say from the directory or the clock
    // function, would wait forever.
    Stats GetStats() {
        if (!thread_.joinable()) return {};
        std::promise<Stats> promise;
        std::future<Stats> counted = promise.get_future();
        asio::post(io_, [this, &promise] {
            Stats stats = stats_;
            stats.connections = static_cast<int>(sessions_.size());
            promise.set_value(stats);
        });
        return counted.get();
    }

private:
    // Every callback holds a shared pointer to its session, so the object outlasts its removal
    // from sessions_ until the last one has run. At most one read and one write wait at a time, as
    // a Beast stream demands.
    struct Session : std::enable_shared_from_this<Session> {
        Session(tcp::socket socket, Impl& server, ChatRoom::SessionId id, std::string address)
            : ws(std::move(socket)), server(server), id(id), address(std::move(address)), timer(server.io_) {}

        void Start() {
            websocket::stream_base::timeout timeouts{};
            timeouts.handshake_timeout = HANDSHAKE_TIMEOUT;
            // Half way through a quiet spell the peer is pinged; a peer that answers nothing by
            // its end is gone.
            timeouts.idle_timeout = Seconds(server.options_.idleSeconds);
            timeouts.keep_alive_pings = true;
            ws.set_option(timeouts);
            ws.read_message_max(server.options_.maxMessageBytes);
            ws.auto_fragment(false);
            // Started before the handshake, so the time to authorise includes it. The same timer
            // later measures the closing grace.
            timer.expires_after(Seconds(server.options_.authoriseSeconds));
            timer.async_wait([self = shared_from_this()](error_code ec) {
                // A wait cut short comes with an error and does nothing.
                if (ec || self->gone || self->closing || self->server.room_.IsAuthorised(self->id)) return;
                self->CloseForPolicy("Authorise first.");
            });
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
                // Without this the next message would be appended to the one just handled.
                self->buffer.consume(self->buffer.size());
                // Binary messages, and those that come while closing, are read and thrown away.
                if (text && !self->closing) self->server.Handle(*self, message);
                // The next read starts after the message was handled, which keeps a connection's
                // messages in order.
                if (!self->gone) self->Read();
            });
        }

        void Send(std::string message) {
            if (gone || closing) return;
            // The message being written still counts. With a limit of 1000 bytes and 900 waiting,
            // one of 200 is not queued and the connection is closed instead, so a peer that does
            // not read cannot make the queue grow without end.
            if (queuedBytes + message.size() > server.options_.maxQueuedBytes) {
                CloseForPolicy("Too much is waiting to be read.");
                return;
            }
            queuedBytes += message.size();
            outbox.push_back(std::move(message));
            // When a write is under way, its callback goes on with the rest of the queue.
            if (!writing) Write();
        }

        void Write() {
            writing = true;
            ws.text(true);
            // The buffer only points at the front message, which must stay in place until the
            // callback. Adding to the back of a deque does not move it.
            ws.async_write(asio::buffer(outbox.front()), [self = shared_from_this()](error_code ec, std::size_t) {
                if (ec) return self->Gone();
                self->queuedBytes -= self->outbox.front().size();
                self->outbox.pop_front();
                // Once closing has begun no further message may follow the closing frame, so the
                // chain of writes ends here.
                if (self->outbox.empty() || self->closing) {
                    self->writing = false;
                } else {
                    self->Write();
                }
            });
        }

        // Tested here as well as in CloseWith, so that a connection is counted once. Keep the
        // reason short: a closing frame has room for 123 bytes of it.
        void CloseForPolicy(const std::string& why) {
            if (gone || closing) return;
            ++server.stats_.closedForPolicy;
            CloseWith(websocket::close_reason(websocket::close_code::policy_error, why));
        }

        // The closing handshake, after the message being written (if any); a peer that does not
        // finish it within the grace is dropped.
        void CloseWith(const websocket::close_reason& reason) {
            if (gone || closing) return;
            closing = true;
            // What waits behind the message on its way is not sent.
            while (outbox.size() > (writing ? 1u : 0u)) {
                queuedBytes -= outbox.back().size();
                outbox.pop_back();
            }
            ws.async_close(reason, [self = shared_from_this()](error_code) { self->Drop(); });
            // Setting the new time also cancels the wait for the authorisation, if it still runs.
            timer.expires_after(CLOSE_GRACE);
            timer.async_wait([self = shared_from_this()](error_code ec) {
                if (!ec) self->Drop();
            });
        }

        // Closing the socket ends the waiting read and write with an error, and with them their
        // hold on the session.
        void Drop() {
            error_code ignored;
            beast::get_lowest_layer(ws).socket().close(ignored);
            Gone();
        }

        // A failed read, a failed write and the end of the closing may all arrive here; the flag
        // lets the first one through. Remove gives up the map's pointer, so the caller must hold
        // one of its own.
        void Gone() {
            if (gone) return;
            gone = true;
            timer.cancel();
            server.Remove(*this);
        }

        websocket::stream<beast::tcp_stream> ws;
        Impl& server;
        const ChatRoom::SessionId id;
        const std::string address;
        asio::steady_timer timer;
        beast::flat_buffer buffer;
        std::deque<std::string> outbox;
        std::size_t queuedBytes = 0;
        bool writing = false;
        bool gone = false;
        bool closing = false;
    };

    // One accept waits at a time, and its callback starts the next, at once or after the pause,
    // until the server stops.
    void Accept() {
        acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
            if (stopping_ || ec == asio::error::operation_aborted) return;
            if (ec) {
                // Out of descriptors (or any other failure): trying again at once would only fail
                // again, as fast as the processor allows.
                ++stats_.failedAccepts;
                acceptTimer_.expires_after(Seconds(options_.acceptPauseSeconds));
                acceptTimer_.async_wait([this](error_code waited) {
                    if (!waited && !stopping_) Accept();
                });
                return;
            }
            Admit(std::move(socket));
            Accept();
        });
    }

    void Admit(tcp::socket socket) {
        error_code ec;
        const tcp::endpoint peer = socket.remote_endpoint(ec);
        const std::string address = ec ? std::string() : peer.address().to_string();
        std::size_t unauthorised = 0;
        std::size_t fromAddress = 0;
        for (const auto& [id, session] : sessions_) {
            // Connections still in their handshake count as unauthorised too, as the room knows
            // them from Admit on.
            if (!room_.IsAuthorised(id)) ++unauthorised;
            if (session->address == address) ++fromAddress;
        }
        // Each limit is the number allowed: with 5 for an address, its sixth connection is
        // refused. The socket is then closed without any WebSocket answer.
        if (ec || sessions_.size() >= sessionCap_ || unauthorised >= options_.maxUnauthorisedSessions ||
            fromAddress >= options_.maxSessionsPerAddress) {
            ++stats_.refused;
            socket.close(ec);
            return;
        }
        // The kernel keeps no more than this for a connection's peer either: what a peer does
        // not read waits in the session's queue, which has its bound.
        socket.set_option(asio::socket_base::send_buffer_size(static_cast<int>(SEND_BUFFER_BYTES)), ec);
        // Ids count up and are not used again, so a message meant for someone who has left cannot
        // reach a newcomer.
        const ChatRoom::SessionId id = ++lastSessionId_;
        auto session = std::make_shared<Session>(std::move(socket), *this, id, address);
        // The session must be in the map and known to the room before it starts, since its
        // callbacks look it up in both. It must also be owned by a shared pointer by then, or
        // shared_from_this would throw.
        sessions_.emplace(id, session);
        room_.Open(id);
        session->Start();
    }

    void Stop() {
        stopping_ = true;
        error_code ignored;
        acceptor_.close(ignored);
        acceptTimer_.cancel();
        // With nobody connected there is nobody to wait for.
        if (sessions_.empty()) return;
        // A copy, so that a session removed meanwhile could not upset the loop.
        const auto open = sessions_;
        for (const auto& [id, session] : open) {
            // Closed directly and not through CloseForPolicy, so the server's own end is not
            // counted as a broken rule.
            session->CloseWith(websocket::close_reason(websocket::close_code::going_away));
        }
    }

    void Remove(Session& session) {
        room_.Close(session.id);
        sessions_.erase(session.id);
    }

    // The room asks the directory within this call, so a slow directory holds up every connection.
    // A receiver who has left is skipped.
    void Handle(Session& from, const std::string& message) {
        ChatRoom::Outcome outcome = room_.Handle(from.id, message);
        for (ChatRoom::Delivery& delivery : outcome.deliveries) {
            const auto to = sessions_.find(delivery.to);
            if (to != sessions_.end()) to->second->Send(std::move(delivery.message));
        }
        if (outcome.closeSender) from.CloseForPolicy(outcome.closeReason);
    }

    // The order of the members matters: the room is built from the options and the clock above it,
    // and the acceptor, the timers and the sessions come after the io context because they must be
    // destroyed before it.
    const Options options_;
    const std::function<std::int64_t()> nowMs_;
    ChatRoom room_;
    const std::size_t sessionCap_;
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    tcp::acceptor acceptor_;
    asio::steady_timer acceptTimer_;
    bool ok_ = false;
    std::string error_;
    std::uint16_t port_ = 0;
    bool stopping_ = false;
    std::map<ChatRoom::SessionId, std::shared_ptr<Session>> sessions_;
    ChatRoom::SessionId lastSessionId_ = 0;
    Stats stats_;
    // Last: it runs the io context above.
    std::thread thread_;
};

ChatServer::ChatServer(std::shared_ptr<ChatDirectory> directory, Options options)
    : impl_(std::make_unique<Impl>(std::move(directory), std::move(options))) {
    // A failed start does not throw: the object stays usable, with ok() false, port 0 and empty
    // counts.
    if (!impl_->ok()) engine::Log::Error("ChatServer: " + impl_->error());
}

// Defined here, where Impl is complete, as the unique pointer needs that to delete it.
ChatServer::~ChatServer() = default;

bool ChatServer::ok() const { return impl_->ok(); }
const std::string& ChatServer::error() const { return impl_->error(); }
std::uint16_t ChatServer::port() const { return impl_->port(); }
std::string ChatServer::Domain() const { return "127.0.0.1:" + std::to_string(impl_->port()); }
int ChatServer::ConnectionCount() const { return impl_->GetStats().connections; }
ChatServer::Stats ChatServer::GetStats() const { return impl_->GetStats(); }
std::size_t ChatServer::SessionCap() const { return impl_->sessionCap(); }

std::string ChatServer::SafeName(const std::string& name) { return ChatRoom::SafeName(name); }

}  // namespace platform
