/*
 * Plays one song at a time on a single audio source, in one of two styles. Play clears the
 * previous state, finds the song's table row and copies its clips from the component's fields;
 * Update then keeps the music going. A song with a loop clip plays an optional intro once and then
 * repeats the loop, while a whole-clip song restarts from a point past its opening. Awake has to
 * run before Play, since it supplies the source.
 */
#include "kit/Jukebox.h"

#include <string>

#include "engine/Log.h"

namespace {

// One row of the song table: the clip fields of its playback style and its source volume.
struct SongInfo {
    Jukebox::Song song;
    // These point to fields of Jukebox, not to clips, so the table can be constexpr while the
    // clips are read from the instance when a song starts. A null entry means the song has no such
    // part.
    engine::AudioClipPtr Jukebox::*intro;
    engine::AudioClipPtr Jukebox::*loop;
    engine::AudioClipPtr Jukebox::*fullSong;
    float introEndTime;  // whole-clip songs: where they repeat from
    float volume;
};

using S = Jukebox::Song;
constexpr float V = Jukebox::DEFAULT_VOLUME;

constexpr SongInfo SONGS[] = {
    {S::STREET_SCUFFLE, &Jukebox::streetScuffleIntro, &Jukebox::streetScuffleLoop, nullptr, 0, V},
    {S::CUTSCENE_SONG, &Jukebox::cutsceneSongIntro, &Jukebox::cutsceneSongLoop, nullptr, 0, 1.0f},
    {S::ALLEYWAY_SADS, nullptr, &Jukebox::alleywaySadsLoop, nullptr, 0, V},
    {S::DARK_FEELINGS, &Jukebox::darkFeelingsIntro, &Jukebox::darkFeelingsLoop, nullptr, 0, V},
    {S::TARGET_SIGHTED, &Jukebox::targetSightedIntro, &Jukebox::targetSightedLoop, nullptr, 0, V},
    {S::FOREST, nullptr, nullptr, &Jukebox::forest, 25.263f, V},
    {S::DRAMATIC_INTERLUDE, &Jukebox::dramaticInterludeIntro, &Jukebox::dramaticInterludeLoop, nullptr, 0, V},
    {S::VERA_DAZE, nullptr, nullptr, &Jukebox::veraDaze, 62.478f, V},
    {S::MT_COLDTIMES, &Jukebox::mtColdtimesIntro, &Jukebox::mtColdtimesLoop, nullptr, 0, V},
    {S::TOUCH_ME_SWEETLY, nullptr, &Jukebox::touchMeSweetly, nullptr, 0, 0.41f},
    {S::RIDING_IN_TRUCK, nullptr, nullptr, &Jukebox::ridingInTomateTruck, 13.333f, 0.74f},
    {S::IN_THE_SHADOWS, nullptr, nullptr, &Jukebox::inTheShadows, 27.1f, V},
};

const SongInfo* FindSong(Jukebox::Song song) {
    for (const SongInfo& info : SONGS) {
        if (info.song == song) return &info;
    }
    return nullptr;
}

}  // namespace

void Jukebox::Awake() {
    source = GetComponent<engine::AudioSource>();
    // Adds a source only when the object does not already carry one.
    if (!source) source = object().AddComponent<engine::AudioSource>();
}

void Jukebox::Reset() {
    source->Stop();
    source->clip = nullptr;
    currentSong = Song::NONE;
    waitingForLoop = false;
    source->SetTime(0);
    introEndTime = 0;
    alternateLoopStyle = false;
    intro = loop = fullSong = nullptr;
}

// A Jukebox that never woke has no source yet.
bool Jukebox::HasSource() const {
    if (!source) engine::Log::Error("Jukebox: called before it woke; it has no audio source yet");
    return source != nullptr;
}

void Jukebox::Play(Song song, bool /*fadeIn*/) {
    // Asking for the song that is already current changes nothing, so it does not start over.
    if (song == currentSong || !HasSource()) return;
    Reset();
    // Has to follow Reset, which sets the current song to NONE.
    currentSong = song;
    source->volume = DEFAULT_VOLUME;

    const SongInfo* info = FindSong(song);
    if (!info) {
        if (song != Song::NONE) {
            engine::Log::Warning("Jukebox: no song number " + std::to_string(static_cast<int>(song)) +
                                 "; playing nothing");
        }
        // Puts currentSong back to NONE, so an unknown number is not remembered as playing. Asking
        // for Song::NONE also ends here and silences the jukebox without a warning.
        Reset();
        return;
    }
    if (info->intro) intro = this->*info->intro;
    if (info->loop) loop = this->*info->loop;
    if (info->fullSong) {
        fullSong = this->*info->fullSong;
        introEndTime = info->introEndTime;
        alternateLoopStyle = true;
    }
    source->volume = info->volume;
    // Set even without an intro: Update then finds the source idle and starts the loop. Whole-clip
    // songs never use it, because Update returns before testing it.
    waitingForLoop = true;

    if (intro) {
        // The intro plays over the source without becoming its clip; the loop follows it.
        source->loop = false;
        source->PlayOneShot(intro);
    }
    if (alternateLoopStyle) {
        source->loop = false;
        source->clip = fullSong;
        source->SetTime(0);
        source->Play();
    }
}

void Jukebox::Stop() {
    Stop(false);
    // Lets the same song be started again, as Play ignores a request for the current one.
    currentSong = Song::NONE;
}

void Jukebox::Stop(bool /*fadeOut*/) {
    if (!HasSource()) return;
    source->Stop();
    source->clip = nullptr;
    intro = loop = nullptr;
    waitingForLoop = false;
    alternateLoopStyle = false;
}

void Jukebox::Update() {
    if (alternateLoopStyle) {
        // The clip has run out, so it starts again at introEndTime: FOREST plays through once and
        // then repeats from 25.263 s.
        if (!source->isPlaying()) {
            source->Play();
            source->SetTime(introEndTime);
        }
        return;
    }
    if (!source->isPlaying() && waitingForLoop) {
        // Cleared so that the loop is started once; from then on the source repeats the clip by
        // itself.
        waitingForLoop = false;
        source->loop = true;
        source->clip = loop;
        source->Play();
    }
}
