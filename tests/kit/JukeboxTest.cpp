/*
 * Plays songs through a Jukebox in a test scene and checks what its audio source sounds, from
 * which position and at what volume. Time moves only through RunFrames, a quarter of a second per
 * frame, so the expected positions are frame counts times 0.25. Songs come in two styles: an
 * optional one-shot intro followed by a looping clip, or one whole clip that the jukebox itself
 * sends back to a repeat point. The tests call Play or Stop, run frames, then read the public
 * state of the jukebox and its source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Time.h"
#include "kit/Jukebox.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::MakeAudioClip;
using Song = Jukebox::Song;

// Quarter-second frames; the music runs on the real-time clock.
class JukeboxTest : public testsupport::SceneTest {
protected:
    // Builds one jukebox with short clips in place of real music. The intros last at most 1 s, or
    // four frames, which later tests rely on when they run a fixed number of frames past them.
    // Each whole-clip song is slightly longer than its repeat point, so a repeat pass ends within
    // five frames.
    JukeboxTest() {
        // 0.25 has an exact binary form, so summed frame times carry no rounding error.
        host.SetFrameStep(0.25);
        jukebox = Make("Jukebox")->AddComponent<Jukebox>();
        jukebox->streetScuffleIntro = MakeAudioClip("streetScuffleIntro", 1.0f);
        jukebox->streetScuffleLoop = MakeAudioClip("streetScuffleLoop", 2.0f);
        jukebox->cutsceneSongIntro = MakeAudioClip("cutsceneSongIntro", 0.5f);
        jukebox->cutsceneSongLoop = MakeAudioClip("cutsceneSongLoop", 2.0f);
        jukebox->alleywaySadsLoop = MakeAudioClip("alleywaySadsLoop", 3.0f);
        jukebox->touchMeSweetly = MakeAudioClip("touchMeSweetly", 3.0f);
        // A little over a second past the repeat point, so frames never land on a clip's end.
        jukebox->forest = MakeAudioClip("forest", 26.4f);
        jukebox->ridingInTomateTruck = MakeAudioClip("ridingInTomateTruck", 14.5f);
        jukebox->darkFeelingsIntro = MakeAudioClip("darkFeelingsIntro", 1.0f);
        jukebox->darkFeelingsLoop = MakeAudioClip("darkFeelingsLoop", 2.0f);
        jukebox->targetSightedIntro = MakeAudioClip("targetSightedIntro", 1.0f);
        jukebox->targetSightedLoop = MakeAudioClip("targetSightedLoop", 2.0f);
        jukebox->dramaticInterludeIntro = MakeAudioClip("dramaticInterludeIntro", 1.0f);
        jukebox->dramaticInterludeLoop = MakeAudioClip("dramaticInterludeLoop", 2.0f);
        jukebox->veraDaze = MakeAudioClip("veraDaze", 63.6f);
        jukebox->mtColdtimesIntro = MakeAudioClip("mtColdtimesIntro", 1.0f);
        jukebox->mtColdtimesLoop = MakeAudioClip("mtColdtimesLoop", 2.0f);
        jukebox->inTheShadows = MakeAudioClip("inTheShadows", 28.2f);
        RunFrames(1);
        source = jukebox->source;
    }

    // Empty while the source has no clip. Intros are played as one-shots and do not show up here;
    // they are found through Sounding().
    std::string Clip() const { return source->clip ? source->clip->name : ""; }

    Jukebox* jukebox = nullptr;
    engine::AudioSource* source = nullptr;
};

// The 1 s intro takes four frames: after three the jukebox is still waiting, and on the fourth the
// loop starts at position 0.
TEST_F(JukeboxTest, TheLoopStartsOnTheFirstFrameAfterTheIntro) {
    jukebox->Play(Song::STREET_SCUFFLE);
    EXPECT_EQ(Jukebox::instance, jukebox);
    ASSERT_EQ(source->Sounding().size(), 1u);
    EXPECT_EQ(source->Sounding()[0].clip, jukebox->streetScuffleIntro);
    EXPECT_TRUE(source->Sounding()[0].oneShot);
    EXPECT_EQ(Clip(), "") << "the intro is not the source's clip";

    RunFrames(3);  // 0.75 s into the 1 s intro
    EXPECT_TRUE(jukebox->waitingForLoop);
    EXPECT_EQ(Clip(), "");
    RunFrames(1);  // the intro has ended
    EXPECT_FALSE(jukebox->waitingForLoop);
    EXPECT_EQ(Clip(), "streetScuffleLoop");
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    // Nine frames are 2.25 s; in a 2 s loop that lands 0.25 s into the second round.
    RunFrames(9);  // the loop goes round
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
    EXPECT_TRUE(source->isPlaying());
}

// Play with the current song must leave it alone, both during the intro and once the loop runs,
// and also with the second argument set to true.
TEST_F(JukeboxTest, PlayingTheCurrentSongAgainDoesNotRestartIt) {
    jukebox->Play(Song::STREET_SCUFFLE);
    RunFrames(2);
    jukebox->Play(Song::STREET_SCUFFLE, true);
    ASSERT_EQ(source->Sounding().size(), 1u);
    // Two frames into the intro; a restart would have put this back to 0.
    EXPECT_FLOAT_EQ(source->Sounding()[0].position, 0.5f);
    RunFrames(3);
    jukebox->Play(Song::STREET_SCUFFLE);
    EXPECT_EQ(Clip(), "streetScuffleLoop");
    // Five frames in total: the loop began on the fourth and has advanced by one since.
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
}

TEST_F(JukeboxTest, AWholeClipSongPlaysOnceThenRepeatsFromItsPoint) {
    jukebox->Play(Song::FOREST);
    EXPECT_EQ(Clip(), "forest");
    // The source's own looping would go back to the start of the clip, so it stays off and the
    // jukebox does the repeat from introEndTime.
    EXPECT_FALSE(source->loop);
    EXPECT_TRUE(jukebox->alternateLoopStyle);
    EXPECT_FLOAT_EQ(jukebox->introEndTime, 25.263f);

    RunFrames(105);  // 26.25 s: still the first pass
    EXPECT_NEAR(source->time(), 26.25f, 1e-3);
    // The clip is 26.4 s long, so this frame finds it finished. It restarts exactly at the repeat
    // point, without adding the 0.1 s by which the frame overshot.
    RunFrames(1);  // 26.5 s: past the end, so it starts again from the repeat point
    EXPECT_NEAR(source->time(), 25.263f, 1e-3);
    RunFrames(4);  // a second into the repeat
    EXPECT_NEAR(source->time(), 26.263f, 1e-3);
    // The next frame would reach 26.513 s, again past the end.
    RunFrames(1);  // and round again
    EXPECT_NEAR(source->time(), 25.263f, 1e-3);
    EXPECT_TRUE(source->isPlaying());
}

// Without an intro the song still goes through the waiting state, so nothing sounds until the next
// frame hands over to the loop.
TEST_F(JukeboxTest, ALoopOnlySongStartsOnTheNextFrame) {
    jukebox->Play(Song::ALLEYWAY_SADS);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(jukebox->waitingForLoop);
    RunFrames(1);
    EXPECT_EQ(Clip(), "alleywaySadsLoop");
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(JukeboxTest, EachSongHasItsVolumeAndStyle) {
    const struct {
        Song song;
        float volume;
        bool wholeClip;
        float repeatFrom;
    } cases[] = {
        {Song::STREET_SCUFFLE, 0.581f, false, 0},   {Song::CUTSCENE_SONG, 1.0f, false, 0},
        {Song::ALLEYWAY_SADS, 0.581f, false, 0},    {Song::TOUCH_ME_SWEETLY, 0.41f, false, 0},
        {Song::RIDING_IN_TRUCK, 0.74f, true, 13.333f}, {Song::VERA_DAZE, 0.581f, true, 62.478f},
        {Song::IN_THE_SHADOWS, 0.581f, true, 27.1f}, {Song::FOREST, 0.581f, true, 25.263f},
    };
    // Songs follow each other without a Stop, so each Play has to set volume, style and repeat
    // point itself. For songs with a separate loop the repeat point must read 0.
    for (const auto& c : cases) {
        jukebox->Play(c.song);
        EXPECT_EQ(jukebox->GetCurrentSong(), c.song);
        EXPECT_FLOAT_EQ(source->volume, c.volume) << static_cast<int>(c.song);
        EXPECT_EQ(jukebox->alternateLoopStyle, c.wholeClip) << static_cast<int>(c.song);
        EXPECT_FLOAT_EQ(jukebox->introEndTime, c.repeatFrom) << static_cast<int>(c.song);
    }
}

// Every song plays its own clips: what sounds first, and what follows once an intro has ended.
TEST_F(JukeboxTest, EachSongPlaysItsOwnClips) {
    const struct {
        Song song;
        const char* first;  // the intro, or the whole clip
        const char* then;   // the loop, or the whole clip again
    } cases[] = {
        {Song::STREET_SCUFFLE, "streetScuffleIntro", "streetScuffleLoop"},
        {Song::CUTSCENE_SONG, "cutsceneSongIntro", "cutsceneSongLoop"},
        {Song::ALLEYWAY_SADS, "", "alleywaySadsLoop"},
        {Song::DARK_FEELINGS, "darkFeelingsIntro", "darkFeelingsLoop"},
        {Song::TARGET_SIGHTED, "targetSightedIntro", "targetSightedLoop"},
        {Song::FOREST, "forest", "forest"},
        {Song::DRAMATIC_INTERLUDE, "dramaticInterludeIntro", "dramaticInterludeLoop"},
        {Song::VERA_DAZE, "veraDaze", "veraDaze"},
        {Song::MT_COLDTIMES, "mtColdtimesIntro", "mtColdtimesLoop"},
        {Song::TOUCH_ME_SWEETLY, "", "touchMeSweetly"},
        {Song::RIDING_IN_TRUCK, "ridingInTomateTruck", "ridingInTomateTruck"},
        {Song::IN_THE_SHADOWS, "inTheShadows", "inTheShadows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.song));
        jukebox->Play(c.song);
        std::vector<std::string> sounding;
        for (const auto& sound : source->Sounding()) sounding.push_back(sound.clip ? sound.clip->name : "");
        // An empty name marks a song without an intro. Otherwise exactly one clip may sound, so a
        // leftover from the song before would fail too.
        if (*c.first) {
            EXPECT_EQ(sounding, std::vector<std::string>{c.first});
        } else {
            EXPECT_TRUE(sounding.empty()) << "a loop-only song starts on the next frame";
        }
        // 1.25 s is beyond the longest intro, while the whole-clip songs are still in their first
        // pass.
        RunFrames(5);  // past every intro
        EXPECT_EQ(Clip(), c.then);
        EXPECT_TRUE(source->isPlaying());
        // Silences the song, so the next round starts with nothing sounding.
        jukebox->Stop();
    }
}

// After three frames the 0.5 s intro is over and the loop is running, so NONE has to stop a
// looping clip. The volume also returns to the default.
TEST_F(JukeboxTest, NoneStopsTheMusicAndALaterSongStarts) {
    jukebox->Play(Song::CUTSCENE_SONG);
    RunFrames(3);
    jukebox->Play(Song::NONE);
    EXPECT_EQ(jukebox->GetCurrentSong(), Song::NONE);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume, Jukebox::DEFAULT_VOLUME);
    // Two seconds in which a loop that was still pending would have started.
    RunFrames(8);
    EXPECT_FALSE(source->isPlaying());
    jukebox->Play(Song::TOUCH_ME_SWEETLY);
    RunFrames(1);
    EXPECT_EQ(Clip(), "touchMeSweetly");
}

// Stop(true) keeps the current song's name, plain Stop() resets it to NONE. Both must also cancel
// the follow-up: the loop after an intro, or the repeat of a whole clip.
TEST_F(JukeboxTest, StopSilencesWithOrWithoutForgettingTheSong) {
    jukebox->Play(Song::STREET_SCUFFLE);
    jukebox->Stop(true);
    EXPECT_EQ(jukebox->GetCurrentSong(), Song::STREET_SCUFFLE);
    RunFrames(8);
    EXPECT_FALSE(source->isPlaying()) << "no loop follows a stopped intro";

    jukebox->Play(Song::FOREST);
    jukebox->Stop();
    EXPECT_EQ(jukebox->GetCurrentSong(), Song::NONE);
    RunFrames(2);
    EXPECT_FALSE(source->isPlaying()) << "a stopped whole-clip song does not repeat";
    EXPECT_EQ(Clip(), "");
}

// With a time scale of 0 game time stands still, yet the 1 s intro must end after four frames and
// give way to the loop.
TEST_F(JukeboxTest, MusicGoesOnWhileGameTimeIsStopped) {
    engine::Time::SetTimeScale(0);
    jukebox->Play(Song::STREET_SCUFFLE);
    RunFrames(4);
    EXPECT_EQ(Clip(), "streetScuffleLoop");
    EXPECT_TRUE(source->isPlaying());
}

// A song whose clips are both null plays nothing and does not fail. A number outside the
// enumeration is treated as NONE, and the warning names that number.
TEST_F(JukeboxTest, SongsWithoutClipsOrNumbersPlaySilence) {
    jukebox->darkFeelingsIntro = nullptr;
    jukebox->darkFeelingsLoop = nullptr;
    jukebox->Play(Song::DARK_FEELINGS);
    RunFrames(2);
    EXPECT_FALSE(source->isPlaying());

    jukebox->Play(static_cast<Song>(42));
    EXPECT_EQ(jukebox->GetCurrentSong(), Song::NONE);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "42"));
}

// A jukebox enabled later does not take over the shared instance. When the first is destroyed the
// instance becomes null and does not pass to the second, although that one still exists.
TEST_F(JukeboxTest, TheFirstEnabledJukeboxStaysTheOne) {
    auto* second = Make("Another")->AddComponent<Jukebox>();
    EXPECT_EQ(Jukebox::instance, jukebox);
    EXPECT_NE(second->source, nullptr) << "each plays through its own source";
    scene.Destroy(&jukebox->object());
    RunFrames(1);
    EXPECT_EQ(Jukebox::instance, nullptr);
}

}  // namespace
