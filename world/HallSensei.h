#pragma once
// The hall sensei. This is the least form the server client needs so far: the state he is put in.
// The hub code fills in placing him and passing the state on to the gym door and the gym master.
#include "engine/Event.h"
#include "engine/Singleton.h"
#include "records/Story.h"

class HallSensei : public engine::Singleton<HallSensei> {
public:
    // `instance` is the scene's hall sensei; empty while none exists.

    // His place in the story (records/Story.h).
    using SenseiState = ::SenseiState;

    // The state he was last put in (a SenseiState value), and how often he was.
    int state = 0;
    int loads = 0;

    // --- Meditation: the next gossip line and tip; a meditation starts them over.
    int gossipIndex = 0;
    int tipIndex = 0;

    // Stores the state and places or hides him for it. Nothing without a hall sensei.
    static void LoadState(int senseiState);

    // A stage advance moves him on (StageCalls::onSenseiStateLoaded).
    // A meditation starts his lines over and puts him where the new run begins.
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Event<int>::Id stageListener_ = 0;
    engine::Event<int>::Id meditationListener_ = 0;
    engine::Event<>::Id areaListener_ = 0;
};
