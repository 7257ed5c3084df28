#pragma once
// The one on-screen tap-struggle meter. It runs the combat clinch (the player against an enemy,
// the bar pushed from the middle towards either end), a solo struggle against a power, and the
// gym's tap training (a bar filled from the left against the clock, every tap paid in stamina).
// Whoever opens a struggle hears its end once through OnFinish.
//
// The meter's object is shown only while a struggle runs: its frame step, the decay, the blinking
// prompt and the struggle shouts all run on that object, so hiding it stops them.
#include <functional>

#include "engine/Audio.h"
#include "engine/Decimal.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "fighters/Player.h"

class Character;

class StruggleMeter : public engine::Singleton<StruggleMeter> {
public:
    // `instance` is the scene's meter; empty while none exists.

    // Called once when a struggle ends by itself: whether the tapping side won, and its points.
    using OnFinish = std::function<void(bool success, float points)>;

    // Clinch decay per second, before the combat multiplier.
    static constexpr float AVG_POINT_LOSS_PER_SECOND = 10;
    // Seconds between decay ticks.
    static constexpr float TICK_FREQUENCY = 0.5f;
    // The tap rate a good tapper reaches on a touch screen.
    static constexpr float TARGET_TAPS_PER_SECOND = 14.5f;
    // Points of one clinch tap before the power factor and the multiplier.
    static constexpr float MOBILE_BASE_POINT_GAIN = 10 / TARGET_TAPS_PER_SECOND;
    // Multiplies clinch gains and decay.
    static constexpr float COMBAT_STRUGGLE_MULTI = 2;


    // --- Scene values.
    // The clinch bar, growing left or right from the middle, and the training bar, growing from
    // the left. Their widths are in the bar sprites' size units.
    engine::Ref<engine::SpriteRenderer> barFromMiddle;
    engine::Ref<engine::SpriteRenderer> barFromLeft;
    static constexpr float MIDDLE_BAR_WIDTH = 12;
    static constexpr float LEFT_BAR_WIDTH = 24;
    // The blinking tap prompt.
    engine::Ref<engine::Object> tapText;
    // Whole seconds left.
    engine::Ref<engine::Text> secondsRemainingText;
    // The two ends of the clinch bar, shown only in a clinch.
    engine::Ref<engine::Text> loseText;
    engine::Ref<engine::Text> winText;
    engine::AudioClipPtr startSound;
    engine::AudioClipPtr tapSound;
    // The start sound plays on the first, the tap sound on the second.
    engine::Ref<engine::AudioSource> audioSource1;
    engine::Ref<engine::AudioSource> audioSource2;

    // --- The running struggle.
    // The meter's value, 0 to 100.
    float points = 50;
    // The tapping side (the player), and its opponent in a clinch (none otherwise).
    engine::Ref<Character> source;
    engine::Ref<Character> target;
    // The power the tapper is measured against.
    engine::Decimal difficultyPower;
    // The time limit in seconds; 0 or less means none.
    int maxSeconds = 0;
    // Running out of time is a loss whatever the points.
    bool alwaysFailOnTimeUp = false;
    // Reaching 0 points is a loss (clinch only).
    bool failOnZeroPoints = false;
    // Every tap costs stamina (training only).
    bool drainStamina = false;
    // Training rules for gains and decay.
    bool isTraining = false;
    // Game time the struggle began.
    float startTime = 0;
    // Game time the held finger began auto-tapping; 0 when it does not.
    float autoTapStartTime = 0;
    int autoTapsDoneSinceStartTime = 0;
    // The struggle has ended; later endings are ignored. True while none has been opened.
    bool finished = true;
    // Training: the points a good tapper should reach, and the points lost to decay so far
    // (partly won back by taps).
    float expectedPoints = 0;
    float degeneratedPoints = 0;
    // Taps counted in this struggle.
    int numberOfTaps = 0;
    OnFinish onFinish;

    // --- Opening a struggle. Each needs the scene's meter (without one a warning is logged and
    // nothing opens). Opening one while another runs replaces it: the first reports nothing.
    // A clinch: the bar starts in the middle; the source wins at 100 and loses at 0, and when the
    // time runs out it wins above 50 (unless failOnTimeUp).
    static void Struggle(Character* source, Character* target, OnFinish onFinish, int maxSeconds, bool failOnTimeUp);
    // A solo struggle against a power: the bar starts empty, 100 wins, running out of time loses.
    static void Struggle(Character* source, const engine::Decimal& difficultyPower, int maxSeconds,
                         OnFinish onFinish);
    // The gym's tap training: a solo struggle against the lesson's top power, paid in stamina, with
    // the taps' worth set by how far the player's power is into the lesson.
    static void TrainingStruggle(Player* player, int maxSeconds, OnFinish onFinish);
    // Aborts the running struggle without a report: finished, no points, the meter hidden and the
    // controls shown at once, and neither fighter of a running clinch is left marked for it.
    // Nothing without a meter.
    static void EndStrugglePrematurely();

    // One tap of the given weight; ignored while the meter is hidden.
    void OnTap(float multiplier);
    // Ends the struggle once: the controls come back, onFinish hears the result, the meter hides.
    void Finish(bool success);
    // Whether the meter is shown, that is, a struggle runs.
    bool IsShown() const { return object().activeSelf(); }

    void Start() override;
    void Update() override;

private:
    // Finish, reporting the given points (the time-out empties the meter first).
    void Finish(bool success, float reportedPoints);
    // Shows and hides the two kinds of bar and the clinch's end texts.
    void ShowClinchBar(bool clinch);
    // What every opening shares: counters, controls hidden, routines and the start sound.
    void CommonStart();
    void AddPoints(float delta);
    void ReadInput();
    void RefreshDisplay();
    void SetShown(bool shown);
    void ShowControlsNow();

    engine::Routine Degenerate();
    engine::Routine BlinkPrompt();
    engine::Routine StruggleVoice();

    // The delayed return of the controls after a struggle; a new struggle cancels it.
    engine::RoutineHandle showControlsLater_;
};
