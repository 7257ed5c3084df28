/*
 * Builds the inventory screen's controls in code and ties their presses to the list. The list and
 * the upgrader are handed some of the parts directly, as the count line, popup, prompt and overlay
 * are, while the selection panel's buttons are left under fixed object names for the list to find.
 * Each press goes through a handle that is tested first, so a press after the list or upgrader is
 * gone does nothing. Registry entries are filled separately from building a screen.
 */
#include "items/InventoryPlace.h"

#include <functional>
#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "items/InventoryList.h"
#include "items/ItemList.h"
#include "items/UpgradeButton.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"

namespace {

using engine::Object;
using engine::Scene;
using engine::Vec2;

const engine::Color BUTTON_COLOUR{0.2f, 0.22f, 0.28f, 1};
const engine::Color PROMPT_COLOUR{0.1f, 0.11f, 0.15f, 1};
// Alpha 0.6 dims what lies beneath without hiding it.
const engine::Color OVERLAY_COLOUR{0, 0, 0, 0.6f};
const engine::Color MARKER_COLOUR = engine::Color::FromBytes(40, 120, 60);
const engine::Color SELL_AMOUNT_COLOUR = engine::Color::FromBytes(255, 214, 64);

using Operation = void (InventoryList::*)();

// A button with a panel behind its caption that runs the list's operation through a handle.
engine::Button* ListButton(Scene& scene, Object* parent, const std::string& name, const std::string& caption,
                           Vec2 position, Vec2 size, const engine::Ref<InventoryList>& list, Operation operation,
                           int fontSize = 18) {
    engine::Button* button = places::LabelledButton(scene, parent, name, caption, position, size, fontSize);
    // The caption's text sits on the button's own object (Build fetches it from there for the
    // loadouts button), so the panel image joins it on the same object.
    button->object().AddComponent<engine::Image>()->color = BUTTON_COLOUR;
    // The handle is captured by value; the parameter is only a reference and would not outlive
    // this call.
    button->onClick.Add([list, operation] {
        if (list) (list.get()->*operation)();
    });
    return button;
}

// A button whose captions are children: one on the left and, when given, one on the right.
engine::Button* TwoPartButton(Scene& scene, Object* parent, const std::string& name, Vec2 position,
                              const std::string& leftName, const std::string& leftCaption,
                              const std::string& rightName) {
    Object* o = places::UiObject(scene, parent, name, position, {180, 44});
    o->AddComponent<engine::Image>()->color = BUTTON_COLOUR;
    // No handler is added here; Build binds each of these buttons after it gets them back.
    auto* button = o->AddComponent<engine::Button>();
    // With a right part, the left label (100 wide, centred at -40) spans -90 to 10 and the right
    // one (80 wide, centred at 50) spans 10 to 90, which fills the 180 of the button. Alone, the
    // left label is centred.
    const float leftX = rightName.empty() ? 0.0f : -40.0f;
    engine::Text* left = places::Label(scene, o, leftName, leftCaption, {leftX, 0}, {100, 40}, 18);
    left->color = ItemList::DISABLED_TEXT_COLOR.ToColor();
    if (!rightName.empty()) places::Label(scene, o, rightName, "", {50, 0}, {80, 40}, 18);
    return button;
}

engine::TemplateOf<engine::Image> EquippedSymbol() {
    // The function runs again for every marker made, so each square gets a marker and number
    // object of its own.
    return engine::TemplateOf<engine::Image>(
        [](Scene& scene, engine::Transform* parent) {
            Object* o = scene.CreateObject(InventoryList::EQUIPPED_SYMBOL_NAME, parent);
            auto* rect = o->AddComponent<engine::UIRect>();
            rect->size = {30, 30};
            // The square's top right corner, clear of the piece shown in it.
            rect->anchoredPosition = {38, 38};
            o->AddComponent<engine::Image>()->color = MARKER_COLOUR;
            Object* number = scene.CreateObject("Number", &o->transform());
            number->AddComponent<engine::UIRect>()->size = {30, 30};
            // The number's text is left unset here; only its size and font are fixed.
            number->AddComponent<engine::Text>()->fontSize = 18;
            return o;
        },
        "EquippedSymbol");
}

}  // namespace

// Has to run before the inventory list initialises, because that is when the list picks up its
// marker and sounds.
void InventoryPlace::Fill(Prefabs& prefabs) {
    prefabs.equippedSymbol = EquippedSymbol();
    prefabs.equipSound = engine::AssetCatalog::LoadClip("audio/sfx/equipSound");
    prefabs.unequipSound = engine::AssetCatalog::LoadClip("audio/sfx/unequipSound");
    prefabs.buyItemSound = engine::AssetCatalog::LoadClip("audio/sfx/buyItemSound");
    prefabs.eatSwallowSound = engine::AssetCatalog::LoadClip("audio/sfx/eatSwallowSound");
}

// Has to run before the list initialises: the list looks its panel buttons up by name at that
// point, and initialisation happens once. The scroll view and the selection section are expected
// to exist already; where one is missing, its part is skipped and the rest is still built.
void InventoryPlace::Build(Scene& scene, Object& screen, InventoryList& list) {
    const engine::Ref<InventoryList> ref(&list);
    Object* section = list.selectionSection.get();

    // The grid gives the top of the screen to a row of controls.
    if (engine::Transform* view = screen.transform().Find("Item scroll view")) {
        if (auto* rect = view->object().GetComponent<engine::UIRect>()) {
            // With positions as centres, the view's top edge is at -25 + 240 = 215 and the control
            // row's bottom edge at 250 - 20 = 230, which leaves a gap of 15.
            rect->anchoredPosition = {-220, -25};
            rect->size = {700, 480};
        }
        if (engine::Transform* grid = view->Find("Item grid")) {
            if (auto* rect = grid->object().GetComponent<engine::UIRect>()) rect->size = {670, 450};
        }
    }
    // The row lines up with the grid below: the count label starts at -495 - 75 = -570 and the
    // loadouts button ends at 55 + 75 = 130, the same edges as the 700 wide view centred at -220.
    list.equippedItemsText = places::Label(scene, &screen, "Equipped count", "", {-495, CONTROL_ROW_Y}, {150, 40}, 18);
    ListButton(scene, &screen, "Sort worn", "WORN", {-370, CONTROL_ROW_Y}, {80, 40}, ref, &InventoryList::SortByWorn);
    ListButton(scene, &screen, "Sort exp", "EXP", {-285, CONTROL_ROW_Y}, {80, 40}, ref, &InventoryList::SortByExp);
    ListButton(scene, &screen, "Sort gold", "GOLD", {-200, CONTROL_ROW_Y}, {80, 40}, ref, &InventoryList::SortByGold);
    ListButton(scene, &screen, "Sell junk", "SELL JUNK", {-90, CONTROL_ROW_Y}, {120, 40}, ref,
               &InventoryList::SellJunk);
    // While loadouts are locked the button says so under its caption (and only clicks).
    engine::Button* loadouts = ListButton(scene, &screen, "Open loadouts", "LOADOUTS", {55, CONTROL_ROW_Y}, {150, 40},
                                          ref, &InventoryList::OpenLoadoutsPopup);
    engine::Text* loadoutsCaption = loadouts->object().GetComponent<engine::Text>();
    // The caption moves to the top to leave room for the locked line, which is 18 high at -10 and
    // so spans -19 to -1 inside the button's -20 to 20.
    loadoutsCaption->alignment = engine::TextAnchor::UPPER_CENTER;
    loadoutsCaption->fontSize = 16;
    engine::Text* locked =
        places::Label(scene, &loadouts->object(), "Loadouts locked", "LOCKED", {0, -10}, {150, 18}, 12);
    locked->color = ItemList::DISABLED_TEXT_COLOR.ToColor().WithAlpha(1);
    // What the list gets is the label's object, so hiding it leaves the loadouts button itself in
    // place and pressable.
    list.loadoutsLockedButton = &locked->object();

    // The selection panel's buttons, under the stat lines; the use button stands where the equip
    // button does (one is shown at a time).
    if (section) {
        engine::Button* equip = TwoPartButton(scene, section, "Btn_Equip", {110, -105}, "Label",
                                              InventoryList::EQUIP_LABEL, "");
        equip->onClick.Add([ref] {
            if (ref) ref->EquipSelectedItem();
        });
        engine::Button* sell = TwoPartButton(scene, section, "Btn_Sell", {110, -155}, "Label", "SELL", "SellAmountLabel");
        // The lookup needs no null test: TwoPartButton makes the right part whenever its name is
        // not empty.
        sell->object().transform().Find("SellAmountLabel")->object().GetComponent<engine::Text>()->color =
            SELL_AMOUNT_COLOUR;
        sell->onClick.Add([ref] {
            if (ref) ref->SellSelectedItem();
        });
        engine::Button* upgrade =
            TwoPartButton(scene, section, "Btn_Upgrade", {110, -205}, "UpgradeLabel", "UPGRADE", "CostLabel");
        // The button's logic lives on the panel, which is shown whenever the screen is: it wakes
        // (and asks for the catalog) when the screen first opens, not when a piece is first selected.
        auto* upgrader = section->AddComponent<UpgradeButton>();
        // The upgrader sits on the panel and not on the button, so it is handed the two labels
        // directly.
        upgrader->upgradeLabel = upgrade->object().transform().Find("UpgradeLabel")->object().GetComponent<engine::Text>();
        upgrader->costLabel = upgrade->object().transform().Find("CostLabel")->object().GetComponent<engine::Text>();
        upgrader->costLabel->color = SELL_AMOUNT_COLOUR;
        const engine::Ref<UpgradeButton> upgraderRef(upgrader);
        // This press goes to the upgrader and not to the list.
        upgrade->onClick.Add([upgraderRef] {
            if (upgraderRef) upgraderRef->OnButtonClick();
        });
        engine::Button* use = TwoPartButton(scene, section, "Btn_Use", {110, -105}, "Label", "USE", "");
        // TwoPartButton gives each left caption the disabled colour; the use button starts out
        // enabled instead.
        use->object().GetComponentInChildren<engine::Text>(true)->color = ItemList::ENABLED_TEXT_COLOR.ToColor();
        use->onClick.Add([ref] {
            if (ref) ref->UseSelectedItem();
        });
        // Nothing is selected yet; the screen's own clearing shows them as it should from here on.
        equip->object().SetActive(false);
        sell->object().SetActive(false);
        use->object().SetActive(false);
    }

    // The loadout popup.
    Object* popup = places::UiObject(scene, &screen, "Loadouts popup", {-220, 0}, {440, 340});
    // The popup shares the grid's centre at -220 and spans -440 to 0, so it stays within the
    // grid's -570 to 130.
    popup->AddComponent<engine::Image>()->color = PROMPT_COLOUR;
    places::Label(scene, popup, "Loadouts heading", "LOADOUTS", {0, 135}, {400, 40}, 24);
    places::Label(scene, popup, "Loadout 1 label", "LOADOUT 1", {-130, 75}, {150, 40}, 18);
    ListButton(scene, popup, "Save loadout 1", "SAVE", {20, 75}, {110, 44}, ref, &InventoryList::SaveLoadoutOne);
    // WEAR is the load operation; it puts the saved set on.
    ListButton(scene, popup, "Load loadout 1", "WEAR", {145, 75}, {110, 44}, ref, &InventoryList::LoadLoadoutOne);
    places::Label(scene, popup, "Loadout 2 label", "LOADOUT 2", {-130, 15}, {150, 40}, 18);
    ListButton(scene, popup, "Save loadout 2", "SAVE", {20, 15}, {110, 44}, ref, &InventoryList::SaveLoadoutTwo);
    ListButton(scene, popup, "Load loadout 2", "WEAR", {145, 15}, {110, 44}, ref, &InventoryList::LoadLoadoutTwo);
    ListButton(scene, popup, "Unequip all", "UNEQUIP ALL", {0, -55}, {240, 44}, ref, &InventoryList::UnequipAll);
    ListButton(scene, popup, "Close loadouts", "CLOSE", {0, -125}, {160, 44}, ref, &InventoryList::CloseLoadoutsPopup);
    popup->SetActive(false);
    list.loadoutsOverlay = popup;

    // Asked before one of the player's best pieces is sold.
    Object* prompt = places::UiObject(scene, &screen, "Sell prompt", {0, 0}, {560, 240});
    prompt->AddComponent<engine::Image>()->color = PROMPT_COLOUR;
    places::Label(scene, prompt, "Sell prompt text", "This is some of your best gear. Sell it anyway?", {0, 50},
                  {520, 80}, 22);
    ListButton(scene, prompt, "Sell prompt confirm", "SELL IT", {-110, -60}, {180, 50}, ref,
               &InventoryList::ConfirmSellValuableItem, 20);
    ListButton(scene, prompt, "Sell prompt cancel", "KEEP IT", {110, -60}, {180, 50}, ref,
               &InventoryList::CloseSellPrompt, 20);
    prompt->SetActive(false);
    list.sellPrompt = prompt;

    // Over everything while a consumable's use is on its way to the server.
    Object* busy = places::UiObject(scene, &screen, "Inventory busy", {0, 0}, {1180, 560});
    // The panel spans -590 to 590 and -280 to 280, which takes in the control row (top at 270) and
    // the grid (bottom at -265). It is built after the popup and the prompt, so it follows them
    // among the screen's children.
    busy->AddComponent<engine::Image>()->color = OVERLAY_COLOUR;
    places::Label(scene, busy, "Inventory busy text", "PLEASE WAIT...", {0, 0}, {400, 60}, 28);
    busy->SetActive(false);
    list.loadingDisplay = busy;
}
