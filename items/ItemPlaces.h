#pragma once
// The item code's places and templates: the item squares, the stat line, the blank body the
// screens preview gear on and the consumables' pictures, given to the asset registry; and the
// inventory screen, a tab of the main menu.
//
// The inventory screen ("Inventory screen") holds the grid ("Item grid", the InventoryList and its
// squares) on the left and the selection panel ("Selection": "ItemName", "Tier", "Quality",
// "PaperdollAnchor", "Stats", "Btn_Naked") on the right.
#include <functional>
#include <string>

#include "engine/TemplateOf.h"

class ItemList;
class Paperdoll;
class Prefabs;

namespace engine {
class Image;
class Object;
class Scene;
class Text;
}  // namespace engine

class ItemPlaces {
public:
    // The art of the blank body.
    static constexpr const char* BODY_SPRITE = "art/Character/Body_Blank/_Spritesheet_0";
    static constexpr const char* BODY_CONTROLLER = "art/Character/Body_Blank/_Controller";
    // The grid's cells, in UI units.
    static constexpr float SQUARE_SIZE = 110;
    static constexpr float SQUARE_SPACING = 12;
    // How much larger the preview body is drawn than a body at scale 1.
    static constexpr float PREVIEW_SCALE = 7;
    // UI units in one of the selection panel's units.
    static constexpr float PANEL_UNIT = 8;

    // A square: a button with its image and rectangle; the selected one differs in colour only.
    static engine::TemplateOf<engine::Image> ItemSquare();
    static engine::TemplateOf<engine::Image> ItemSquareSelected();
    // One stat or description line, left-aligned.
    static engine::TemplateOf<engine::Text> StatText();
    // A body as a paperdoll lays one out: "Sprite" (the base sprite, tagged, with the body's
    // animator) and "Equipment", its references set, so it can be dressed before it starts.
    static engine::TemplateOf<Paperdoll> BlankPaperdoll();

    // An item screen under the parent: the grid on the left, whose object gets the list that
    // addList adds to it, and the selection panel on the right, wired to the list (its naked
    // button too). Returns the list; its screen is the grid's grandparent, named name.
    static ItemList* BuildItemScreen(engine::Scene& scene, engine::Object* parent, const std::string& name,
                                     const std::function<ItemList*(engine::Object& grid)>& addList);

    // Gives the registry the templates above, the consumables' pictures and the inventory sound.
    static void Fill(Prefabs& prefabs);
    // Registers "inventory" (shell/Places.h), built under the UI canvas after the menu.
    static void Register();
};
