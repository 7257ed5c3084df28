#pragma once
// A developer component for trying voices out: while play is set it plays random clips of its
// list on its own audio source at a varied pitch, one after another.
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"

class PitchTest : public engine::Component {
public:
    std::vector<engine::AudioClipPtr> clips;
    float pitch = 1;
    // Above 0, each clip's pitch is pitch x (1 + a value drawn from -pitchRangeMulti to +pitchRangeMulti).
    float pitchRangeMulti = 0;
    // The next clip starts after this fraction of the last one's length.
    float cutOffFactor = 1;
    bool play = false;
    // Game time of the next clip.
    double nextPlay = 0;
    // Taken (or added) when the component starts.
    engine::AudioSource* audioSource = nullptr;

    void Start() override;
    void Update() override;
};
