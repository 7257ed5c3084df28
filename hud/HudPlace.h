#pragma once
// The HUD's fighter gauges: the player's health, ki and stamina, and the stamina's exhaustion
// zone, at the top left of the main camera's view (they follow the camera).
class HudPlace {
public:
    // Registers "hud" (shell/Places.h). The player and the camera are built before it.
    static void Register();
};
