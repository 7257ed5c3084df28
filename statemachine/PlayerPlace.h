#pragma once
// The player's place: the player as the game runs him (his machines, statemachine/ControlledPlayer),
// his body (a base sprite playing the numbered body frames, the equipment holder), his canvas and
// his text templates.
class PlayerPlace {
public:
    // Registers "player" (shell/Places.h). The asset registry is built before it.
    static void Register();
};
