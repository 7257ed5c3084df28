/*
 * Checks the platform services against fixed answers: digests with known vectors, identifiers by
 * shape and by how they vary with their inputs, and the heap count by its growth. The analytics
 * cases share a fixture that runs frames and holds a folder in which the default service's log is
 * read back. The analytics service and the quit request are process-wide state, so what a test
 * installs or raises there is undone before the next one runs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DeviceId.h"
#include "platform/Json.h"
#include "platform/Memory.h"
#include "platform/Quit.h"
#include "platform/SecureRandom.h"
#include "platform/Sha256.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

TEST(Sha256, MatchesThePublishedTestVectors) {
    struct Case {
        std::string input;
        const char* digest;
    };
    // The last input is exactly 15625 blocks of 64 bytes, so its padding takes a block of its own.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: padding needs a second block
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The failure message gives the length, as one input is a million characters long.
    for (const Case& c : cases) EXPECT_EQ(platform::Sha256Hex(c.input), c.digest) << c.input.size() << " bytes";
}

TEST(Sha256, HmacAndPbkdf2MatchTheirPublishedTestVectors) {
    // RFC 4231 case 2, and the PBKDF2-HMAC-SHA-256 vectors for "password" / "salt".
    const auto mac = platform::HmacSha256("Jefe", "what do ya want for nothing?");
    std::string hex;
    for (const auto b : mac) {
        static constexpr char HEX[] = "0123456789abcdef";
        // High half first: byte 0x5b gives 5, then 11, which reads "5b", the start of the expected
        // text.
        hex += HEX[b >> 4];
        hex += HEX[b & 15];
    }
    EXPECT_EQ(hex, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // One iteration checks a single HMAC round; the 4096 below also check that the rounds are
    // chained and combined.
    EXPECT_EQ(platform::Pbkdf2Sha256Hex("password", "salt", 1),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(platform::Pbkdf2Sha256Hex("password", "salt", 4096),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

TEST(DeviceId, IsStableDerivedAndHidesTheMachineId) {
    const std::string machine = "0123456789abcdef0123456789abcdef";
    const std::string id = platform::DeviceId::Derive(machine, 1000);
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_EQ(id, platform::DeviceId::Derive(machine, 1000));
    // Changing either argument alone must change the id.
    EXPECT_NE(id, platform::DeviceId::Derive(machine, 1001));
    EXPECT_NE(id, platform::DeviceId::Derive("fedcba9876543210fedcba9876543210", 1000));
    // The machine id is itself 32 hex digits, so returning it unchanged would pass the pattern
    // above.
    EXPECT_NE(id, machine);
}

TEST(DeviceId, ReadsTheFirstMachineIdFileThatHoldsOne) {
    TempFolder folder;
    // Each temporary stream closes at the end of its statement, so the text is on disk before it
    // is read.
    std::ofstream(folder / "blank") << "\n  \n";
    std::ofstream(folder / "second") << "  cafe\n";
    EXPECT_EQ(platform::DeviceId::ReadMachineId(folder / "missing", folder / "second"), "cafe");
    // A file of white space counts as holding no id, and the next path is tried.
    EXPECT_EQ(platform::DeviceId::ReadMachineId(folder / "blank", folder / "second"), "cafe");
    EXPECT_FALSE(platform::DeviceId::ReadMachineId(folder / "missing", folder / "blank"));
}

TEST(DeviceId, GetGivesTheSameIdEveryTime) {
    TempFolder folder(true);
    const std::string first = platform::DeviceId::Get();
    // Without this, the second Get could merely repeat a remembered value.
    platform::DeviceId::ResetForTests();
    EXPECT_EQ(platform::DeviceId::Get(), first);
    EXPECT_EQ(first.size(), 32u);
}

TEST(SecureRandom, UuidsAreVersionFourAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const auto uuid = platform::SecureRandom::NewUuid();
        ASSERT_TRUE(uuid);
        // The third group starts with the version, 4; the fourth starts with 8, 9, a or b, whose
        // top two bits are the variant, 10.
        EXPECT_TRUE(std::regex_match(*uuid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
            << *uuid;
        seen.insert(*uuid);
    }
    // A set drops duplicates, so a single repeat would leave 199.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(SecureRandom, HexIsTwoLowerCaseDigitsAByteAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const auto hex = platform::SecureRandom::Hex(24);
        ASSERT_TRUE(hex);
        EXPECT_TRUE(std::regex_match(*hex, std::regex("[0-9a-f]{48}"))) << *hex;
        seen.insert(*hex);
    }
    EXPECT_EQ(seen.size(), 200u);
    // Zero bytes is a success: the optional holds a value.
    EXPECT_EQ(platform::SecureRandom::Hex(0), std::optional<std::string>(""));
}

TEST(Memory, HeapBytesGrowWithAnAllocation) {
    const std::int64_t before = platform::HeapBytesInUse();
    auto* block = new char[1 << 22];
    block[0] = 1;
    // Must be read while the block is still held.
    const std::int64_t during = platform::HeapBytesInUse();
    delete[] block;
    // At least 4194304 bytes; an allocator may add its own overhead.
    EXPECT_GE(during - before, 1 << 22);
}

class AnalyticsTest : public testsupport::SceneTest {
protected:
    // Runs even after a failed assertion, and before the folder member is destroyed, so no
    // installed service reaches the next test.
    ~AnalyticsTest() override { platform::Analytics::SetDefault(nullptr); }
    TempFolder folder{true};
};

TEST_F(AnalyticsTest, TheDefaultAppendsOneJsonLinePerCall) {
    auto& service = platform::Analytics::Default();
    service.LogEvent("Combat_Kill", {{"EnemyType", std::string("LLAMA_1")}, {"MemoryUsed", std::int64_t{42}}});
    service.SetUserId("ACC123");
    service.SetUserProperty("Name", "Kenji");
    service.LogLogin();

    // The service is still alive here, so each call must have written its line out before
    // returning.
    std::ifstream in(folder / "analytics.jsonl");
    std::vector<platform::Json> lines;
    for (std::string line; std::getline(in, line);) {
        auto json = platform::ParseJson(line);
        ASSERT_TRUE(json) << line;
        lines.push_back(*json);
    }
    // Stops the test here, since the checks below index up to lines[3].
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["kind"], "event");
    EXPECT_EQ(lines[0]["name"], "Combat_Kill");
    EXPECT_EQ(lines[0]["parameters"]["EnemyType"], "LLAMA_1");
    EXPECT_EQ(lines[0]["parameters"]["MemoryUsed"], 42);
    // The value depends on the clock, so only its kind is checked.
    EXPECT_TRUE(lines[0]["time"].is_number_integer());
    EXPECT_EQ(lines[1]["userId"], "ACC123");
    EXPECT_EQ(lines[2]["name"], "Name");
    EXPECT_EQ(lines[2]["value"], "Kenji");
    EXPECT_EQ(lines[3]["name"], std::string(platform::Analytics::LOGIN_EVENT));
}

TEST_F(AnalyticsTest, TheReadinessCheckAnswersOnALaterFrame) {
    std::optional<platform::Analytics::Status> status;
    platform::Analytics::CheckReadyAsync([&](platform::Analytics::Status s) { status = s; });
    // The callback must not run inside CheckReadyAsync itself; one frame later it has.
    EXPECT_FALSE(status);
    RunFrames(1);
    EXPECT_EQ(status, platform::Analytics::Status::AVAILABLE);
}

TEST_F(AnalyticsTest, AnInstalledServiceReplacesTheDefault) {
    auto recorder = std::make_shared<platform::AnalyticsRecorder>();
    platform::Analytics::SetDefault(recorder);
    platform::Analytics::Default().LogEvent("OpenShop", {});
    ASSERT_EQ(recorder->Named("OpenShop").size(), 1u);
    // The default must not write alongside the installed service.
    EXPECT_FALSE(std::filesystem::exists(folder / "analytics.jsonl"));
}

TEST(Quit, ARequestReachesTheHandler) {
    int quits = 0;
    platform::Quit::SetHandler([&] { ++quits; });
    EXPECT_FALSE(platform::Quit::WasRequested());
    platform::Quit::Request();
    // No frame runs in between, so Request calls the handler directly.
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(platform::Quit::WasRequested());
    platform::Quit::Reset();
    EXPECT_FALSE(platform::Quit::WasRequested());
}

}  // namespace
