// The opening cutscene: the skip gestures, a skip at any moment, a gesture after the ending,
// finishing off the actors and the ending's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/CombatScreen.h"
#include "engine/Assets.h"
#include "engine/Input.h"
#include "kit/Lang.h"
#include "shell/Speak.h"
#include "tests/shell/ShellFixture.h"
#include "tests/world/ActorBody.h"
#include "world/IntroCutscene.h"

namespace {

// Makes a working bubble for the actors' lines, with the sprite, sound source and text that Speak
// refers to. The text sits on a child of the bubble.
engine::Object* MakeBubble(engine::Scene& s, engine::Transform* parent) {
    engine::Object* root = s.CreateObject("Speech bubble", parent);
    auto* speak = root->AddComponent<Speak>();
    speak->bubbleSpriteRenderer = root->AddComponent<engine::SpriteRenderer>();
    speak->audioSource = root->AddComponent<engine::AudioSource>();
    speak->text = s.CreateObject("Text", &root->transform())->AddComponent<engine::Text>();
    return root;
}

// Sets up the street with its seven actors and a combat screen, but leaves the cutscene waiting
// until Begin. The outro texts differ from each other, so a test can tell which one is on screen.
class IntroCutsceneTest : public shelltest::ShellTest {
protected:
    IntroCutsceneTest() {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<texts>\n  <English>\n";
        // The spoken lines all get the same short text, since the tests look at the outro texts
        // and not at what the actors say.
        for (const char* key : {"ENEMY1_1", "ENEMY1_2", "ENEMY2_1", "ENEMY5_1", "PLAYER_1", "PLAYER_2", "PLAYER_3",
                                "PLAYER_4", "BOSS_1", "BOSS_2", "BOSS_3"}) {
            xml += std::string("    <string name=\"") + key + "\">Hm.</string>\n";
        }
        xml += "    <string name=\"OUTRO_TEXT_1\">first</string>\n    <string name=\"OUTRO_TEXT_2\">second</string>\n";
        xml += "  </English>\n</texts>\n";
        engine::Assets::SetText("language/intro.xml", xml);
        // Lang is dropped after the text is replaced, so that its next use reads the new file and
        // not strings it already holds.
        Lang::ResetInstance();
        prefabs->speak = MakeBubble;

        auto* combat = Make("Combat")->AddComponent<CombatScreen>();
        combat->zoneNumber = 0;
        combat->combatSpawnPoint = Make("Combat spawn point");
        // An x of 220 is the mark by which the tests below recognise that the player has been
        // placed.
        combat->combatSpawnPoint->transform().SetPosition({220, 111, 0});

        float x = 0;
        for (engine::Ref<IntroCutsceneEntity>* slot : {&hero, &e1, &e2, &e3, &e4, &e5, &boss}) {
            engine::Object* o = Make("Actor");
            o->transform().SetPosition({x, 0, 0});
            o->AddComponent<engine::AudioSource>();
            introtest::AddBody(scene, *o);
            *slot = o->AddComponent<IntroCutsceneEntity>();
            // The hero stands at 0, and the gap of 40 after him puts the first enemy at 40. The
            // others follow 12 apart, at 52, 64, 76 and 88. The boss would come at 100 but is
            // moved far off to 400.
            x += slot == &hero ? 40 : 12;
        }
        boss->transform().SetPosition({400, 0, 0});
        holder = Make("Street");
        // The holder is switched off before the cutscene is added, so the script does not start
        // while its actors are still being assigned. Begin switches it on.
        holder->SetActive(false);
        cutscene = holder->AddComponent<IntroCutscene>();
        cutscene->player = hero;
        cutscene->enemy1 = e1;
        cutscene->enemy2 = e2;
        cutscene->enemy3 = e3;
        cutscene->enemy4 = e4;
        cutscene->enemy5 = e5;
        cutscene->boss = boss;
        RunFrames(1);
    }
    ~IntroCutsceneTest() override {
        // The replaced text and the Lang instance are shared by the whole process, so both are
        // cleared for the tests that follow.
        engine::Assets::ClearOverrides();
        Lang::ResetInstance();
    }

    void Begin() {
        holder->SetActive(true);
        RunFrames(1);
    }
    void Touches(int n) {
        // The fingers all go down before a frame runs, so the cutscene sees them as one gesture
        // with n touches.
        for (int i = 0; i < n; ++i) engine::Input::TouchDown(100 + i, {5.0f + i, 5});
        RunFrames(1);
        for (int i = 0; i < n; ++i) engine::Input::TouchUp(100 + i);
        RunFrames(1);
    }
    void Escape() {
        engine::Input::PressKey(engine::KeyCode::ESCAPE);
        RunFrames(1);
        engine::Input::ReleaseKey(engine::KeyCode::ESCAPE);
        RunFrames(1);
    }
    // A skip that takes effect logs this line, so the count tells accepted gestures from ignored
    // ones.
    int Skips() const { return log.Count(engine::LogLevel::INFO, "Skipping intro cutscene."); }
    // Runs until the cutscene text has shown and gone, noting each text it showed.
    std::vector<std::string> TextsUntilPlaced(double seconds) {
        std::vector<std::string> shown;
        // Runs the full time at 60 frames a second, with no early stop, so a text that turned up
        // late would be noted too.
        for (int i = 0; i < seconds * 60; ++i) {
            RunFrames(1);
            const std::string& now = cutsceneText->text;
            // A text is noted when it is visible, not empty and different from the last one noted.
            // A text standing for many frames gives one entry, while a typed one gives an entry
            // for each letter added.
            if (cutsceneText->object().activeSelf() && !now.empty() && (shown.empty() || shown.back() != now)) {
                shown.push_back(now);
            }
        }
        return shown;
    }

    engine::Ref<IntroCutsceneEntity> hero, e1, e2, e3, e4, e5, boss;
    engine::Object* holder = nullptr;
    IntroCutscene* cutscene = nullptr;
};

TEST_F(IntroCutsceneTest, OneOrTwoFingersDoNotSkipThreeDoAndSoDoesEscape) {
    Begin();
    Touches(1);
    Touches(2);
    EXPECT_EQ(Skips(), 0);
    EXPECT_FALSE(cutscene->alreadyPressedSkip);
    Touches(3);
    EXPECT_EQ(Skips(), 1);
    EXPECT_TRUE(cutscene->alreadyPressedSkip);
    // A second gesture does nothing.
    Escape();
    Touches(4);
    EXPECT_EQ(Skips(), 1);
}

TEST_F(IntroCutsceneTest, EscapeSkipsToo) {
    Begin();
    RunSeconds(1);
    Escape();
    EXPECT_EQ(Skips(), 1);
}

// The parameter is the number of seconds the cutscene runs before the skip.
class IntroCutsceneSkipTest : public IntroCutsceneTest, public ::testing::WithParamInterface<double> {};

TEST_P(IntroCutsceneSkipTest, ASkipAtAnyMomentRemovesTheActorsAndShowsOnlyTheSecondText) {
    Begin();
    RunSeconds(GetParam());
    // The row is read before the gesture, so a failure names the place in the script where the
    // skip happened.
    const int rowReached = cutscene->row;
    Escape();
    const std::vector<std::string> shown = TextsUntilPlaced(20);
    EXPECT_EQ(shown, std::vector<std::string>{"second"}) << "row " << rowReached;
    // The references turn false once their actors are destroyed, so this holds for actors the
    // script had not yet used as well as for beaten ones.
    for (const auto* actor : {&hero, &e1, &e2, &e3, &e4, &e5, &boss}) EXPECT_FALSE(*actor) << "row " << rowReached;
    EXPECT_TRUE(cutscene->endingStarted);
    EXPECT_FLOAT_EQ(player->transform().position().x, 220);
    EXPECT_TRUE(player->IsPaused());
}

INSTANTIATE_TEST_SUITE_P(Moments, IntroCutsceneSkipTest, ::testing::Values(0.1, 2.5, 6.0, 12.0));

TEST_F(IntroCutsceneTest, AGestureAfterTheEndingHasBegunDoesNothing) {
    Begin();
    // Begin started the script, which would go on beside the ending. It is stopped so that
    // DoEnding, run by hand, is the one routine at work.
    cutscene->StopAllRoutines();
    runner->Run(cutscene->DoEnding());
    RunFrames(2);
    Escape();
    Touches(3);
    EXPECT_EQ(Skips(), 0);
}

TEST_F(IntroCutsceneTest, TheEndingShowsTheSecondTextWaitsASecondAndThenPlacesThePlayer) {
    Begin();
    cutscene->StopAllRoutines();
    runner->Run(cutscene->DoEnding());
    bool shown = false;
    double placedAt = -1, goneAt = -1;
    // Stops at the frame in which the player is placed, or after twenty seconds, in which case
    // placedAt stays at -1 and the assertion below fails.
    for (int i = 0; i < 20 * 60 && placedAt < 0; ++i) {
        RunFrames(1);
        const bool showing = cutsceneText->object().activeSelf() && cutsceneText->text == "second";
        shown = shown || showing;
        // Takes the first frame without the text after it has been seen; the frames before it
        // appeared do not count.
        if (shown && !showing && goneAt < 0) goneAt = Now();
        if (player->transform().position().x == 220) placedAt = Now();
    }
    EXPECT_TRUE(shown);
    ASSERT_GT(goneAt, 0);
    ASSERT_GT(placedAt, 0);
    // The tolerance of 0.05 s is three frames, enough for the order in which the routine and this
    // loop see a change.
    EXPECT_NEAR(placedAt - goneAt, 1.0, 0.05);
}

TEST_F(IntroCutsceneTest, EnsureDeadFinishesOnlyTheLivingAndRemovesOnlyWhenAsked) {
    Begin();
    cutscene->StopAllRoutines();
    int deaths = 0;
    // Both actors count into the same number, so a death of the second would show up although it
    // is expected to be left alone.
    e1->onDie = [&deaths] { ++deaths; };
    e2->onDie = [&deaths] { ++deaths; };
    IntroCutscene::EnsureDead(e1.get());
    EXPECT_LE(e1->health, 0);
    EXPECT_EQ(deaths, 1);
    // Beaten already: not hit again.
    IntroCutscene::EnsureDead(e1.get());
    EXPECT_EQ(deaths, 1);
    // Inactive or missing: nothing.
    e2->object().SetActive(false);
    IntroCutscene::EnsureDead(e2.get());
    IntroCutscene::EnsureDead(nullptr);
    EXPECT_FLOAT_EQ(e2->health, 100);
    // Outright: removed without a death.
    IntroCutscene::EnsureDead(e3.get(), true);
    // The removal is checked a frame later, when the reference has gone false. The death count
    // stays at 1, so this way does not pass through onDie.
    RunFrames(1);
    EXPECT_FALSE(e3);
    EXPECT_EQ(deaths, 1);
}

TEST_F(IntroCutsceneTest, TheScriptWaitsForTheTransformationThenEndsWithBothTextsInOrder) {
    Begin();
    RunSeconds(80);
    // Row 35 holds the script until the hero has transformed. Eighty seconds are enough to reach
    // it, and five more show that time alone does not move it on.
    EXPECT_EQ(cutscene->row, 35);
    ASSERT_TRUE(hero);
    EXPECT_NE(hero->GetStateName().find("PoweringUp"), std::string::npos);
    RunSeconds(5);
    EXPECT_EQ(cutscene->row, 35);
    // Setting the level by hand meets the condition, and the script runs on to its last row, 56.
    hero->activeTransformationLevel = 1;
    const std::vector<std::string> shown = TextsUntilPlaced(90);
    // The first is typed letter by letter, the second shown whole.
    EXPECT_EQ(shown, (std::vector<std::string>{"f", "fi", "fir", "firs", "first", "second"})) << "row " << cutscene->row;
    EXPECT_EQ(cutscene->row, 56);
    EXPECT_FLOAT_EQ(player->transform().position().x, 220);
    EXPECT_EQ(Skips(), 0);
}

}  // namespace
