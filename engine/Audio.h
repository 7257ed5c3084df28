#pragma once
// The audio model. No sound device is needed: playback is simulated on the real-time clock
// (audio keeps playing while game time is stopped), so tests can ask what is sounding and where.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0;  // seconds
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

inline AudioClipPtr MakeAudioClip(std::string name, float length) {
    return std::make_shared<const AudioClip>(AudioClip{std::move(name), length});
}

class AudioMixer;

// A named output of a mixer (sound effects, music). The mixer's parameter named volumeParameter,
// in decibels, sets the group's volume; without a mixer the group plays at full volume.
struct AudioMixerGroup {
    std::string name;
    std::weak_ptr<const AudioMixer> mixer;
    std::string volumeParameter;

    // The group's volume as a factor (1 = full volume).
    float Gain() const;
};

using AudioMixerGroupPtr = std::shared_ptr<const AudioMixerGroup>;

// A mixer with named parameters that the game sets in decibels.
class AudioMixer {
public:
    // The mixer's range; anything quieter (minus infinity included) is the silent floor.
    static constexpr float MIN_DB = -80;
    static constexpr float MAX_DB = 20;

    // Every exposed parameter starts at 0 dB.
    AudioMixer(std::string name, std::vector<std::string> exposedParameters);

    const std::string& name() const { return name_; }
    // Sets an exposed parameter, kept within MIN_DB..MAX_DB (not-a-number reads as the floor).
    // An unknown name changes nothing and answers false.
    bool SetFloat(std::string_view parameter, float decibels);
    // The parameter's value, or false for an unknown name.
    bool GetFloat(std::string_view parameter, float& decibels) const;

private:
    struct Parameter {
        std::string name;
        float value = 0;
    };
    std::string name_;
    std::vector<Parameter> parameters_;
};

using AudioMixerPtr = std::shared_ptr<AudioMixer>;

// The platform's audio output.
class AudioSettings {
public:
    // Called (with whether the output device changed) when the audio output is reconfigured.
    // Listeners must remove themselves before they go away.
    static Event<bool>& onAudioConfigurationChanged();
    // Hosts call this when the output changes.
    static void NotifyConfigurationChanged(bool deviceWasChanged) { onAudioConfigurationChanged()(deviceWasChanged); }

    // The mixer every sound goes through last, and its parameter that sets the master volume.
    // The window host plays every clip at this gain; none set is full volume.
    static void SetMasterMixer(std::shared_ptr<const AudioMixer> mixer, std::string volumeParameter);
    static float MasterGain();
    // A level in decibels as a factor; the mixer's floor (or below) is silence.
    static float DecibelsToGain(float decibels);
};

// Plays clips. The source's own clip plays through Play; one-shots play over it without
// replacing it. Pitch is the playback speed: 2 plays twice as fast, a negative pitch plays
// backwards (from the play position towards the start; a one-shot from just before its end). A
// non-looping clip stops at its end (or, backwards, at its start) and its play position goes back
// to 0.
class AudioSource : public Component {
public:
    static constexpr ComponentKind KIND = ComponentKind::AUDIO_SOURCE;
    AudioClipPtr clip;
    float volume = 1;
    bool loop = false;
    AudioMixerGroupPtr outputAudioMixerGroup;

    // Plays the clip from the play position (0 unless set while stopped), replacing what the
    // clip was doing. Without a clip nothing plays.
    void Play();
    // How far before its end a one-shot played backwards starts.
    static constexpr float BACKWARDS_START_MARGIN = 0.01f;

    // Plays a clip once over whatever plays, at volume x volumeScale; stays out of clip and time.
    // At a negative pitch it plays backwards from BACKWARDS_START_MARGIN before its end.
    void PlayOneShot(AudioClipPtr oneShot, float volumeScale = 1);

    // A copy of this source (clip, volume, loop, pitch, output) on a new child object of parent,
    // destroyed lifetime seconds of game time later. Nothing plays until the copy is told to.
    AudioSource* CopyUnder(Transform& parent, double lifetime) const;
    // Stops the clip and every one-shot; the play position goes back to 0.
    void Stop();
    // True while the clip or any one-shot is sounding.
    bool isPlaying() const;

    // The clip's play position in seconds. Set while playing it jumps; set while stopped it is
    // where the next Play starts. Kept within the clip's length.
    float time() const;
    void SetTime(float seconds);

    float pitch() const { return pitch_; }
    void SetPitch(float pitch);

    // What is sounding now, for tests and the window host.
    struct SoundingClip {
        AudioClipPtr clip;
        float position = 0;
        float volume = 0;
        bool oneShot = false;
    };
    std::vector<SoundingClip> Sounding() const;

private:
    struct Voice {
        AudioClipPtr clip;
        float volumeScale = 1;
        double startPosition = 0;
        double anchorTime = 0;
        bool oneShot = false;
    };

    double PositionOf(const Voice& voice, double now) const;
    bool HasEnded(const Voice& voice, double now) const;
    // Drops the voices that have finished by now.
    void Prune() const;
    const Voice* Main() const;

    float pitch_ = 1;
    float stoppedTime_ = 0;
    mutable std::vector<Voice> voices_;
};

}  // namespace engine
