#pragma once
// The game's own world-chat server, for this machine: a websocket server on 127.0.0.1 speaking
// the chat's wire form (platform/ChatWire.h), so the chat works without a network. It answers on
// a thread of its own.
//
// What it does with each message from a client:
//   A.<token>   asks the directory whose token it is: A.0, or A.2 (unknown), A.3 (empty), A.4
//               (expired). The sender of every later line is the token's account and name,
//               never anything the client says.
//   J.<channel> J.0.<members>.<channel>; J.2.<channel> before the authorisation or for a
//               channel the rules do not list; J.3.<channel> when already in it.
//   L.<channel> L.0.<channel>, or L.2.<channel> when not in it.
//   C.<channel>.<metadata>.<text>
//               a line ("C"), an emote ("E") or neither ("_"): refused (C.<code>.<channel>.
//               <members>.<metadata>.<why>) when not in the channel, without a character, below
//               the rules' base power, within their seconds of the last line, while muted, when
//               empty or too long, or when it earns a warning (the warning is pushed first:
//               W.<id>.<points>.<reason>.<mute>.<ms left>.<text>, and kept through the
//               directory); otherwise sent to every member, the sender included, as
//               C.0.<channel>.<members>.<metadata>.<account>.<message id>.<admin>.<name>.<text>
//               with dots and markup in the name made harmless.
//   R.<message id>.<reason>  kept through the directory; no answer.
//   T...        T.PONG.
// Anything else is ignored; a message over the size limit closes that connection.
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
        // Milliseconds since the Unix epoch; empty for the system clock.
        std::function<std::int64_t()> nowMs;
    };

    // Starts listening; ok() says whether it could (error() why not).
    ChatServer(std::shared_ptr<ChatDirectory> directory, Options options);
    // Closes every connection (going away) and stops.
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

    // A name as lines show it: no dots (they would shift the fields), no markup.
    static std::string SafeName(const std::string& name);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
