#pragma once
// One step of a power-up chain: what it gains and how it looks and sounds. A plain record whose
// builder sets the fields after construction. Copies share the step's controller, as every state
// built over one chain shares its steps.
#include <functional>
#include <memory>
#include <string>

#include "engine/Decimal.h"
#include "fighters/Animation.h"
#include "kit/Voice.h"
#include "statemachine/PowerUpController.h"

template <typename F>
struct BasicPowerUpConfig {
    // Picks the voice sound shouted when the step begins.
    using GetSound = std::function<const Voice::Sound&(const Voice&)>;

    static inline const std::string POWER_UP_ANIM = Animation::POWER_UP;
    static inline const std::string HIGH_POWER_UP_ANIM = Animation::HIGH_POWER_UP;

    // A picker that always answers that field of the voice (powerUp2, say).
    static GetSound VoiceField(Voice::Sound Voice::*field) {
        return [field](const Voice& voice) -> const Voice::Sound& { return voice.*field; };
    }

    // The least the step gains; the gain is the larger of this and a share of the base power.
    engine::Decimal flatPowerGain;
    std::string animation = POWER_UP_ANIM;
    // The power is not raised over time (the controller sets it), the share is 10 % instead of 5 %,
    // and drone and buzz are silent.
    bool isTransformation = false;
    // The shout typed over the fighter when the step begins; empty shows none.
    std::string haaaText;
    // A rich-text colour ("#" and six hex digits).
    std::string haaaColor;
    int haaaSize = 0;
    // Above 0, the shout shakes with this magnitude.
    float haaaShake = 0;
    std::shared_ptr<BasicPowerUpController<F>> controller;
    // The rubble's rise speed factor for this step; 0 keeps the rubble on the ground.
    float rubbleSpeed = 0;
    bool openMouth = false;
    // Steps of one group run in one activation.
    int groupIndex = 0;
    // The step stands for its whole group when the fighter can reach a later group.
    bool groupLeader = false;
    // In the highest group a fighter reaches, this step replaces the steps of its group before it.
    bool overridePriors = false;
    GetSound haSoundGetter;
};

using PowerUpConfig = BasicPowerUpConfig<Character>;
