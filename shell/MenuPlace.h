#pragma once
// The main menu: the menu button on the HUD, and the menu with its row of tabs and their screens.
// Each screen that comes with the game adds its tab here, in the order the row shows them; today
// the row holds the settings, the moves list and the achievements list (the last two built by
// the progression subsystem, registered under their names).
class MenuPlace {
public:
    // Registers "menu" (shell/Places.h), built under the UI canvas after the HUD's groups.
    static void Register();
};
