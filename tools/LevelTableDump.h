#pragma once
// The level table dump, a developer's tool that nothing in the game calls: writes the client's
// level table (level, base power, experience required) as CSV, so that it can be set beside the
// server scripts' copy of the table. The numbers are written the same on every machine (a point
// for the decimals, no grouping), whatever the machine's locale.
#include <filesystem>
#include <functional>

#include "records/PlayerProgress.h"

class LevelTableDump {
public:
    static constexpr const char* HEADER = "Level,BasePower,ExpRequired";
    // Under the data folder.
    static constexpr const char* FOLDER = "leveldump";
    static constexpr const char* FILE_NAME = "levels.csv";
    // The table is written up to and including the first row above this base power.
    static constexpr long long LAST_BASE_POWER = 2'000'000'000;

    using LevelUp = std::function<LevelMeta(LevelMeta)>;

    // Writes the table to the file, made (or emptied) with its folder: the header, then the rows
    // from {1, 1, 1.5} on, each the level-up of the one before. A level-up that throws, or a write
    // that fails, is logged with the row it came from and ends the table; the lines already
    // written stay. False when the file could not be made or the table did not end as it should.
    static bool Write(const std::filesystem::path& file, const LevelUp& levelUp);
    // The player's own table to FOLDER/FILE_NAME in the data folder.
    static bool CreateLevelMetaDump();

    // One row as the file has it.
    static std::string Row(const LevelMeta& row);
};
