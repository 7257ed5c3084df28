/*
 * Runs a websocket server on one io_context thread while a test drives it from another. Accept
 * keeps and starts a Connection for each socket, which then reads in a loop and passes texts and
 * its opening and closing to the server. Those results sit behind mutex_, and changed_ wakes the
 * waiting calls. Commands go the other way: sends and drops are posted to the io_context, so
 * sockets and outboxes need no lock, while the silent_ flag is an atomic set directly.
 */
#include "tests/support/ScriptedWebSocketServer.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace testsupport {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

}  // namespace

class ScriptedWebSocketServer::Impl {
public:
    struct Outgoing {
        bool binary = false;
        std::vector<std::string> parts;
    };

    struct Connection : std::enable_shared_from_this<Connection> {
        Connection(tcp::socket socket, Impl& server, int index) : ws(std::move(socket)), server(server), index(index) {}

        void Start() {
            // Otherwise Beast may split a large write into several frames, and a part would no
            // longer be exactly one frame.
            ws.auto_fragment(false);
            ws.async_accept([self = shared_from_this()](error_code ec) {
                if (ec) return self->Gone();
                self->server.Opened();
                if (!self->server.silent_) self->Read();
            });
        }
        void Read() {
            ws.async_read(buffer, [self = shared_from_this()](error_code ec, std::size_t) {
                if (ec) return self->Gone();
                // Binary messages are read but not recorded.
                if (self->ws.got_text()) self->server.Record(self->index, beast::buffers_to_string(self->buffer.data()));
                // async_read appends to the buffer, so without this the next message would arrive
                // with this one still in front of it.
                self->buffer.consume(self->buffer.size());
                // Beast answers pings and closing frames only while a read is running, so ending
                // the loop here is what leaves them unanswered.
                if (!self->server.silent_) self->Read();
            });
        }
        // A websocket stream allows one write at a time, so a message arriving during a write only
        // joins the outbox and WriteNext picks it up later.
        void Queue(Outgoing message) {
            outbox.push_back(std::move(message));
            if (!writing) WriteNext();
        }
        // Sends one part of the front message, then calls itself from the completion handler until
        // the outbox is empty.
        void WriteNext() {
            if (outbox.empty()) {
                writing = false;
                return;
            }
            writing = true;
            const Outgoing& message = outbox.front();
            ws.binary(message.binary);
            // With three parts, parts 0 and 1 go out as unfinished frames and part 2 ends the
            // message. There must be at least one part, since parts[0] is read regardless.
            const bool last = part + 1 >= message.parts.size();
            // The buffer only points at the string, which stays in the outbox until its write
            // completes; push_back on a deque leaves references to elements valid.
            ws.async_write_some(last, asio::buffer(message.parts[part]),
                                [self = shared_from_this(), last](error_code ec, std::size_t) {
                                    if (ec) return self->Gone();
                                    if (last) {
                                        self->outbox.pop_front();
                                        self->part = 0;
                                    } else {
                                        ++self->part;
                                    }
                                    self->WriteNext();
                                });
        }
        // A read and a write can both fail on the same connection, so the flag makes it count as
        // closed once.
        void Gone() {
            if (gone) return;
            gone = true;
            server.Closed();
        }

        websocket::stream<beast::tcp_stream> ws;
        Impl& server;
        const int index;
        beast::flat_buffer buffer;
        std::deque<Outgoing> outbox;
        std::size_t part = 0;
        bool writing = false;
        bool gone = false;
    };

    // Port 0 lets the system choose a free port. The acceptor is already listening when the
    // constructor returns, and Accept runs before the thread starts, so nothing races with it.
    Impl() : work_(asio::make_work_guard(io_)), acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        port_ = acceptor_.local_endpoint().port();
        Accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~Impl() {
        // Sockets belong to the server's thread, so they are closed there; closing makes their
        // pending operations fail and their handlers finish.
        asio::post(io_, [this] {
            error_code ignored;
            acceptor_.close(ignored);
            for (const auto& c : connections_) beast::get_lowest_layer(c->ws).close();
        });
        // Without the guard run() can return once no handlers are left. The join must come before
        // the members go, because handlers use them.
        work_.reset();
        thread_.join();
    }

    void Accept() {
        acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
            if (ec) return;
            auto connection = std::make_shared<Connection>(std::move(socket), *this, static_cast<int>(connections_.size()));
            connections_.push_back(connection);
            {
                std::lock_guard lock(mutex_);
                // Added before Start so that Record finds its slot: the first connection has index
                // 0 and writes to received_[0].
                received_.emplace_back();
            }
            connection->Start();
            Accept();
        });
    }

    void Opened() {
        {
            std::lock_guard lock(mutex_);
            ++handshakes_;
            ++open_;
        }
        changed_.notify_all();
    }
    void Closed() {
        {
            std::lock_guard lock(mutex_);
            --open_;
        }
        changed_.notify_all();
    }
    void Record(int index, std::string message) {
        {
            std::lock_guard lock(mutex_);
            received_[index].push_back(std::move(message));
        }
        changed_.notify_all();
    }

    // The predicate runs with mutex_ held, so it must not call anything that locks it again. On a
    // timeout the result is the predicate's final value.
    template <typename Predicate>
    bool WaitFor(std::chrono::seconds bound, Predicate predicate) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, predicate);
    }

    // Does nothing if no connection was accepted. The newest may still be in its handshake, so
    // wait for it with WaitForConnections first.
    void SendToNewest(Outgoing message) {
        asio::post(io_, [this, message = std::move(message)]() mutable {
            if (!connections_.empty()) connections_.back()->Queue(std::move(message));
        });
    }

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    tcp::acceptor acceptor_;
    std::uint16_t port_ = 0;
    std::atomic<bool> silent_{false};
    // Only the server's thread touches these.
    std::vector<std::shared_ptr<Connection>> connections_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::vector<std::string>> received_;
    int handshakes_ = 0;
    int open_ = 0;
    std::thread thread_;
};

ScriptedWebSocketServer::ScriptedWebSocketServer() : impl_(std::make_unique<Impl>()) {}
ScriptedWebSocketServer::~ScriptedWebSocketServer() = default;

std::uint16_t ScriptedWebSocketServer::port() const { return impl_->port_; }
std::string ScriptedWebSocketServer::url() const { return "ws://127.0.0.1:" + std::to_string(port()) + "/"; }

bool ScriptedWebSocketServer::WaitForConnections(int count, std::chrono::seconds bound) const {
    // handshakes_ never goes down, so connections that have since closed still count.
    return impl_->WaitFor(bound, [&] { return impl_->handshakes_ >= count; });
}

int ScriptedWebSocketServer::OpenConnections() const {
    std::lock_guard lock(impl_->mutex_);
    return impl_->open_;
}

bool ScriptedWebSocketServer::WaitForOpenConnections(int count, std::chrono::seconds bound) const {
    // An exact match: waiting for 0 succeeds at once if nothing has connected yet.
    return impl_->WaitFor(bound, [&] { return impl_->open_ == count; });
}

std::vector<std::string> ScriptedWebSocketServer::Received(int connection) const {
    std::lock_guard lock(impl_->mutex_);
    if (connection < 0 || connection >= static_cast<int>(impl_->received_.size())) return {};
    return impl_->received_[connection];
}

bool ScriptedWebSocketServer::WaitForReceived(std::size_t count, int connection, std::chrono::seconds bound) const {
    return impl_->WaitFor(bound, [&] {
        return connection < static_cast<int>(impl_->received_.size()) && impl_->received_[connection].size() >= count;
    });
}

void ScriptedWebSocketServer::SendFragments(const std::vector<std::string>& parts) {
    // An empty list becomes one empty part, which WriteNext needs, and goes out as an empty text
    // message.
    impl_->SendToNewest({false, parts.empty() ? std::vector<std::string>{""} : parts});
}

void ScriptedWebSocketServer::SendBinary(const std::string& bytes) { impl_->SendToNewest({true, {bytes}}); }

void ScriptedWebSocketServer::GoSilent() { impl_->silent_ = true; }

void ScriptedWebSocketServer::DropConnections() {
    // Returns before the sockets are closed. A pending read then fails and reaches Gone, which
    // lowers open_.
    asio::post(impl_->io_, [this] {
        for (const auto& c : impl_->connections_) beast::get_lowest_layer(c->ws).close();
    });
}

}  // namespace testsupport
