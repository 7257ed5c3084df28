/*
 * Picks a sound's variant and works out its pitch, fixed or slightly varied, from the sound's
 * override or the voice's own.
 */
#include "kit/Voice.h"

#include "engine/Random.h"

engine::AudioClipPtr Voice::Sound::GetRandom() const {
    if (variants.empty()) return nullptr;
    return variants[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(variants.size())))];
}

float Voice::GetPitch(const Sound& sound) const { return sound.pitchOverride != 0 ? sound.pitchOverride : pitch; }

float Voice::GetRandomPitch(const Sound& sound) const {
    const float base = sound.pitchOverride > 0 ? sound.pitchOverride : pitch;
    // A base of 2 gives 1.9 to 2.1.
    return base * engine::Random::Range(RANDOM_PITCH_MIN, RANDOM_PITCH_MAX);
}
