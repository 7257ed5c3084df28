// The beach's backdrop: the tide's frame numbers, its ebb and wave undone when switched off, the
// crash on its own clock, a tide sprite without a number; clouds born right of their spawner that
// go after a fixed drift, and a spawner that starts again; gulls each on their own timer, silent
// while game time stands still or without a player.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "tests/support/SceneFixture.h"
#include "world/Beach.h"

namespace {

using engine::Object;

// The number after the underscore is the picture's place in the list, so a number read from a
// sprite's name tells how far its animation has come: Frames("Wave", 60) gives Wave_0 to Wave_59.
std::vector<engine::SpritePtr> Frames(const std::string& name, int count) {
    std::vector<engine::SpritePtr> frames;
    for (int i = 0; i < count; ++i) frames.push_back(engine::MakeSprite(name + "_" + std::to_string(i)));
    return frames;
}

class BeachTest : public testsupport::SceneTest {
protected:
    // The time scale is static and outlives a test, so it is put back here even when a test stops
    // early. Left at 0, it would hold game time still for the tests that follow.
    ~BeachTest() override { engine::Time::SetTimeScale(1); }

    // Runs frames until the condition holds; false if it does not within the time given.
    bool RunUntil(const std::function<bool()>& condition, double seconds) {
        CloseBuild();
        // Each turn checks first and then runs one frame of a sixtieth of a second, so the method
        // stops on the very frame that makes the condition true, and later waits can be timed from
        // it.
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            if (condition()) return true;
            host.RunFrames(1);
        }
        return condition();
    }
};

TEST(BeachFrames, TheFrameNumberIsTheWholeNumberAfterTheLastUnderscore) {
    struct Case {
        const char* name;
        std::optional<int> frame;
    };
    // The digits must follow the last underscore and run to the end of the name: Sea_Wave_49 gives
    // 49, while Surface_3b, a bare underscore and a lone minus sign give none. Foam_0 keeps a true
    // frame 0 apart from no frame at all.
    const Case cases[] = {
        {"Surface_32", 32},          {"Foam_0", 0},
        {"Sea_Wave_49", 49},         {"Surface_", std::nullopt},
        {"Surface", std::nullopt},   {"Surface_3b", std::nullopt},
        {"Surface_-", std::nullopt},
    };
    for (const Case& c : cases) {
        engine::SpriteRenderer renderer;
        renderer.sprite = engine::MakeSprite(c.name);
        EXPECT_EQ(BeachTideController::GetFrameNumber(&renderer), c.frame) << c.name;
    }
    engine::SpriteRenderer empty;
    EXPECT_EQ(BeachTideController::GetFrameNumber(&empty), std::nullopt) << "no sprite";
    EXPECT_EQ(BeachTideController::GetFrameNumber(nullptr), std::nullopt) << "no renderer";
}

class TideTest : public BeachTest {
protected:
    TideTest() {
        engine::Random::Seed(11);
        sea = Make("Sea");
        // The sea goes off before the tide is added, so the tide does not start until its sound,
        // animators and seaweeds have been handed over. A test can also swap a controller before
        // switching the sea on.
        sea->SetActive(false);
        sea->transform().SetPosition({0, 100, 0});
        tide = sea->AddComponent<BeachTideController>();
        crash = sea->AddComponent<engine::AudioSource>();
        crash->clip = engine::MakeAudioClip("crash", 2);
        tide->audioSource = crash;
        surface = Animated("Surface", surfaceStates);
        background = Animated("Surface background", surfaceStates);
        foam = Animated("Foam", foamStates);
        foam->object().SetActive(false);
        for (const char* name : {"Seaweed 1", "Seaweed 2"}) tide->seaweeds.emplace_back(Animated(name, seaweedStates));
        tide->surface = surface;
        tide->surfaceBackground = background;
        tide->waveFoam = foam;
    }
    engine::Animator* Animated(const char* name, const engine::AnimatorControllerPtr& controller) {
        Object* o = Make(name, &sea->transform());
        o->AddComponent<engine::SpriteRenderer>();
        auto* animator = o->AddComponent<engine::Animator>();
        animator->controller = controller;
        return animator;
    }
    static engine::AnimatorControllerPtr Controller(std::vector<engine::AnimatorController::State> states) {
        auto c = std::make_shared<engine::AnimatorController>();
        c->states = std::move(states);
        return c;
    }
    float Height() const { return sea->transform().position().y; }
    // The constructor sets the height to 100, so this is true from the first step down until the
    // whole ebb has been given back, the wave included.
    bool Ebbing() const { return Height() < 100; }

    // The wave's surface reaches frame 32 after 3.2 s and frame 49 after 4.9 s; the foam frame 15
    // after 1.5 s.
    engine::AnimatorControllerPtr surfaceStates =
        Controller({{"Idle", 1, true, Frames("Idle", 2)}, {"Wave", 6, false, Frames("Wave", 60)}});
    engine::AnimatorControllerPtr foamStates =
        Controller({{"Idle", 1, true, Frames("FoamIdle", 1)}, {"Crash", 2, false, Frames("Foam", 20)}});
    engine::AnimatorControllerPtr seaweedStates = Controller({{"Idle", 1, true, {}}, {"Blow", 1, true, {}}});
    Object* sea = nullptr;
    BeachTideController* tide = nullptr;
    engine::AudioSource* crash = nullptr;
    engine::Animator* surface = nullptr;
    engine::Animator* background = nullptr;
    engine::Animator* foam = nullptr;
};

TEST_F(TideTest, AFullCycleEbbsThreeStepsCrashesWithFoamAndFloodsBackToCalm) {
    sea->SetActive(true);
    RunFrames(1);
    EXPECT_TRUE(surface->IsInState("Idle"));
    ASSERT_TRUE(RunUntil([&] { return Ebbing(); }, 35)) << "the calm lasts 6 to 34 seconds";
    EXPECT_FLOAT_EQ(Height(), 99);
    // Steps at 0, 5 and 10 s after the ebb starts take the height from 99 to 98 to 97, the last of
    // them at the end of these ten seconds.
    RunSeconds(10);
    EXPECT_FLOAT_EQ(Height(), 97) << "three steps of one unit, five seconds apart";
    EXPECT_TRUE(surface->IsInState("Idle"));
    ASSERT_TRUE(RunUntil([&] { return surface->IsInState("Wave"); }, 6));
    EXPECT_TRUE(background->IsInState("Wave"));
    for (const auto& seaweed : tide->seaweeds) {
        EXPECT_TRUE(seaweed->IsInState("Blow"));
        EXPECT_FLOAT_EQ(seaweed->transform().localScale().x, -1);
    }
    EXPECT_FALSE(foam->object().activeSelf());
    // The surface must first play up to frame 32, 3.2 s into the wave, so 4 s is enough with some
    // to spare. The foam being off just above shows that it waits for that frame.
    ASSERT_TRUE(RunUntil([&] { return foam->object().activeSelf(); }, 4));
    EXPECT_TRUE(foam->IsInState("Crash"));
    EXPECT_FLOAT_EQ(tide->seaweeds[0]->transform().localScale().x, 1);
    ASSERT_TRUE(RunUntil([&] { return !foam->object().activeSelf(); }, 3)) << "the foam goes at its frame 15";
    EXPECT_TRUE(tide->seaweeds[1]->IsInState("Idle"));
    // The foam ends about 4.7 s into the wave (3.2 + 1.5) and frame 49 comes at 4.9 s, so the
    // flood falls well inside 3 s.
    ASSERT_TRUE(RunUntil([&] { return !Ebbing(); }, 3));
    EXPECT_FLOAT_EQ(Height(), 100) << "the flood brings it back up by three";
    EXPECT_EQ(tide->goneDown, 0);
    RunFrames(1);
    EXPECT_TRUE(surface->IsInState("Idle")) << "calm again";
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING), 0);
}

TEST_F(TideTest, SwitchedOffMidEbbOrMidWaveTheWaterIsBackAtItsCalmHeightAndStartsOverFromCalm) {
    struct Case {
        const char* when;
        double afterEbbStarts;
        float down;
    };
    // At 6 s the steps at 0 and 5 s are done, so the water is down 2. At 16 s all three are done
    // and the wave, which follows about five seconds after the third, is running.
    const Case cases[] = {{"after two steps", 6, 2}, {"mid-wave", 16, 3}};
    for (const Case& c : cases) {
        sea->SetActive(true);
        ASSERT_TRUE(RunUntil([&] { return Ebbing(); }, 35)) << c.when;
        RunSeconds(c.afterEbbStarts);
        EXPECT_FLOAT_EQ(Height(), 100 - c.down) << c.when;
        // No frame runs between the switching off and the checks below, so the water, seaweed and
        // foam have to be put back within SetActive itself.
        sea->SetActive(false);
        EXPECT_FLOAT_EQ(Height(), 100) << c.when;
        EXPECT_EQ(tide->goneDown, 0);
        EXPECT_FLOAT_EQ(tide->seaweeds[0]->transform().localScale().x, 1) << c.when;
        EXPECT_TRUE(tide->seaweeds[0]->IsInState("Idle")) << c.when;
        EXPECT_FALSE(foam->object().activeSelf()) << c.when;
        sea->SetActive(true);
        // This stays under the shortest calm of 6 s, so an ebb seen here would be one left over
        // from before the switch-off.
        RunSeconds(5.5);
        EXPECT_FLOAT_EQ(Height(), 100) << "enabled again it starts from the calm (at least 6 s), " << c.when;
        EXPECT_TRUE(surface->IsInState("Idle")) << c.when;
        sea->SetActive(false);
    }
}

TEST_F(TideTest, TheCrashSoundsOnItsOwnClockAfterTheWaveStartsAndNotOnceSwitchedOff) {
    sea->SetActive(true);
    // The longest way to a wave is a calm of 34 s, ten seconds of ebb and about five more, 49 s in
    // all, so 55 s covers whatever calm is drawn.
    ASSERT_TRUE(RunUntil([&] { return surface->IsInState("Wave"); }, 55));
    RunSeconds(3.4);
    EXPECT_FALSE(crash->isPlaying());
    RunSeconds(0.2);
    EXPECT_TRUE(crash->isPlaying()) << "3.5 s after the wave";

    crash->Stop();
    sea->SetActive(false);
    sea->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return surface->IsInState("Wave"); }, 55));
    RunSeconds(1);
    sea->SetActive(false);
    RunSeconds(4);
    EXPECT_FALSE(crash->isPlaying()) << "switched off before the crash";
}

TEST_F(TideTest, ASurfaceSpriteWithoutANumberCountsAsNoFrameAndSaysSoOnce) {
    surfaceStates =
        Controller({{"Idle", 1, true, Frames("Idle", 2)}, {"Wave", 6, false, {engine::MakeSprite("Wave")}}});
    surface->controller = surfaceStates;
    sea->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return surface->IsInState("Wave"); }, 55));
    // Ten seconds outlast the wave's 6 s, with some 600 frames in which to find no number, yet the
    // warning may appear just once.
    RunSeconds(10);
    EXPECT_FALSE(foam->object().activeSelf()) << "the tide waits for a frame that never comes";
    EXPECT_EQ(tide->goneDown, 3);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "No frame number"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
    sea->SetActive(false);
    EXPECT_FLOAT_EQ(Height(), 100);
}

// Each reference must point at the copy's own child. One that still pointed at the original would
// let the copy drive the original's animators, so addresses are compared rather than names, which
// are the same in both.
TEST_F(TideTest, ACopyOfThePlacedBeachWorksItsOwnWaterAndLeavesTheOriginalAlone) {
    // The stage scenery is copied from a switched-off original, as the combat screen does.
    Object* copy = scene.Instantiate(*sea);
    auto* copied = copy->GetComponent<BeachTideController>();
    ASSERT_NE(copied, nullptr);
    copy->SetActive(true);
    ASSERT_TRUE(copied->surface);
    EXPECT_EQ(&copied->surface->object(), &copy->transform().Find("Surface")->object());
    EXPECT_EQ(&copied->waveFoam->object(), &copy->transform().Find("Foam")->object());
    EXPECT_EQ(&copied->surfaceBackground->object(), &copy->transform().Find("Surface background")->object());
    ASSERT_EQ(copied->seaweeds.size(), 2u);
    EXPECT_EQ(&copied->seaweeds[1]->object(), &copy->transform().Find("Seaweed 2")->object());
    EXPECT_EQ(copied->audioSource.get(), copy->GetComponent<engine::AudioSource>());
    EXPECT_FLOAT_EQ(copied->delayBeforeStartingWaveCrashSound, 3.5f);
    ASSERT_TRUE(RunUntil([&] { return copied->surface->IsInState("Wave"); }, 55));
    EXPECT_EQ(surface->currentState(), "") << "the original's water never moved";
    EXPECT_FLOAT_EQ(Height(), 100);
}

class CloudTest : public BeachTest {
protected:
    // The spawner is filled in while switched off, so its first cloud already uses these values.
    // Equal minimum and maximum fix the pause at 2 s and the speed at 6 units a second; the height
    // and the picture are still drawn.
    CloudSpawner* Spawner(engine::Vec3 at, bool withPictures = true) {
        Object* o = Make("Spawner");
        o->SetActive(false);
        o->transform().SetPosition(at);
        auto* spawner = o->AddComponent<CloudSpawner>();
        spawner->minY = 10;
        spawner->maxY = 20;
        spawner->minPause = 2;
        spawner->maxPause = 2;
        spawner->speedMin = 6;
        spawner->speedMax = 6;
        if (withPictures) spawner->cloudSprites = {engine::MakeSprite("Cloud_A"), engine::MakeSprite("Cloud_B")};
        o->SetActive(true);
        return spawner;
    }
    std::vector<Cloud*> Clouds() { return scene.FindComponents<Cloud>(); }
};

TEST_F(CloudTest, CloudsAreBornRightOfTheSpawnerAndGoAfterAFixedDriftWhereverItStands) {
    for (float x : {-100.0f, 0.0f, 500.0f}) {
        CloudSpawner* spawner = Spawner({x, 0, 3});
        std::vector<Cloud*> clouds = Clouds();
        ASSERT_EQ(clouds.size(), 1u) << "the first comes at once, spawner at " << x;
        Cloud* cloud = clouds[0];
        EXPECT_EQ(&cloud->transform().parent()->object(), &spawner->object());
        EXPECT_FLOAT_EQ(cloud->transform().position().x, x + 33);
        EXPECT_GE(cloud->transform().position().y, 10);
        EXPECT_LE(cloud->transform().position().y, 20);
        EXPECT_FLOAT_EQ(cloud->transform().position().z, 3);
        EXPECT_FLOAT_EQ(cloud->speed, 6);
        auto* renderer = cloud->GetComponent<engine::SpriteRenderer>();
        EXPECT_EQ(renderer->sortingLayer, "UI");
        EXPECT_EQ(renderer->sortingOrder, 20);
        EXPECT_TRUE(renderer->sprite == spawner->cloudSprites[0] || renderer->sprite == spawner->cloudSprites[1]);
        engine::Ref<Cloud> first(cloud);
        // After 1.5 s the cloud has gone 9 of its 33 units and the 2 s pause is not over. The end
        // comes at 5.5 s, so after 6 s in all the cloud must be gone.
        RunSeconds(1.5);
        EXPECT_TRUE(first) << "still drifting after 9 units, spawner at " << x;
        EXPECT_EQ(Clouds().size(), 1u) << "the next waits its pause";
        RunSeconds(4.5);
        EXPECT_FALSE(first) << "gone after its 33 units, spawner at " << x;
        scene.Destroy(&spawner->object());
        RunFrames(1);
    }
}

TEST_F(CloudTest, ASpawnerSwitchedBackOnSendsCloudsAgainAndOneWithoutPicturesSendsNone) {
    CloudSpawner* spawner = Spawner({0, 0, 0});
    RunSeconds(0.5);
    spawner->object().SetActive(false);
    // Had the first cloud drifted through these five seconds too, it would have done 5.5 x 6 = 33
    // units and reached its end. Finding two clouds afterwards shows that it stood still.
    RunSeconds(5);
    spawner->object().SetActive(true);
    EXPECT_EQ(Clouds().size(), 2u) << "switched on again: a new cloud at once beside the first, which waited with it";
    RunSeconds(2.1);
    EXPECT_EQ(Clouds().size(), 3u) << "and the next after the pause";

    scene.Destroy(&spawner->object());
    RunFrames(1);
    Spawner({0, 0, 0}, false);
    RunSeconds(3);
    EXPECT_TRUE(Clouds().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "No cloud pictures"), 1);
}

// Records each call with the game time and plays nothing, so the gull tests can read when, how
// loud and at what pitch each clip was asked for. Callers get null instead of a source.
class ListeningPlayer : public Player {
public:
    engine::AudioSource* PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch) override {
        heard.push_back({clip, volume, pitch, engine::Time::time()});
        return nullptr;
    }
    struct Call {
        engine::AudioClipPtr clip;
        float volume, pitch;
        double at;
    };
    std::vector<Call> heard;
};

class GullTest : public BeachTest {
protected:
    SeagullSounds* Gulls() {
        auto* gulls = Make("Gulls")->AddComponent<SeagullSounds>();
        gulls->seagull = clips;
        return gulls;
    }
    std::vector<engine::AudioClipPtr> clips = {engine::MakeAudioClip("gull 1", 1), engine::MakeAudioClip("gull 2", 1),
                                               engine::MakeAudioClip("gull 3", 1)};
};

TEST_F(GullTest, EachGullCallsOnItsOwnTimerEveryThreeToThirtySecondsAtItsOwnVolumeAndPitch) {
    auto* player = Make("Player")->AddComponent<ListeningPlayer>();
    engine::Random::Seed(3);
    SeagullSounds* gulls = Gulls();
    RunFrames(1);
    ASSERT_EQ(gulls->nextPlayTimes.size(), 3u);
    for (double next : gulls->nextPlayTimes) {
        EXPECT_GE(next, 3);
        EXPECT_LE(next, 31);
    }
    RunSeconds(200);
    for (const engine::AudioClipPtr& clip : clips) {
        std::vector<double> times;
        for (const auto& call : player->heard) {
            if (call.clip != clip) continue;
            times.push_back(call.at);
            EXPECT_GE(call.volume, 0.2f);
            EXPECT_LE(call.volume, 0.6f);
            EXPECT_GE(call.pitch, 0.9f);
            EXPECT_LE(call.pitch, 1.1f);
        }
        // With gaps of at most 30 s plus two frames, six calls take about 180 s, so each gull has
        // made at least six in 200 s.
        ASSERT_GE(times.size(), 6u) << clip->name;
        for (std::size_t i = 1; i < times.size(); ++i) {
            // The tiny allowance here is for rounding. The two frames allowed on the next line are
            // there because a call that falls due between frames waits for a frame.
            EXPECT_GE(times[i] - times[i - 1], 3 - 1e-6) << clip->name;
            EXPECT_LE(times[i] - times[i - 1], 30 + 1.0 / 30) << clip->name;
        }
    }
}

TEST_F(GullTest, NoGullCallsWhileGameTimeStandsStillAndNoneWithoutAPlayer) {
    auto* player = Make("Player")->AddComponent<ListeningPlayer>();
    Gulls();
    RunFrames(1);
    engine::Time::SetTimeScale(0);
    RunSeconds(100);
    EXPECT_TRUE(player->heard.empty());
    engine::Time::SetTimeScale(1);
    RunSeconds(31);
    EXPECT_GE(player->heard.size(), 3u);

    scene.Destroy(&player->object());
    RunFrames(1);
    SeagullSounds* alone = Gulls();
    // Forty seconds exceed the longest wait, so each timer has run out at least once. A next time
    // still ahead of the clock shows that it was drawn again although nobody could play the sound.
    RunSeconds(40);
    for (double next : alone->nextPlayTimes) EXPECT_GT(next, engine::Time::time()) << "timers move on without calls";
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
}

}  // namespace
