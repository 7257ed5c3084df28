// The built scene runs: every service wakes with its wiring in place, nothing logs an error over a
// minute and more of play, the first autosave lands in the data folder, and the shell's fades and
// alerts work on the real objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "fighters/Player.h"
#include "engine/Time.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "scene/SceneBuilder.h"
#include "server/CloudHelper.h"
#include "kit/SaveFile.h"
#include "kit/AlertMessage.h"
#include "shell/CameraShake.h"
#include "shell/EnforceAspectRatio.h"
#include "shell/Game.h"
#include "shell/Parallax.h"
#include "kit/Jukebox.h"
#include "kit/TapHandler.h"
#include "engine/Button.h"
#include "shell/SettingsScreen.h"
#include "shell/Menu.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "tests/support/SceneFixture.h"
#include "world/IntroCutscene.h"
#include "world/IntroStreetPlace.h"

namespace {

// Drives the built scene frame by frame and inspects the singletons and named objects in it. Most
// tests run one frame first so that the objects wake. Those that touch the HUD or the menu then
// call HandToTheWorld before they look anything up by name. They act through the game's own entry
// points, such as Screenshake or a button's Click, and run a few more frames before they read the
// result.
class BuiltScene : public testsupport::BuiltSceneTest {};

TEST_F(BuiltScene, RunsAMinuteWithoutErrorsAndAutosaves) {
    ASSERT_NE(Game::instance, nullptr);
    ASSERT_NE(CloudHelper::instance, nullptr);
    ASSERT_NE(Jukebox::instance, nullptr);
    // The run has to be long enough for the first autosave to fall due, because nothing in this
    // test asks for a save.
    RunSeconds(61);
    // Goes through the lines one by one, where a count would do, so that a failure prints the text
    // of the error that was logged.
    for (const auto& line : log.Lines()) {
        EXPECT_NE(line.level, engine::LogLevel::ERROR) << line.text;
    }
    SaveFile::instance->FinishWriting();  // the autosave is written off the main thread
    EXPECT_TRUE(std::filesystem::exists(dataDir / SaveFile::SAVE_FILE_NAME));
}

TEST_F(BuiltScene, FadesAndAlertsWorkOnTheBuiltObjects) {
    RunFrames(1);
    Game::instance->FadeCameraOut();
    RunSeconds(1);
    EXPECT_TRUE(Game::instance->IsFadedOut());
    Game::instance->FadeCameraIn();
    RunSeconds(1);
    // Asks that no fade is running any more, so a fade-in that takes longer than the second given
    // to it fails here.
    EXPECT_FALSE(Game::instance->IsFadingInOrOut());

    // The callback captures this flag by reference, so it has to outlive the alert. It starts
    // false, which makes the later check prove that closing ran the callback.
    bool closed = false;
    AlertMessage::instance->ShowMessage("Sync error. Please check your Internet connection.", "Try again",
                                        [&] { closed = true; });
    RunFrames(1);
    // An open alert holds game time at a scale of 0. RunFrames still steps the scene at that
    // scale, which is how the close below gets its frame.
    EXPECT_EQ(engine::Time::timeScale(), 0);
    AlertMessage::instance->Close();
    // With one frame between Close and the checks, the callback and the restored time scale may
    // come either inside the call or on the next frame.
    RunFrames(1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(BuiltScene, TheCameraCarriesItsFollowerShakeAndLetterbox) {
    RunFrames(1);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->GetComponent<EnforceAspectRatio>(), nullptr);
    Parallax* follower = camera->GetComponent<Parallax>();
    ASSERT_NE(follower, nullptr);
    // Compares addresses: the Parallax that Game hands out must be the one on the main camera,
    // since another instance would move nothing the player sees.
    EXPECT_EQ(Game::instance->GetParallax(), follower);
    auto* shake = camera->GetComponent<CameraShake>();
    ASSERT_NE(shake, nullptr);
    EXPECT_FALSE(shake->enabled()) << "still until a shake starts";

    // Kept as a copy, because the camera moves and every later position check compares against
    // this starting point.
    const engine::Vec3 before = camera->transform().position();
    Game::instance->Screenshake(0.5f, 1);
    RunFrames(3);
    EXPECT_NE(camera->transform().position(), before);
    RunSeconds(1);
    // Exact equality is intended. A small offset left behind by one shake would add up over many.
    EXPECT_EQ(camera->transform().position(), before) << "back in place when the shake ends";
    // The first shake ran out by itself; this one is cut off after two frames, so the return to
    // the starting place is checked for a stopped shake as well.
    Game::instance->Screenshake(5, 1);
    RunFrames(2);
    Game::instance->StopScreenshake();
    // The camera follows the player: its follower puts it back on its next step.
    RunFrames(2);
    EXPECT_EQ(camera->transform().position(), before);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
    EXPECT_NE(camera->GetComponent<Parallax>(), nullptr) << "the follower is kept";
}

TEST_F(BuiltScene, HidingTheHudHidesTheGaugesAndEveryControlAndShowingItBringsThemBack) {
    RunFrames(1);
    HandToTheWorld();
    Game* game = Game::instance;
    ASSERT_NE(game, nullptr);
    const std::vector<std::string> parts = {"Fighter gauges", "Menu button", "Social button", "Rank button", "D-pad",
                                            "A B X buttons"};
    // Gives false for a missing object as well as for a hidden one. That is why the gauges and the
    // menu button are first required to show: otherwise a renamed object would pass as hidden.
    auto shown = [&](const std::string& name) {
        const engine::Object* o = scene.FindObject(name);
        return o && o->activeInHierarchy();
    };
    // Records the state of each part instead of assuming that all of them show. ShowUI has to
    // restore exactly this, so a part that was off before HideUI must still be off afterwards.
    std::vector<bool> before;
    for (const std::string& name : parts) before.push_back(shown(name));
    EXPECT_TRUE(shown("Fighter gauges"));
    EXPECT_TRUE(shown("Menu button"));
    game->HideUI();
    for (const std::string& name : parts) EXPECT_FALSE(shown(name)) << name << " shows in a cutscene";
    game->ShowUI();
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(shown(parts[i]), before[i]) << parts[i];
    // The controls hide on their own too, and the gauges stay.
    game->HideControls();
    EXPECT_FALSE(shown("Menu button"));
    EXPECT_TRUE(shown("Fighter gauges"));
}

TEST_F(BuiltScene, TheOpeningsHeroWalksInFromTheLeftAndStopsShortOfTheFirstBrawler) {
    RunFrames(1);
    // The cast gives null if the current opening is of another kind, and the assert then ends the
    // test before the street is used.
    IntroStreet* street = dynamic_cast<IntroStreet*>(NewFighterOpening::current);
    ASSERT_NE(street, nullptr);
    const engine::Ref<IntroCutscene> cutscene = street->cutscene;
    ASSERT_TRUE(cutscene);
    street->Play({});
    RunFrames(2);
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // Half the view's height times the 16:9 aspect ratio gives half its width. An orthographicSize
    // of 90, for example, reaches 160 to each side of the camera.
    const float halfView = camera->orthographicSize * 16 / 9;
    const float cameraX = camera->transform().position().x;
    for (const auto* actor : {cutscene->player.get(), cutscene->enemy1.get()}) {
        ASSERT_NE(actor, nullptr);
        EXPECT_LT(std::abs(actor->transform().position().x - cameraX), halfView) << actor->object().name() << " in view";
    }
    // Taken two frames into the opening, so the distance checked below counts only what he walks
    // from here on.
    const float heroStart = cutscene->player->transform().position().x;
    // The entrance takes 2.1 s; then the script walks him up to 15 short of the first brawler.
    RunSeconds(2.6);
    const float hero = cutscene->player->transform().position().x;
    EXPECT_GT(hero, heroStart + 40) << "he walked in";
    // The difference is signed: had he walked past the brawler it would be negative and fail, just
    // as stopping too close does.
    EXPECT_GT(cutscene->enemy1->transform().position().x - hero, 15) << "and stopped short of the brawler's reach";
}

TEST_F(BuiltScene, TheMenuButtonOpensTheSettingsTabAndCloseGivesTheGameBack) {
    RunFrames(1);
    HandToTheWorld();
    engine::Object* menu = scene.FindObject("Main menu");
    engine::Object* button = scene.FindObject("Menu button");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(menu->activeSelf()) << "the menu waits for its button";

    ASSERT_NE(button->GetComponent<engine::Button>(), nullptr);
    // Click acts on the button directly, without a touch or a hit test, and its result tells
    // whether the button took the click.
    EXPECT_TRUE(button->GetComponent<engine::Button>()->Click());
    RunFrames(2);
    ASSERT_TRUE(menu->activeSelf());
    engine::Object* settings = scene.FindObject("Settings screen");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->activeInHierarchy()) << "the first tab shows when the menu first opens";
    EXPECT_NE(settings->GetComponent<SettingsScreen>(), nullptr);
    EXPECT_TRUE(Menu::IsOpen());
    EXPECT_FALSE(TapHandler::enableInput) << "the menu takes the game out of play";

    // Closing has to undo three separate states: the menu object, the IsOpen answer and
    // TapHandler's static enableInput. If the last stayed false, the menu would be gone but the
    // game would still be out of play.
    scene.FindObject("Close menu button")->GetComponent<engine::Button>()->Click();
    RunFrames(2);
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_FALSE(Menu::IsOpen());
    EXPECT_TRUE(TapHandler::enableInput);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
}

// A tab's screen is laid out in the frame it opens in, so a finger that lands on the screen
// right after the tab was tapped hits what the player sees there.
TEST_F(BuiltScene, TheMovesTabTakesATapOnItsSquaresTheFrameAfterItOpens) {
    RunFrames(1);
    HandToTheWorld();
    // Set before the menu opens, so that the Moves screen has skills to lay out when its tab is
    // tapped.
    Player::instance->skills = {Character::Skill::STANDARD_COMBO, Character::Skill::BLOCK};
    ASSERT_TRUE(scene.FindObject("Menu button")->GetComponent<engine::Button>()->Click());
    RunFrames(2);
    // Touches the middle of the object's screen rectangle, down on one frame and up on the next,
    // so the tap has to find its target by position, which Click would skip. A rectangle at x 100
    // and 40 wide is touched at 120. Both calls must name the same touch, 3. A failed ASSERT in
    // here leaves only the lambda, not the test.
    const auto tap = [&](engine::Object* o) {
        ASSERT_NE(o, nullptr);
        const engine::Rect r = o->GetComponent<engine::UIRect>()->ScreenRect();
        engine::Input::TouchDown(3, {r.x + r.width / 2, r.y + r.height / 2});
        RunFrames(1);
        engine::Input::TouchUp(3);
        RunFrames(1);
    };
    tap(scene.FindObject("Moves tab"));
    ASSERT_TRUE(scene.FindObject("Moves screen")->activeInHierarchy());
    // No extra frames are run between the two taps, so the square's rectangle must already be
    // right when it is read here.
    tap(scene.FindObject("Move square"));
    EXPECT_EQ(scene.FindObject("Move instructions label")->GetComponent<engine::Text>()->text, "INSTRUCTIONS");
    EXPECT_FALSE(scene.FindObject("Move name")->GetComponent<engine::Text>()->text.empty());
}

// However many tabs the subsystems add, the row stays left of the close button, in the order
// they were added, without one tab over another.
TEST_F(BuiltScene, TheMenusTabsShareTheRowLeftOfTheCloseButton) {
    RunFrames(1);
    HandToTheWorld();
    ASSERT_TRUE(scene.FindObject("Menu button")->GetComponent<engine::Button>()->Click());
    RunFrames(2);
    // ASSERT cannot be used in a lambda that returns a value, so a missing object is reported by
    // name and an empty rectangle keeps the loop going.
    const auto rectOf = [&](const char* name) {
        engine::Object* o = scene.FindObject(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<engine::UIRect>()->ScreenRect() : engine::Rect{};
    };
    const engine::Rect close = rectOf("Close menu button");
    // Holds the right edge of the previous tab. Each tab must start at or past it, which checks
    // order and overlap together: after a tab at x 10 that is 50 wide, the next may start at 60
    // but not at 59.
    float right = 0;
    for (const char* tab : {"Settings tab", "Inventory tab", "Shop tab", "Store tab", "Moves tab", "Achievements tab",
                            "Scrolls tab"}) {
        SCOPED_TRACE(tab);
        const engine::Rect r = rectOf(tab);
        EXPECT_GE(r.x, right) << "after the tab before it";
        EXPECT_GE(r.x, 0);
        right = r.x + r.width;
    }
    EXPECT_LE(right, close.x);
}

}  // namespace
