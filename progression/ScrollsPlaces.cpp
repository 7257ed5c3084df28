/*
 * Builds the scrolls screen with its menu tab, and the meditation rug in the hub with its menu.
 * The builders create objects, store references to them in ScrollsScreen and MeditationRug, and
 * connect button presses to those components' methods; the logic behind the presses lives in the
 * components. Press handlers hold checked references, so a press after the component is gone does
 * nothing. Panels that share a place are switched on and off by the components, and those that
 * must not show at the start are switched off here. Register hands the two top builders over by
 * name.
 */
#include "progression/ScrollsPlaces.h"

#include <functional>
#include <string>

#include "shell/WorldLayout.h"
#include "engine/Button.h"
#include "engine/Collider2D.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "fighters/Blockade.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "items/ShopPlaces.h"
#include "progression/MeditationRug.h"
#include "progression/ScrollsScreen.h"
#include "shell/Interactive.h"
#include "shell/MenuPlace.h"
#include "shell/Places.h"
#include "shell/ScrollColumn.h"
#include "shell/TriggerZone.h"

namespace {

using engine::Color;
using places::Fill;
using engine::Object;
using engine::Scene;
using engine::Transform;
using engine::Vec2;

const Color PANEL_COLOUR{0.12f, 0.13f, 0.18f, 1};
const Color FIELD_COLOUR{0.2f, 0.22f, 0.28f, 1};
const Color BUTTON_COLOUR{0.28f, 0.32f, 0.46f, 1};
const Color COVER_COLOUR{0.08f, 0.08f, 0.1f, 0.7f};
const Color TEXT_GREY{0.7f, 0.7f, 0.75f, 1};
// Light enough that the squares' dark names read on it and on the white of a selection.
const Color OUTLINE_COLOUR{0.62f, 0.63f, 0.7f, 1};
const Color SQUARE_NAME_COLOUR{0.08f, 0.08f, 0.12f, 1};
// One plain sprite, stretched and tinted as needed, serves for both the scroll picture and the
// rug's mat.
constexpr const char* SQUARE_SPRITE = "art/Hud/Gauge";

// A button with its caption, its cover shown while it is disabled, and its press.
ScrollsScreen::ActionButton Action(Scene& scene, Object* parent, const std::string& name, const std::string& caption,
                                   Vec2 position, Vec2 size, std::function<void()> press) {
    engine::Button* button = places::LabelledButton(scene, parent, name, caption, position, size, 20);
    Fill(&button->object(), BUTTON_COLOUR);
    button->onClick.Add(std::move(press));
    // The cover is a child of the button and has its size, so it moves and hides along with it. It
    // starts off, which leaves the button looking enabled.
    Object* cover = places::UiObject(scene, &button->object(), name + " cover", {}, size);
    Fill(cover, COVER_COLOUR);
    cover->SetActive(false);
    // The caption is read from the button's own object. The three references let the screen hide
    // the button, cover it or recolour its label separately.
    return {engine::Ref<Object>(&button->object()), engine::Ref<Object>(cover),
            engine::Ref<engine::Text>(button->object().GetComponent<engine::Text>())};
}

// The store's square, with a tint over its picture (the picture's first child).
engine::TemplateOf<IAPSquare> ScrollSquare() {
    return engine::TemplateOf<IAPSquare>(
        [](Scene& scene, Transform* parent) -> Object* {
            // Each instance starts as a store square and is restyled afterwards, so the store's
            // own squares keep their look. If no square could be made, null is passed on.
            IAPSquare* square = ShopPlaces::StoreSquare().Instantiate(scene, parent);
            if (!square) return nullptr;
            if (square->squareOutline) square->squareOutline->color = OUTLINE_COLOUR;
            if (square->itemName) square->itemName->color = SQUARE_NAME_COLOUR;
            if (square->itemImage) {
                // BuildScrollsScreen fetches this tint as child 0 of the picture. A child placed
                // ahead of it would be taken for the tint and coloured instead.
                Object* tint = places::UiObject(scene, &square->itemImage->object(), "Tint", {0, -18}, {60, 14});
                Fill(tint, Color::White());
            }
            return &square->object();
        },
        "ScrollSquare");
}

// One line of the stats page: the name is aligned left and the value right. Both texts start empty
// and are found by their object names or order, so keep the two in step with the code that fills
// them.
Object* StatRow(Scene& scene, Transform* parent, const char* name, Color valueColour) {
    Object* row = places::UiObject(scene, parent ? &parent->object() : nullptr, name, {}, {400, 26});
    engine::Text* left = places::Label(scene, row, "Stat name", "", {-90, 0}, {240, 26}, 16);
    left->alignment = engine::TextAnchor::MIDDLE_LEFT;
    engine::Text* right = places::Label(scene, row, "Stat value", "", {90, 0}, {160, 26}, 16);
    right->alignment = engine::TextAnchor::MIDDLE_RIGHT;
    right->color = valueColour;
    return row;
}

// Creates the whole screen under the menu and returns it switched off. The component is added
// first, because the parts built after it are stored in its fields and their buttons call back
// into it.
Object* BuildScrollsScreen(Scene& scene, Object* menu) {
    Object* screenObject = places::UiObject(scene, menu, "Scrolls screen", {0, -30}, {1180, 560});
    Fill(screenObject, PANEL_COLOUR);
    auto* screen = screenObject->AddComponent<ScrollsScreen>();
    const engine::Ref<ScrollsScreen> ref(screen);
    // Turns a ScrollsScreen method into a press handler. The inner lambda copies ref and action,
    // so it stays valid after this function has returned.
    const auto call = [ref](void (ScrollsScreen::*action)()) {
        return [ref, action] {
            if (ref) (ref.get()->*action)();
        };
    };
    // Must be set before the choice squares further down, which are instantiated from this same
    // template.
    screen->scrollSquare = ScrollSquare();
    screen->templateOutlineColor = OUTLINE_COLOUR;
    screen->scrollImageBase = engine::MakeSprite(SQUARE_SPRITE, {1, 1});
    screen->enabledButtonLabelColor = Color::White();
    // The two label colours go with the covers: a button that cannot be used gets the darker cover
    // and a greyer caption.
    screen->disabledButtonLabelColor = Color{0.5f, 0.5f, 0.55f, 1};

    // The owned scrolls, left.
    constexpr Vec2 GRID_POSITION{-290, 20};
    constexpr Vec2 GRID_SIZE{560, 420};
    Object* grid = places::UiObject(scene, screenObject, "Scroll grid", GRID_POSITION, GRID_SIZE);
    Fill(grid, FIELD_COLOUR);
    // The grid is the fixed window and the content below it is what moves. ScrollColumn works on
    // this view, so both have to be on hand before its fields are filled.
    auto* view = grid->AddComponent<engine::ScrollView>();
    Object* content = places::UiObject(scene, grid, "Scroll grid content", {}, GRID_SIZE);
    view->content = content;
    auto* column = grid->AddComponent<ScrollColumn>();
    column->view = view;
    // By cell size alone, four columns of 120 take 480 of the grid's 560 width, and three rows of
    // 140 fill its 420 height. Change these together with GRID_SIZE.
    column->cellSize = {120, 140};
    column->columns = 4;
    screen->scrollPanel = grid->GetComponent<engine::UIRect>();
    screen->scrollViewContents = content;
    screen->mainScrollRect = view;
    const engine::Ref<ScrollColumn> columnRef(column);
    // One button for each direction, with -1 page for up and 1 for down. The heights 180 and -140
    // lie 160 above and below the grid's centre at 20.
    for (const auto& [caption, pages, y] : {std::tuple{"UP", -1, 180.0f}, std::tuple{"DOWN", 1, -140.0f}}) {
        // The x is worked out from the grid: -290 + 560 / 2 + 40 = 30, which is 40 to the right of
        // the grid's edge at -10 and short of the selection panel, whose left edge is at 100.
        engine::Button* b = places::LabelledButton(scene, screenObject, std::string("Scroll grid ") + caption + " button",
                                                   caption, {GRID_POSITION.x + GRID_SIZE.x / 2 + 40, y}, {70, 44}, 16);
        Fill(&b->object(), FIELD_COLOUR);
        // The init capture keeps its own copy of the number, so the handler does not refer to the
        // loop's tuple after the loop ends.
        b->onClick.Add([columnRef, pages = pages] {
            if (columnRef) columnRef->Page(pages);
        });
    }

    // Scribing, under the grid.
    screen->buyScrollBtn =
        Action(scene, screenObject, "Scribe button", "SCRIBE", {-460, -240}, {180, 50}, call(&ScrollsScreen::ScribeNewScroll));
    // Starts empty; the price is known only to the screen at run time.
    screen->newScrollCostLabel = places::Label(scene, screenObject, "Scribe cost", "", {-300, -240}, {140, 40}, 20);
    // The returned references are dropped because the screen has no field for this button, so its
    // cover stays off and it remains usable.
    Action(scene, screenObject, "Stats button", "STATS", {-100, -240}, {140, 50}, call(&ScrollsScreen::ShowStatsScreen));

    // The offered kinds, over the grid's lower part once a scribing is open.
    Object* chooser = places::UiObject(scene, screenObject, "Scroll choices", {-290, -150}, {560, 120});
    // A slightly different shade from the grid's, so the offered scrolls stand out from the owned
    // ones beneath them.
    Fill(chooser, Color{0.16f, 0.14f, 0.22f, 1});
    screen->scrollChooser = chooser;
    // The squares are made once and kept, and the screen fills them with whichever scrolls are
    // offered. scrollChoiceSquares and scrollChoiceLoopImages grow together, so the same index
    // means the same square in both.
    for (int i = 0; i < ScrollsScreen::CHOICE_SQUARES; ++i) {
        IAPSquare* square = screen->scrollSquare.Instantiate(scene, &chooser->transform());
        square->object().SetName("Scroll choice " + std::to_string(i + 1));
        // Spaces the squares 140 apart from -210: index 0 sits at -210, index 1 at -70 and index 2
        // at 70. A different CHOICE_SQUARES would need a new start to stay centred.
        square->GetComponent<engine::UIRect>()->anchoredPosition = {-210.0f + 140.0f * static_cast<float>(i), 0};
        screen->scrollChoiceSquares.emplace_back(square);
        // Relies on ScrollSquare putting the tint first under the picture.
        Object* tint = &square->itemImage->transform().GetChild(0)->object();
        screen->scrollChoiceLoopImages.emplace_back(tint->GetComponent<engine::Image>());
        // Only the last choice can be locked, so it alone gets an overlay. Unlike the button
        // covers, the overlay is not switched off here.
        if (i == ScrollsScreen::CHOICE_SQUARES - 1) {
            Object* lock = places::UiObject(scene, &square->object(), "Scroll choice lock", {}, {100, 100});
            Fill(lock, COVER_COLOUR);
            places::Label(scene, lock, "Scroll choice lock label", "LOCKED", {}, {100, 30}, 16);
            screen->scrollChoiceLockOverlay = lock;
        }
    }
    // Switched off after its squares have been added, so that the scribing flow can show the
    // complete row in one step.
    chooser->SetActive(false);

    // The selection panel, right.
    Object* selection = places::UiObject(scene, screenObject, "Scroll selection", {330, 10}, {460, 480});
    Fill(selection, FIELD_COLOUR);
    Object* picture = places::UiObject(scene, selection, "Scroll picture", {-170, 170}, {80, 80});
    // Fill returns the Image it sets up, which lets the base sprite be set on it directly. The
    // tint on the next line is a separate strip, so its colour can change without touching the
    // base.
    Fill(picture, Color::White())->sprite = screen->scrollImageBase;
    screen->scrollImageLoop = Fill(places::UiObject(scene, picture, "Scroll picture tint", {0, -24}, {70, 18}), Color::White());
    screen->scrollName = places::Label(scene, selection, "Scroll name", "", {40, 190}, {360, 40}, 22);
    screen->level = places::Label(scene, selection, "Scroll level", "", {40, 150}, {360, 30}, 18);
    screen->description = places::Label(scene, selection, "Scroll description", "", {0, 70}, {420, 110}, 17);
    screen->nextLevel = places::Label(scene, selection, "Scroll next level", "", {0, -10}, {420, 30}, 17);
    screen->nextLevel->color = TEXT_GREY;
    // Builds one step button and returns the references the screen needs to mark the chosen step.
    // The outer lambda may capture by reference because it is used only inside this function; the
    // press handler copies ref and step because it lives on.
    const auto toggle = [&](const std::string& name, const std::string& caption, float x, int step) {
        engine::Button* b = places::LabelledButton(scene, selection, name, caption, {x, -60}, {80, 40}, 18);
        // The Image is added here instead of through Fill, so it gets no colour from this
        // function.
        ScrollsScreen::StepToggle t{engine::Ref<Object>(&b->object()),
                                    engine::Ref<engine::Image>(b->object().AddComponent<engine::Image>()),
                                    engine::Ref<engine::Text>(b->object().GetComponent<engine::Text>())};
        b->onClick.Add([ref, step] {
            if (ref) ref->ChangeUpgradeAmount(step);
        });
        return t;
    };
    // The last argument is what ChangeUpgradeAmount receives on a press, so it has to agree with
    // the caption: 1 for x1, 10 for x10 and 100 for x100.
    screen->upgradeOneBtn = toggle("Step 1", "x1", -100, 1);
    screen->upgradeTenBtn = toggle("Step 10", "x10", 0, 10);
    screen->upgradeHundredBtn = toggle("Step 100", "x100", 100, 100);
    // Upgrade at x -110 and refund at x 110 stand side by side on the same height. They are the
    // pair for a scroll already owned.
    screen->upgradeScrollBtn = Action(scene, selection, "Upgrade button", "UPGRADE", {-110, -130}, {180, 50},
                                      call(&ScrollsScreen::UpgradeScroll));
    screen->upgradeCostLabel = places::Label(scene, selection, "Upgrade cost", "", {-110, -175}, {200, 30}, 18);
    screen->salvageBtn = Action(scene, selection, "Refund button", "REFUND", {110, -130}, {180, 50},
                                call(&ScrollsScreen::SalvageScroll));
    // A child of the refund button, so the price vanishes with it. The position counts from the
    // button: 45 below its centre.
    screen->refundCostLabel = places::Label(scene, &screen->salvageBtn.button.get()->transform().object(),
                                            "Refund cost", "", {0, -45}, {200, 30}, 18);
    // Hangs under the selection panel and not under the refund button, though it lies over the
    // same spot. That way it can be shown while the button itself is switched off.
    Object* lockText = &places::Label(scene, selection, "Metafestation lock",
                                      "Metafestation holds this scroll: it cannot be refunded.", {110, -140},
                                      {220, 70}, 15)->object();
    lockText->SetActive(false);
    screen->metafestationLockText = lockText;
    // Takes the same row as upgrade and refund: 200 wide at x 0, it reaches from -100 to 100 and
    // would overlap both, so the screen has to show one set at a time.
    screen->chooseScrollBtn =
        Action(scene, selection, "Choose button", "CHOOSE", {0, -130}, {200, 50}, call(&ScrollsScreen::ChooseScroll));
    // Starts off together with the slot button, leaving upgrade and refund as the set shown when
    // the screen is built.
    screen->chooseScrollBtn.button->SetActive(false);
    screen->buySlotBtn =
        Action(scene, selection, "Buy slot button", "UNLOCK SLOT", {0, -130}, {220, 50}, call(&ScrollsScreen::BuySlot));
    // Belongs to its button just as the refund price does, and so needs no switching of its own.
    screen->buySlotCostLabel = places::Label(scene, &screen->buySlotBtn.button.get()->transform().object(),
                                             "Buy slot cost", "", {0, -45}, {200, 30}, 18);
    screen->buySlotBtn.button->SetActive(false);

    // Over the selection panel while nothing is selected.
    Object* instructions = places::UiObject(scene, screenObject, "Scroll instructions", {330, 10}, {460, 480});
    // Has the position and size of the selection panel, 460 by 480 at (330, 10), so it hides it
    // completely while shown. If one is moved, move the other too.
    Fill(instructions, FIELD_COLOUR);
    places::Label(scene, instructions, "Scroll instructions text",
                  "Scribe a new Scroll of Wisdom with nuggets of wisdom, then choose one of the scrolls offered. "
                  "Select a scroll to upgrade or refund it.",
                  {0, 0}, {420, 200}, 18)
        ->color = TEXT_GREY;
    screen->instructionsDisplay = instructions;

    // The stats page, over the selection panel.
    Object* stats = places::UiObject(scene, screenObject, "Stats page", {330, 10}, {460, 480});
    // The third panel in this same place, after the selection and the instructions.
    Fill(stats, FIELD_COLOUR);
    auto* statsView = stats->AddComponent<engine::ScrollView>();
    Object* statsContent = places::UiObject(scene, stats, "Stats page content", {}, {460, 480});
    statsView->content = statsContent;
    auto* statsColumn = stats->AddComponent<ScrollColumn>();
    statsColumn->view = statsView;
    // One column as wide as the page. At 28 high, 17 rows take 476 of the 480 visible, and the
    // rest is reached by paging.
    statsColumn->cellSize = {460, 28};
    statsColumn->columns = 1;
    const engine::Ref<ScrollColumn> statsRef(statsColumn);
    // Works like the grid's buttons, but pages the stats column and sits inside the page, so the
    // buttons hide with it.
    for (const auto& [caption, pages, y] : {std::tuple{"UP", -1, 200.0f}, std::tuple{"DOWN", 1, -200.0f}}) {
        engine::Button* b = places::LabelledButton(scene, stats, std::string("Stats page ") + caption + " button", caption,
                                                   {195, y}, {60, 40}, 14);
        Fill(&b->object(), BUTTON_COLOUR);
        b->onClick.Add([statsRef, pages = pages] {
            if (statsRef) statsRef->Page(pages);
        });
    }
    screen->statsDisplay = stats;
    screen->statsScrollViewContents = statsContent;
    // The stats page's contents are created from templates when the screen fills it. The lambdas
    // capture nothing from this function, so they stay valid after it returns, and a null parent
    // gives an object without one.
    screen->statsHeadingTemplate = engine::TemplateOf<engine::Text>(
        [](Scene& s, Transform* parent) -> Object* {
            engine::Text* t = places::Label(s, parent ? &parent->object() : nullptr, "Stats heading", "", {}, {440, 28}, 19);
            t->color = Color{1, 0.85f, 0.4f, 1};
            return &t->object();
        },
        "Stats heading");
    screen->statsDescriptionTemplate = engine::TemplateOf<engine::Text>(
        [](Scene& s, Transform* parent) -> Object* {
            engine::Text* t = places::Label(s, parent ? &parent->object() : nullptr, "Stats description", "", {}, {440, 28}, 13);
            t->color = TEXT_GREY;
            return &t->object();
        },
        "Stats description");
    // Ordinary and power rows share StatRow and differ only in object name and value colour, so a
    // change to the layout reaches both.
    screen->statsRowTemplate = [](Scene& s, Transform* parent) { return StatRow(s, parent, "Stat row", Color::White()); };
    screen->statsPowerRowTemplate = [](Scene& s, Transform* parent) {
        return StatRow(s, parent, "Power row", Color{1, 0.6f, 0.3f, 1});
    };
    screen->statsDividerTemplate = [](Scene& s, Transform* parent) {
        Object* o = places::UiObject(s, parent ? &parent->object() : nullptr, "Stats divider", {}, {440, 4});
        Fill(o, OUTLINE_COLOUR);
        return o;
    };
    // Hidden until the stats button is pressed; otherwise it would cover the selection panel from
    // the start.
    stats->SetActive(false);

    // Has the full 1180 by 560 of the screen, so while shown it darkens the grid, the panels and
    // the buttons alike.
    Object* loadingDisplay = places::UiObject(scene, screenObject, "Scrolls loading", {}, {1180, 560});
    Fill(loadingDisplay, COVER_COLOUR);
    places::Label(scene, loadingDisplay, "Scrolls loading text", "LOADING...", {}, {400, 40}, 26);
    loadingDisplay->SetActive(false);
    screen->loadingDisplay = loadingDisplay;

    // Switched off only once everything is connected, so the tab opens a finished screen.
    screenObject->SetActive(false);
    return screenObject;
}

// The parent passed in is ignored because the screen has to hang under the main menu. The tab is
// added after the screen is built, since AddTab needs the screen it opens.
Object* BuildScrollsTab(Scene& scene, Transform* /*parent*/) {
    Object& menu = places::Built(scene, "Main menu");
    Object* screen = BuildScrollsScreen(scene, &menu);
    MenuPlace::AddTab(scene, "Scrolls tab", "SCROLLS", screen);
    return screen;
}

// ----- The rug -----

// Left of the healing tank, on the hub's floor (world_layout).
constexpr float RUG_X = world_layout::hub::RUG_X;

// Builds the rug's dialog and stores its changing parts in the rug. The caller gets the menu back
// switched off and keeps it as the rug's canvas.
Object* BuildRugMenu(Scene& scene, Object* ui, MeditationRug& rug) {
    const engine::Ref<MeditationRug> ref(&rug);
    // The same checked wrapper as in the scrolls screen, here for MeditationRug methods.
    const auto call = [ref](void (MeditationRug::*action)()) {
        return [ref, action] {
            if (ref) (ref.get()->*action)();
        };
    };
    Object* menu = places::UiObject(scene, ui, "Rug menu", {0, 40}, {520, 300});
    Fill(menu, PANEL_COLOUR);
    places::Label(scene, menu, "Rug heading", "MEDITATION RUG", {0, 110}, {480, 40}, 26);
    places::Label(scene, menu, "Nugget gain caption", "Nuggets of wisdom from meditating:", {0, 60}, {480, 30}, 18)->color =
        TEXT_GREY;
    // Left empty for the rug to fill, because the gain depends on the player's progress at the
    // time.
    rug.nuggetGainLabel = places::Label(scene, menu, "Nugget gain", "", {0, 25}, {300, 36}, 26);

    Object* buttons = places::UiObject(scene, menu, "Rug buttons", {0, -50}, {480, 60});
    engine::Button* meditate = places::LabelledButton(scene, buttons, "Meditate button", "MEDITATE", {}, {170, 52}, 20);
    Fill(&meditate->object(), BUTTON_COLOUR);
    meditate->onClick.Add(call(&MeditationRug::Meditate));
    rug.meditateButton = &meditate->object();
    // A plain panel with the size and place of the meditate button, to be shown in its stead. It
    // is a sibling, not a child, so it can be visible while the button is off.
    Object* disabled = places::UiObject(scene, buttons, "Meditate disabled", {}, {170, 52});
    Fill(disabled, FIELD_COLOUR);
    disabled->SetActive(false);
    rug.meditateDisabledButton = disabled;
    // This cover is a child of the meditate button, unlike the panel above, so it explains the
    // missing wisdom while the button stays in view.
    Object* cover = places::UiObject(scene, &meditate->object(), "Cant meditate cover", {}, {170, 52});
    Fill(cover, COVER_COLOUR);
    places::Label(scene, cover, "Cant meditate label", "NOT ENOUGH WISDOM", {}, {170, 52}, 13);
    cover->SetActive(false);
    rug.cantMeditateCover = cover;
    engine::Button* nap = places::LabelledButton(scene, buttons, "Power nap button", "POWER NAP", {-140, 0}, {170, 52}, 20);
    Fill(&nap->object(), BUTTON_COLOUR);
    nap->onClick.Add(call(&MeditationRug::PowerNap));
    rug.powerNapButton = &nap->object();
    engine::Button* close = places::LabelledButton(scene, menu, "Rug close button", "CLOSE", {0, -120}, {160, 44}, 18);
    Fill(&close->object(), FIELD_COLOUR);
    close->onClick.Add(call(&MeditationRug::Close));
    // The dialog appears only through the rug's OpenMenu, which the interaction in BuildRug calls.
    menu->SetActive(false);
    return menu;
}

// Places the rug in the hub's world space, while its menu goes under the UI parent. The component
// has to exist before BuildRugMenu, which writes into its fields.
Object* BuildRug(Scene& scene, Transform* ui) {
    Object& hub = places::Built(scene, "Hub");
    Object* rugObject = scene.CreateObject("Meditation rug", &hub.transform());
    rugObject->transform().SetLocalPosition({RUG_X, 0, 0});
    auto* box = rugObject->AddComponent<engine::BoxCollider2D>();
    box->size = {40, 80};
    // As a trigger the box reports who enters it but does not block them, so fighters can walk
    // across the rug.
    box->isTrigger = true;
    rugObject->AddComponent<TriggerZone>();
    auto* mat = rugObject->AddComponent<engine::SpriteRenderer>();
    mat->sprite = engine::MakeSprite(SQUARE_SPRITE, {1, 1});
    // Sliced drawing takes the size from the renderer, which makes a flat mat 40 wide and 3 high
    // out of a 1 by 1 sprite. The width matches the trigger box, so the visible mat shows where
    // the rug can be used.
    mat->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
    mat->size = {40, 3};
    mat->color = Color{0.55f, 0.2f, 0.45f, 1};
    // A negative order draws the mat behind sprites of order 0 on the same layer, such as someone
    // lying on it.
    mat->sortingOrder = -5;
    mat->label = rugObject->name();
    auto* rug = rugObject->AddComponent<MeditationRug>();
    auto* interactive = rugObject->AddComponent<Interactive>();
    places::OptionsAbove(*interactive);
    interactive->ALabel = "Meditate";
    const engine::Ref<MeditationRug> ref(rug);
    engine::Event<> open;
    open.Add([ref] {
        if (ref) ref->OpenMenu();
    });
    // The event is filled first and then moved in, replacing whatever the A press did before
    // instead of adding to it.
    interactive->OnAPress = std::move(open);
    rug->interactive = interactive;
    // A child at the rug's own origin, so the place to lie down follows if the rug is moved.
    Object* anchor = scene.CreateObject("Lying down anchor", &rugObject->transform());
    anchor->transform().SetLocalPosition({0, 0, 0});
    rug->lyingDownAnchor = anchor;
    // Works without a UI parent too, in which case the menu is created with none.
    rug->canvas = BuildRugMenu(scene, ui ? &ui->object() : nullptr, *rug);
    // The first area's road blockade, which a meditation brings back.
    rug->blockade = places::Built(scene, "Road blockade").GetComponent<Blockade>();
    // The hub object is returned, not the menu; the menu is reached through the rug's canvas.
    return rugObject;
}

}  // namespace

// Pairs each place's name with its builder. The names are lookup keys, so a changed one has to
// change wherever the place is asked for.
void ScrollsPlaces::Register() {
    places::Register("scrolls-tab", BuildScrollsTab);
    places::Register("meditation-rug", BuildRug);
}
