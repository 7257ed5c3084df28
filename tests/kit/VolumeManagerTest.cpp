/*
 * Follows a volume factor from the setters or the save record to the decibels in the mixer. The
 * tests share a fixture mixer and read it back to see what the manager really set, separately from
 * the factor it stores. DrinkSaveFile works both ways: true takes the factors from the record,
 * false writes them into it. The stored factors are also what the manager sends again when the
 * audio output changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/Audio.h"
#include "kit/SaveFile.h"
#include "tests/support/TempFolder.h"
#include "kit/VolumeManager.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::AudioMixer;

// The level is 20 * log10(factor), so 0.5 gives -6.0206 and 0.001 gives -60. Zero would give minus
// infinity and a negative factor no number at all, so these, NaN and SILENT_FACTOR itself get the
// floor.
TEST(VolumeRuleTest, FactorsBecomeDecibelsWithASilentFloor) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float factor;
        float decibels;
    } cases[] = {
        {1.0f, 0.0f},   {0.5f, -6.0206f}, {0.1f, -20.0f}, {2.0f, 6.0206f}, {0.001f, -60.0f},
        {0.0f, AudioMixer::MIN_DB}, {-1.0f, AudioMixer::MIN_DB}, {nan, AudioMixer::MIN_DB},
        {VolumeManager::SILENT_FACTOR, AudioMixer::MIN_DB},
    };
    for (const auto& c : cases) {
        const float db = VolumeManager::ToDecibels(c.factor);
        EXPECT_TRUE(std::isfinite(db)) << c.factor;
        EXPECT_NEAR(db, c.decibels, 1e-3) << c.factor;
    }
}

class VolumeManagerTest : public testsupport::SceneTest {
protected:
    VolumeManagerTest() {
        mixer = std::make_shared<AudioMixer>(
            "Master", std::vector<std::string>{"masterVol", "musicVol", "sfxVol"});
    }

    VolumeManager* MakeManager() {
        auto* manager = Make("Volume")->AddComponent<VolumeManager>();
        // The mixer must be in place before a frame runs, because a loaded save record can reach
        // the manager as soon as it starts.
        manager->masterMix = mixer;
        return manager;
    }
    float Db(const char* parameter) const {
        // No expected level is near 999, so a parameter that could not be read is not mistaken for
        // one.
        float value = 999;
        EXPECT_TRUE(mixer->GetFloat(parameter, value));
        return value;
    }

    std::shared_ptr<AudioMixer> mixer;
};

TEST_F(VolumeManagerTest, SettersStoreTheFactorAndSetTheMixer) {
    VolumeManager* volume = MakeManager();
    EXPECT_EQ(volume->GetMasterVolume(), 0.0f) << "nothing until the save record is applied";
    volume->SetMasterVolume(0.5f);
    volume->SetMusicVolume(0.0f);
    volume->SetSfxVolume(1.0f);
    EXPECT_NEAR(Db("masterVol"), -6.0206f, 1e-3);
    EXPECT_EQ(Db("musicVol"), AudioMixer::MIN_DB);
    EXPECT_EQ(Db("sfxVol"), 0.0f);
    EXPECT_EQ(volume->GetMasterVolume(), 0.5f);
    EXPECT_EQ(volume->GetMusicVolume(), 0.0f);

    volume->SetVolume(VolumeManager::SFX_VOLUME, 0.1f);
    EXPECT_NEAR(Db("sfxVol"), -20.0f, 1e-3);
    EXPECT_EQ(volume->GetSfxVolume(), 1.0f) << "SetVolume stores nothing";
}

TEST_F(VolumeManagerTest, TheSaveRecordLoadsAndSavesTheThreeFactors) {
    testsupport::TempFolder dataFolder(true);
    auto* save = Make("SaveFile")->AddComponent<SaveFile>();
    // The load has to finish before the factors are set below, or the fresh record would replace
    // them.
    RunFrames(1);  // loads a fresh record from the empty data folder
    save->data.masterVolume = 0.5f;
    save->data.musicVolume = 0.25f;
    save->data.sfxVolume = 0.0f;
    VolumeManager* volume = MakeManager();
    RunFrames(1);  // it subscribes when it starts; the loaded record comes at once

    EXPECT_EQ(volume->GetMasterVolume(), 0.5f);
    EXPECT_EQ(volume->GetMusicVolume(), 0.25f);
    EXPECT_EQ(volume->GetSfxVolume(), 0.0f);
    EXPECT_NEAR(Db("musicVol"), -12.0412f, 1e-3);
    EXPECT_EQ(Db("sfxVol"), AudioMixer::MIN_DB);
    EXPECT_FALSE(volume->firstLoad);

    // Moving away from the loaded 0.25 shows that saving writes the current factor, not the one
    // that was loaded.
    volume->SetMusicVolume(0.75f);
    SaveFile::Data record;
    volume->DrinkSaveFile(record, false);
    EXPECT_EQ(record.masterVolume, 0.5f);
    EXPECT_EQ(record.musicVolume, 0.75f);
    EXPECT_EQ(record.sfxVolume, 0.0f);
}

TEST_F(VolumeManagerTest, AChangedAudioOutputGetsTheLevelsAgainOnceRegistered) {
    auto& notification = engine::AudioSettings::onAudioConfigurationChanged();
    // The notification is shared by the whole process, so the test compares with the count before
    // the manager registers instead of assuming zero.
    const std::size_t before = notification.Count();
    VolumeManager* volume = MakeManager();
    SaveFile::Data record;
    record.masterVolume = 0.5f;
    volume->DrinkSaveFile(record, true);
    volume->DrinkSaveFile(record, true);
    EXPECT_EQ(notification.Count(), before + 1) << "registered on the first load only";

    mixer->SetFloat("masterVol", 0.0f);  // the output was reset behind the game's back
    engine::AudioSettings::NotifyConfigurationChanged(true);
    // The level comes back from the stored factor 0.5, not from the mixer, which held 0 dB by
    // then.
    EXPECT_NEAR(Db("masterVol"), -6.0206f, 1e-3);

    scene.Destroy(&volume->object());
    RunFrames(1);
    EXPECT_EQ(notification.Count(), before);
    engine::AudioSettings::NotifyConfigurationChanged(false);  // must not reach the destroyed manager
}

// ToDecibels alone would turn NaN into silence, so the load has to replace it with 1 first, which
// gives 0 dB.
TEST_F(VolumeManagerTest, ASavedVolumeThatIsNotANumberIsFullVolume) {
    VolumeManager* volume = MakeManager();
    SaveFile::Data record;
    record.sfxVolume = std::nanf("");
    volume->DrinkSaveFile(record, true);
    EXPECT_EQ(volume->GetSfxVolume(), 1.0f);
    EXPECT_EQ(Db("sfxVol"), 0.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "VolumeManager"));
}

TEST_F(VolumeManagerTest, WithoutAMixerNothingIsSet) {
    VolumeManager* volume = MakeManager();
    volume->masterMix = nullptr;
    volume->SetMasterVolume(0.3f);
    EXPECT_EQ(volume->GetMasterVolume(), 0.3f);
    // The fixture's mixer is still at its starting level; a factor of 0.3 would have moved it to
    // about -10.5 dB.
    EXPECT_EQ(Db("masterVol"), 0.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "no audio mixer"));
}

}  // namespace
