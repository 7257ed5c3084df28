// The trailer set as the built scene places it: the helper gets every one of its props, which stay
// put away in ordinary play; a developer's close-up stands the picture where the camera looks,
// slides it and swaps its laugh frames; the farm beat shows the backdrop and the words in order,
// then puts them all away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/CombatScreen.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "scene/SceneBuilder.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/TempFolder.h"
#include "tools/TrailerHelper.h"

namespace {

// Builds the whole game scene on a scripted backend and reaches the trailer props through the
// helper. The small functions below turn what the scene shows into values that a test can compare.
class TrailerSetScene : public testsupport::SceneTest {
protected:
    TrailerSetScene() {
        // Analytics go to a recorder before the scene is built, so whatever the scene reports
        // while starting lands there. The default is shared by the whole program, which is why the
        // destructor clears it.
        platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
        SceneOptions options;
        options.backend = std::make_shared<testsupport::ScriptedBackend>();
        BuildScene(scene, options);
        RunFrames(1);
        helper = TrailerHelper::instance;
        camera = engine::Camera::main();
    }
    ~TrailerSetScene() override { platform::Analytics::SetDefault(nullptr); }

    // The order is that of the sentence; the strings of ones and zeros below depend on it.
    std::vector<engine::Text*> Words() const {
        return {helper->you.get(), helper->had.get(),    helper->many.get(), helper->llamas.get(),
                helper->he.get(),  helper->burned.get(), helper->them.get(), helper->down.get()};
    }
    // '1' for each word on screen, in the beat's order.
    std::string WordsShown() const {
        std::string out;
        // Looks at the whole hierarchy, so a word also counts as hidden when its parent is
        // switched off.
        for (engine::Text* t : Words()) out += t->object().activeInHierarchy() ? '1' : '0';
        return out;
    }
    engine::Object& Closeup() const { return helper->rerUvizuCloseup->object(); }
    engine::Object& Small() const { return helper->rerUvizuSmall->object(); }
    // The camera stands where a beat is set off; the props' places follow from it.
    void PutCameraAt(engine::Vec3 at) { camera->transform().SetPosition(at); }
    // Viewport coordinates run from 0 to 1 across the picture, so a point strictly between them on
    // both axes is on screen.
    bool InView(engine::Vec3 world) const {
        const engine::Vec3 v = camera->WorldToViewportPoint(world);
        return v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1;
    }
    // Looks for the laugh's own clip, since other sounds may play from the same source.
    bool LaughSounding() const {
        for (const auto& s : helper->GetComponent<engine::AudioSource>()->Sounding()) {
            if (s.clip == helper->reruvizuLaugh) return true;
        }
        return false;
    }

    testsupport::TempFolder folder{true};
    TrailerHelper* helper = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(TrailerSetScene, TheHelperGetsEveryPropAndTheyStayPutAwayInOrdinaryPlay) {
    ASSERT_NE(helper, nullptr);
    ASSERT_TRUE(helper->rerUvizuCloseup);
    ASSERT_TRUE(helper->rerUvizuSmall);
    ASSERT_TRUE(helper->farmBackground);
    ASSERT_TRUE(helper->reruvizuLaugh);
    EXPECT_GT(helper->reruvizuLaugh->length, 0);
    ASSERT_NE(helper->GetComponent<engine::AudioSource>(), nullptr) << "the laughs and hits play through it";
    for (const engine::SpritePtr* frame : {&helper->reruvizuFrameOne, &helper->reruvizuFrameTwo,
                                           &helper->reruvizuSmallFrameOne, &helper->reruvizuSmallFrameTwo}) {
        ASSERT_TRUE(*frame);
    }
    EXPECT_NE(helper->reruvizuFrameOne->name, helper->reruvizuFrameTwo->name) << "a laugh shows two pictures";
    EXPECT_NE(helper->reruvizuSmallFrameOne->name, helper->reruvizuSmallFrameTwo->name);
    // Both slides run from a larger x to a smaller one; the tests below rely on this when they
    // expect x to fall.
    EXPECT_LT(helper->reruvizuEndX, helper->reruvizuStartX);
    EXPECT_LT(helper->farmEndX, helper->farmStartX);
    std::string sentence;
    for (engine::Text* word : Words()) {
        ASSERT_NE(word, nullptr);
        // Joins the words with single spaces, so one comparison covers their texts, their order
        // and that none is missing.
        sentence += (sentence.empty() ? "" : " ") + word->text;
    }
    EXPECT_EQ(sentence, "YOU HAD MANY LLAMAS HE BURNED THEM DOWN");

    // A stage set up and played for a while: nothing of the set shows.
    CombatScreen* combat = CombatScreen::instance;
    ASSERT_NE(combat, nullptr);
    combat->zoneNumber = 1;
    combat->stage = CombatScreen::Stage{};
    combat->stage->levelType = CombatScreen::LevelType::PLAINS;
    combat->SetUpStage();
    RunFrames(240);
    // Shows that the stage did come up, for otherwise the hidden props would prove nothing about
    // ordinary play.
    ASSERT_TRUE(combat->activeLevel) << "the stage is up";
    EXPECT_FALSE(Closeup().activeInHierarchy());
    EXPECT_FALSE(helper->farmBackground->activeInHierarchy());
    EXPECT_FALSE(Small().activeInHierarchy());
    EXPECT_EQ(WordsShown(), "00000000");
    EXPECT_FALSE(LaughSounding());
}

TEST_F(TrailerSetScene, TheCloseupStandsWhereTheCameraLooksSlidesLaughsAndIsPutAway) {
    const engine::Vec3 at{300, 20, -10};
    PutCameraAt(at);
    helper->doReruvizuCloseup = true;
    RunFrames(1);
    // Read after the first frame, when the picture already shows, so the time measured below
    // starts with the slide.
    const double began = engine::Time::time();
    ASSERT_TRUE(Closeup().activeInHierarchy());
    const engine::Vec3 start = Closeup().transform().position();
    EXPECT_EQ(start.x, helper->reruvizuStartX) << "the helper's slide starts it";
    EXPECT_TRUE(LaughSounding());
    // Set again before the view is tested, so that the check is made from the chosen spot even if
    // the camera moved during the frame.
    PutCameraAt(at);
    EXPECT_TRUE(InView(start)) << "it starts where the camera looks";
    EXPECT_TRUE(InView({helper->reruvizuEndX, start.y, start.z})) << "and slides on in view";

    // Each frame's picture, a change at a time, until the set puts it away.
    std::vector<std::string> pictures = {helper->rerUvizuCloseup->sprite->name};
    float lastX = start.x;
    // The limit of 3 seconds ends the loop if the picture is never put away; the check after it
    // then fails.
    while (Closeup().activeInHierarchy() && engine::Time::time() < began + 3) {
        // Read before the frame runs, so it ends up as the last place where the picture was still
        // showing.
        lastX = Closeup().transform().position().x;
        RunFrames(1);
        const std::string& now = helper->rerUvizuCloseup->sprite->name;
        if (now != pictures.back()) pictures.push_back(now);
    }
    const std::string one = helper->reruvizuFrameOne->name, two = helper->reruvizuFrameTwo->name;
    // Six swaps, beginning and ending on the first picture.
    EXPECT_EQ(pictures, (std::vector<std::string>{one, two, one, two, one, two, one}));
    EXPECT_FALSE(Closeup().activeInHierarchy()) << "put away once the slide is over";
    const double shownFor = engine::Time::time() - began;
    // The small allowance takes up rounding in the clock, and the 0.05 s in the next check leaves
    // room for the frame that notices the end.
    EXPECT_GE(shownFor, TrailerHelper::CLOSEUP_SLIDE_SECONDS - 1e-4);
    EXPECT_LT(shownFor, TrailerHelper::CLOSEUP_SLIDE_SECONDS + 0.05);
    EXPECT_LT(lastX, start.x);
    EXPECT_GT(lastX, helper->reruvizuEndX) << "it stops just short of its end";
    // The last place shown lies within 2 of the end without reaching it.
    EXPECT_LT(lastX, helper->reruvizuEndX + 2);
}

TEST_F(TrailerSetScene, TheFarmBeatShowsTheBackdropAndTheWordsInOrderThenPutsThemAway) {
    const engine::Vec3 at{-120, 0, -10};
    PutCameraAt(at);
    host.SetFrameStep(0.05);
    helper->doFarmBackground = true;
    RunFrames(1);
    // The steps are counted from after the first frame, when the backdrop and the small figure are
    // already up.
    const double start = engine::Time::time();
    engine::Object& farm = *helper->farmBackground;
    ASSERT_TRUE(farm.activeInHierarchy());
    ASSERT_TRUE(Small().activeInHierarchy()) << "the small figure stands on the farm";
    EXPECT_EQ(Small().transform().localScale().x, -1);
    // The figure starts on its first picture and is mirrored, which leaves the second picture free
    // to mark its laugh.
    EXPECT_EQ(helper->rerUvizuSmall->sprite, helper->reruvizuSmallFrameOne);
    PutCameraAt(at);
    EXPECT_TRUE(InView(farm.transform().position()));

    struct Step {
        double at;
        const char* words;
        bool smallLaughing;  // the small figure shows its second picture
    };
    // Seconds from the start.
    const std::vector<Step> timeline = {
        {1.7, "00000000", false}, {1.9, "10000000", false}, {2.5, "11000000", false}, {3.7, "11110000", false},
        {4.9, "00000000", false}, {6.7, "00001000", false}, {7.9, "00001110", false}, {8.5, "00001111", false},
        {8.65, "00001111", true}, {9.7, "00000000", false},
    };
    float x = farm.transform().position().x;
    for (const Step& s : timeline) {
        while (engine::Time::time() < start + s.at) RunFrames(1);
        EXPECT_EQ(WordsShown(), s.words) << "at " << s.at << " s";
        // The second picture is expected at 8.65 s and at no other step: not yet at 8.5, when the
        // last word is already there, and no longer at 9.7.
        EXPECT_EQ(helper->rerUvizuSmall->sprite == helper->reruvizuSmallFrameTwo, s.smallLaughing) << "at " << s.at;
        EXPECT_LT(farm.transform().position().x, x) << "the backdrop slides on, at " << s.at;
        // Keeps the place for the next step, so each check asks for movement since the last one
        // and not just since the start.
        x = farm.transform().position().x;
    }
    EXPECT_EQ(Small().transform().localScale().x, 1);
    EXPECT_TRUE(farm.activeInHierarchy()) << "the backdrop slides on after the words";
    while (engine::Time::time() < start + TrailerHelper::FARM_SLIDE_SECONDS + 0.1) RunFrames(1);
    EXPECT_FALSE(farm.activeInHierarchy());
    // This x was taken at 9.7 s, while the backdrop was still sliding, so it has to lie short of
    // the end.
    EXPECT_GT(x, helper->farmEndX);
    EXPECT_EQ(WordsShown(), "00000000");
}

}  // namespace
