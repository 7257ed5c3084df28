/*
 * Builds the main menu in code: its panel, tab row, settings screen and close button, and the
 * behaviour of the HUD's menu button. BuildMenu adds the components first, then calls
 * BuildSettingsScreen, which reads some of them from the menu, and passes the screen to AddTabTo,
 * which spreads the row anew for each tab. Handlers that act on the menu, the settings or the
 * delete panel hold a Ref and check it when pressed. AddTab finds the menu by name, so it has to
 * come after BuildMenu.
 */
#include "shell/MenuPlace.h"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Slider.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "kit/VolumeManager.h"
#include "shell/HudLayout.h"
#include "shell/Menu.h"
#include "shell/MenuTabs.h"
#include "shell/Places.h"
#include "shell/SettingsScreen.h"

namespace {

using engine::Object;
using engine::Scene;
using engine::Vec2;

const engine::Color BACKDROP_COLOUR{0.06f, 0.07f, 0.1f, 1};
const engine::Color PANEL_COLOUR{0.12f, 0.13f, 0.18f, 1};
const engine::Color FIELD_COLOUR{0.2f, 0.22f, 0.28f, 1};
const engine::Color DANGER_COLOUR{0.45f, 0.12f, 0.12f, 1};

// BuildSettingsScreen later looks up the Image added here on both the screen and the menu, so each
// must go through Panel before that lookup.
void Panel(Object* o, engine::Color colour) { o->AddComponent<engine::Image>()->color = colour; }

engine::Button* Button(Scene& scene, Object* parent, const std::string& name, const std::string& caption, Vec2 position,
                       std::function<void()> onClick, Vec2 size = {260, 56}) {
    engine::Button* button = places::LabelledButton(scene, parent, name, caption, position, size, 22);
    Panel(&button->object(), FIELD_COLOUR);
    button->onClick.Add(std::move(onClick));
    return button;
}

// A slider with its caption to the left of it.
engine::Slider* LabelledSlider(Scene& scene, Object* parent, const std::string& name, const std::string& caption,
                               Vec2 position, std::function<void()> onChange) {
    // The position given is the slider's own, and the label goes 230 units left of it: a slider at
    // x -250 has its label at x -480.
    places::Label(scene, parent, name + " label", caption, {position.x - 230, position.y}, {200, 40}, 20);
    Object* o = places::UiObject(scene, parent, name, position, {240, 32});
    Panel(o, FIELD_COLOUR);
    auto* slider = o->AddComponent<engine::Slider>();
    // The new value is dropped because the operations passed in take no arguments.
    slider->onValueChanged.Add([onChange](float) { onChange(); });
    return slider;
}

// The settings tab's screen. Its controls call the screen through a handle, so a control pressed
// after the screen is gone does nothing.
Object* BuildSettingsScreen(Scene& scene, Object* menu) {
    Object* screen = places::UiObject(scene, menu, "Settings screen", {0, -30}, {1180, 560});
    Panel(screen, PANEL_COLOUR);
    auto* settings = screen->AddComponent<SettingsScreen>();
    const engine::Ref<SettingsScreen> ref(settings);
    // Turns a SettingsScreen method into a handler that can be stored; the Ref is copied into it,
    // so it does not depend on this function's locals.
    const auto call = [ref](void (SettingsScreen::*operation)()) {
        return [ref, operation] {
            if (ref) (ref.get()->*operation)();
        };
    };

    // Both are found by object name; if one is not in the scene, its field is left unset.
    if (Object* audio = scene.FindObject("Audio")) settings->volumeManager = audio->GetComponent<VolumeManager>();
    if (Object* ui = scene.FindObject("Main UI")) settings->gameUiCanvasScaler = ui->GetComponent<engine::UIRect>();
    settings->menuBackground = menu->GetComponent<engine::SpriteRenderer>();

    // Volumes, on the left.
    places::Label(scene, screen, "Sound heading", "SOUND", {-300, 230}, {400, 40}, 26);
    settings->masterVolume = LabelledSlider(scene, screen, "Master volume", "MASTER", {-250, 170},
                                            call(&SettingsScreen::OnVolumeSliderChange));
    settings->musicVolume = LabelledSlider(scene, screen, "Music volume", "MUSIC", {-250, 120},
                                           call(&SettingsScreen::OnVolumeSliderChange));
    settings->sfxVolume = LabelledSlider(scene, screen, "Effects volume", "EFFECTS", {-250, 70},
                                         call(&SettingsScreen::OnVolumeSliderChange));

    // Where the on-screen controls sit, on the right.
    places::Label(scene, screen, "Layout heading", "CONTROLS", {300, 230}, {400, 40}, 26);
    // Layout sliders report the start and end of a drag besides each change. Capturing by
    // reference works because this lambda is used only inside this function, while the handlers it
    // adds carry their own Ref.
    const auto layoutSlider = [&](const std::string& name, const std::string& caption, Vec2 position) {
        engine::Slider* slider =
            LabelledSlider(scene, screen, name, caption, position, call(&SettingsScreen::OnLayoutSliderChange));
        slider->onBeginDrag.Add(call(&SettingsScreen::OnLayoutSliderBeginDrag));
        slider->onEndDrag.Add(call(&SettingsScreen::OnLayoutSliderEndDrag));
        return slider;
    };
    settings->dpadLeftRight = layoutSlider("D-pad left-right", "PAD SIDE", {350, 170});
    settings->dpadUpDown = layoutSlider("D-pad up-down", "PAD UP", {350, 120});
    settings->abxLeftRight = layoutSlider("A B X left-right", "BUTTONS SIDE", {350, 70});
    settings->abxUpDown = layoutSlider("A B X up-down", "BUTTONS UP", {350, 20});
    settings->makeTheseTransparentWhileDragging = {screen->GetComponent<engine::Image>(),
                                                   menu->GetComponent<engine::Image>()};

    Button(scene, screen, "Save button", "SAVE", {0, -40}, call(&SettingsScreen::OnSaveClick));

    // Cloud saving.
    Object* cloudOff = places::UiObject(scene, screen, "Cloud saving off", {-300, -120}, {500, 60});
    Button(scene, cloudOff, "Set up cloud saving button", "SET UP CLOUD SAVING", {0, 0},
           call(&SettingsScreen::OnSetupCloudSavingClick), {400, 56});
    settings->cloudNotEnabled = cloudOff;
    // Takes the same place as the group above, so only one of the two should be active at a time;
    // the screen starts with cloud saving off.
    Object* cloudOn = places::UiObject(scene, screen, "Cloud saving on", {-300, -120}, {500, 60});
    places::Label(scene, cloudOn, "Cloud saving text", "CLOUD SAVING ON", {0, 14}, {500, 30}, 20);
    settings->cloudSaveEmail = places::Label(scene, cloudOn, "Cloud saving e-mail", "", {0, -16}, {500, 30}, 18);
    cloudOn->SetActive(false);
    settings->cloudEnabled = cloudOn;

    // The community pages.
    Button(scene, screen, "Forum button", "FORUM", {120, -120}, call(&SettingsScreen::OnRedditClick), {160, 50});
    Button(scene, screen, "Chat button", "CHAT", {300, -120}, call(&SettingsScreen::OnDiscordClick), {160, 50});
    Button(scene, screen, "Game page button", "GAME PAGE", {120, -180}, call(&SettingsScreen::OnFacebookClick),
           {160, 50});
    Button(scene, screen, "Developer page button", "DEV PAGE", {300, -180}, call(&SettingsScreen::OnTwitterClick),
           {160, 50});

    // The account's deletion: a button opens the panel with the button to hold down.
    Object* modal = places::UiObject(scene, screen, "Delete account panel", {0, 0}, {760, 300});
    Panel(modal, DANGER_COLOUR);
    places::Label(scene, modal, "Delete account text",
                  "Hold the button for 5 seconds to delete your account and everything in it for good.", {0, 80},
                  {700, 80}, 22);
    // A click does nothing here: the press and the release are what count, so the click handler is
    // empty and the two events below carry the action.
    engine::Button* hold = Button(scene, modal, "Hold to delete button", "HOLD TO DELETE", {0, -20}, [] {}, {320, 60});
    hold->onPointerDown.Add([down = call(&SettingsScreen::OnDeleteButtonDown)](Vec2) { down(); });
    hold->onPointerUp.Add([up = call(&SettingsScreen::OnDeleteButtonUp)](Vec2) { up(); });
    const engine::Ref<Object> modalRef(modal);
    Button(scene, modal, "Keep account button", "KEEP MY ACCOUNT", {0, -100}, [modalRef] {
        if (modalRef) modalRef->SetActive(false);
    }, {320, 50});
    modal->SetActive(false);
    settings->deleteAccountModal = modal;
    // Created after the panel, so it would be drawn over it without the move to the last sibling
    // place below.
    Button(scene, screen, "Delete account button", "DELETE ACCOUNT", {-300, -220}, [modalRef] {
        if (modalRef) modalRef->SetActive(true);
    }, {300, 50});
    // Drawn over the rest of the screen.
    modal->transform().SetSiblingIndex(screen->transform().childCount() - 1);
    return screen;
}

// A tab after the ones in the row, with its screen. The row left of the close button is shared
// evenly: up to six tabs keep their full width, more share it.
engine::Button* AddTabTo(Scene& scene, Object& menu, const std::string& name, const std::string& caption,
                         Object* screen) {
    // The row runs from x -634 to 434, short of the close button, whose left edge is at 460.
    constexpr float ROW_LEFT = -634;
    constexpr float ROW_WIDTH = 1068;
    constexpr float GAP = 8;
    constexpr int FULL_WIDTH_TABS = 6;
    auto* tabs = menu.GetComponent<MenuTabs>();
    // This position and size are provisional; the loop below sets both.
    engine::Button* button = places::LabelledButton(scene, &menu, name, caption, {0, 310}, {170, 56}, 20);
    button->object().AddComponent<engine::Image>();
    // The two lists must stay in step, since MenuTabs uses one index for a button and its screen.
    tabs->tabButtons.push_back(button);
    tabs->tabScreens.push_back(screen);
    const int count = static_cast<int>(tabs->tabButtons.size());
    // With up to six tabs a slot is 1068 / 6 = 178 units, so a tab is 170 wide and the first is
    // centred at x -545; eight tabs get 133.5 units each and are 125.5 wide.
    const float slot = ROW_WIDTH / static_cast<float>(std::max(count, FULL_WIDTH_TABS));
    for (int i = 0; i < count; ++i) {
        engine::Button* tab = tabs->tabButtons[static_cast<std::size_t>(i)].get();
        // A button that is gone still holds its index, so its slot stays empty.
        if (!tab) continue;
        auto* rect = tab->object().GetComponent<engine::UIRect>();
        rect->anchoredPosition = {ROW_LEFT + slot * (static_cast<float>(i) + 0.5f), 310};
        rect->size = {slot - GAP, 56};
        if (auto* text = tab->object().GetComponent<engine::Text>()) {
            // Captions use size 20 up to six tabs, 17 for seven or eight and 15 beyond that.
            text->fontSize = count <= FULL_WIDTH_TABS ? 20 : count <= FULL_WIDTH_TABS + 2 ? 17 : 15;
            // A caption longer than its tab is made smaller until it fits.
            text->resizeTextForBestFit = true;
            text->resizeTextMaxSize = text->fontSize;
            text->resizeTextMinSize = 10;
        }
    }
    return button;
}

Object* BuildMenu(Scene& scene, engine::Transform* ui) {
    Object* menu = places::UiObject(scene, &ui->object(), "Main menu", {}, {1280, 720});
    Panel(menu, BACKDROP_COLOUR);
    // Fully transparent, so it shows nothing itself; BuildSettingsScreen hands it to the settings
    // as menuBackground and so needs it added first.
    menu->AddComponent<engine::SpriteRenderer>()->color = engine::Color{0, 0, 0, 0};
    // AddTabTo uses this component without a check, so it must exist before the first tab.
    auto* tabs = menu->AddComponent<MenuTabs>();
    tabs->tabEnabledColor = {70, 82, 120, 255};
    tabs->tabDisabledColor = {36, 40, 52, 255};
    tabs->tabLabelEnabledColor = {255, 255, 255, 255};
    tabs->tabLabelDisabledColor = {150, 150, 160, 255};
    auto* component = menu->AddComponent<Menu>();
    component->menuTabs = tabs;
    const engine::Ref<Menu> menuRef(component);

    // The row of tabs along the top, one screen each.
    AddTabTo(scene, *menu, "Settings tab", "SETTINGS", BuildSettingsScreen(scene, menu));

    Button(scene, menu, "Close menu button", "CLOSE", {540, 310}, [menuRef] {
        if (menuRef) menuRef->Close();
    }, {160, 56});
    menu->SetActive(false);

    // The HUD's menu button opens it.
    Object& button = places::Built(scene, "Menu button");
    // The object itself must exist by now; these steps give it its place, look and action.
    auto* rect = button.AddComponent<engine::UIRect>();
    rect->anchoredPosition = hudlayout::MENU_BUTTON.position;
    rect->size = hudlayout::MENU_BUTTON.size;
    Panel(&button, FIELD_COLOUR);
    button.AddComponent<engine::Text>()->text = "MENU";
    // Goes through menuRef rather than Menu::instance, which stays empty until the menu's object
    // is first activated.
    button.AddComponent<engine::Button>()->onClick.Add([menuRef] {
        if (menuRef) menuRef->Open();
    });
    return menu;
}

}  // namespace

void MenuPlace::Register() { places::Register("menu", BuildMenu); }

// The name looked up must match the one BuildMenu gives the menu's object.
engine::Button* MenuPlace::AddTab(Scene& scene, const std::string& name, const std::string& caption,
                                  Object* screen) {
    return AddTabTo(scene, places::Built(scene, "Main menu"), name, caption, screen);
}
