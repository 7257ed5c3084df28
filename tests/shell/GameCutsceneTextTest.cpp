/*
 * Runs the cutscene text routine, the impatient wait, the delayed callbacks and the chance draw,
 * the first three against a scene stepped at 60 frames a second. RunCutscene starts a text
 * routine, plays scripted taps and records the shown text, opacity and active flag after each
 * frame; the tests then read times and contents from that recording. The other tests call the
 * static helpers of Game directly and count callbacks in local variables. The scene tests run one
 * frame before they start anything, so the fixture's objects have had their first frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/RichText.h"
#include "tests/shell/ShellFixture.h"

namespace {

using shelltest::ShellTest;

constexpr double FRAME = 1.0 / 60;

class CutsceneTextTest : public shelltest::ShellTest {
protected:
    // What the cutscene text showed, frame by frame, from the frame the routine began.
    struct Shot {
        double time;
        std::string text;
        float alpha;
        bool active;
    };

    // Shot 0 is taken right after Run, before a frame has passed, so shot 1 shows the first frame.
    // Recording stops when the routine ends or after maxSeconds * 60 frames, 1800 by default; a
    // routine still running then fails the test.
    std::vector<Shot> RunCutscene(engine::Routine routine, const std::set<int>& tapFrames = {},
                                  double maxSeconds = 30) {
        std::vector<Shot> shots;
        const long long first = scene.clock().frameCount + 1;
        // The callback captures tapFrames and first by reference, so it must be cleared before
        // this function returns. With frameCount at 1 on entry, first is 2 and tap 5 falls in
        // frame 7.
        host.beforeFrame = [&](long long frame) {
            if (tapFrames.count(static_cast<int>(frame - first))) TapNextFrame();
        };
        start = Now();
        engine::RoutineHandle h = runner->Run(std::move(routine));
        shots.push_back({Now(), cutsceneText->text, cutsceneText->color.a, cutsceneText->object().activeSelf()});
        for (int i = 0; i < maxSeconds * 60 && h.IsRunning(); ++i) {
            RunFrames(1);
            shots.push_back({Now(), cutsceneText->text, cutsceneText->color.a, cutsceneText->object().activeSelf()});
        }
        host.beforeFrame = nullptr;
        EXPECT_FALSE(h.IsRunning());
        return shots;
    }

    // The game times at which the shown text changed, with the text shown then.
    static std::vector<Shot> Changes(const std::vector<Shot>& shots) {
        std::vector<Shot> out;
        for (const Shot& s : shots) {
            // Compares with the last kept text only, so a text that returns later is kept again;
            // the first shot is kept whatever it shows.
            if (out.empty() || out.back().text != s.text) out.push_back(s);
        }
        return out;
    }
    static double FirstTimeShowing(const std::vector<Shot>& shots, const std::string& text) {
        for (const Shot& s : shots) {
            if (s.text == text) return s.time;
        }
        return -1;
    }

    double start = 0;
};

TEST_F(CutsceneTextTest, TypesPartsWithPausesAndFadesAway) {
    player->name = "Ann";
    RunFrames(1);
    const auto shots = RunCutscene(game->DoShowCutsceneText("Hi {name}{pause}Go", true));
    const double end = shots.back().time;

    // Five clicks for "Hi Ann" (the space is silent), two for "Go", all soft, quiet and pitched.
    EXPECT_EQ(player->CountOf(softClick), 7);
    for (const auto& s : player->sounds) {
        EXPECT_FLOAT_EQ(s.volume, 0.35f);
        EXPECT_GE(s.pitch, 0.9f);
        EXPECT_LE(s.pitch, 1.1f);
    }
    const double hiAnn = FirstTimeShowing(shots, "Hi Ann");
    const double go = FirstTimeShowing(shots, "Hi AnnG");
    const double done = FirstTimeShowing(shots, "Hi AnnGo");
    EXPECT_NEAR(hiAnn - start, 4 * 0.065, 4 * FRAME);  // H, i, space at once, A, n, then n
    // The wait after the last n, 0.065 s, runs before the pause of 1.1 s: 1.165 s in total.
    EXPECT_NEAR(go - hiAnn, 0.065 + 1.1, 4 * FRAME);
    // The last letter's wait, the closing pause of 2.0 s and the 1 s fade.
    EXPECT_NEAR(end - done, 0.065 + 2.0 + 1.0, 6 * FRAME);
    EXPECT_FALSE(shots.back().active);
    EXPECT_FLOAT_EQ(shots.back().alpha, 0);
}

TEST_F(CutsceneTextTest, ShownMarkupIsAlwaysClosed) {
    RunFrames(1);
    const auto shots = RunCutscene(game->DoShowCutsceneText("<color=#ff0000>Red</color> ok", true));
    const auto changes = Changes(shots);
    ASSERT_GE(changes.size(), 2u);
    // Already in shot 0: the first letter is shown by the time Run returns, with the closing tag
    // supplied although the typing has not reached it.
    EXPECT_EQ(changes[0].text, "<color=#ff0000>R</color>");
    EXPECT_EQ(changes.back().text, "<color=#ff0000>Red</color> ok");
    for (const auto& c : changes) EXPECT_EQ(engine::RichText::Strip(c.text).find('<'), std::string::npos) << c.text;
}

TEST_F(CutsceneTextTest, PlayerNameCannotOpenMarkup) {
    player->name = "<size=200>Bob";
    RunFrames(1);
    const auto shots = RunCutscene(game->DoShowCutsceneText("Hi <b>{name}</b>", true));
    const auto changes = Changes(shots);
    const std::string last = changes.back().text;
    // 14 is the size given to text without a size tag, so a run of another size means that the tag
    // in the name took effect.
    const auto runs = engine::RichText::Parse(last, engine::Color::White(), 14);
    for (const auto& r : runs) EXPECT_EQ(r.size, 14) << last;
    EXPECT_NE(engine::RichText::Strip(last).find("Bob"), std::string::npos);
}

TEST_F(CutsceneTextTest, TapsHurryTheTyping) {
    RunFrames(1);
    const std::string letters = "ABCDEFGHIJKLMNOPQRST";
    // Letter k appears 4 frames after letter k-1 while no tap hurries it, 1 frame after while one
    // does. Taps fall in the 0.065 s waits of the 2nd, 8th and 14th letters; two taps in one wait
    // count once. (Tap frames count from 0 for the first frame after the start.)
    const std::set<int> taps = {5, 6, 14, 23};
    const auto shots = RunCutscene(game->DoShowCutsceneText(letters, true, 0.1f, false, false), taps);
    const auto changes = Changes(shots);
    ASSERT_EQ(changes.back().text, letters);
    int oneFrameLetters = 0;
    // Of the 20 letters, the gap from A to B is skipped, which leaves 18. Three are the full waits
    // in which a tap fell, after B, H and N; the five gaps after each are one frame long, which
    // gives 3 * 5 = 15. The limit of 1.5 frames separates one-frame gaps from four-frame ones.
    for (std::size_t i = 2; i < changes.size(); ++i) {
        if (changes[i].time - changes[i - 1].time < 1.5 * FRAME) ++oneFrameLetters;
    }
    EXPECT_EQ(oneFrameLetters, 15);
}

TEST_F(CutsceneTextTest, UntypedTextFadesInAndATapDoublesThePause) {
    RunFrames(1);
    // One tap during the 1 s fade-in: the 2.5 s pause becomes 5 s.
    const auto shots = RunCutscene(game->DoShowCutsceneText("All at once {pause}", false), {20});
    // Without typing, the pause marker is not interpreted and stays in the text.
    EXPECT_EQ(shots[1].text, "All at once {pause}");
    EXPECT_LT(shots[1].alpha, 0.1f);
    const double end = shots.back().time;
    EXPECT_NEAR(end - start, 1.0 + 5.0 + 1.0, 6 * FRAME);
    EXPECT_FALSE(shots.back().active);
}

TEST_F(CutsceneTextTest, WithoutFadesTheTextStaysOpaque) {
    RunFrames(1);
    const auto shots = RunCutscene(game->DoShowCutsceneText("Still", false, 0.5f, false, false));
    EXPECT_FLOAT_EQ(shots[1].alpha, 1);
    EXPECT_NEAR(shots.back().time - start, 0.5, 3 * FRAME);
    EXPECT_FALSE(shots.back().active);
}

// --- The impatient wait

TEST_F(CutsceneTextTest, ImpatientWaitEndsOnTheFourthTap) {
    RunFrames(1);
    engine::RoutineHandle h = runner->Run(Game::WaitUnlessTappingImpatiently(10, 3));
    // The three taps allowed leave the wait running and click; the fourth ends it long before its
    // 10 s.
    for (int i = 0; i < 3; ++i) {
        TapFrame();
        RunFrames(1);
    }
    EXPECT_TRUE(h.IsRunning());
    EXPECT_EQ(player->CountOf(softClick), 3);
    TapFrame();
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(CutsceneTextTest, ImpatientWaitWithoutTapsLastsItsTime) {
    RunFrames(1);
    engine::RoutineHandle h = runner->Run(Game::WaitUnlessTappingImpatiently(1.5f, 3));
    const double t0 = Now();
    const double end = RunUntilDone(h);
    EXPECT_NEAR(end - t0, 1.5, 2 * FRAME);
}

// --- Timing helpers

TEST_F(ShellTest, WaitAndRunsOnceAfterGameTime) {
    RunFrames(1);
    int runs = 0;
    double at = -1;
    const double t0 = Now();
    Game::WaitAnd(0.5f, [&] {
        ++runs;
        at = Now();
    });
    RunSeconds(0.4);
    EXPECT_EQ(runs, 0);
    RunSeconds(1);
    EXPECT_EQ(runs, 1);
    EXPECT_NEAR(at - t0, 0.5, 1.5 * FRAME);
}

TEST_F(ShellTest, WaitAndStandsStillWhileTheClockIsStopped) {
    RunFrames(1);
    int runs = 0;
    Game::WaitAnd(0.1f, [&] { ++runs; });
    engine::Time::SetTimeScale(0);
    // Twenty times the wait, yet none of it counts at time scale 0.
    RunSeconds(2);
    EXPECT_EQ(runs, 0);
    engine::Time::SetTimeScale(1);
    RunSeconds(0.2);
    EXPECT_EQ(runs, 1);
}

TEST_F(ShellTest, StopWaitAndMeansNever) {
    RunFrames(1);
    int runs = 0;
    engine::RoutineHandle h = Game::WaitAnd(0.5f, [&] { ++runs; });
    RunSeconds(0.2);
    Game::StopWaitAnd(h);
    RunSeconds(1);
    EXPECT_EQ(runs, 0);
}

TEST_F(ShellTest, WaitForFrames) {
    RunFrames(1);
    // For zero or fewer frames the callback runs inside the call, before a frame passes.
    for (int frames : {0, -2}) {
        bool ran = false;
        Game::WaitForFrames(frames, [&] { ran = true; });
        EXPECT_TRUE(ran) << frames;
    }
    int ranAt = -1;
    const long long f0 = engine::Time::frameCount();
    Game::WaitForFrames(2, [&] { ranAt = static_cast<int>(engine::Time::frameCount() - f0); });
    RunFrames(1);
    EXPECT_EQ(ranAt, -1);
    RunFrames(1);
    EXPECT_EQ(ranAt, 2);
}

TEST_F(ShellTest, WaitsStopWithTheGame) {
    RunFrames(1);
    int runs = 0;
    Game::WaitAnd(0.5f, [&] { ++runs; });
    Game::WaitForFrames(5, [&] { ++runs; });
    // Destroying the game's object drops both pending callbacks. A wait asked for afterwards does
    // not run either and is logged as an error.
    scene.Destroy(gameObject);
    RunSeconds(1);
    EXPECT_EQ(runs, 0);
    Game::WaitAnd(0.1f, [&] { ++runs; });
    RunSeconds(1);
    EXPECT_EQ(runs, 0);
    EXPECT_GE(log.Count(engine::LogLevel::ERROR, "without a Game"), 1);
}

TEST(GameChanceTest, ChanceTable) {
    engine::Random::Seed(99);
    struct Case {
        float percent;
        int low, high;  // expected count of 2000 draws
    };
    // An even chance should hit about 1000 times in 2000 with a standard deviation near 22, so 900
    // to 1100 leaves more than four deviations each way. The range for 0 admits up to two hits,
    // while a negative chance must give none.
    for (const Case& c : {Case{100, 2000, 2000}, Case{0, 0, 2}, Case{-5, 0, 0}, Case{50, 900, 1100}}) {
        int hits = 0;
        for (int i = 0; i < 2000; ++i) hits += Game::Chance(c.percent) ? 1 : 0;
        EXPECT_GE(hits, c.low) << c.percent;
        EXPECT_LE(hits, c.high) << c.percent;
    }
}

}  // namespace
