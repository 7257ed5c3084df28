#pragma once
// The state in which a fighter powers up: its power climbs step by step through a chain of
// power-up steps, each with its own shout, voice, animation, rubble speed and effect. The chain is
// divided into groups, and one activation never crosses into the next group, so reaching a
// transformation takes a fresh activation. The fighter's powerUpLimit is the number of steps open
// to it. An activation continues where the power level stands: a fighter left half way through a
// step resumes it with its progress. The power reached stays when the state is left.
//
// Its name matters: a fighter in "ManagePowerUp" that is not done counts as powering up, which
// the rubble watches.
//
// Every power value is a decimal. The gain of a step is the larger of its flat gain and 5 % of the
// base power (10 % on a transformation step), rounded for display; the end of step i is the base
// power plus the gains of steps 0 to i.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Decimal.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/Extensions.h"
#include "kit/Voice.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"
#include "statemachine/PlayerOf.h"
#include "statemachine/PowerUpConfig.h"
#include "statemachine/PowerUpController.h"
#include "statemachine/PowerUpControllers.h"
#include "statemachine/RubbleContainer.h"
#include "statemachine/State.h"

template <typename T>
class ManagePowerUp : public State<T> {
public:
    using Fighter = PowerUpFighter<T>;
    using Config = BasicPowerUpConfig<Fighter>;
    using Chain = std::vector<Config>;

    // Seconds of game time over which one step raises the power from its start to its end.
    static constexpr float STANDARD_POWER_UP_TIME = 5.0f;
    static constexpr float DRONE_VOLUME = 0.15f;
    static constexpr float BUZZ_VOLUME = 0.3f;
    static constexpr float BUZZ_INTERVAL = 1.3f;
    static constexpr float SHOUT_LETTER_TIME = 0.16f;

    // The chain of a state built without one; built by InitialiseStatics.
    static inline std::shared_ptr<const Chain> DEFAULT_CHAIN;
    // The buzz played every BUZZ_INTERVAL while powering, and the looping drone.
    static inline engine::AudioClipPtr poweringUpSound;
    static inline engine::AudioClipPtr powerUpDroneSound;

    // Over the default chain, taken at start.
    ManagePowerUp() { InitialiseStaticsIfMissing(); }
    // Over a copy of the given steps (which share their controllers with the originals).
    explicit ManagePowerUp(Chain steps) : chain(std::make_shared<const Chain>(std::move(steps))) {
        InitialiseStaticsIfMissing();
    }

    std::string ToString() const override { return "ManagePowerUp"; }

    // The clips from the asset registry, and the default chain built afresh.
    static void InitialiseStatics() {
        [[maybe_unused]] static const bool registered = engine::SceneStatics::Register([] {
            DEFAULT_CHAIN.reset();
            poweringUpSound.reset();
            powerUpDroneSound.reset();
        });
        poweringUpSound = Prefabs::instance ? Prefabs::instance->powerUpBuzzSound : nullptr;
        powerUpDroneSound = Prefabs::instance ? Prefabs::instance->powerUpDroneSound : nullptr;
        DEFAULT_CHAIN = std::make_shared<const Chain>(BuildDefaultChain());
    }

    // The steps in order; none before the first start of a state built without a chain.
    std::shared_ptr<const Chain> chain;
    // The step being run; -1 when the power is past every step.
    int currentIndex = -1;
    // The group of the last step open to the fighter.
    int highestGroup = 0;
    // The looping drone, on the fighter's object for one activation.
    engine::Ref<engine::AudioSource> powerUpSoundLoop;
    // Game time of the last buzz.
    float lastPowerUpSound = 0;
    // The next step lies in a later group: the activation is over.
    bool groupEnded = false;
    engine::Ref<RubbleContainer> rubble;

    void Start(T& source) override {
        if (!chain) chain = DEFAULT_CHAIN;
        if (!chain) chain = std::make_shared<const Chain>();
        // A start without a clean-up before it (a script driving the state by hand) keeps one drone.
        DestroyDrone();
        if (engine::AudioSource* drone = source.object().template AddComponent<engine::AudioSource>()) {
            drone->volume = DRONE_VOLUME;
            drone->clip = powerUpDroneSound;
            drone->loop = true;
            if (Prefabs::instance) drone->outputAudioMixerGroup = Prefabs::instance->sfxAudioGroup;
            powerUpSoundLoop = engine::Ref<engine::AudioSource>(drone);
        }
        rubble.Reset();
        lastPowerUpSound = 0;
        groupEnded = false;
        const int limit = OpenSteps(source);
        highestGroup = limit > 0 ? Steps()[static_cast<std::size_t>(limit - 1)].groupIndex : 0;
        currentIndex = GetRelevantPowerUpIndex(source);
        if (!IsDone(source)) StartNewPowerUp(source);
        if (playerof::IsPlayer(source)) PowerUpControllerBase::AddAchievement(Player::Achievement::POWER_UP);
    }

    void CleanUp(T& source) override {
        if (const Config* step = GetCurrentConfig(source); step && step->controller) step->controller->CleanUp(source);
        PowerUpControllerBase::StopScreenshake();
        if (source.haaaText) source.haaaText->ScrollTextAway();
        source.StopVoiceAudio();
        source.CloseMouth();
        DestroyDrone();
    }

    bool IsDone(const T& source) const override {
        return currentIndex < 0 || currentIndex >= source.powerUpLimit || groupEnded;
    }

    // The first step whose end is above the fighter's power; -1 when there is none.
    int GetRelevantPowerUpIndex(const T& source) const {
        engine::Decimal end = source.basePowerLevel;
        const Chain& steps = Steps();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            end += DeterminePowerGain(source, steps[i]);
            if (end > source.powerLevel) return static_cast<int>(i);
        }
        return -1;
    }

    // The step whose presentation and range run now: an earlier group than the highest reachable
    // one runs whole as its leader; in the highest group the last overrider open to the fighter
    // stands for its group up to it. None when no step is being run.
    const Config* GetCurrentConfig(const T& source) const {
        const Chain& steps = Steps();
        if (currentIndex < 0 || currentIndex >= static_cast<int>(steps.size())) return nullptr;
        const Config& step = steps[static_cast<std::size_t>(currentIndex)];
        if (step.groupIndex < highestGroup) return GetGroupLeader(step.groupIndex);
        if (const Config* overrider = GetOverrider(source, step.groupIndex)) return overrider;
        return &step;
    }

    const Config* GetGroupLeader(int groupIndex) const {
        for (const Config& step : Steps()) {
            if (step.groupIndex == groupIndex && step.groupLeader) return &step;
        }
        return nullptr;
    }

    // The last overrider of the group among the steps open to the fighter.
    const Config* GetOverrider(const T& source, int groupIndex) const {
        const Chain& steps = Steps();
        const Config* found = nullptr;
        const int limit = OpenSteps(source);
        for (int i = 0; i < limit; ++i) {
            const Config& step = steps[static_cast<std::size_t>(i)];
            if (step.groupIndex > groupIndex) break;
            if (step.groupIndex == groupIndex && step.overridePriors) found = &step;
        }
        return found;
    }

    // (start, end) of the power over which the step runs: a whole group for an earlier group's
    // leader, the group's start to the step's end for an overrider, else the step's own gain.
    std::pair<engine::Decimal, engine::Decimal> GetPowerRangeForConfig(const T& source, const Config& pup) const {
        engine::Decimal start = source.basePowerLevel;
        engine::Decimal end = source.basePowerLevel;
        const bool wholeGroup = pup.groupIndex < highestGroup;
        const bool fromGroupStart = wholeGroup || pup.overridePriors;
        bool pupProcessed = false;
        for (const Config& step : Steps()) {
            if (wholeGroup ? step.groupIndex > pup.groupIndex : pupProcessed) break;
            const engine::Decimal gain = DeterminePowerGain(source, step);
            const bool countsTowardStart = fromGroupStart ? step.groupIndex < pup.groupIndex : &step != &pup;
            if (countsTowardStart) start += gain;
            end += gain;
            if (&step == &pup) pupProcessed = true;
        }
        return {start, end};
    }

    static engine::Decimal DeterminePowerGain(const T& source, const Config& pup) {
        return GainFor(source.basePowerLevel, pup);
    }

    // The shout of a transformation step: the last transformation the fighter can reach gets the
    // biggest. None for other steps.
    const Voice::Sound* GetHaSoundForTransformation(const T& source) const {
        const Chain& steps = Steps();
        const int count = static_cast<int>(steps.size());
        if (currentIndex < 0 || currentIndex >= count) return nullptr;
        if (!steps[static_cast<std::size_t>(currentIndex)].isTransformation) return nullptr;
        const int bound = std::min(count, source.powerUpLimit);
        int later = 0;
        for (int i = currentIndex + 1; i < bound; ++i) {
            if (steps[static_cast<std::size_t>(i)].isTransformation) ++later;
        }
        if (later == 0) return &source.voice.hugeHa;
        if (later == 1) return &source.voice.bigHa;
        return &source.voice.mediumHa;
    }

    // Begins the current step's presentation: its effect, pose, shout, rubble speed, drone and voice.
    void StartNewPowerUp(T& source) {
        const Config* step = GetCurrentConfig(source);
        if (!step) return;
        if (step->controller) step->controller->Start(source);
        source.Play(step->animation);
        if (step->openMouth) {
            source.OpenMouth();
        } else {
            source.CloseMouth();
        }
        if (source.haaaText) source.haaaText->ClearText();
        if (!rubble) rubble = engine::Ref<RubbleContainer>(RubbleContainer::Create(source));
        if (rubble) rubble->speedMulti = step->rubbleSpeed;
        if (!step->haaaText.empty() && source.haaaText) {
            source.haaaText->ScrollTextIn(step->haaaText, step->haaaColor, step->haaaSize, SHOUT_LETTER_TIME);
            if (step->haaaShake > 0) source.haaaText->Shake(step->haaaShake);
        }
        if (step->isTransformation) {
            if (powerUpSoundLoop) powerUpSoundLoop->Stop();
            return;
        }
        if (powerUpSoundLoop) {
            powerUpSoundLoop->Stop();
            powerUpSoundLoop->Play();
        }
        if (step->haSoundGetter) source.PlayVoiceSound(step->haSoundGetter(source.voice));
    }

    // The player's highest power level reachable by powering up (the soul fist not counted): the
    // end of the default chain's step powerUpLimit - 1, or the base power with no step open.
    // 0 without a player.
    static engine::Decimal GetPlayerMaxPowerExcludingSoulFist() {
        const auto* player = playerof::ThePlayer<T>();
        if (!player) return engine::Decimal::Zero;
        InitialiseStaticsIfMissing();
        const Chain& steps = *DEFAULT_CHAIN;
        const int limit = std::clamp(player->powerUpLimit, 0, static_cast<int>(steps.size()));
        engine::Decimal max = player->basePowerLevel;
        for (int i = 0; i < limit; ++i) max += GainFor(player->basePowerLevel, steps[static_cast<std::size_t>(i)]);
        return max;
    }

protected:
    void Perform(T& source) override {
        if (IsDone(source)) {
            // A finished activation holds the pose until the machine leaves.
            source.Play(Config::POWER_UP_ANIM);
            return;
        }
        const Config* step = GetCurrentConfig(source);
        if (!step) return;
        const auto [start, end] = GetPowerRangeForConfig(source, *step);
        const engine::Decimal range = end - start;
        if (!step->isTransformation) {
            const float share = engine::Time::deltaTime() / STANDARD_POWER_UP_TIME;
            const engine::Decimal increase = Extensions::Ceil(range * engine::Decimal(share), 2);
            const engine::Decimal raised = source.powerLevel + increase;
            source.powerLevel = raised < end ? raised : end;
        }
        // A step without gain counts as complete rather than dividing by zero.
        const float progress =
            range > engine::Decimal::Zero ? ((source.powerLevel - start) / range).ToSingle() : 1.0f;
        bool stepOver = true;
        if (step->controller) {
            step->controller->Perform(source, progress, end, GetHaSoundForTransformation(source));
            stepOver = step->controller->IsDone(source);
        }
        if (stepOver && source.powerLevel >= end) {
            if (source.haaaText) source.haaaText->ScrollTextAway();
            if (step->controller) step->controller->CleanUp(source);
            const int finishedGroup = step->groupIndex;
            currentIndex = GetRelevantPowerUpIndex(source);
            step = GetCurrentConfig(source);
            if (step && step->groupIndex > finishedGroup) groupEnded = true;
            if (IsDone(source)) {
                if (powerUpSoundLoop) powerUpSoundLoop->Stop();
            } else {
                StartNewPowerUp(source);
            }
        }
        const float now = PowerUpControllerBase::Now();
        if (now >= lastPowerUpSound + BUZZ_INTERVAL && step && !step->isTransformation) {
            source.PlaySound(poweringUpSound, BUZZ_VOLUME, 1);
            lastPowerUpSound = now;
        }
    }

private:
    const Chain& Steps() const {
        static const Chain NONE;
        return chain ? *chain : NONE;
    }

    // The number of steps open to the fighter, within the chain: a limit beyond the chain opens
    // the whole chain, and one of 0 or less opens none.
    int OpenSteps(const T& source) const {
        return std::clamp(source.powerUpLimit, 0, static_cast<int>(Steps().size()));
    }

    static engine::Decimal GainFor(const engine::Decimal& basePowerLevel, const Config& pup) {
        static const engine::Decimal TRANSFORMATION_SHARE = engine::Decimal::FromParts(1, 0, 0, false, 1);
        static const engine::Decimal STEP_SHARE = engine::Decimal::FromParts(5, 0, 0, false, 2);
        const engine::Decimal share = basePowerLevel * (pup.isTransformation ? TRANSFORMATION_SHARE : STEP_SHARE);
        return Extensions::RoundKzr(share > pup.flatPowerGain ? share : pup.flatPowerGain);
    }

    static void InitialiseStaticsIfMissing() {
        if (!poweringUpSound || !DEFAULT_CHAIN) InitialiseStatics();
    }

    void DestroyDrone() {
        if (engine::AudioSource* drone = powerUpSoundLoop.get()) drone->scene().Destroy(drone);
        powerUpSoundLoop.Reset();
    }

    static Chain BuildDefaultChain() {
        using Aura = BasicPowerUpAuraController<Fighter>;
        using Outline = BasicPowerUpOutlineController<Fighter>;
        using Transform1 = BasicPowerUpTransform1Controller<Fighter>;
        const std::string YELLOW = "#ffe27a";
        const std::string CYAN = "#AFFFF2";
        const std::string LOW_SHOUT = "Haaaaa...";
        auto voice = [](Voice::Sound Voice::*field) { return Config::VoiceField(field); };

        // (flat gain, group, animation, mouth open, shout, colour, size, shake, rubble, voice)
        auto step = [](long long flat, int group, const std::string& animation, bool openMouth, std::string shout,
                       std::string colour, int size, float shake, float rubbleSpeed,
                       typename Config::GetSound haSound) {
            Config c;
            c.flatPowerGain = engine::Decimal(flat);
            c.groupIndex = group;
            c.animation = animation;
            c.openMouth = openMouth;
            c.haaaText = std::move(shout);
            c.haaaColor = std::move(colour);
            c.haaaSize = size;
            c.haaaShake = shake;
            c.rubbleSpeed = rubbleSpeed;
            c.haSoundGetter = std::move(haSound);
            return c;
        };
        auto transformation = [](long long flat, int group) {
            Config c;
            c.flatPowerGain = engine::Decimal(flat);
            c.groupIndex = group;
            c.isTransformation = true;
            c.groupLeader = true;
            c.rubbleSpeed = 70;
            c.controller = std::make_shared<Transform1>();
            return c;
        };
        const std::string& LOW = Config::POWER_UP_ANIM;
        const std::string& HIGH = Config::HIGH_POWER_UP_ANIM;

        Chain chain;
        chain.push_back(step(10, 0, LOW, false, "HAAAAAA...", YELLOW, 28, 0, 0, voice(&Voice::powerUp1)));
        chain.push_back(step(120, 0, HIGH, true, "HAAAAAAAA...", YELLOW, 32, 0, 1.2f, voice(&Voice::powerUp2)));
        chain.push_back(step(1000, 0, HIGH, true, "HAAAAAAAAA...", YELLOW, 32, 0, 8.5f, voice(&Voice::powerUp3)));
        chain.back().controller = std::make_shared<Outline>();
        chain.push_back(step(12000, 0, HIGH, true, "HAAAAAAAAAA!", CYAN, 36, 0.25f, 40, voice(&Voice::powerUp3)));
        chain.back().overridePriors = true;
        chain.back().controller = std::make_shared<Aura>(false);
        chain.push_back(step(100000, 0, HIGH, true, "HAAAAAAAAAA!", CYAN, 36, 0.25f, 40, voice(&Voice::powerUp3)));
        chain.back().groupLeader = true;
        chain.back().overridePriors = true;
        chain.back().controller = std::make_shared<Aura>(true);
        chain.push_back(transformation(6000000, 1));
        chain.push_back(step(6000000, 1, LOW, false, LOW_SHOUT, "", 0, 0, 70, voice(&Voice::powerUp2)));
        chain.push_back(step(30000000, 1, LOW, false, LOW_SHOUT, "", 0, 0, 70, voice(&Voice::powerUp3)));
        chain.push_back(transformation(280000000, 2));
        chain.push_back(step(200000000, 2, LOW, false, LOW_SHOUT, "", 0, 0, 70, voice(&Voice::powerUp2)));
        chain.push_back(step(450000000, 2, LOW, false, LOW_SHOUT, "", 0, 0, 70, voice(&Voice::powerUp3)));
        chain.push_back(transformation(5000000000LL, 3));
        chain.push_back(step(3000000000LL, 3, LOW, false, LOW_SHOUT, "", 0, 0, 70, nullptr));
        chain.push_back(step(10000000000LL, 3, LOW, false, LOW_SHOUT, "", 0, 0, 70, nullptr));
        return chain;
    }
};
