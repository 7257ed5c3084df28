#pragma once
// The progression subsystem's places: the achievement banner on the UI canvas, and the two menu
// screens it owns, the achievements list and the moves list (the main menu builds them into its
// tabs by name).
class ProgressionPlaces {
public:
    // Registers "achievement-popup", "achievements-screen" and "moves-screen" (shell/Places.h).
    static void Register();
};
