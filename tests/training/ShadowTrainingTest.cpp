// The shadow exercise of the cave: pulling shadows by touch, by holding A, by the pull stone and by
// the U, I and O keys; their states, merges, snaps and what they pay; how a session ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Input.h"
#include "engine/Physics2D.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Animation.h"
#include "fighters/Hair.h"
#include "shell/FlashAllSprites.h"
#include "shell/Shake.h"
#include "tests/training/GymFixture.h"
#include "training/ShadowTraining.h"

namespace trainingtest {
namespace {

using State = ShadowAspect::State;

// Builds five shadows, a pull stone and a stop button around the player, and leaves the session
// itself to Begin. The shadow counts are static members of ShadowAspect, so they speak for all
// five shadows together.
class ShadowTrainingTest : public GymTest {
protected:
    // The player sits at the origin; the shadows stand around him.
    static constexpr engine::Vec2 STARTS[] = {{-12, 0}, {-6, 6}, {6, 6}, {12, 0}, {0, 8}};
    // Its 2 by 2 box covers x 3 to 5 and y -7 to -5, clear of the shadows' boxes even when one is
    // pulled right in to the origin, so a touch here hits the stone alone.
    static constexpr engine::Vec2 STONE_AT{4, -6};

    ShadowTrainingTest() {
        master->rendered = false;  // his reaction is then kept, where the test can read it
        // With a tick of 1, pay can be worked out directly in ticks.
        player->gymMeta.expTick = 1;
        player->gymMeta.startingPowerLevelMax = engine::Decimal(0);
        player->gymMeta.targetPowerLevelMax = engine::Decimal(10);
        SetProgress(3);
        // Separate clips for merging and snapping let Sounds count the two events apart.
        prefabs->shadowKickSound = engine::MakeAudioClip("merge", 1);
        prefabs->waveFistSlapSound = engine::MakeAudioClip("snap", 1);
        PutPlayerAt({0, 0});

        const int ui = engine::LayerMask::NameToLayer(ShadowTraining::PULL_LAYER);
        engine::Object* trainingObject = Make("Shadow training");
        // The training object is shifted by the negated meditation spot, so that spot falls on the
        // world origin, where the player is expected and around which STARTS is laid out.
        trainingObject->transform().SetPosition(
            {-ShadowTraining::MEDITATION_SPOT.x, -ShadowTraining::MEDITATION_SPOT.y, 0});
        training = trainingObject->AddComponent<ShadowTraining>();
        for (int i = 0; i < 5; ++i) {
            engine::Object* o = Make("Shadow " + std::to_string(i + 1));
            o->transform().SetPosition({STARTS[i].x, STARTS[i].y, 0});
            o->SetLayer(ui);
            o->AddComponent<engine::BoxCollider2D>()->size = {2, 3};
            engine::Object* body = Make("Body", &o->transform());
            // The hair test relies on this 12: it expects the hair one step above, at 13.
            body->AddComponent<engine::SpriteRenderer>()->sortingOrder = 12;
            auto* shake = body->AddComponent<Shake>();
            shake->SetEnabled(false);
            auto* shadow = o->AddComponent<ShadowAspect>();
            shadow->shake = shake;
            shadow->breathHissSound = hiss;
            o->SetActive(false);
            // Both lists are filled in the same order, so shadows[i] is the training's shadow i
            // and begins at STARTS[i].
            shadows.push_back(shadow);
            training->shadowAspects.emplace_back(shadow);
        }
        engine::Object* stone = Make("Pull stone");
        stone->transform().SetPosition({STONE_AT.x, STONE_AT.y, 0});
        stone->SetLayer(ui);
        stone->AddComponent<engine::BoxCollider2D>()->size = {2, 2};
        training->centralPull = stone;
        stopButton = Make("Stop");
        training->stopButton = stopButton;
    }
    // Input is global state and some tests end with a key still held, so it is cleared before the
    // next test can see it.
    ~ShadowTrainingTest() override { engine::Input::Reset(); }

    // Turns a share of the way from 0 to 10 into power: 0.3 gives 3, and the default 3 gives 30,
    // well past the target. Both power values are set so that they agree.
    void SetProgress(double p) {
        player->basePowerLevel = engine::Decimal(p * 10);
        player->powerLevel = engine::Decimal(p * 10);
    }
    // Starts Train as a routine and lets one frame pass so that it gets going. The handle tells
    // later whether the session has ended. After a finished session, call Reset before beginning
    // again.
    void Begin() {
        CloseBuild();
        session = runner->Run(training->Train());
        RunFrames(1);
    }
    // Listed in the order of STARTS, so the expected vectors can be read shadow by shadow.
    std::vector<State> States() const {
        std::vector<State> s;
        for (auto* shadow : shadows) s.push_back(shadow->GetState());
        return s;
    }
    engine::Vec2 ScreenPointOf(engine::Vec3 world) const {
        const engine::Vec3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // Runs frames with the finger kept on the shadow, as a player drags it along.
    void Drag(int finger, ShadowAspect* shadow, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The point is worked out anew each frame because the shadow moves while it is pulled;
            // a fixed point would soon fall behind it.
            engine::Input::TouchMove(finger, ScreenPointOf(shadow->transform().position()));
            RunFrames(1);
        }
    }
    int Sounds(const engine::AudioClipPtr& clip) const { return controlsPlayer->CountOf(clip); }

    ShadowTraining* training = nullptr;
    std::vector<ShadowAspect*> shadows;
    engine::Object* stopButton = nullptr;
    // One clip shared by all shadows, so a sound can be recognised by comparing pointers. Member
    // initialisers run before the constructor body, so it exists when the shadows are given it.
    engine::AudioClipPtr hiss = engine::MakeAudioClip("hiss", 1);
    engine::RoutineHandle session;
};

TEST(ShadowAspectPay, AReleasedPullPaysOnlyWhenLongAndFarEnoughFromAFifthToNineTenthsOfATick) {
    struct Case {
        float f, r;
        const char* ticks;
    };
    // The figures fit a rate that climbs from 0.3 at a quarter of the way to 0.9 at the full way,
    // times the share of the time. At 0.625 the rate is 0.6, and 0.6 x 0.75 = 0.45. Both inputs
    // stop counting at 1, so 2 and 3 still give 0.9.
    const Case cases[] = {
        {0.25f, 1, "0"},    {1, 0.5f, "0"},        {0.2f, 0.9f, "0"},   // a quarter of the way, half the time: nothing
        {1, 1, "0.9"},      {2, 3, "0.9"},         {0.625f, 0.75f, "0.45"},
        {1, 0.51f, "0.459"}, {0.2501f, 0.5001f, "0.15"},
    };
    for (const Case& c : cases) {
        // The last case lies a hair above both thresholds and comes to about 0.15007, hence the
        // small tolerance.
        EXPECT_NEAR(ShadowAspect::ReleaseTicks(c.f, c.r).ToDouble(), engine::Decimal::Parse(c.ticks).ToDouble(), 2e-4)
            << c.f << ", " << c.r;
    }
}

TEST_F(ShadowTrainingTest, EachStateChangeKeepsTheCountsAndTheColoursAndAMergeStillsTheJitter) {
    Begin();
    ShadowAspect& s = *shadows[0];
    const engine::Color normal = s.normalColor.ToColor(), immune = s.immuneColor.ToColor();
    // The jitter is switched on and the sprite moved off centre by hand, so that the merge has
    // something to undo.
    s.shake->SetEnabled(true);
    s.sprite->transform().SetLocalPosition({0.3f, 0.2f, 0});
    struct Step {
        State to;
        int pulled, merged;
        engine::Color colour;
    };
    // Only one shadow changes, so the shared counts stay at 0 or 1. Leaving PULLING or MERGED must
    // take back what entering it added. The repeated RETURNING shows that entering the same state
    // twice does not disturb the counts.
    const Step steps[] = {
        {State::PULLING, 1, 0, normal},  {State::MERGED, 0, 1, normal},  {State::MERGE_RETURN, 0, 0, immune},
        {State::IDLE, 0, 0, normal},     {State::PULLING, 1, 0, normal}, {State::SNAPPED, 0, 0, immune},
        {State::IMMUNE, 0, 0, immune},   {State::RETURNING, 0, 0, normal}, {State::RETURNING, 0, 0, normal},
    };
    for (const Step& step : steps) {
        s.ChangeState(step.to);
        EXPECT_EQ(ShadowAspect::pullCount, step.pulled) << static_cast<int>(step.to);
        EXPECT_EQ(ShadowAspect::mergedCount, step.merged) << static_cast<int>(step.to);
        EXPECT_EQ(s.sprite->color, step.colour) << static_cast<int>(step.to);
        if (step.to == State::MERGED) {
            EXPECT_EQ(s.sprite->transform().localPosition(), (engine::Vec3{0, 0, 0}));
            EXPECT_FALSE(s.shake->enabled());
        }
    }
    EXPECT_FLOAT_EQ(ShadowAspect::highestDifficulty, 0.78f);
    EXPECT_FLOAT_EQ(shadows[2]->difficulty, 0.44f);
}

TEST_F(ShadowTrainingTest, HoldingAPullsEveryShadowReleasesNoneAndAllFiveMergingAtOnceWinsTheSession) {
    Begin();
    ASSERT_TRUE(stopButton->activeSelf());
    ASSERT_EQ(player->transform().position(), (engine::Vec3{0, 0, 0})) << "he sits at his meditation spot";
    // One shadow is out of reach: immune, it cannot be grabbed.
    shadows[4]->ChangeState(State::PULLING);
    // Going through PULLING first follows the course of a shadow that was grabbed and let go.
    shadows[4]->ChangeState(State::IMMUNE);
    const double expBefore = player->exp;
    engine::Input::PressKey(engine::KeyCode::J);
    RunFrames(1);
    // The first frame of a press is no hold yet.
    EXPECT_EQ(States(), (std::vector<State>{State::IDLE, State::IDLE, State::IDLE, State::IDLE, State::IMMUNE}));
    RunFrames(2);
    EXPECT_EQ(States(), (std::vector<State>{State::PULLING, State::PULLING, State::PULLING, State::PULLING,
                                            State::IMMUNE}));
    // Once back it is grabbed too, and all five come in together.
    RunSeconds(3);
    EXPECT_TRUE(training->allMerged);
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(master->delayedSpeech, GymSensei::DelayedSpeech::SUCCESS);
    // 0.6 a merge plus 0.15 for each merged at that moment: 3 + 2.25 (each gain is kept to the
    // cent).
    EXPECT_NEAR(player->exp - expBefore, player->CalculateExp(engine::Decimal::Parse("5.25")), 0.03);
    EXPECT_EQ(Sounds(prefabs->shadowKickSound), 5);
    for (auto* s : shadows) EXPECT_EQ(s->transform().position().x, player->transform().position().x);
    EXPECT_LT(player->stamina, 100) << "pulling costs stamina";
}

TEST_F(ShadowTrainingTest, MergesSpreadOverTimeDoNotWinAndEachShadowFliesBackAfterThreeSeconds) {
    Begin();
    // The frame after the release lets the game see the key go up before the next key is pressed.
    const auto press = [&](engine::KeyCode key, double seconds) {
        engine::Input::PressKey(key);
        RunSeconds(seconds);
        engine::Input::ReleaseKey(key);
        RunFrames(1);
    };
    press(engine::KeyCode::U, 2);
    EXPECT_EQ(States(), (std::vector<State>{State::MERGED, State::MERGED, State::IDLE, State::IDLE, State::IDLE}));
    // The hiss of two shadows at once is half as loud, and higher the nearer they come.
    std::vector<float> pitches;
    for (const auto& sound : controlsPlayer->sounds) {
        if (sound.clip != hiss) continue;
        EXPECT_FLOAT_EQ(sound.volume, 0.45f / 2);
        pitches.push_back(sound.pitch);
    }
    // Four is the least number at which the last pitch and pitches[2] are different entries; with
    // three, the comparison would set a value against itself.
    ASSERT_GE(pitches.size(), 4u);
    EXPECT_FLOAT_EQ(pitches.front(), 0.5f);
    EXPECT_GT(pitches.back(), pitches[2]);
    const auto now = [&] { return scene.clock().time; };
    // The moment of the merge inside the two-second press is not fixed, so the wait is counted
    // from the state change. Merged at 10.0 with the clock at 11.2, it waits 1.75 seconds and ends
    // just short of the three-second limit.
    RunSeconds(shadows[0]->lastStateChangeTime + 2.95 - now());
    EXPECT_EQ(shadows[0]->GetState(), State::MERGED);
    RunSeconds(0.1);
    EXPECT_EQ(shadows[0]->GetState(), State::MERGE_RETURN);
    // The second shadow may have left by now as well, so the count is only known to be below 2.
    EXPECT_LT(ShadowAspect::mergedCount, 2) << "a shadow that flies out no longer counts as merged";
    // 22 units a second: 12 units home in well under a second.
    RunSeconds(0.6);
    EXPECT_EQ(shadows[0]->GetState(), State::IDLE);
    EXPECT_EQ(shadows[0]->transform().position(), (engine::Vec3{STARTS[0].x, STARTS[0].y, 0}));
    press(engine::KeyCode::I, 2);
    press(engine::KeyCode::O, 2);
    EXPECT_EQ(States(), (std::vector<State>{State::IDLE, State::IDLE, State::MERGED, State::MERGED, State::MERGED}));
    EXPECT_EQ(ShadowAspect::mergedCount, 3);
    // Three merged at once are not enough while the first two are back home and idle.
    EXPECT_FALSE(training->allMerged);
    EXPECT_TRUE(session.IsRunning());
}

TEST_F(ShadowTrainingTest, AFingerPullsTheShadowUnderItLettingGoEarlyPaysNothingAndThePullStoneTakesThemAll) {
    SetProgress(0.3);  // slow enough to let go early
    Begin();
    const double expBefore = player->exp;
    engine::Input::TouchDown(1, ScreenPointOf({STARTS[1].x, STARTS[1].y, 0}));
    RunFrames(1);
    Drag(1, shadows[1], 60);
    EXPECT_EQ(States(), (std::vector<State>{State::IDLE, State::PULLING, State::IDLE, State::IDLE, State::IDLE}));
    // The shadow must lie between the player and its start: pulled closer, but not past him.
    EXPECT_LT(player->transform().position().y, shadows[1]->transform().position().y);
    EXPECT_LT(shadows[1]->transform().position().y, STARTS[1].y) << "it came towards him";
    engine::Input::TouchUp(1);
    RunFrames(2);
    EXPECT_EQ(shadows[1]->GetState(), State::IMMUNE);
    EXPECT_EQ(player->exp, expBefore) << "a second's pull pays nothing";
    // Touched while immune, it stays put; the stone pulls every other one.
    engine::Input::TouchDown(2, ScreenPointOf(shadows[1]->transform().position()));
    engine::Input::TouchDown(3, ScreenPointOf({STONE_AT.x, STONE_AT.y, 0}));
    RunFrames(2);
    EXPECT_EQ(States(), (std::vector<State>{State::PULLING, State::IMMUNE, State::PULLING, State::PULLING,
                                            State::PULLING}));
    // A touch on nothing releases the pulled ones.
    engine::Input::TouchUp(2);
    engine::Input::TouchUp(3);
    RunFrames(1);
    // This point is below the stone's box, which ends at y -7, and far from the shadows.
    engine::Input::TouchDown(4, ScreenPointOf({0, -8, 0}));
    RunFrames(2);
    EXPECT_EQ(States(), (std::vector<State>{State::IMMUNE, State::IMMUNE, State::IMMUNE, State::IMMUNE, State::IMMUNE}));
}

TEST_F(ShadowTrainingTest, AShadowPulledForFiveSecondsSnapsBackFlashesAndComesHomeThroughItsStates) {
    SetProgress(0);  // too weak to bring any in
    Begin();
    const double expBefore = player->exp;
    engine::Input::PressKey(engine::KeyCode::O);
    RunSeconds(4.9);
    EXPECT_EQ(shadows[4]->GetState(), State::PULLING);
    EXPECT_GT(shadows[4]->shake->shakeMagnitude, 0.6f) << "it shakes harder the longer it is held";
    // This shadow starts straight above the player, so the distance it was pulled in is simply the
    // drop in y.
    const float beforeSnap = STARTS[4].y - shadows[4]->transform().position().y;
    RunSeconds(0.15);
    ASSERT_EQ(shadows[4]->GetState(), State::SNAPPED);
    const float afterSnap = STARTS[4].y - shadows[4]->transform().position().y;
    // The snap throws it back by RETURN_SPEED units, or by the whole distance if it had come in
    // less than that. The tolerance covers the movement in the frames between the two
    // measurements.
    EXPECT_NEAR(beforeSnap - afterSnap, std::min(beforeSnap, ShadowAspect::RETURN_SPEED), 0.3f);
    EXPECT_NE(shadows[4]->sprite->object().GetComponent<FlashAllSprites>(), nullptr);
    EXPECT_EQ(Sounds(prefabs->waveFistSlapSound), 1);
    // Held on, the key grabs nothing while it is snapped or immune.
    RunSeconds(1.5);
    EXPECT_EQ(shadows[4]->GetState(), State::IMMUNE);
    RunSeconds(0.5);
    EXPECT_EQ(shadows[4]->GetState(), State::PULLING) << "back to returning, and grabbed again at once";
    engine::Input::ReleaseKey(engine::KeyCode::O);
    RunFrames(1);
    // Neither the snapped pull nor the brief second one has earned anything.
    EXPECT_EQ(player->exp, expBefore);
}

TEST_F(ShadowTrainingTest, StoppingFailsInTheExhaustedPoseAndRunningOutOfStaminaFailsWithTheShadowsStillOut) {
    Begin();
    training->Stop();
    // Stop does not end the routine by itself; the session needs frames to notice it and finish.
    RunFrames(2);
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(master->delayedSpeech, GymSensei::DelayedSpeech::FAILURE);
    EXPECT_EQ(controlsPlayer->played.back(), Animation::EXHAUSTED);
    EXPECT_FALSE(stopButton->activeSelf());
    for (auto* s : shadows) EXPECT_FALSE(s->object().activeSelf());

    training->Reset();
    EXPECT_EQ(player->transform().parent(), nullptr) << "the reset lets him get up";
    // Cleared so that the FAILURE checked below can only come from the second session.
    master->delayedSpeech = GymSensei::DelayedSpeech::NONE;
    // With no progress the shadows cannot merge and win before the single point of stamina is used
    // up.
    SetProgress(0);
    player->stamina = 1;
    Begin();
    engine::Input::PressKey(engine::KeyCode::J);
    RunSeconds(1);
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(master->delayedSpeech, GymSensei::DelayedSpeech::FAILURE);
    // Unlike after Stop, the shadows remain active when stamina runs out.
    for (auto* s : shadows) EXPECT_TRUE(s->object().activeSelf());
}

TEST_F(ShadowTrainingTest, EachShadowWearsOneCopyOfThePlayersHairInItsOwnColourAboveItsBody) {
    // Set before the session begins, because the shadows' copies are expected right after its
    // first frame.
    player->SetHair(Hair::Generate("Afro"));
    Begin();
    for (auto* s : shadows) {
        Hair* copy = s->hair.get();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, player->hair.get());
        EXPECT_EQ(copy->hairName, "Afro");
        // Hanging from the body sprite, not the shadow's root, the hair follows the body when it
        // jitters.
        EXPECT_EQ(copy->transform().parent(), &s->sprite->transform());
        ASSERT_TRUE(copy->mainHair);
        EXPECT_EQ(copy->mainHair->color, s->normalColor.ToColor());
        EXPECT_EQ(copy->mainHair->sortingOrder, 13);
        EXPECT_EQ(copy->mainHair->maskInteraction, engine::SpriteRenderer::MaskInteraction::VISIBLE_OUTSIDE_MASK);
    }
    training->Stop();
    RunFrames(2);
    training->Reset();
    Begin();
    // Gives the destroyed copy from the first session a frame to disappear.
    RunFrames(1);
    // Passing true includes inactive objects, so an old copy that was merely hidden would be
    // counted too.
    EXPECT_EQ(shadows[0]->sprite->object().GetComponentsInChildren<Hair>(true).size(), 1u) << "the old copy is gone";
}

}  // namespace
}  // namespace trainingtest
