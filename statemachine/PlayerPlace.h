#pragma once
// The player's place: the player as the game runs him (his machines, statemachine/ControlledPlayer),
// his body (a base sprite playing the numbered body frames, the clothes and hair over it, the
// equipment holder), his canvas and text templates, and the auras' templates in the registry.
class PlayerPlace {
public:
    // Registers "player" (shell/Places.h). The asset registry is built before it.
    static void Register();
};
