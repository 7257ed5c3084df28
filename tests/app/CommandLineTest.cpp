// The program's command line: every value read strictly, and the built program's exit codes and
// save on a run that ends.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "kit/SaveFile.h"
#include "tests/support/TempFolder.h"

namespace {

struct Case {
    std::vector<std::string> args;
    // Empty: parses; else a piece of the error.
    std::string error;
};

TEST(CommandLine, ReadsEveryValueStrictly) {
    const std::vector<Case> cases = {
        {{"--frames", "12"}, ""},
        {{"--frames", "0"}, ""},
        {{"--frames", "2147483647"}, ""},
        {{"--frames", "abc"}, "--frames needs a whole number"},
        {{"--frames", "12abc"}, "--frames needs a whole number"},
        {{"--frames", "-1"}, "--frames needs a whole number"},
        {{"--frames", "+5"}, "--frames needs a whole number"},
        {{"--frames", " 5"}, "--frames needs a whole number"},
        {{"--frames", ""}, "--frames needs a whole number"},
        {{"--frames", "2147483648"}, "--frames needs a whole number"},
        {{"--frames", "99999999999999999999"}, "--frames needs a whole number"},
        {{"--frames"}, "--frames needs a value"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--data-dir", ""}, "--data-dir needs a non-empty value"},
        {{"--assets", ""}, "--assets needs a non-empty value"},
        {{"--assets", "/no/such/folder"}, "is not a folder"},
        {{"--screenshot", ""}, "--screenshot needs a non-empty value"},
        {{"--headless", "--screenshot", "x.png"}, "--screenshot needs the window"},
        {{"--frame", "5"}, "unknown argument '--frame'"},
        {{"5"}, "unknown argument '5'"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto line = CommandLine::Parse(c.args, error);
        const std::string shown = testing::PrintToString(c.args);
        if (c.error.empty()) {
            EXPECT_TRUE(line) << shown << ": " << error;
        } else {
            EXPECT_FALSE(line) << shown;
            EXPECT_NE(error.find(c.error), std::string::npos) << shown << ": " << error;
        }
    }
}

TEST(CommandLine, KeepsTheValuesGiven) {
    std::string error;
    const auto line = CommandLine::Parse(
        {"--headless", "--frames", "7", "--data-dir", "d", "--assets", DOJO_ASSET_DIR}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_TRUE(line->headless);
    EXPECT_EQ(line->frames, 7);
    EXPECT_EQ(line->dataDir, "d");
    EXPECT_EQ(line->assetsDir, DOJO_ASSET_DIR);
    const auto none = CommandLine::Parse({}, error);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->frames) << "no --frames: the host's own length";
}

// Runs the built program; returns its exit code and what it wrote to standard error.
int RunDojo(const std::string& args, std::string* errors = nullptr, const std::string& prefix = "") {
    const std::string command = prefix + DOJO_BINARY + " " + args + " 2>&1 >/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int status = ::pclose(pipe);
    if (errors) *errors = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, ABadValueIsAClearErrorWithExitCode2) {
    testsupport::TempFolder folder;
    const std::string dataDir = " --data-dir " + folder.path().string();
    std::string errors;
    EXPECT_EQ(RunDojo("--headless --frames abc" + dataDir, &errors), 2);
    EXPECT_NE(errors.find("dojo: --frames needs a whole number from 0 to 2147483647, not 'abc'"), std::string::npos)
        << errors;
    EXPECT_EQ(RunDojo("--headless --frames 12abc" + dataDir), 2);
    EXPECT_EQ(RunDojo("--headless --data-dir ''", &errors), 2);
    EXPECT_NE(errors.find("--data-dir needs a non-empty value"), std::string::npos) << errors;
    EXPECT_EQ(RunDojo("--headless" + dataDir + " --frames", &errors), 2);
    EXPECT_NE(errors.find("--frames needs a value"), std::string::npos) << errors;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "nothing ran";
}

TEST(Program, ARunThatEndsByItsFramesSavesBeforeItExits) {
    testsupport::TempFolder folder;
    EXPECT_EQ(RunDojo("--headless --frames 30 --data-dir " + folder.path().string()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / SaveFile::SAVE_FILE_NAME));
}

TEST(Program, WithoutADisplayItSaysSoInOneLineAndRunsHeadless) {
    testsupport::TempFolder folder;
    std::string errors;
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    EXPECT_EQ(RunDojo("--frames 5 --data-dir " + folder.path().string(), &errors, noDisplay), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / SaveFile::SAVE_FILE_NAME));
    EXPECT_NE(errors.find("dojo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running headless\n"),
              std::string::npos)
        << errors;
}

}  // namespace
