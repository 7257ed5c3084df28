/*
 * Builds a table by feeding each row back into a level-up function and writing every result as one
 * CSV line. CreateLevelMetaDump hands Write the player's own function, and Write takes it as a
 * parameter, so any other progression can be written the same way. Row turns a record into text,
 * with PlainNumber for the double. The rows form a chain, so one failed step leaves nothing to
 * compute the next from, and Write stops there.
 */
#include "tools/LevelTableDump.h"

#include <charconv>
#include <exception>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/Log.h"
#include "fighters/Player.h"
#include "platform/DataFolder.h"

namespace {

// The shortest text that reads back as the same double, with a point: to_chars ignores the locale.
std::string PlainNumber(double value) {
    char buffer[64];
    // to_chars adds no terminating zero, so the string is built from the range it reports; 1.5
    // gives "1.5".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

}  // namespace

std::string LevelTableDump::Row(const LevelMeta& row) {
    // Decimal's text is the invariant one already (a point, no grouping).
    return std::to_string(row.level) + "," + row.basePower.ToString() + "," + PlainNumber(row.expRequired);
}

bool LevelTableDump::Write(const std::filesystem::path& file, const LevelUp& levelUp) {
    engine::Log::Info("Creating level dump -- diff " + file.string() + " against the server scripts' table");
    std::error_code error;
    // The error code keeps a failure here from throwing; if the folder is missing, opening the
    // file fails and is reported below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        engine::Log::Error("LevelTableDump: cannot write " + file.string());
        return false;
    }
    out << HEADER << '\n';
    LevelMeta row{1, engine::Decimal(1), 1.5};
    out << Row(row) << '\n';
    const engine::Decimal last(LAST_BASE_POWER);
    // Tests the row already written: one at exactly 2,000,000,000 still gets a successor, and the
    // first above it ends the table. The level-up has to keep raising the base power, since
    // otherwise only an exception or a failed write ends the loop.
    while (out && row.basePower <= last) {
        try {
            row = levelUp(row);
        } catch (const std::exception& e) {
            // The assignment did not happen when the level-up threw, so row still holds the level
            // it started from.
            engine::Log::Error("Exception occurred trying to level up from level " + std::to_string(row.level) +
                               " with base power " + row.basePower.ToString() + " and exp required " +
                               PlainNumber(row.expRequired));
            engine::Log::Error(e.what());
            return false;
        }
        out << Row(row) << '\n';
        // Flushing each row brings a write error into the stream's state before the next loop
        // test.
        out.flush();
    }
    if (!out) {
        engine::Log::Error("LevelTableDump: writing " + file.string() + " failed after level " + std::to_string(row.level));
        return false;
    }
    return true;
}

bool LevelTableDump::CreateLevelMetaDump() {
    return Write(platform::DataFolder::Path() / FOLDER / FILE_NAME, &Player::LevelUp);
}
