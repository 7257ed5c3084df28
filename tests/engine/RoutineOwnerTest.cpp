// A routine ends with what it belongs to: its frame is never resumed once that thing is gone,
// however the routine was started, and a routine that awaited it goes on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Time.h"
#include "tests/support/SceneFixture.h"

namespace {

using testsupport::SceneTest;

struct Journal {
    std::vector<std::string> lines;
    void Write(const std::string& what) { lines.push_back(what + "@" + std::to_string(engine::Time::frameCount())); }
};

// Talks in its own fields after every wait: a resume once it is freed would read freed memory.
struct Talker : engine::Component {
    Journal* journal = nullptr;
    std::string name = "talker";
    bool ready = false;

    engine::Routine Talk(double seconds) {
        journal->Write(name + " starts");
        co_await engine::Seconds(seconds);
        journal->Write(name + " talks");
    }
    engine::Routine WaitUntilReady() {
        co_await engine::Until([this] { return ready; });
        journal->Write(name + " ready");
    }
    static engine::Routine Blink(engine::Ref<Talker> self) {
        self->journal->Write(self->name + " blinks");
        co_await engine::NextFrame();
        self->journal->Write(self->name + " blinks again");
    }
};

// Runs the routines of others, and awaits them inside its own.
struct Runner : engine::Component {
    Journal* journal = nullptr;

    engine::Routine Listen(Talker* talker, double seconds) {
        co_await talker->Talk(seconds);
        journal->Write("listener goes on");
        co_await engine::NextFrame();
        journal->Write("listener done");
    }
};

class RoutineOwnerTest : public SceneTest {
protected:
    RoutineOwnerTest() {
        runner = Make("runner")->AddComponent<Runner>();
        runner->journal = &journal;
        talker = Make("talker")->AddComponent<Talker>();
        talker->journal = &journal;
    }
    Journal journal;
    Runner* runner = nullptr;
    Talker* talker = nullptr;
};

TEST_F(RoutineOwnerTest, ARoutineStartedElsewhereNeverResumesOnceItsOwnerIsDestroyedMidWait) {
    CloseBuild();
    const auto talk = runner->StartRoutine(talker->Talk(0.5));
    const auto ready = runner->StartRoutine(talker->WaitUntilReady());
    const auto blink = runner->StartRoutine(Talker::Blink(talker));
    talker->ready = false;
    RunFrames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"talker starts@0", "talker blinks@0", "talker blinks again@1"}));

    scene.Destroy(&talker->object());
    RunFrames(60);  // the talk's wait is long over; the condition would read the freed talker
    EXPECT_EQ(journal.lines.size(), 3u);
    EXPECT_FALSE(talk.IsRunning());
    EXPECT_FALSE(ready.IsRunning());
    EXPECT_FALSE(blink.IsRunning());
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST_F(RoutineOwnerTest, AFrameWhoseOwnerIsOnItsWayOutGetsNoFurtherStep) {
    CloseBuild();
    runner->StartRoutine(talker->WaitUntilReady());
    talker->ready = true;
    scene.Destroy(&talker->object());  // asked for this frame; done at its end
    RunFrames(3);
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(RoutineOwnerTest, ARoutineWhoseOwnerIsGoneBeforeItStartsNeverRuns) {
    CloseBuild();
    const engine::Ref<Talker> gone(talker);
    scene.Destroy(&talker->object());
    RunFrames(1);
    const auto blink = runner->StartRoutine(Talker::Blink(gone));
    RunFrames(2);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_FALSE(blink.IsRunning());
}

// The awaited routine's owner goes mid-wait: that routine ends there, and the one that awaited
// it goes on in the next frame, long before the awaited wait would have been over.
TEST_F(RoutineOwnerTest, AnAwaitedRoutineEndsWithItsOwnerAndItsCallerGoesOn) {
    CloseBuild();
    const auto listen = runner->StartRoutine(runner->Listen(talker, 10));
    RunFrames(5);
    scene.Destroy(&talker->object());  // asked for before frame 6, done at its end
    RunFrames(3);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"talker starts@0", "listener goes on@6", "listener done@7"}));
    EXPECT_FALSE(listen.IsRunning());
}

// Destroyed in the frame the awaited routine would resume in: it takes no step, the caller does.
TEST_F(RoutineOwnerTest, AnAwaitedRoutineWhoseOwnerIsOnItsWayOutEndsInThatFrame) {
    CloseBuild();
    runner->StartRoutine(runner->Listen(talker, 0));
    scene.Destroy(&talker->object());
    RunFrames(2);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"talker starts@0", "listener goes on@1", "listener done@2"}));
}

TEST_F(RoutineOwnerTest, AWaitOnARoutineWhoseOwnerGoesIsOver) {
    CloseBuild();
    const auto talk = runner->StartRoutine(talker->Talk(10));
    auto waiter = [](engine::RoutineHandle other, Journal* j) -> engine::Routine {
        co_await other;
        j->Write("waiter goes on");
    };
    runner->StartRoutine(waiter(talk, &journal));
    RunFrames(2);
    scene.Destroy(&talker->object());
    RunFrames(2);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"talker starts@0", "waiter goes on@3"}));
}

TEST_F(RoutineOwnerTest, ARoutineOnAnOwnerThatIsOnlyDeactivatedGoesOn) {
    CloseBuild();
    runner->StartRoutine(runner->Listen(talker, 0.1));
    talker->object().SetActive(false);
    RunFrames(10);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"talker starts@0", "talker talks@6", "listener goes on@6",
                                                       "listener done@7"}));
}

// Callbacks and conditions made in place inside a co_await expression may own nothing: this
// compiler destroys such a closure twice. A named one may.
TEST(RoutineCallbacks, RefuseAClosureThatOwnsSomethingMadeInPlace) {
    auto shared = std::make_shared<int>(1);
    auto owning = [shared] { return *shared > 0; };
    auto plain = [p = shared.get()] { return *p > 0; };
    using Owning = decltype(owning);
    using Plain = decltype(plain);
    static_assert(!std::is_constructible_v<engine::Until, Owning&&>);
    static_assert(std::is_constructible_v<engine::Until, Owning&>);
    static_assert(std::is_constructible_v<engine::Until, Plain&&>);
    static_assert(!std::is_constructible_v<engine::Callback<bool()>, Owning&&>);
    static_assert(std::is_constructible_v<engine::Callback<bool()>, Owning&>);
    static_assert(std::is_constructible_v<engine::Callback<bool()>, std::function<bool()>&&>);
    const engine::Callback<bool()> named(owning);
    EXPECT_TRUE(named());
    EXPECT_EQ(shared.use_count(), 3);
}

}  // namespace
