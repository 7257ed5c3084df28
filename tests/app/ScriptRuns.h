#pragma once
// Runs of the built program, headless on its own backend, driven by the scripts in
// tests/app/scripts/: one run and its log, the log without what differs between runs by design,
// and a script played several times over, every run expected to say the same.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/LocalBackend.h"
#include "platform/Sqlite.h"
#include "tests/support/TempFolder.h"

namespace scriptruns {

inline const std::string SCRIPTS = std::string(DOJO_TEST_DATA_DIR) + "/../app/scripts/";

// Runs the built program; returns its exit code and everything it wrote.
inline int RunProgram(const std::string& args, std::string& output) {
    const std::string command = std::string(DOJO_BINARY) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    output.clear();
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool Has(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

// A preparation that gives each run its own copy of a data folder made once.
inline std::function<void(const testsupport::TempFolder&)> CopyOf(const testsupport::TempFolder& made) {
    return [&made](const testsupport::TempFolder& folder) {
        std::filesystem::copy(made.path(), folder.path(), std::filesystem::copy_options::recursive);
    };
}

// A run on a fresh, empty data folder.
inline void NoFolder(const testsupport::TempFolder&) {}

// A new player starts in the dream; a run about a later stage starts his store past it, on the
// city's opening stage, where the dream's waking leaves him.
inline const char* const PAST_THE_DREAM =
    "UPDATE player_progress SET current_zone = 1, current_area = 0, current_stage = 0";

// Runs the statements on the store of the folder.
inline void ChangeStore(const testsupport::TempFolder& folder, const std::vector<std::string>& statements) {
    platform::LocalBackend backend((folder / "backend.sqlite3").string());
    ASSERT_TRUE(backend.WithStore([&](platform::SqliteDatabase& store) {
        for (const std::string& statement : statements) store.Prepare(statement.c_str()).Step();
    }));
}

// A folder after a first start, past the dream, with these statements run on its store.
inline void FirstStartFolder(const testsupport::TempFolder& folder, const std::vector<std::string>& statements) {
    std::string output;
    ASSERT_EQ(RunProgram("--headless --data-dir " + folder.path().string() + " --script " + SCRIPTS + "first_start.txt",
                         output),
              0)
        << output;
    std::vector<std::string> all = {PAST_THE_DREAM};
    all.insert(all.end(), statements.begin(), statements.end());
    ChangeStore(folder, all);
}

// What a run's log says, without what differs from run to run by design: the data folder, the chat
// server's port on this machine and the new account's ids.
inline std::string Repeatable(const std::string& output, const testsupport::TempFolder& folder) {
    std::string text = std::regex_replace(output, std::regex(folder.path().string()), "DATA");
    text = std::regex_replace(text, std::regex("127\\.0\\.0\\.1:[0-9]+"), "PORT");
    return std::regex_replace(text, std::regex("[0-9A-Fa-f]{6}\\.\\.\\."), "ID...");
}

// Runs the script this many times, each on a data folder made by prepare, and expects every run to
// pass, to satisfy check and to say exactly the same, frame count included. The backend's replies
// take their own time on another thread; a run must not depend on how long.
inline void ExpectTheSameRunEveryTime(const std::string& script, int runs,
                                      const std::function<void(const testsupport::TempFolder&)>& prepare,
                                      const std::function<void(const std::string& output)>& check) {
    std::string first;
    for (int run = 0; run < runs; ++run) {
        testsupport::TempFolder folder;
        prepare(folder);
        std::string output;
        ASSERT_EQ(RunProgram("--headless --verbose --data-dir " + folder.path().string() + " --script " + SCRIPTS + script,
                             output),
                  0)
            << "run " << run + 1 << ":\n"
            << output;
        check(output);
        if (::testing::Test::HasFatalFailure()) return;
        const std::string seen = Repeatable(output, folder);
        if (run == 0) {
            first = seen;
        } else {
            ASSERT_EQ(seen, first) << "run " << run + 1 << " differs from the first";
        }
    }
}

// Plays the scripts one after another on one fresh data folder, each a run of its own as a player's
// sessions are, and does it all this many times over on fresh folders, side by side (a long road
// takes minutes): every part must pass, satisfy its check and say exactly the same in every
// time. The last check looks at a folder the parts left.
inline void ExpectTheSameRoadEveryTime(const std::vector<std::string>& scripts, int runs,
                                       const std::function<void(std::size_t part, const std::string& output)>& check,
                                       const std::function<void(const testsupport::TempFolder&)>& atTheEnd) {
    struct Road {
        testsupport::TempFolder folder;
        std::vector<int> codes;
        std::vector<std::string> outputs;
    };
    std::vector<std::unique_ptr<Road>> roads;
    for (int run = 0; run < runs; ++run) roads.push_back(std::make_unique<Road>());
    std::vector<std::thread> players;
    for (const auto& road : roads) {
        players.emplace_back([&scripts, r = road.get()] {
            for (const std::string& script : scripts) {
                std::string output;
                const int code = RunProgram("--headless --verbose --data-dir " + r->folder.path().string() +
                                                " --script " + SCRIPTS + script,
                                            output);
                r->codes.push_back(code);
                r->outputs.push_back(std::move(output));
                if (code != 0) return;
            }
        });
    }
    for (std::thread& player : players) player.join();
    for (std::size_t run = 0; run < roads.size(); ++run) {
        const Road& road = *roads[run];
        for (std::size_t part = 0; part < road.codes.size(); ++part) {
            ASSERT_EQ(road.codes[part], 0) << "run " << run + 1 << ", " << scripts[part] << ":\n" << road.outputs[part];
            check(part, road.outputs[part]);
            if (::testing::Test::HasFatalFailure()) return;
            if (run > 0) {
                ASSERT_EQ(Repeatable(road.outputs[part], road.folder), Repeatable(roads[0]->outputs[part], roads[0]->folder))
                    << "run " << run + 1 << ": " << scripts[part] << " differs from the first";
            }
        }
        ASSERT_EQ(road.codes.size(), scripts.size());
    }
    atTheEnd(roads.back()->folder);
}

}  // namespace scriptruns
