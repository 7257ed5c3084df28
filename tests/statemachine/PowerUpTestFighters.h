#pragma once
// A small fighter for the power-up tests: the fighter-base members the power-up state, its effects
// and the rubble call, under the fighter base's names, writing down what it is asked. It runs one
// state itself each frame while that state is current, as its machine would; it may be the
// scene's player. And a scene with the registry's power-up sounds, a rubble template of three
// pieces, a camera shake to read and the feats the power-ups earn written down.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/TapHandler.h"
#include "kit/Voice.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"
#include "shell/Shake.h"
#include "statemachine/ManagePowerUp.h"
#include "statemachine/PlayerOf.h"
#include "statemachine/PowerUpController.h"
#include "statemachine/RubblePiece.h"
#include "statemachine/State.h"
#include "tests/support/FightServices.h"
#include "tests/support/SceneFixture.h"

namespace poweruptest {
class Charger;
}  // namespace poweruptest

// A charger is its own family's player.
template <>
struct PlayerTypeOf<poweruptest::Charger> {
    using Type = poweruptest::Charger;
};

namespace poweruptest {

class Charger : public engine::Component {
public:
    enum class AuraType { REGULAR = 0, SOUL_FIST = 1, SUPER = 2 };
    struct SoundPlayed {
        engine::AudioClipPtr clip;
        float volume;
        float pitch;
    };
    struct Transformation {
        int level;
        engine::Decimal power;
    };

    // The scene's player, when a charger plays it.
    static inline Charger* instance = nullptr;

    // --- Power.
    engine::Decimal basePowerLevel = 100;
    engine::Decimal powerLevel = 100;
    int powerUpLimit = 3;

    // --- Body, voice and shout.
    Voice voice;
    engine::Ref<ScrollingRichText> haaaText;
    std::vector<std::string> played;
    bool mouthOpen = false;
    void Play(std::string_view anim) { played.emplace_back(anim); }
    void OpenMouth() { mouthOpen = true; }
    void CloseMouth() { mouthOpen = false; }
    engine::AudioSource* PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch) {
        sounds.push_back({clip, volume, pitch});
        return nullptr;
    }
    void PlayVoiceSound(const Voice::Sound& sound) { voiceSounds.push_back(&sound); }
    void StopVoiceAudio() { ++voiceStops; }

    // --- Auras, outline and transformation.
    bool auraActive = false;
    std::vector<AuraType> aurasActivated;
    int auraDisables = 0;
    int dustRings = 0;
    std::vector<float> outlineBrightness;
    std::vector<Transformation> transformations;
    void ActivateAura(AuraType type) {
        aurasActivated.push_back(type);
        auraActive = true;
    }
    void DisableAura() {
        ++auraDisables;
        auraActive = false;
    }
    bool IsAuraActive() const { return auraActive; }
    void SpawnDustBlowRing() { ++dustRings; }
    void SetWhiteOutlineBrightness(float brightness) { outlineBrightness.push_back(brightness); }
    void SetTransformation(int level, const engine::Decimal& power) {
        transformations.push_back({level, power});
        powerLevel = power;
    }

    // --- The state it runs, as a machine would.
    std::unique_ptr<State<Charger>> state;
    bool stateCurrent = false;
    void Enter(std::unique_ptr<State<Charger>> newState) {
        state = std::move(newState);
        stateCurrent = true;
        state->Start(*this);
    }
    void Enter() {
        stateCurrent = true;
        state->Start(*this);
    }
    void Leave() {
        stateCurrent = false;
        state->CleanUp(*this);
    }
    std::string GetStateName() const { return stateCurrent && state ? state->ToString() : "No State"; }
    bool IsCurrentStateDone() const { return !stateCurrent || !state || state->IsDone(*this); }
    bool IsPoweringUp() const { return GetStateName() == "ManagePowerUp" && !IsCurrentStateDone(); }
    void Update() override {
        if (stateCurrent && state) state->Update(*this);
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    // --- What it was asked.
    std::vector<SoundPlayed> sounds;
    std::vector<const Voice::Sound*> voiceSounds;
    int voiceStops = 0;
};

using PowerUp = ManagePowerUp<Charger>;
using Config = PowerUp::Config;

class PowerUpTest : public testsupport::SceneTest {
protected:
    PowerUpTest() {
        shake = testsupport::MakeFightServices(scene);
        shake->SetEnabled(false);

        prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        prefabs->powerUpBuzzSound = buzz;
        prefabs->powerUpDroneSound = drone;
        prefabs->sfxAudioGroup = sfx;
        prefabs->rubble = [this](engine::Scene& s, engine::Transform* parent) {
            engine::Object* o = s.CreateObject("Rubble", parent);
            o->AddComponent<RubbleContainer>();
            for (int i = 0; i < PIECES; ++i) {
                engine::Object* piece = s.CreateObject("Piece", &o->transform());
                piece->transform().SetLocalPosition({static_cast<float>(4 * i), 0, 0});
                piece->AddComponent<RubblePiece>();
            }
            ++rubbleMade;
            return o;
        };
        AchievementEvents::onEarned.Add([this](Player::Achievement a) { achievements.push_back(a); });

        charger = Make("Charger")->AddComponent<Charger>();
        engine::Object* shout = Make("Shout", &charger->transform());
        shout->AddComponent<engine::Text>();
        charger->haaaText = engine::Ref<ScrollingRichText>(shout->AddComponent<ScrollingRichText>());
        for (auto [sound, name] : {std::pair{&Voice::powerUp1, "powerUp1"}, {&Voice::powerUp2, "powerUp2"},
                                   {&Voice::powerUp3, "powerUp3"}, {&Voice::mediumHa, "mediumHa"},
                                   {&Voice::bigHa, "bigHa"}, {&Voice::hugeHa, "hugeHa"}}) {
            (charger->voice.*sound).variants = {engine::MakeAudioClip(name, 1)};
        }
        CloseBuild();
        Charger::instance = charger;
        // The registry's clips are read when the first state is built.
        PowerUp::InitialiseStatics();
    }
    ~PowerUpTest() override { Charger::instance = nullptr; }

    static float Now() { return static_cast<float>(engine::Time::time()); }
    // The shout as it shows now, without its tags.
    std::string Shout() const {
        std::string letters;
        for (const std::string& entry : charger->haaaText->characters) {
            bool inTag = false;
            for (char c : entry) {
                if (c == '<') inTag = true;
                if (!inTag) letters += c;
                if (c == '>') inTag = false;
            }
        }
        return letters;
    }
    int BuzzCount() const {
        int n = 0;
        for (const auto& s : charger->sounds) n += s.clip == buzz ? 1 : 0;
        return n;
    }
    PowerUp& State() const { return static_cast<PowerUp&>(*charger->state); }
    // Runs frames until the state reports done, at most for the seconds given; answers the time taken.
    double RunUntilDone(double maxSeconds) {
        const double started = engine::Time::time();
        while (!charger->IsCurrentStateDone() && engine::Time::time() - started < maxSeconds) RunFrames(1);
        return engine::Time::time() - started;
    }

    static constexpr int PIECES = 3;
    engine::AudioClipPtr buzz = engine::MakeAudioClip("buzz", 0.5f);
    engine::AudioClipPtr drone = engine::MakeAudioClip("drone", 2);
    engine::AudioMixerGroupPtr sfx =
        std::make_shared<const engine::AudioMixerGroup>(engine::AudioMixerGroup{"SFX", {}, ""});
    Prefabs* prefabs = nullptr;
    Shake* shake = nullptr;
    Charger* charger = nullptr;
    int rubbleMade = 0;
    std::vector<Player::Achievement> achievements;
};

}  // namespace poweruptest
