/*
 * Feeds small XML texts to Lang and checks the strings, key lists and log lines that come out. A
 * Lang reads all its files while it is constructed, so a test first puts its text in place through
 * engine::Assets, then builds the Lang, then queries it. Most tests replace just the intro file,
 * so the others load from the normal asset root. Asset overrides, the asset root and the shared
 * Lang instance outlive a test, so the fixture resets them around each one.
 */
#include "kit/Lang.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Log.h"

using engine::LogCapture;
using engine::LogLevel;
using File = Lang::File;

namespace {

const std::string INTRO_PATH = "language/intro.xml";

// Wraps entries in the layout Lang expects: a root element, and inside it one section named after
// the language.
std::string Section(const std::string& entries) { return "<texts><English>" + entries + "</English></texts>"; }

// Keeps the tests independent of each other and of their order.
class LangTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved because one test points the root at a folder that does not exist.
        root = engine::Assets::Root();
        Lang::ResetInstance();
    }
    // Overrides and root go back to normal, and the shared instance is dropped so that the next
    // use loads again from the real files.
    void TearDown() override {
        engine::Assets::ClearOverrides();
        engine::Assets::SetRoot(root);
        Lang::ResetInstance();
    }

    // A fresh instance whose intro file is the given text; the other files are the game's own.
    static Lang WithIntro(const std::string& xml) {
        // Must come before the constructor, which reads the text; a change made afterwards is not
        // seen by an existing instance.
        engine::Assets::SetText(INTRO_PATH, xml);
        return Lang(Lang::Language::ENGLISH);
    }

    std::string root;
};

// Raw string literals keep \n as two characters, as a translator would write it, and GetString
// turns them into a line feed. Square brackets become angle brackets, which is how a tag reaches
// the UI: real XML tags inside an entry are dropped and just their text stays.
TEST_F(LangTest, GetStringTurnsEscapesAndBracketsIntoWhatTheUiShows) {
    struct Case {
        std::string key;
        std::string written;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"LINE_FEED", R"(Breathe in.\nStrike.)", "Breathe in.\nStrike."},
        {"CR_LF", R"(Bow.\r\nBegin.)", "Bow.\r\nBegin."},
        {"TAG", "[b]Focus[/b], student.", "<b>Focus</b>, student."},
        {"COLOUR", "[color=#f00]Hot[/color]", "<color=#f00>Hot</color>"},
        {"DOUBLE_BACKSLASH", R"(a\\nb)", "a\\\nb"},
        {"NESTED_MARKUP", "Kick <em>high</em>, land <i>soft</i>", "Kick high, land soft"},
        {"XML_ESCAPES", "&lt;calm&gt; &amp; ready", "<calm> & ready"},
        {"CDATA", "<![CDATA[a < b]]>", "a < b"},
        {"", "No name at all", "No name at all"},
    };
    std::string entries;
    // The key is placed in the attribute as it is, and an empty name must work like any other key.
    for (const Case& c : cases) entries += "<s name=\"" + c.key + "\">" + c.written + "</s>";
    Lang lang = WithIntro(Section(entries));

    for (const Case& c : cases) {
        EXPECT_EQ(lang.GetString(File::INTRO, c.key), c.shown) << c.key;
        // The stored text stays as written, so asking twice gives the same.
        EXPECT_EQ(lang.GetString(File::INTRO, c.key), c.shown) << c.key;
    }
}

// Spaces inside an entry belong to the text, even when the entry holds nothing else or they stand
// between two tags. Line breaks and indentation between entries are layout.
TEST_F(LangTest, WhitespaceInATextIsKeptAndTheLayoutBetweenEntriesIsNot) {
    struct Case {
        std::string key;
        std::string written;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"SP", " ", " "},
        {"TAB_AND_LINE", "\t\n", "\t\n"},
        {"BETWEEN_MARKUP", "<b>Kick</b> <i>high</i>", "Kick high"},
        {"AROUND_MARKUP", " <b>x</b> ", " x "},
        {"INSIDE_MARKUP", "a<b> </b>b", "a b"},
        {"PADDED", "  two spaces  ", "  two spaces  "},
    };
    // Adds line breaks, spaces and tabs around the entries, as in a hand-formatted file.
    std::string entries = "\n  ";
    for (const Case& c : cases) entries += "<s name=\"" + c.key + "\">" + c.written + "</s>\n  \t";
    // Made before the Lang, because the lines of interest are logged while it loads.
    LogCapture log;
    Lang lang = WithIntro("<texts>\n <English>" + entries + "</English>\n</texts>\n");

    for (const Case& c : cases) EXPECT_EQ(lang.GetString(File::INTRO, c.key), c.shown) << c.key;
    // An equal count shows that the layout did not turn into extra entries; the next check shows
    // that it did not count as stray text either, which would cut the file short.
    EXPECT_EQ(lang.GetKeys(File::INTRO, "").size(), cases.size());
    EXPECT_FALSE(log.Contains(LogLevel::ERROR, "Error occurred loading Lang file INTRO"));
}

TEST_F(LangTest, MissingKeyGivesEmptyTextAndLogsIt) {
    Lang lang = WithIntro(Section(R"(<s name="THERE">here</s>)"));
    // Starts after loading, so the error found below comes from the lookup.
    LogCapture log;

    EXPECT_EQ(lang.GetString(File::INTRO, "NOT_THERE"), "");
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "The specified string does not exist: NOT_THERE"));
    EXPECT_FALSE(lang.DoesStringExist(File::INTRO, "NOT_THERE"));
    EXPECT_FALSE(lang.DoesStringExist(File::INTRO, "there"));  // keys are case-sensitive
    EXPECT_TRUE(lang.DoesStringExist(File::INTRO, "THERE"));
}

// 42 is not a listed file. Lookups must behave as for an empty file, giving empty results and the
// usual log line, even for a key that exists in another file.
TEST_F(LangTest, FileValueOutsideTheListReadsAsEmpty) {
    Lang lang = WithIntro(Section(R"(<s name="A">a</s>)"));
    const File unknown = static_cast<File>(42);
    LogCapture log;

    EXPECT_EQ(lang.GetString(unknown, "A"), "");
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "The specified string does not exist: A"));
    EXPECT_TRUE(lang.GetKeys(unknown, "").empty());
    EXPECT_FALSE(lang.ContainsKeys(unknown, ""));
    EXPECT_EQ(Lang::GetKeyForFile(unknown), "");
}

// The first text of a repeated key wins, and the second is reported in one warning without ending
// the load. Comments and processing instructions are skipped, so four entries leave three keys.
TEST_F(LangTest, DuplicateKeyAndCommentKeepTheRestOfTheFile) {
    LogCapture log;
    Lang lang = WithIntro(Section(R"(
        <s name="A">first</s>
        <!-- the gym scene -->
        <s name="B">bee</s>
        <s name="A">second</s>
        <?note not an entry?>
        <s name="C">sea</s>)"));

    EXPECT_EQ(lang.GetString(File::INTRO, "A"), "first");
    EXPECT_EQ(lang.GetString(File::INTRO, "B"), "bee");
    EXPECT_EQ(lang.GetString(File::INTRO, "C"), "sea");
    EXPECT_EQ(lang.GetKeys(File::INTRO, "").size(), 3u);
    EXPECT_EQ(log.Count(LogLevel::WARNING, "\"A\""), 1);
    EXPECT_FALSE(log.Contains(LogLevel::ERROR, "Error occurred loading Lang file INTRO"));
}

// Plain words between entries are an error that ends the reading: the entry before them is kept,
// the one after them is lost.
TEST_F(LangTest, TextOutsideAnEntryCutsTheFileThere) {
    LogCapture log;
    Lang lang = WithIntro(Section(R"(<s name="A">a</s> stray words <s name="B">b</s>)"));

    EXPECT_TRUE(lang.DoesStringExist(File::INTRO, "A"));
    EXPECT_FALSE(lang.DoesStringExist(File::INTRO, "B"));
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Error occurred loading Lang file INTRO"));
}

// A file that is not well formed gives no keys at all, even if a complete entry stands before the
// fault. This differs from stray words between entries, which keep what was read so far.
TEST_F(LangTest, MalformedFileIsEmptyAndTheOtherFilesStillLoad) {
    const std::vector<std::string> malformed = {
        R"(<texts><English><s name="A">a</s></English>)",           // root never closed
        R"(<texts><English><s name="A">a</t></English></texts>)",   // mismatched end tag
        R"(<texts><English><s name="A>a</s></English></texts>)",    // attribute never closed
        "",
        "plain words, no markup",
    };
    // Stays in place for all rounds of the loop and shows that a broken intro does not stop the
    // files loaded after it.
    engine::Assets::SetText("language/bosses.xml", Section(R"(<s name="1_0_0_INTRO_1">Ready?</s>)"));
    for (const std::string& xml : malformed) {
        LogCapture log;
        Lang lang = WithIntro(xml);

        EXPECT_FALSE(lang.ContainsKeys(File::INTRO, "")) << xml;
        EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Error occurred loading Lang file INTRO")) << xml;
        EXPECT_EQ(lang.GetString(File::BOSSES, "1_0_0_INTRO_1"), "Ready?") << xml;
    }
}

// With no files to read, the constructor still finishes: it logs one error per file, and each
// lookup gives empty text.
TEST_F(LangTest, MissingAssetsLeaveEveryFileEmpty) {
    engine::Assets::SetRoot(testing::TempDir() + "/no-such-asset-folder");
    LogCapture log;
    Lang lang(Lang::Language::ENGLISH);

    EXPECT_EQ(log.Count(LogLevel::ERROR, "Error occurred loading Lang file "), Lang::FILE_COUNT);
    EXPECT_FALSE(lang.ContainsKeys(File::INTRO, ""));
    EXPECT_EQ(lang.GetString(File::COLLECTIBLES, "1"), "");
}

TEST_F(LangTest, FileWithoutEnglishSectionHasNoKeys) {
    LogCapture log;
    Lang lang = WithIntro(R"(<texts><French><s name="LINE_1">Salut</s></French></texts>)");

    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "The specified language does not exist for file INTRO: English"));
    // The empty prefix matches any key, so a false answer to it means that the file has none.
    for (const char* prefix : {"", "L", "LINE_1"}) EXPECT_FALSE(lang.ContainsKeys(File::INTRO, prefix)) << prefix;
    EXPECT_TRUE(lang.GetKeys(File::INTRO, "").empty());
}

// Sections with other names are passed over, and a second English section is not merged into the
// first.
TEST_F(LangTest, OnlyTheFirstEnglishSectionIsRead) {
    Lang lang = WithIntro(R"(<texts>
        <Notes><s name="SKIPPED">no</s></Notes>
        <English><s name="FIRST">yes</s></English>
        <English><s name="SECOND">no</s></English>
    </texts>)");

    EXPECT_EQ(lang.GetKeys(File::INTRO, ""), std::vector<std::string>{"FIRST"});
}

// Keys are sorted by character, not by number: LINE_10 comes before LINE_2 because "1" is less
// than "2". GetStrings returns the texts in that same key order. "LIN" is shorter than the prefix
// and must not match it.
TEST_F(LangTest, GetKeysFiltersByPrefixAndSortsByCharacter) {
    Lang lang = WithIntro(Section(R"(
        <s name="LINE_2">two</s>
        <s name="OTHER_1">other</s>
        <s name="LINE_10">ten</s>
        <s name="LINE_1">one</s>
        <s name="LIN">short</s>)"));

    EXPECT_EQ(lang.GetKeys(File::INTRO, "LINE_"), (std::vector<std::string>{"LINE_1", "LINE_10", "LINE_2"}));
    EXPECT_EQ(lang.GetStrings(File::INTRO, "LINE_"), (std::vector<std::string>{"one", "ten", "two"}));
    EXPECT_EQ(lang.GetKeys(File::INTRO, ""),
              (std::vector<std::string>{"LIN", "LINE_1", "LINE_10", "LINE_2", "OTHER_1"}));
    EXPECT_TRUE(lang.ContainsKeys(File::INTRO, "LINE_1"));
    EXPECT_FALSE(lang.ContainsKeys(File::INTRO, "line_"));

    EXPECT_TRUE(lang.GetKeys(File::INTRO, "BOSS_").empty());
    EXPECT_TRUE(lang.GetStrings(File::INTRO, "BOSS_").empty());
    EXPECT_FALSE(lang.ContainsKeys(File::INTRO, "BOSS_"));
}

// The text is changed after the first load to tell the two cases apart: while "Welcome" is
// returned, no reload has happened. Only ResetInstance makes the next GetInstance read the files
// again, and the old reference is not used after it.
TEST_F(LangTest, SharedInstanceLoadsOnceUntilReset) {
    engine::Assets::SetText(INTRO_PATH, Section(R"(<s name="GREETING">Welcome, student.</s>)"));
    Lang& first = Lang::GetInstance();
    engine::Assets::SetText(INTRO_PATH, Section(R"(<s name="GREETING">Changed.</s>)"));

    EXPECT_EQ(&Lang::GetInstance(), &first);
    EXPECT_EQ(&Lang::GetInstance(Lang::Language::ENGLISH), &first);
    Lang::ChangeLanguage(Lang::Language::ENGLISH);  // already English: nothing is reloaded
    EXPECT_EQ(Lang::GetInstance().GetString(File::INTRO, "GREETING"), "Welcome, student.");

    Lang::ResetInstance();
    EXPECT_EQ(Lang::GetInstance().GetString(File::INTRO, "GREETING"), "Changed.");
}

// Loads the game's real files, so an error or a repeated key in any of them fails here.
TEST_F(LangTest, GameFilesLoadCleanly) {
    struct GameFile {
        File file;
        std::string name;
        std::string key;
    };
    // The rows stand in loading order, since the log lines are later compared as a sequence. The
    // key is the file's name in lower case.
    const std::vector<GameFile> files = {
        {File::INTRO, "INTRO", "intro"},
        {File::CODEX, "CODEX", "codex"},
        {File::BOSSES, "BOSSES", "bosses"},
        {File::SENSEI_HEALING, "SENSEI_HEALING", "sensei_healing"},
        {File::SENSEI_TRAINING, "SENSEI_TRAINING", "sensei_training"},
        {File::SENSEI_HALL, "SENSEI_HALL", "sensei_hall"},
        {File::SHOPKEEPER, "SHOPKEEPER", "shopkeeper"},
        {File::QZBR, "QZBR", "qzbr"},
        {File::HALLWAY_MASTERS, "HALLWAY_MASTERS", "hallway_masters"},
        {File::POOR_DEVELOPER, "POOR_DEVELOPER", "poor_developer"},
        {File::COLLECTIBLES, "COLLECTIBLES", "collectibles"},
    };
    // A file added to Lang needs a row here; the test stops at once if the counts differ.
    ASSERT_EQ(files.size(), static_cast<std::size_t>(Lang::FILE_COUNT));
    LogCapture log;
    Lang lang(Lang::Language::ENGLISH);

    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);
    EXPECT_EQ(log.Count(LogLevel::WARNING), 0);
    std::vector<std::string> loaded;
    for (const engine::LogLine& line : log.Lines()) {
        // Picks out the line logged for each file and leaves the other log lines aside.
        if (line.text.starts_with("Lang bootup: ")) loaded.push_back(line.text);
    }
    std::vector<std::string> expected;
    for (const GameFile& f : files) {
        EXPECT_EQ(Lang::GetKeyForFile(f.file), f.key);
        expected.push_back("Lang bootup: Loading file " + f.name + " in English");
    }
    EXPECT_EQ(loaded, expected);

    // The start screen's buttons and captions.
    for (const char* key : {"NEW_ACCOUNT", "CONTINUE_GAME", "LOG_IN", "LOG_OUT", "LOGGING_IN", "LOADING", "SHOW", "HIDE"}) {
        EXPECT_FALSE(lang.GetString(File::INTRO, key).empty()) << key;
    }
    // The line the player says when he tries to walk back out of the first street.
    EXPECT_FALSE(lang.GetString(File::INTRO, "CANT_GO_LEFT").empty());
}

}  // namespace
