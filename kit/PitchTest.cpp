/*
 * Plays randomly drawn clips in turn: Start secures an audio source, and Update waits for
 * nextPlay, then draws, plays and schedules.
 */
#include "kit/PitchTest.h"

#include <algorithm>

#include "engine/Random.h"
#include "engine/Time.h"

void PitchTest::Start() {
    audioSource = GetComponent<engine::AudioSource>();
    if (!audioSource) audioSource = object().AddComponent<engine::AudioSource>();
}

void PitchTest::Update() {
    if (!play || !audioSource || engine::Time::time() < nextPlay) return;
    // Only clips that exist can be drawn; with none there is nothing to try.
    std::vector<engine::AudioClipPtr> playable;
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(playable), [](const auto& c) { return c != nullptr; });
    if (playable.empty()) return;

    float p = pitch;
    // With pitch 1 and a range of 0.2 the result lies between 0.8 and 1.2.
    if (pitchRangeMulti > 0) p *= 1 + engine::Random::Range(-pitchRangeMulti, pitchRangeMulti);
    audioSource->SetPitch(p);
    const engine::AudioClipPtr clip =
        playable[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(playable.size())))];
    audioSource->PlayOneShot(clip);
    // A clip of length 2 with factor 0.5 lets the next start 1 later.
    nextPlay = engine::Time::time() + clip->length * cutOffFactor;
}
