#pragma once
// Who may use the world chat: the tokens the game server hands out ("GetChatToken" and the
// check-in) for an account, its name and base power, good for a while; and each account's
// standing there (warning points, the end of a mute), which the chat server's warnings change.
// The chat server reads the registry; the backend fills it and keeps the warnings and reports
// in its store through the recorder. Every operation is safe from any thread.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// The account a token speaks for, as it was when the token was issued.
struct ChatMember {
    std::string accountId;
    // The character's name; empty before the character exists.
    std::string name;
    double basePower = 0;
    bool admin = false;
};

struct ChatStanding {
    int warningPoints = 0;
    // Milliseconds since the Unix epoch; 0 when never muted.
    std::int64_t muteEndMs = 0;
};

// One warning the chat server gave.
struct ChatWarningRecord {
    std::string moderationId;
    std::string messageText;
    std::string reason;
    int points = 0;
    std::int64_t muteEndMs = 0;
    std::int64_t timeMs = 0;
};

// One line a player reported.
struct ChatReport {
    std::string reporterId;
    std::string messageId;
    // The line's author and text, when the server still knew the line.
    std::string reportedId;
    std::string messageText;
    std::string reason;
    std::int64_t timeMs = 0;
};

// What the chat server asks of the game's accounts.
class ChatDirectory {
public:
    enum class Verdict { ACCEPTED = 0, UNKNOWN = 1, EXPIRED = 2, MALFORMED = 3 };

    virtual ~ChatDirectory() = default;
    // Fills member for a good token.
    virtual Verdict Authorise(const std::string& token, ChatMember& member) = 0;
    virtual ChatStanding StandingOf(const std::string& accountId) = 0;
    virtual void RecordWarning(const std::string& accountId, const ChatWarningRecord& warning) = 0;
    virtual void RecordReport(const ChatReport& report) = 0;
};

class ChatTokenRegistry : public ChatDirectory {
public:
    struct Recorder {
        std::function<void(const std::string& accountId, const ChatWarningRecord& warning)> warning;
        std::function<void(const ChatReport& report)> report;
    };

    // nowMs: milliseconds since the Unix epoch; empty for the system clock.
    explicit ChatTokenRegistry(std::function<std::int64_t()> nowMs = {});

    // A new token for the member, good for validitySeconds from now. The stored standing is
    // taken where it is later or higher than what the registry holds. None when the system's
    // random source fails.
    std::optional<std::string> Issue(const ChatMember& member, const ChatStanding& stored, int validitySeconds);
    // Where warnings and reports are kept; empty parts keep nothing.
    void SetRecorder(Recorder recorder);

    Verdict Authorise(const std::string& token, ChatMember& member) override;
    ChatStanding StandingOf(const std::string& accountId) override;
    void RecordWarning(const std::string& accountId, const ChatWarningRecord& warning) override;
    void RecordReport(const ChatReport& report) override;

    std::int64_t NowMs() const;

private:
    struct Entry {
        ChatMember member;
        std::int64_t expiresMs = 0;
    };

    std::function<std::int64_t()> nowMs_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> tokens_;
    std::map<std::string, ChatStanding> standings_;
    Recorder recorder_;
};

}  // namespace platform
