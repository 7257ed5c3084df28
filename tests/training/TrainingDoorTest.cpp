/*
 * Takes one gym door through sensei states, lesson choices, arrivals and departures, and reads the
 * outcome from the door, the camera, the player's recorded controls and the achievement event. The
 * fixture builds the door with its anchors and area gyms, and the tests then call the door's
 * methods directly. OnMovedToGym applies what the player's trainingMode asks for and OnLeftGym
 * takes it back, so a test sets trainingMode first and pairs the two calls. isPlayerInTrainingRoom
 * and doOnNextExit are static, so they are shared beyond the door a test builds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Audio.h"
#include "engine/SpriteRenderer.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "shell/AchievementEvents.h"
#include "tests/training/TrainingFixture.h"
#include "training/GymSensei.h"
#include "training/TrainingDoor.h"

namespace {

using Lesson = TrainingMode;

class TrainingDoorTest : public trainingtest::TrainingTest {
protected:
    // The tests read door->renderer and door->interactive, which are not assigned here, so the
    // sprite renderer and the Interactive have to sit on the door's own object; they are added
    // before the door.
    TrainingDoorTest() {
        engine::Object* o = Make("Gym door");
        o->AddComponent<engine::SpriteRenderer>();
        sound = o->AddComponent<engine::AudioSource>();
        sound->clip = engine::MakeAudioClip("door", 5);
        o->AddComponent<Interactive>();
        door = o->AddComponent<TrainingDoor>();
        door->openSprite = engine::MakeSprite("open");
        door->closedSprite = engine::MakeSprite("closed");
        door->gymAnchor = Make("Gym hall");
        door->beachTrainingAnchor = Make("Beach anchor");
        door->snowTrainingAnchor = Make("Snow anchor");
        door->tomatoFieldsAnchor = Make("Fields anchor");
        door->caveAnchor = Make("Cave anchor");
        // The area gyms start switched off, so activeSelf() turning true later shows that the
        // arrival did it.
        for (auto* gym : {&door->beachGym, &door->snowGym, &door->tomatoFieldsGym, &door->caveGym}) {
            *gym = Make("Area gym");
            (*gym)->SetActive(false);
        }
        door->litUpTrainingSign = Make("Sign");
        // The handler holds this fixture, and onEarned outlives it. The id is kept so that the
        // destructor can remove the handler; one left behind would write into a destroyed vector.
        earned = AchievementEvents::onEarned.Add([this](Achievement a) { achievements.push_back(a); });
    }
    ~TrainingDoorTest() override { AchievementEvents::onEarned.Remove(earned); }

    void SetUp() override {
        TrainingTest::SetUp();
        RunFrames(1);
    }

    engine::AudioSource* sound = nullptr;
    TrainingDoor* door = nullptr;
    std::vector<Achievement> achievements;
    engine::Event<Achievement>::Id earned = 0;
};

TEST_F(TrainingDoorTest, TheDoorIsShutUntilTheSenseiWaitsInTheGymAndPlaysItsSoundWhenItOpensForHim) {
    const struct {
        SenseiState state;
        bool open;
    } cases[] = {
        {SenseiState::NOT_MET, false},
        {SenseiState::WAITING_IN_HALL, false},
        {SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR, false},
        {SenseiState::WAITING_IN_GYM, true},
        {SenseiState::STANDARD, true},
        {SenseiState::NECROMANCER_NAP, true},
        {SenseiState::NECROMANCER_DEFEATED, true},
    };
    // The same door goes through the states in turn, so a state must also correct what the one
    // before it left: WAITING_IN_GYM has to swap the closed sprite for the open one.
    for (const auto& c : cases) {
        door->LoadSenseiState(c.state);
        EXPECT_EQ(door->isOpen, c.open) << static_cast<int>(c.state);
        EXPECT_EQ(door->interactive->AEnabled, c.open);
        EXPECT_EQ(door->renderer->sprite, c.open ? door->openSprite : door->closedSprite);
    }

    // Opening alone does not earn the sound: the second row goes from shut to open in silence,
    // because the sensei is not newly waiting in the gym.
    const struct {
        SenseiState from, to;
        bool sound;
    } openings[] = {
        {SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR, SenseiState::WAITING_IN_GYM, true},
        {SenseiState::WAITING_IN_HALL, SenseiState::STANDARD, false},
        {SenseiState::WAITING_IN_GYM, SenseiState::WAITING_IN_GYM, false},  // already open
    };
    for (const auto& o : openings) {
        door->LoadSenseiState(o.from);
        // Loading the starting state may already have set the sound off, so it is silenced before
        // the step that counts.
        sound->Stop();
        door->LoadSenseiState(o.to);
        EXPECT_EQ(sound->isPlaying(), o.sound) << static_cast<int>(o.to);
    }
}

TEST_F(TrainingDoorTest, TheDoorLeadsToTheLessonsAreaGymOrTheGymHall) {
    // Lessons 14 and 18 lie between area lessons yet lead to the hall, so a plain range of numbers
    // cannot pick the anchor.
    const struct {
        int lesson;
        engine::Object* anchor;
    } cases[] = {
        {1, door->gymAnchor.get()},           {12, door->gymAnchor.get()},
        {13, door->beachTrainingAnchor.get()}, {14, door->gymAnchor.get()},
        {15, door->snowTrainingAnchor.get()},  {17, door->tomatoFieldsAnchor.get()},
        {18, door->gymAnchor.get()},          {19, door->caveAnchor.get()},
    };
    for (const auto& c : cases) {
        controlsPlayer->trainingMode = static_cast<Lesson>(c.lesson);
        door->UpdateState();
        EXPECT_EQ(door->transportTo.get(), c.anchor) << c.lesson;
    }
}

TEST_F(TrainingDoorTest, TheCameraShiftIsTakenBackExactlyOnLeavingAndTheAreaFeatComesTenSecondsAfterArrival) {
    const struct {
        Lesson lesson;
        engine::Vec3 shift;
        Achievement feat;
        engine::Object* gym;
    } cases[] = {
        {Lesson::UNDERWATER_1, TrainingDoor::UNDERWATER_PARALLAX_OFFSET, Achievement::TRAIN_UNDER_WATER,
         door->beachGym.get()},
        {Lesson::PUNCHING_BOULDERS, TrainingDoor::SNOW_GYM_PARALLAX_OFFSET, Achievement::TRAIN_IN_SNOW,
         door->snowGym.get()},
        {Lesson::SHADOW_TRAINING, TrainingDoor::CAVE_GYM_PARALLAX_OFFSET, Achievement::TRAIN_IN_SHADOWS,
         door->caveGym.get()},
    };
    for (const auto& c : cases) {
        achievements.clear();
        controlsPlayer->trainingMode = c.lesson;
        // Home is read again before each arrival, because the shift is added to wherever the
        // camera stands.
        const engine::Vec3 home = cameraObject->transform().position();
        door->OnMovedToGym();
        EXPECT_TRUE(TrainingDoor::isPlayerInTrainingRoom);
        EXPECT_TRUE(c.gym->activeSelf());
        EXPECT_EQ(cameraObject->transform().position(), home + c.shift);
        RunSeconds(5);
        door->OnLeftGym();
        EXPECT_FALSE(TrainingDoor::isPlayerInTrainingRoom);
        EXPECT_FALSE(c.gym->activeSelf());
        EXPECT_EQ(cameraObject->transform().position(), home);
        // The door remembers the shift it applied and must be back at zero here, or the next
        // lesson's shift would start from a remainder.
        EXPECT_EQ(door->currentlyAppliedParallaxOffset, (engine::Vec3{}));
        EXPECT_TRUE(achievements.empty());
        // Five seconds inside and 5.1 after leaving make 10.1 since arrival: the wait for the feat
        // runs on after the player has left.
        RunSeconds(5.1);
        EXPECT_EQ(achievements, (std::vector<Achievement>{c.feat}));
    }
}

TEST_F(TrainingDoorTest, TheGymHallShiftsNothingAndTheNextExitsActionRunsOnce) {
    controlsPlayer->trainingMode = Lesson::BOXING_BAG_1;
    const engine::Vec3 home = cameraObject->transform().position();
    int runs = 0;
    // The action refers to a local variable, so it must be used up before the test returns. Two
    // round trips follow, and the count of 1 shows that the second exit did not run it again.
    TrainingDoor::doOnNextExit = [&runs] { ++runs; };
    for (int i = 0; i < 2; ++i) {
        door->OnMovedToGym();
        EXPECT_EQ(cameraObject->transform().position(), home);
        door->OnLeftGym();
    }
    EXPECT_EQ(runs, 1);
    // Eleven seconds is past the ten an area feat takes, so an empty list means that the hall
    // gives none.
    RunSeconds(11);
    EXPECT_TRUE(achievements.empty());

    auto* recorder = dynamic_cast<platform::AnalyticsRecorder*>(&platform::Analytics::Default());
    ASSERT_NE(recorder, nullptr);
    for (const char* name : {"EnterGym", "ExitGym"}) {
        const auto events = recorder->Named(name);
        // The size is asserted, not just expected, because events[0] is read next. The two events
        // come from the two round trips.
        ASSERT_EQ(events.size(), 2u) << name;
        // The lesson is reported first among the parameters, as the text of its number and not as
        // its name.
        const platform::AnalyticsParameter lesson{"TrainingMode", std::string("1")};
        EXPECT_EQ(events[0].parameters.front(), lesson) << name;
    }
}

TEST_F(TrainingDoorTest, TheTomatoFieldsTakeTheControlsAndGiveThemBack) {
    controlsPlayer->trainingMode = Lesson::PICKING_TOMATOES;
    door->OnMovedToGym();
    EXPECT_FALSE(playerCollider->enabled());
    EXPECT_FALSE(game->controllerDpad->activeSelf());
    EXPECT_TRUE(game->socialButton->activeSelf());
    // Several frames pass so that a door handing out the controls anew on each frame would show up
    // as extra entries in the list.
    RunFrames(3);
    EXPECT_EQ(controlsPlayer->controls, (std::vector<std::string>{"first person"}));
    EXPECT_FALSE(follower->enabled()) << "the view stands still over the field";
    door->OnLeftGym();
    EXPECT_TRUE(playerCollider->enabled());
    EXPECT_TRUE(game->controllerDpad->activeSelf());
    // Back in the hall he walks and fights, and the camera follows him again.
    EXPECT_EQ(controlsPlayer->controls, (std::vector<std::string>{"first person", "combat"}));
    EXPECT_TRUE(follower->enabled());
}

TEST_F(TrainingDoorTest, ArrivalWithALevelGainedInTheLessonOpensNoEarlyFinishWindow) {
    // The master the gym keeps: his window is the one the lesson's finish reads.
    auto* master = Make("Gym master")->AddComponent<GymSensei>();
    RunFrames(1);
    ASSERT_EQ(GymSensei::instance, master);
    ASSERT_EQ(master->earlyFinishTime, 0);
    // Level 5 against a start at level 4 means that a level was gained, so arrival leaves
    // earlyFinishTime at 0. With both at 5, the second arrival sets it.
    controlsPlayer->level = 5;
    controlsPlayer->startedTrainingAtLevel = 4;
    door->OnMovedToGym();
    EXPECT_EQ(master->earlyFinishTime, 0);
    door->OnLeftGym();
    controlsPlayer->startedTrainingAtLevel = 5;
    door->OnMovedToGym();
    // The time is taken from the real-time clock, not the scene's. The tolerance covers the moment
    // between the door's reading of it and this one.
    EXPECT_NEAR(master->earlyFinishTime, engine::Time::realtimeSinceStartup() + 18, 0.01);
}

}  // namespace
