/*
 * Builds the item screen as a tree of UI objects and supplies the templates, sprites and sound
 * that go into the prefab registry. Register hands over BuildInventory, which fills the registry,
 * builds the screen under the main menu, hides it and adds its tab. BuildItemScreen is the part
 * other item screens can share: it lays out the grid and the selection panel and lets its addList
 * argument choose which list goes on the grid. Several object names are a contract, since ItemList
 * looks the panel's parts up by them.
 */
#include "items/ItemPlaces.h"

#include <functional>
#include <string>

#include "engine/Animator.h"
#include "engine/AssetCatalog.h"
#include "engine/Button.h"
#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "fighters/Paperdoll.h"
#include "items/InventoryList.h"
#include "items/InventoryPlace.h"
#include "shell/EmptyTextHint.h"
#include "shell/MenuPlace.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"

namespace {

using engine::Object;
using engine::Scene;

// Components here run from 0 to 1, unlike the byte colours in ItemList.
const engine::Color PANEL_COLOUR{0.12f, 0.13f, 0.18f, 1};
const engine::Color SECTION_COLOUR{0.08f, 0.09f, 0.12f, 1};
const engine::Color BUTTON_COLOUR{0.2f, 0.22f, 0.28f, 1};
// The squares: dark, and lighter when selected, so the quality tints show on both.
const engine::Color SQUARE_COLOUR{0.22f, 0.23f, 0.28f, 1};
const engine::Color SELECTED_SQUARE_COLOUR{0.55f, 0.57f, 0.64f, 1};
const engine::Color HINT_COLOUR{0.7f, 0.72f, 0.8f, 1};
constexpr const char* SELECTION_HINT = "Tap a square to see what it is";

// The lambda keeps the name as a bare pointer, so callers must pass text that outlives the
// template, as a string literal does. Both squares come from here and differ only in name and
// colour, so their sizes always match.
engine::TemplateOf<engine::Image> Square(const char* name, engine::Color colour) {
    return engine::TemplateOf<engine::Image>(
        [name, colour](Scene& scene, engine::Transform* parent) {
            Object* o = scene.CreateObject(name, parent);
            o->AddComponent<engine::UIRect>()->size = {ItemPlaces::SQUARE_SIZE, ItemPlaces::SQUARE_SIZE};
            o->AddComponent<engine::Image>()->color = colour;
            o->AddComponent<engine::Button>();
            return o;
        },
        name);
}

// The inventory screen under the menu, hidden until its tab is chosen.
Object* BuildInventory(Scene& scene, engine::Transform* /*parent*/) {
    // The registry is filled before the screen is built because ItemList's initialisation takes
    // its templates, sprites and sounds from there. Without a Prefabs component the filling is
    // skipped and the screen is still built.
    if (auto* prefabs = places::Built(scene, "Prefabs").GetComponent<Prefabs>()) {
        ItemPlaces::Fill(*prefabs);
        InventoryPlace::Fill(*prefabs);
    }
    Object& menu = places::Built(scene, "Main menu");
    ItemList* list = ItemPlaces::BuildItemScreen(scene, &menu, "Inventory screen",
                                                 [](Object& grid) { return grid.AddComponent<InventoryList>(); });
    // The list sits on the grid, the grid's parent is the scroll view and the view's parent is the
    // screen, hence two steps up. Another layer added between them in BuildItemScreen would make
    // this hide the wrong object.
    Object* screen = &list->object().transform().parent()->parent()->object();
    // The cast holds because BuildItemScreen returns exactly what the lambda above added, an
    // InventoryList.
    InventoryPlace::Build(scene, *screen, *static_cast<InventoryList*>(list));
    screen->SetActive(false);
    MenuPlace::AddTab(scene, "Inventory tab", "INVENTORY", screen);
    return screen;
}

}  // namespace

engine::TemplateOf<engine::Image> ItemPlaces::ItemSquare() { return Square("ItemSquare", SQUARE_COLOUR); }

engine::TemplateOf<engine::Image> ItemPlaces::ItemSquareSelected() {
    return Square("ItemSquareSelected", SELECTED_SQUARE_COLOUR);
}

engine::TemplateOf<engine::Text> ItemPlaces::StatText() {
    return engine::TemplateOf<engine::Text>(
        [](Scene& scene, engine::Transform* parent) {
            Object* o = scene.CreateObject("StatText", parent);
            o->AddComponent<engine::UIRect>()->size = {200, 30};
            auto* text = o->AddComponent<engine::Text>();
            text->fontSize = 18;
            text->alignment = engine::TextAnchor::UPPER_LEFT;
            // Descriptions and stat names are the game's own, but an item's texts may one day
            // come from the server: no markup.
            text->richText = false;
            return o;
        },
        "StatText");
}

// The body root has two children: a sprite with its animator, and an empty holder for equipment.
// The holder is the sprite's sibling, so what hangs on it follows the root and not the sprite's
// own transform.
engine::TemplateOf<Paperdoll> ItemPlaces::BlankPaperdoll() {
    return engine::TemplateOf<Paperdoll>(
        [](Scene& scene, engine::Transform* parent) {
            Object* body = scene.CreateObject("BlankPaperdoll", parent);
            auto* doll = body->AddComponent<Paperdoll>();
            Object* sprite = scene.CreateObject("Sprite", &body->transform());
            sprite->SetTag(Paperdoll::BODY_PART_TAG);
            auto* renderer = sprite->AddComponent<engine::SpriteRenderer>();
            renderer->sprite = engine::AssetCatalog::LoadSprite(BODY_SPRITE);
            renderer->color = Paperdoll::DEFAULT_SKIN_COLOUR.ToColor();
            auto* animator = sprite->AddComponent<engine::Animator>();
            animator->controller = engine::AssetCatalog::LoadController(BODY_CONTROLLER);
            Object* equipment = scene.CreateObject("Equipment", &body->transform());
            doll->Sprite = renderer;
            doll->Anim = animator;
            doll->equipmentHolder = equipment;
            return body;
        },
        "BlankPaperdoll");
}

void ItemPlaces::Fill(Prefabs& prefabs) {
    prefabs.itemSquare = ItemSquare();
    prefabs.itemSquareSelected = ItemSquareSelected();
    prefabs.statText = StatText();
    prefabs.blankPaperdoll = BlankPaperdoll();
    // These assets load as soon as Fill runs, while the body's sprite and controller load only
    // when the template's lambda runs.
    prefabs.itemBeanLarge = engine::AssetCatalog::LoadSprite("art/Items/BeanLarge");
    prefabs.itemStaminaPillsLarge = engine::AssetCatalog::LoadSprite("art/Items/StaminaPillsLarge");
    prefabs.itemExpPillsLarge = engine::AssetCatalog::LoadSprite("art/Items/ExpPillsLarge");
    prefabs.itemAutoTapper = engine::AssetCatalog::LoadSprite("art/Items/AutoTapper");
    prefabs.itemNeuroPillsLarge = engine::AssetCatalog::LoadSprite("art/Items/NeuroPillsLarge");
    prefabs.itemSoulOrbLarge = engine::AssetCatalog::LoadSprite("art/Items/SoulOrbLarge");
    prefabs.openInventorySound = engine::AssetCatalog::LoadClip("audio/sfx/openInventorySound");
}

// addList must put its list on the given grid and return it, never null, because the result is
// used unchecked.
ItemList* ItemPlaces::BuildItemScreen(Scene& scene, Object* parent, const std::string& name,
                                      const std::function<ItemList*(Object& grid)>& addList) {
    Object* screen = places::UiObject(scene, parent, name, {0, -30}, {1180, 560});
    screen->AddComponent<engine::Image>()->color = PANEL_COLOUR;

    // The grid on the left, the selection panel on the right.
    Object* view = places::UiObject(scene, screen, "Item scroll view", {-220, 0}, {700, 530});
    view->AddComponent<engine::Image>()->color = SECTION_COLOUR;
    Object* grid = places::UiObject(scene, view, "Item grid", {0, 0}, {670, 500});
    auto* layout = grid->AddComponent<engine::GridLayout>();
    layout->cellSize = {SQUARE_SIZE, SQUARE_SIZE};
    layout->spacing = {SQUARE_SPACING, SQUARE_SPACING};
    auto* scroll = view->AddComponent<engine::ScrollView>();
    scroll->content = grid;

    Object* section = places::UiObject(scene, screen, "Selection", {360, 0}, {440, 530});
    section->AddComponent<engine::Image>()->color = SECTION_COLOUR;
    engine::Text* itemName = places::Label(scene, section, "ItemName", "", {0, 235}, {420, 40}, 26);
    // Until a square is chosen the panel says how to choose one.
    engine::Text* hint = places::Label(scene, section, "Selection hint", SELECTION_HINT, {0, 235}, {420, 40}, 20);
    hint->color = HINT_COLOUR;
    // The hint has the same place and size as the name label, so only one of them may show at a
    // time; this component is given both.
    auto* hinting = section->AddComponent<EmptyTextHint>();
    hinting->watched = itemName;
    hinting->hint = &hint->object();
    places::Label(scene, section, "Tier", "", {-100, 195}, {200, 30}, 20);
    places::Label(scene, section, "Quality", "", {100, 195}, {200, 30}, 20);
    Object* anchor = places::UiObject(scene, section, "PaperdollAnchor", {-100, 20}, {200, 300});
    // Scaling the anchor enlarges whatever hangs under it in x and y, while depth stays unscaled.
    anchor->transform().SetLocalScale({PREVIEW_SCALE, PREVIEW_SCALE, 1});
    places::UiObject(scene, section, "Stats", {110, 150}, {200, 30});
    engine::Button* naked = places::LabelledButton(scene, section, "Btn_Naked", "", {-100, -200}, {160, 44}, 20);
    naked->object().AddComponent<engine::Image>()->color = BUTTON_COLOUR;

    ItemList* list = addList(*grid);
    // These fields must be set before the list initialises, since it searches this section for its
    // named parts.
    list->selectionSection = section;
    list->scrollView = scroll;
    // Stat lines stand 3.4 of these units apart, so the third is 6.8 times PANEL_UNIT UI units
    // below the first.
    list->statLineUnit = PANEL_UNIT;
    const engine::Ref<ItemList> ref(list);
    // The handler holds a Ref and tests it, so a click after the list is gone does nothing.
    naked->onClick.Add([ref] {
        if (ref) ref->ToggleNaked();
    });
    return list;
}

void ItemPlaces::Register() { places::Register("inventory", BuildInventory); }
