#pragma once
// The program's command line. Every option value is read strictly: a value that is empty, not a
// whole number or out of range, or an option without its value, is an error the program reports
// before it starts anything.
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    // The frames a headless run lasts when --frames is not given.
    static constexpr int DEFAULT_HEADLESS_FRAMES = 600;

    bool help = false;
    bool headless = false;
    // Print the info lines of the log too (by default only warnings and errors).
    bool verbose = false;
    // Set: stop after this many frames. Unset: headless runs DEFAULT_HEADLESS_FRAMES (with a script,
    // until the script has played out), a window runs until it is closed.
    std::optional<int> frames;
    std::string assetsDir;
    std::string dataDir;
    std::string screenshotPath;
    // Scripted input (see app/Script.h); empty for none.
    std::string scriptPath;

    // The arguments after the program's name. On an error, returns nothing and sets error to one
    // line that names the argument.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error);
    // A whole decimal number from 0 to INT_MAX, nothing else (no sign, blanks or trailing text).
    static std::optional<int> ParseCount(const std::string& text);

    static const char* Usage();
};
