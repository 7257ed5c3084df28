#pragma once
// The HUD's counters: each sits on a UI text and writes one value of the player (or, for the
// power level, of a fighter) into it every frame. Gold and the power level write only when the
// value changed; their first frame always writes. Main thread only.
#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "kit/BigNumber.h"

class Character;
class Player;

// The gold the player holds: gold minus what still lies on the ground, never below 0.
class Gold : public engine::Component {
public:
    engine::Ref<engine::Text> label;
    engine::Ref<Player> source;
    BigNumber lastAmount = -1;

    void Start() override;
    void Update() override;
};

// The effective power level of the nearest fighter above (or on) the object, else the player's,
// in full.
class PowerLevel : public engine::Component {
public:
    engine::Ref<engine::Text> text;
    engine::Ref<Character> source;
    engine::Decimal lastPower = -1;

    void Start() override;
    void Update() override;
};

// The premium-token balance, as a whole number with separators.
class MorvaneTokenText : public engine::Component {
public:
    engine::Ref<engine::Text> label;
    engine::Ref<Player> source;

    void Start() override;
    void Update() override;
};

// The realised wisdom.
class NuggetsOfWisdom : public engine::Component {
public:
    engine::Ref<engine::Text> label;
    engine::Ref<Player> source;

    void Start() override;
    void Update() override;
};

// The unrealised wisdom minus what still lies on the ground.
class UnrealisedWisdom : public engine::Component {
public:
    engine::Ref<engine::Text> label;
    engine::Ref<Player> source;

    void Start() override;
    void Update() override;
};
