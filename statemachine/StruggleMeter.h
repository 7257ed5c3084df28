#pragma once
// The tap-struggle meter. This is the least form the server client needs so far: ending a struggle
// early. The state machine fills in the meter, its score and the controls it hides.
#include "engine/Singleton.h"

class StruggleMeter : public engine::Singleton<StruggleMeter> {
public:
    // `instance` is the scene's meter; empty while none exists.

    // How often a struggle was ended early.
    int prematureEnds = 0;

    // Finishes the meter at once with a score of 0 and hides it. Nothing without a meter.
    static void EndStrugglePrematurely();
};
