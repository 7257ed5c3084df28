#pragma once
// A speaker's voice: its sounds by occasion (talk blips, shouts, pain, laughter) and its base
// pitch. Set in the scene on the voice manager, or made empty in code for those who have none.
#include <vector>

#include "engine/Audio.h"

struct Voice {
    // One occasion's sound: any of its variants, at a volume and optionally a pitch of its own.
    struct Sound {
        std::vector<engine::AudioClipPtr> variants;
        // 0 = none: the voice's pitch is used.
        float pitchOverride = 0;
        float volume = 1;

        // A variant drawn uniformly, or empty when there are none.
        engine::AudioClipPtr GetRandom() const;
    };

    static constexpr float RANDOM_PITCH_MIN = 0.95f;
    static constexpr float RANDOM_PITCH_MAX = 1.05f;

    Sound talk, hurt, death, tinyHa, mediumHa, bigHa, hugeHa, chargeUpSmall, chargeUpMedium, powerUp1, powerUp2,
        powerUp3, zenikan, soulFist1, soulFist2, soulFist3, soulFist4, laughter, puffing;
    float pitch = 1;
    // Talk blips only: a character whose voice type gives such a voice speaks with the enemy voice.
    bool talkingOnly = true;
    // The range a talk blip's cut-off fraction is drawn from.
    float talkingCutOffMin = 0.7f;
    float talkingCutOffMax = 0.85f;

    // The sound's override when it is not 0 (a negative one counts), else the voice's pitch.
    float GetPitch(const Sound& sound) const;
    // (The sound's override when it is above 0, else the voice's pitch) x a random factor from
    // RANDOM_PITCH_MIN to RANDOM_PITCH_MAX.
    float GetRandomPitch(const Sound& sound) const;
};
