#pragma once
// A training spot: a trigger zone with an option overlay that drives one exercise. An auto-start
// exercise runs session after session while the player stands on the spot (waiting for his
// stamina and the rest gap between sessions); a manual one runs one session per press of the
// spot's A option. The player gets the training-mat controls for the stay (unless the exercise
// takes charge of him) and the combat controls back when he leaves or the session ends.
//
// Every wait is game time. The loop and the session are routines of this component, so leaving
// the spot (or switching it off) stops the session where it is.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/Interactive.h"
#include "shell/TriggerZone.h"
#include "training/TrainingMethod.h"

class Player;

class BeginTrainingZone : public engine::Component {
public:
    static constexpr float PAUSE_AFTER_SESSION = 0.5f;
    static constexpr const char* EXHAUSTED_ANIM = "Exhausted";
    static constexpr const char* STANCE_ANIM = "Stance";

    engine::Ref<TriggerZone> triggerZone;
    engine::Ref<Interactive> interactive;
    engine::Ref<TrainingMethod> trainingMethod;
    // Game time before which no session starts; 0: no wait.
    double earliestStartTimeForNextSession = 0;
    // Installed when the spot starts (may be empty).
    engine::Ref<TrainingMethod> defaultTrainingMethod;

    // Drives another exercise: the old one's object is switched off (its CleanUp runs), the new
    // one's on (its Reset runs; the same one set again runs both), the start button is offered
    // only for a manual exercise, and the rest gap starts over at none.
    void SetTrainingMethod(TrainingMethod* method);
    // One session of a manual exercise (the A option of the spot).
    void ManuallyStartTraining();
    void OnZoneUpdate(bool isActive);
    // The A option is available when the player has the stamina and the rest gap is over; the
    // overlay is rebuilt only when that changes.
    void UpdateInteractiveStartButton();

    // Unstarted routines, each run on this component.
    engine::Routine WaitAndTrain();
    engine::Routine WaitForStamina();
    engine::Routine WaitUntilNextSessionAvailable();
    engine::Routine DoTraining(bool restoreStateMachineAfter);

    // A session is running (inside Train or the pause after it).
    bool IsInSession() const { return inSession_; }

    void Start() override;
    void Update() override;
    // Switched off while the player is on it: ends the stay as leaving does, and a manual
    // session gives the combat controls back as its end would.
    void OnDisable() override;

private:
    bool ZoneActive() const;
    Interactive* TakeInteractive();
    void EndStay();
    static Player* CurrentPlayer();

    TriggerZone::SubscriberId subscription_ = 0;
    // The player's stay on an auto-start spot is on (its loop runs).
    bool stayOn_ = false;
    bool inSession_ = false;
    bool sessionRestores_ = false;
};
