/*
 * Checks the game clock, pauses and coroutine routines against exact frame numbers. Frames here
 * last 1/60 s, so a wait in seconds turns into a known count of frames. Components count their
 * callbacks or write down the frame on which a step ran, and a test compares that record with the
 * expected one. Scaled and real time are read side by side, since scale and pauses affect the
 * first but not the second.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Time.h"
#include "tests/support/SceneFixture.h"

namespace {

using testsupport::SceneTest;

struct Host : engine::Component {
    int fixedSteps = 0;
    int updates = 0;
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override { ++updates; }
};

TEST_F(SceneTest, ClocksScaleGameTimeButNotRealTime) {
    auto* h = Make("h")->AddComponent<Host>();
    RunFrames(60);
    EXPECT_NEAR(engine::Time::time(), 1.0, 1e-9);
    // 50 fixed steps in one second of game time, 0.02 s each. At half scale the next 60 frames
    // bring 0.5 s and so 25 more, 75 in all.
    EXPECT_EQ(h->fixedSteps, 50);
    engine::Time::SetTimeScale(0.5f);
    RunFrames(60);
    EXPECT_NEAR(engine::Time::time(), 1.5, 1e-9);
    EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 2.0, 1e-9);
    EXPECT_NEAR(engine::Time::deltaTime(), 0.5 / 60, 1e-6);
    EXPECT_NEAR(engine::Time::unscaledDeltaTime(), 1.0 / 60, 1e-6);
    EXPECT_EQ(h->fixedSteps, 75);
    EXPECT_EQ(engine::Time::frameCount(), 120);
}

TEST_F(SceneTest, TimeScaleZeroStopsFixedStepsButNotFrames) {
    auto* h = Make("h")->AddComponent<Host>();
    engine::Time::SetTimeScale(0);
    RunFrames(30);
    EXPECT_EQ(h->fixedSteps, 0);
    EXPECT_EQ(h->updates, 30);
    EXPECT_EQ(engine::Time::time(), 0);
    // Negative scales are clamped to 0, so game time cannot run backwards.
    engine::Time::SetTimeScale(-3);
    EXPECT_EQ(engine::Time::timeScale(), 0);
}

// Screens that stop the game each hold a pause: game time stands still until the last one lets
// go, whatever the time scale is set to meanwhile, and the scale set comes back afterwards.
TEST_F(SceneTest, GameTimeStandsStillUntilTheLastPauseIsLetGo) {
    auto* h = Make("h")->AddComponent<Host>();
    RunFrames(1);
    engine::Time::SetTimeScale(0.5f);
    engine::TimePause list;
    engine::TimePause store;
    list.Hold();
    list.Hold();  // held once, however often asked
    store.Hold();
    // While a pause is held the scale asked for is only remembered: timeScale() reads 0 and
    // requestedTimeScale() reads 1.
    engine::Time::SetTimeScale(1);  // a screen that restarts the clock by the scale
    const double frozenAt = engine::Time::time();
    const int steps = h->fixedSteps;
    RunFrames(30);
    EXPECT_EQ(engine::Time::time(), frozenAt);
    EXPECT_EQ(h->fixedSteps, steps);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(engine::Time::requestedTimeScale(), 1);

    list.Release();
    RunFrames(30);
    EXPECT_EQ(engine::Time::time(), frozenAt) << "the store still holds it";
    store.Release();
    store.Release();  // nothing more to let go
    EXPECT_FALSE(store.IsHeld());
    // With both pauses gone the remembered scale of 1 applies, so 60 frames add a full second.
    RunFrames(60);
    EXPECT_NEAR(engine::Time::time(), frozenAt + 1, 1e-9);
    {
        // The inner scope ends with the pause still held, so its destructor has to release it.
        engine::TimePause gone;
        gone.Hold();
    }
    EXPECT_EQ(engine::Time::timeScale(), 1) << "a pause is let go when it goes";
}

// A component that runs a script of waits and writes down the frame each step happened on.
struct Script : engine::Component {
    std::vector<std::string> log;
    // Writes for example "next@1", so one comparison checks both the order and the frame.
    void Mark(const std::string& what) { log.push_back(what + "@" + std::to_string(engine::Time::frameCount())); }
};

engine::Routine Waits(Script* s) {
    s->Mark("begin");
    co_await engine::NextFrame();
    s->Mark("next");
    co_await engine::Frames(3);
    s->Mark("frames3");
    // A wait of zero frames goes on within the same frame, hence "frames0@4" right after
    // "frames3@4".
    co_await engine::Frames(0);
    s->Mark("frames0");
    // 0.2 s are 12 frames, from 4 to 16; the 0.1 s of real time after it are 6 more, to 22.
    co_await engine::Seconds(0.2);
    s->Mark("seconds");
    co_await engine::RealSeconds(0.1);
    s->Mark("real");
}

TEST_F(SceneTest, RoutineRunsAtOnceThenResumesAfterEachWait) {
    auto* s = Make("s")->AddComponent<Script>();
    auto handle = s->StartRoutine(Waits(s));
    // The body has run up to its first wait inside StartRoutine, before any frame.
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin@0"}));
    EXPECT_TRUE(handle.IsRunning());
    RunFrames(30);
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin@0", "next@1", "frames3@4", "frames0@4", "seconds@16", "real@22"}));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST_F(SceneTest, GameTimeWaitsStandStillAtTimeScaleZeroRealTimeWaitsDoNot) {
    auto* s = Make("s")->AddComponent<Script>();
    // The script is passed as a parameter because a coroutine keeps copies of its parameters,
    // while captures stay in the lambda object and die with it.
    auto game = [](Script* self) -> engine::Routine {
        co_await engine::Seconds(0.1);
        self->Mark("game");
    };
    auto real = [](Script* self) -> engine::Routine {
        co_await engine::RealSeconds(0.1);
        self->Mark("real");
    };
    s->StartRoutine(game(s));
    s->StartRoutine(real(s));
    engine::Time::SetTimeScale(0);
    RunFrames(20);
    EXPECT_EQ(s->log, (std::vector<std::string>{"real@6"}));
    engine::Time::SetTimeScale(1);
    // None of the 0.1 s passed during the 20 frames at scale 0, so the wait needs its full 6
    // frames now and ends on frame 26.
    RunFrames(6);
    EXPECT_EQ(s->log.back(), "game@26");
}

engine::Routine Child(Script* s, int n) {
    for (int i = 0; i < n; ++i) {
        co_await engine::NextFrame();
        s->Mark("child" + std::to_string(i));
    }
}

engine::Routine Parent(Script* s) {
    // Awaiting a routine directly continues the parent in the frame where the child ends: both
    // "child1" and "parent" happen on frame 2.
    co_await Child(s, 2);
    s->Mark("parent");
    bool flag = false;
    // The lambda is a temporary that is gone after this statement, so the flag goes in as a
    // pointer parameter. The flag itself lives in the parent's coroutine frame, which stays alive
    // during the wait.
    auto other = s->StartRoutine([](bool* f) -> engine::Routine {
        co_await engine::Frames(2);
        *f = true;
    }(&flag));
    // Waiting on a handle costs one more frame: the other routine ends on frame 4, the parent goes
    // on at 5.
    co_await other;
    s->Mark(flag ? "joined" : "early");
    int polls = 0;
    // The condition is first asked at once, on frame 5, then on 6 and 7, where the third poll is
    // true.
    co_await engine::Until([&] { return ++polls >= 3; });
    s->Mark("until");
}

TEST_F(SceneTest, NestedRoutinesHandlesAndConditions) {
    auto* s = Make("s")->AddComponent<Script>();
    s->StartRoutine(Parent(s));
    RunFrames(10);
    EXPECT_EQ(s->log,
              (std::vector<std::string>{"child0@1", "child1@2", "parent@2", "joined@5", "until@7"}));
}

TEST_F(SceneTest, RoutinesStopWithDeactivationDestructionAndHandles) {
    int ticks = 0;
    auto ticker = [](int* t) -> engine::Routine {
        // Has no end of its own, so the count stops growing only when something stops the routine.
        while (true) {
            co_await engine::NextFrame();
            ++*t;
        }
    };
    auto* o = Make("o");
    auto* s = o->AddComponent<Script>();
    auto h = s->StartRoutine(ticker(&ticks));
    RunFrames(3);
    EXPECT_EQ(ticks, 3);
    o->SetActive(false);
    RunFrames(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(h.IsRunning());

    o->SetActive(true);
    // Reactivating the object does not bring the old routine back; a new one is started and adds
    // the fourth tick.
    h = s->StartRoutine(ticker(&ticks));
    RunFrames(1);
    s->StopRoutine(h);
    RunFrames(2);
    EXPECT_EQ(ticks, 4);

    h = s->StartRoutine(ticker(&ticks));
    // Destroyed before its first wait is over, so the new routine adds no tick and leaves the
    // scene's count at 0.
    scene.Destroy(o);
    RunFrames(3);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST_F(SceneTest, RoutineMayStopItselfAndInactiveObjectsStartNothing) {
    auto* s = Make("s")->AddComponent<Script>();
    engine::RoutineHandle self;
    auto stopper = [](Script* sc, engine::RoutineHandle* me) -> engine::Routine {
        // This wait is needed: the routine starts inside StartRoutine, before the returned handle
        // is stored in self. One frame later the pointer leads to a valid handle.
        co_await engine::NextFrame();
        // Stopping from inside does not cut the body short here; it runs on to the next wait and
        // is not resumed from there.
        me->Stop();
        co_await engine::NextFrame();
        sc->Mark("after stop");
    };
    self = s->StartRoutine(stopper(s, &self));
    RunFrames(3);
    EXPECT_TRUE(s->log.empty());

    auto* hidden = Make("hidden");
    hidden->SetActive(false);
    auto* hs = hidden->AddComponent<Script>();
    // On an inactive object not even the part before the first wait runs: the log stays empty, and
    // the handle returned is not running.
    auto h = hs->StartRoutine(Waits(hs));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(hs->log.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "inactive"));
}

TEST_F(SceneTest, AnExceptionInARoutineIsLoggedAndEndsOnlyThatRoutine) {
    auto* s = Make("s")->AddComponent<Script>();
    auto thrower = [](Script* sc) -> engine::Routine {
        co_await Child(sc, 1);
        co_await engine::NextFrame();
        throw std::runtime_error("boom");
    };
    auto h = s->StartRoutine(thrower(s));
    // RunFrames returns normally although the routine throws on the second frame, after its nested
    // child has finished.
    RunFrames(4);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "boom"));
}

}  // namespace
