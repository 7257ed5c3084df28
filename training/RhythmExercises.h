#pragma once
// The gym's rhythm exercises: each gives its table and the player's look around a session.
// Napping, slapping the water and lifting the weight show every key face; the ki ball and the
// energy beam hide them (a miss on a hidden face or a wrong key fails the session).
#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Color32.h"
#include "engine/Math.h"
#include "engine/ParticleSystem.h"
#include "engine/Animator.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"
#include "training/RhythmTraining.h"

namespace engine {
class Transform;
}

// The player lies on the floor for the session.
class NapTraining : public RhythmTraining {
public:
    static constexpr engine::Vec3 OFFSET{5.5f, -9, 0};
    static constexpr float ROTATION = -90;

    float originalRotation = 0;
    bool isPlayerDocked = false;

    void Reset() override;
    void PreTraining() override;
    void MidTraining() override {}
    engine::Routine PostTraining(bool success) override;
    Table GetMoves() override;

    static void ApplyOffsets(engine::Transform& t);
    void RemoveOffsets(engine::Transform& t) const;
};

// The player stands at the trough and slaps the water with the left hand (A) or the right (B).
class SlappingWaterTraining : public RhythmTraining {
public:
    static constexpr int TROUGH_ORDER_SLAPPING = 4;
    static constexpr int TROUGH_ORDER_IDLE = 25;

    engine::Ref<engine::ParticleSystem> splashToLeft, splashToRight;
    engine::Ref<engine::Animator> waterTrough;
    float slapDuration = 0.2f;
    float slapPause = 0.15f;
    engine::Vec3 playerOriginalPosition{};
    bool isPlayerDocked = false;
    // Slap routines running now (several may overlap).
    int slapsRunning = 0;

    void Reset() override;
    void CleanUp() override;
    void PreTraining() override;
    void MidTraining() override {}
    engine::Routine PostTraining(bool success) override;
    void OnButtonPopped(Result result, RhythmButton* button) override;
    void OnPlayerPressedWrongButton(ButtonType type) override;
    Table GetMoves() override;

    void SwingArmDown(bool isLeftArm, Result result);
    engine::Routine SwingArmDownRoutine(bool isLeftArm, Result result);
    void SpawnSplashEffect(bool isLeftArm, Result result);
    void ListSlots(engine::SlotList& slots) const override;
};

// The player lifts a weight that climbs with the moves of each movement.
class WeightTraining : public RhythmTraining {
public:
    static constexpr float SHAKE_SECONDS = 0.15f;
    static constexpr float SHAKE_MAGNITUDE = 0.3f;

    // The weight on its stand (a scene object that stays hidden; copies of it are shown).
    engine::Ref<engine::Object> karlStand;
    engine::Template karlPretty;
    engine::Ref<engine::Object> currentWeight;
    engine::Vec3 currentWeightStartPos{};
    int lastWeightPosition = 0;

    void Reset() override;
    void CleanUp() override;
    void PreTraining() override;
    void MidTraining() override;
    engine::Routine PostTraining(bool success) override;
    Table GetMoves() override;

    // The lift height for a move: 2-3 -> 2, 4-5 -> 3, 6 -> 4, else 1.
    static int HeightForMove(int moveIndex);
    void SpawnWeight();
    void DestroyWeight();
    void SwapWeightTo(const engine::Template& newWeight);
    void SwapWeightTo(engine::Object& newWeight);
    void UpdateWeightPosition(int position);
    void ListSlots(engine::SlotList& slots) const override;
};

// A ball of energy or rubber at the player that changes size through the session.
class BallTraining : public RhythmTraining {
public:
    static constexpr int BALL_ORDER = 25;

    engine::Ref<engine::SpriteRenderer> ball;
    int currentBallSize = 0;

    void Reset() override;
    void SpawnBall(int size, engine::Color32 colour);
    void DestroyBall();
    static engine::SpritePtr GetBallSprite(int size);
};

class KiBallTraining : public BallTraining {
public:
    static constexpr float BALL_ABOVE_ANCHOR = 4.4f;
    static constexpr double AFTER_BLAST_SECONDS = 0.5;

    void PreTraining() override;
    void MidTraining() override;
    engine::Routine PostTraining(bool success) override;
    bool ShouldHideMoves() override { return true; }
    Table GetMoves() override;
};

class RubberBallTraining : public BallTraining {
public:
    static constexpr engine::Vec3 PUFF_OFFSET{2.8f, -5.45f, 0};
    static constexpr double AFTER_PUFF_SECONDS = 0.3;

    engine::Color32 ballColour{190, 125, 40, 255};
    engine::Template puffEffectPrefab;
    void ListSlots(engine::SlotList& slots) const override;

    void PreTraining() override;
    void MidTraining() override;
    engine::Routine PostTraining(bool success) override;
    Table GetMoves() override;
};

class EnergyBeamTraining : public BallTraining {
public:
    static constexpr engine::Vec3 BALL_FROM_ANCHOR{-1, 4.4f, 0};

    void PreTraining() override;
    void MidTraining() override;
    engine::Routine PostTraining(bool success) override;
    bool ShouldHideMoves() override { return true; }
    Table GetMoves() override;
};
