#pragma once
// The progression subsystem's places: the achievement banner on the UI canvas, and the two menu
// screens it owns, the moves list and the achievements list, each added to the main menu's row of
// tabs when they are built (after the menu).
class ProgressionPlaces {
public:
    // Registers "achievement-popup" and "progression-tabs" (shell/Places.h).
    static void Register();
};
