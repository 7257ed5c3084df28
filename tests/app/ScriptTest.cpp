// The script reader and player on a small scene: targets by name or by what a player sees, the
// listing of the screen, and the bounds on what it reads.
#include "app/Script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UIRect.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using Kind = Script::Command::Kind;

TEST(ScriptParse, ReadsTargetsByNameOrQuotedTextAndRefusesWhatIsNoCommand) {
    struct Case {
        // Written without its newline, which the loop appends before parsing.
        std::string line;
        // Empty: parses to kind, text and quoted; else a piece of the error.
        std::string error;
        // Compared for accepted rows only, so the QUIT in the refused rows is filler and asserts
        // nothing.
        Kind kind = Kind::QUIT;
        std::string text;
        // True when the target stood in double quotes: the command then looks for text on the
        // screen and not for an object's name.
        bool quoted = false;
    };
    // The rows also fix how blanks are treated: those around an argument are dropped and those
    // inside it kept, so "say Rin  hi   there " says "hi   there" with its three inner spaces. An
    // opening quote without its closing one is an error, not a name that happens to start with a
    // quote.
    const std::vector<Case> cases = {
        {"tap Continue button", "", Kind::TAP_OBJECT, "Continue button", false},
        {"tap \"Begin Training\"", "", Kind::TAP_OBJECT, "Begin Training", true},
        {"tap   \"CONTINUE\"  ", "", Kind::TAP_OBJECT, "CONTINUE", true},
        {"waitfor \"Begin Training\"", "", Kind::WAIT_FOR, "Begin Training", true},
        {"waitfor Agree box", "", Kind::WAIT_FOR, "Agree box", false},
        {"tap 640 360", "", Kind::TAP_POINT, "", false},
        {"touch 640 360", "", Kind::TOUCH, "", false},
        {"touch 640", "line 1: touch needs a screen point", Kind::QUIT, "", false},
        {"touch here", "line 1: touch needs a screen point", Kind::QUIT, "", false},
        {"lift", "", Kind::LIFT, "", false},
        {"lift 2", "line 1: lift takes nothing after it", Kind::QUIT, "", false},
        {"list", "", Kind::LIST, "", false},
        {"hold D", "", Kind::HOLD, "", false},
        {"release J", "", Kind::RELEASE, "", false},
        {"hold", "line 1: unknown key ''", Kind::QUIT, "", false},
        {"release SHIFT", "line 1: unknown key 'SHIFT'", Kind::QUIT, "", false},
        {"restart chat", "", Kind::RESTART_CHAT, "", false},
        {"restart", "line 1: restart needs what to restart: chat", Kind::QUIT, "", false},
        {"restart backend", "line 1: restart needs what to restart: chat", Kind::QUIT, "", false},
        {"say Rin  hi   there ", "", Kind::SAY, "hi   there", false},
        {"say Rin", "line 1: say needs a name and what he says", Kind::QUIT, "", false},
        {"say", "line 1: say needs a name and what he says", Kind::QUIT, "", false},
        {"tap \"Begin Training", "line 1: tap needs a text in double quotes, not \"Begin Training", Kind::QUIT, "", false},
        {"waitfor \"\"", "line 1: waitfor needs a text in double quotes", Kind::QUIT, "", false},
        {"tap", "line 1: tap needs an object's name or its text", Kind::QUIT, "", false},
        {"waitfor", "line 1: waitfor needs an object's name or its text", Kind::QUIT, "", false},
        {"list everything", "line 1: list takes nothing after it", Kind::QUIT, "", false},
        {"jump 4", "line 1: unknown command 'jump'", Kind::QUIT, "", false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto script = Script::Parse(c.line + "\n", error);
        if (!c.error.empty()) {
            // A refusal shows as an empty result, with the reason in error. The rest of the row is
            // skipped, since there is no command to look at.
            EXPECT_FALSE(script) << c.line;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.line << ": " << error;
            continue;
        }
        ASSERT_TRUE(script) << c.line << ": " << error;
        ASSERT_EQ(script->commands().size(), 1u) << c.line;
        const Script::Command& command = script->commands()[0];
        EXPECT_EQ(command.kind, c.kind) << c.line;
        // The text is compared only for the kinds whose rows state it, here TAP_OBJECT, WAIT_FOR
        // and SAY. The kinds excluded here carry an empty text in the table that says nothing
        // about what the command holds; the D of "hold D" is such a case. A new row of another
        // kind needs either its true text or a place in this list.
        if (c.kind != Kind::TAP_POINT && c.kind != Kind::TOUCH && c.kind != Kind::LIFT && c.kind != Kind::LIST && c.kind != Kind::HOLD && c.kind != Kind::RELEASE &&
            c.kind != Kind::RESTART_CHAT) {
            EXPECT_EQ(command.text, c.text) << c.line;
        }
        // Checked for commands without a target as well, which must leave the flag false.
        EXPECT_EQ(command.visibleTextOnly, c.quoted) << c.line;
    }
}

TEST(ScriptParse, AnOverlongLineIsRefusedAndMessagesQuoteOnlyTheStartOfALine) {
    std::string error;
    // The five bytes of "type " come on top of the limit, so this line has 1005 bytes where 1000
    // are allowed.
    const std::string longLine = "type " + std::string(Script::MAX_LINE_BYTES, 'a');
    EXPECT_FALSE(Script::Parse("wait 1\n" + longLine + "\n", error));
    EXPECT_EQ(error, "line 2: longer than 1000 bytes: '" + longLine.substr(0, Script::QUOTE_BYTES) + "...'");
    // At the limit it is a line like any other.
    const std::string atLimit = "type " + std::string(Script::MAX_LINE_BYTES - 5, 'a');
    // Five bytes of command and 995 of text make exactly 1000, so a line is refused only above the
    // limit.
    const auto script = Script::Parse(atLimit + "\n", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->commands()[0].text.size(), Script::MAX_LINE_BYTES - 5);
    // An unknown word of 900 bytes is quoted short, and never cut inside a character.
    EXPECT_FALSE(Script::Parse(std::string(59, 'x') + "\xC3\xA9" + std::string(840, 'y') + "\n", error));
    // The two bytes of the accented letter are the 60th and 61st of the line. The quote ends after
    // the 59 plain ones, leaving the letter out whole, because half of it would make the message
    // invalid UTF-8. The line stays under 1000 bytes, so it is the unknown word that is refused
    // here and not the length.
    EXPECT_EQ(error, "line 1: unknown command '" + std::string(59, 'x') + "...'");
}

// Each refusal has its own message with the path in it, and the size limit holds to the byte.
TEST(ScriptLoad, RefusesAFolderAnEndlessFileAndAFileOverTheLimit) {
    testsupport::TempFolder folder;
    std::string error;
    EXPECT_FALSE(Script::Load(folder.path().string(), error));
    EXPECT_EQ(error, folder.path().string() + " is a folder, not a script");
    // This device gives zero bytes without end, so the loader must stop by counting what it reads;
    // waiting for the end of the file would hang the test.
    EXPECT_FALSE(Script::Load("/dev/zero", error));
    EXPECT_EQ(error, "/dev/zero is larger than a script may be (1048576 bytes)");

    const std::string path = (folder / "script.txt").string();
    // Exactly the limit, in lines of comment: read; one byte more: refused.
    std::string text;
    while (text.size() + 100 <= Script::MAX_FILE_BYTES) text += "#" + std::string(98, '-') + "\n";
    // Fills up to the exact limit. The comment lines are 100 bytes each, so 10485 of them make
    // 1048500 and leave 76: 71 more '#' and the five bytes of "\nlist". The sizes are unsigned, so
    // the remainder must be at least 5 or the subtraction wraps round; keep that in mind when
    // changing the limit or the line length.
    text += std::string(Script::MAX_FILE_BYTES - text.size() - 5, '#') + "\nlist";
    ASSERT_EQ(text.size(), Script::MAX_FILE_BYTES);
    std::ofstream(path, std::ios::binary) << text;
    const auto script = Script::Load(path, error);
    ASSERT_TRUE(script) << error;
    // The comment lines give no commands, so the single one is the list at the very end, proof
    // that the file was read to its last byte.
    EXPECT_EQ(script->commands().size(), 1u);
    // Appending keeps the full file and adds one newline. It would change nothing in the script's
    // meaning, yet it counts towards the size.
    std::ofstream(path, std::ios::binary | std::ios::app) << "\n";
    EXPECT_FALSE(Script::Load(path, error));
    EXPECT_EQ(error, path + " is larger than a script may be (1048576 bytes)");
}

// Notes each frame whether the D key is down.
class KeyWatcher : public engine::Component {
public:
    // Borrowed from the test, which must set it before the first frame, as Update uses it
    // unchecked.
    std::vector<bool>* down = nullptr;
    void Update() override { down->push_back(engine::Input::GetKey(engine::KeyCode::D)); }
};

// A screen: a canvas with a button captioned "Begin Training", a label and a tick box.
class ScriptScene : public testsupport::SceneTest {
protected:
    // The 1280 by 720 screen puts the panel's centre at 640 360, and the objects placed on the
    // panel are offset from there. The positions expected in the listing test follow from these
    // numbers, so moving anything here changes them.
    ScriptScene() {
        engine::Screen::SetResolution(1280, 720);
        engine::Object* canvas = Make("Canvas");
        canvas->AddComponent<engine::Canvas>();
        panel = Make("Panel", &canvas->transform());
        panel->AddComponent<engine::UIRect>()->size = {600, 400};
        button = Place("Continue button", {0, -60}, {320, 64})->AddComponent<engine::Button>();
        caption = button->object().AddComponent<engine::Text>();
        // The markup is there on purpose: targets and the listing must see "Begin Training"
        // without the tags.
        caption->text = "<b>Begin</b> Training";
        // Added before any listener of a test, and the tests that react to the third click count
        // on that.
        button->onClick.Add([this] { ++clicks; });
        Place("Heading", {0, 150}, {500, 50})->AddComponent<engine::Text>()->text = "CREATE YOUR FIGHTER";
        box = Place("Agree box", {-200, 0}, {48, 48})->AddComponent<engine::Toggle>();
        // Two ways of not being seen: this object is inactive as a whole, while "Hidden label"
        // below stays active and only its text component is disabled. The first is missing from
        // the listing; the second is listed without a text.
        Place("Hidden", {0, 0}, {10, 10})->SetActive(false);
        hiddenText = Place("Hidden label", {0, 0}, {10, 10})->AddComponent<engine::Text>();
        hiddenText->text = "Secret";
        hiddenText->SetEnabled(false);
    }

    // Makes an active object on the panel, with its position measured from the panel's centre and
    // y growing upwards.
    engine::Object* Place(const char* name, engine::Vec2 position, engine::Vec2 size) {
        engine::Object* o = Make(name, &panel->transform());
        auto* rect = o->AddComponent<engine::UIRect>();
        rect->anchoredPosition = position;
        rect->size = size;
        return o;
    }

    // Runs the script's lines until it has played out.
    Script Play(const std::string& text, std::ostream* out = nullptr, int maxFrames = 10000) {
        // Parses the text, lets the script act before each frame and runs frames until it has
        // finished or maxFrames is reached. The scene and the click count live on between calls,
        // so a test that plays twice continues from where the first script left them.
        std::string error;
        auto script = Script::Parse(text, error);
        EXPECT_TRUE(script) << error;
        if (out) script->SetOutput(*out);
        CloseBuild();
        // The hook refers to the script local to this function, which is why it is taken off again
        // before returning.
        host.beforeFrame = [&](long long) { script->BeforeFrame(scene); };
        host.RunUntil([&] { return script->Finished(); }, maxFrames);
        host.beforeFrame = nullptr;
        // Returns a copy, so that a test can still ask whether the run failed.
        return *script;
    }

    engine::Object* panel = nullptr;
    engine::Button* button = nullptr;
    engine::Text* caption = nullptr;
    engine::Toggle* box = nullptr;
    engine::Text* hiddenText = nullptr;
    int clicks = 0;
};

TEST_F(ScriptScene, AHeldKeyStaysDownUntilItIsReleased) {
    std::vector<bool> down;
    auto* watcher = Make("Watcher")->AddComponent<KeyWatcher>();
    watcher->down = &down;
    // The closing wait gives the run frames after the release. The key still counts as down in the
    // frame of the release's command, so without them the last note would be true.
    Play("hold D\nwait 3\nrelease D\nwait 2\n");
    // Down from the frame after the hold through the frame of the release's command.
    EXPECT_EQ(std::count(down.begin(), down.end(), true), 4) << ::testing::PrintToString(down);
    EXPECT_FALSE(down.back());
}

// Notes each frame the touches there are: their positions and phases.
class TouchWatcher : public engine::Component {
public:
    // One entry a frame, empty when nothing touches the screen. It is the test's own list and must
    // be set before the first frame.
    std::vector<std::vector<engine::Touch>>* seen = nullptr;
    void Update() override { seen->push_back(engine::Input::touches()); }
};

TEST_F(ScriptScene, ATouchStaysDownAtItsPointUntilItIsLiftedAndASecondTouchMovesIt) {
    std::vector<std::vector<engine::Touch>> seen;
    auto* watcher = Make("Watcher")->AddComponent<TouchWatcher>();
    watcher->seen = &seen;
    Play("touch 100 200\nwait 3\ntouch 300 50\nwait 1\nlift\nwait 2\n");
    std::vector<std::string> phases;
    for (const auto& frame : seen) {
        std::string s;
        for (const engine::Touch& t : frame) {
            // Turns a frame into text such as "100,200:0", the point and then the phase's number.
            // Two touches in one frame would be strung together and match no expected entry, so
            // the test also shows that the second touch command moves the finger and does not add
            // another.
            s += std::to_string(static_cast<int>(t.position.x)) + "," + std::to_string(static_cast<int>(t.position.y)) +
                 ":" + std::to_string(static_cast<int>(t.phase));
        }
        phases.push_back(s);
    }
    // Began, held while waiting, moved to the second point, held, ended, then gone.
    const std::vector<std::string> expected = {"100,200:0", "100,200:2", "100,200:2", "100,200:2",
                                               "300,50:1",  "300,50:2",  "300,50:3",  ""};
    // Guards the comparison below, which takes the first eight frames and would run past the end
    // of a shorter list. Further frames are allowed and not looked at.
    ASSERT_GE(phases.size(), expected.size()) << ::testing::PrintToString(phases);
    EXPECT_EQ(std::vector<std::string>(phases.begin(), phases.begin() + static_cast<long>(expected.size())), expected)
        << ::testing::PrintToString(phases);
}

// Partners are indexes into the command list, counted from 0, and each end points back to its
// opener as the opener points to it. Here the outer repeat 0 pairs with 4 and the inner until 1
// with 3.
TEST(ScriptParse, LoopsCloseAtTheirOwnEndAndABrokenOneIsRefusedWithItsLine) {
    std::string error;
    const auto script = Script::Parse("repeat 2\nuntil Heading\nkey J\nend\nend\n", error);
    ASSERT_TRUE(script) << error;
    const auto& c = script->commands();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].partner, 4u);
    EXPECT_EQ(c[4].partner, 0u);
    EXPECT_EQ(c[1].partner, 3u);
    EXPECT_EQ(c[3].partner, 1u);
    const std::pair<const char*, const char*> refused[] = {
        {"end\n", "line 1: end without a repeat, until or while"},
        {"while\nend\n", "line 1: while needs an object's name or its text"},
        {"while Heading\n", "line 1: while without its end"},
        {"wait 1\nrepeat 3\nkey J\n", "line 2: repeat without its end"},
        {"until Heading\nrepeat 2\nend\n", "line 1: until without its end"},
        {"repeat 0\nend\n", "line 1: repeat needs a number of rounds"},
        {"repeat 1.5\nend\n", "line 1: repeat needs a number of rounds"},
        {"until\nend\n", "line 1: until needs an object's name or its text"},
        {"repeat 2\nend now\n", "line 2: end takes nothing after it"},
        {"repeat 1\nrepeat 1\nrepeat 1\nrepeat 1\nrepeat 1\nrepeat 1\nrepeat 1\nrepeat 1\nrepeat 1\n",
         "line 9: loops go at most 8 deep"},
    };
    for (const auto& [text, why] : refused) {
        EXPECT_FALSE(Script::Parse(text, error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << text << ": " << error;
    }
}

TEST_F(ScriptScene, ARepeatPlaysItsLinesThatManyTimesAndLoopsInsideLoopsStartAfresh) {
    Play("repeat 3\nrepeat 2\ntap Continue button\nend\nend\n");
    // Three outer rounds of two taps each. The inner loop must count from the start again in every
    // outer round, or the later rounds would add fewer than two.
    EXPECT_EQ(clicks, 6);
}

TEST_F(ScriptScene, AnUntilPlaysUntilItsTargetShowsAndFailsTheRunWhenItNeverDoes) {
    // The third click shows the heading's twin, which ends the loop.
    engine::Object* done = Place("Done label", {0, 200}, {100, 40});
    done->SetActive(false);
    // Looks at clicks after the constructor's listener has counted the tap. In the other order the
    // label would show one tap later and the total below would be 5.
    button->onClick.Add([&] {
        if (clicks == 3) done->SetActive(true);
    });
    // Three rounds bring up the label, and the tap after the end makes the fourth click, so the
    // script goes on behind a finished loop.
    const Script played = Play("until Done label\ntap Continue button\nend\ntap Continue button\n");
    EXPECT_FALSE(played.Failed());
    EXPECT_EQ(clicks, 4);
    // Already there: the lines are not played at all.
    const Script skipped = Play("until Done label\ntap Continue button\nend\n");
    EXPECT_EQ(clicks, 4);
    EXPECT_FALSE(skipped.Failed());

    // The higher frame limit leaves the script room to give up by itself; the failure must come
    // from the script and not from the test running out of frames.
    const Script never = Play("until Nothing like it\nwait 30\nend\n", nullptr, 200000);
    EXPECT_TRUE(never.Failed());
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "line 1: 'Nothing like it' did not show up"));
}

TEST_F(ScriptScene, AWhilePlaysWhileItsTargetShowsAndNotAtAllWhenItIsGone) {
    // The button hides itself at the third click.
    button->onClick.Add([&] {
        if (clicks == 3) button->object().SetActive(false);
    });
    // The second loop meets a target that is already gone, so its lines are passed over and the
    // run does not fail.
    const Script played = Play("while Continue button\ntap Continue button\nend\nwhile Continue button\nkey J\nend\n");
    EXPECT_FALSE(played.Failed());
    EXPECT_EQ(clicks, 3);

    // Nothing taps in the loop below, so the button stays in view and the loop can end only by
    // giving up.
    button->object().SetActive(true);
    const Script stuck = Play("while Continue button\nwait 30\nend\n", nullptr, 200000);
    EXPECT_TRUE(stuck.Failed());
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "line 1: 'Continue button' did not go away"));
}

// Calls FindTarget directly, with no script running. The last argument asks for visible text only,
// as a quoted target does. The caption sits on the button's own object, so finding it by name or
// by text gives the same object.
TEST_F(ScriptScene, ATargetIsANameOrElseWhatThePlayerReadsAndQuotedOnlyTheText) {
    CloseBuild();
    EXPECT_EQ(Script::FindTarget(scene, "Continue button", false), &button->object());
    EXPECT_EQ(Script::FindTarget(scene, "Begin Training", false), &button->object()) << "the markup is not read";
    EXPECT_EQ(Script::FindTarget(scene, "Begin Training", true), &button->object());
    EXPECT_EQ(Script::FindTarget(scene, "Continue button", true), nullptr) << "quoted: what is seen, not a name";
    EXPECT_EQ(Script::FindTarget(scene, "Begin", false), nullptr) << "a whole text, not a piece";
    // A text of several lines shows each of them whole.
    engine::Object* lines = Place("Two lines", {0, -100}, {100, 40});
    // The carriage return before the first line break belongs to neither line: "Kai" must match
    // without it and without its tags.
    lines->AddComponent<engine::Text>()->text = "<b>Kai</b>\r\nhello there\nbye";
    for (const char* line : {"Kai", "hello there", "bye"}) EXPECT_EQ(Script::FindTarget(scene, line, true), lines) << line;
    EXPECT_EQ(Script::FindTarget(scene, "hello", true), nullptr) << "a whole line, not a piece";
    EXPECT_EQ(Script::FindTarget(scene, "there\nbye", true), nullptr);
    // "Hidden label" is active and begins with this word, so the null also shows that names are
    // compared whole.
    EXPECT_EQ(Script::FindTarget(scene, "Hidden", false), nullptr) << "inactive";
    EXPECT_EQ(Script::FindTarget(scene, "Secret", true), nullptr) << "a disabled text shows nothing";
    // A name wins over a text seen earlier in the hierarchy.
    engine::Object* named = Place("Begin Training", {0, -200}, {100, 40});
    // The new object comes later in the hierarchy than the button and has no text. Unquoted, its
    // name is taken first; quoted, it is passed over and the button's caption is found.
    EXPECT_EQ(Script::FindTarget(scene, "Begin Training", false), named);
    EXPECT_EQ(Script::FindTarget(scene, "Begin Training", true), &button->object());
}

TEST_F(ScriptScene, TapAndWaitforByVisibleTextPressTheButton) {
    // The first tap is quoted and the second is not; both reach the button through its caption,
    // hence two clicks.
    const Script script = Play("waitfor \"Begin Training\"\ntap \"Begin Training\"\ntap Begin Training\nwait 2\n");
    EXPECT_FALSE(script.Failed());
    EXPECT_EQ(clicks, 2);
    // Quoted, the object's name is no match, as no text on the screen reads so. The message keeps
    // the quotes, which tells the reader which kind of target failed.
    const Script missing = Play("tap \"Continue button\"\n");
    EXPECT_TRUE(missing.Failed());
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "line 1: no active UI object shows \"Continue button\" to tap"));
}

TEST_F(ScriptScene, ListPrintsTheActiveUiObjectsWithWhatTheyAreAndShow) {
    // These three changes each show in the button's or the box's line: ticked, cannot be pressed,
    // and a caption of two lines printed as one with a blank between.
    box->SetIsOn(true);
    button->interactable = false;
    caption->text = "Begin\nTraining";
    std::ostringstream out;
    const Script script = Play("wait 3\nlist\n", &out);
    EXPECT_FALSE(script.Failed());
    // Indentation follows the hierarchy, and positions are screen points with y growing upwards
    // from the bottom: the button lies 60 below the panel's centre, so 360 becomes 300, and the
    // heading 150 above it, so 510. The inactive "Hidden" has no line.
    EXPECT_EQ(out.str(),
              "list (line 2, frame 3): the active UI objects\n"
              "  Panel at 640 360\n"
              "    Continue button [button, cannot be pressed] \"Begin Training\" at 640 300\n"
              "    Heading \"CREATE YOUR FIGHTER\" at 640 510\n"
              "    Agree box [tick box, ticked] at 440 360\n"
              "    Hidden label at 640 360\n");
}

TEST(ScriptRun, RestartingTheChatNeedsAChatServerOfThisMachineAndFailsTheRunWithout) {
    for (const bool restarts : {true, false}) {
        SCOPED_TRACE(restarts ? "restarts" : "cannot restart");
        std::string error;
        auto script = Script::Parse("restart chat\n", error);
        ASSERT_TRUE(script) << error;
        int restarted = 0;
        // The restarter answers with an empty string when it worked and with the reason when it
        // did not.
        script->SetChatRestarter([&] {
            ++restarted;
            return restarts ? std::string() : std::string("port taken");
        });
        engine::Scene scene;
        // The command needs nothing on the screen, so an empty scene and one direct call stand in
        // for a running game.
        script->BeforeFrame(scene);
        EXPECT_EQ(restarted, 1);
        EXPECT_EQ(script->Failed(), !restarts);
        // A failed command finishes the script as well, so a caller waiting for the end does not
        // wait for ever.
        EXPECT_TRUE(script->Finished());
    }
    std::string error;
    auto unhooked = Script::Parse("restart chat\n", error);
    engine::Scene scene;
    // With no restarter set the command fails the run instead of being passed over, so a script
    // cannot seem to have tested a restart that did not happen.
    unhooked->BeforeFrame(scene);
    EXPECT_TRUE(unhooked->Failed()) << "no chat server of its own";
}

}  // namespace

namespace {

TEST(ScriptRun, ALineSaidByAnotherPlayerGoesThroughTheSayerAndItsRefusalFailsTheRun) {
    for (const bool said : {true, false}) {
        SCOPED_TRACE(said ? "said" : "refused");
        std::string error;
        auto script = Script::Parse("say Rin hi from Rin\n", error);
        ASSERT_TRUE(script) << error;
        std::vector<std::string> lines;
        // Gets the first word as the name and the rest as the text, so the second "Rin" stays part
        // of what is said. It answers as the restarter does: empty for said, otherwise the reason.
        script->SetChatSayer([&](const std::string& name, const std::string& text) {
            lines.push_back(name + ": " + text);
            return said ? std::string() : std::string("muted");
        });
        engine::Scene scene;
        script->BeforeFrame(scene);
        // One call with exactly these words; a refused line is not sent a second time.
        EXPECT_EQ(lines, (std::vector<std::string>{"Rin: hi from Rin"}));
        EXPECT_EQ(script->Failed(), !said);
        EXPECT_TRUE(script->Finished());
    }
    std::string error;
    auto unhooked = Script::Parse("say Rin hi\n", error);
    engine::Scene scene;
    // As with the restart, a line that nobody can pass on fails the run.
    unhooked->BeforeFrame(scene);
    EXPECT_TRUE(unhooked->Failed()) << "no chat server of its own";
}

}  // namespace
