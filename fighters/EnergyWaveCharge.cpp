/*
 * Steps through three charge-up clips by game time and then removes itself.
 */
#include "fighters/EnergyWaveCharge.h"

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"

void EnergyWaveCharge::Start() { source = GetComponent<engine::AudioSource>(); }

void EnergyWaveCharge::Update() {
    const float now = static_cast<float>(engine::Time::time());
    if (!(now > nextPlay) || phase > 3) return;
    const engine::AudioClipPtr& clip = phase == 1 ? charge1 : phase == 2 ? charge2 : charge3;
    // A missing source or clip skips only the sound; the phase still advances, so the component
    // always reaches its end.
    if (source && clip) source->PlayOneShot(clip, VOLUME);
    ++phase;
    if (phase > 3) scene().Destroy(this);
    nextPlay = now + SECONDS_BETWEEN_STEPS;
}
