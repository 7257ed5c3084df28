/*
 * Plays clips on an AudioSource frame by frame and checks where the play position stands and when
 * the sound stops. The fixture fixes the frame step and puts one source on an object. A test sets
 * clip, pitch or loop, starts the sound, runs frames and reads the state back, so a frame count
 * here is really a length of time. Mixer parameters and configuration listeners are tested apart
 * from the fixture, by calls that need no frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::AudioSource;
using engine::MakeAudioClip;

// Steps of a quarter second keep the simulated clock exact.
class AudioTest : public testsupport::SceneTest {
protected:
    AudioTest() {
        // The frame counts in the tests below assume this step: four frames make one second.
        host.SetFrameStep(0.25);
        // The object's name matters, because a later test looks for "Speaker" in the warning text.
        source = Make("Speaker")->AddComponent<AudioSource>();
    }
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, AClipPlaysForItsLengthThenStopsAtTheStart) {
    source->clip = MakeAudioClip("hit", 1.0f);
    source->Play();
    // Three steps reach 0.75 of 1.0 s. The fourth reaches the full length, which ends the clip and
    // puts the position back to 0.
    RunFrames(3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.75f);
    RunFrames(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(AudioTest, ALoopingClipWrapsAndStopEndsIt) {
    source->clip = MakeAudioClip("loop", 1.0f);
    source->loop = true;
    source->Play();
    // Five steps make 1.25 s, so a 1 s clip has wrapped once and stands at 0.25.
    RunFrames(5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(AudioTest, AOneShotPlaysOverTheClipWithoutReplacingIt) {
    auto clip = MakeAudioClip("music", 4.0f);
    source->clip = clip;
    // Play is not called, so the one-shot is the single entry in Sounding() and isPlaying()
    // depends on it alone. Its 0.5 s last two frames.
    source->PlayOneShot(MakeAudioClip("intro", 0.5f), 0.5f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, clip);
    // An ASSERT, since the lines after it index element 0.
    ASSERT_EQ(source->Sounding().size(), 1u);
    EXPECT_TRUE(source->Sounding()[0].oneShot);
    EXPECT_FLOAT_EQ(source->Sounding()[0].volume, 0.5f);
    RunFrames(1);
    EXPECT_TRUE(source->isPlaying());
    RunFrames(1);
    EXPECT_FALSE(source->isPlaying());
    // A one-shot never loops, whatever the source's loop flag.
    source->loop = true;
    source->PlayOneShot(MakeAudioClip("blip", 0.25f));
    RunFrames(1);
    EXPECT_FALSE(source->isPlaying());
}

struct PitchCase {
    std::string name;
    float pitch;
    float startAt;      // play position set before Play
    int framesPlaying;  // quarter-second frames until it is silent
};

// A case lasts for the distance to the end divided by |pitch| * 0.25. Half speed from 0.5 covers
// 0.125 a frame, so 4 frames; backwards from 0.99 goes 0.74, 0.49, 0.24 and then below 0, also 4.
TEST_F(AudioTest, PitchIsPlaybackSpeedAndANegativeOnePlaysBackwards) {
    const std::vector<PitchCase> cases = {
        {"normal speed", 1.0f, 0.0f, 4},
        {"double speed", 2.0f, 0.0f, 2},
        {"half speed from the middle", 0.5f, 0.5f, 4},
        {"backwards from near the end", -1.0f, 0.99f, 4},
        {"backwards from the start ends at once", -1.0f, 0.0f, 0},
    };
    for (const PitchCase& c : cases) {
        // The source is shared by the cases, so each one stops what the last left and sets its
        // position before Play, which starts from there.
        source->Stop();
        source->clip = MakeAudioClip("voice", 1.0f);
        source->SetPitch(c.pitch);
        source->SetTime(c.startAt);
        source->Play();
        int frames = 0;
        // The cap of 20 turns a sound that does not end into a failed count instead of a hang.
        while (source->isPlaying() && frames < 20) {
            RunFrames(1);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesPlaying) << c.name;
    }
}

TEST_F(AudioTest, ChangingPitchKeepsThePositionReached) {
    source->clip = MakeAudioClip("voice", 2.0f);
    source->Play();
    RunFrames(2);
    // The new pitch applies from the next frame on: 0.5 stays, then one step at double speed adds
    // 0.5.
    source->SetPitch(2.0f);
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
    RunFrames(1);
    EXPECT_FLOAT_EQ(source->time(), 1.0f);
    // 1.75 plus a step of 0.5 passes the length of 2.0, so the clip ends.
    source->SetTime(1.75f);
    RunFrames(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PlayWithoutAClipPlaysNothing) {
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "PlayOneShot"));
}

// A one-shot asked for without its clip (a sound the game left unset) is said once for the object
// that asks, however often it asks, and plays nothing.
TEST_F(AudioTest, AOneShotWithoutAClipIsSaidOnceForEachObject) {
    for (int i = 0; i < 5; ++i) source->PlayOneShot(nullptr);
    AudioSource* other = Make("Walking stick")->AddComponent<AudioSource>();
    other->PlayOneShot(nullptr);
    other->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
    // Seven calls give two warnings, one for each source's object.
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "PlayOneShot was called without a clip"), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "without a clip on Speaker"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "without a clip on Walking stick"));
}

TEST(AudioMixerTest, ParametersStayInTheMixersRange) {
    engine::AudioMixer mixer("Master", {"masterVol", "sfxVol"});
    // Starts at 1 so that reading 0 proves GetFloat wrote the parameter's initial value.
    float value = 1;
    ASSERT_TRUE(mixer.GetFloat("masterVol", value));
    EXPECT_FLOAT_EQ(value, 0.0f);

    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float set;
        float expected;
    } cases[] = {{-6.0f, -6.0f}, {-inf, engine::AudioMixer::MIN_DB}, {std::nanf(""), engine::AudioMixer::MIN_DB},
                 {-200.0f, engine::AudioMixer::MIN_DB}, {inf, engine::AudioMixer::MAX_DB}};
    for (const auto& c : cases) {
        // SetFloat returns true even when it has to clamp; NaN ends at the lower limit like minus
        // infinity.
        EXPECT_TRUE(mixer.SetFloat("sfxVol", c.set));
        ASSERT_TRUE(mixer.GetFloat("sfxVol", value));
        EXPECT_FLOAT_EQ(value, c.expected) << c.set;
    }

    engine::LogCapture log;
    // A name not given to the constructor makes both calls return false, and the warning names it.
    EXPECT_FALSE(mixer.SetFloat("musicVol", -3));
    EXPECT_FALSE(mixer.GetFloat("musicVol", value));
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "musicVol"));
}

TEST(AudioSettingsTest, ListenersHearConfigurationChangesUntilTheyLeave) {
    int heard = 0;
    auto id = engine::AudioSettings::onAudioConfigurationChanged().Add([&](bool) { ++heard; });
    engine::AudioSettings::NotifyConfigurationChanged(true);
    // The listener holds a reference to the local counter, so it must not be called once the test
    // has returned.
    engine::AudioSettings::onAudioConfigurationChanged().Remove(id);
    engine::AudioSettings::NotifyConfigurationChanged(false);
    EXPECT_EQ(heard, 1);
}

}  // namespace

namespace {

TEST_F(AudioTest, ABackwardsOneShotPlaysFromJustBeforeItsEnd) {
    source->SetPitch(-1);
    // Played backwards, the sound starts 0.01 s before its end: 0.51 gives 0.5, then 0.25, and
    // reaching 0 ends it.
    source->PlayOneShot(MakeAudioClip("blip", 0.51f));
    ASSERT_TRUE(source->isPlaying()) << "a backwards one-shot must not end at once";
    EXPECT_NEAR(source->Sounding().at(0).position, 0.5f, 1e-4);
    RunFrames(1);
    EXPECT_NEAR(source->Sounding().at(0).position, 0.25f, 1e-4);
    RunFrames(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, ACopyUnderAnObjectKeepsTheSettingsAndGoesAfterItsLifetime) {
    source->volume = 0.4f;
    source->SetPitch(1.5f);
    engine::Object* parent = Make("Bubble");
    AudioSource* copy = source->CopyUnder(parent->transform(), 0.6);
    // The raw pointer must not be used after the copy is destroyed; the Ref can still be tested
    // then and reads false.
    const engine::Ref<AudioSource> ref(copy);
    EXPECT_EQ(&copy->transform().parent()->object(), parent);
    EXPECT_FLOAT_EQ(copy->volume, 0.4f);
    EXPECT_FLOAT_EQ(copy->pitch(), 1.5f);
    EXPECT_FALSE(copy->isPlaying());
    // Two frames make 0.5 s, short of the 0.6 s lifetime; the third makes 0.75 s.
    RunFrames(2);
    EXPECT_TRUE(ref);
    RunFrames(1);
    EXPECT_FALSE(ref) << "destroyed once 0.6 s of game time have passed";
}

}  // namespace
