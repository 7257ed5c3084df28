/*
 * Checks how a voice settles a sound's pitch and draws one of its clips, and how a speaker type
 * leads to a voice. The pitch and clip tests use plain Voice and Sound objects. The manager tests
 * need a scene, because the lookup goes through a static instance that is set when the component
 * is added and cleared when its object is destroyed.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Random.h"
#include "kit/Voice.h"
#include "kit/VoiceManager.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::MakeAudioClip;

// An override of 0 means none, so both methods fall back to the voice's 1.2, while 1.5 replaces it
// in both.
TEST(VoiceTest, TheSoundsOverrideDecidesThePitch) {
    Voice voice;
    voice.pitch = 1.2f;
    const struct {
        float pitchOverride;
        float pitch;       // GetPitch
        float randomBase;  // the base GetRandomPitch scales
    } cases[] = {
        {0.0f, 1.2f, 1.2f},
        {1.5f, 1.5f, 1.5f},
        {-1.0f, -1.0f, 1.2f},  // a negative override counts for GetPitch only
    };
    // The fixed seed repeats the same draws on each run, so the spread check below cannot fail by
    // chance.
    engine::Random::Seed(7);
    for (const auto& c : cases) {
        Voice::Sound sound;
        sound.pitchOverride = c.pitchOverride;
        EXPECT_FLOAT_EQ(voice.GetPitch(sound), c.pitch) << c.pitchOverride;
        float lowest = 10, highest = -10;
        for (int i = 0; i < 200; ++i) {
            const float p = voice.GetRandomPitch(sound);
            lowest = std::min(lowest, p);
            highest = std::max(highest, p);
        }
        EXPECT_GE(lowest, c.randomBase * Voice::RANDOM_PITCH_MIN) << c.pitchOverride;
        EXPECT_LE(highest, c.randomBase * Voice::RANDOM_PITCH_MAX) << c.pitchOverride;
        // With a base of 1.2 the 200 draws must spread over more than 0.06; a constant factor
        // would pass the two bounds above but fail here.
        EXPECT_GT(highest - lowest, c.randomBase * 0.05f) << "the factor varies";
    }
}

TEST(VoiceTest, ARandomVariantComesFromTheList) {
    Voice::Sound empty;
    EXPECT_EQ(empty.GetRandom(), nullptr);

    Voice::Sound sound;
    for (const char* name : {"ha1", "ha2", "ha3"}) sound.variants.push_back(MakeAudioClip(name, 0.2f));
    engine::Random::Seed(3);
    std::set<std::string> drawn;
    // The result is used without a null check because the list is filled; only an empty one gives
    // null.
    for (int i = 0; i < 100; ++i) drawn.insert(sound.GetRandom()->name);
    EXPECT_EQ(drawn, (std::set<std::string>{"ha1", "ha2", "ha3"}));
}

TEST(VoiceTest, ANewVoiceHasItsDefaults) {
    const Voice voice;
    EXPECT_EQ(voice.pitch, 1.0f);
    EXPECT_TRUE(voice.talkingOnly);
    EXPECT_FLOAT_EQ(voice.talkingCutOffMin, 0.7f);
    EXPECT_FLOAT_EQ(voice.talkingCutOffMax, 0.85f);
    EXPECT_EQ(voice.talk.volume, 1.0f);
    // Zero leaves the talk sound at the voice's own pitch.
    EXPECT_EQ(voice.talk.pitchOverride, 0.0f);
}

class VoiceManagerTest : public testsupport::SceneTest {};

TEST_F(VoiceManagerTest, EveryKindOfSpeakerHasItsVoice) {
    // This has to come before the manager is added, since afterwards PLAYER gives a voice.
    EXPECT_EQ(VoiceManager::GetVoice(VoiceManager::VoiceType::PLAYER), nullptr) << "no voice manager yet";
    auto* manager = Make("Voices")->AddComponent<VoiceManager>();
    using VT = VoiceManager::VoiceType;
    // Addresses are compared, so two speakers swapped in the lookup would show. NONE and numbers
    // that name no speaker give null.
    const struct {
        VT type;
        Voice* voice;
    } cases[] = {
        {VT::NONE, nullptr},
        {VT::PLAYER, &manager->playerVoice},
        {VT::ENEMY, &manager->enemyVoice},
        {VT::SENSEI, &manager->senseiVoice},
        {VT::SHOP_KEEPER, &manager->shopKeeperVoice},
        {VT::POOR_DEVELOPER, &manager->poorDeveloperVoice},
        {VT::WAVE_MASTER, &manager->waveMasterVoice},
        {VT::GUT_MASTER, &manager->gutMasterVoice},
        {VT::SHADOW_MASTER, &manager->shadowMasterVoice},
        {VT::FANG_MASTER, &manager->fangMasterVoice},
        {VT::SENSEI_BACKWARDS, &manager->senseiBackwardsVoice},
        {VT::LLAMA, &manager->llamaVoice},
        {VT::RIRA, &manager->riraVoice},
        {VT::DREAMSCAPE_SPIRIT, &manager->dreamscapeSpiritVoice},
        {static_cast<VT>(14), nullptr},
        {static_cast<VT>(-1), nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(VoiceManager::GetVoice(c.type), c.voice) << static_cast<int>(c.type);
}

TEST_F(VoiceManagerTest, TheFirstWokenManagerStaysTheOne) {
    auto* first = Make("Voices")->AddComponent<VoiceManager>();
    Make("More voices")->AddComponent<VoiceManager>();
    EXPECT_EQ(VoiceManager::instance, first);
    scene.Destroy(&first->object());
    RunFrames(1);
    // The second manager still exists but does not take over, so lookups have no manager to use.
    EXPECT_EQ(VoiceManager::instance, nullptr);
}

}  // namespace
