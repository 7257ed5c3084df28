#pragma once
// The game's three power-up effects: the regular aura (with an optional dust ring and the aura
// achievement), the white outline that fades in and out over its step, and the scripted first
// transformation with its shout.
#include "engine/Decimal.h"
#include "fighters/Player.h"
#include "kit/Voice.h"
#include "shell/ScrollingRichText.h"
#include "statemachine/PowerUpConfig.h"
#include "statemachine/PowerUpController.h"

template <typename F>
class BasicPowerUpAuraController : public BasicPowerUpController<F> {
public:
    // The base power from which keeping the aura lit earns its achievement.
    static constexpr int AURA_ACHIEVEMENT_BASE_POWER = 24000;
    static constexpr float SHAKE_MAGNITUDE = 0.4f;
    // Long enough to last the step; the clean-up stops it.
    static constexpr float SHAKE_DURATION = 100;

    explicit BasicPowerUpAuraController(bool spawnDustRing) : spawnDustRing(spawnDustRing) {}

    bool spawnDustRing = false;

    // The aura stays lit after the step.
    void CleanUp(F& source) override {
        PowerUpControllerBase::StopScreenshake();
        if (PowerUpControllerBase::IsScenePlayer(source) &&
            source.basePowerLevel >= engine::Decimal(AURA_ACHIEVEMENT_BASE_POWER) && source.IsAuraActive()) {
            PowerUpControllerBase::AddAchievement(Player::Achievement::UNLOCK_AURA);
        }
    }

protected:
    void _Start(F& source) override {
        source.ActivateAura(F::AuraType::REGULAR);
        if (spawnDustRing) source.SpawnDustBlowRing();
        PowerUpControllerBase::Screenshake(SHAKE_DURATION, SHAKE_MAGNITUDE);
    }
    void _Perform(F& /*source*/, float /*progress*/) override {}
};

template <typename F>
class BasicPowerUpOutlineController : public BasicPowerUpController<F> {
public:
    // Shares of the step's progress: full brightness from the first, fading from the second.
    static constexpr float WHEN_TO_REACH_MAX_BRIGHTNESS = 0.15f;
    static constexpr float WHEN_TO_FADE_OUT = 0.9f;
    static constexpr float SHAKE_MAGNITUDE = 0.15f;
    static constexpr float SHAKE_DURATION = 100;

    // Rises from 0 to 1 up to WHEN_TO_REACH_MAX_BRIGHTNESS, holds 1, falls to 0 from WHEN_TO_FADE_OUT.
    static float BrightnessAt(float progress) {
        if (progress <= WHEN_TO_REACH_MAX_BRIGHTNESS) return progress / WHEN_TO_REACH_MAX_BRIGHTNESS;
        if (progress >= WHEN_TO_FADE_OUT) return (1 - progress) / (1 - WHEN_TO_FADE_OUT);
        return 1;
    }

    void CleanUp(F& source) override {
        source.SetWhiteOutlineBrightness(0);
        PowerUpControllerBase::StopScreenshake();
    }

protected:
    void _Start(F& /*source*/) override { PowerUpControllerBase::Screenshake(SHAKE_DURATION, SHAKE_MAGNITUDE); }
    void _Perform(F& source, float progress) override { source.SetWhiteOutlineBrightness(BrightnessAt(progress)); }
};

template <typename F>
class BasicPowerUpTransform1Controller : public BasicPowerUpController<F> {
public:
    using Config = BasicPowerUpConfig<F>;

    static constexpr float SHAKE_AT = 1.5f;
    // Registered after the shake for the same time, so it fires one frame later.
    static constexpr float TRANSFORM_AT = 1.5f;
    static constexpr float SETTLE_AT = 3.0f;
    static constexpr float SHAKE_MAGNITUDE = 1.0f;
    static constexpr float SHAKE_DURATION = 100;
    static inline const std::string SHOUT = "HYAAA!!!";
    static inline const std::string SHOUT_COLOUR = "#FFFB99";
    static constexpr int SHOUT_SIZE = 44;
    static constexpr float SHOUT_LETTER_TIME = 0.05f;
    static constexpr float SHOUT_SHAKE = 0.5f;
    static constexpr float SCROLL_AWAY_LETTER_TIME = 0.2f;

    BasicPowerUpTransform1Controller() {
        this->RegisterTimeTrigger(SHAKE_AT, [](F&, const engine::Decimal&, const Voice::Sound*) {
            PowerUpControllerBase::Screenshake(SHAKE_DURATION, SHAKE_MAGNITUDE);
        });
        this->RegisterTimeTrigger(TRANSFORM_AT,
                                  [](F& source, const engine::Decimal& power, const Voice::Sound* desiredHaSound) {
                                      source.Play(Config::HIGH_POWER_UP_ANIM);
                                      if (source.haaaText) {
                                          source.haaaText->ScrollTextIn(SHOUT, SHOUT_COLOUR, SHOUT_SIZE,
                                                                        SHOUT_LETTER_TIME);
                                          source.haaaText->Shake(SHOUT_SHAKE);
                                      }
                                      if (desiredHaSound) source.PlayVoiceSound(*desiredHaSound);
                                      // The super hair and aura come with it, and the power is the step's end.
                                      source.SetTransformation(1, power);
                                  });
        this->RegisterTimeTrigger(SETTLE_AT, [](F& source, const engine::Decimal&, const Voice::Sound*) {
            PowerUpControllerBase::StopScreenshake();
            source.Play(Config::POWER_UP_ANIM);
            if (source.haaaText) source.haaaText->ScrollTextAway(SCROLL_AWAY_LETTER_TIME);
        });
    }

    void CleanUp(F& source) override {
        if (source.haaaText) source.haaaText->ScrollTextAway();
    }

protected:
    // The super aura comes with the transformation.
    void _Start(F& source) override { source.DisableAura(); }
    void _Perform(F& /*source*/, float /*progress*/) override {}
};

using PowerUpAuraController = BasicPowerUpAuraController<Character>;
using PowerUpOutlineController = BasicPowerUpOutlineController<Character>;
using PowerUpTransform1Controller = BasicPowerUpTransform1Controller<Character>;
