/*
 * Each volume is held here as a linear factor and sent to the mixer in decibels. A setter stores
 * its factor, then SetVolume converts it and writes the parameter; loading a save record replaces
 * all three factors and resends them through ApplyAll. Start must run for the save file to reach
 * DrinkSaveFile, and OnDestroy ends that subscription and the audio listener.
 */
#include "kit/VolumeManager.h"

#include <cmath>

#include "engine/Log.h"

namespace {

float SavedFactor(float value) {
    // Infinity is replaced as well as NaN. The range is not checked, so a negative factor passes
    // and later becomes the silent floor.
    if (std::isfinite(value)) return value;
    engine::Log::Warning("VolumeManager: a saved volume is not a number; using full volume");
    return 1;
}

}  // namespace

float VolumeManager::ToDecibels(float volumeFactor) {
    // The negated test also catches NaN, which fails every comparison and would otherwise reach
    // log10.
    if (!(volumeFactor > SILENT_FACTOR)) return engine::AudioMixer::MIN_DB;
    // A factor of 1 gives 0 dB, 0.5 about -6 dB and 0.1 gives -20 dB.
    return 20.0f * std::log10(volumeFactor);
}

void VolumeManager::SetVolume(std::string_view volumeType, float volumeFactor) {
    // The setters store their factor before this test, so a missing mixer loses the sound change
    // but not the setting.
    if (!masterMix) {
        engine::Log::Warning("VolumeManager: no audio mixer to set " + std::string(volumeType) + " on");
        return;
    }
    masterMix->SetFloat(volumeType, ToDecibels(volumeFactor));
}

void VolumeManager::SetMasterVolume(float volume) {
    masterVolume = volume;
    SetVolume(MASTER_VOLUME, volume);
}

void VolumeManager::SetMusicVolume(float volume) {
    musicVolume = volume;
    SetVolume(MUSIC_VOLUME, volume);
}

void VolumeManager::SetSfxVolume(float volume) {
    sfxVolume = volume;
    SetVolume(SFX_VOLUME, volume);
}

void VolumeManager::ApplyAll() {
    SetVolume(MASTER_VOLUME, masterVolume);
    SetVolume(MUSIC_VOLUME, musicVolume);
    SetVolume(SFX_VOLUME, sfxVolume);
}

void VolumeManager::OnAudioConfigurationChanged(bool /*deviceWasChanged*/) { ApplyAll(); }

void VolumeManager::DrinkSaveFile(SaveFile::Data& record, bool isLoading) {
    if (!isLoading) {
        record.masterVolume = masterVolume;
        record.musicVolume = musicVolume;
        record.sfxVolume = sfxVolume;
        return;
    }
    masterVolume = SavedFactor(record.masterVolume);
    musicVolume = SavedFactor(record.musicVolume);
    sfxVolume = SavedFactor(record.sfxVolume);
    ApplyAll();
    // Listening starts only after a load, because the factors are 0 until then and an output
    // change would silence the mixer. The flag keeps later loads from adding a second listener, as
    // only one id is kept for removal.
    if (firstLoad) {
        firstLoad = false;
        configurationListener_ =
            engine::AudioSettings::onAudioConfigurationChanged().Add([this](bool changed) { OnAudioConfigurationChanged(changed); });
    }
}

void VolumeManager::Start() { SaveFile::Subscribe(SaveFile::Drink(this, &VolumeManager::DrinkSaveFile)); }

void VolumeManager::OnDestroy() {
    SaveFile::Unsubscribe(SaveFile::Drink(this, &VolumeManager::DrinkSaveFile));
    // The notification outlives the scene; leave it before going away.
    if (configurationListener_ != 0) engine::AudioSettings::onAudioConfigurationChanged().Remove(configurationListener_);
}
