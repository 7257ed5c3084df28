#pragma once
// What the world map's zone menu needs of the combat stages: moving the player to a stage on the
// server, and making that stage the one to fight. The combat screen answers and sets `current`
// while it lives, so the menu never reaches into the combat code.
#include <functional>

#include "records/Stages.h"

class StageTravel {
public:
    // The scene's combat screen; empty while none lives.
    static inline StageTravel* current = nullptr;

    virtual ~StageTravel() = default;

    // Asks the server to move the player to the stage; `then` gets its record once the server has
    // agreed. Failures are retried and shown by the call itself; there is no failure callback.
    virtual void RequestStage(int zoneId, int areaId, int stageId, std::function<void(const CombatStage&)> then) = 0;
    // Makes the stage (with the record the server gave) the current one and sets it up.
    virtual void EnterStage(int zoneId, int areaId, int stageId, CombatStage stage) = 0;
};
