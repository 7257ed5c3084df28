// The moves list: a square per known skill with its CODEX texts, selection and its highlight,
// CHECK_MOVES once the four basic moves were looked at over any number of openings, and game time
// stopped while the list shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/Lang.h"
#include "progression/AchievementHelper.h"
#include "progression/MovesList.h"
#include "records/Skills.h"
#include "shell/Game.h"
#include "tests/support/SceneFixture.h"

namespace {

using A = Player::Achievement;
using Skill = Character::Skill;

// Opens and closes a hand-built moves screen and clicks its squares as a player would. Activating
// the screen makes the list build one square per known skill from a template, and a click on a
// square fills the text fields, moves the highlight and counts towards an achievement kept by the
// tracker. Squares are found again by their displayed name, so the tests and the list must read
// the same language file. Skills have to be set before the screen opens, since a change shows at
// the next opening.
const engine::Color SQUARE{0.4f, 0.4f, 0.5f, 1};

// The list sits under an inactive screen object, so switching that screen on and off is what opens
// and closes it.
class MovesListTest : public testsupport::SceneTest {
protected:
    MovesListTest() {
        Make("Game")->AddComponent<Game>();
        player = Make("Player")->AddComponent<Player>();
        tracker = Make("Achievements")->AddComponent<AchievementHelper>();
        screen = Make("Moves screen");
        screen->SetActive(false);
        list = Make("Squares", &screen->transform())->AddComponent<MovesList>();
        // Differs from white, the highlight colour, so a selected square can be told from the
        // others.
        list->squareColor = SQUARE;
        // The helpers below depend on this shape: image and button on the square itself, the text
        // on a child.
        list->squareTemplate = [](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* o = scene.CreateObject("Square", parent);
            o->AddComponent<engine::Image>();
            o->AddComponent<engine::Button>();
            scene.CreateObject("Label", &o->transform())->AddComponent<engine::Text>();
            return o;
        };
        const auto text = [&](const char* name) {
            return Make(name, &screen->transform())->AddComponent<engine::Text>();
        };
        list->moveName = text("Name");
        list->moveDescription = text("Description");
        list->moveInstructionsLabel = text("Instructions label");
        list->moveInstructions = text("Instructions");
        RunFrames(1);
    }
    // The frame gives the list time to react to the activation, so callers can look for squares
    // right away.
    void Open() {
        screen->SetActive(true);
        RunFrames(1);
    }
    void Close() {
        screen->SetActive(false);
        RunFrames(1);
    }
    // The square showing the move's name.
    engine::Object* SquareOf(Skill skill) const {
        // Looks the name up in the language file and returns the first square whose label matches,
        // or null if the skill has no square. The result must not be kept across openings, as the
        // squares are built anew.
        const std::string name =
            Lang::GetInstance().GetString(Lang::File::CODEX, "MOVE_NAME_" + std::string(CharacterSkillName(skill)));
        for (engine::Transform* child : list->transform().children()) {
            if (child->object().GetComponentInChildren<engine::Text>()->text == name) return &child->object();
        }
        return nullptr;
    }
    void Look(Skill skill) {
        engine::Object* square = SquareOf(skill);
        // An assertion in a helper leaves only the helper: the test is marked failed but carries
        // on with its next line.
        ASSERT_NE(square, nullptr);
        square->GetComponent<engine::Button>()->Click();
    }

    Player* player = nullptr;
    AchievementHelper* tracker = nullptr;
    engine::Object* screen = nullptr;
    MovesList* list = nullptr;
};

TEST_F(MovesListTest, EveryKnownMoveHasASquareAndSelectingOneShowsItsTexts) {
    // BLOCK is listed first on purpose. The first square still shows STANDARD_COMBO, so the order
    // comes from the skills and not from how they were given.
    player->skills = {Skill::BLOCK, Skill::STANDARD_COMBO, Skill::WAVE};
    Open();
    ASSERT_EQ(list->transform().childCount(), 3);
    EXPECT_EQ(list->transform().GetChild(0)->object().GetComponentInChildren<engine::Text>()->text,
              Lang::GetInstance().GetString(Lang::File::CODEX, "MOVE_NAME_STANDARD_COMBO")) << "in the skills' order";
    Look(Skill::WAVE);
    const Lang& lang = Lang::GetInstance();
    EXPECT_EQ(list->moveName->text, lang.GetString(Lang::File::CODEX, "MOVE_NAME_WAVE"));
    EXPECT_EQ(list->moveDescription->text, lang.GetString(Lang::File::CODEX, "MOVE_DESCRIPTION_WAVE"));
    EXPECT_EQ(list->moveInstructions->text, lang.GetString(Lang::File::CODEX, "MOVE_BUTTONS_WAVE"));
    EXPECT_EQ(list->moveInstructionsLabel->text, "INSTRUCTIONS");
    // The comparisons above would also hold if both sides were empty, so the name is checked to
    // have real text.
    EXPECT_FALSE(list->moveName->text.empty());
    EXPECT_EQ(SquareOf(Skill::WAVE)->GetComponent<engine::Image>()->color, engine::Color::White());
    Look(Skill::BLOCK);
    EXPECT_EQ(SquareOf(Skill::WAVE)->GetComponent<engine::Image>()->color, SQUARE) << "one highlight at a time";

    // Opening again starts from a clean slate, with the skills of now.
    Close();
    // Learned while the list is closed. The next opening must show 4 squares: 3 would mean the old
    // ones were kept, 7 that new ones were added to them.
    player->skills.insert(Skill::KIAI);
    Open();
    EXPECT_EQ(list->transform().childCount(), 4);
    EXPECT_FALSE(list->selectedSquare);
    EXPECT_EQ(list->moveName->text, "");
    EXPECT_EQ(list->moveInstructionsLabel->text, "");
}

TEST_F(MovesListTest, TheFourthBasicMoveLookedAtEarnsCheckMovesWhicheverOpeningItIsIn) {
    // BLAST is the odd one out: the other four are the basic moves that count.
    player->skills = {Skill::STANDARD_COMBO, Skill::BLOCK, Skill::REVERT, Skill::TOGGLE_AURA, Skill::BLAST};
    Open();
    Look(Skill::TOGGLE_AURA);
    Look(Skill::BLAST);
    Look(Skill::REVERT);
    Close();
    Open();
    // A repeat adds nothing. After five looks the distinct basic moves are TOGGLE_AURA, REVERT and
    // BLOCK, so counting either the repeat or BLAST would give the achievement too early.
    Look(Skill::REVERT);
    Look(Skill::BLOCK);
    EXPECT_FALSE(tracker->waitingToSend.contains(A::CHECK_MOVES)) << "three of the four";
    Look(Skill::STANDARD_COMBO);
    EXPECT_TRUE(tracker->waitingToSend.contains(A::CHECK_MOVES));
}

TEST_F(MovesListTest, AMoveWithoutItsNameShowsNoneAndTheErrorIsLogged) {
    player->skills = {Skill::GRAPPLE};
    // The replacement file has a description but no name for the move. The language instance is
    // reset after the swap so that it reads the new text.
    engine::Assets::SetText("language/codex.xml",
                            "<texts><English><s name=\"MOVE_DESCRIPTION_GRAPPLE\">Hold on.</s></English></texts>");
    Lang::ResetInstance();
    Open();
    ASSERT_EQ(list->transform().childCount(), 1);
    EXPECT_EQ(list->transform().GetChild(0)->object().GetComponentInChildren<engine::Text>()->text, "");
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "The specified string does not exist: MOVE_NAME_GRAPPLE"));
    // The square is taken by position, as it has no name to be found by. A missing name must not
    // stop the click from showing the description.
    list->transform().GetChild(0)->object().GetComponent<engine::Button>()->Click();
    EXPECT_EQ(list->moveDescription->text, "Hold on.");
    // The replaced file and the language instance are both static, so both are put back for later
    // tests.
    engine::Assets::ClearOverrides();
    Lang::ResetInstance();
}

TEST_F(MovesListTest, GameTimeStandsStillWhileTheListShows) {
    Open();
    const double at = engine::Time::time();
    RunSeconds(3);
    // Exact equality is right here, since a stopped clock adds nothing at all over the 3 s.
    EXPECT_EQ(engine::Time::time(), at);
    Close();
    RunSeconds(1);
    // A little under the full second, to leave room for the frame in which the clock starts again.
    EXPECT_GT(engine::Time::time(), at + 0.9);
}

}  // namespace
