// The alleyway opening: the stage check, the wake-up, the walks, the credits, the fight pauses,
// the death's continuation and the resume with its retries.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "combat/CombatScreen.h"
#include "engine/SpriteRenderer.h"
#include "engine/UIRect.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "records/PlayerFlags.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "tests/world/HallFixture.h"
#include "world/StoryResume.h"
#include "world/StoryWaits.h"
#include "world/WakeUpInAlleyway.h"

namespace {

// Builds by hand the bubble that the fixture hands to Prefabs::speak. Speak gets its renderer and
// audio source from the root itself, and its text from a child of that root.
engine::Object* MakeBubble(engine::Scene& s, engine::Transform* parent) {
    engine::Object* root = s.CreateObject("Speech bubble", parent);
    auto* speak = root->AddComponent<Speak>();
    speak->bubbleSpriteRenderer = root->AddComponent<engine::SpriteRenderer>();
    speak->audioSource = root->AddComponent<engine::AudioSource>();
    speak->text = s.CreateObject("Text", &root->transform())->AddComponent<engine::Text>();
    return root;
}

// The game's reload, answered by the test: each call waits until the test answers it.
class FakeResume : public StoryResume {
public:
    // Registers itself as the current resume, and the destructor clears that pointer without
    // checking whose it is, so keep one alive at a time.
    FakeResume() { current = this; }
    ~FakeResume() override { current = nullptr; }
    void ResumeGame(std::function<void()> loaded, std::function<void()> failed) override {
        calls.push_back({std::move(loaded), std::move(failed)});
    }
    void Answer(bool success) {
        // Copies the pair instead of referring to it: a failure callback can ask for another
        // resume at once, and that push_back may move the vector's storage while the callback is
        // still running. The answered call stays in the list, so calls.size() counts attempts.
        // There must be at least one call.
        auto call = calls.back();
        ++answered;
        if (success) {
            if (call.first) call.first();
        } else if (call.second) {
            call.second();
        }
    }
    std::vector<std::pair<std::function<void()>, std::function<void()>>> calls;
    int answered = 0;
};

// Runs a routine on its own object and notes when it ends.
class Runner : public engine::Component {
public:
    bool done = false;
    // Passes the address of done, which stays true after a run, so a test that runs a second
    // routine has to clear it first.
    void Run(engine::Routine routine) { StartRoutine(Track(std::move(routine), &done)); }

private:
    // The routine is taken by value and lives in this coroutine's frame until it ends. The flag is
    // set after the await, so a routine that is still waiting leaves it false.
    static engine::Routine Track(engine::Routine routine, bool* done) {
        co_await std::move(routine);
        *done = true;
    }
};

class AlleywayTest : public halltest::HallTest {
protected:
    AlleywayTest() {
        // The credit texts differ so that a test can tell which index is shown. In the first
        // player line "vomit" ends at letter 20, which the sick line's timing below depends on.
        Texts("intro", {{"CREDITS_0", "zero"},
                        {"CREDITS_1", "one"},
                        {"CREDITS_2", "two"},
                        {"ALLEYWAY_PLAYER_0", "I think I will vomit now"},
                        {"ALLEYWAY_PLAYER_1", "a"},
                        {"ALLEYWAY_PLAYER_2", "b"},
                        {"ALLEYWAY_PLAYER_3", "c"}});
        auto* prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        prefabs->speak = MakeBubble;
        combat = Make("Combat")->AddComponent<CombatScreen>();
        // The start that the walking distances are measured from: 265 is 45 units to the right of
        // it. The height of 111 is what lying down is compared with.
        player->transform().SetPosition({220, 111, 0});
        alert = MakeAlert<AlertMessage>();
        runner = Make("Runner")->AddComponent<Runner>();
        RunFrames(1);
        // Set after the frame above, so nothing the combat screen does in that frame can change
        // the stage the tests begin on.
        combat->zoneNumber = 1;
        combat->areaNumber = 0;
        combat->stageNumber = 0;
    }

    // The opening on the alleyway's scenery, with its credits line on a UI rectangle.
    WakeUpInAlleyway* MakeOpening() {
        engine::Object* level = Make("Level_ALLEYWAY(Clone)");
        auto* opening = level->AddComponent<WakeUpInAlleyway>();
        engine::Object* credits = Make("Credits text");
        // The height of 7 lets a test check that the slide moves the credit sideways and leaves
        // its y alone.
        credits->AddComponent<engine::UIRect>()->anchoredPosition = {WakeUpInAlleyway::CREDIT_START_X, 7};
        opening->creditsText = credits->AddComponent<engine::Text>();
        opening->logo = Make("Logo");
        opening->logo->SetActive(false);
        return opening;
    }
    // The opening started, with its wake-up script stopped, so a test drives its pieces alone.
    WakeUpInAlleyway* QuietOpening() {
        WakeUpInAlleyway* opening = MakeOpening();
        RunFrames(1);
        // The frame comes first because the wake-up script must have started before it can be
        // stopped. That start also lowers the player, so the next line puts it back at 220, 111.
        opening->StopAllRoutines();
        WalkTo(220);
        return opening;
    }
    // The advance is only marked here: the combat screen's report cycle (and its server) stays out.
    void StopReports() { combat->SetEnabled(false); }
    Enemy* MakeEnemy(float x) {
        Enemy* enemy = Make("Enemy")->AddComponent<Enemy>();
        enemy->transform().SetPosition({x, 111, 0});
        // Replaces the current enemy but leaves the earlier one in the scene, which is how a test
        // brings on the next fighter after a kill.
        combat->enemy = enemy;
        return enemy;
    }
    float CreditX(const WakeUpInAlleyway& opening) const {
        return opening.creditsText->object().GetComponent<engine::UIRect>()->anchoredPosition.x;
    }
    void WalkTo(float x) { player->transform().SetPosition({x, 111, 0}); }

    FakeResume resume;
    CombatScreen* combat = nullptr;
    AlertMessage* alert = nullptr;
    Runner* runner = nullptr;
};

TEST_F(AlleywayTest, OnAnyOtherStageTheOpeningRemovesItselfAndLeavesThePlayerStanding) {
    for (int stage : {1, 2}) {
        combat->stageNumber = stage;
        WakeUpInAlleyway* opening = MakeOpening();
        // The opening destroys itself, so the check goes through a Ref, which turns false then;
        // the raw pointer would dangle.
        const engine::Ref<WakeUpInAlleyway> kept(opening);
        RunFrames(2);
        EXPECT_FALSE(kept) << stage;
        EXPECT_EQ(WakeUpInAlleyway::instance, nullptr);
        EXPECT_FLOAT_EQ(player->transform().position().y, 111);
    }
}

TEST_F(AlleywayTest, OnTheFirstStageThePlayerLiesDownThenTheFirstCreditAndTheSickLineCome) {
    WakeUpInAlleyway* opening = MakeOpening();
    RunFrames(1);
    EXPECT_EQ(WakeUpInAlleyway::instance, opening);
    EXPECT_FLOAT_EQ(player->transform().position().y, 101);
    EXPECT_EQ(player->intendedAnimation, "Lying_Down");
    RunSeconds(2.1);
    EXPECT_EQ(opening->creditsText->text, "zero");
    EXPECT_FALSE(opening->vomited);
    // The line starts 3.2 s after the credit; "vomit" is typed within its first 20 letters.
    RunSeconds(3.2 + 20 * Speak::LETTER_DELAY + 0.2);
    EXPECT_TRUE(opening->vomited);
    EXPECT_EQ(opening->object().transform().Find("Puddle") != nullptr, true);
}

TEST_F(AlleywayTest, TheWalkCountsOnlyGroundGainedToTheRightAndTheMinimumTime) {
    runner->Run(storywaits::WaitForPlayerToGoRightAndMinimumTime(50, 5.5f));
    // Lets the routine record its starting position before the player is moved.
    RunFrames(1);
    WalkTo(100);  // left: counts nothing
    RunSeconds(1);
    // From 100 to 265 is 165 units of steps, yet the net gain from 220 is 45 of the 50 needed.
    // About 7 s have passed by the check, so it is distance that still holds the routine.
    WalkTo(265);  // 45 right of where it began
    RunSeconds(6);
    EXPECT_FALSE(runner->done);
    WalkTo(270);
    RunFrames(2);
    EXPECT_TRUE(runner->done);

    // Quick walkers wait out the time.
    runner->done = false;
    runner->Run(storywaits::WaitForPlayerToGoRightAndMinimumTime(40, 3.2f));
    RunFrames(1);
    // 130 units from 270, far beyond the 40 asked for, so the time alone decides: 3.0 s is short
    // of 3.2 and 3.3 s is past it.
    WalkTo(400);
    RunSeconds(3.0);
    EXPECT_FALSE(runner->done);
    RunSeconds(0.3);
    EXPECT_TRUE(runner->done);
}

TEST_F(AlleywayTest, AfterAKillTheNextEnemyStaysAwayUntilThePlayerHasWalkedOnAndSpoken) {
    WakeUpInAlleyway* opening = QuietOpening();
    Enemy* first = MakeEnemy(300);
    runner->Run(opening->DoFightCreditsDialogue(2, ""));
    RunSeconds(1);
    EXPECT_FALSE(runner->done);
    // The death and the new current enemy arrive before the next frame, so the routine meets both
    // together and must still move the second one away, from 500 to 5500.
    first->isDead = true;
    Enemy* second = MakeEnemy(500);
    RunFrames(3);
    EXPECT_EQ(opening->creditsText->text, "two");
    EXPECT_FLOAT_EQ(second->transform().position().x, 5500);
    WalkTo(265);
    RunSeconds(3.3);
    // 40 units and 3.2 s done; without a line it waits for 100 units more.
    WalkTo(360);
    // The second stretch counts from 265: 360 is 95 units on and too short, while 366 is 101 and
    // enough.
    RunSeconds(0.5);
    EXPECT_FALSE(runner->done);
    WalkTo(366);
    RunFrames(3);
    EXPECT_TRUE(runner->done);
    // No game camera here: bringing it in is skipped with a log.
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "WakeUpInAlleyway: No current enemy to bring in"));
}

TEST_F(AlleywayTest, StepsOnTheCurrentEnemySkipWithALogWhenThereIsNone) {
    WakeUpInAlleyway* opening = QuietOpening();
    opening->MoveEnemyBack(5000);
    runner->Run(WakeUpInAlleyway::WaitForEnemyDeath());
    // One frame is enough, so a fight step without an enemy ends instead of holding up the chain.
    RunFrames(1);
    EXPECT_TRUE(runner->done);
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "WakeUpInAlleyway: No current enemy to move back"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "WakeUpInAlleyway: No current enemy to wait for"));
}

TEST_F(AlleywayTest, ACreditReplacedEarlyStartsOverAndGetsItsFullSixSeconds) {
    WakeUpInAlleyway* opening = QuietOpening();
    opening->ShowCreditsText(0);
    RunSeconds(3);  // sliding by now
    EXPECT_LT(CreditX(*opening), WakeUpInAlleyway::CREDIT_START_X);
    opening->ShowCreditsText(1);
    RunFrames(1);
    EXPECT_EQ(opening->creditsText->text, "one");
    EXPECT_FLOAT_EQ(CreditX(*opening), WakeUpInAlleyway::CREDIT_START_X);
    // The first credit is 8.8 s old by now. Had its six seconds kept running, it would have
    // emptied the text 3 s into the second credit.
    RunSeconds(5.8);
    EXPECT_EQ(opening->creditsText->text, "one");
    EXPECT_GT(CreditX(*opening), WakeUpInAlleyway::CREDIT_END_X);
    RunSeconds(0.4);
    EXPECT_EQ(opening->creditsText->text, "");
    EXPECT_FLOAT_EQ(CreditX(*opening), WakeUpInAlleyway::CREDIT_END_X);
    EXPECT_FLOAT_EQ(opening->creditsText->object().GetComponent<engine::UIRect>()->anchoredPosition.y, 7);
}

TEST_F(AlleywayTest, TwoFailedResumesShowTheAlertAndTryAgainStartsAFreshPairOfAttempts) {
    WakeUpInAlleyway* opening = QuietOpening();
    // Starts above zero so that the reset after a successful resume can be seen.
    player->uncollectedGold = 30;
    int finished = 0;
    opening->ResumeGame([&finished] { ++finished; }, 1);
    ASSERT_EQ(resume.calls.size(), 1u);
    resume.Answer(false);
    ASSERT_EQ(resume.calls.size(), 2u);  // attempt 2 at once
    EXPECT_FALSE(alert->IsOpen());
    resume.Answer(false);
    EXPECT_EQ(resume.calls.size(), 2u);
    ASSERT_TRUE(alert->IsOpen());
    EXPECT_EQ(alert->message->text, WakeUpInAlleyway::RESUME_ERROR);
    EXPECT_EQ(alert->buttonLabel->text, "Try again");
    // Closing the alert is what starts the new pair: calls 3 and 4 follow, and the finish callback
    // given at the beginning runs once, on the fourth.
    alert->Close();
    ASSERT_EQ(resume.calls.size(), 3u);
    resume.Answer(false);
    ASSERT_EQ(resume.calls.size(), 4u);
    resume.Answer(true);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(player->uncollectedGold, BigNumber(0));
}

TEST_F(AlleywayTest, ADeathWithoutTheSwapFlagShowsTheLogoAdvancesAndEndsAfterTheSound) {
    WakeUpInAlleyway* opening = QuietOpening();
    StopReports();
    runner->Run(opening->ContinueAfterPlayerDeath());
    // The logo and the advance come 0.8 s after the start, so 0.7 s is just before them and 0.9 s
    // just after.
    RunSeconds(0.7);
    EXPECT_FALSE(opening->logo->activeSelf());
    RunSeconds(0.2);
    EXPECT_TRUE(opening->logo->activeSelf());
    EXPECT_TRUE(combat->stageFinished);
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "Player killed in 1st alleyway stage; advancing stage."));
    RunSeconds(4.7);  // 0.8 + 4.9 = 5.7 in all
    EXPECT_FALSE(runner->done);
    RunSeconds(0.2);
    EXPECT_TRUE(runner->done);
    EXPECT_TRUE(resume.calls.empty());
}

TEST_F(AlleywayTest, WithTheSwapFlagTheResumeWaitsForTheAdvanceAndTheEndingForTheResume) {
    player->flags.insert(PlayerFlag::INTRO_SWAP);
    WakeUpInAlleyway* opening = QuietOpening();
    StopReports();
    runner->Run(opening->ContinueAfterPlayerDeath());
    // Well past the 0.8 s at which the advance is marked. With the combat screen disabled,
    // waitingToAdvance stays true until the test clears it.
    RunSeconds(3);
    // The advance is still on its way to the server.
    EXPECT_TRUE(combat->waitingToAdvance);
    EXPECT_TRUE(resume.calls.empty());
    combat->waitingToAdvance = false;
    RunFrames(2);
    ASSERT_EQ(resume.calls.size(), 1u);
    // 8 s in all, beyond the 5.7 s at which a death without the flag ends, so what holds the
    // routine now is the unanswered resume.
    RunSeconds(5);
    EXPECT_FALSE(runner->done);
    resume.Answer(true);
    RunFrames(2);
    EXPECT_TRUE(runner->done);
}

TEST_F(AlleywayTest, AResumeThatNeverAnswersEndsTheDeathsWaitAfterItsLimit) {
    player->flags.insert(PlayerFlag::INTRO_SWAP);
    WakeUpInAlleyway* opening = QuietOpening();
    StopReports();
    runner->Run(opening->ContinueAfterPlayerDeath());
    RunSeconds(1);
    combat->waitingToAdvance = false;
    // Stops 2 s short of the limit after the advance is cleared; the 3 s further on go 1 s past
    // it. The resume is left unanswered, so the limit alone can end the wait.
    RunSeconds(WakeUpInAlleyway::RESUME_TIME_LIMIT - 2);
    EXPECT_FALSE(runner->done);
    RunSeconds(3);
    EXPECT_TRUE(runner->done);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "WakeUpInAlleyway: The resume never answered"));
}

}  // namespace
