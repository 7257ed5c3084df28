#pragma once
// The main menu: the menu button on the HUD, and the menu with its row of tabs and their screens.
// The settings tab comes first; a subsystem above the shell adds its screen's tab with AddTab
// when its own place is built, after the menu.
#include <string>

namespace engine {
class Button;
class Object;
class Scene;
}  // namespace engine

class MenuPlace {
public:
    // Registers "menu" (shell/Places.h), built under the UI canvas after the HUD's groups.
    static void Register();
    // Adds a tab captioned caption after the tabs already in the row, showing the screen (a child
    // of the menu's object, hidden until its tab is chosen), and returns the tab's button. The menu
    // must be built already.
    static engine::Button* AddTab(engine::Scene& scene, const std::string& name, const std::string& caption,
                       engine::Object* screen);
};
