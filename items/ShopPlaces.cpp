/*
 * Builds the gear shop and token store screens in code and puts each behind a tab of the main
 * menu. Register gives the places registry one builder per screen; a builder looks up the main
 * menu, has its screen built beneath it, hides the screen and hands it to the menu. The list
 * component sits on the grid inside a scroll view, two levels below the screen, and receives its
 * texts, pictures and templates by direct assignment. Squares and covers are made as templates,
 * which the shop takes by way of the shared Prefabs while the store is given its own directly.
 */
#include "items/ShopPlaces.h"

#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "items/IAPStore.h"
#include "items/ItemPlaces.h"
#include "items/ShopList.h"
#include "items/Shopkeeper.h"
#include "items/SoulOrbInShop.h"
#include "shell/MenuPlace.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"

namespace {

using engine::Object;
using engine::Scene;

const engine::Color PANEL_COLOUR{0.12f, 0.13f, 0.18f, 1};
const engine::Color SECTION_COLOUR{0.08f, 0.09f, 0.12f, 1};
const engine::Color BUTTON_COLOUR{0.2f, 0.22f, 0.28f, 1};
const engine::Color SQUARE_COLOUR{0.22f, 0.23f, 0.28f, 1};
// Alpha below 1 here and in LOADING_COLOUR lets what lies beneath show through: the piece under
// its cover, the screen under the loading overlay.
const engine::Color COVER_COLOUR{0.42f, 0.07f, 0.07f, 0.7f};
const engine::Color LOADING_COLOUR{0, 0, 0, 0.55f};
const engine::Color GOLD_TEXT{0.99f, 0.85f, 0.35f, 1};
const engine::Color TOKEN_TEXT{0.34f, 0.68f, 0.29f, 1};
// Shared with the item grid, so squares built here have the size that ItemPlaces uses. The covers,
// the store's cells and the label offsets below are derived from it too.
constexpr float SQUARE_SIZE = ItemPlaces::SQUARE_SIZE;
// The strip along a square's bottom that holds its price.
constexpr float PRICE_STRIP = 24;
// Where SOLD OUT stands on its cover: along the cover's bottom edge.
constexpr float SOLD_OUT_LABEL_Y = -(SQUARE_SIZE - PRICE_STRIP) / 2 + 10;
// The shelf's jars and orb stand at half the size of a square's picture.
constexpr float SHELF_SCALE = 0.5f;

// Makes the template for a square with a price strip, differing between callers in name and price
// colour. The lambda keeps the name as a bare pointer, so the characters must outlive the
// template; both callers pass string literals.
engine::TemplateOf<engine::Image> PricedSquare(const char* name, engine::Color priceColour) {
    return engine::TemplateOf<engine::Image>(
        [name, priceColour](Scene& scene, engine::Transform* parent) {
            // Made without a parent because the template is handed a Transform while UiObject
            // takes an Object; the next line attaches it when a parent was given. With a null
            // parent the square stays unattached.
            Object* o = places::UiObject(scene, nullptr, name, {}, {SQUARE_SIZE, SQUARE_SIZE});
            if (parent) o->transform().SetParent(parent);
            o->AddComponent<engine::Image>()->color = SQUARE_COLOUR;
            o->AddComponent<engine::Button>();
            // The label's centre lies half a strip above the square's bottom edge: (24 -
            // SQUARE_SIZE) / 2 less half its height of 24 gives exactly -SQUARE_SIZE / 2. The text
            // starts empty and is filled in once the price is known.
            engine::Text* price = places::Label(scene, o, "Price", "", {0, (PRICE_STRIP - SQUARE_SIZE) / 2},
                                                {SQUARE_SIZE, PRICE_STRIP}, 16);
            price->color = priceColour;
            price->richText = false;
            return o;
        },
        name);
}

// The speech bubble the shopkeeper talks in, over the shop's interface.
engine::TemplateOf<Speak> ShopkeeperBubble() {
    return engine::TemplateOf<Speak>(
        [](Scene& scene, engine::Transform* parent) {
            Object* root = scene.CreateObject("Shopkeeper bubble", parent);
            auto* rect = root->AddComponent<engine::UIRect>();
            rect->size = {520, 60};
            // Above the shopkeeper and towards the middle of the panel.
            rect->anchoredPosition = {-120, 64};
            root->AddComponent<engine::Image>()->color = engine::Color{0.95f, 0.93f, 0.85f, 1};
            auto* speak = root->AddComponent<Speak>();
            // The Image above draws the visible bubble. Speak also has a field for a sprite
            // renderer, so one is supplied with alpha 0, which keeps it from showing anything of
            // its own.
            speak->bubbleSpriteRenderer = root->AddComponent<engine::SpriteRenderer>();
            speak->bubbleSpriteRenderer->color = engine::Color{0, 0, 0, 0};
            speak->audioSource = root->AddComponent<engine::AudioSource>();
            engine::Text* text = places::Label(scene, root, "Text", "", {}, {500, 56}, 18);
            text->color = engine::Color{0.1f, 0.1f, 0.12f, 1};
            speak->text = text;
            return root;
        },
        "Shopkeeper bubble");
}

// Makes a centred, half-dark panel with a LOADING label and leaves it inactive. The caller stores
// the result in its list, which switches it on while busy.
engine::Object* Overlay(Scene& scene, Object* parent, const std::string& name, engine::Vec2 size) {
    Object* overlay = places::UiObject(scene, parent, name, {}, size);
    overlay->AddComponent<engine::Image>()->color = LOADING_COLOUR;
    places::Label(scene, overlay, "Loading label", "LOADING...", {}, {300, 40}, 26);
    overlay->SetActive(false);
    return overlay;
}

}  // namespace

ShopList* ShopPlaces::BuildShopScreen(Scene& scene, Object* parent) {
    // The cast holds because the lambda passed in is what adds the list component, and it adds a
    // ShopList. Change the two together: with another component type the cast would give a wrong
    // pointer without any error.
    auto* list = static_cast<ShopList*>(ItemPlaces::BuildItemScreen(
        scene, parent, "Shop screen", [](Object& grid) { return grid.AddComponent<ShopList>(); }));
    // The list is on the grid, its parent is the scroll view and the next parent is the screen. A
    // change to that nesting in BuildItemScreen must be matched here and in the level count that
    // BuildShop passes to ScreenOf.
    Object* screen = &list->object().transform().parent()->parent()->object();
    Object* section = list->selectionSection.get();
    const engine::Ref<ShopList> ref(list);

    // The buy buttons under the selection panel, hidden until something is selected.
    engine::Button* buy = places::LabelledButton(scene, section, "Btn_BuyGold", "BUY", {100, -200}, {180, 44}, 20);
    buy->object().AddComponent<engine::Image>()->color = BUTTON_COLOUR;
    // The label hangs below the button: centred at -34 with a height of 24, its top edge is at
    // -22, which is the bottom edge of the 44 high button. As a child it is hidden and shown
    // together with the button.
    places::Label(scene, &buy->object(), "CostLabel", "", {0, -34}, {180, 24}, 16)->richText = false;
    // The handler holds a Ref and tests it before the call, so a click with no list behind it does
    // nothing. The restock and shopkeeper buttons follow the same pattern.
    buy->onClick.Add([ref] {
        if (ref) ref->BuySelectedItemWithGold();
    });
    buy->object().SetActive(false);
    engine::Button* tokens =
        places::LabelledButton(scene, section, "Btn_BuyMorvaneTokens", "BUY", {100, -150}, {180, 44}, 20);
    tokens->object().SetActive(false);

    // The shop's own texts: the stage above the grid, the greeting, countdown and restock below.
    list->stageText = places::Label(scene, screen, "Stage text", "", {-220, 262}, {700, 26}, 20);
    list->stageText->richText = false;
    list->stageText->color = GOLD_TEXT;
    list->greeting = places::Label(scene, screen, "Greeting", "", {-300, -300}, {560, 30}, 18);
    list->restockTimerText = places::Label(scene, screen, "Restock timer", "", {130, -300}, {260, 30}, 18);
    engine::Button* restock =
        places::LabelledButton(scene, screen, "Btn_Restock", "RESTOCK", {400, -300}, {200, 40}, 18);
    restock->object().AddComponent<engine::Image>()->color = BUTTON_COLOUR;
    // The caption is a Text on the button's own object, so it is fetched from there. The cost is a
    // separate child label, which lets the two change text and colour independently.
    list->restockButtonLabel = restock->GetComponent<engine::Text>();
    // Starts right where the button ends: the button reaches 100 to the right of its centre, and
    // this label, 60 wide and centred at 130, runs from 100 to 160.
    list->restockCostText = places::Label(scene, &restock->object(), "RestockCost", "", {130, 0}, {60, 30}, 18);
    list->restockCostText->color = TOKEN_TEXT;
    restock->onClick.Add([ref] {
        if (ref) ref->OnRestockButtonClick();
    });
    list->fashionSenseSprite = engine::AssetCatalog::LoadSprite("art/Items/FashionSense");
    list->expBookSprite = engine::AssetCatalog::LoadSprite("art/Items/ExpBook");
    list->wisBookSprite = engine::AssetCatalog::LoadSprite("art/Items/WisBook");

    // The shopkeeper stands beside the grid; a tap talks to him.
    engine::Button* keeperButton =
        places::LabelledButton(scene, section, "Shopkeeper", "SHOPKEEPER", {100, -110}, {180, 40}, 18);
    keeperButton->object().AddComponent<engine::Image>()->color = BUTTON_COLOUR;
    auto* keeper = keeperButton->object().AddComponent<Shopkeeper>();
    keeper->speakerPrefab = ShopkeeperBubble();
    const engine::Ref<Shopkeeper> keeperRef(keeper);
    keeperButton->onClick.Add([keeperRef] {
        if (keeperRef) keeperRef->Talk();
    });

    // The shelf: two jars, and the soul orb that shows after enough meditations.
    Object* shelf = places::UiObject(scene, section, "Shop decoration", {110, 60}, {200, 60});
    auto* decoration = shelf->AddComponent<SoulOrbInShop>();
    const char* jars[] = {"art/Items/BeanLarge", "art/Items/ExpPillsLarge"};
    for (int i = 0; i < 2; ++i) {
        Object* jar = scene.CreateObject(std::string("Jar ") + std::to_string(i + 1), &shelf->transform());
        // The jars stand 40 apart, at x -60 and -20, which leaves the right part of the 200 wide
        // shelf for the orb at 60.
        jar->transform().SetLocalPosition({-60.0f + 40.0f * static_cast<float>(i), 0, 0});
        jar->transform().SetLocalScale({SHELF_SCALE, SHELF_SCALE, 1});
        auto* renderer = jar->AddComponent<engine::SpriteRenderer>();
        renderer->sprite = engine::AssetCatalog::LoadSprite(jars[i]);
        // The decoration gets the jars' renderers rather than their objects, so it can swap a
        // picture while the jar keeps its place and scale.
        decoration->turnTheseIntoSoulOrbs.emplace_back(renderer);
    }
    Object* orb = scene.CreateObject("Soul orb", &shelf->transform());
    orb->transform().SetLocalPosition({60, 0, 0});
    orb->transform().SetLocalScale({SHELF_SCALE, SHELF_SCALE, 1});
    auto* orbRenderer = orb->AddComponent<engine::SpriteRenderer>();
    orbRenderer->sprite = engine::AssetCatalog::LoadSprite("art/Items/SoulOrbLarge");
    // Hidden from the start; the decoration holds its renderer and decides when it appears.
    orb->SetActive(false);
    decoration->actualSoulOrbToTurnOn = orbRenderer;

    // Centred on the screen, it spans y from -280 to 280. The greeting, countdown and restock
    // button are centred at -300 and stay outside it, so the overlay does not cover the restock
    // button; the list has to disable that itself while loading.
    list->loadingDisplay = Overlay(scene, screen, "Loading", {1180, 560});
    return list;
}

// Builds the store from scratch instead of through BuildItemScreen, but keeps the same nesting of
// screen, scroll view and grid, with the IAPStore on the grid. BuildStore relies on that depth to
// find the screen again.
IAPStore* ShopPlaces::BuildStoreScreen(Scene& scene, Object* parent) {
    Object* screen = places::UiObject(scene, parent, "Store screen", {0, -30}, {1180, 560});
    screen->AddComponent<engine::Image>()->color = PANEL_COLOUR;

    // The view covers x from -570 to 130 and the selection panel from 140 to 580, a gap of 10
    // inside a screen that reaches 590 either way. Widening one means moving or narrowing the
    // other.
    Object* view = places::UiObject(scene, screen, "Store scroll view", {-220, 0}, {700, 530});
    view->AddComponent<engine::Image>()->color = SECTION_COLOUR;
    Object* grid = places::UiObject(scene, view, "Store grid", {0, 0}, {670, 500});
    auto* layout = grid->AddComponent<engine::GridLayout>();
    // Cells are 30 taller than wide to match the size StoreSquare builds, which needs the extra
    // height for a name and a price. Keep the two in step or the squares overlap or drift apart.
    layout->cellSize = {SQUARE_SIZE, SQUARE_SIZE + 30};
    layout->spacing = {ItemPlaces::SQUARE_SPACING, ItemPlaces::SQUARE_SPACING};
    auto* scroll = view->AddComponent<engine::ScrollView>();
    scroll->content = grid;
    auto* store = grid->AddComponent<IAPStore>();
    store->scrollView = scroll;
    store->squarePrefab = ShopPlaces::StoreSquare();
    store->soldOutPrefab = ShopPlaces::SoldOutCover();

    Object* section = places::UiObject(scene, screen, "Store selection", {360, 0}, {440, 530});
    section->AddComponent<engine::Image>()->color = SECTION_COLOUR;
    auto* picture = places::UiObject(scene, section, "SelectionImage", {0, 150}, {150, 150})->AddComponent<engine::Image>();
    // Fully transparent until something is selected, since an Image without a sprite would
    // otherwise show as a plain block.
    picture->color = engine::Color{0, 0, 0, 0};
    store->selectionImage = picture;
    store->selectionName = places::Label(scene, section, "SelectionName", "", {0, 50}, {420, 36}, 24);
    store->selectionName->richText = false;
    Object* descriptionView = places::UiObject(scene, section, "Description view", {0, -60}, {400, 160});
    store->descriptionScrollView = descriptionView->AddComponent<engine::ScrollView>();
    store->selectionDescription = places::Label(scene, descriptionView, "SelectionDescription",
                                                "Choose an item to see what it does.", {}, {400, 160}, 18);
    store->selectionDescription->richText = false;
    engine::Button* buy = places::LabelledButton(scene, section, "Btn_BuyMT", "BUY", {0, -200}, {200, 48}, 22);
    buy->object().AddComponent<engine::Image>()->color = BUTTON_COLOUR;
    store->costMT = places::Label(scene, &buy->object(), "CostMT", "", {0, -38}, {200, 24}, 18);
    buy->object().SetActive(false);
    store->buyMTButton = buy;

    // Straight from the catalogue: the registry's pictures are given by the inventory's place, which
    // may come later.
    store->beanImage = engine::AssetCatalog::LoadSprite("art/Items/BeanLarge");
    store->pillsImage = engine::AssetCatalog::LoadSprite("art/Items/StaminaPillsLarge");
    store->expPillsImage = engine::AssetCatalog::LoadSprite("art/Items/ExpPillsLarge");
    store->autoTapperImage = engine::AssetCatalog::LoadSprite("art/Items/AutoTapper");
    store->neuroPillsImage = engine::AssetCatalog::LoadSprite("art/Items/NeuroPillsLarge");
    store->soulOrbImage = engine::AssetCatalog::LoadSprite("art/Items/SoulOrbLarge");
    store->collectionBoostImage = engine::AssetCatalog::LoadSprite("art/Items/CollectionBoost");

    store->loading = Overlay(scene, screen, "Store loading", {1180, 560});
    return store;
}

namespace {

// Climbs the given number of parents from a component and returns the object there. The component
// needs at least that many ancestors, because parent() is followed without a test.
engine::Object* ScreenOf(engine::Component& c, int levels) {
    engine::Transform* t = &c.transform();
    for (int i = 0; i < levels; ++i) t = t->parent();
    return &t->object();
}

// Fills the shared templates before building the list that uses them, and skips that step when the
// Prefabs place carries no such component. The parent argument is ignored: the screen goes under
// the main menu, and is hidden before its tab is added.
Object* BuildShop(Scene& scene, engine::Transform* /*parent*/) {
    if (Prefabs* prefabs = places::Built(scene, "Prefabs").GetComponent<Prefabs>()) ShopPlaces::Fill(*prefabs);
    Object& menu = places::Built(scene, "Main menu");
    Object* screen = ScreenOf(*ShopPlaces::BuildShopScreen(scene, &menu), 2);
    screen->SetActive(false);
    MenuPlace::AddTab(scene, "Shop tab", "SHOP", screen);
    return screen;
}

Object* BuildStore(Scene& scene, engine::Transform* /*parent*/) {
    Object& menu = places::Built(scene, "Main menu");
    Object* screen = ScreenOf(*ShopPlaces::BuildStoreScreen(scene, &menu), 2);
    screen->SetActive(false);
    MenuPlace::AddTab(scene, "Store tab", "STORE", screen);
    return screen;
}

}  // namespace

engine::TemplateOf<engine::Image> ShopPlaces::GoldSquare() { return PricedSquare("GoldSquare", GOLD_TEXT); }

engine::TemplateOf<engine::Image> ShopPlaces::MorvaneTokenSquare() { return PricedSquare("TokenSquare", TOKEN_TEXT); }

// The cover is 24 shorter than the square and raised by 12, so its top edge meets the square's top
// while its bottom edge stops exactly where the price strip begins. The shop and the store both
// use it.
engine::TemplateOf<engine::Image> ShopPlaces::SoldOutCover() {
    return engine::TemplateOf<engine::Image>(
        [](Scene& scene, engine::Transform* parent) {
            // Over the piece's picture, leaving the price along the bottom to be read.
            Object* o = places::UiObject(scene, nullptr, "Sold out cover", {0, PRICE_STRIP / 2},
                                         {SQUARE_SIZE, SQUARE_SIZE - PRICE_STRIP});
            if (parent) o->transform().SetParent(parent);
            o->AddComponent<engine::Image>()->color = COVER_COLOUR;
            // Under the piece's picture, which stands over the square's other contents, and above
            // the price.
            places::Label(scene, o, "Sold out label", "SOLD OUT", {0, SOLD_OUT_LABEL_Y}, {SQUARE_SIZE, 20}, 16);
            return o;
        },
        "Sold out cover");
}

engine::TemplateOf<IAPSquare> ShopPlaces::StoreSquare() {
    return engine::TemplateOf<IAPSquare>(
        [](Scene& scene, engine::Transform* parent) {
            Object* o = places::UiObject(scene, nullptr, "IAPSquare", {}, {SQUARE_SIZE, SQUARE_SIZE + 30});
            if (parent) o->transform().SetParent(parent);
            auto* square = o->AddComponent<IAPSquare>();
            // The outline is the root's own Image, filling the whole square. The inner panel hides
            // most of it, so changing its colour shows as a border.
            square->squareOutline = o->AddComponent<engine::Image>();
            square->squareOutline->color = BUTTON_COLOUR;
            square->button = o->AddComponent<engine::Button>();
            // The picture on top, its name (in up to two lines) under it, both on the inner panel;
            // the price along the bottom, on the outline that the selection lights up.
            Object* inner = places::UiObject(scene, o, "Inner", {0, 5}, {SQUARE_SIZE - 8, SQUARE_SIZE + 12});
            // Set 5 above centre and 18 shorter than the square, the panel leaves 4 of the outline
            // at the top and sides and 14 at the bottom, the height of the cost label.
            inner->AddComponent<engine::Image>()->color = SQUARE_COLOUR;
            // Icon, name and cost are children of the square, not of the inner panel, so their
            // offsets are measured from the square's centre and ignore the panel's shift of 5.
            square->itemImage = places::UiObject(scene, o, "Icon", {0, 20}, {64, 64})->AddComponent<engine::Image>();
            square->itemName = places::Label(scene, o, "Name", "", {0, -43}, {SQUARE_SIZE - 4, 22}, 13);
            square->itemName->richText = false;
            // Long names shrink from size 13 down to 8 to stay within the label's height of 22.
            square->itemName->resizeTextForBestFit = true;
            square->itemName->resizeTextMinSize = 8;
            square->itemName->resizeTextMaxSize = 13;
            square->tokenCost = places::Label(scene, o, "Cost", "", {0, -63}, {SQUARE_SIZE, 14}, 12);
            square->tokenCost->color = TOKEN_TEXT;
            return o;
        },
        "IAPSquare");
}

// Stores templates, not built squares, so nothing is added to the scene here. BuildShop calls it;
// the store does not depend on it.
void ShopPlaces::Fill(Prefabs& prefabs) {
    prefabs.itemSquareGoldCost = GoldSquare();
    prefabs.itemSquareMorvaneTokenCost = MorvaneTokenSquare();
    prefabs.itemSoldOutCover = SoldOutCover();
    prefabs.buyItemSound = engine::AssetCatalog::LoadClip("audio/sfx/buyItemSound");
}

// Hands over the two builder functions under their place names; no screen is built by this call
// itself.
void ShopPlaces::Register() {
    places::Register("shop", BuildShop);
    places::Register("store", BuildStore);
}
