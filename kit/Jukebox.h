#pragma once
// The background music: one song at a time, chosen by number. A song either plays an intro once
// and then loops a second clip, loops one clip, or plays one whole clip and then repeats it from
// a fixed point for ever. The music keeps playing across places and pauses (it steps every frame,
// also while game time is stopped) until another song or Stop is asked for.
#include "engine/Audio.h"
#include "engine/Singleton.h"

class Jukebox : public engine::Singleton<Jukebox, engine::SingletonClaim::FIRST_ENABLED> {
public:
    // Stored and passed as the integer value; stage records name their song by it.
    enum class Song {
        NONE = 0,
        STREET_SCUFFLE = 1,
        CUTSCENE_SONG = 2,
        ALLEYWAY_SADS = 3,
        DARK_FEELINGS = 4,
        TARGET_SIGHTED = 5,
        FOREST = 6,
        DRAMATIC_INTERLUDE = 7,
        VERA_DAZE = 8,
        MT_COLDTIMES = 9,
        TOUCH_ME_SWEETLY = 10,
        RIDING_IN_TRUCK = 11,
        IN_THE_SHADOWS = 12,
    };

    static constexpr Song HALLWAY_SONG = Song::ALLEYWAY_SADS;
    // The source volume of every song that does not set its own.
    static constexpr float DEFAULT_VOLUME = 0.581f;

    // `instance` is the first Jukebox enabled; empty once it is destroyed.

    // The music, set by the scene; a missing clip plays as silence.
    engine::AudioClipPtr streetScuffleIntro, streetScuffleLoop, cutsceneSongIntro, cutsceneSongLoop, alleywaySadsLoop,
        darkFeelingsIntro, darkFeelingsLoop, targetSightedIntro, targetSightedLoop, forest, dramaticInterludeIntro,
        dramaticInterludeLoop, veraDaze, mtColdtimesIntro, mtColdtimesLoop, touchMeSweetly, ridingInTomateTruck,
        inTheShadows;

    // The component's own audio source, through which all music plays (added when missing).
    engine::AudioSource* source = nullptr;
    Song currentSong = Song::NONE;
    // The current song's clips for its playback style.
    engine::AudioClipPtr intro, loop, fullSong;
    // An intro-and-loop (or loop-only) song was started and its loop is not playing yet.
    bool waitingForLoop = false;
    // The current song is a whole clip that repeats from introEndTime.
    bool alternateLoopStyle = false;
    float introEndTime = 0;

    // Starts the song unless it is the current one (then it is not restarted). NONE stops the
    // music; a number outside the enumeration is logged and played as NONE. fadeIn has no effect.
    void Play(Song song, bool fadeIn = false);
    // Stops the music; the current song becomes NONE.
    void Stop();
    // Stops the music but keeps currentSong. fadeOut has no effect.
    void Stop(bool fadeOut);
    Song GetCurrentSong() const { return currentSong; }

    void Awake() override;
    void Update() override;

private:
    bool HasSource() const;
    void Reset();
};
