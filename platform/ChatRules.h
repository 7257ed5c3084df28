#pragma once
// The chat server's rules, kept as data: who may write, how often and how much, which words earn
// a warning and how many warning points bring which mute.
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// A line holding any of the phrases (letter case aside) earns the warning.
struct ChatWarningRule {
    std::vector<std::string> phrases;
    std::string reason;
    int points = 1;
};

// Reaching the points (counted over every warning the player had) mutes him this long.
struct ChatMuteStep {
    int points = 0;
    int muteSeconds = 0;
};

struct ChatRules {
    // The channels a player may join.
    std::vector<std::string> channels{"W"};
    // The highest base power a player needs before his lines go out.
    double minBasePower = 2;
    // A player's lines go out at most once in this many seconds.
    int secondsBetweenLines = 6;
    // Counted in characters, not bytes.
    std::size_t maxLineCharacters = 300;
    // The longest report reason kept.
    std::size_t maxReasonCharacters = 200;
    // The lines kept, newest last, so that a report can name what it is about.
    std::size_t recentLinesKept = 200;
    // Every connection may send this many messages at once and this many more a second; one
    // that sends faster is closed (the game's own client sends a few a minute).
    int messageBurst = 30;
    int messagesPerSecond = 5;
    // A player's reports kept in a minute; those beyond are dropped. Each line is reported once
    // by a player: the ids of his last reportedIdsKept reports are remembered.
    int reportsPerMinute = 10;
    std::size_t reportedIdsKept = 200;
    std::vector<ChatWarningRule> warnings{
        {{"buy gold", "sell gold", "free gold", "free tokens"}, "Spamming or advertising", 1},
        {{"idiot", "loser", "noob"}, "Insulting other players", 1},
    };
    // In rising order of points; the highest step reached applies.
    std::vector<ChatMuteStep> mutes{{2, 5 * 60}, {3, 60 * 60}, {4, 24 * 60 * 60}};
};

}  // namespace platform
