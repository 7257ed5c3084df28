/*
 * Tracks what an audio source is playing without a per-frame update: a voice stores a start
 * position and the real time it was anchored, and its position is worked out from those when
 * asked. Queries first call Prune to drop voices that have ended. A source has at most one main
 * voice, which Play starts and SetTime moves, plus separate one-shots. The mixer part keeps volume
 * parameters in decibels and turns them into gains.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneLocal.h"
#include "engine/Time.h"

namespace engine {

AudioMixer::AudioMixer(std::string name, std::vector<std::string> exposedParameters) : name_(std::move(name)) {
    for (auto& p : exposedParameters) parameters_.push_back(Parameter{std::move(p), 0});
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    for (Parameter& p : parameters_) {
        if (p.name != parameter) continue;
        // Clamp would let NaN through, so NaN becomes the lowest level instead.
        p.value = std::isnan(decibels) ? MIN_DB : std::clamp(decibels, MIN_DB, MAX_DB);
        return true;
    }
    Log::Warning("AudioMixer: " + name_ + " has no exposed parameter " + std::string(parameter));
    return false;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    for (const Parameter& p : parameters_) {
        if (p.name != parameter) continue;
        decibels = p.value;
        return true;
    }
    return false;
}

Event<bool>& AudioSettings::onAudioConfigurationChanged() {
    static Event<bool> event;
    return event;
}

namespace {
struct MasterOutput {
    std::weak_ptr<const AudioMixer> mixer;
    std::string parameter;
};
MasterOutput& Master() {
    static MasterOutput master;
    return master;
}
float ParameterGain(const std::weak_ptr<const AudioMixer>& weak, const std::string& parameter) {
    const auto mixer = weak.lock();
    float decibels = 0;
    // A mixer that is gone or lacks the parameter leaves the volume unchanged instead of muting
    // it.
    if (!mixer || !mixer->GetFloat(parameter, decibels)) return 1;
    return AudioSettings::DecibelsToGain(decibels);
}
}  // namespace

void AudioSettings::SetMasterMixer(std::shared_ptr<const AudioMixer> mixer, std::string volumeParameter) {
    Master() = MasterOutput{std::move(mixer), std::move(volumeParameter)};
}

float AudioSettings::MasterGain() { return ParameterGain(Master().mixer, Master().parameter); }

float AudioSettings::DecibelsToGain(float decibels) {
    // Written as a negated test so that NaN also gives 0. The lowest level is full silence; above
    // it, 0 dB gives 1 and -20 dB gives 0.1.
    if (!(decibels > AudioMixer::MIN_DB)) return 0;
    return std::pow(10.0f, std::min(decibels, AudioMixer::MAX_DB) / 20.0f);
}

float AudioMixerGroup::Gain() const { return ParameterGain(mixer, volumeParameter); }

namespace {
double Now() { return Time::realtimeSinceStartup(); }
}  // namespace

// A voice anchored at 1 second has reached 4 after 2 seconds at pitch 1.5. Looping is not wrapped
// here; time does that.
double AudioSource::PositionOf(const Voice& voice, double now) const {
    return voice.startPosition + (now - voice.anchorTime) * pitch_;
}

bool AudioSource::HasEnded(const Voice& voice, double now) const {
    const double length = voice.clip ? voice.clip->length : 0;
    // Checked before looping, so a clip without length cannot keep a source playing. The fmod in
    // time relies on this too, as it would give NaN for a length of 0.
    if (length <= 0) return true;
    if (loop && !voice.oneShot) return false;
    const double position = PositionOf(voice, now);
    return pitch_ >= 0 ? position >= length : position <= 0;
}

void AudioSource::Prune() const {
    const double now = Now();
    std::erase_if(voices_, [&](const Voice& v) { return HasEnded(v, now); });
}

const AudioSource::Voice* AudioSource::Main() const {
    Prune();
    for (const Voice& v : voices_) {
        if (!v.oneShot) return &v;
    }
    return nullptr;
}

void AudioSource::Play() {
    std::erase_if(voices_, [](const Voice& v) { return !v.oneShot; });
    // A position set while stopped serves one Play only. It is clamped again below because clip
    // may have changed since.
    const float start = stoppedTime_;
    stoppedTime_ = 0;
    if (!clip) return;
    voices_.push_back(Voice{clip, 1, std::clamp<double>(start, 0, clip->length), Now(), false});
}

void AudioSource::PlayOneShot(AudioClipPtr oneShot, float volumeScale) {
    if (!oneShot) {
        // Said once for each object that asks, not at every play: a missing clip asked for on
        // every step would drown the log.
        static SceneLocal<std::set<std::string>> told;
        if (told->insert(object().name()).second) {
            Log::Warning("AudioSource: PlayOneShot was called without a clip on " + object().name() +
                         " (said once for each object)");
        }
        return;
    }
    // Played backwards, a voice ends at position 0, so a one-shot starts near its end instead;
    // from 0 it would be over at once.
    const double start = pitch_ < 0 ? std::max<double>(oneShot->length - BACKWARDS_START_MARGIN, 0) : 0;
    voices_.push_back(Voice{std::move(oneShot), volumeScale, start, Now(), true});
}

// The voices are not copied, so the copy is silent until it is played.
AudioSource* AudioSource::CopyUnder(Transform& parent, double lifetime) const {
    Object* copyObject = scene().CreateObject(object().name() + " copy", &parent);
    copyObject->SetLayer(object().layer());
    auto* copy = copyObject->AddComponent<AudioSource>();
    copy->clip = clip;
    copy->volume = volume;
    copy->loop = loop;
    copy->outputAudioMixerGroup = outputAudioMixerGroup;
    copy->pitch_ = pitch_;
    scene().Destroy(copyObject, lifetime);
    return copy;
}

void AudioSource::Stop() {
    voices_.clear();
    stoppedTime_ = 0;
}

bool AudioSource::isPlaying() const {
    Prune();
    return !voices_.empty();
}

float AudioSource::time() const {
    const Voice* main = Main();
    if (!main) return stoppedTime_;
    double position = PositionOf(*main, Now());
    const double length = main->clip->length;
    if (loop) {
        position = std::fmod(position, length);
        // Backwards play gives a negative remainder: position -1 in a 4 second clip becomes 3.
        if (position < 0) position += length;
    }
    return static_cast<float>(std::clamp(position, 0.0, length));
}

void AudioSource::SetTime(float seconds) {
    if (std::isnan(seconds)) seconds = 0;
    Prune();
    for (Voice& v : voices_) {
        if (v.oneShot) continue;
        v.startPosition = std::clamp<double>(seconds, 0, v.clip->length);
        v.anchorTime = Now();
        return;
    }
    // With no main voice, the time waits here for the next Play.
    stoppedTime_ = clip ? std::clamp(seconds, 0.0f, clip->length) : std::max(seconds, 0.0f);
}

void AudioSource::SetPitch(float pitch) {
    if (std::isnan(pitch)) pitch = 1;
    // Each voice carries on from where it is now, at the new speed.
    Prune();
    const double now = Now();
    for (Voice& v : voices_) {
        // Fixes the position reached at the old pitch, so pitch_ must change last. Without this, 2
        // seconds played at pitch 1 would count as 4 after a change to pitch 2.
        v.startPosition = PositionOf(v, now);
        v.anchorTime = now;
    }
    pitch_ = pitch;
}

std::vector<AudioSource::SoundingClip> AudioSource::Sounding() const {
    Prune();
    std::vector<SoundingClip> out;
    const double now = Now();
    for (const Voice& v : voices_) {
        const float position = v.oneShot ? static_cast<float>(PositionOf(v, now)) : time();
        // The reported volume is the source's times the voice's scale, without the mixer gains.
        out.push_back({v.clip, position, volume * v.volumeScale, v.oneShot});
    }
    return out;
}

}  // namespace engine
