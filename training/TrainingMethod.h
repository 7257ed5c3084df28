#pragma once
// The base of the gym exercises that run in sessions. A training spot (BeginTrainingZone) drives
// one: it waits for the player's stamina and the rest gap, then runs Train to its end. Switching
// the exercise's object on puts it back to its idle look (Reset); switching it off undoes what it
// shows or holds (CleanUp).
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "records/Lessons.h"

class TrainingMethod : public engine::Component {
public:
    // The lessons and their numbers (records/Lessons.h: the player carries them).
    using Mode = TrainingMode;
    using ModeMeta = TrainingModeMeta;

    static constexpr float DEFAULT_MIN_TIME_BETWEEN_SESSIONS = 1.2f;

    // The member's name ("BOXING_BAG_1"); the number as text for a value that is no member.
    static std::string ModeName(Mode mode);

    // Stamina a session needs before it may start.
    virtual float GetRequiredStamina() { return 0; }
    // Seconds of rest from the end of one session to the start of the next.
    virtual float GetMinTimeBetweenSessions() { return DEFAULT_MIN_TIME_BETWEEN_SESSIONS; }
    // Back to the idle look, ready for a session.
    virtual void Reset() = 0;
    // One session, unstarted; the spot runs it inside its own routine and waits for its end, so
    // stopping the spot stops the session.
    virtual engine::Routine Train() = 0;
    // Undoes everything the exercise shows or holds.
    virtual void CleanUp() = 0;
    // True: the exercise takes charge of the player itself. False: the spot gives him the
    // training-mat controls.
    virtual bool OverrideStateMachine() { return false; }
    // False: the spot offers a start button instead of running sessions by itself.
    virtual bool IsAutoStart() { return true; }

    void OnEnable() override { Reset(); }
    void OnDisable() override { CleanUp(); }
};
