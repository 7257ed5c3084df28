/*
 * Exercises the screen flash, child clearing, the button click, a missing screenshake and the
 * analytics readiness check. The flash tests give the game a block with a sprite and two faders,
 * then read the sprite's opacity as frames pass. The analytics tests install a default service
 * before the Game under test has its first frame, because that frame starts the check, and the
 * answer arrives in later frames through a shared flag.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "tests/shell/ShellFixture.h"

namespace {

using shelltest::ShellTest;

class FlashTest : public ShellTest {
protected:
    FlashTest() {
        const FadedSprite f = MakeFadedSprite("Flash block");
        block = f.object;
        sprite = f.sprite;
        flashIn = f.fadeIn;
        flashOut = f.fadeOut;
        game->flashBlock = block;
    }
    engine::Object* block = nullptr;
    engine::SpriteRenderer* sprite = nullptr;
    FadeIn* flashIn = nullptr;
    FadeOut* flashOut = nullptr;
};

TEST_F(FlashTest, FadesInAndOutInTheColour) {
    RunFrames(1);
    // 51 of 255 gives green 0.2. The colour is set inside the call with opacity 0, and the fade
    // starts from there.
    game->FlashScreen(engine::Color32{255, 51, 0, 7}, 0.2f, 0.4f);
    EXPECT_FLOAT_EQ(sprite->color.r, 1);
    EXPECT_FLOAT_EQ(sprite->color.g, 0.2f);
    EXPECT_FLOAT_EQ(sprite->color.b, 0);
    EXPECT_FLOAT_EQ(sprite->color.a, 0);  // the colour's own alpha is not used
    const double t0 = Now();
    double peakAt = -1;
    float peak = 0;
    while (Now() - t0 < 2) {
        RunFrames(1);
        if (sprite->color.a > peak) {
            peak = sprite->color.a;
            peakAt = Now();
        }
        // The fade out must take over in the same frame as the fade in stops: a frame that ends
        // with both off would leave the loop early and miss the 0.6 s checked below.
        if (!flashIn->enabled() && !flashOut->enabled()) break;
    }
    EXPECT_FLOAT_EQ(peak, 1);
    EXPECT_NEAR(peakAt - t0, 0.2, 3.0 / 60);
    EXPECT_NEAR(Now() - t0, 0.2 + 0.4, 5.0 / 60);
    EXPECT_FLOAT_EQ(sprite->color.a, 0);
    EXPECT_FLOAT_EQ(sprite->color.r, 1);
}

TEST_F(FlashTest, ANewFlashStartsFromNothing) {
    RunFrames(1);
    game->FlashScreen(engine::Color32{255, 255, 255, 255}, 0.1f, 1.0f);
    // The first flash peaks at 0.1 s, so about 0.2 s of its 1 s fade out has gone and the opacity
    // is near 0.8.
    RunSeconds(0.3);  // the first is fading out now
    ASSERT_TRUE(flashOut->enabled());
    ASSERT_GT(sprite->color.a, 0.3f);
    game->FlashScreen(engine::Color32{0, 0, 255, 255}, 0.5f, 0.5f);
    EXPECT_FALSE(flashOut->enabled());
    RunFrames(1);
    EXPECT_FLOAT_EQ(sprite->color.a, 0);
    EXPECT_FLOAT_EQ(sprite->color.b, 1);
    // Six frames are 0.1 s of a 0.5 s fade, about 0.2 opacity, so the new flash rises from 0 and
    // not from what the first one left.
    RunFrames(6);
    EXPECT_GT(sprite->color.a, 0);
    EXPECT_LT(sprite->color.a, 0.5f);
}

TEST_F(ShellTest, FlashWithoutBlockIsLogged) {
    RunFrames(1);
    game->FlashScreen(engine::Color32{1, 2, 3, 4}, 0.1f, 0.1f);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "flash block"), 1);
}

TEST_F(ShellTest, DestroyChildrenEmptiesAtOnce) {
    auto* list = Make("List");
    std::vector<engine::Ref<engine::Object>> rows;
    for (int i = 0; i < 3; ++i) rows.emplace_back(Make("Row", &list->transform()));
    // The children leave the parent at once, so the count is 0 before a frame runs; the refs turn
    // false after the frame, once the objects themselves are gone.
    Game::DestroyChildren(list->transform());
    EXPECT_EQ(list->transform().childCount(), 0);
    RunFrames(1);
    for (const auto& r : rows) EXPECT_FALSE(r);
    EXPECT_TRUE(list->activeSelf());
}

TEST_F(ShellTest, ButtonClickNeedsGameAndPlayer) {
    RunFrames(1);
    Game::PlayButtonClickSound();
    ASSERT_EQ(player->sounds.size(), 1u);
    EXPECT_EQ(player->sounds[0].clip, click);
    EXPECT_FLOAT_EQ(player->sounds[0].volume, 0.55f);
    scene.Destroy(gameObject);
    RunFrames(1);
    // With Game gone the static call must do nothing; the player is still there to record a sound.
    Game::PlayButtonClickSound();
    EXPECT_EQ(player->sounds.size(), 1u);
}

TEST_F(ShellTest, ScreenshakeWithoutShakeIsLogged) {
    RunFrames(1);
    game->Screenshake(1, 1);
    // Together the two calls log one error, not two.
    game->StopScreenshake();
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "no Shake"), 1);
}

// --- Analytics readiness

using AnalyticsReadinessTest = ShellTest;

TEST_F(AnalyticsReadinessTest, ReadyServiceSetsTheFlagLater) {
    platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
    EXPECT_FALSE(game->IsAnalyticsReady());
    RunFrames(1);  // starts the check
    RunFrames(2);
    EXPECT_TRUE(game->IsAnalyticsReady());
}

TEST_F(AnalyticsReadinessTest, UnavailableServiceIsLoggedByItsStatusAndLeavesTheFlag) {
    const struct {
        const char* file;
        const char* status;
    } cases[] = {
        {"/nonexistent/dir/analytics.jsonl", "UNAVAILABLE_MISSING"},
        {"/", "UNAVAILABLE_OTHER"},  // a folder where the file should be
    };
    RunFrames(3);  // the fixture's game has asked the recorder
    // A scene holds one Game: the fixture's makes way for the ones asking here.
    scene.Destroy(&game->object());
    game = nullptr;
    RunFrames(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        log.Clear();
        platform::Analytics::SetDefault(std::make_shared<platform::JsonLinesAnalytics>(c.file));
        auto* checking = Make("Checking game");
        Game* asking = checking->AddComponent<Game>();
        RunFrames(3);
        EXPECT_FALSE(asking->IsAnalyticsReady());
        // The first count shows that there is a single analytics error, the second that it carries
        // the status for this file. Clearing the log for each case keeps the counts apart.
        EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "analytics"), 1);
        EXPECT_EQ(log.Count(engine::LogLevel::ERROR,
                            std::string("Game: Could not resolve all analytics dependencies: ") + c.status),
                  1);
        scene.Destroy(checking);
        RunFrames(1);
    }
}

TEST_F(AnalyticsReadinessTest, AnAnswerAfterGameIsGoneIsHarmless) {
    platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
    RunFrames(1);
    // The copied shared pointer keeps the flag alive once its Game is destroyed, so the test can
    // still see the answer arrive.
    std::shared_ptr<std::atomic<bool>> flag = game->analyticsInitialised;
    scene.Destroy(gameObject);
    RunFrames(3);
    EXPECT_TRUE(flag->load());
}

}  // namespace
