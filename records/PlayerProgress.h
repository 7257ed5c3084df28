#pragma once
// The player's level rows, his second level track, his bestiary and his moderation warnings, as
// the server keeps them. The player names them Player::LevelMeta, Player::Revivance,
// Player::Beastmaster and Player::Warning.
#include <map>
#include <optional>
#include <string>

#include "engine/Decimal.h"

// One row of the level table.
struct LevelMeta {
    int level = 0;
    engine::Decimal basePower;
    double expRequired = 0;
};

// The second level track.
struct Revivance {
    LevelMeta meta;
    int bonus = 0;
    int used = 0;
    engine::Decimal last;
};

// The bestiary. Enemies are keyed by their kind's number (an EnemyType value).
struct BeastmasterRecord {
    int level = 0;
    std::map<int, int> enemies;
    unsigned expBonus = 0;
    unsigned goldBonus = 0;
    unsigned wisdomBonus = 0;
};

// One moderation warning. The texts come from outside the game: escape them before they go into
// rich text.
struct PlayerWarning {
    std::optional<std::string> discordMessageId;  // the id of the moderation message
    std::optional<std::string> messageText;       // the message that was flagged
    std::optional<std::string> warningReason;
    bool isRead = false;
};
