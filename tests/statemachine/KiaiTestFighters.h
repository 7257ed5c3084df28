#pragma once
// Fighters for the kiai and energy-attack tests: real fighters on the energy scene whose body
// animation frame and normalised time the test sets, one of which may stand in for the player.
#include <string>

#include "statemachine/PlayerOf.h"
#include "tests/fighters/EnergyFixture.h"

namespace kiaitest {

class Fighter : public energytest::Fighter {
public:
    // The fighter that plays the player's part; nullptr for none.
    static inline Fighter* instance = nullptr;
    int frame = 0;
    float animTime = 0;
    int GetCurrentFrameNumber() const { return frame; }
    bool IsAnimTime(float targetTime) const { return animTime >= targetTime; }
};

}  // namespace kiaitest

template <>
struct PlayerTypeOf<kiaitest::Fighter> {
    using Type = kiaitest::Fighter;
};
