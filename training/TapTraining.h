#pragma once
// The tap exercises: up to five seconds of tapping on the struggle meter against the lesson's top
// power. A session turns the points reached into training ticks, tells the gym master how it went
// and remembers what it cost in stamina: the next session asks for that much.
#include <vector>

#include "engine/Color32.h"
#include "engine/Decimal.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "training/TrainingMethod.h"

class TapTraining : public TrainingMethod {
public:
    // Stamina taken after a won session.
    static constexpr float COMPLETION_STAMINA_COST = 13;
    static constexpr float COMPLETION_NO_REGEN_SECONDS = 3;
    static constexpr int SESSION_SECONDS = 5;
    // The stamina the first session asks for.
    static constexpr float FIRST_SESSION_STAMINA = 100;

    bool didWin = false;
    float strugglePoints = 0;
    float startingStamina = 0;
    float staminaSpent = 0;

    // The worth of a lost session by how far it got towards the points a good tapper reaches; a
    // won one is worth the top row.
    static double Multiplier(bool won, double ratio);
    // Ticks a session pays: its points' base (0.7 up to 1.3) times its multiplier.
    static engine::Decimal SessionTicks(bool won, float points, float expectedPoints);

    float GetRequiredStamina() override;
    float GetMinTimeBetweenSessions() override { return 2.4f; }
    void Reset() override;
    void CleanUp() override;
    engine::Routine Train() override;

    // The struggle itself: opened on the meter, watched frame by frame, then scored.
    engine::Routine DoTapStruggle();

protected:
    // Sets the scene up for a session.
    virtual void PreTraining() = 0;
    // Every frame of the struggle, with the meter's points.
    virtual void MidTraining(float points) = 0;
    // Once the session is scored.
    virtual void PostTraining(bool won, float points) = 0;

private:
    bool struggling_ = false;
};

// Powering up: the player glows brighter the more he taps, and wins an aura.
class PowerUpTraining : public TapTraining {
public:
    // The glow starts at this many points and is full at 100.
    static constexpr float GLOW_START_POINTS = 35;
    // Above this the player holds the high power-up pose.
    static constexpr float HIGH_POSE_POINTS = 65;

    void Reset() override;
    void CleanUp() override;

protected:
    void PreTraining() override;
    void MidTraining(float points) override;
    void PostTraining(bool won, float points) override;

private:
    void Undress();
};

// Breaking a stack beside the player: one piece for every full share of the points, the rest
// cracking the next piece. The gym master sets the count and what the pieces are made of.
class BreakBricksTraining : public TapTraining {
public:
    static constexpr engine::Color32 PLANK_COLOR{77, 58, 35, 255};
    static constexpr engine::Color32 BRICK_COLOR{209, 121, 68, 255};
    static constexpr engine::Color32 METAL_COLOR{100, 100, 115, 255};
    static constexpr int SORTING_ORDER = 25;
    // The column stands this far right of the exercise, one piece above the other.
    static constexpr float COLUMN_OFFSET_X = 7;
    static constexpr float PIECE_HEIGHT = 3;
    static constexpr float BREAK_STEP_SECONDS = 0.1f;
    static constexpr float BREAK_FRAME_SECONDS = 0.083f;
    static constexpr float RESPAWN_SECONDS = 2;
    // Sprite indices: the whole piece, the cracked one; 1 to the last are the breaking frames.
    static constexpr int WHOLE_SPRITE = 0;
    static constexpr int CRACKED_SPRITE = 2;

    int brickCount = 1;
    engine::Color32 brickColor = PLANK_COLOR;
    // Taken from the prefabs' gym bricks when empty.
    std::vector<engine::SpritePtr> brickSprites;
    // Bottom piece first; a broken piece's slot is empty.
    std::vector<engine::Ref<engine::SpriteRenderer>> bricks;
    bool initialSpawn = true;
    bool bricksSpawned = false;

    float GetMinTimeBetweenSessions() override { return 2.7f; }
    void Reset() override;
    void CleanUp() override;

    void SpawnBricks();
    engine::SpriteRenderer* SpawnBrick(engine::Color32 color);
    void DestroyBricks();
    engine::Routine BreakBricks(float points);
    engine::Routine BreakBrick(int brickIndex);

protected:
    void PreTraining() override;
    void MidTraining(float) override {}
    void PostTraining(bool won, float points) override;

private:
    void ShowSprite(engine::SpriteRenderer& brick, int index) const;
};
