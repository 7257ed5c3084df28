#pragma once
// The balancing exercise: the player stands on a beam that pivots under his feet. The beam's tilt
// feeds on itself and random knocks push it; he leans against it by holding A (left) or B (right).
// Lasting the whole session with stamina left is a success: he jumps off and flies back to where
// he started. A tilt at its limit, or no stamina left, throws him off: he falls, slides, rolls and
// lies exhausted; in the second balancing lesson spikes lie beside the beam and the fall hurts.
#include <string>
#include <utility>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "training/TrainingMethod.h"

class Player;

class BalancingTraining : public TrainingMethod {
public:
    // Seconds of a normal session, and of one shortened by the easier flow.
    static constexpr float DURATION = 20;
    static constexpr float EASIER_FLOW_DURATION = 3;
    // Seconds between two regular tick awards, and the ticks of one.
    static constexpr float EXP_TICK_FREQUENCY = 1;
    static inline const engine::Decimal EXP_TICK_VALUE = engine::Decimal::Parse("0.156");
    // At a tilt of 1 the beam stands this many degrees off level.
    static constexpr float TILT_DEGREES = 50;
    // The lean does nothing in the session's first moment.
    static constexpr float LEAN_DELAY = 0.18f;
    static constexpr float NO_REGEN_SECONDS = 3;
    static constexpr float BONUS_WORD_SECONDS = 0.8f;
    static constexpr float FLIGHT_SECONDS = 0.3f;
    // The fall: a push sideways, the slide's and the roll's speeds, the roll's length.
    static constexpr float FALL_PUSH = 15;
    static constexpr float SLIDE_SIDEWAYS_SPEED = 14;
    static constexpr float SLIDE_DOWN_SPEED = 65;
    static constexpr float ROLL_SPEED = 20;
    static constexpr float ROLL_DISTANCE = 4;
    // The spikes never leave him below this much health.
    static constexpr float SPIKE_HEALTH_FLOOR = 5;

    // Scene references.
    engine::Ref<engine::Object> balanceUi;
    engine::Ref<engine::Text> secondsRemainingText;
    engine::Ref<engine::Object> playerAnchor;
    engine::Ref<engine::Object> rotator;
    engine::Ref<engine::Text> bonusText;
    engine::Ref<engine::Object> spikesLeft;
    engine::Ref<engine::Object> spikesRight;
    engine::Ref<engine::SpriteRenderer> armWeights;
    // Middle, left lean, right lean.
    std::vector<engine::SpritePtr> armWeightSprites;
    // A spike strip's looks, from clean to most used.
    std::vector<engine::SpritePtr> spikeStripSprites;

    // The tilt: 0 level, -1 and +1 the limits (negative to the left).
    float currentBalance = 0;
    // The push on the tilt, in [-1, 1].
    float force = 0;
    engine::Vec3 playerStartPos;
    float duration = DURATION;
    float difficulty = 0;
    double startTime = 0;
    double lastKnockTime = 0;
    double lastExpTime = 0;
    int bonusesGiven = 0;
    // Falls onto each strip for as long as the game runs.
    int spikeStripFallsLeft = 0;
    int spikeStripFallsRight = 0;

    void Reset() override;
    engine::Routine Train() override;
    // Also gives the player back if the exercise goes away in the middle of a session.
    void CleanUp() override;
    bool OverrideStateMachine() override;
    bool IsAutoStart() override { return false; }

    // The session's length for this player: shortened only when he has bought the easier flow, has
    // not passed the lesson yet, is strong enough for it and has been past it before.
    static float SessionDuration(const Player& player);
    // A knock's size and the seconds between knocks at a difficulty; no knocks at 0.25 or below.
    struct Knock {
        float size = 0;
        float interval = 0;
    };
    static Knock KnockFor(float difficulty);
    // What a fall onto the spikes takes, by power progress (8 with none, 1 from half on).
    static float SpikeDamage(float progress);
    // Every renderer under the strip shows the look for that many falls (one step per three).
    void UpdateSpikeStrips(engine::Object* strip, int falls);
    // Pays that many seconds' worth of regular ticks and shows the word for a moment.
    void AddBonusSecondsWorthOfExpTicks(float seconds, const std::string& word);

    bool IsBalancing() const { return balancing_; }

private:
    void PreTraining();
    void MidTraining();
    void UpdateDifficulty();
    void UpdateForce();
    void DrainStamina();
    void MaybeKnock();
    void MaybeAddExp();
    void ApplyForce();
    void UpdateAngle();
    void UpdateFrame();
    void UpdateTimeRemaining();
    engine::Routine PostTraining(float secondsPassed, bool success);
    engine::Routine Succeed(Player& player);
    engine::Routine Fall(Player& player, float tilt);
    void PlayAnimation(const std::string& animation);
    void AttachPlayer(Player& player);
    void DetachPlayer();
    void HideTouchControls();
    void LevelBeam();
    float Elapsed() const;
    float Progress() const;

    bool balancing_ = false;
    // Laid down by a fall and not yet stood up.
    bool lyingDown_ = false;
    engine::Ref<Player> attached_;
    engine::Transform* playerParent_ = nullptr;
    engine::Ref<engine::Object> playerParentObject_;
};
