#pragma once
// The gym balancing hook, a developer's tool that nothing in the game sets: setting reset puts
// the player into mode at progress levels above 1, with fixed lesson numbers (1,000 experience a
// level, one experience a tick), so that a gym lesson can be tried at any point of the game. The
// gym is rebuilt for the mode; nothing goes to the server.
#include "engine/Singleton.h"
#include "records/Lessons.h"

class Player;

class TestGymBalancing : public engine::Singleton<TestGymBalancing> {
public:
    int progress = 0;
    TrainingMode mode = TrainingMode::BOXING_BAG_1;
    // Applies the values on the next frame, once; cleared when applied.
    bool reset = false;

    void Update() override;
    // The values on the player: level progress + 1 at power 1 + progress x 0.01.
    void Apply(Player& player) const;
};
