/*
 * Turns the program's arguments into a CommandLine, or into one line of error text and no result.
 * Parse walks the list once from left to right: switches set a flag and go on, options with a
 * value take the next argument too, and the first argument it can't accept ends the walk. Rules
 * between two options are checked after the walk, so their order on the command line does not
 * matter. RunGame reads the filled struct later; nothing is opened or created here.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <filesystem>
#include <system_error>

std::optional<int> CommandLine::ParseCount(const std::string& text) {
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        // from_chars alone would take a leading minus and stop at the first letter.
        if (c < '0' || c > '9') return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // With only digits let through above, overflow is what fails here: "2147483647" is returned,
    // "2147483648" sets ec to result_out_of_range and gives nothing.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help does not end the walk, so "--help --bogus" is still an error.
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            continue;
        }
        if (arg == "--headless") {
            line.headless = true;
            continue;
        }
        if (arg == "--verbose") {
            line.verbose = true;
            continue;
        }
        // An option listed here also needs its own branch below: the closing else takes whatever
        // is left as --screenshot.
        const bool takesValue = arg == "--frames" || arg == "--assets" || arg == "--data-dir" || arg == "--screenshot" ||
                                arg == "--script";
        if (!takesValue) {
            error = "unknown argument '" + arg + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        // Moves i onto the value, so the loop does not read it as an option. Whatever follows is
        // taken as it stands: "--script --verbose" means a script file called "--verbose". An
        // option given twice keeps its last value.
        const std::string& value = args[++i];
        if (arg == "--frames") {
            line.frames = ParseCount(value);
            if (!line.frames) {
                error = "--frames needs a whole number from 0 to 2147483647, not '" + value + "'";
                return std::nullopt;
            }
        } else if (value.empty()) {
            // An empty folder or file name would quietly mean the default or the current folder.
            error = arg + " needs a non-empty value";
            return std::nullopt;
        } else if (arg == "--assets") {
            // With an error_code, is_directory reports a path it cannot examine as false instead
            // of throwing, so that ends in the same message.
            std::error_code ec;
            if (!std::filesystem::is_directory(value, ec)) {
                error = "--assets: '" + value + "' is not a folder";
                return std::nullopt;
            }
            line.assetsDir = value;
        } else if (arg == "--data-dir") {
            line.dataDir = value;
        } else if (arg == "--script") {
            line.scriptPath = value;
        } else {
            line.screenshotPath = value;
        }
    }
    if (line.headless && !line.screenshotPath.empty()) {
        error = "--screenshot needs the window: a headless run draws nothing";
        return std::nullopt;
    }
    return line;
}

const char* CommandLine::Usage() {
    return "usage: dojo [--headless] [--frames N] [--assets DIR] [--data-dir DIR] [--screenshot FILE]\n"
           "            [--script FILE] [--verbose]\n"
           "  --headless         run without a window (also when no display is there)\n"
           "  --frames N         stop after N frames (headless default: 600; a window runs until closed)\n"
           "  --assets DIR       read assets from DIR\n"
           "  --data-dir DIR     keep the save file, preferences and account data in DIR\n"
           "                     (default: $XDG_DATA_HOME/dojo or ~/.local/share/dojo)\n"
           "  --screenshot FILE  write the last frame drawn as a PNG image when the run ends\n"
           "  --script FILE      play the input written in FILE (taps, keys, typed text, waits; see README)\n"
           "  --verbose          print the game's info lines too (by default only warnings and errors)";
}
