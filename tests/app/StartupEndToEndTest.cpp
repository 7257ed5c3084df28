// The real program, headless on the local backend, driven by scripts: a fresh machine goes from
// the logo through the consent screens to a new account, checks in and reaches the character
// creator; the next start on the same data folder skips the consent and logs in to the same
// account. Also the script's own errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include "kit/SaveFile.h"
#include "tests/support/TempFolder.h"

namespace {

const std::string SCRIPTS = std::string(DOJO_TEST_DATA_DIR) + "/../app/scripts/";

// Runs the built program; returns its exit code and everything it wrote.
int RunProgram(const std::string& args, std::string& output) {
    const std::string command = std::string(DOJO_BINARY) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    output.clear();
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Has(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

std::string AccountOf(const std::string& output) {
    std::smatch m;
    const std::regex account("Checked in to account (\\S+)");
    return std::regex_search(output, m, account) ? m[1].str() : "";
}

SaveFile::Data Record(const testsupport::TempFolder& folder) {
    std::ifstream in(folder / SaveFile::SAVE_FILE_NAME, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    SaveFile::Data record;
    EXPECT_TRUE(SaveFile::ReadRecord(bytes, record, nullptr));
    return record;
}

TEST(StartupEndToEnd, AFreshMachineMakesAnAccountAndTheNextStartLogsBackIntoIt) {
    testsupport::TempFolder folder;
    const std::string common = "--headless --frames 4000 --data-dir " + folder.path().string() + " --script ";
    std::string first;
    ASSERT_EQ(RunProgram(common + SCRIPTS + "first_start.txt", first), 0) << first;
    EXPECT_TRUE(Has(first, "LogoScreen: Completed.")) << first;
    EXPECT_TRUE(Has(first, "PolicyScreen: Loading state OFFLINE_PRIVACY"));
    EXPECT_TRUE(Has(first, "PolicyScreen: Policy screen finished."));
    EXPECT_TRUE(Has(first, "Account state is NEW"));
    EXPECT_TRUE(Has(first, "SplashScreen: CheckIn complete."));
    EXPECT_TRUE(Has(first, "CharacterCreator: Opened."));
    EXPECT_FALSE(Has(first, "[error]")) << first;
    const std::string account = AccountOf(first);
    ASSERT_FALSE(account.empty()) << first;
    const SaveFile::Data afterFirst = Record(folder);
    ASSERT_TRUE(afterFirst.guid.has_value());
    EXPECT_TRUE(afterFirst.guidVerified);
    EXPECT_EQ(afterFirst.privacyPolicyAgreed, 3);
    EXPECT_EQ(afterFirst.rulesAgreed, 2);

    std::string next;
    ASSERT_EQ(RunProgram(common + SCRIPTS + "next_start.txt", next), 0) << next;
    EXPECT_FALSE(Has(next, "PolicyScreen: Loading state")) << "everything agreed: no consent screen";
    EXPECT_TRUE(Has(next, "Account state is EXISTING_GUID")) << next;
    EXPECT_TRUE(Has(next, "CharacterCreator: Opened."));
    EXPECT_FALSE(Has(next, "Generated new GUID")) << "no new account";
    EXPECT_EQ(AccountOf(next), account);
    EXPECT_EQ(Record(folder).guid, afterFirst.guid) << "the same save record";
    EXPECT_FALSE(Has(next, "[error]")) << next;
}

TEST(StartupEndToEnd, AScriptLineThatIsNoCommandIsAnErrorWithItsLineNumber) {
    testsupport::TempFolder folder;
    const std::string script = (folder / "bad.txt").string();
    std::ofstream(script) << "# fine\nwait 3\ntap Continue button\njump 4\n";
    std::string output;
    EXPECT_EQ(RunProgram("--headless --data-dir " + (folder / "data").string() + " --script " + script, output), 2);
    EXPECT_TRUE(Has(output, "line 4: unknown command 'jump'")) << output;
    std::ofstream(script) << "wait soon\n";
    EXPECT_EQ(RunProgram("--headless --data-dir " + (folder / "data").string() + " --script " + script, output), 2);
    EXPECT_TRUE(Has(output, "line 1: wait needs")) << output;
    EXPECT_EQ(RunProgram("--headless --data-dir " + (folder / "data").string() + " --script " + script + ".missing", output),
              2);
}

TEST(StartupEndToEnd, AHeadlessScriptWithoutFramesRunsUntilItHasPlayedOut) {
    testsupport::TempFolder folder;
    const std::string script = (folder / "long.txt").string();
    std::ofstream(script) << "wait 700\n";  // longer than a headless run lasts without a script
    std::string output;
    EXPECT_EQ(RunProgram("--headless --data-dir " + (folder / "data").string() + " --script " + script, output), 0);
    EXPECT_TRUE(Has(output, "dojo: ran 701 frames")) << output;
}

TEST(StartupEndToEnd, ATapAtAnObjectThatIsNotThereFailsTheRun) {
    testsupport::TempFolder folder;
    const std::string script = (folder / "tap.txt").string();
    std::ofstream(script) << "tap No such button\n";
    std::string output;
    EXPECT_EQ(RunProgram("--headless --frames 100 --data-dir " + (folder / "data").string() + " --script " + script, output),
              1);
    EXPECT_TRUE(Has(output, "line 1: no active UI object named 'No such button'")) << output;
}

}  // namespace
