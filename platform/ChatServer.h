#pragma once
// The game's own world-chat server, for this machine: a websocket server on 127.0.0.1 speaking
// the chat's wire form (platform/ChatWire.h), so the chat works without a network. It answers on
// a thread of its own; what it answers is the chat room's (platform/ChatRoom.h).
//
// It runs inside the game, so no peer may cost the game more than a little: each connection has
// to authorise within authoriseSeconds, is pinged once nothing has come from it for half of
// idleSeconds and dropped at their end, and is closed (1008) once more than maxQueuedBytes wait
// to be sent to it (a peer that does not read) or once it sends faster than the rules allow.
// Connections past maxSessions (never more than a quarter of the descriptors the process may
// open, so the game's saves always find one), past maxUnauthorisedSessions not yet authorised or
// past maxSessionsPerAddress from one address are closed as they come. When no descriptor is left
// to accept with, the server waits acceptPauseSeconds before it tries again. A message over
// maxMessageBytes closes that connection.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ChatRules.h"
#include "platform/ChatTokens.h"

namespace platform {

class ChatServer {
public:
    struct Options {
        // 0 for any free port.
        std::uint16_t port = 0;
        ChatRules rules;
        std::size_t maxMessageBytes = 64 * 1024;
        std::size_t maxQueuedBytes = 256 * 1024;
        double authoriseSeconds = 10;
        double idleSeconds = 30;
        std::size_t maxSessions = 128;
        std::size_t maxUnauthorisedSessions = 16;
        std::size_t maxSessionsPerAddress = 64;
        double acceptPauseSeconds = 0.25;
        // Milliseconds since the Unix epoch; empty for the system clock.
        std::function<std::int64_t()> nowMs;
    };

    // What the server has done so far.
    struct Stats {
        int connections = 0;
        // Closed as they came: past a cap.
        int refused = 0;
        // Accepts that failed (no descriptor left), each followed by the pause.
        int failedAccepts = 0;
        // Closed by the server for a broken rule (1008): too slow to read, too fast to send, no
        // authorisation in time.
        int closedForPolicy = 0;
    };

    // Starts listening; ok() says whether it could (error() why not).
    ChatServer(std::shared_ptr<ChatDirectory> directory, Options options);
    // Closes every connection (going away) and stops; with none open it stops at once.
    ~ChatServer();
    ChatServer(const ChatServer&) = delete;
    ChatServer& operator=(const ChatServer&) = delete;

    bool ok() const;
    const std::string& error() const;
    std::uint16_t port() const;
    // "127.0.0.1:<port>", what the chat client connects to.
    std::string Domain() const;
    // The connections open now. Waits for the server's thread.
    int ConnectionCount() const;
    // Waits for the server's thread.
    Stats GetStats() const;
    // The most connections this server keeps at once.
    std::size_t SessionCap() const;

    // A name as lines show it: no dots (they would shift the fields), no markup.
    static std::string SafeName(const std::string& name);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
