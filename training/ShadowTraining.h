#pragma once
// The cave's last lesson: the player meditates while five shadow doubles of him stand around.
// Touching a shadow (or holding A, or touching the pull stone in the middle) drags shadows
// towards him; one that reaches him merges for a while and then flies back out. All five merged
// at once wins the session; running out of stamina or pressing the stop button loses it.
//
// ShadowTraining runs the session and reads the touches; each ShadowAspect runs its own state
// every frame.
#include <vector>

#include "engine/Color32.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"
#include "training/TrainingMethod.h"

class Hair;
class Shake;
class ShadowTraining;

class ShadowAspect : public engine::Component {
public:
    // Stored as its integer value.
    enum class State { IDLE = 0, PULLING = 1, SNAPPED = 2, IMMUNE = 3, RETURNING = 4, MERGED = 5, MERGE_RETURN = 6 };

    // Seconds a shadow can be pulled before it snaps back.
    static constexpr float MAX_PULL_TIME = 5;
    // Units per second of a shadow going back to its start point (and the jump of a snap).
    static constexpr float RETURN_SPEED = 4;
    static constexpr float PULLS_TO_REACH_ACHIEVABLE_DISTANCE = 1.5f;
    static constexpr float MERGE_RETURN_SPEED_FACTOR = 5.5f;
    static constexpr float SNAPPED_SECONDS = 1.5f;
    static constexpr float IMMUNE_SECONDS = 0.5f;
    static constexpr float MERGED_SECONDS = 3;
    static constexpr float STAMINA_PER_SECOND = 3.8f;
    static constexpr float MAX_JITTER = 0.7f;
    static constexpr int SHADOWS_TO_WIN = 5;

    // Shadows pulled and merged right now, and the largest difficulty ever given (it only grows).
    // They start over with the scene, that is when the game starts.
    static inline int pullCount = 0;
    static inline int mergedCount = 0;
    static inline float highestDifficulty = 0;

    // --- Scene values.
    engine::Color32 normalColor{40, 30, 55, 220};
    engine::Color32 immuneColor{120, 110, 140, 140};
    engine::AudioClipPtr breathHissSound;
    float hissVolume = 0.45f;
    float hissMinPitch = 0.5f;
    float hissMaxPitch = 1.5f;
    float timeBetweenHisses = 0.1f;
    float snapVolume = 0.25f;
    float mergeVolume = 0.25f;
    // The jitter on the body sprite.
    engine::Ref<Shake> shake;

    // --- State.
    State state = State::IDLE;
    engine::Vec3 startPos{};
    engine::Ref<engine::SpriteRenderer> sprite;
    float totalDistance = 0;
    double lastStateChangeTime = 0;
    float difficulty = 1;
    engine::Ref<ShadowTraining> trainingMethod;
    double lastHissSoundTime = -1000;
    // This shadow's copy of the player's hair.
    engine::Ref<Hair> hair;

    void ChangeState(State newState);
    void ChangeColor(engine::Color32 colour);
    // Moves up to moveAmount towards the destination (in the shadow's own plane) and returns the
    // distance still left; 0 once there.
    float MoveAndGetDistance(engine::Vec3 destination, float moveAmount);
    bool InStateFor(float duration) const;
    void SetDifficulty(float value);
    void SetTrainingMethod(ShadowTraining* training) { trainingMethod = engine::Ref<ShadowTraining>(training); }
    // Only an idle or returning shadow can be grabbed.
    void BeginPull();
    // Lets go of a pulled shadow; a long and far enough pull pays ticks.
    void EndPull();
    State GetState() const { return state; }

    // Ticks a released pull pays: f is the share of the way covered, r the share of the pull time.
    static engine::Decimal ReleaseTicks(float f, float r);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void UpdatePulling();
    void CopyPlayerHair();
    engine::Vec3 PlayerPosition() const;

    bool initialised_ = false;
};

class ShadowTraining : public TrainingMethod {
public:
    // Where the meditating player sits, from the training's object.
    static constexpr engine::Vec3 MEDITATION_SPOT{0, 10.5f, 0};
    static constexpr float DIFFICULTY_BASE = 0.1f;
    static constexpr float DIFFICULTY_STEP = 0.17f;
    static constexpr const char* PULL_LAYER = "UI";

    // In a fixed order: the keys U, I and O pull 0 and 1, 2 and 3, and 4.
    std::vector<engine::Ref<ShadowAspect>> shadowAspects;
    engine::Ref<engine::Object> stopButton;
    // Touching it pulls every shadow at once.
    engine::Ref<engine::Object> centralPull;
    bool allMerged = false;
    bool stopped = false;

    void Reset() override;
    engine::Routine Train() override;
    void CleanUp() override {}
    bool IsAutoStart() override { return false; }

    // One frame of pulling: touches, the A control and the shortcut keys.
    void HandleShadowTouching();
    // The stop button.
    void Stop();
    void AllMerged() { allMerged = true; }

    void Update() override;

private:
    void HoldTheScene();
    void DeactivateShadows();
};
