// The program's command line: every value read strictly, and the built program's exit codes and
// save on a run that ends.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Script.h"
#include "kit/SaveFile.h"
#include "tests/support/TempFolder.h"

namespace {

// Tests the command-line parser in two ways: directly, with lists of arguments, and through the
// built binary, run by a shell and judged by its exit code, its standard error and the files it
// leaves. The tests of the binary share one runner, which drops standard output, so the messages
// they check are those on standard error. They keep the program's data in a temporary folder of
// their own, so a save found there comes from that test's runs. Rows of arguments and expected
// text drive the larger tests.
struct Case {
    // The words as the shell would have split them, without the program's name. A flag alone in
    // the list has no value, while a flag followed by "" has an empty one; the two give different
    // errors.
    std::vector<std::string> args;
    // Empty: parses; else a piece of the error.
    std::string error;
};

// The limits are those of a signed 32-bit number: 2147483647 parses and 2147483648 does not. The
// row of twenty nines does not fit 64 bits either, so a reader that wraps around would show here.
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
        // Made anew for each row, so a message left by one row cannot satisfy the next.
        std::string error;
        const auto line = CommandLine::Parse(c.args, error);
        // Prints the arguments in quotes, which keeps " 5" and "" readable in a failure message.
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
    // The assets folder must be a real one, since the parser refuses a path that is not a folder;
    // the data folder "d" need not exist.
    const auto line = CommandLine::Parse(
        {"--headless", "--frames", "7", "--data-dir", "d", "--assets", DOJO_ASSET_DIR}, error);
    // Stops the test here on a failed parse, because the lines below dereference the result.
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
    // The order of the redirections matters: standard error is first pointed at the pipe, then
    // standard output alone goes to /dev/null. The other way round both would be lost. The prefix
    // is joined as it is, so it must end with a space.
    const std::string command = prefix + DOJO_BINARY + " " + args + " 2>&1 >/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    // An exit code lies between 0 and 255, so -1, also returned when a signal ended the program,
    // cannot match an expected code.
    if (!pipe) return -1;
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    // Waits for the program to end and gives a wait status, not the exit code itself, hence the
    // macros below.
    const int status = ::pclose(pipe);
    // Replaces the caller's text, so one string can serve several runs.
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
    // The shell turns the two quotes into an empty argument; without them the flag would have no
    // value at all.
    EXPECT_EQ(RunDojo("--headless --data-dir ''", &errors), 2);
    EXPECT_NE(errors.find("--data-dir needs a non-empty value"), std::string::npos) << errors;
    // The flag stands last so that nothing after it can be taken as its value.
    EXPECT_EQ(RunDojo("--headless" + dataDir + " --frames", &errors), 2);
    EXPECT_NE(errors.find("--frames needs a value"), std::string::npos) << errors;
    // The runs above that name this folder must fail before they write anything into it.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "nothing ran";
}

// A script's error quotes its line; the bytes that drive a terminal are written out, not sent.
TEST(Program, AScriptsErrorLineNeverSendsControlBytesToTheConsole) {
    testsupport::TempFolder folder;
    const std::string script = (folder / "bad.txt").string();
    // The literal is split before "31m" because a hex escape takes in every hex digit that follows
    // it. The temporary stream closes at the end of the statement, so the script is complete
    // before the program reads it.
    std::ofstream(script) << "wait 1\n\x1b]0;owned\x07\x1b[2J\xc2\x9b" "31m\n";
    std::string errors;
    EXPECT_EQ(RunDojo("--headless --script " + script + " --data-dir " + (folder / "data").string(), &errors), 2);
    EXPECT_NE(errors.find("line 2: unknown command '\\x1b]0;owned\\x07\\x1b[2J\\xc2\\x9b31m'"), std::string::npos)
        << errors;
    for (const char control : {'\x1b', '\x07'}) EXPECT_EQ(errors.find(control), std::string::npos) << errors;
    // Printable works on characters, not on single high bytes: é passes whole, while U+009B, a
    // control character in two bytes, has both written out. U+00A0, the first character after that
    // control range, passes.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"plain text, caf\xc3\xa9", "plain text, caf\xc3\xa9"},
        {"\x1b[2J", "\\x1b[2J"},
        {"bell\x07 tab\t del\x7f", "bell\\x07 tab\\x09 del\\x7f"},
        {"c1 \xc2\x9b", "c1 \\xc2\\x9b"},
        {"\xc2\xa0 is a space", "\xc2\xa0 is a space"},
    };
    for (const auto& c : cases) EXPECT_EQ(Script::Printable(c.text), c.shown) << c.text;
}

TEST(Program, ARunThatEndsByItsFramesSavesBeforeItExits) {
    testsupport::TempFolder folder;
    EXPECT_EQ(RunDojo("--headless --frames 30 --data-dir " + folder.path().string()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / SaveFile::SAVE_FILE_NAME));
}

TEST(Program, ByDefaultItPrintsOnlyWarningsAndErrorsAndWithVerboseTheRestToo) {
    testsupport::TempFolder folder;
    std::string errors;
    EXPECT_EQ(RunDojo("--headless --frames 30 --data-dir " + folder.path().string(), &errors), 0);
    EXPECT_EQ(errors, "") << "a run that goes well says nothing";
    // Starts on the save of the quiet run above; only the added flag brings the info line.
    EXPECT_EQ(RunDojo("--headless --verbose --frames 30 --data-dir " + folder.path().string(), &errors), 0);
    EXPECT_NE(errors.find("[info] dojo: ran 30 frames"), std::string::npos) << errors;
}

TEST(Program, AWindowWithoutASoundDeviceSaysSoInOneLineAndNoPauseIsLogged) {
    testsupport::TempFolder folder;
    // ALSA with an empty configuration has no device on any machine, and complains on its own.
    const std::string noConfig = (folder / "alsa.conf").string();
    // Creates the file and leaves it empty.
    std::ofstream(noConfig).flush();
    struct Case {
        std::string environment;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" + noConfig, "no sound device (ALSA: "},
        {"SDL_AUDIODRIVER=no-such-driver", "no sound device (Audio target 'no-such-driver' not available)"},
        {"SDL_AUDIODRIVER=dummy", "no sound device (SDL's dummy audio driver)"},
    };
    const std::string data = " --data-dir " + (folder / "data").string();
    for (const Case& c : cases) {
        std::string errors;
        // SDL's dummy video driver gives the program a window on a machine without a display, so
        // the run takes the window's path and not the headless one.
        EXPECT_EQ(RunDojo("--frames 5" + data, &errors, "env SDL_VIDEODRIVER=dummy " + c.environment + " "), 0);
        // One line, and nothing else.
        EXPECT_EQ(errors.rfind("[warning] WindowHost: " + c.why, 0), 0u) << errors;
        // One line break, together with the ending checked next, means exactly one whole line; a
        // complaint printed by ALSA itself would raise the count.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_TRUE(errors.ends_with("; the game is silent\n")) << errors;
    }
    // The window made at the start is no pause of the game.
    std::string verbose;
    EXPECT_EQ(RunDojo("--verbose --frames 5" + data, &verbose, "env SDL_VIDEODRIVER=dummy "), 0);
    EXPECT_EQ(verbose.find("PAUSED"), std::string::npos) << verbose;
    // Shows that the run was logged, without which the missing "PAUSED" would prove nothing.
    EXPECT_NE(verbose.find("dojo: ran 5 frames"), std::string::npos) << verbose;
}

TEST(Program, WithoutADisplayItSaysSoInOneLineAndRunsHeadless) {
    testsupport::TempFolder folder;
    std::string errors;
    // SDL_VIDEODRIVER is removed too, as a value such as dummy would allow a window without any
    // display.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    EXPECT_EQ(RunDojo("--frames 5 --data-dir " + folder.path().string(), &errors, noDisplay), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / SaveFile::SAVE_FILE_NAME));
    EXPECT_NE(errors.find("dojo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running headless\n"),
              std::string::npos)
        << errors;
}

TEST(Program, OnlyAWindowLoadsTheWindowHostAndSdl) {
    testsupport::TempFolder folder;
    const std::string data = " --data-dir " + folder.path().string();
    // The dynamic loader names every library it loads.
    struct Case {
        std::string run;
        bool window;
    };
    for (const Case& c : std::vector<Case>{{"--headless --frames 5", false}, {"--frames 5", true}}) {
        std::string errors;
        // With LD_DEBUG=files the loader writes its report to standard error, which is what
        // RunDojo collects.
        EXPECT_EQ(RunDojo(c.run + data, &errors, "env LD_DEBUG=files SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "), 0)
            << c.run << "\n"
            << errors;
        // Compares presence with the expected flag, so the headless row fails if the library is
        // loaded and the window row fails if it is not.
        EXPECT_EQ(errors.find("libdojo-window.so") != std::string::npos, c.window) << c.run;
        EXPECT_EQ(errors.find("file=libSDL2-2.0.so") != std::string::npos, c.window) << c.run;
    }
}

}  // namespace
