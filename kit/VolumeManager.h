#pragma once
// The three volume settings (master, music, sound effects). They are kept as linear factors, as
// the settings sliders show them, set on the audio mixer in decibels and kept in the save record.
#include <string_view>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "kit/SaveFile.h"

class VolumeManager : public engine::Component {
public:
    // The mixer's exposed parameters, in decibels.
    static constexpr std::string_view MASTER_VOLUME = "masterVol";
    static constexpr std::string_view MUSIC_VOLUME = "musicVol";
    static constexpr std::string_view SFX_VOLUME = "sfxVol";
    // Factors at or below this are silence: the mixer's floor, never minus infinity.
    static constexpr float SILENT_FACTOR = 0.0001f;

    // Set by the scene.
    engine::AudioMixerPtr masterMix;
    // The settings as factors (1 = full volume); 0 until the save record is applied.
    float masterVolume = 0;
    float musicVolume = 0;
    float sfxVolume = 0;
    // The save record has not been applied yet.
    bool firstLoad = true;

    // 20 x log10(factor) decibels; a factor at or below SILENT_FACTOR (0 included, or not a
    // number) gives the mixer's silent floor.
    static float ToDecibels(float volumeFactor);

    // Store the factor and set the matching mixer parameter.
    void SetMasterVolume(float volume);
    void SetMusicVolume(float volume);
    void SetSfxVolume(float volume);
    // Sets a mixer parameter from a factor without storing anything.
    void SetVolume(std::string_view volumeType, float volumeFactor);
    float GetMasterVolume() const { return masterVolume; }
    float GetMusicVolume() const { return musicVolume; }
    float GetSfxVolume() const { return sfxVolume; }
    // Sets all three parameters again from the stored factors.
    void OnAudioConfigurationChanged(bool deviceWasChanged);

    // The save-file subscriber: loading takes the three factors (one that is not a number counts
    // as full volume) and sets the mixer; the first load also follows changes of the audio output.
    // Saving stores the factors.
    void DrinkSaveFile(SaveFile::Data& record, bool isLoading);

    void Start() override;
    void OnDestroy() override;

private:
    void ApplyAll();

    engine::Event<bool>::Id configurationListener_ = 0;
};
