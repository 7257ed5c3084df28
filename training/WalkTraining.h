#pragma once
// The walk along the sea floor in the beach gym. While it is switched on it holds the player's
// controls: he walks left or right by holding a direction, the water slows him the further he is
// from the lesson's power, walking costs stamina, and every few seconds of ground actually covered
// pay a training tick and count as a success for the gym master.
#include "engine/Component.h"
#include "engine/Math.h"

class Player;

class WalkTraining : public engine::Component {
public:
    static constexpr float LOWEST_SPEED = 0.25f;
    static constexpr float HIGHEST_SPEED = 1;
    static constexpr float HIGHEST_STAMINA_DRAIN_PER_SECOND = 18.5f;
    static constexpr float LOWEST_STAMINA_DRAIN_PER_SECOND = 4.2f;
    static constexpr float TIME_BETWEEN_TICKS = 5;
    // The first tick comes this soon for a player with the easier flow redoing a lesson he is strong
    // enough for.
    static constexpr float EASIER_FLOW_FIRST_TICK = 0.25f;
    static constexpr float MIN_STAMINA_TO_WALK = 0.5f;
    static constexpr float NO_REGEN_TIME = 3;

    float origPlayerAnimSpeed = 1;
    // Seconds of walking since the last tick, counting only the share of each step really moved.
    float timeWalking = 0;
    // Floats in the water when standing still (else stands).
    bool isUnderwater = true;
    bool hasGivenFirstTick = false;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Walks the player one frame in that direction.
    void Walk(engine::Vec3 direction);
    // Sets every animator of the player's body to that playback speed.
    void UpdateAnimSpeed(float speed);
    // The speed factor and the stamina drain per second for a power progress (clamped to 0..1).
    static float SpeedFactor(float progress);
    static float StaminaDrain(float progress);

private:
    float TickInterval(const Player& player) const;
    static float Progress(const Player& player);
};
