#pragma once
// The combat subsystem's place: the combat screen, the gym's spawn point it puts the player back
// at, and the stage templates' registry beside the asset registry.
class CombatPlaces {
public:
    // Registers "combat" (shell/Places.h). The asset registry is built before it.
    static void Register();
};
