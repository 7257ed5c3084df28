/*
 * Runs one websocket connection on a thread of its own and lets other threads drive it by posting
 * work there. Open and Close return at once and report through their callback; SendText and
 * Receive block on a future that the connection's thread fulfils. The callbacks normally run on
 * that same thread, so calling SendText or Receive from one would wait forever. A connection is
 * opened once: the state moves on from NONE and never returns to it.
 */
#include "platform/WebSocketClient.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/HttpClient.h"

namespace platform {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// The timers want whole clock ticks, and a floating duration needs an explicit cast to become one:
// 2.5 gives 2500 ms.
std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

// Everything of one connection, driven by its own thread: each call from outside is posted there,
// so the websocket stream is only ever touched by that thread.
class WebSocketClient::Connection {
public:
    // The work guard keeps run() from returning while nothing is queued, as before the first Open.
    // The thread starts last, when all that it uses has been built.
    explicit Connection(Options options)
        : options_(options), work_(asio::make_work_guard(io_)), resolver_(io_), ws_(io_), openTimer_(io_),
          closeTimer_(io_), thread_([this] { io_.run(); }) {}

    ~Connection() {
        {
            // Taken together with the check in Post, this means work accepted from outside is
            // queued ahead of the final Drop, and none after it.
            std::lock_guard lock(postMutex_);
            shutDown_ = true;
        }
        // Posted before the guard goes: the thread runs it, then every handler it ends, then stops.
        asio::post(io_, [this] { Drop(); });
        // Without the guard, run() returns as soon as the last handler has finished.
        work_.reset();
        // The handlers hold a plain pointer to this object, so the members may go only after the
        // thread has ended.
        thread_.join();
    }

    State state() const { return state_.load(); }

    // Runs the work on the connection's thread; false once the connection is going away.
    template <typename Work>
    bool Post(Work work) {
        // The lock covers both the check and the queueing; otherwise the destructor could slip in
        // between them.
        std::lock_guard lock(postMutex_);
        if (shutDown_) return false;
        asio::post(io_, std::move(work));
        return true;
    }

    void StartOpen(const std::string& url, Done done) {
        // Refused without touching the state, so a second Open does not disturb the connection
        // that the first one made.
        if (state_ != State::NONE) {
            done("the connection was opened before");
            return;
        }
        HttpUrl parts;
        if (!HttpUrl::Parse(url, parts)) {
            Fail(done, "not an address: " + url);
            return;
        }
        if (parts.scheme == "wss") {
            Fail(done, "wss:// is not spoken yet");
            return;
        }
        if (parts.scheme != "ws") {
            Fail(done, "not a websocket address: " + url);
            return;
        }
        // In the clear only to this machine, told by its address or by the one name that means it,
        // so no name server is asked about any other host.
        error_code notAnAddress;
        const asio::ip::address address = asio::ip::make_address(parts.host, notAnAddress);
        if (notAnAddress ? parts.host != "localhost" : !address.is_loopback()) {
            Fail(done, "ws:// goes only to this machine; another host needs wss://");
            return;
        }
        state_ = State::CONNECTING;
        const std::string port = parts.port.empty() ? "80" : parts.port;
        // The Host header names the port only when the address did: "localhost:8080" with one,
        // plain "localhost" without, though port 80 is then used.
        const std::string hostHeader = parts.port.empty() ? parts.host : parts.host + ":" + parts.port;
        // Shared by every copy of finish, since the timer and the connecting steps each hold one.
        // Whichever ends first reports; the rest find the flag set, so done is called once.
        auto finished = std::make_shared<bool>(false);
        auto finish = [this, done, finished](const std::string& error) {
            if (*finished) return;
            *finished = true;
            // Cancelling cannot call back a timer handler that is already queued to run with
            // success; the flag above catches that one.
            openTimer_.cancel();
            // Drop makes the steps still pending end with an error, and their calls to finish then
            // do nothing. The state is settled before done runs, so the callback sees the result.
            if (!error.empty()) Drop();
            if (error.empty()) state_ = State::OPEN;
            done(error);
        };
        // One deadline for resolving, connecting and the handshake together, not one for each.
        openTimer_.expires_after(Seconds(options_.openTimeoutSeconds));
        openTimer_.async_wait([finish](error_code ec) {
            if (!ec) finish("the connection did not open in time");
        });
        resolver_.async_resolve(
            parts.host, port,
            [this, finish, hostHeader, path = parts.path](error_code ec, const tcp::resolver::results_type& found) {
                if (ec) return finish(ec.message());
                // Every address the name stands for must be this machine's.
                if (found.empty()) return finish("the host has no address");
                // All of them are checked because the connect below may try each in turn until one
                // answers.
                for (const auto& entry : found) {
                    if (!entry.endpoint().address().is_loopback()) {
                        return finish("ws:// goes only to this machine; another host needs wss://");
                    }
                }
                beast::get_lowest_layer(ws_).async_connect(
                    found, [this, finish, hostHeader, path](error_code connected, const tcp::endpoint&) {
                        if (connected) return finish(connected.message());
                        // The stream's own timeouts are off: openTimer_ and closeTimer_ bound the
                        // two handshakes, and an open connection may stay silent for as long as it
                        // likes.
                        websocket::stream_base::timeout timeouts{};
                        timeouts.handshake_timeout = websocket::stream_base::none();
                        timeouts.idle_timeout = websocket::stream_base::none();
                        timeouts.keep_alive_pings = false;
                        ws_.set_option(timeouts);
                        // A longer message fails its read with message_too_big, which StartReceive
                        // turns into an error and a dropped connection.
                        ws_.read_message_max(options_.maxMessageBytes);
                        // Each message goes out as a single frame instead of being split.
                        ws_.auto_fragment(false);
                        ws_.async_handshake(hostHeader, path, [finish](error_code shaken) {
                            finish(shaken ? shaken.message() : std::string());
                        });
                    });
            });
    }

    void StartSend(const std::shared_ptr<std::string>& text, const std::shared_ptr<std::promise<std::string>>& result) {
        if (state_ != State::OPEN) {
            result->set_value(std::string("the connection is ") + StateName(state_));
            return;
        }
        ws_.text(true);
        // The handler holds the text, because the buffer only points at it and the bytes must last
        // until the write ends. The stream allows one write at a time, so sends must not overlap.
        ws_.async_write(asio::buffer(*text), [this, text, result](error_code ec, std::size_t) {
            // During a closing handshake the failure is left to StartClose's finish, which settles
            // the state itself.
            if (ec && state_ == State::OPEN) Drop();
            result->set_value(ec ? ec.message() : std::string());
        });
    }

    void StartReceive(const std::shared_ptr<std::promise<std::pair<std::string, Message>>>& result) {
        // Reading is still allowed after our closing frame has gone, as the other side may not
        // have closed yet.
        if (state_ != State::OPEN && state_ != State::CLOSE_SENT) {
            result->set_value({std::string("the connection is ") + StateName(state_), Message{}});
            return;
        }
        // A read appends to the buffer, so bytes left by one that failed part-way would otherwise
        // begin the next message.
        readBuffer_.consume(readBuffer_.size());
        ws_.async_read(readBuffer_, [this, result](error_code ec, std::size_t) {
            Message message;
            if (ec == websocket::error::closed) {
                // The other side closed; the stream has answered its closing frame.
                if (state_ != State::ABORTED) state_ = State::CLOSED;
                result->set_value({"closed", message});
                return;
            }
            if (ec) {
                const std::string why =
                    ec == websocket::error::message_too_big
                        ? "a message over " + std::to_string(options_.maxMessageBytes) + " bytes came; the connection is closed"
                        : ec.message();
                // Dropped before the caller is answered, so the state is already ABORTED when
                // Receive returns.
                if (state_ == State::OPEN) Drop();
                result->set_value({why, message});
                return;
            }
            message.type = ws_.got_text() ? MessageType::TEXT : MessageType::BINARY;
            message.data = beast::buffers_to_string(readBuffer_.data());
            readBuffer_.consume(readBuffer_.size());
            result->set_value({std::string(), std::move(message)});
        });
    }

    void StartClose(std::uint16_t status, const std::string& reason, Done done) {
        if (state_ != State::OPEN) {
            // Worded before Drop changes the state, so the error names what the connection was
            // when Close was asked for. Closing while CONNECTING ends the attempt, and a second
            // Close during CLOSE_SENT cuts the handshake short.
            const std::string why = std::string("the connection is ") + StateName(state_);
            Drop();
            done(why);
            return;
        }
        state_ = State::CLOSE_SENT;
        auto finished = std::make_shared<bool>(false);
        // As in StartOpen, the timer and the handshake race and only the first to end reports.
        // Running out of time aborts the connection instead of leaving it in CLOSE_SENT.
        auto finish = [this, done, finished](const std::string& error) {
            if (*finished) return;
            *finished = true;
            closeTimer_.cancel();
            if (error.empty()) {
                state_ = State::CLOSED;
                // The stream has closed its socket; this only ends whatever still waits on it.
                error_code ignored;
                beast::get_lowest_layer(ws_).socket().close(ignored);
            } else {
                Drop();
            }
            done(error);
        };
        closeTimer_.expires_after(Seconds(options_.closeTimeoutSeconds));
        closeTimer_.async_wait([finish](error_code ec) {
            if (!ec) finish("the other side did not finish the closing handshake in time");
        });
        ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(status), reason), [finish](error_code ec) {
            finish(ec ? ec.message() : std::string());
        });
    }

    // On the connection's thread: ends the socket and every operation on it.
    void Drop() {
        // A connection that closed properly stays CLOSED, so a later Abort or the destructor does
        // not relabel it.
        if (state_ != State::CLOSED) state_ = State::ABORTED;
        resolver_.cancel();
        openTimer_.cancel();
        closeTimer_.cancel();
        // Pending reads and writes end with an error rather than vanish, so callers blocked in
        // Receive or SendText get their answer.
        beast::get_lowest_layer(ws_).close();
    }

private:
    // A refused address uses the connection up: the state leaves NONE, so another Open on it is
    // turned away.
    void Fail(const Done& done, const std::string& error) {
        state_ = State::ABORTED;
        done(error);
    }

    const Options options_;
    // Written only on the connection's thread; atomic because state() reads it from others.
    std::atomic<State> state_{State::NONE};
    // Declared ahead of the guard, resolver, stream and timers, which refer to it and so must be
    // destroyed first.
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    tcp::resolver resolver_;
    websocket::stream<beast::tcp_stream> ws_;
    asio::steady_timer openTimer_;
    asio::steady_timer closeTimer_;
    // Used by one read at a time, so calls to Receive must not overlap.
    beast::flat_buffer readBuffer_;
    std::mutex postMutex_;
    bool shutDown_ = false;
    // Last: it runs the io context above.
    std::thread thread_;
};

WebSocketClient::WebSocketClient(Options options) : connection_(std::make_shared<Connection>(options)) {}

// Letting go of the connection joins its thread, so a client must not be destroyed from one of its
// own callbacks.
WebSocketClient::~WebSocketClient() = default;

void WebSocketClient::Open(const std::string& url, Done done) {
    // When the work is refused, done runs right here on the caller's thread.
    if (!connection_->Post([c = connection_.get(), url, done] { c->StartOpen(url, done); })) done("the connection is gone");
}

WebSocketClient::State WebSocketClient::state() const { return connection_->state(); }

std::string WebSocketClient::SendText(const std::string& text) {
    auto result = std::make_shared<std::promise<std::string>>();
    std::future<std::string> sent = result->get_future();
    auto data = std::make_shared<std::string>(text);
    if (!connection_->Post([c = connection_.get(), data, result] { c->StartSend(data, result); })) {
        return "the connection is gone";
    }
    try {
        // Waits until the write has ended. A promise destroyed unfulfilled throws future_error,
        // which is reported like a refused post.
        return sent.get();
    } catch (const std::future_error&) {
        return "the connection is gone";
    }
}

std::string WebSocketClient::Receive(Message& message) {
    auto result = std::make_shared<std::promise<std::pair<std::string, Message>>>();
    auto received = result->get_future();
    if (!connection_->Post([c = connection_.get(), result] { c->StartReceive(result); })) return "the connection is gone";
    try {
        // Waits without a limit for a message, a close or an error; Abort from another thread ends
        // the wait.
        auto [error, got] = received.get();
        // Overwritten on an error too, then with an empty message.
        message = std::move(got);
        return error;
    } catch (const std::future_error&) {
        return "the connection is gone";
    }
}

void WebSocketClient::Close(std::uint16_t status, const std::string& reason, Done done) {
    if (!connection_->Post([c = connection_.get(), status, reason, done] { c->StartClose(status, reason, done); })) {
        done("the connection is gone");
    }
}

void WebSocketClient::Abort() {
    // Does not wait for the drop. A refused post needs no answer, since the destructor queues a
    // Drop of its own.
    connection_->Post([c = connection_.get()] { c->Drop(); });
}

const char* WebSocketClient::StateName(State state) {
    switch (state) {
        case State::NONE: return "NONE";
        case State::CONNECTING: return "CONNECTING";
        case State::OPEN: return "OPEN";
        case State::CLOSE_SENT: return "CLOSE_SENT";
        case State::CLOSE_RECEIVED: return "CLOSE_RECEIVED";
        case State::CLOSED: return "CLOSED";
        case State::ABORTED: return "ABORTED";
    }
    // Reached only by a value outside the enumeration.
    return "UNKNOWN";
}

}  // namespace platform
