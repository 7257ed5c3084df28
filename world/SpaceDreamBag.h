#pragma once
// The dream's training scene: a punching bag that always breaks after a fixed number of hits and
// raises the player's power in steps as he hits it, and the ghost of his sensei, whose bubble is
// the tall kind on his left.
#include <string>

#include "engine/Ref.h"
#include "engine/Text.h"
#include "training/PunchingBag.h"
#include "training/Sensei.h"

class SpaceDreamPunchingBag : public PunchingBag {
public:
    // Each hit takes this share of the bag's health.
    static constexpr float HITS_TO_EMPTY = 125;
    static constexpr int CYCLE = 6;
    static inline const engine::Decimal POWER_PER_CYCLE = engine::Decimal(200000);

    engine::Ref<engine::Text> completionText;
    bool done = false;
    int hits = 0;

    void Update() override;
    void TakeAbsoluteDamage(Character* damageSource, float damage) override;
    float CalculateDamageToMe(Character* attacker, float damage) override;
    // "0%" before the first hit, "100%" once broken.
    std::string CompletionText() const;
};

class SpaceDreamSensei : public Sensei {
public:
    static constexpr engine::Vec3 TALL_SPEAK_OFFSET{-22.5f, 11.57f, 0};
    Speak* CreateSpeak(bool skippable) override;
};
