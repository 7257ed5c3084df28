// The game program: reads the command line, then runs the game (see Run.h).
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Run.h"
#include "engine/Log.h"
#include "platform/Memory.h"

int main(int argc, char** argv) {
    platform::KeepOneHeap();
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto line = CommandLine::Parse(args, error);
    if (!line) {
        std::fprintf(stderr, "dojo: %s\n%s\n", error.c_str(), CommandLine::Usage());
        return 2;
    }
    if (line->help) {
        std::puts(CommandLine::Usage());
        return 0;
    }
    // A player's console shows what went wrong; what went right is for --verbose.
    engine::Log::SetPrintLevel(line->verbose ? engine::LogLevel::INFO : engine::LogLevel::WARNING);
    return RunGame(*line);
}
