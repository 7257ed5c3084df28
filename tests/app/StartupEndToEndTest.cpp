// The real program, headless on the local backend, driven by scripts: a fresh machine goes from
// the logo through the consent screens to a new account, checks in and reaches the character
// creator; the next start on the same data folder skips the consent and logs in to the same
// account; both play out the same, frame for frame, however often they run; the menu's inventory
// shows the starting gear. Also the script's own errors, which stop the run before it touches
// anything.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <tuple>
#include <string>
#include <vector>

#include "kit/SaveFile.h"
#include "platform/LocalBackend.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/Sqlite.h"
#include "tests/app/ScriptRuns.h"
#include "tests/support/TempFolder.h"

namespace {

using scriptruns::CopyOf;
using scriptruns::ExpectTheSameRunEveryTime;
using scriptruns::Has;
using scriptruns::RunProgram;
using scriptruns::SCRIPTS;

using scriptruns::ChangeStore;
using scriptruns::FirstStartFolder;
using scriptruns::PAST_THE_DREAM;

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
    const std::string common = "--headless --verbose --frames 4000 --data-dir " + folder.path().string() + " --script ";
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

// The statements that make the folder's fighter one who is out in the world: named, on the alley's
// second stage, the hall sensei met and back in the hall. The next start hands him to the world
// with the HUD and its menu button up.
const std::vector<std::string> IN_THE_WORLD = {
    "UPDATE player_meta SET state = json_set(state, '$.name', 'Kai')",
    "UPDATE player_progress SET current_stage = 1",
    "UPDATE player_growth SET record = json_set(record, '$.senseiState', 4)"};

void ExpectTheCreatorOpened(const std::string& output) {
    ASSERT_TRUE(Has(output, "CharacterCreator: Opened.")) << output;
}

TEST(StartupEndToEnd, AFirstStartPlaysOutTheSameTwentyTimesInARow) {
    ExpectTheSameRunEveryTime("first_start.txt", 20, scriptruns::NoFolder, ExpectTheCreatorOpened);
}

TEST(StartupEndToEnd, ANextStartPlaysOutTheSameTwentyTimesInARow) {
    // One first start, then every next start from a copy of the folder it left.
    testsupport::TempFolder made;
    std::string output;
    ASSERT_EQ(RunProgram("--headless --data-dir " + made.path().string() + " --script " + SCRIPTS + "first_start.txt",
                         output),
              0)
        << output;
    ExpectTheSameRunEveryTime("next_start.txt", 20, CopyOf(made), ExpectTheCreatorOpened);
}

// A feat earned in play goes to the server, comes back granted, is announced by the banner in its
// tier's colour and shows as earned, with its points, in the achievements list; the same every run.
// (The script's waits fail the run when the moves list does not show a tapped move.) Nothing is
// earned in the dream, so the player's store starts past it.
TEST(StartupEndToEnd, AFeatEarnedInPlayIsAnnouncedAndListedAsEarned) {
    testsupport::TempFolder made;
    FirstStartFolder(made, IN_THE_WORLD);
    testsupport::TempFolder folder;
    CopyOf(made)(folder);
    std::string output;
    ASSERT_EQ(RunProgram("--headless --data-dir " + folder.path().string() + " --script " + SCRIPTS +
                             "earn_achievement.txt",
                         output),
              0)
        << output;
    // Fully shown where the HUD keeps it: under the top row, clear of the gauges.
    EXPECT_TRUE(Has(output, "Achievement banner [button] at 670 590")) << "fully shown\n" << output;
    EXPECT_TRUE(Has(output, "Achievement name \"Peace and Quiet\"")) << output;
    EXPECT_TRUE(Has(output, "Selected achievement points \"5 AP\"")) << output;
    EXPECT_FALSE(Has(output, "[error]")) << output;
    ExpectTheSameRunEveryTime("earn_achievement.txt", 20, CopyOf(made), [](const std::string& output) {
        ASSERT_TRUE(Has(output, "Achievement name \"Peace and Quiet\"")) << output;
    });
}

// The account of the folder's store as a fighter named Kai with the base power to chat. The
// character creator and the training that make one are not part of a headless run yet.
void MakeAChattingFighter(const testsupport::TempFolder& folder) {
    platform::SqliteDatabase store((folder / "backend.sqlite3").string());
    store.Exec(PAST_THE_DREAM);
    store.Exec("UPDATE player_meta SET state = json_set(state, '$.name', 'Kai')");
    store.Exec("UPDATE player_growth SET highest_power = 2.5, record = json_set(record, '$.highestBasePower', 2.5)");
    // Published as his display name, as the character's creation does: he stands on the leaderboard.
    store.Exec("INSERT OR REPLACE INTO display_names (name_key, account_id) SELECT 'kai', account_id FROM player_meta");
}

TEST(StartupEndToEnd, TheWorldChatCarriesALineAndReconnectsWhenItsServerRestarts) {
    testsupport::TempFolder made;
    std::string output;
    ASSERT_EQ(RunProgram("--headless --data-dir " + made.path().string() + " --script " + SCRIPTS + "first_start.txt",
                         output),
              0)
        << output;
    MakeAChattingFighter(made);
    ExpectTheSameRunEveryTime("world_chat.txt", 3, CopyOf(made), [](const std::string& output) {
        const std::size_t restarted = output.find("The chat server restarted");
        ASSERT_NE(restarted, std::string::npos) << output;
        const std::string before = output.substr(0, restarted), after = output.substr(restarted);
        EXPECT_TRUE(Has(before, "OnConnectionStateChanged! CONNECTED")) << output;
        const std::regex sentLine("Chat line \\[button\\] \"Kai \\([^)]+\\) hello there\\. all\"");
        EXPECT_TRUE(std::regex_search(output, sentLine)) << output;
        // Dropped, then back with the token it held.
        EXPECT_TRUE(std::regex_search(after, std::regex("DISCONNECTED[^]*CONNECTING[^]*CONNECTED"))) << after;
        EXPECT_TRUE(Has(after, "A chat token is held: yes"));
        EXPECT_TRUE(std::regex_search(after, std::regex("Chat line \\[button\\] \"Kai \\([^)]+\\) back again\""))) << after;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

// A first start, and its account made a fighter who may chat (MakeAChattingFighter).
void StartAChattingFighter(const testsupport::TempFolder& made) {
    std::string output;
    ASSERT_EQ(RunProgram("--headless --data-dir " + made.path().string() + " --script " + SCRIPTS + "first_start.txt",
                         output),
              0)
        << output;
    MakeAChattingFighter(made);
}

// Another player on a chat client of his own: his line shows; muted, his next line reaches the
// player's chat and is not shown. Tapping his line previews him (he has no record on this
// machine's game server, so the preview says it could not load him) with the mute button.
TEST(StartupEndToEnd, AnotherPlayersLineShowsAndOnceMutedHisNextDoesNot) {
    testsupport::TempFolder made;
    StartAChattingFighter(made);
    if (::testing::Test::HasFatalFailure()) return;
    ExpectTheSameRunEveryTime("chat_guest.txt", 2, CopyOf(made), [](const std::string& output) {
        const std::size_t listed = output.find("list (line");
        ASSERT_NE(listed, std::string::npos) << output;
        const std::string shown = output.substr(listed);
        EXPECT_TRUE(std::regex_search(shown, std::regex("Chat line \\[button\\] \"Kai \\([^)]+\\) hello all\""))) << shown;
        EXPECT_TRUE(std::regex_search(shown, std::regex("Chat line \\[button\\] \"Rin \\([^)]+\\) hi from Rin\""))) << shown;
        EXPECT_TRUE(Has(shown, "\"UNMUTE\"")) << shown;
        EXPECT_TRUE(Has(shown, "COULD NOT LOAD THIS PLAYER")) << shown;
        // His next line came to the player's chat, and stayed off the screen.
        const std::size_t secondLine = output.rfind("Rin said a line in the world chat");
        ASSERT_NE(secondLine, std::string::npos) << output;
        EXPECT_TRUE(std::regex_search(output.substr(secondLine), std::regex("A line from muted GUEST[0-9A-F]+ was not shown")))
            << output;
        EXPECT_FALSE(Has(shown, "are you there")) << shown;
    });
}

// A line against the chat's rules: the chat server pushes a warning, the warnings screen opens;
// ticked and continued, the game server is told and the screen closes.
TEST(StartupEndToEnd, APushedWarningOpensTheWarningsScreenAndIsAcknowledged) {
    testsupport::TempFolder made;
    StartAChattingFighter(made);
    if (::testing::Test::HasFatalFailure()) return;
    ExpectTheSameRunEveryTime("chat_warning.txt", 2, CopyOf(made), [](const std::string& output) {
        const std::size_t first = output.find("list (line");
        ASSERT_NE(first, std::string::npos) << output;
        const std::size_t second = output.find("list (line", first + 1);
        ASSERT_NE(second, std::string::npos) << output;
        const std::string open = output.substr(first, second - first), after = output.substr(second);
        EXPECT_TRUE(Has(open, "Warnings screen")) << open;
        EXPECT_TRUE(Has(open, "INSULTING OTHER PLAYERS")) << open;
        EXPECT_TRUE(Has(open, "You said: what a noob")) << open;
        EXPECT_FALSE(Has(after, "Warnings screen")) << after;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
    // The game server heard of it.
    std::string output;
    testsupport::TempFolder folder;
    CopyOf(made)(folder);
    ASSERT_EQ(RunProgram("--headless --data-dir " + folder.path().string() + " --script " + SCRIPTS + "chat_warning.txt",
                         output),
              0)
        << output;
    platform::SqliteDatabase store((folder / "backend.sqlite3").string());
    platform::SqliteStatement read = store.Prepare("SELECT json_extract(state, '$.warningsChecked') FROM player_meta");
    ASSERT_TRUE(read.Step());
    EXPECT_EQ(read.ColumnInt(0), 1);
}

// The HUD's rank button opens the level leaderboard: the player's own row in both sections, his
// own row around him selected, and his fighter beside the list with his name, position and power.
TEST(StartupEndToEnd, TheRankButtonOpensTheLeaderboardWithTheOwnRowPreviewed) {
    testsupport::TempFolder made;
    StartAChattingFighter(made);
    if (::testing::Test::HasFatalFailure()) return;
    // Out in the world with his HUD, past the opening alley (which keeps the HUD away while he
    // wakes).
    ChangeStore(made, {"UPDATE player_progress SET current_stage = 1",
                       "UPDATE player_growth SET record = json_set(record, '$.senseiState', 4)"});
    ExpectTheSameRunEveryTime("leaderboard.txt", 2, CopyOf(made), [](const std::string& output) {
        const std::size_t hud = output.find("list (line");
        ASSERT_NE(hud, std::string::npos) << output;
        const std::size_t listed = output.find("list (line", hud + 1);
        ASSERT_NE(listed, std::string::npos) << output;
        const std::size_t closed = output.find("list (line", listed + 1);
        ASSERT_NE(closed, std::string::npos) << output;
        // The only player is first on the board: the check-in's rank is the board's, before the
        // board was opened and after.
        const std::regex first("Rank button \\[button\\] \"#1\"");
        EXPECT_TRUE(std::regex_search(output.substr(hud, listed - hud), first)) << output.substr(hud, listed - hud);
        EXPECT_TRUE(std::regex_search(output.substr(closed), first)) << output.substr(closed);
        const std::string shown = output.substr(listed, closed - listed);
        EXPECT_TRUE(std::regex_search(shown, std::regex("Top players at[^\\n]*\\n *Leaderboard row \\[button\\][^\\n]*\\n"
                                                        " *Position \"1\"[^\\n]*\\n *Name \"KAI\""))) << shown;
        EXPECT_TRUE(std::regex_search(shown, std::regex("Around you at[^\\n]*\\n *Leaderboard row \\[button\\][^\\n]*\\n"
                                                        " *Selected at"))) << shown;
        EXPECT_TRUE(Has(shown, "Leaderboard preview name \"Kai\"")) << shown;
        EXPECT_TRUE(Has(shown, "Leaderboard preview rank \"1\"")) << shown;
        EXPECT_TRUE(Has(shown, "Leaderboard preview power \"2.5\"")) << shown;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

// A long press on the HUD's CHAT button, scripted as a finger held on it: the previews go off
// and the chat stays shut; a short tap opens it.
TEST(StartupEndToEnd, ALongPressOnTheChatButtonSwitchesThePreviewsOffAndATapOpensTheChat) {
    testsupport::TempFolder made;
    StartAChattingFighter(made);
    if (::testing::Test::HasFatalFailure()) return;
    ExpectTheSameRunEveryTime("chat_long_press.txt", 2, CopyOf(made), [](const std::string& output) {
        const std::size_t on = output.find("list (line");
        ASSERT_NE(on, std::string::npos) << output;
        const std::size_t off = output.find("list (line", on + 1);
        ASSERT_NE(off, std::string::npos) << output;
        const std::size_t open = output.find("list (line", off + 1);
        ASSERT_NE(open, std::string::npos) << output;
        const std::string previewsOn = output.substr(on, off - on), previewsOff = output.substr(off, open - off);
        EXPECT_TRUE(Has(previewsOn, "Preview line \"previews on\"")) << previewsOn;
        EXPECT_FALSE(Has(previewsOff, "Preview line")) << "no preview while they are off\n" << previewsOff;
        EXPECT_FALSE(Has(previewsOff, "World chat heading")) << "the long press opened nothing\n" << previewsOff;
        const std::string chat = output.substr(open);
        EXPECT_TRUE(Has(chat, "World chat heading")) << chat;
        EXPECT_TRUE(std::regex_search(chat, std::regex("Chat line \\[button\\] \"Mai \\([^)]+\\) previews off\""))) << chat;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

TEST(StartupEndToEnd, AScriptCanNameWhatThePlayerSeesAndListTheScreen) {
    testsupport::TempFolder folder;
    std::string output;
    ASSERT_EQ(RunProgram("--headless --data-dir " + folder.path().string() + " --script " + SCRIPTS + "by_sight.txt",
                         output),
              0)
        << output;
    // The start screen as listed, with its button's name and caption; nothing else was printed.
    EXPECT_TRUE(Has(output, "list (line ")) << output;
    EXPECT_TRUE(Has(output, "    Continue button [button] \"Begin Training\" at 640 300\n")) << output;
    EXPECT_TRUE(Has(output, "    Log in button [button] \"Log In\" at 640 210\n")) << output;
    EXPECT_TRUE(Has(output, "  Splash at 640 360\n")) << "children below their parent";
    EXPECT_FALSE(Has(output, "[info]")) << output;
    EXPECT_FALSE(Has(output, "Agree box")) << "the consent views are gone by then";
}

TEST(StartupEndToEnd, TheMenuButtonOpensTheSettingsTabAndCloseShutsIt) {
    testsupport::TempFolder folder;
    FirstStartFolder(folder, IN_THE_WORLD);
    std::string output;
    ASSERT_EQ(
        RunProgram("--headless --data-dir " + folder.path().string() + " --script " + SCRIPTS + "menu_settings.txt",
                   output),
        0)
        << output;
    EXPECT_TRUE(Has(output, "Settings tab [button] \"SETTINGS\"")) << output;
    EXPECT_TRUE(Has(output, "Save button [button] \"SAVE\"")) << output;
    EXPECT_TRUE(Has(output, "Delete account button [button] \"DELETE ACCOUNT\"")) << output;
    EXPECT_FALSE(Has(output, "[error]")) << output;
}

TEST(StartupEndToEnd, TheMenusInventoryTabShowsTheStartingGearAndItsSelection) {
    testsupport::TempFolder folder;
    const std::string common = "--headless --data-dir " + folder.path().string() + " --script " + SCRIPTS;
    std::string output;
    FirstStartFolder(folder, IN_THE_WORLD);
    ASSERT_EQ(RunProgram(common + "inventory.txt", output), 0) << output;
    EXPECT_TRUE(Has(output, "    Inventory screen at ")) << output;
    EXPECT_TRUE(Has(output, "ItemSquare_Under Clothing [button] at ")) << output;
    EXPECT_TRUE(Has(output, "ItemName \"Under Clothing\" at ")) << output;
    EXPECT_TRUE(Has(output, "Tier \"TIER 1\" at ")) << output;
    EXPECT_TRUE(Has(output, "Quality \"BASIC\" at ")) << output;
    EXPECT_TRUE(Has(output, "Btn_Naked [button] \"GEARED\" at ")) << output;
    EXPECT_FALSE(Has(output, "[error]")) << output;
}

TEST(StartupEndToEnd, TheInventoryTakesThePieceOffAndPutsItBackOnAndItIsStillWornAtTheNextStart) {
    testsupport::TempFolder folder;
    const std::string common = "--headless --data-dir " + folder.path().string() + " --script " + SCRIPTS;
    std::string output;
    FirstStartFolder(folder, IN_THE_WORLD);
    ASSERT_EQ(RunProgram(common + "inventory_equip.txt", output), 0) << output;
    EXPECT_TRUE(Has(output, "Equipped count \"EQUIPPED 1/3\" at ")) << output;
    EXPECT_TRUE(Has(output, "EquippedSymbol at ")) << output;
    EXPECT_TRUE(Has(output, "Label \"UNEQUIP\" at ")) << output;
    EXPECT_FALSE(Has(output, "[error]")) << output;
    // Closing the menu sent the worn set; the next start wears the piece from the server's record.
    ASSERT_EQ(RunProgram(common + "inventory.txt", output), 0) << output;
    EXPECT_TRUE(Has(output, "Equipped count \"EQUIPPED 1/3\" at ")) << output;
    EXPECT_TRUE(Has(output, "Label \"UNEQUIP\" at ")) << output;
    EXPECT_FALSE(Has(output, "[error]")) << output;
}

TEST(StartupEndToEnd, TheMenusShopSellsAPieceForGoldAndTheStoreListsTheCatalog) {
    testsupport::TempFolder folder;
    const std::string common = "--headless --data-dir " + folder.path().string() + " --script " + SCRIPTS;
    std::string output;
    FirstStartFolder(folder, IN_THE_WORLD);
    ASSERT_EQ(RunProgram(common + "shop.txt", output), 0) << output;
    EXPECT_TRUE(Has(output, "Stage text \"GEAR FOR Mash City\" at ")) << output;
    EXPECT_TRUE(Has(output, "Restock timer \"NEXT RESTOCK IN ")) << output;
    // The piece bought is covered; the one beside it is not.
    const std::size_t bought = output.find("ItemSquare_Fake Cigar [button]");
    const std::size_t next = output.find("ItemSquare_Gold Earring [button]");
    ASSERT_NE(bought, std::string::npos) << output;
    ASSERT_NE(next, std::string::npos) << output;
    EXPECT_NE(output.substr(bought, next - bought).find("Sold out label \"SOLD OUT\""), std::string::npos) << output;
    EXPECT_EQ(output.substr(next, 300).find("SOLD OUT"), std::string::npos) << output;
    EXPECT_TRUE(Has(output, "IAPSquare_magicbean [button] at ")) << output;
    EXPECT_TRUE(Has(output, "SelectionName \"MAGIC BEAN\" at ")) << output;
    EXPECT_TRUE(Has(output, "CostMT \"15\" at ")) << output;
    EXPECT_FALSE(Has(output, "[error]")) << output;
}

TEST(StartupEndToEnd, ARefusedScriptIsAnErrorWithExitCode2AndTouchesNothing) {
    testsupport::TempFolder folder;
    const std::string script = (folder / "script.txt").string();
    struct Case {
        std::string text;  // the script's content
        std::string path;  // or a path of its own
        std::string error;
    };
    const std::string longLine = "type " + std::string(2000, 'x') + "\n";
    const std::vector<Case> cases = {
        {"# fine\nwait 3\ntap Continue button\njump 4\n", "", "line 4: unknown command 'jump'"},
        {"wait soon\n", "", "line 1: wait needs"},
        {"tap \"Begin Training\n", "", "line 1: tap needs a text in double quotes"},
        {"", script + ".missing", "cannot read the script"},
        {"", folder.path().string(), "is a folder, not a script"},
        {"", "/dev/zero", "/dev/zero is larger than a script may be (1048576 bytes)"},
        {"wait 1\n" + longLine, "", "line 2: longer than 1000 bytes: 'type xxxxxxxxxx"},
        {std::string(2 * 1024 * 1024, '#'), "", "is larger than a script may be"},
    };
    for (const Case& c : cases) {
        if (c.path.empty()) std::ofstream(script, std::ios::trunc) << c.text;
        const std::string data = (folder / "data").string();
        std::string output;
        EXPECT_EQ(RunProgram("--headless --data-dir " + data + " --script " + (c.path.empty() ? script : c.path), output),
                  2)
            << c.error;
        EXPECT_TRUE(Has(output, c.error)) << output;
        // One line, however long the script's line was.
        EXPECT_LT(output.size(), 400u) << output;
        EXPECT_FALSE(std::filesystem::exists(data)) << c.error << ": no data folder, no lock";
    }
}

TEST(StartupEndToEnd, AHeadlessScriptWithoutFramesRunsUntilItHasPlayedOut) {
    testsupport::TempFolder folder;
    const std::string script = (folder / "long.txt").string();
    std::ofstream(script) << "wait 700\n";  // longer than a headless run lasts without a script
    std::string output;
    EXPECT_EQ(RunProgram("--headless --verbose --data-dir " + (folder / "data").string() + " --script " + script, output),
              0);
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

// Runs the statements on the folder's embedded backend store, in order.
// A folder with an account whose fighter has a name and has learnt the dash and the blast, as
// the character creator and the gym would leave it: the next start goes into the world.
void MakeFighterFolder(const testsupport::TempFolder& folder) {
    FirstStartFolder(folder, {"UPDATE player_meta SET state = json_set(state, '$.name', 'Kai')",
                              "UPDATE player_growth SET record = json_set(record, '$.skills', "
                              "json('[\"STANDARD_COMBO\", \"DASH\", \"BLAST\"]'))"});
}

TEST(StageEndToEnd, AFighterWalksPunchesAndDashesOnTheStageTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    ExpectTheSameRunEveryTime("stage_fight.txt", 3, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "CombatScreen: Setting up stage")) << output;
        EXPECT_TRUE(Has(output, "CombatScreen: Enemy 1 of")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
        EXPECT_FALSE(Has(output, "[warning]")) << output;
    });
}

// A fighter on the city's first stage wakes in the alley: the first credit while he lies there,
// the next once he is up and has walked on, the alley's first fighter brought in just right of
// the view and punched down, and the credit after the kill; the same every time.
TEST(AlleywayEndToEnd, AFighterWakesInTheAlleyWalksOnWithTheCreditsAndBeatsTheFirstFighter) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    ExpectTheSameRunEveryTime("alleyway.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "CombatScreen: Setting up stage 1-0-0")) << output;
        EXPECT_TRUE(Has(output, "WakeUpInAlleyway Start")) << output;
        for (const char* credit : {"WakeUpInAlleyway: Credit 0", "WakeUpInAlleyway: Credit 1",
                                   "WakeUpInAlleyway: Credit 2"}) {
            EXPECT_TRUE(Has(output, credit)) << credit << "\n" << output;
        }
        EXPECT_TRUE(Has(output, "CombatScreen: Enemy 2 of 7")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
        EXPECT_FALSE(Has(output, "[warning]")) << output;
    });
}

// The stage's first enemy fights back through its machine once the fighter walks up to it: the
// same fight every time.
TEST(StageEndToEnd, TheStagesEnemyEngagesAndFightsTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    ExpectTheSameRunEveryTime("stage_enemy.txt", 3, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "CombatScreen: Enemy 1 of")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
        EXPECT_FALSE(Has(output, "[warning]")) << output;
    });
}

}  // namespace

namespace {

// A fighter on the alleyway's second stage whose hall sensei waits for him in the gym: the next
// start wakes him in the hall hub, by the healing tank, with the gym door open.
TEST(GymEndToEnd, AFighterWalksIntoTheGymThroughItsDoorTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    ChangeStore(made, {"UPDATE player_progress SET current_zone = 1, current_area = 0, current_stage = 1",
                       "UPDATE player_growth SET record = json_set(record, '$.senseiState', 3)"});
    ExpectTheSameRunEveryTime("enter_gym.txt", 3, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "TrainingDoor: The player is in the gym for lesson BOXING_BAG_1")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

TEST(HallEndToEnd, ANewFighterMeetsTheSenseiInTheTankPassesTheGearCheckAndIsLedToTheGym) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    {
        platform::LocalBackend backend((made / "backend.sqlite3").string());
        ASSERT_TRUE(backend.WithStore([](platform::SqliteDatabase& store) {
            store.Prepare("UPDATE player_progress SET current_zone = 1, current_area = 0, current_stage = 1").Step();
            store.Prepare("UPDATE player_growth SET record = json_set(record, '$.senseiState', 0)").Step();
            // The starting gi and belt the check-in gave him, put on with the belt over the gi.
            store.Prepare("UPDATE player_items SET worn_slot = -1").Step();
            store.Prepare("UPDATE player_items SET worn_slot = id - 1 WHERE id IN (1, 2)").Step();
        }));
    }
    ExpectTheSameRunEveryTime("hall_intro.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "HallSensei: Loading state 1")) << output;
        EXPECT_TRUE(Has(output, "HallSensei: Loading state 2")) << output;
        EXPECT_TRUE(Has(output, "HallSensei: Loading state 3")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
        // The sensei's steps and every other sound of the hall have their clips.
        EXPECT_FALSE(Has(output, "without a clip")) << output;
    });
    testsupport::TempFolder folder;
    CopyOf(made)(folder);
    std::string output;
    ASSERT_EQ(RunProgram("--headless --data-dir " + folder.path().string() + " --script " + SCRIPTS + "hall_intro.txt",
                         output),
              0)
        << output;
    platform::LocalBackend backend((folder / "backend.sqlite3").string());
    std::int64_t state = -1;
    ASSERT_TRUE(backend.WithStore([&state](platform::SqliteDatabase& store) {
        platform::SqliteStatement read = store.Prepare("SELECT json_extract(record, '$.senseiState') FROM player_growth");
        if (read.Step()) state = read.ColumnInt(0);
    }));
    EXPECT_EQ(state, 3) << "the server holds WAITING_IN_GYM";
}

}  // namespace

namespace {

// A fighter in the hall hub who owns the meditation rug and has gathered wisdom: he walks to the
// rug, meditates, and wakes up with the wisdom turned into nuggets, the same every time.
TEST(MeditationEndToEnd, AFighterMeditatesOnTheRugAndWakesUpWithNuggetsTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    {
        platform::LocalBackend backend((made / "backend.sqlite3").string());
        ASSERT_TRUE(backend.WithStore([](platform::SqliteDatabase& store) {
            store.Prepare("UPDATE player_progress SET current_zone = 1, current_area = 0, current_stage = 1").Step();
            store.Prepare("UPDATE player_growth SET record = json_set(record, '$.senseiState', 3)").Step();
            store.Prepare("UPDATE player_meta SET state = json_set(state, '$.wisdom', 40, '$.flags', json('[102]'))")
                .Step();
        }));
    }
    ExpectTheSameRunEveryTime("meditate.txt", 3, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "Nugget gain \"40\"")) << output;
        EXPECT_TRUE(Has(output, "MeditationRug: Meditated; nuggets of wisdom now 40")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

}  // namespace

namespace {

// A fighter with nuggets of wisdom scribes a scroll in the menu's SCROLLS tab, chooses the first
// kind offered and opens the stats page.
TEST(ScrollsEndToEnd, AFighterScribesAScrollAndReadsTheStatsTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    ChangeStore(made, {"UPDATE player_meta SET state = json_set(state, '$.nuggets', 100)"});
    ExpectTheSameRunEveryTime("scrolls.txt", 3, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "ScrollSquare_100 [button]")) << output;
        EXPECT_TRUE(Has(output, "Scroll name \"SCROLL OF MINIMISING BRAIN DAMAGE\"")) << output;
        EXPECT_TRUE(Has(output, "Stats heading \"AT A GLANCE\"")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

}  // namespace

namespace {

// The same fighter at lesson 1, a few punches short of level 2 and with the gold for lesson 2:
// he walks into the gym, punches the bag until the server passes the lesson, and buys the next
// one from the gym master.
TEST(GymEndToEnd, AFighterPassesTheFirstLessonOnTheBagAndBuysTheNextTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    {
        platform::LocalBackend backend((made / "backend.sqlite3").string());
        ASSERT_TRUE(backend.WithStore([](platform::SqliteDatabase& store) {
            store.Prepare("UPDATE player_progress SET current_zone = 1, current_area = 0, current_stage = 1").Step();
            store.Prepare("UPDATE player_growth SET record = json_set(record, '$.senseiState', 3, '$.exp', 99.6)")
                .Step();
            store.Prepare("UPDATE players SET gold = 100").Step();
        }));
    }
    ExpectTheSameRunEveryTime("gym_lesson.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "GymSensei: Lesson BOXING_BAG_1 passed")) << output;
        EXPECT_TRUE(Has(output, "GymSensei UpdateState. Training mode: RUBBER_BALL")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

}  // namespace

namespace {

// A new player creates a fighter and fights the first stage: the enemies he punches dead leave
// their gold, and the local backend's store holds it and the kills afterwards. (His store starts
// past the dream, which the dream's own runs play.)
TEST(FirstFightEndToEnd, ANewPlayerCreatesAFighterAndTheServerKeepsHisFirstKillsGold) {
    testsupport::TempFolder folder;
    FirstStartFolder(folder, {});
    std::string output;
    ASSERT_EQ(RunProgram("--headless --verbose --data-dir " + folder.path().string() + " --script " + SCRIPTS +
                             "first_fight.txt",
                         output),
              0)
        << output;
    EXPECT_TRUE(Has(output, "CharacterCreator: The fighter was created")) << output;
    EXPECT_FALSE(Has(output, "IntroStreet: the opening plays")) << "the account is past the dream: no opening\n" << output;
    EXPECT_TRUE(Has(output, "CombatScreen: Setting up stage 1-0-0")) << output;
    EXPECT_TRUE(Has(output, "CombatScreen: Enemy 2 of")) << "the first enemy fell:\n" << output;
    EXPECT_FALSE(Has(output, "[error]")) << output;
    platform::LocalBackend backend((folder / "backend.sqlite3").string());
    double gold = 0;
    int kills = 0;
    std::string name;
    ASSERT_TRUE(backend.WithStore([&](platform::SqliteDatabase& store) {
        platform::SqliteStatement read = store.Prepare("SELECT gold FROM players");
        if (read.Step()) gold = read.ColumnDouble(0);
        platform::SqliteStatement progress = store.Prepare("SELECT kills_on_stage FROM player_progress");
        if (progress.Step()) kills = static_cast<int>(progress.ColumnInt(0));
        platform::SqliteStatement meta = store.Prepare("SELECT json_extract(state, '$.name') FROM player_meta");
        if (meta.Step()) name = meta.ColumnText(0);
    }));
    EXPECT_EQ(name, "Ryu");
    EXPECT_GE(kills, 1);
    EXPECT_GT(gold, 0);
}

}  // namespace

namespace {

// A player whose bestiary device the server knows, with one entry enhanced to stage 2: the menu's
// bestiary tab lists it and its lore, and the collections tab lists the sets and a set's pieces.
TEST(StartupEndToEnd, TheMenusBestiaryShowsAnEntryAndTheCollectionsShowASetsPieces) {
    testsupport::TempFolder folder;
    std::vector<std::string> statements = IN_THE_WORLD;
    statements.push_back("UPDATE player_meta SET state = json_set(state, '$.bestiaryLevel', 1, "
                         "'$.bestiaryStages', json('{\"101\": 2}'))");
    FirstStartFolder(folder, statements);
    std::string output;
    ASSERT_EQ(RunProgram("--headless --data-dir " + folder.path().string() + " --script " + SCRIPTS + "bestiary.txt",
                         output),
              0)
        << output;
    EXPECT_TRUE(Has(output, "Bestiary entry name \"NASTY MUGGER\" at ")) << output;
    EXPECT_TRUE(Has(output, "Bestiary entry stage \"STAGE 2/5\" at ")) << output;
    EXPECT_TRUE(Has(output, "Bestiary entry kills \"KILLS 0/50\" at ")) << output;
    EXPECT_TRUE(Has(output, "hustlers who think a hood")) << output;
    EXPECT_TRUE(Has(output, "Btn_EnhanceDisabled cost \"900\" at ")) << output;
    EXPECT_FALSE(Has(output, "Bestiary locked at ")) << output;
    EXPECT_TRUE(Has(output, "Collection name \"ALLEYWAY THREADS\" at ")) << output;
    EXPECT_TRUE(Has(output, "Collection kind \"CLOTHING SET\" at ")) << output;
    EXPECT_TRUE(Has(output, "\"STARLIGHT CHAMPIONS\"")) << output;
    EXPECT_FALSE(Has(output, "[error]")) << output;
}

}  // namespace

namespace {

// A fighter on one of the area gyms' lessons, with the hall sensei waiting in the gym.
void OnLesson(const std::filesystem::path& folder, int lesson) {
    platform::LocalBackend backend((folder / "backend.sqlite3").string());
    ASSERT_TRUE(backend.WithStore([lesson](platform::SqliteDatabase& store) {
        store.Prepare("UPDATE player_progress SET current_zone = 1, current_area = 0, current_stage = 1").Step();
        store.Prepare("UPDATE player_growth SET record = json_set(record, '$.senseiState', 3, '$.trainingMode', ?1)")
            .Bind(1, std::int64_t{lesson})
            .Step();
    }));
}

TEST(AreaGymEndToEnd, TheUnderwaterLessonsWalkOnTheSeaFloorPaysATickTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    OnLesson(made.path(), 13);
    ExpectTheSameRunEveryTime("sea_floor_walk.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "TrainingDoor: The player is in the gym for lesson UNDERWATER_1")) << output;
        EXPECT_TRUE(Has(output, "WalkTraining: a tick for walking against the water")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

TEST(AreaGymEndToEnd, TheBoulderLessonsFirstLifeBreaksUnderThePlayersPunchesTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    OnLesson(made.path(), 15);
    ExpectTheSameRunEveryTime("boulder_punch.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "TrainingDoor: The player is in the gym for lesson PUNCHING_BOULDERS")) << output;
        EXPECT_TRUE(Has(output, "BoulderTraining: life 1 broken")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

// The tomato field is tapped in its first-person view: the first tomato pops into the basket, and
// the field's LEAVE button takes the fighter back to the hall.
TEST(AreaGymEndToEnd, TheTomatoLessonsFirstTomatoPopsIntoTheBasketAndTheFighterLeavesTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    OnLesson(made.path(), 17);
    ExpectTheSameRunEveryTime("tomato_picking.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "TrainingDoor: The player is in the gym for lesson PICKING_TOMATOES")) << output;
        EXPECT_TRUE(Has(output, "TomatoPickingManager: a tomato picked, 1 in the basket")) << output;
        EXPECT_FALSE(Has(output, "2 in the basket")) << output;
        EXPECT_TRUE(Has(output, "TomatoPickingManager: the player leaves the tomato field")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

// A fighter at a tap lesson steps onto the gym's mat and taps through one session on the struggle
// meter: at the powering-up lesson and at the first brick lesson.
// A fighter on the first street past the hall, whose master has him at the lesson.
void PutFighterAtLesson(const testsupport::TempFolder& made, int lesson) {
    ChangeStore(made, {"UPDATE player_progress SET current_zone = 1, current_area = 0, current_stage = 1",
                       "UPDATE player_growth SET record = json_set(record, '$.senseiState', 3, '$.trainingMode', " +
                           std::to_string(lesson) + ")"});
}

TEST(GymEndToEnd, AFighterTapsThroughOneSessionOfEachTapLessonTheSameEveryTime) {
    for (const int lesson : {6, 3}) {
        testsupport::TempFolder made;
        MakeFighterFolder(made);
        PutFighterAtLesson(made, lesson);
        ExpectTheSameRunEveryTime("gym_tap.txt", 2, CopyOf(made), [lesson](const std::string& output) {
            EXPECT_TRUE(Has(output, std::string("GymSensei UpdateState. Training mode: ") +
                                        (lesson == 6 ? "POWERING_UP" : "BREAKING_PLANKS_1")))
                << output;
            EXPECT_TRUE(Has(output, "TapTraining: session ")) << output;
            EXPECT_FALSE(Has(output, "[error]")) << output;
        });
    }
}

// A fighter at lesson 2 whose level is well past the lesson's: he walks onto the training spot,
// the rubber-ball exercise starts by itself, and he plays its ring buttons as they close. The
// session is won, its experience goes to the server at the next sync, and the master passes the
// lesson.
TEST(GymEndToEnd, AFighterPlaysARhythmSessionToItsEndAndPassesTheLessonTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    {
        platform::LocalBackend backend((made / "backend.sqlite3").string());
        const platform::Json meta = platform::local_backend::LevelMetaJson(4);
        const double power = meta["basePower"].get<double>();
        ASSERT_TRUE(backend.WithStore([&](platform::SqliteDatabase& store) {
            store.Prepare("UPDATE player_progress SET current_zone = 1, current_area = 0, current_stage = 1").Step();
            auto growth = store.Prepare(
                "UPDATE player_growth SET record = json_set(record, '$.senseiState', 3, '$.trainingMode', 2, "
                "'$.highestTrainingModeStarted', 2, '$.level', 4, '$.basePowerLevel', ?1, '$.highestBasePower', ?1, "
                "'$.levelMeta', json(?2), '$.expRequired', ?3)");
            growth.Bind(1, power);
            growth.Bind(2, meta.dump());
            growth.Bind(3, meta["expRequired"].get<double>());
            growth.Step();
        }));
    }
    ExpectTheSameRunEveryTime("gym_rhythm.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "GymSensei UpdateState. Training mode: RUBBER_BALL")) << output;
        EXPECT_TRUE(Has(output, "RhythmTraining: session won")) << output;
        EXPECT_FALSE(Has(output, "RhythmTraining: session lost")) << output;
        EXPECT_TRUE(Has(output, "GymSensei: Lesson RUBBER_BALL passed")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

}  // namespace

namespace {

// A fighter in the hall hub walks past the companion twice, hears it murmur, sets off its
// malfunction, hears its introduction and opens its upgrade panel, the same every time.
TEST(RiraEndToEnd, AFighterMeetsTheCompanionAndOpensItsUpgradesTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    ChangeStore(made, {"UPDATE player_progress SET current_zone = 1, current_area = 0, current_stage = 1",
                       "UPDATE player_growth SET record = json_set(record, '$.senseiState', 3)"});
    ExpectTheSameRunEveryTime("meet_rira.txt", 2, CopyOf(made), [](const std::string& output) {
        for (const char* state : {"Rira: state 1", "Rira: state 2", "Rira: state 3"}) {
            EXPECT_TRUE(Has(output, state)) << state << "\n" << output;
        }
        EXPECT_TRUE(Has(output, "Rira: MET_RIRA stored")) << output;
        EXPECT_TRUE(Has(output, "Rira upgrade panel")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

}  // namespace

namespace {

// A strong fighter on the last lesson goes to the cave and pulls his shadows in, by a finger on
// one, the U key and then by holding A, until all five merge at once: the session is won.
TEST(AreaGymEndToEnd, TheShadowLessonsSessionPullsAllFiveShadowsInAndIsWonTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    OnLesson(made.path(), 19);
    {
        platform::LocalBackend backend((made / "backend.sqlite3").string());
        ASSERT_TRUE(backend.WithStore([](platform::SqliteDatabase& store) {
            store
                .Prepare("UPDATE player_growth SET record = json_set(record, '$.basePowerLevel', 1000000.0, "
                         "'$.highestBasePower', 1000000.0)")
                .Step();
        }));
    }
    ExpectTheSameRunEveryTime("shadow_training.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "TrainingDoor: The player is in the gym for lesson SHADOW_TRAINING")) << output;
        const auto session = output.find("ShadowTraining: session started");
        ASSERT_NE(session, std::string::npos) << output;
        // The finger pulls the first shadow alone, before the U key pulls it with the second.
        const auto first = output.find("ShadowAspect: Shadow", session);
        const auto second = output.find("ShadowAspect: Shadow", first + 1);
        EXPECT_EQ(output.compare(first, 30, "ShadowAspect: Shadow 1 pulled\n"), 0) << output;
        EXPECT_EQ(output.compare(second, 30, "ShadowAspect: Shadow 1 pulled\n"), 0) << output;
        EXPECT_TRUE(Has(output, "ShadowAspect: Shadow 5 merged (5 merged)")) << output;
        EXPECT_TRUE(Has(output, "ShadowTraining: session won, all five shadows merged")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

// The developer's switch makes the stage's enemy a keypad-steered one: keypad 4 walks it forward
// (towards the fighter, leftwards), keypad 7 punches him; the level table is dumped on the way.
// The same every time.
TEST(DevToolsEndToEnd, TheKeypadSteeredEnemyWalksUpAndPunchesTheFighterTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    ExpectTheSameRunEveryTime("keypad_enemy.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "CombatScreen: Enemy 1 of")) << output;
        const std::regex moving("TrailerEnemy: MovingState at x (-?\\d+)");
        const std::regex stance("TrailerEnemy: (Stance|IdleState) at x (-?\\d+)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(output, m, moving)) << output;
        const long startX = std::stol(m[1].str());
        // Where it stood when the walk ended: the first pose after it began walking.
        const std::string afterWalk = m.suffix().str();
        ASSERT_TRUE(std::regex_search(afterWalk, m, stance)) << output;
        EXPECT_LT(std::stol(m[2].str()), startX) << "keypad 4 walks it left, towards the fighter\n" << output;
        EXPECT_TRUE(Has(output, "TrailerEnemy: GenericAttackState")) << output;
        EXPECT_TRUE(Has(output, "TrailerEnemy: hit the player, down to")) << output;
        EXPECT_TRUE(Has(output, "Creating level dump")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

// A developer records the gym's experience rate while the fighter taps through a session: the
// recorder's summary counts what the session paid, the same every time.
TEST(DevToolsEndToEnd, TheExperienceRecorderMeasuresATapSessionTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    PutFighterAtLesson(made, 6);
    ExpectTheSameRunEveryTime("gain_recording.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "Beginning recording of EXP gains")) << output;
        EXPECT_TRUE(Has(output, "TapTraining: session ")) << output;
        const std::regex summary("POWERING_UP \\(level \\d+\\) - Gained 0 levels\\. The total exp gained was ([0-9.]+) in");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(output, m, summary)) << output;
        EXPECT_GT(std::stod(m[1].str()), 0) << "the session's taps paid experience\n" << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

// The alley's pigeons sit ahead of a fighter who has just woken there; once he is up and walks on,
// those that are not brave fly off as he comes near: the same every time.
TEST(CreaturesEndToEnd, ThePigeonsInTheAlleyFlyOffAsTheFighterWalksUp) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    ExpectTheSameRunEveryTime("creatures.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "CombatScreen: Setting up stage 1-0-0")) << output;
        EXPECT_TRUE(Has(output, "Bird: Pigeon")) << output;
        EXPECT_LT(output.find("WakeUpInAlleyway: Credit 0"), output.find("Bird: Pigeon")) << "not before he is up";
        EXPECT_FALSE(Has(output, "[error]")) << output;
        EXPECT_FALSE(Has(output, "[warning]")) << output;
    });
}

// A fighter on the tropics' first stage stands on the beach while its tide ebbs and the wave comes
// in; the clouds and gulls draw on the same random source, and the run is the same every time.
TEST(BeachEndToEnd, TheBeachsTideEbbsAndItsWaveComesInTheSameEveryTime) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    ChangeStore(made, {"UPDATE player_progress SET current_zone = 2, current_area = 0, current_stage = 0"});
    ExpectTheSameRunEveryTime("beach.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "CombatScreen: Setting up stage 2-0-0")) << output;
        EXPECT_TRUE(Has(output, "BeachTideController: The wave comes in")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
        EXPECT_FALSE(Has(output, "[warning]")) << output;
    });
}

}  // namespace

namespace {

// A fighter at each balancing lesson steps onto the gym's spot, starts a session on the beam and
// leans until it ends; in the second lesson the spikes lie beside the beam.
TEST(GymEndToEnd, AFighterBalancesThroughOneSessionOnTheBeamTheSameEveryTime) {
    for (const int lesson : {8, 18}) {
        testsupport::TempFolder made;
        MakeFighterFolder(made);
        OnLesson(made.path(), lesson);
        ExpectTheSameRunEveryTime("gym_balance.txt", 2, CopyOf(made), [lesson](const std::string& output) {
            EXPECT_TRUE(Has(output, std::string("GymSensei UpdateState. Training mode: ") +
                                        (lesson == 8 ? "BALANCING_1" : "BALANCING_2")))
                << output;
            EXPECT_TRUE(Has(output, "BalancingTraining: a 20 s session begins")) << output;
            EXPECT_TRUE(Has(output, "BalancingTraining: session ")) << output;
            EXPECT_FALSE(Has(output, "[error]")) << output;
        });
    }
}

// A new player agrees, makes his account and his fighter, and wakes in the dream: the local
// backend starts him there, and the dream plays its visions first; the same every time.
TEST(DreamEndToEnd, ANewFighterMadeInTheCreatorEntersTheDreamTheSameEveryTime) {
    ExpectTheSameRunEveryTime("new_fighter_dream.txt", 2, [](const testsupport::TempFolder&) {}, [](const std::string& output) {
        EXPECT_TRUE(Has(output, "CharacterCreator: The fighter was created")) << output;
        EXPECT_TRUE(Has(output, "CombatScreen: Setting up stage 0-0-0")) << output;
        EXPECT_TRUE(Has(output, "Starting Dreamscape intro at checkpoint PRETEXT")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
}

// A fighter whose save left the dream at its power-up, 3,000 spheres in hand, and whose own record
// has no super dash: he beats the spirit, learns the dash, pays to wake up, transforms, and behind
// the white the server moves him on and the check-in brings back his own record; he wakes in the
// first alley at his own power. The same every time.
TEST(DreamEndToEnd, AFighterAtThePowerUpWakesUpAndStandsInTheFirstAlleyTheSameEveryTime) {
    testsupport::TempFolder made;
    FirstStartFolder(made, {"UPDATE player_progress SET current_zone = 0, current_area = 0, current_stage = 0",
                            "UPDATE player_meta SET state = json_set(state, '$.name', 'Kai')"});
    {
        platform::LocalBackend backend((made / "backend.sqlite3").string());
        std::string skills;
        ASSERT_TRUE(backend.WithStore([&](platform::SqliteDatabase& store) {
            platform::SqliteStatement read = store.Prepare("SELECT json_extract(record, '$.skills') FROM player_growth");
            if (read.Step()) skills = read.ColumnText(0);
        }));
        ASSERT_FALSE(Has(skills, "SUPER_DASH")) << "his own record has no super dash: " << skills;
    }
    SaveFile::Data record = Record(made);
    record.dreamIntroCheckpoint = 3;
    record.dreamIntroSpheres = 3000;
    {
        std::ofstream out(made / SaveFile::SAVE_FILE_NAME, std::ios::binary | std::ios::trunc);
        out << SaveFile::WriteRecord(record);
    }
    ExpectTheSameRunEveryTime("dream_waking.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "Starting Dreamscape intro at checkpoint POWERED_UP")) << output;
        EXPECT_TRUE(Has(output, "SpaceDreamController: the transformation begins")) << output;
        EXPECT_TRUE(Has(output, "SpaceDreamController: the check-in brought the player back")) << output;
        EXPECT_TRUE(Has(output, "CombatScreen: Setting up stage 1-0-0")) << output;
        EXPECT_TRUE(Has(output, "WakeUpInAlleyway Start")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
    testsupport::TempFolder folder;
    CopyOf(made)(folder);
    std::string output;
    ASSERT_EQ(RunProgram("--headless --data-dir " + folder.path().string() + " --script " + SCRIPTS + "dream_waking.txt",
                         output),
              0)
        << output;
    platform::LocalBackend backend((folder / "backend.sqlite3").string());
    int zone = -1;
    double basePower = 0;
    ASSERT_TRUE(backend.WithStore([&](platform::SqliteDatabase& store) {
        platform::SqliteStatement progress = store.Prepare("SELECT current_zone FROM player_progress");
        if (progress.Step()) zone = static_cast<int>(progress.ColumnInt(0));
        platform::SqliteStatement growth = store.Prepare("SELECT json_extract(record, '$.basePowerLevel') FROM player_growth");
        if (growth.Step()) basePower = growth.ColumnDouble(0);
    }));
    EXPECT_EQ(zone, 1) << "the server moved him on";
    EXPECT_LT(basePower, 10) << "and kept none of the dream's power";
}

}  // namespace

namespace {

// A fighter just made in the creator sees the opening street fight before his first stage: skipped
// with Escape it goes straight to its closing texts, watched it plays every row; either way the
// stage is set up only once the opening is over, with no stage kill booked for its brawlers.
TEST(IntroEndToEnd, ANewFighterSeesTheOpeningStreetFightOnceSkippedOrWatchedThenHisFirstStage) {
    const auto noFolder = scriptruns::NoFolder;
    const auto handedOver = [](const std::string& output) {
        const auto opening = output.find("IntroStreet: the opening plays for the new fighter");
        const auto over = output.find("IntroCutscene: the ending is over");
        ASSERT_NE(opening, std::string::npos) << output;
        ASSERT_NE(over, std::string::npos) << output;
        EXPECT_LT(opening, over);
        EXPECT_GT(output.find("CombatScreen: Setting up stage", over), over) << "the stage comes after\n" << output;
        EXPECT_EQ(output.find("CombatScreen: Setting up stage"), output.find("CombatScreen: Setting up stage", over))
            << "and not before\n" << output;
        EXPECT_FALSE(Has(output, "Enemy 2 of")) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    };
    ExpectTheSameRunEveryTime("intro_skip.txt", 2, noFolder, [&](const std::string& output) {
        handedOver(output);
        EXPECT_TRUE(Has(output, "Skipping intro cutscene.")) << output;
        EXPECT_FALSE(Has(output, "IntroCutscene: row 20\n")) << "skipped early\n" << output;
    });
    ExpectTheSameRunEveryTime("intro_watch.txt", 1, noFolder, [&](const std::string& output) {
        handedOver(output);
        EXPECT_FALSE(Has(output, "Skipping intro cutscene.")) << output;
        EXPECT_TRUE(Has(output, "IntroCutscene: row 56\n")) << output;
    });
}

}  // namespace

namespace {

// A fighter who falls in the first alley: the alley's own ending takes over, the server moves him
// on, and he comes round in the hall's tank on the city's next stage; the same every time.
TEST(AlleywayEndToEnd, AFighterBeatenInTheFirstAlleyIsMovedOnToTheNextStage) {
    testsupport::TempFolder made;
    MakeFighterFolder(made);
    ExpectTheSameRunEveryTime("alleyway_death.txt", 2, CopyOf(made), [](const std::string& output) {
        EXPECT_TRUE(Has(output, "WakeUpInAlleyway: Credit 1")) << output;
        const auto death = output.find("Player killed in 1st alleyway stage; advancing stage.");
        ASSERT_NE(death, std::string::npos) << output;
        EXPECT_NE(output.find("HealingTank: Docking with a scene change", death), std::string::npos) << output;
        EXPECT_FALSE(Has(output, "[error]")) << output;
    });
    testsupport::TempFolder folder;
    CopyOf(made)(folder);
    std::string output;
    ASSERT_EQ(RunProgram("--headless --data-dir " + folder.path().string() + " --script " + SCRIPTS +
                             "alleyway_death.txt",
                         output),
              0)
        << output;
    platform::LocalBackend backend((folder / "backend.sqlite3").string());
    int zone = -1, area = -1, stage = -1;
    ASSERT_TRUE(backend.WithStore([&](platform::SqliteDatabase& store) {
        platform::SqliteStatement read =
            store.Prepare("SELECT current_zone, current_area, current_stage FROM player_progress");
        if (read.Step()) {
            zone = static_cast<int>(read.ColumnInt(0));
            area = static_cast<int>(read.ColumnInt(1));
            stage = static_cast<int>(read.ColumnInt(2));
        }
    }));
    EXPECT_EQ(std::make_tuple(zone, area, stage), std::make_tuple(1, 0, 1)) << "the store holds the next stage";
}

}  // namespace
