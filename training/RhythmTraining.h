#pragma once
// The rhythm exercises: a session shows the exercise's table move by move as ring buttons above
// the player, judges every press, pays experience and charges stamina per button, and tells the
// gym master whether the whole session was completed. The exercises supply the table and the
// player's look around the session.
#include <optional>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "training/RhythmButton.h"
#include "training/TrainingMethod.h"

class RhythmTraining : public TrainingMethod {
public:
    using ButtonType = RhythmButton::ButtonType;
    using Speed = RhythmButton::Speed;
    using Result = RhythmButton::Result;
    using Table = RhythmButton::Table;

    static constexpr float REQUIRED_STAMINA = 100;
    static constexpr float STAMINA_NO_REGEN_TIME = 3;
    static constexpr float WRONG_KEY_STAMINA = 3;
    static constexpr float HIDDEN_WRONG_KEY_STAMINA = 30;
    static constexpr double PAUSE_BETWEEN_MOVES = 0.75;
    static constexpr double PAUSE_BETWEEN_MOVEMENTS = 1.5;
    static constexpr float HIDDEN_EXP_BONUS = 1.15f;
    static constexpr int FAILURES_FOR_ACHIEVEMENT = 20;
    static constexpr float BUTTON_SPACING = 8;
    static constexpr float BUTTONS_ABOVE_PLAYER = 25;

    // One movement of three single fast buttons: A, B, X.
    static const Table EASY_MODE_MOVEMENTS;
    // Stamina a button costs by result.
    static float StaminaCost(Result result);

    Table movements;
    int totalButtons = 0;
    int buttonsPopped = 0;
    engine::Decimal perfectButtonExpFactor;
    int movementIndex = 0;
    int moveIndex = -1;
    double renderButtonsAtTime = 0;
    bool waitingForNewButtons = true;
    double expGain = 0;
    int failures = 0;
    // None between sessions and after a failure.
    std::optional<std::vector<engine::Ref<RhythmButton>>> currentButtons;
    bool isTraining = false;
    bool didWin = false;
    bool perfectRun = false;
    bool usingEasyTable = false;

    float GetRequiredStamina() override { return REQUIRED_STAMINA; }
    void Reset() override;
    engine::Routine Train() override;
    void CleanUp() override;

    virtual void PreTraining() = 0;
    virtual void MidTraining() = 0;
    virtual engine::Routine PostTraining(bool success) = 0;
    virtual void OnButtonPopped(Result result, RhythmButton* button);
    virtual void OnPlayerPressedWrongButton(ButtonType type);
    virtual bool ShouldHideMoves() { return false; }
    virtual Table GetMoves() = 0;

    void Start() override;
    void Update() override;

    void RenderNextMove();
    void CheckForButtonPresses();
    void OnTrainingCompleted();
    void OnTrainingFailed();
    void DestroyButtons();
    const RhythmButton::Move& GetCurrentMoves() const;
    // The score multiplier of the current movement: 0.75 at the first to 1.5 at the last (x 1.15
    // when the faces are hidden).
    float Multiplier();
    // The easy table's condition: the bought upgrade, a lesson below the highest one started, not
    // yet passed, with its power already reached.
    static bool UsesEasyTable();

private:
    void PrepareTable();
    bool prepared_ = false;
};
