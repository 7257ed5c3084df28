#pragma once
// One websocket connection from this machine, over TCP. Whole messages go out and come in; a
// message is never split or joined with another. Only "ws://" to this machine's own addresses is
// opened: a plain connection to another host would carry the chat's token and lines in the clear,
// so other hosts wait for "wss://" (refused here until the TLS stream is added beside the plain
// one).
//
// The connection runs on a thread of its own; the calls below may come from any thread, and one
// send, one receive and a close may be under way at the same time (the chat's sender thread, its
// receiver thread and the main thread). The state may be read from any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class WebSocketClient {
public:
    enum class State { NONE = 0, CONNECTING = 1, OPEN = 2, CLOSE_SENT = 3, CLOSE_RECEIVED = 4, CLOSED = 5, ABORTED = 6 };
    enum class MessageType { TEXT = 0, BINARY = 1, CLOSE = 2 };

    struct Options {
        // A longer message coming in closes the connection (status 1009) and fails the receive.
        std::size_t maxMessageBytes = 64 * 1024;
        // From resolving the host to the end of the opening handshake.
        double openTimeoutSeconds = 10;
        // The closing handshake; past it the connection is dropped.
        double closeTimeoutSeconds = 3;
    };

    struct Message {
        MessageType type = MessageType::CLOSE;
        std::string data;
    };

    // Called once, on the connection's own thread, with "" for success or why it failed.
    using Done = std::function<void(const std::string& error)>;

    explicit WebSocketClient(Options options);
    WebSocketClient() : WebSocketClient(Options{}) {}
    // Drops the connection (every call under way returns with an error) and ends its thread.
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Starts opening "ws://host[:port][/path]"; once only. done runs when the socket is open or
    // the opening failed (a bad or refused address fails too, before anything is sent).
    void Open(const std::string& url, Done done);
    State state() const;

    // Sends one whole text message and waits until it is written. "" or why it failed.
    std::string SendText(const std::string& text);
    // Waits for one whole message (pings are answered on the way and never show). "" or why it
    // failed; a close from the other side is a failure ("closed") with the message type CLOSE.
    std::string Receive(Message& message);
    // Sends the closing frame with the status and reason and waits for the other side's, within
    // the close time-out; past it, or when the handshake fails, the connection is dropped. done
    // runs once it is over either way ("" only for a whole handshake). A connection that is not
    // open is dropped at once.
    void Close(std::uint16_t status, const std::string& reason, Done done);
    // Drops the connection at once; calls under way return with an error.
    void Abort();

    static const char* StateName(State state);

private:
    class Connection;
    std::shared_ptr<Connection> connection_;
};

}  // namespace platform
