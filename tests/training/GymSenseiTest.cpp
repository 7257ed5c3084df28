/*
 * Checks what the gym holds for a lesson and how its master speaks, rewards and moves. The fixture
 * supplies the player, the master, the bag, the mat and the exercises. Lesson loads a lesson, and
 * the tests then read back labels, active objects and positions. After a direct change to the
 * player, UpdateState or OnZoneUpdate makes the master look again. Speech depends on time as well,
 * so frames or seconds are run between reactions, and the spoken lines pile up in master->said in
 * their order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/training/GymFixture.h"
#include "training/TrainingDoor.h"

namespace {

using Mode = TrainingMethod::Mode;
using MasterMode = GymSensei::MasterMode;
using trainingtest::GymTest;

// ----- the gym for the lesson -----

TEST_F(GymTest, EachLessonPutsItsExerciseItsMasterAndItsOptionsInTheGym) {
    RunFrames(1);
    // All rows are loaded into the same gym one after another, so a row also proves that the
    // lesson before it was cleared away. Lesson 6, for example, must find the bag of lesson 5
    // inactive again.
    const struct {
        int lesson;
        int bagColour;  // 0: no bag
        const char* matSlot;  // "": nothing on the mat
        MasterMode master;
        // The two labels are separate columns because a lesson may have neither: 5, 6 and 11 show
        // no "Next Lesson" and no "Leave" when they are loaded.
        bool nextLesson;
        bool leave;
    } cases[] = {
        {0, 0, "", MasterMode::SENSEI, true, false},
        {1, 1, "", MasterMode::SENSEI, true, false},
        {2, 0, "rubber ball", MasterMode::SENSEI, true, false},
        {3, 0, "planks", MasterMode::SENSEI, true, false},
        {4, 0, "blast", MasterMode::SENSEI, true, false},
        {5, 2, "", MasterMode::SENSEI, false, false},
        {6, 0, "power up", MasterMode::SENSEI, false, false},
        {7, 0, "lift", MasterMode::SENSEI, true, false},
        {8, 0, "balancing", MasterMode::SENSEI, true, false},
        {9, 0, "planks", MasterMode::SENSEI, true, false},
        {10, 3, "", MasterMode::SENSEI, true, false},
        {11, 0, "beam", MasterMode::SENSEI, false, false},
        {12, 0, "", MasterMode::WAVE, true, false},
        {13, 0, "", MasterMode::WAVE, false, true},
        {14, 0, "planks", MasterMode::GUT, true, false},
        {15, 0, "", MasterMode::GUT, false, true},
        {16, 0, "nap", MasterMode::FANG, true, false},
        {17, 0, "", MasterMode::FANG, false, true},
        {18, 0, "balancing", MasterMode::SHADOW, true, false},
        {19, 0, "", MasterMode::SHADOW, false, true},
        {20, 0, "", MasterMode::SENSEI, true, false},
    };
    for (const auto& c : cases) {
        Lesson(static_cast<Mode>(c.lesson));
        const std::string at = "lesson " + std::to_string(c.lesson);
        EXPECT_EQ(bag->object().activeSelf(), c.bagColour != 0) << at;
        if (c.bagColour != 0) {
            EXPECT_EQ(bag->colour, c.bagColour) << at;
            // Colours count from 1 and bodies from 0. Colour 2 therefore wants bodies[1] active
            // and the other two inactive.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(bodies[i]->activeSelf(), i + 1 == c.bagColour) << at;
        }
        // Held as a std::string so that the comparison with "planks" below compares the text and
        // not two pointers.
        const std::string slot = c.matSlot;
        EXPECT_EQ(mat->object().activeSelf(), !slot.empty()) << at;
        // The planks have their own pointer in the fixture and are checked for their three bricks
        // too. Lessons 3, 9 and 14 all use this one exercise.
        if (slot == "planks") {
            EXPECT_EQ(mat->trainingMethod.get(), planks) << at;
            EXPECT_EQ(planks->brickCount, 3) << at;
        } else if (!slot.empty()) {
            EXPECT_EQ(mat->trainingMethod.get(), slots[slot]) << at;
            EXPECT_TRUE(slots[slot]->object().activeSelf()) << at;
        }
        EXPECT_EQ(master->masterMode, c.master) << at;
        EXPECT_EQ(master->interactive->ALabel, c.nextLesson ? "Next Lesson" : "") << at;
        EXPECT_EQ(master->interactive->BLabel, c.leave ? "Leave" : "") << at;
        EXPECT_EQ(master->loadedTrainingMode, static_cast<Mode>(c.lesson)) << at;
    }
    // Both plank lessons use the same exercise object, so the colour has to be set on each load.
    // Otherwise the metal of one lesson would stay for the next.
    Lesson(Mode::BREAKING_PLANKS_2);
    EXPECT_EQ(planks->brickColor, BreakBricksTraining::BRICK_COLOR);
    Lesson(Mode::BREAKING_METAL_PLANKS);
    EXPECT_EQ(planks->brickColor, BreakBricksTraining::METAL_COLOR);
    EXPECT_TRUE(master->gutBlenderMaster->activeSelf());
    EXPECT_FALSE(master->gutBlenderMasterSnow->activeSelf());
}

TEST_F(GymTest, TheBagTakesFourFifthsOfTheLessonsTargetPowerAtFullHealthAndTheBoulderAllOfIt) {
    RunFrames(1);
    player->gymMeta.targetPowerLevelMax = engine::Decimal(25);
    // A nearly empty bag, so that the refill on loading shows. With a target of 25 the bag gets 25
    // x 4/5 = 20, as its power and as its base power.
    bag->health = 3;
    Lesson(Mode::BOXING_BAG_2);
    EXPECT_EQ(bag->powerLevel, engine::Decimal(20));
    EXPECT_EQ(bag->basePowerLevel, engine::Decimal(20));
    EXPECT_EQ(bag->health, bag->maxHealth);
    Lesson(Mode::PUNCHING_BOULDERS);
    EXPECT_EQ(boulder->powerLevel, engine::Decimal(25));
    EXPECT_EQ(boulder->basePowerLevel, engine::Decimal(25));
}

TEST_F(GymTest, NextLessonIsOfferedOnlyForAPassedLessonAndGoldAtTheCost) {
    RunFrames(1);
    Lesson(Mode::RUBBER_BALL);
    // One below the cost of 50. At this point the lesson is not passed either, and the two
    // conditions are then met one at a time.
    player->gold = 49;
    master->OnZoneUpdate(true);
    EXPECT_FALSE(master->IsUpgradeEnabled()) << "not passed";
    player->trainingModePassed = true;
    master->OnZoneUpdate(true);
    EXPECT_FALSE(master->interactive->AEnabled) << "one gold short";
    player->gold = 50;
    EXPECT_FALSE(master->interactive->AEnabled) << "only the next zone update looks again";
    master->OnZoneUpdate(true);
    EXPECT_TRUE(master->interactive->AEnabled);
    // Gold and the pass still stand, but the player's lesson now differs from the one the gym was
    // loaded for. That alone must close the offer.
    player->trainingMode = Mode::IGNITE_KI;
    EXPECT_FALSE(master->IsUpgradeEnabled()) << "the gym is not rebuilt for the server's new lesson yet";
}

TEST_F(GymTest, LessonSixOffersTheNextLessonOnceItIsPassed) {
    RunFrames(1);
    Lesson(Mode::POWERING_UP);
    EXPECT_EQ(master->interactive->ALabel, "");
    // The pass is set after the lesson was loaded, so UpdateState has to work out the label again.
    player->trainingModePassed = true;
    master->UpdateState();
    EXPECT_EQ(master->interactive->ALabel, "Next Lesson");
}

TEST_F(GymTest, TheUnderwaterLessonMovesTheMastersAreaAndEveryOtherPutsItBack) {
    auto* box = masterObject->AddComponent<engine::BoxCollider2D>();
    // Set before the first frame and not zero, so that a reset to (0, 0) could not be mistaken for
    // the original offset.
    box->offset = {1, 2};
    master->interactiveCollider = box;
    RunFrames(1);
    Lesson(Mode::UNDERWATER_1);
    EXPECT_EQ(box->offset.x, 22);
    EXPECT_EQ(box->offset.y, -26);
    Lesson(Mode::NAPPING);
    EXPECT_EQ(box->offset.x, 1);
    EXPECT_EQ(box->offset.y, 2);
}

TEST_F(GymTest, OnHisNapOrAfterThePassedKiLessonTheMasterIsAway) {
    RunFrames(1);
    const engine::Vec3 home = master->originalPosition;
    // An x of 0 is where the master stands when he is away. The standard state must bring him back
    // to the x noted in originalPosition.
    master->LoadSenseiState(SenseiState::NECROMANCER_NAP);
    EXPECT_EQ(master->transform().position().x, 0);
    master->LoadSenseiState(SenseiState::STANDARD);
    EXPECT_EQ(master->transform().position().x, home.x);
    Lesson(Mode::COMPRESS_KI_1);
    EXPECT_EQ(master->transform().position().x, home.x) << "not passed yet";
    // The pass is what sends him away here: the same lesson left him at home two lines earlier.
    player->trainingModePassed = true;
    master->UpdateState();
    EXPECT_EQ(master->transform().position().x, 0);
}

TEST_F(GymTest, EachLevelGainedInTheGymIsReportedOnce) {
    RunFrames(1);
    // Two visits without a gain. They must leave no event behind, neither at the exit nor in the
    // frames after it.
    for (int visit = 0; visit < 2; ++visit) {
        master->OnEnterGym();
        master->OnExitGym();
    }
    RunFrames(2);
    EXPECT_TRUE(EventsNamed("Level_Up").empty()) << "no level gained";
    master->OnEnterGym();
    // Both levels fall within one visit and must arrive as a single event with LevelsGained 2, not
    // as two events.
    player->level += 2;
    master->OnExitGym();
    master->FlushLevelUpsEvent();
    RunFrames(2);
    const auto events = EventsNamed("Level_Up");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["LevelsGained"], 2);
}

// ----- speech -----

TEST_F(GymTest, ASecondReactionWithinTwentySecondsSaysNothingAndMovesNoIndex) {
    RunFrames(1);
    player->level = 1;
    master->TrainingSuccess();
    RunFrames(2);
    ASSERT_EQ(master->said, (std::vector<std::string>{"one a"}));
    // Half of the twenty seconds. The second success is dropped entirely: the index stays at 1, so
    // "one b" is still the next line and is not lost.
    RunSeconds(10);
    master->TrainingSuccess();
    RunFrames(2);
    EXPECT_EQ(master->said.size(), 1u);
    EXPECT_EQ(master->specificSuccessIndex, 1);
}

TEST_F(GymTest, TheLessonsOwnLinesAreUsedUpThenTheGenericOnesCycle) {
    RunFrames(1);
    // The reactions are 21 seconds apart, just past the pause. Two use up the lesson's own lines,
    // two take "good" and "fine", and the fifth starts the generic list again with "good".
    for (int i = 0; i < 5; ++i) {
        master->TrainingSuccess();
        RunSeconds(21);
    }
    EXPECT_EQ(master->said, (std::vector<std::string>{"one a", "one b", "good", "fine", "good"}));
    EXPECT_EQ(master->specificSuccessIndex, 2) << "the used-up list stays used up";
}

TEST_F(GymTest, RestartingTheGenericFailureLinesIsAFeatOnlyForTheMasterHimself) {
    RunFrames(1);
    std::vector<Achievement> earned;
    AchievementEvents::onEarned.Add([&](Achievement a) { earned.push_back(a); });
    // Plenty of power, so that the failures draw on the failure lines and not on the request to
    // power up.
    player->powerLevel = engine::Decimal(1000);
    // There are three failure lines. The fourth failure goes back to "fail a", and this restart is
    // what earns the feat.
    for (int i = 0; i < 4; ++i) {
        master->TrainingFail();
        RunSeconds(21);
    }
    EXPECT_EQ(master->said, (std::vector<std::string>{"fail a", "fail b", "fail c", "fail a"}));
    EXPECT_EQ(earned, (std::vector<Achievement>{Achievement::FAILURE}));
    // One past the last line, so the next failure restarts the list again. Under another master
    // that must earn nothing.
    master->genericFailureIndex = 3;
    master->SwapMasterMode(MasterMode::WAVE);
    master->TrainingFail();
    EXPECT_EQ(earned.size(), 1u);
}

TEST_F(GymTest, AFailureBelowNinetyFivePercentOfTheReachablePowerAsksForFullPower) {
    RunFrames(1);
    player->basePowerLevel = engine::Decimal(100);
    // The limit is strict: 94 of 100 is below 95 percent and asks for power, while exactly 95 gets
    // an ordinary failure line.
    player->powerLevel = engine::Decimal(94);
    master->TrainingFail();
    RunFrames(2);
    EXPECT_EQ(master->said, (std::vector<std::string>{"power up"}));
    // Only two frames lie between the failures. After CancelTalking the twenty second pause does
    // not hold back the second one.
    master->CancelTalking();
    master->said.clear();
    player->powerLevel = engine::Decimal(95);
    master->TrainingFail();
    RunFrames(2);
    EXPECT_EQ(master->said, (std::vector<std::string>{"fail a"}));
}

TEST_F(GymTest, AReactionWhileTheMasterIsOffScreenWaitsUntilHeIsSeen) {
    RunFrames(1);
    // Off screen the success is kept in delayedSpeech and not spoken. It is said and cleared
    // within a few frames of the master being seen.
    master->rendered = false;
    master->TrainingSuccess();
    RunSeconds(2);
    EXPECT_TRUE(master->said.empty());
    EXPECT_EQ(master->delayedSpeech, GymSensei::DelayedSpeech::SUCCESS);
    master->rendered = true;
    RunFrames(3);
    EXPECT_EQ(master->said, (std::vector<std::string>{"one a"}));
    EXPECT_EQ(master->delayedSpeech, GymSensei::DelayedSpeech::NONE);
    // Longer than the pause between reactions, so a second replay would have had its chance to be
    // heard.
    RunSeconds(21);
    EXPECT_EQ(master->said.size(), 1u) << "replayed once";
}

TEST_F(GymTest, TheWelcomeLinesAreSpokenInKeyOrder) {
    // Keys are ordered as text, not by number: "2_WELCOME_10" comes before "2_WELCOME_2" because
    // '1' sorts before '2'. The tenth line is therefore spoken second.
    WithTexts(Entry("2_WELCOME_1", "first") + Entry("2_WELCOME_10", "tenth") + Entry("2_WELCOME_2", "second"));
    RunFrames(1);
    Lesson(Mode::RUBBER_BALL);
    const engine::RoutineHandle h = master->StartRoutine(master->GiveTrainingWelcomeSpeech());
    RunUntilDone(h, 120);
    EXPECT_EQ(master->said, (std::vector<std::string>{"first", "tenth", "second"}));
    EXPECT_GT(master->welcomeSpeechEndedAt, 0);
}

TEST_F(GymTest, TheExhaustionWarningComesOnceThirtySecondsAfterTheWelcome) {
    RunFrames(1);
    // Stands in for a finished welcome speech. The checks fall 29 and 31 seconds later, one on
    // either side of the thirty second limit.
    master->welcomeSpeechEndedAt = Now();
    RunSeconds(29);
    player->stamina = 9;
    RunFrames(2);
    EXPECT_TRUE(master->said.empty()) << "too soon after the welcome";
    RunSeconds(2);
    // Set again right before the frames that check it, since the seconds in between may have
    // restored some stamina.
    player->stamina = 9;
    RunFrames(2);
    ASSERT_FALSE(master->said.empty());
    EXPECT_EQ(master->said.front(), "tired a");
    // Waits out any pause between speeches, so that only the once per run rule can keep the
    // warning from coming again.
    RunSeconds(60);
    master->CancelTalking();
    player->stamina = 9;
    RunFrames(5);
    EXPECT_EQ(std::count(master->said.begin(), master->said.end(), "tired a"), 1) << "once per run";
}

TEST_F(GymTest, AGreetingOnEnteringForALessonAlreadyBegun) {
    RunFrames(1);
    player->level = 3;
    master->OnEnterGym();
    // The greeting is delayed: nothing after one second, spoken by the end of the second one.
    RunSeconds(1);
    EXPECT_TRUE(master->said.empty());
    RunSeconds(1);
    EXPECT_EQ(master->said, (std::vector<std::string>{"hello"}));
    EXPECT_TRUE(progressPanel->activeSelf());
}

}  // namespace
