/*
 * Follows scene changes from the call to the cleared screen, in the plain form and in the one that
 * waits for outside work, then the world map and the control switches. A change pauses the player
 * if asked, fades to black, moves the player, fires the event, optionally waits and fades back in;
 * the main test takes a snapshot inside the event, because pause and black are undone later. The
 * asynchronous form starts the work first and stays black until the completion callback is called
 * or the limit passes. AsyncProbe keeps that callback so that a test chooses when to call it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/shell/ShellFixture.h"

namespace {

using shelltest::ShellTest;

constexpr double FRAME = 1.0 / 60;

// The fade times with the default fader: (0.4 + 0.1) + 0.2 + 0.2 = 0.9 s to the event, 0.5 s back.
constexpr double TO_EVENT = 0.9;
constexpr double FADE_BACK = 0.5;

// One run of the parameterised test: what to pass to DoSceneChange, and the expected time in
// seconds from the call to the end of the routine.
struct SceneChangeCase {
    std::string name;
    bool pausePlayer;
    bool enableParallax;
    float pauseTimeBeforeFadingBackIn;
    double expectedLength;
};
// GoogleTest prints parameters through this operator, so a failure shows the case's name rather
// than its raw bytes.
std::ostream& operator<<(std::ostream& os, const SceneChangeCase& c) { return os << c.name; }

class SceneChangeTest : public ShellTest, public ::testing::WithParamInterface<SceneChangeCase> {};

TEST_P(SceneChangeTest, RunsItsSequence) {
    const SceneChangeCase& c = GetParam();
    RunFrames(2);
    game->DisableParallax();  // so a change without enableParallax leaves the camera alone
    // Facing left first lets the later check for facing right show that the change turned the
    // player.
    player->FaceLeft();
    const engine::Vec3 cameraBefore = cameraObject->transform().position();
    const engine::Vec3 target{120, 4, 0};

    struct AtEvent {
        double time = -1;
        bool fadedOut = false;
        bool paused = false;
        engine::Vec3 playerAt, cameraAt;
    } atEvent;
    engine::Event<> e;
    e.Add([&] {
        atEvent = {Now(), game->IsFadedOut(), player->isPaused, playerObject->transform().position(),
                   cameraObject->transform().position()};
    });

    const double start = Now();
    engine::RoutineHandle h =
        game->DoSceneChange(target, e, c.pausePlayer, c.enableParallax, c.pauseTimeBeforeFadingBackIn);
    // No frame has run since the call, so the pause must be set inside it.
    EXPECT_EQ(player->isPaused, c.pausePlayer);
    const double end = RunUntilDone(h);

    EXPECT_TRUE(atEvent.fadedOut);
    EXPECT_NEAR(atEvent.time - start, TO_EVENT, 4 * FRAME);
    EXPECT_EQ(atEvent.paused, c.pausePlayer);
    EXPECT_EQ(atEvent.playerAt, target);
    EXPECT_TRUE(player->IsFacingRight());
    if (c.enableParallax) {
        // The camera is on the player before the screen clears: its old offset kept.
        EXPECT_FLOAT_EQ(atEvent.cameraAt.x, target.x - follower->targetOffset.x);
        EXPECT_TRUE(follower->enabled());
    } else {
        EXPECT_EQ(atEvent.cameraAt, cameraBefore);
        EXPECT_FALSE(follower->enabled());
    }
    // For ExtraPause this is 0.9 + 1.0 + 0.5 = 2.4 s; the allowance of six frames is 0.1 s.
    EXPECT_NEAR(end - start, c.expectedLength, 6 * FRAME);
    EXPECT_FALSE(player->isPaused);
    EXPECT_FALSE(game->IsFadingInOrOut());
}

INSTANTIATE_TEST_SUITE_P(
    Flags, SceneChangeTest,
    ::testing::Values(SceneChangeCase{"Default", true, true, 0, TO_EVENT + FADE_BACK},
                      SceneChangeCase{"NoPauseNoFollower", false, false, 0, TO_EVENT + FADE_BACK},
                      SceneChangeCase{"ExtraPause", true, true, 1.0f, TO_EVENT + 1.0 + FADE_BACK},
                      SceneChangeCase{"NegativePauseIsNone", true, true, -3.0f, TO_EVENT + FADE_BACK}),
    [](const auto& info) { return info.param.name; });

TEST_F(ShellTest, SceneChangeLetsGoOfTheHoldingBoundaryPoint) {
    auto* point = Make("Boundary")->AddComponent<CameraBoundaryPoint>();
    RunFrames(1);
    // The test plays the part of a point that holds the camera by setting both its flag and the
    // static reference; the change must clear the reference.
    point->currentlyActive = true;
    CameraBoundaryPoint::activeBoundaryPoint = point;
    engine::RoutineHandle h = game->DoSceneChange({500, 0, 0});
    RunUntilDone(h);
    EXPECT_FALSE(CameraBoundaryPoint::activeBoundaryPoint);
}

// Without pausePlayer the change leaves the player's pause alone, whatever it was.
TEST_F(ShellTest, SceneChangeWithoutPausingLeavesAPausedPlayerPaused) {
    RunFrames(1);
    player->Pause();
    engine::RoutineHandle h = game->DoSceneChange({9, 0, 0}, {}, false, true, 0);
    RunUntilDone(h);
    EXPECT_TRUE(player->isPaused);
    EXPECT_EQ(playerObject->transform().position(), (engine::Vec3{9, 0, 0}));
}

TEST_F(ShellTest, SceneChangeWithoutEventUsesDefaults) {
    RunFrames(1);
    engine::RoutineHandle h = game->DoSceneChange({7, 0, 0});
    EXPECT_TRUE(player->isPaused);
    RunUntilDone(h);
    EXPECT_FALSE(player->isPaused);
    EXPECT_EQ(playerObject->transform().position(), (engine::Vec3{7, 0, 0}));
}

// --- The asynchronous form

struct AsyncProbe {
    std::function<void()> complete;
    // Starts at the value that fails the test, so work that is never started cannot pass
    // unnoticed; the -1 below serves the same end.
    bool pausedWhenStarted = true;
    float overlayWhenStarted = -1;
    double doneBeforeFadingInAt = -1;
    double timedOutAt = -1;
};

class AsyncSceneChangeTest : public ShellTest {
protected:
    // The callbacks write to probe through a reference, so it must outlive the routine. The
    // completion is stored instead of called, which leaves the change waiting until the test acts.
    engine::RoutineHandle Start(AsyncProbe& probe) {
        return game->DoSceneChangeWithAsyncEvent(
            {50, 0, 0}, [&] { probe.doneBeforeFadingInAt = Now(); },
            [&](std::function<void()> onComplete) {
                probe.pausedWhenStarted = player->isPaused;
                probe.overlayWhenStarted = OverlayAlpha();
                probe.complete = std::move(onComplete);
            },
            [&] { probe.timedOutAt = Now(); });
    }
};

TEST_F(AsyncSceneChangeTest, WorkStartsBeforeThePauseAndTheFade) {
    RunFrames(1);
    AsyncProbe probe;
    engine::RoutineHandle h = Start(probe);
    // Read without running a frame: the work has been started inside the call, before the player
    // was paused and while the overlay was still clear.
    EXPECT_FALSE(probe.pausedWhenStarted);
    EXPECT_FLOAT_EQ(probe.overlayWhenStarted, 0);
    probe.complete();
    RunUntilDone(h);
}

TEST_F(AsyncSceneChangeTest, CompletedAtOnceGoesStraightOn) {
    RunFrames(1);
    const double start = Now();
    double before = -1;
    // The work completes inside its own call, before the fade has begun. That must be remembered
    // until black is reached, so the times equal those of a plain change: 0.9 s to the callback
    // and 1.4 s in all.
    engine::RoutineHandle h = game->DoSceneChangeWithAsyncEvent(
        {50, 0, 0}, [&] { before = Now(); }, [](std::function<void()> onComplete) { onComplete(); });
    const double end = RunUntilDone(h);
    EXPECT_NEAR(before - start, TO_EVENT, 4 * FRAME);
    EXPECT_NEAR(end - start, TO_EVENT + FADE_BACK, 6 * FRAME);
    EXPECT_FALSE(player->isPaused);
}

// No work given: nothing is left to wait for, so it is a plain scene change.
TEST_F(AsyncSceneChangeTest, WithoutWorkGoesStraightOn) {
    RunFrames(1);
    const double start = Now();
    double before = -1;
    bool timedOut = false;
    engine::RoutineHandle h = game->DoSceneChangeWithAsyncEvent(
        {50, 0, 0}, [&] { before = Now(); }, Game::AsyncEvent{}, [&] { timedOut = true; });
    const double end = RunUntilDone(h);
    EXPECT_NEAR(before - start, TO_EVENT, 4 * FRAME);
    EXPECT_NEAR(end - start, TO_EVENT + FADE_BACK, 6 * FRAME);
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(player->isPaused);
}

TEST_F(AsyncSceneChangeTest, CompletedLaterStaysBlackUntilThen) {
    RunFrames(1);
    AsyncProbe probe;
    const double start = Now();
    engine::RoutineHandle h = Start(probe);
    // Far past the 0.9 s to black, so the change is now held only by the missing completion.
    RunSeconds(5);
    EXPECT_TRUE(game->IsFadedOut());
    EXPECT_TRUE(player->isPaused);
    EXPECT_LT(probe.doneBeforeFadingInAt, 0);
    probe.complete();
    const double completedAt = Now();
    const double end = RunUntilDone(h);
    EXPECT_GE(probe.doneBeforeFadingInAt, completedAt);
    EXPECT_LE(probe.doneBeforeFadingInAt - completedAt, 2 * FRAME);
    EXPECT_NEAR(end - completedAt, FADE_BACK, 4 * FRAME);
    EXPECT_LT(probe.timedOutAt, 0);
    EXPECT_FALSE(player->isPaused);
    EXPECT_FALSE(game->IsFadingInOrOut());
    (void)start;
}

TEST_F(AsyncSceneChangeTest, NeverCompletedGivesUpAfterTheLimit) {
    RunFrames(1);
    AsyncProbe probe;
    const double start = scene.clock().realtimeSinceStartup;
    engine::RoutineHandle h = Start(probe);
    // The wait began about 0.9 s after the start, so some 1.9 s of the limit remain: still black
    // and nothing logged.
    RunSeconds(Game::ASYNC_SCENE_CHANGE_TIME_LIMIT - 1);
    EXPECT_TRUE(game->IsFadedOut());
    EXPECT_LT(probe.timedOutAt, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
    RunUntilDone(h);
    // The limit counts from the end of the fade to black.
    EXPECT_NEAR(probe.timedOutAt - start, TO_EVENT + Game::ASYNC_SCENE_CHANGE_TIME_LIMIT, 4 * FRAME);
    // Giving up calls the time-out callback in place of the normal one, logs one error and still
    // unpauses the player and clears the screen.
    EXPECT_LT(probe.doneBeforeFadingInAt, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "did not complete"), 1);
    EXPECT_FALSE(player->isPaused);
    EXPECT_FALSE(game->IsFadingInOrOut());
    // A completion that comes after giving up changes nothing.
    probe.complete();
    RunFrames(2);
    EXPECT_LT(probe.doneBeforeFadingInAt, 0);
}

// An alert stops the game clock: neither a fade held behind it nor a wait while it is open uses
// up the limit.
TEST_F(AsyncSceneChangeTest, TimeWithTheGameClockStoppedDoesNotCount) {
    const double limit = Game::ASYNC_SCENE_CHANGE_TIME_LIMIT;
    RunFrames(1);
    AsyncProbe probe;
    engine::RoutineHandle h = Start(probe);
    // Stopped before a frame has run, so the fade to black makes no progress during the frames
    // that follow.
    engine::Time::SetTimeScale(0);
    RunSeconds(limit + 5);  // the fade to black is held
    engine::Time::SetTimeScale(1);
    // Ends the fade and uses about 1 s of the limit. The limit - 3 s run further down bring that
    // to about limit - 2 s, so nothing may have timed out, although the frames run in all cover
    // more than twice the limit.
    RunSeconds(TO_EVENT + 1);
    ASSERT_TRUE(game->IsFadedOut());
    engine::Time::SetTimeScale(0);
    RunSeconds(limit + 5);  // the wait is held
    engine::Time::SetTimeScale(1);
    RunSeconds(limit - 3);
    EXPECT_LT(probe.timedOutAt, 0) << "the limit counts only running time after the fade";
    probe.complete();
    RunUntilDone(h);
    EXPECT_GT(probe.doneBeforeFadingInAt, 0) << "the caller's set-up runs";
    EXPECT_LT(probe.timedOutAt, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "did not complete"), 0);
}

TEST_F(ShellTest, TwoSceneChangesStartedTogetherBothRunTheirEventAndEndClear) {
    RunFrames(2);
    int first = 0, second = 0;
    engine::Event<> e1, e2;
    e1.Add([&] { ++first; });
    e2.Add([&] { ++second; });
    // Both start in the same frame, so the second change meets the first one's fade already under
    // way. Neither event may be lost or run twice, and the player must not stay paused nor the
    // screen black.
    engine::RoutineHandle a = game->DoSceneChange({30, 0, 0}, e1);
    engine::RoutineHandle b = game->DoSceneChange({60, 0, 0}, e2);
    RunUntilDone(a);
    RunUntilDone(b);
    RunFrames(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(player->isPaused);
    EXPECT_FALSE(game->IsFadingInOrOut());
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0) << "the screen is clear";
}

TEST_F(AsyncSceneChangeTest, LateCompletionAfterGameIsGoneIsHarmless) {
    RunFrames(1);
    AsyncProbe probe;
    Start(probe);
    // One second is past the 0.9 s to black, so the change is waiting for its completion when Game
    // is destroyed. The completion called later must not run the caller's callback.
    RunSeconds(1);
    scene.Destroy(gameObject);
    RunFrames(1);
    EXPECT_EQ(Game::instance, nullptr);
    probe.complete();
    RunFrames(2);
    EXPECT_LT(probe.doneBeforeFadingInAt, 0);
}

// --- World map and controls

TEST_F(ShellTest, GoingToTheWorldMap) {
    RunFrames(1);
    // Another song plays first, so the check below sees the map's song replace it.
    jukebox->Play(Jukebox::Song::FOREST);
    game->GoToWorldMap();
    EXPECT_EQ(jukebox->GetCurrentSong(), Jukebox::Song::ALLEYWAY_SADS);
    // The follower has to be off, or it would draw the camera back to the player from the map's
    // far position.
    EXPECT_FALSE(follower->enabled());
    EXPECT_EQ(cameraObject->transform().position(), (engine::Vec3{-1000, -1000, 0}));
    EXPECT_TRUE(worldMap->activeSelf());
    EXPECT_EQ(achievements->waitingToSend, std::set<Player::Achievement>{Player::Achievement::ESCAPE_MASH_CITY});
    game->CloseWorldMap();
    EXPECT_TRUE(follower->enabled());
    EXPECT_FALSE(worldMap->activeSelf());
}

TEST_F(ShellTest, ReturningToTheHallFromTheWorldMap) {
    auto* spawn = Make("Gym spawn");
    spawn->transform().SetPosition({-40, 2, 0});
    game->gymSpawnPoint = spawn;
    RunFrames(1);
    // Paused first, so the check further down shows that the return lifts the pause.
    player->Pause();
    game->GoToWorldMap();
    game->CloseWorldMapAndReturnToHall();
    EXPECT_TRUE(follower->enabled());
    EXPECT_FALSE(worldMap->activeSelf());
    EXPECT_EQ(playerObject->transform().position(), (engine::Vec3{-40, 2, 0}));
    EXPECT_FALSE(player->isPaused);
    ASSERT_EQ(player->CountOf(click), 1);
    EXPECT_FLOAT_EQ(player->sounds.back().volume, 0.55f);
    EXPECT_FLOAT_EQ(player->sounds.back().pitch, 1);
}

TEST_F(ShellTest, UiAndControlSwitches) {
    struct Step {
        std::function<void(Game&)> op;
        std::vector<bool> active;  // main UI, ad buttons, social, d-pad, menu button, A/B/X
    };
    // The steps build on one another: HideControls follows ShowUI, so it starts with the six
    // objects on and leaves just the main UI; ShowAdButtons then brings back the ad buttons alone.
    const std::vector<Step> steps = {
        {&Game::HideUI, {false, false, true, true, true, true}},
        {&Game::ShowUI, {true, true, true, true, true, true}},
        {&Game::HideControls, {true, false, false, false, false, false}},
        {&Game::ShowAdButtons, {true, true, false, false, false, false}},
        {&Game::HideAdButtons, {true, false, false, false, false, false}},
        {&Game::ShowControls, {true, true, true, true, true, true}},
    };
    // The order must match the columns of active, because the loop pairs them by index.
    const std::vector<engine::Object*> objects = {game->mainUICanvas.get(),   game->adButtonCanvas.get(),
                                                  game->socialButton.get(),   game->controllerDpad.get(),
                                                  game->controllerMenuButton.get(), game->controllerButtons.get()};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].op(*game);
        for (std::size_t j = 0; j < objects.size(); ++j) EXPECT_EQ(objects[j]->activeSelf(), steps[i].active[j]) << i << "," << j;
        EXPECT_TRUE(game->statsPanel->activeSelf()) << i;
    }
}

TEST_F(ShellTest, HidingTheUIReleasesAHeldButton) {
    RunFrames(1);
    tapHandler->OnAButtonPress();
    // Three frames carry the press through to DOWN, the held state that hiding must end.
    RunFrames(3);
    ASSERT_TRUE(TapHandler::IsButton(TapHandler::GET_A_STATE, KeyState::DOWN));
    game->HideUI();
    // Hiding turns the hold into RELEASE, seen one frame later; after two more frames the button
    // must not be back in DOWN.
    RunFrames(1);
    EXPECT_TRUE(TapHandler::IsButton(TapHandler::GET_A_STATE, KeyState::RELEASE));
    RunFrames(2);
    EXPECT_FALSE(TapHandler::IsButton(TapHandler::GET_A_STATE, KeyState::DOWN)) << "it does not stay held";
}

TEST_F(ShellTest, HidingControlsReleasesAHeldButton) {
    RunFrames(1);
    tapHandler->OnRightButtonPress();
    RunFrames(3);
    ASSERT_TRUE(TapHandler::IsButton(TapHandler::GET_RIGHT_STATE, KeyState::DOWN));
    game->HideControls();
    RunFrames(1);
    // The five buttons report RELEASE together, also the four that were never pressed.
    for (const auto* getter : {&TapHandler::GET_LEFT_STATE, &TapHandler::GET_RIGHT_STATE, &TapHandler::GET_A_STATE,
                               &TapHandler::GET_B_STATE, &TapHandler::GET_X_STATE}) {
        EXPECT_TRUE(TapHandler::IsButton(*getter, KeyState::RELEASE));
    }
    RunFrames(2);
    EXPECT_FALSE(TapHandler::IsButton(TapHandler::GET_RIGHT_STATE, KeyState::DOWN));
    EXPECT_FALSE(TapHandler::IsButton(TapHandler::GET_RIGHT_STATE, KeyState::RELEASE));
}

}  // namespace
