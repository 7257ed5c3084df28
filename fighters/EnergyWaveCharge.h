#pragma once
// The wave's three-step charge-up sound: the three clips play once each, about 0.3 s apart, on the
// audio source of the component's own object; then the component removes itself.
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Ref.h"

class EnergyWaveCharge : public engine::Component {
public:
    static constexpr float SECONDS_BETWEEN_STEPS = 0.3f;
    static constexpr float VOLUME = 0.08f;

    engine::AudioClipPtr charge1, charge2, charge3;
    // Taken from the object when the component starts.
    engine::Ref<engine::AudioSource> source;
    int phase = 1;
    float nextPlay = 0;

    void Start() override;
    void Update() override;
};
