// The gym hall as the game builds it: the masters who stand in for the gym master in later
// lessons, each with a body that takes his pose; the master in sight from every exercise; the
// trough and the weight; the vomiting gag; the trainers' walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Animation.h"
#include "fighters/Paperdoll.h"
#include "fighters/Player.h"
#include "shell/Interactive.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "shell/WorldLayout.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "training/GymSensei.h"
#include "training/RhythmExercises.h"
#include "world/HallSensei.h"

namespace {

using Mode = TrainingMethod::Mode;

// Puts the gym hall through its lessons and looks at who stands there, where, and what is seen and
// heard. The constructor opens the hall and keeps the hall and its master for the tests. Lesson
// picks a training mode and lets the master arrange the hall for it, PlayerAt moves the player and
// camera together, and Warnings searches the log for complaints such as a missing pose or sound.
// One hall lives through a whole test, so lessons set in turn also show that each clears away what
// the last one put out.
class GymHallScene : public testsupport::BuiltSceneTest {
protected:
    GymHallScene() {
        RunFrames(1);
        HandToTheWorld();
        hall = scene.FindObject("Gym hall");
        // The hall is switched on and given a frame before the master's instance is read, so a
        // master who registers when his hall wakes is found.
        if (hall) hall->SetActive(true);
        RunFrames(1);
        master = GymSensei::instance;
    }

    void Lesson(Mode mode) {
        // UpdateState takes no mode, so the player must carry the new one before it is called.
        Player::instance->trainingMode = mode;
        master->UpdateState();
        RunFrames(2);
    }

    // The player at x of the gym hall, the camera on him as its follower keeps it.
    void PlayerAt(float x) {
        // The x is measured from the hall's origin, not the world's: with the hall at 1000, an x
        // of 50 puts player and camera at 1050. The camera takes the hall's height and keeps its
        // own depth.
        const engine::Vec3 origin = hall->transform().position();
        Player::instance->transform().SetPosition(origin + engine::Vec3{x, 0, 0});
        engine::Camera* camera = engine::Camera::main();
        const engine::Vec3 at = camera->transform().position();
        camera->transform().SetPosition({origin.x + x, origin.y, at.z});
    }

    int Warnings(const std::string& part) const {
        int n = 0;
        // Counts matching lines, each once however often the text occurs in it. The log is not
        // cleared, so lines written before the current step count as well.
        for (const auto& line : log.Lines()) n += line.text.find(part) != std::string::npos;
        return n;
    }

    engine::Object* hall = nullptr;
    GymSensei* master = nullptr;
};

TEST_F(GymHallScene, EveryStandInMasterHasABodyShownInHisLessonsAndTakesHisPose) {
    ASSERT_NE(master, nullptr);
    const struct {
        Mode lesson;
        // A pointer to member, so each row can name a figure before any master is at hand. Several
        // figures appear twice with different poses, which shows that the pose follows the lesson
        // and not the figure.
        engine::Ref<engine::Object> GymSensei::*figure;
        std::string pose;  // empty: none asked
    } rows[] = {
        {Mode::SLAPPING_WATER, &GymSensei::waveFistMaster, ""},
        {Mode::UNDERWATER_1, &GymSensei::waveFistMaster, Animation::SITTING_IN_THRONE},
        {Mode::BREAKING_METAL_PLANKS, &GymSensei::gutBlenderMaster, ""},
        {Mode::PUNCHING_BOULDERS, &GymSensei::gutBlenderMasterSnow, Animation::IDLE},
        {Mode::NAPPING, &GymSensei::thousandFangMaster, ""},
        {Mode::PICKING_TOMATOES, &GymSensei::thousandFangMaster, Animation::CRY},
        {Mode::BALANCING_2, &GymSensei::shadowKickMaster, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(TrainingMethod::ModeName(row.lesson));
        Lesson(row.lesson);
        engine::Object* figure = (master->*row.figure).get();
        ASSERT_NE(figure, nullptr);
        EXPECT_TRUE(figure->activeInHierarchy()) << "he stands there";
        EXPECT_FALSE(master->sprite->enabled()) << "in the gym master's place";
        auto* body = figure->GetComponent<Paperdoll>();
        ASSERT_NE(body, nullptr);
        int drawn = 0;
        // Only parts that have a picture are counted, as a renderer without a sprite draws
        // nothing.
        for (auto* part : figure->GetComponentsInChildren<engine::SpriteRenderer>()) drawn += part->sprite != nullptr;
        EXPECT_GE(drawn, 3) << "skin, outfit and hair";
        if (!row.pose.empty()) {
            auto* animator = figure->transform().Find("Sprite")->object().GetComponent<engine::Animator>();
            // The pose is checked in two places: the animator on the Sprite child must be playing
            // it, and the body must hold it as the animation it intends.
            EXPECT_EQ(animator->currentState(), row.pose);
            EXPECT_EQ(body->intendedAnimation, row.pose) << "the whole body";
        }
    }
    // Checked once after all rows, so a pose asked of any figure that lacks it fails the test.
    EXPECT_EQ(Warnings("has no state"), 0);
}

// He stands right of the exercises, facing the player who trains to his left: only the view's
// left edge hides him, so from the mat, the bag and the trough he is in sight, and from the
// arrival the welcome reaches the player.
TEST_F(GymHallScene, TheMasterIsInSightFromEveryExerciseAndHisZoneIsHisOwn) {
    namespace gym = world_layout::gym_hall;
    for (float x : {gym::ARRIVAL_X, gym::SPOT_X, gym::BAG_X, gym::TROUGH_X, gym::EXIT_X}) {
        PlayerAt(x);
        // No frame runs after the move, so the answer must come from where the camera stands now.
        EXPECT_TRUE(master->IsRendered()) << "from x " << x;
    }
    EXPECT_LT(std::fabs(master->transform().position().x - (hall->transform().position().x + gym::ARRIVAL_X)), 150);

    struct Zone {
        std::string name;
        float left, right;
    };
    std::vector<Zone> zones;
    // Passing true takes in switched-off options as well, so zones that are not in use at the
    // moment are held to the same rule.
    for (Interactive* options : hall->GetComponentsInChildren<Interactive>(true)) {
        const auto* box = options->GetComponent<engine::BoxCollider2D>();
        ASSERT_NE(box, nullptr) << options->object().name();
        // A zone's middle is the object's x plus the box's offset. An object at 100 with an offset
        // of 10 and a width of 40 covers 90 to 130.
        const float x = options->transform().position().x + box->offset.x;
        zones.push_back({options->object().name(), x - box->size.x / 2, x + box->size.x / 2});
    }
    ASSERT_GE(zones.size(), 4u) << "master, spot, trough, exit";
    // Sorted by left edge, neighbours are enough to compare: if each zone ends before the next
    // begins, no two zones further apart can overlap. Zones that just touch are allowed.
    std::sort(zones.begin(), zones.end(), [](const Zone& a, const Zone& b) { return a.left < b.left; });
    for (std::size_t i = 1; i < zones.size(); ++i) {
        EXPECT_LE(zones[i - 1].right, zones[i].left) << zones[i - 1].name << " overlaps " << zones[i].name;
    }
}

TEST_F(GymHallScene, TheTroughDocksTheFighterAtHisOwnHeight) {
    Lesson(Mode::SLAPPING_WATER);
    auto* slapping = master->slappingWaterTraining.get();
    auto* water = dynamic_cast<SlappingWaterTraining*>(slapping);
    ASSERT_NE(water, nullptr);
    // Five units off the trough, so the docking has a real distance to close in x while y must
    // stay exactly as it was.
    PlayerAt(world_layout::gym_hall::TROUGH_X - 5);
    const engine::Vec3 before = Player::instance->transform().position();
    water->PreTraining();
    const engine::Vec3 docked = Player::instance->transform().position();
    EXPECT_EQ(docked.x, water->waterTrough->transform().position().x);
    EXPECT_EQ(docked.y, before.y) << "he does not sink into the floor";
    // Leaving the trough must not shift his height either, or repeated lessons would slowly move
    // him off the floor.
    water->Reset();
    EXPECT_EQ(Player::instance->transform().position().y, before.y);
}

TEST_F(GymHallScene, TheWeightLeavesTheHallWithItsLesson) {
    const auto weights = [&] {
        int shown = 0;
        for (auto* r : hall->GetComponentsInChildren<engine::SpriteRenderer>()) {
            // Each comparison adds one or nothing. Both names are counted together, so a total of
            // 1 also rules out a lifted weight showing while another still rests on the stand.
            shown += r->object().name() == "Weight on its stand" || r->object().name() == "Lifted weight";
        }
        return shown;
    };
    Lesson(Mode::WEIGHT_LIFTING_1);
    EXPECT_EQ(weights(), 1) << "on its stand by the mat";
    // Weight lifting comes up again third, so the weight must return after two lessons without it
    // and then leave once more.
    for (Mode next : {Mode::BOXING_BAG_1, Mode::SLAPPING_WATER, Mode::WEIGHT_LIFTING_1, Mode::BALANCING_1}) {
        Lesson(next);
        EXPECT_EQ(weights(), next == Mode::WEIGHT_LIFTING_1 ? 1 : 0) << TrainingMethod::ModeName(next);
    }
}

// The master's vomiting gag: a spray at his mouth, a puddle with its picture on the floor and its
// sound, all from the gym's place; the puddle goes after three minutes.
TEST_F(GymHallScene, TheMastersVomitSpraysLeavesAPuddleAndIsHeard) {
    Lesson(Mode::BOXING_BAG_1);
    engine::AudioSource* voice = master->GetComponent<engine::AudioSource>();
    ASSERT_NE(voice, nullptr);
    master->Vomit();
    RunFrames(1);
    engine::Object* puke = scene.FindObject("Puke");
    ASSERT_NE(puke, nullptr);
    EXPECT_TRUE(puke->GetComponent<engine::ParticleSystem>()->isPlaying());
    engine::Object* puddle = scene.FindObject("PukePuddle");
    ASSERT_NE(puddle, nullptr);
    ASSERT_TRUE(puddle->GetComponent<engine::SpriteRenderer>()->sprite);
    EXPECT_LT(puddle->transform().position().y, master->transform().position().y) << "on the floor";
    EXPECT_TRUE(voice->isPlaying());
    // Five seconds outlast the spray but fall far short of the puddle's three minutes, so one must
    // be gone and the other still there.
    RunSeconds(5);
    EXPECT_EQ(scene.FindObject("Puke"), nullptr) << "the spray is over";
    EXPECT_NE(scene.FindObject("PukePuddle"), nullptr);
    EXPECT_EQ(Warnings("without a clip"), 0);
}

// A trainer's walk steps through the walking frames of the trainers' sheet and is heard: the
// stick and the dragged foot once a cycle, never a play without its clip.
TEST_F(GymHallScene, ATrainersWalkStepsThroughItsFramesWithItsStickAndFoot) {
    // The walking frames are looked up by index in this list further down, so its size is checked
    // first.
    ASSERT_GE(Prefabs::instance->senseiSprites.size(), 10u);
    scene.FindObject("Hub")->SetActive(true);
    RunFrames(1);
    HallSensei* sensei = HallSensei::instance;
    ASSERT_NE(sensei, nullptr);
    sensei->object().SetActive(true);
    RunFrames(1);
    std::vector<std::string> frames;
    int sounds = 0;
    const float from = sensei->transform().position().x;
    sensei->WalkTo(from + 90);
    auto* source = sensei->GetComponent<engine::AudioSource>();
    // The limit on frames keeps a walk that never ends from hanging the test. It fails on the
    // isWalking check below instead.
    for (int i = 0; i < 6000 && sensei->isWalking; ++i) {
        RunFrames(1);
        const std::string shown = sensei->sprite->sprite->name;
        // A picture is noted only when it changes, so one held for many frames is listed once: A,
        // A, B, A becomes A, B, A.
        if (frames.empty() || frames.back() != shown) frames.push_back(shown);
        // Keeps the highest number of sounds heard at once, since a short step sound may have
        // ended by the time the walk does.
        sounds = std::max(sounds, static_cast<int>(source->Sounding().size()));
    }
    EXPECT_FALSE(sensei->isWalking);
    EXPECT_NEAR(sensei->transform().position().x, from + 90, 1.5f);
    std::vector<std::string> walk;
    // Both ends of the range belong to the walk. Every one of its frames must have been seen at
    // some point, but their order is not checked.
    for (int f = Sensei::FIRST_WALK_FRAME; f <= Sensei::LAST_WALK_FRAME; ++f) {
        walk.push_back(Prefabs::instance->senseiSprites[static_cast<std::size_t>(f)]->name);
    }
    for (const std::string& frame : walk) {
        EXPECT_NE(std::find(frames.begin(), frames.end(), frame), frames.end()) << frame << " is shown";
    }
    EXPECT_GT(sounds, 0) << "his stick and foot are heard";
    EXPECT_EQ(Warnings("without a clip"), 0);
}

TEST_F(GymHallScene, TheMasterTalksInTheTallBubbleAndAtTheBeachInTheOrdinaryOne) {
    Lesson(Mode::BOXING_BAG_1);
    Speak* tall = master->CreateSpeak(true);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->object().name(), "Tall speech bubble");
    // Removed before the second request, so the bubble made at the beach cannot be the first one
    // handed back.
    scene.Destroy(&tall->object());
    Lesson(Mode::UNDERWATER_1);
    // The same call with the same argument as before, so the lesson alone decides which bubble he
    // gets.
    Speak* plain = master->CreateSpeak(true);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->object().name(), "Speech bubble");
}

}  // namespace
