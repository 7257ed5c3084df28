#include "fighters/Character.h"

#include "engine/Object.h"
#include "engine/Scene.h"

namespace {
// How long a pitched copy outlives its clip, so the tail is never cut.
constexpr float PITCHED_COPY_GRACE = 0.2f;
}  // namespace

engine::AudioSource* Character::PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch) {
    if (!clip) return nullptr;
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) source = object().AddComponent<engine::AudioSource>();
    if (pitch == 1) {
        source->PlayOneShot(clip, volume);
        return nullptr;
    }
    // A copy, so the pitch does not bend whatever else the fighter's own source is playing.
    engine::Object* copyObject = scene().CreateObject(object().name() + " sound");
    copyObject->transform().SetPosition(transform().position());
    auto* copy = copyObject->AddComponent<engine::AudioSource>();
    copy->volume = source->volume;
    copy->outputAudioMixerGroup = source->outputAudioMixerGroup;
    copy->SetPitch(pitch);
    copy->PlayOneShot(clip, volume);
    scene().Destroy(copyObject, clip->length + PITCHED_COPY_GRACE);
    return copy;
}

engine::Decimal Character::GetEffectivePowerLevel() const {
    // Percent first, so a stamina of exactly 60 of 100 is 60 and not a hair above it.
    const double percent = maxStamina > 0 ? static_cast<double>(stamina) * 100 / maxStamina : 0;
    // Exact decimal factors, so a full-stamina power level comes back unchanged.
    static const engine::Decimal F97 = engine::Decimal::Parse("0.97"), F95 = engine::Decimal::Parse("0.95"),
                                 F93 = engine::Decimal::Parse("0.93"), F90 = engine::Decimal::Parse("0.90"),
                                 F87 = engine::Decimal::Parse("0.87");
    if (percent > 70) return powerLevel;
    if (percent > 60) return powerLevel * F97;
    if (percent > 50) return powerLevel * F95;
    if (percent > 40) return powerLevel * F93;
    if (percent > 30) return powerLevel * F90;
    return powerLevel * F87;
}
