/*
 * Plays whole lessons through the master against scripted server answers: passing a lesson, moving
 * on to the next one and showing the progress in between. Each server test queues its answers
 * first, then triggers the master, then runs frames or seconds so that requests, retries, speech
 * and walking can happen. Results are read from the number of calls, the recorded lines, the belts
 * earned and the player's own values. The run times are part of the checks, because some
 * expectations hold only between two attempts or after a time-out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/AchievementEvents.h"
#include "tests/training/GymFixture.h"

namespace {

using Mode = TrainingMethod::Mode;
using testsupport::ScriptedBackend;
using trainingtest::GymTest;

class GymLessonsTest : public GymTest {
protected:
    GymLessonsTest() {
        AchievementEvents::onEarned.Add([this](Achievement a) { earned.push_back(a); });
    }
    // The list keeps duplicates, so a count of 1 proves that a belt was granted once and not
    // twice.
    int Earned(Achievement a) const { return static_cast<int>(std::count(earned.begin(), earned.end(), a)); }
    static ScriptedBackend::Outcome Unavailable() { return ScriptedBackend::HttpFailure(503, "Unavailable", "down"); }
    // The server's answer to the advance from lesson 5 to 6.
    static ScriptedBackend::Outcome AdvancedToSix() {
        // Takes the standard record and changes just the mode; the tests expect 6 to arrive as
        // Mode::POWERING_UP.
        platform::Json record = testsupport::PlayerJson();
        record["trainingMode"] = 6;
        return ScriptedBackend::Reply(testsupport::Wire({{"playerData", record}, {"gymMeta", testsupport::GymMetaJson()}}));
    }
    // The fifth lesson passed by a success at its level, and the time the master's speech and
    // walk take; the advance is answered as given.
    void PassTheFifthLesson(ScriptedBackend::Outcome advance) {
        // Both answers are scripted before anything runs, since the advance follows the pass
        // without another call from the test.
        backend->Answer("CompleteTraining", CompletionReply());
        backend->Answer("UpgradeGym", std::move(advance));
        RunFrames(1);
        Lesson(Mode::BOXING_BAG_2);
        // Level 2 meets the fixture's target of 2, so the success finishes the lesson. With 80
        // gold and an advance cost of 50, an advance that was charged for would show as 30.
        player->level = 2;
        player->gold = 80;
        player->senseiState = static_cast<int>(SenseiState::STANDARD);
        master->TrainingSuccess();
        RunSeconds(90);
    }

    std::vector<Achievement> earned;
};

// ----- finishing a lesson -----

TEST_F(GymLessonsTest, ASuccessAtTheTargetLevelFinishesTheLessonAndOneBelowIsPraise) {
    backend->Answer("CompleteTraining", CompletionReply("BLOCK", 2));
    RunFrames(1);
    player->level = 1;
    master->TrainingSuccess();
    RunFrames(5);
    EXPECT_EQ(CallsOf("CompleteTraining"), 0);
    EXPECT_EQ(master->said, (std::vector<std::string>{"one a"}));

    // Ends the praise from the first half so that the second success starts with a silent master.
    master->CancelTalking();
    player->level = 2;
    master->TrainingSuccess();
    // Checked before any frame has run, so the flag has to be set inside TrainingSuccess itself.
    // That leaves no gap in which another success could start a second finish.
    EXPECT_TRUE(master->isInMiddleOfTrainingFinishedSpeech);
    RunFrames(5);
    EXPECT_EQ(CallsOf("CompleteTraining"), 1);
    EXPECT_TRUE(player->trainingModePassed);
    EXPECT_EQ(Earned(Achievement::WHITE_BELT), 1);
    // Comes while the finish is still running; the call count at the end must stay at 1.
    master->TrainingSuccess();
    RunSeconds(30);
    EXPECT_TRUE(player->HasSkill(Character::Skill::BLOCK));
    EXPECT_EQ(player->powerUpLimit, 2);
    EXPECT_NE(std::find(master->said.begin(), master->said.end(), "finished"), master->said.end());
    EXPECT_FALSE(master->isInMiddleOfTrainingFinishedSpeech);
    EXPECT_EQ(CallsOf("CompleteTraining"), 1) << "a success during the finish is no second completion";
    EXPECT_EQ(master->interactive->ALabel, "Next Lesson");
}

TEST_F(GymLessonsTest, FourFailedAttemptsBringTheAlertAndTryAgainMakesExactlyOneMore) {
    // This single scripted failure serves the first five calls; the success is queued only further
    // down.
    backend->Answer("CompleteTraining", Unavailable());
    RunFrames(1);
    player->level = 2;
    master->TrainingSuccess();
    // Stops between the third and the fourth attempt: three calls by 0.8 seconds and the fourth
    // within the next second, which is when the alert may open.
    RunSeconds(0.8);
    EXPECT_EQ(CallsOf("CompleteTraining"), 3);
    EXPECT_FALSE(alert->IsOpen()) << "not before the fourth failure";
    RunSeconds(1);
    EXPECT_EQ(CallsOf("CompleteTraining"), 4);
    ASSERT_TRUE(alert->IsOpen());
    EXPECT_EQ(alert->message->text, GymSensei::COMPLETION_ERROR);
    EXPECT_EQ(alert->buttonLabel->text, "Try Again");

    // Closing the alert is what starts the retry. It makes one call, not another round of four, so
    // the count goes from 4 to 5.
    alert->Close();
    RunSeconds(2);
    EXPECT_EQ(CallsOf("CompleteTraining"), 5);
    EXPECT_TRUE(alert->IsOpen()) << "the failed retry shows the alert again";
    EXPECT_TRUE(master->isInMiddleOfTrainingFinishedSpeech) << "options stay blocked meanwhile";

    // Queued before the alert is closed, so the sixth call is the one that succeeds and ends the
    // finish.
    backend->Answer("CompleteTraining", CompletionReply());
    alert->Close();
    RunSeconds(20);
    EXPECT_EQ(CallsOf("CompleteTraining"), 6);
    EXPECT_EQ(Earned(Achievement::WHITE_BELT), 1);
    EXPECT_FALSE(master->isInMiddleOfTrainingFinishedSpeech);
}

TEST_F(GymLessonsTest, AReplyAfterATimeOutNeverGrantsTheBeltOrSkillTwice) {
    // The first answer comes after the queue gave up; the retry's answer comes at once.
    backend->Answer("CompleteTraining", CompletionReply("BLOCK", 1).After(20));
    backend->Answer("CompleteTraining", CompletionReply("BLOCK", 1));
    RunFrames(1);
    player->level = 2;
    master->TrainingSuccess();
    // At 16 seconds the request has been given up, while its answer, delayed by 20 seconds, is
    // still on the way.
    RunSeconds(16);
    ASSERT_TRUE(alert->IsOpen()) << "the time-out";
    alert->Close();
    // Runs well past the 20-second mark, so the late first answer also lands, after the retry has
    // already finished the lesson. Both answers name BLOCK, yet the belt and the closing line must
    // come once.
    RunSeconds(40);
    EXPECT_EQ(CallsOf("CompleteTraining"), 2);
    EXPECT_EQ(Earned(Achievement::WHITE_BELT), 1);
    EXPECT_EQ(std::count(master->said.begin(), master->said.end(), "finished"), 1);
    EXPECT_FALSE(alert->IsOpen());
}

TEST_F(GymLessonsTest, AfterTheYellowBeltHeMovesTheLessonOnForFreeAndWalksOutForHisNap) {
    PassTheFifthLesson(AdvancedToSix());
    EXPECT_EQ(Earned(Achievement::YELLOW_BELT), 1);
    EXPECT_EQ(player->trainingMode, Mode::POWERING_UP);
    EXPECT_EQ(player->gold, BigNumber(80)) << "the nap advance costs nothing";
    EXPECT_EQ(std::count(master->said.begin(), master->said.end(), "next lesson"), 0) << "and says nothing";
    EXPECT_EQ(player->senseiState, static_cast<int>(SenseiState::NECROMANCER_NAP));
    EXPECT_EQ(master->currentSenseiState, SenseiState::NECROMANCER_NAP);
    // The fixture puts him at x = -50, so 0 shows that he has been moved.
    EXPECT_EQ(master->transform().position().x, 0) << "away on his nap";
    EXPECT_FALSE(master->isLeavingForNecromancerNap);
    EXPECT_FALSE(master->isInMiddleOfTrainingFinishedSpeech);
    EXPECT_FALSE(player->IsPaused());
}

// After lesson 5 the only way on is the nap's free advance: when it failed, or the game stopped
// between the pass and the advance, the player's next time in the gym moves him on.
TEST_F(GymLessonsTest, AFifthLessonPassedButNeverAdvancedIsAdvancedAtTheNextChance) {
    PassTheFifthLesson(Unavailable());
    ASSERT_EQ(player->trainingMode, Mode::BOXING_BAG_2) << "the nap's advance failed";
    // A passed flag together with the old mode is the state that a missed advance leaves behind,
    // and the rest of the test starts from it.
    ASSERT_TRUE(player->trainingModePassed);
    EXPECT_EQ(master->currentSenseiState, SenseiState::NECROMANCER_NAP) << "he is away all the same";

    // The player comes into the gym again: he is moved on, for nothing.
    backend->ForgetAnswers("UpgradeGym");
    backend->Answer("UpgradeGym", AdvancedToSix());
    // Leaving first makes the next call a real new entry into the gym.
    master->OnExitGym();
    master->OnEnterGym();
    RunSeconds(30);
    EXPECT_EQ(player->trainingMode, Mode::POWERING_UP);
    EXPECT_EQ(player->gold, BigNumber(80));
    EXPECT_FALSE(player->IsPaused());

    // The game stopped between the pass and the advance: at the next start the master, still in
    // the gym, leaves for his nap and moves the player on as he goes.
    backend->ForgetAnswers("UpgradeGym");
    backend->Answer("UpgradeGym", AdvancedToSix());
    // The first half has moved the player on, so the state is put back by hand: the old lesson,
    // passed, with the master in his STANDARD state. Entering the gym comes last so that it finds
    // all three in place.
    Lesson(Mode::BOXING_BAG_2);
    player->trainingModePassed = true;
    master->LoadSenseiState(SenseiState::STANDARD);
    master->OnEnterGym();
    RunSeconds(90);
    EXPECT_EQ(player->trainingMode, Mode::POWERING_UP);
    EXPECT_EQ(master->currentSenseiState, SenseiState::NECROMANCER_NAP);
    EXPECT_EQ(std::count(master->said.begin(), master->said.end(), "next lesson"), 0) << "nothing said or paid";
    EXPECT_FALSE(player->IsPaused());
}

// ----- buying the next lesson -----

TEST_F(GymLessonsTest, ABoughtLessonRebuildsTheGymAndAFailedOrUnansweredOneGivesTheGoldBack) {
    const platform::Json bought = testsupport::Wire(
        {{"playerData", testsupport::PlayerJson()}, {"gymMeta", testsupport::GymMetaJson()}});
    // The failing cases come first, so they run before any reply has brought new player and gym
    // data.
    const struct {
        const char* name;
        ScriptedBackend::Outcome answer;
        bool succeeds;
    } cases[] = {
        {"refused", Unavailable(), false},
        {"unanswered", ScriptedBackend::NoAnswer(), false},
        {"bought", ScriptedBackend::Reply(bought), true},
    };
    RunFrames(1);
    for (const auto& c : cases) {
        backend->ForgetAnswers("UpgradeGym");
        backend->Answer("UpgradeGym", c.answer);
        // Each case starts from the same passed lesson, 80 gold and an empty list of lines, so
        // nothing carries over from the case before.
        Lesson(Mode::RUBBER_BALL);
        player->trainingModePassed = true;
        player->gold = 80;
        master->said.clear();
        master->OnZoneUpdate(true);
        // Stops the test if the offer is closed, since the checks below would then prove nothing
        // about buying.
        ASSERT_TRUE(master->IsUpgradeEnabled()) << c.name;
        master->AdvanceLesson();
        // Long enough for the unanswered request to be given up and for the master to say that it
        // failed.
        RunSeconds(40);
        EXPECT_FALSE(player->IsPaused()) << c.name;
        EXPECT_FALSE(game->IsFadedOut()) << c.name << ": the screen never stays black";
        if (c.succeeds) {
            // 80 gold less the fixture's advance cost of 50.
            EXPECT_EQ(player->gold, BigNumber(30)) << c.name;
            EXPECT_EQ(player->trainingMode, Mode::IGNITE_KI) << c.name;
            EXPECT_EQ(master->loadedTrainingMode, Mode::IGNITE_KI) << c.name;
            EXPECT_EQ(mat->trainingMethod.get(), slots["blast"]) << c.name;
        } else {
            EXPECT_EQ(player->gold, BigNumber(80)) << c.name << ": what was taken comes back";
            EXPECT_EQ(player->trainingMode, Mode::RUBBER_BALL) << c.name;
            EXPECT_NE(std::find(master->said.begin(), master->said.end(), "advance failed"), master->said.end())
                << c.name;
        }
        // Holds in all three cases: he announces the next lesson first, and a failure line can
        // only follow it.
        EXPECT_EQ(master->said.front(), "next lesson") << c.name;
    }
}

// ----- progress -----

TEST_F(GymLessonsTest, TheProgressShowsAtMostNinetyNineUntilThePass) {
    // The share is (level - started) / (target - started), kept between 0 and 99 until the pass.
    // Level 7 from 5 to 9 gives 2 / 4, so 50; level 12 would give 175 and shows 99; level 4 would
    // be negative and shows 0. With start and target both 5 there is nothing to divide by, so 99
    // is shown. A pass shows 100 whatever the level, even at 6, where the share is only 25.
    const struct {
        bool passed;
        int level, started, target;
        const char* shown;
    } cases[] = {
        {false, 5, 5, 5, "99"},   // nothing to gain: 99 until passed
        {true, 5, 5, 5, "100"},
        {false, 4, 5, 9, "0"},    // below the start
        {false, 5, 5, 9, "0"},
        {false, 7, 5, 9, "50"},
        {false, 9, 5, 9, "99"},   // at the target but not passed
        {false, 12, 5, 9, "99"},
        {true, 6, 5, 9, "100"},
    };
    RunFrames(1);
    for (const auto& c : cases) {
        player->trainingModePassed = c.passed;
        player->level = c.level;
        player->startedTrainingAtLevel = c.started;
        player->gymMeta.targetLevel = c.target;
        // Called directly, so the text is checked without running a frame between the cases.
        master->UpdateGymProgressText();
        EXPECT_EQ(master->gymProgressText->text, c.shown) << c.level << " of " << c.started << ".." << c.target;
    }
}

}  // namespace
