#pragma once
// The gym master. This is the least form the game needs so far: the scene singleton and the
// level-up report. The training code fills in the gym set-up, dialogue and lessons.
#include "engine/Event.h"
#include "engine/Singleton.h"

class GymSensei : public engine::Singleton<GymSensei> {
public:
    // `instance` is the scene's gym master; empty while none exists.

    // The player's level when he entered the gym; 0 while he never did.
    int levelOnEnteringGym = 0;

    // When the player gained levels since entering the gym, sends the level-up event with the
    // levels gained and moves the baseline to the current level; otherwise nothing.
    void FlushLevelUpsEvent();

    // --- Check-in state: rebuilding the gym for the player's lesson.
    int stateUpdates = 0;
    // Rebuilds the gym for the current lesson. The training code fills this in.
    void UpdateState() { ++stateUpdates; }

    // --- Meditation: which line of each kind he says next; a meditation starts them all over.
    int genericGreetingIndex = 0;
    int genericSuccessIndex = 0;
    int specificSuccessIndex = 0;
    int genericMasteryIndex = 0;
    int genericFailureIndex = 0;
    int specificFailureIndex = 0;

    // Pausing the app or losing focus reports the levels gained so far.
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Event<>::Id pausedListener_ = 0, focusLostListener_ = 0;
};
