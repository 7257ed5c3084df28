/*
 * Steps a PitchTest component through quarter-second frames and checks what its audio source does:
 * when one-shots start, how far the pitch strays, and that it stays silent with no usable clip or
 * with play off. The fixture adds the component and runs one frame. Each test then sets the public
 * fields and runs further frames itself, reading the audio source as it goes.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Random.h"
#include "kit/PitchTest.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::MakeAudioClip;

class PitchTestTest : public testsupport::SceneTest {
protected:
    PitchTestTest() {
        host.SetFrameStep(0.25);
        tester = Make("PitchTest")->AddComponent<PitchTest>();
        RunFrames(1);
    }
    int OneShotsStarted() const {
        int n = 0;
        // A one-shot still at position 0 began in the frame just run. Longer clips overlap, so
        // counting everything that sounds would count older ones again.
        for (const auto& s : tester->audioSource->Sounding()) n += s.oneShot && s.position == 0 ? 1 : 0;
        return n;
    }
    PitchTest* tester = nullptr;
};

TEST_F(PitchTestTest, ClipsFollowEachOtherAfterTheirCutOffLength) {
    tester->clips = {MakeAudioClip("blip", 1.0f)};
    tester->cutOffFactor = 0.5f;
    tester->play = true;
    std::vector<int> started;
    for (int i = 0; i < 5; ++i) {
        RunFrames(1);
        started.push_back(OneShotsStarted());
    }
    // One every 0.5 s of game time: every second quarter-second frame.
    EXPECT_EQ(started, (std::vector<int>{1, 0, 1, 0, 1}));
}

TEST_F(PitchTestTest, ThePitchVariesWithinItsRange) {
    tester->clips = {MakeAudioClip("blip", 0.25f)};
    tester->pitch = 2;
    tester->pitchRangeMulti = 0.1f;
    tester->play = true;
    engine::Random::Seed(11);
    float lowest = 10, highest = 0;
    for (int i = 0; i < 100; ++i) {
        RunFrames(1);
        lowest = std::min(lowest, tester->audioSource->pitch());
        highest = std::max(highest, tester->audioSource->pitch());
    }
    // Pitch 2 with a range of 0.1 gives 1.8 to 2.2. The spread must cover over half of that, so a
    // constant pitch fails.
    EXPECT_GE(lowest, 1.8f);
    EXPECT_LE(highest, 2.2f);
    EXPECT_GT(highest - lowest, 0.2f);
}

TEST_F(PitchTestTest, NothingPlaysWhenStoppedOrWithoutClips) {
    tester->clips = {nullptr};
    tester->play = true;
    RunFrames(2);
    EXPECT_FALSE(tester->audioSource->isPlaying());
    tester->clips = {MakeAudioClip("blip", 1.0f)};
    tester->play = false;
    RunFrames(2);
    EXPECT_FALSE(tester->audioSource->isPlaying());
    EXPECT_FLOAT_EQ(tester->audioSource->pitch(), 1.0f);
}

}  // namespace
