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
