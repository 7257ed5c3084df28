#pragma once
// The world chat's conversation, apart from the sockets that carry it: who is connected and
// authorised, who is in which channel, and what the server answers each message with. The chat
// server (platform/ChatServer.h) hands it every whole text message of a connection and carries
// out what comes back: the messages to send, and whether the sender's connection must close.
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
//   R.<message id>.<reason>  kept through the directory, once per player and line and at most
//               the rules' reports a minute; no answer.
//   T...        T.PONG.
// Anything else is ignored.
//
// Nothing the client chose comes back to it but its own line in a warning: a channel the rules
// do not list is answered as "", a kind of line that is none of the three as "_". Members are
// counted only for those in the channel, so nobody learns how many players are online before he
// has authorised and joined. A connection that sends more messages than the rules' burst and
// rate allow is to be closed.
//
// One thread at a time (the chat server's).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ChatRules.h"
#include "platform/ChatTokens.h"

namespace platform {

class ChatRoom {
public:
    using SessionId = std::uint64_t;

    struct Delivery {
        SessionId to = 0;
        std::string message;
    };
    struct Outcome {
        std::vector<Delivery> deliveries;
        // The sender broke a rule that ends his connection, and why.
        bool closeSender = false;
        std::string closeReason;
    };

    // nowMs: milliseconds since the Unix epoch. idPrefix starts every message and warning id.
    ChatRoom(std::shared_ptr<ChatDirectory> directory, ChatRules rules, std::function<std::int64_t()> nowMs,
             std::string idPrefix);

    // A connection came or went; a session unknown to the room is taken as new at its first message.
    void Open(SessionId session);
    void Close(SessionId session);
    Outcome Handle(SessionId from, std::string_view message);

    bool IsAuthorised(SessionId session) const;
    std::size_t SessionCount() const { return sessions_.size(); }
    std::size_t UnauthorisedCount() const;

    // A name as lines show it: no dots (they would shift the fields), no markup.
    static std::string SafeName(const std::string& name);

private:
    struct Session {
        std::optional<ChatMember> member;
        std::set<std::string> channels;
        // The messages it may still send now, and when that was counted.
        double allowance = 0;
        std::int64_t countedMs = 0;
    };
    struct Account {
        std::optional<std::int64_t> lastLineMs;
        // When his reports of the last minute came, oldest first.
        std::deque<std::int64_t> reportTimes;
        // The lines he reported, oldest first, and the same as a set.
        std::deque<std::string> reportedOrder;
        std::set<std::string> reported;
    };
    struct RecentLine {
        std::string messageId;
        std::string accountId;
        std::string text;
    };

    Session& SessionFor(SessionId id);
    bool TakeAllowance(Session& session, std::int64_t now) const;
    // The channel as an answer may name it: listed by the rules, else "".
    std::string Known(const std::string& channel) const;
    int MembersIn(const std::string& channel, const Session& asking) const;

    void Authorise(SessionId from, Session& session, const std::string& message, Outcome& out);
    void Join(SessionId from, Session& session, const std::string& message, Outcome& out);
    void Leave(SessionId from, Session& session, const std::string& message, Outcome& out);
    void Line(SessionId from, Session& session, const std::string& message, Outcome& out);
    void Report(Session& session, const std::string& message);
    const ChatWarningRule* BrokenRule(const std::string& text) const;
    void Warn(SessionId from, const ChatMember& member, const ChatStanding& standing, const ChatWarningRule& rule,
              const std::string& text, std::int64_t now, Outcome& out);

    const std::shared_ptr<ChatDirectory> directory_;
    const ChatRules rules_;
    const std::function<std::int64_t()> nowMs_;
    const std::string idPrefix_;
    std::map<SessionId, Session> sessions_;
    std::map<std::string, std::set<SessionId>> members_;
    std::map<std::string, Account> accounts_;
    std::deque<RecentLine> recent_;
    std::uint64_t lines_ = 0;
    std::uint64_t warnings_ = 0;
};

}  // namespace platform
