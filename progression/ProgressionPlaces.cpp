/*
 * Builds the menu screens for achievements, moves, bestiary and collections, and three overlays:
 * the achievement banner, the bonus offer and the pickup banner. Register files the builders under
 * names; when one runs, it creates the objects, labels and buttons and stores them in the fields
 * of the component that will fill and switch them. Layout and wiring are settled here, while many
 * texts begin empty. Panels that replace one another are built in the same place and differ in
 * being on or off. The tab builders need the main menu to exist, and the bonus offer needs the
 * object of the bonus buttons.
 */
#include "progression/ProgressionPlaces.h"

#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "kit/LeaderboardRow.h"
#include "engine/GridLayout.h"
#include "items/ShopPlaces.h"
#include "progression/AchievementPopup.h"
#include "progression/AchievementsScreen.h"
#include "progression/AdHolder.h"
#include "progression/BeastmasterHelper.h"
#include "progression/BeastmasterScreen.h"
#include "progression/CollectionsScreen.h"
#include "progression/MovesList.h"
#include "shell/HudLayout.h"
#include "shell/KzrButton.h"
#include "shell/Shake.h"
#include "shell/MenuPlace.h"
#include "shell/Places.h"
#include "shell/ScrollColumn.h"

namespace {

using engine::Color;
using places::Fill;
using engine::Object;
using engine::Scene;
using engine::Transform;
using engine::Vec2;

const Color PANEL_COLOUR{0.12f, 0.13f, 0.18f, 1};
const Color FIELD_COLOUR{0.2f, 0.22f, 0.28f, 1};
const Color BANNER_COLOUR{0.05f, 0.05f, 0.08f, 0.94f};
const Color ROW_COLOUR{0.16f, 0.17f, 0.23f, 1};
const Color ROW_SELECTED_COLOUR{0.32f, 0.36f, 0.52f, 1};
const Color ROW_DISABLED_COLOUR{0.1f, 0.1f, 0.12f, 1};
const Color TEXT_GREY{0.7f, 0.7f, 0.75f, 1};

// The screens' panel inside the menu, below its row of tabs, and the list on its left.
constexpr Vec2 SCREEN_POSITION{0, -30};
constexpr Vec2 SCREEN_SIZE{1180, 560};
// Positions are centres, measured from the middle of the panel. The list covers x from -530 to 30
// and the details from 100 to 560, both inside the panel's edges at -590 and 590. Changing one of
// these sizes moves an edge that the page buttons are placed against.
constexpr Vec2 LIST_POSITION{-250, -20};
constexpr Vec2 LIST_SIZE{560, 448};
constexpr Vec2 DETAILS_POSITION{330, -20};
constexpr Vec2 DETAILS_SIZE{460, 448};

// Hands back the pointer it was given, so a label can be created, aligned and stored in one
// expression.
engine::Text* Left(engine::Text* text) {
    text->alignment = engine::TextAnchor::MIDDLE_LEFT;
    return text;
}

// A scroll view with its content and the layout of its cells, and page buttons beside it.
ScrollColumn* BuildScrollingList(Scene& scene, Object* screen, const std::string& name, Vec2 cell, int columns,
                                 Object*& content) {
    // The view and its page buttons are both children of the screen, so the buttons stay put while
    // the content scrolls. The caller gets two results: the column as the return value, and
    // through the reference the content object that its rows go under.
    Object* viewObject = places::UiObject(scene, screen, name, LIST_POSITION, LIST_SIZE);
    Fill(viewObject, FIELD_COLOUR);
    auto* view = viewObject->AddComponent<engine::ScrollView>();
    // Starts at the size of the view and is empty; the rows come later, from the screen that owns
    // the list.
    content = places::UiObject(scene, viewObject, name + " content", {}, LIST_SIZE);
    view->content = content;
    auto* column = viewObject->AddComponent<ScrollColumn>();
    column->view = view;
    column->cellSize = cell;
    column->columns = columns;
    const engine::Ref<ScrollColumn> ref(column);
    // Gives -250 + 280 + 45 = 75. A button 80 wide then begins at 35, just past the list's right
    // edge at 30.
    const float x = LIST_POSITION.x + LIST_SIZE.x / 2 + 45;
    // With a height of 48, the centres 180 and -220 put the upper button's top at 204 and the
    // lower one's bottom at -244, level with the ends of the list. The number beside the caption
    // is the step given to Page, negative for up.
    for (const auto& [caption, pages, y] : {std::tuple{"UP", -1, 180.0f}, std::tuple{"DOWN", 1, -220.0f}}) {
        engine::Button* button =
            places::LabelledButton(scene, screen, name + " " + caption + " button", caption, {x, y}, {80, 48}, 18);
        Fill(&button->object(), FIELD_COLOUR);
        // The handler runs long after this loop has ended, so it holds its own copy of the step
        // and a Ref that it tests before use.
        button->onClick.Add([ref, pages = pages] {
            if (ref) ref->Page(pages);
        });
    }
    return column;
}

// ----- The banner -----

Object* BuildAchievementPopup(Scene& scene, Transform* parent) {
    // The holder stands so that the banner, fully shown, is where the HUD's table puts it: under the
    // top row (and the menu's tabs), clear of the gauges; hidden, it is above the screen.
    constexpr engine::Vec2 HOLDER{hudlayout::ACHIEVEMENT_BANNER.position.x,
                                  hudlayout::ACHIEVEMENT_BANNER.position.y - AchievementPopup::SHOWING_Y};
    // A child's position adds to its parent's, so the holder's y plus SHOWING_Y comes out as the
    // table's y. Changing SHOWING_Y shifts the holder the opposite way and leaves the shown banner
    // where it was.
    Object* holder =
        places::UiObject(scene, parent ? &parent->object() : nullptr, "Achievement popup", HOLDER, {1280, 720});
    auto* popup = holder->AddComponent<AchievementPopup>();
    popup->bronze = Color::FromBytes(205, 127, 50, 255);
    popup->silver = Color::FromBytes(196, 202, 210, 255);
    popup->gold = Color::FromBytes(255, 204, 51, 255);
    popup->jade = Color::FromBytes(0, 168, 107, 255);
    popup->iridium = Color::FromBytes(176, 140, 255, 255);

    // The component sits on the holder and the banner is a separate child, so the banner can move
    // between its hidden and shown heights while the holder stays still. It begins at the hidden
    // height.
    Object* banner = places::UiObject(scene, holder, "Achievement banner", {0, AchievementPopup::HIDING_Y},
                                      hudlayout::ACHIEVEMENT_BANNER.size);
    Fill(banner, BANNER_COLOUR);
    const engine::Ref<AchievementPopup> ref(popup);
    banner->AddComponent<engine::Button>()->onClick.Add([ref] {
        if (ref) ref->OnPress();
    });
    popup->popup = banner;
    // Fill returns the image it puts on the object, which is what the popup keeps for the star.
    popup->star = Fill(places::UiObject(scene, banner, "Achievement star", {-235, 14}, {40, 40}), Color::White());
    popup->pointsText = places::Label(scene, banner, "Achievement points", "", {-235, -30}, {80, 28}, 20);
    popup->nameText = Left(places::Label(scene, banner, "Achievement name", "", {45, 22}, {440, 38}, 26));
    popup->descriptionText =
        Left(places::Label(scene, banner, "Achievement description", "", {45, -22}, {440, 48}, 18));
    popup->descriptionText->color = TEXT_GREY;
    return holder;
}

// ----- The achievements list -----

Object* MakeAchievementRow(Scene& scene, Transform* parent) {
    // Serves as the achievements list's row maker and as the base of MakeListRow, so a change to
    // its parts reaches the bestiary and collection rows too. The list is given this function, not
    // a finished object, so no pattern row has to stand in the scene. A null parent is passed on
    // as no parent.
    Object* o = places::UiObject(scene, parent ? &parent->object() : nullptr, "Achievement row", {}, {540, 52});
    Fill(o, ROW_COLOUR);
    auto* row = o->AddComponent<LeaderboardRow>();
    // This background and the disabled one below cover the whole row and start switched off, so a
    // new row shows the plain row colour until one of them is turned on.
    Object* selected = places::UiObject(scene, o, "Selected", {}, {540, 52});
    Fill(selected, ROW_SELECTED_COLOUR);
    selected->SetActive(false);
    row->selectedBackground = selected;
    Object* disabled = places::UiObject(scene, o, "Disabled", {}, {540, 52});
    Fill(disabled, ROW_DISABLED_COLOUR);
    disabled->SetActive(false);
    row->disabledBackground = disabled;
    row->pos = places::Label(scene, o, "Position", "", {-210, 0}, {50, 44}, 20);
    row->name = Left(places::Label(scene, o, "Name", "", {40, 0}, {440, 44}, 20));
    row->power = places::Label(scene, o, "Detail", "", {240, 0}, {40, 44}, 20);
    row->disabledTextColor = Color{0.45f, 0.45f, 0.5f, 1};
    return o;
}

// The right side has two panels in one place: the points total, on from the start, and the details
// of a selected achievement, off until needed. The list component holds both, together with the
// labels inside them, and so can swap them.
Object* BuildAchievementsScreen(Scene& scene, Transform* parent) {
    Object* screen = places::UiObject(scene, parent ? &parent->object() : nullptr, "Achievements screen",
                                      SCREEN_POSITION, SCREEN_SIZE);
    Fill(screen, PANEL_COLOUR);
    auto* list = screen->AddComponent<AchievementsScreen>();
    Object* content = nullptr;
    // One column of cells 560 by 56 shows eight rows in the height of 448. A row measures 540 by
    // 52, which leaves 4 between neighbours. The screen keeps the scroll view, and the column
    // component stays on the view's object to serve the page buttons.
    list->scrollRect = BuildScrollingList(scene, screen, "Achievement list", {560, 56}, 1, content)->view.get();
    list->scrollContent = content;
    list->rowPrefab = MakeAchievementRow;
    // The caption is fixed, so the object is stored instead of the text: showing and hiding it is
    // all that is needed. It is centred over the list.
    list->loadingDisplay =
        &places::Label(scene, screen, "Achievements loading", "LOADING...", LIST_POSITION, {400, 40}, 24)->object();

    Object* defaults = places::UiObject(scene, screen, "Achievement points panel", DETAILS_POSITION, DETAILS_SIZE);
    places::Label(scene, defaults, "Achievement points heading", "ACHIEVEMENT POINTS", {0, 150}, {440, 40}, 24);
    list->availableApText = places::Label(scene, defaults, "Achievement points total", "", {0, 90}, {440, 60}, 40);
    places::Label(scene, defaults, "Achievement points hint", "Unspent / earned. Select an achievement you have earned "
                  "to read what it was for.", {0, -20}, {420, 120}, 18)->color = TEXT_GREY;
    list->defaultRightPanel = defaults;

    // Has the same position and size as the points panel, so leaving both on would print one over
    // the other.
    Object* selection = places::UiObject(scene, screen, "Achievement details", DETAILS_POSITION, DETAILS_SIZE);
    list->selectionStar = Fill(places::UiObject(scene, selection, "Selected achievement star", {0, 140}, {80, 80}),
                               Color::White());
    list->selectionPoints = places::Label(scene, selection, "Selected achievement points", "", {0, 74}, {300, 40}, 26);
    list->selectionName = places::Label(scene, selection, "Selected achievement name", "", {0, 24}, {440, 44}, 26);
    list->selectionDesc = places::Label(scene, selection, "Selected achievement description", "", {0, -60}, {420, 120}, 20);
    selection->SetActive(false);
    list->selectionRightPanel = selection;

    // The menu's tab shows it; until then it is off, so it asks the server for nothing.
    screen->SetActive(false);
    return screen;
}

// ----- The moves list -----

Object* MakeMoveSquare(Scene& scene, Transform* parent) {
    // A pattern for one move. The button gets no handler here, because the square does not yet
    // know which move it stands for. At 124 in a cell of 140 it leaves 16 between squares, and the
    // label keeps a margin of 4 on each side.
    Object* o = places::UiObject(scene, parent ? &parent->object() : nullptr, "Move square", {}, {124, 124});
    Fill(o, Color::White());
    o->AddComponent<engine::Button>();
    places::Label(scene, o, "Move square name", "", {}, {116, 116}, 16)->color = Color{0.08f, 0.08f, 0.1f, 1};
    return o;
}

Object* BuildMovesScreen(Scene& scene, Transform* parent) {
    Object* screen =
        places::UiObject(scene, parent ? &parent->object() : nullptr, "Moves screen", SCREEN_POSITION, SCREEN_SIZE);
    Fill(screen, PANEL_COLOUR);
    Object* squares = nullptr;
    // Four cells of 140 make exactly the list's width of 560, so a wider cell or a fifth column
    // would not fit. The height of 448 shows three full rows and part of a fourth.
    ScrollColumn* column = BuildScrollingList(scene, screen, "Moves list", {140, 140}, 4, squares);
    // Unlike the other lists, the component goes on the scrolled content and not on the screen.
    auto* moves = squares->AddComponent<MovesList>();
    moves->scrollView = column->view.get();
    moves->squareTemplate = MakeMoveSquare;
    moves->squareColor = Color::FromBytes(150, 160, 190, 255);

    Object* details = places::UiObject(scene, screen, "Move details", DETAILS_POSITION, DETAILS_SIZE);
    moves->moveName = places::Label(scene, details, "Move name", "", {0, 180}, {440, 44}, 28);
    moves->moveDescription = places::Label(scene, details, "Move description", "", {0, 90}, {420, 120}, 20);
    moves->moveInstructionsLabel = places::Label(scene, details, "Move instructions label", "", {0, -10}, {440, 36}, 22);
    moves->moveInstructions = places::Label(scene, details, "Move instructions", "", {0, -90}, {420, 110}, 20);
    moves->moveInstructions->color = TEXT_GREY;
    screen->SetActive(false);
    return screen;
}

// The moves list and the achievements list under the menu, each behind its tab.
Object* BuildProgressionTabs(Scene& scene, Transform* /*parent*/) {
    // The parent handed in is ignored: both screens hang under the main menu, which is looked up
    // by name and so has to be built before this place. Two screens are made, but just the
    // achievements one is returned.
    Object& menu = places::Built(scene, "Main menu");
    MenuPlace::AddTab(scene, "Moves tab", "MOVES", BuildMovesScreen(scene, &menu.transform()));
    Object* achievements = BuildAchievementsScreen(scene, &menu.transform());
    MenuPlace::AddTab(scene, "Achievements tab", "ACHIEVEMENTS", achievements);
    return achievements;
}

// ----- The bestiary -----

// A list row with the three texts; its screen moves the name (and the mark) left, so they are
// narrower than the achievements' to stay inside the row.
Object* MakeListRow(Scene& scene, Transform* parent, const std::string& name, float nameWidth) {
    // Narrows the finished row and leaves the positions alone. A name width of 380 around its
    // centre at 40 covers -150 to 230, where the achievements' 440 reaches from -180 to 260. That
    // gives the screen room to shift it left.
    Object* o = MakeAchievementRow(scene, parent);
    o->SetName(name);
    auto* row = o->GetComponent<LeaderboardRow>();
    if (auto* rect = row->name->GetComponent<engine::UIRect>()) rect->size.x = nameWidth;
    if (auto* rect = row->pos->GetComponent<engine::UIRect>()) rect->size.x = 24;
    return o;
}

// A game button with its main and cost labels (and an alternative one), clicked through its
// KzrButton so a disabled one does nothing.
KzrButton* MakeKzrButton(Scene& scene, Object* parent, const std::string& name, Vec2 position, Vec2 size) {
    // A press passes through two stages: the engine button calls Click, and the KzrButton then
    // decides whether its own onClick is raised. Callers must therefore add their handlers to the
    // KzrButton's onClick; one added to the engine button would also run while the button is
    // disabled.
    Object* o = places::UiObject(scene, parent, name, position, size);
    Fill(o, FIELD_COLOUR);
    auto* button = o->AddComponent<KzrButton>();
    button->mainLabel = places::Label(scene, o, "Main", "", {0, 10}, {size.x, 26}, 20);
    button->costLabel = places::Label(scene, o, "Cost", "", {0, -14}, {size.x, 22}, 16);
    button->costLabel->color = Color::FromBytes(255, 214, 90, 255);
    // Stands in the same place as the cost, so the two must not both show text. A caller with no
    // use for it switches it off.
    button->altLabel = places::Label(scene, o, "Alternative", "", {0, -14}, {size.x, 22}, 16);
    const engine::Ref<KzrButton> ref(button);
    o->AddComponent<engine::Button>()->onClick.Add([ref] {
        if (ref) ref->Click();
    });
    return button;
}

// Builds three layers on one panel: the device with its totals, the details of a chosen entry in
// the same place, and a cover over everything for the locked state. BeastmasterScreen receives the
// list and the first two layers, CodexScreen the cover. The upgrade and overcharge panels inside
// the device are components of their own that point back to the list.
Object* BuildBestiaryScreen(Scene& scene, Transform* parent) {
    Object* screen =
        places::UiObject(scene, parent ? &parent->object() : nullptr, "Bestiary screen", SCREEN_POSITION, SCREEN_SIZE);
    Fill(screen, PANEL_COLOUR);
    screen->AddComponent<CodexScreen>();
    auto* list = screen->AddComponent<BeastmasterScreen>();
    Object* content = nullptr;
    list->scrollRect = BuildScrollingList(scene, screen, "Bestiary list", {560, 56}, 1, content)->view.get();
    list->scrollContent = content;
    // Adds the name and width that the row maker's signature has no room for. It captures nothing,
    // so it can be called long after this builder has returned.
    list->rowPrefab = [](Scene& s, Transform* p) { return MakeListRow(s, p, "Bestiary row", 380); };
    list->loadingDisplay =
        &places::Label(scene, screen, "Bestiary loading", "LOADING...", LIST_POSITION, {400, 40}, 24)->object();
    list->standardBonusColor = Color::FromBytes(120, 220, 120, 255);
    list->inProgressGreyColor = Color{0.6f, 0.6f, 0.65f, 1};
    list->completedBlueColor = Color::FromBytes(90, 160, 255, 255);

    // No entry chosen: the device, its totals, its level and its overcharge.
    Object* device = places::UiObject(scene, screen, "Bestiary device", DETAILS_POSITION, DETAILS_SIZE);
    places::Label(scene, device, "Bestiary title", "BEASTMASTER 5000", {0, 200}, {440, 36}, 26);
    const char* paragraphs[] = {"Defeat enemies to fill their entries. Enhance an entry with gold once enough have "
                                "fallen.",
                                "Complete entries add lasting bonuses. Level the device to raise them all."};
    // The count must match the number of paragraphs above. The lines stand at y 150 and 106: 40
    // high and 4 apart. A line's text and arrow share a parent, and that parent is stored, so they
    // appear and vanish together.
    for (int i = 0; i < 2; ++i) {
        Object* arrow = places::UiObject(scene, device, "Bestiary intro " + std::to_string(i + 1),
                                         {0, 150.0f - 44.0f * static_cast<float>(i)}, {440, 40});
        Left(places::Label(scene, arrow, "Bestiary intro text", paragraphs[i], {10, 0}, {420, 40}, 14))->color = TEXT_GREY;
        places::Label(scene, arrow, "Bestiary intro arrow", ">", {-215, 0}, {16, 40}, 16);
        list->mainDescArrows.emplace_back(arrow);
    }
    // A row holds a caption, an x and the address of the list's field for that label. The loop
    // writes each new label through the address, so another total needs a row here and a field to
    // point to. The list already exists, so the addresses are valid.
    const std::tuple<const char*, float, engine::Ref<engine::Text>*> totals[] = {
        {"EXP", -150, &list->totalXpBonusText}, {"GOLD", 0, &list->totalGoldBonusText},
        {"WISDOM", 150, &list->totalWisdomBonusText}};
    for (const auto& [caption, x, text] : totals) {
        places::Label(scene, device, std::string("Bestiary total ") + caption + " label", caption, {x, 80}, {140, 24}, 16)
            ->color = TEXT_GREY;
        *text = places::Label(scene, device, std::string("Bestiary total ") + caption, "0%", {x, 54}, {140, 30}, 22);
    }

    // This panel and the overcharge one are 220 wide and centred at -115 and 115. They cover -225
    // to -5 and 5 to 225, which fits the details' width of 460 with a gap of 10 between them.
    auto* upgrades = places::UiObject(scene, device, "Bestiary upgrade panel", {-115, -90}, {220, 200})
                         ->AddComponent<BeastmasterUpgradePanel>();
    places::Label(scene, &upgrades->object(), "Bestiary device heading", "DEVICE LEVEL", {0, 80}, {220, 28}, 18);
    upgrades->upgradeBonusAmountLabel =
        places::Label(scene, &upgrades->object(), "Bestiary device factor", "x1", {0, 48}, {220, 28}, 20);
    upgrades->upgradeButton = MakeKzrButton(scene, &upgrades->object(), "Btn_BestiaryUpgrade", {0, -10}, {200, 64});
    // This button shows a cost and has no alternative text, so the label that shares the cost's
    // place is turned off for good measure of legibility.
    upgrades->upgradeButton->altLabel->object().SetActive(false);
    upgrades->beastmasterScreen = list;
    const engine::Ref<BeastmasterUpgradePanel> upgradeRef(upgrades);
    // Added to the KzrButton and not to the engine button beneath it, so an upgrade that is
    // disabled does not reach UpgradeClick.
    upgrades->upgradeButton->onClick.Add([upgradeRef] {
        if (upgradeRef) upgradeRef->UpgradeClick();
    });

    auto* overcharge = places::UiObject(scene, device, "Bestiary overcharge panel", {115, -90}, {220, 200})
                           ->AddComponent<BeastmasterOverchargePanel>();
    overcharge->header = places::Label(scene, &overcharge->object(), "Overcharge header", "", {0, 80}, {220, 28}, 18);
    overcharge->subheader =
        places::Label(scene, &overcharge->object(), "Overcharge subheader", "", {0, 44}, {220, 44}, 14);
    overcharge->subheader->color = TEXT_GREY;
    // Centred on the button and larger than its 200 by 64, so a rim of 7 shows at the sides and 5
    // above and below. It starts off, as does the shake further down; the overcharge panel holds
    // both and can start them.
    Object* glow = places::UiObject(scene, &overcharge->object(), "Overcharge glow", {0, -10}, {214, 74});
    overcharge->buttonGlow = Fill(glow, BeastmasterHelper::OVERCHARGE_COLOR.ToColor());
    glow->SetActive(false);
    overcharge->overchargeButton = MakeKzrButton(scene, &overcharge->object(), "Btn_Overcharge", {0, -10}, {200, 64});
    auto* shake = overcharge->overchargeButton->object().AddComponent<Shake>();
    shake->SetEnabled(false);
    overcharge->buttonShake = shake;
    overcharge->beastmasterScreen = list;
    const engine::Ref<BeastmasterOverchargePanel> overchargeRef(overcharge);
    overcharge->overchargeButton->onClick.Add([overchargeRef] {
        if (overchargeRef) overchargeRef->OverchargeClick();
    });
    list->defaultRightPanel = device;

    // An entry chosen.
    Object* entry = places::UiObject(scene, screen, "Bestiary entry", DETAILS_POSITION, DETAILS_SIZE);
    list->enemyNameText = places::Label(scene, entry, "Bestiary entry name", "", {0, 200}, {440, 36}, 26);
    list->enemyStageText = places::Label(scene, entry, "Bestiary entry stage", "", {-110, 164}, {200, 28}, 18);
    list->killsRequiredText = places::Label(scene, entry, "Bestiary entry kills", "", {110, 164}, {200, 28}, 18);
    Object* picture = places::UiObject(scene, entry, "Bestiary picture", {-150, 80}, {120, 120});
    list->paperdollAnchor = picture;
    list->percentBonusText = places::Label(scene, entry, "Bestiary entry bonus", "", {60, 110}, {120, 40}, 28);
    // The three captions stand in one spot beside the bonus, so just one may be on for an entry.
    // The objects are stored, not the texts, because the wording is fixed and the choice is which
    // to show.
    const std::pair<const char*, engine::Ref<Object>*> icons[] = {
        {"EXP", &list->xpBonusIcon}, {"GOLD", &list->goldBonusIcon}, {"WISDOM", &list->wisdomBonusIcon}};
    for (const auto& [caption, icon] : icons) {
        *icon = &places::Label(scene, entry, std::string("Bestiary entry ") + caption + " icon", caption, {160, 110},
                               {90, 30}, 16)
                     ->object();
    }
    // Makes the live button and its greyed twin in the same place. The cost label comes back
    // through the reference, so each twin has its own field to fill. The helper adds no button
    // component: the live one gets it below, and the grey one stays without, so it has no click of
    // its own. The capture by reference is fine because the helper is used just within this
    // function.
    const auto enhance = [&](const std::string& name, Color colour, engine::Ref<engine::Text>& cost) {
        Object* o = places::UiObject(scene, entry, name, {90, 40}, {200, 60});
        Fill(o, colour);
        places::Label(scene, o, name + " label", "ENHANCE", {0, 10}, {200, 26}, 20);
        cost = places::Label(scene, o, name + " cost", "", {0, -14}, {200, 22}, 16);
        return o;
    };
    Object* enhanceButton = enhance("Btn_Enhance", Color::FromBytes(70, 120, 80, 255), list->enhanceCostText);
    const engine::Ref<BeastmasterScreen> listRef(list);
    enhanceButton->AddComponent<engine::Button>()->onClick.Add([listRef] {
        if (listRef) listRef->UpgradeEntryClick();
    });
    list->enhanceButton = enhanceButton;
    list->disabledEnhanceButton = enhance("Btn_EnhanceDisabled", ROW_DISABLED_COLOUR, list->disabledEnhanceCostText);
    Object* lore = places::UiObject(scene, entry, "Bestiary lore", {0, -110}, {440, 220});
    Fill(lore, FIELD_COLOUR);
    list->enemyTextScrollRect = lore->AddComponent<engine::ScrollView>();
    list->enemyDescriptionText =
        Left(places::Label(scene, lore, "Bestiary lore text", "", {0, 0}, {420, 210}, 13));
    // Replaces the middle alignment that Left has just set: a long text has to start at the top of
    // the box, where reading begins.
    list->enemyDescriptionText->alignment = engine::TextAnchor::UPPER_LEFT;
    entry->SetActive(false);
    list->selectionRightPanel = entry;

    // Until the device is found.
    Object* locked = places::UiObject(scene, screen, "Bestiary locked", {}, SCREEN_SIZE);
    Fill(locked, Color{0.05f, 0.05f, 0.08f, 0.97f});
    places::Label(scene, locked, "Bestiary locked text",
                  "LOCKED\r\n\r\nSomewhere out there a boss wears the Beastmaster 5000. Take it from him.", {},
                  {700, 160}, 26);
    // CodexScreen was added at the start, before this cover existed, so it is fetched again to
    // receive it. The cover starts off, and showing it is up to the code that holds this field.
    screen->GetComponent<CodexScreen>()->lockedBeastmasterOverlay = locked;
    locked->SetActive(false);
    screen->SetActive(false);
    return screen;
}

// ----- The collections -----

Object* BuildCollectionsScreen(Scene& scene, Transform* parent) {
    // The right side again holds two panels in one place: the totals with their help texts and
    // buttons, and the details of a chosen set. Several pairs inside them share a spot as well,
    // such as the two sacrifice buttons and the clothing and item panels, so the component has to
    // switch one off when it shows the other.
    Object* screen = places::UiObject(scene, parent ? &parent->object() : nullptr, "Collections screen",
                                      SCREEN_POSITION, SCREEN_SIZE);
    Fill(screen, PANEL_COLOUR);
    auto* collections = screen->AddComponent<CollectionsScreen>();
    Object* rows = nullptr;
    // The returned column is not needed: this screen works with the content object alone, and the
    // page buttons hold their own reference to the column.
    BuildScrollingList(scene, screen, "Collections list", {560, 56}, 1, rows);
    collections->collectionRowsArea = rows;
    // Wraps the row maker as a template of LeaderboardRow, so the screen deals with the row
    // component and not with a bare object.
    collections->rowPrefab = engine::TemplateOf<LeaderboardRow>(
        [](Scene& s, Transform* p) { return MakeListRow(s, p, "Collection row", 320); }, "Collection row");
    // The squares come from the shop's own template, so a change to its look or parts shows up
    // here too.
    collections->itemSquarePrefab = ShopPlaces::StoreSquare();
    collections->loadingDisplay =
        &places::Label(scene, screen, "Collections loading", "LOADING...", LIST_POSITION, {400, 40}, 24)->object();

    // No set chosen: the totals and the help texts.
    Object* totals = places::UiObject(scene, screen, "Collections totals", DETAILS_POSITION, DETAILS_SIZE);
    places::Label(scene, totals, "Mastery heading", "COLLECTION MASTERY", {0, 200}, {440, 30}, 22);
    collections->masteryLevel = places::Label(scene, totals, "Mastery level", "", {-60, 160}, {120, 40}, 32);
    collections->masteryXpRequired = places::Label(scene, totals, "Mastery needed", "", {80, 160}, {160, 30}, 18);
    // Each line pairs a caption with the field for its value. They are 30 apart and 28 high, so a
    // fourth line at y 20 would run into the help text, whose top edge is at -40 + 60 = 20.
    const std::tuple<const char*, const char*, float, engine::Ref<engine::Text>*> lines[] = {
        {"Collections exp", "EXP BONUS", 110, &collections->grandTotalXpBonus},
        {"Collections gold", "GOLD BONUS", 80, &collections->grandTotalGoldBonus},
        {"Collections power", "COLLECTION POWER", 50, &collections->collectionPowerAmount}};
    for (const auto& [name, caption, y, text] : lines) {
        Left(places::Label(scene, totals, std::string(name) + " label", caption, {-100, y}, {220, 28}, 18))->color =
            TEXT_GREY;
        *text = places::Label(scene, totals, name, "", {130, y}, {160, 28}, 20);
    }
    const std::tuple<const char*, const char*, engine::Ref<Object>*> helps[] = {
        {"Collections help", "Find pieces of the item sets in boxes, in the trash and in the shop. Own every piece "
                             "of an area's clothes to complete its clothing set.",
         &collections->defaultPanelMainInfo},
        {"Collections help clothing", "CLOTHING SETS\r\nOwning a piece once is enough. A complete set adds its "
                                      "bonus for good.",
         &collections->defaultPanelClothingInfo},
        {"Collections help items", "ITEM SETS\r\nA set's level is its rarest piece's count plus one. Every piece "
                                   "found adds the set's bonus times its level.",
         &collections->defaultPanelItemsInfo},
        {"Collections help more", "MASTERY\r\nEvery set levelled raises the collection power, which multiplies "
                                  "the bonuses of all of them.",
         &collections->defaultPanelMoreInfo}};
    // All four texts are put in the same place and none is switched off here, so they overlap
    // until the screen leaves just one of them on.
    for (const auto& [name, text, info] : helps) {
        Object* o = places::UiObject(scene, totals, name, {0, -40}, {420, 120});
        places::Label(scene, o, std::string(name) + " text", text, {}, {420, 120}, 16)->color = TEXT_GREY;
        *info = o;
    }
    const engine::Ref<CollectionsScreen> ref(collections);
    // The handlers are pointers to member functions, so one loop can wire three buttons to three
    // different methods. At 130 wide and 150 apart, the buttons have gaps of 20.
    const std::tuple<const char*, const char*, float, void (CollectionsScreen::*)()> buttons[] = {
        {"Btn_AboutClothing", "CLOTHING?", -150, &CollectionsScreen::OnAboutClothingClick},
        {"Btn_AboutItems", "ITEMS?", 0, &CollectionsScreen::OnAboutItemsClick},
        {"Btn_MoreInfo", "MORE?", 150, &CollectionsScreen::OnMoreInfoClick}};
    for (const auto& [name, caption, x, handler] : buttons) {
        engine::Button* button = places::LabelledButton(scene, totals, name, caption, {x, -140}, {130, 44}, 16);
        Fill(&button->object(), FIELD_COLOUR);
        // Copies the member pointer into the handler and calls it on the screen, if the Ref still
        // has one.
        button->onClick.Add([ref, handler = handler] {
            if (ref) (ref.get()->*handler)();
        });
    }
    engine::Button* sacrifice = places::LabelledButton(scene, totals, "Btn_Sacrifice", "SACRIFICE", {0, -196}, {200, 44}, 16);
    Fill(&sacrifice->object(), FIELD_COLOUR);
    sacrifice->onClick.Add([ref] {
        if (ref) ref->OnSacrificeClick();
    });
    collections->sacrificeButton = &sacrifice->object();
    engine::Button* locked =
        places::LabelledButton(scene, totals, "Btn_SacrificeLocked", "SACRIFICE (LOCKED)", {0, -196}, {200, 44}, 16);
    Fill(&locked->object(), ROW_DISABLED_COLOUR);
    collections->sacrificeLockedButton = &locked->object();
    collections->defaultPanel = totals;

    // A set chosen.
    Object* selection = places::UiObject(scene, screen, "Collection details", DETAILS_POSITION, DETAILS_SIZE);
    collections->collectionName = places::Label(scene, selection, "Collection name", "", {0, 200}, {440, 32}, 24);
    collections->collectionType = places::Label(scene, selection, "Collection kind", "", {0, 172}, {440, 24}, 16);
    collections->collectionType->color = TEXT_GREY;
    // Shares its place with the item set panel below; a set is shown with one or the other,
    // depending on its kind.
    Object* clothing = places::UiObject(scene, selection, "Clothing panel", {0, 140}, {440, 30});
    collections->clothingCompletion = places::Label(scene, clothing, "Clothing completion", "", {-100, 0}, {200, 30}, 20);
    collections->clothingBonusValue = places::Label(scene, clothing, "Clothing bonus", "", {100, 0}, {200, 30}, 20);
    collections->clothingPanel = clothing;
    Object* itemSet = places::UiObject(scene, selection, "Item set panel", {0, 140}, {440, 30});
    collections->itemBonusValue = places::Label(scene, itemSet, "Item set bonus", "", {-150, 0}, {120, 30}, 20);
    // The exp and gold captions also stand in one spot, since a set's bonus is labelled as one of
    // the two.
    collections->itemXpType = &places::Label(scene, itemSet, "Item set exp icon", "EXP", {-80, 0}, {50, 30}, 14)->object();
    collections->itemGoldType =
        &places::Label(scene, itemSet, "Item set gold icon", "GOLD", {-80, 0}, {50, 30}, 14)->object();
    collections->itemSetLevel = places::Label(scene, itemSet, "Item set level", "", {20, 0}, {100, 30}, 20);
    collections->itemSetTotalBonus = places::Label(scene, itemSet, "Item set total", "", {150, 0}, {120, 30}, 20);
    collections->itemSetPanel = itemSet;
    Object* pieces = places::UiObject(scene, selection, "Collection pieces", {0, 40}, {440, 130});
    auto* grid = pieces->AddComponent<engine::GridLayout>();
    // Five cells of 86 take 430 of the 440 available, and one row of 124 fits the height of 130. A
    // sixth piece would not fit beside the others.
    grid->cellSize = {86, 124};
    collections->collectionItemsArea = pieces;
    // The selected piece's texts, below the pieces; the screen sets the area's place and height.
    Object* textHolder = places::UiObject(scene, selection, "Collection text holder", {0, -200}, {440, 10});
    // The top edge lies at -200 + 48.9 + 108.95 = -42.15, below the pieces, which end at 40 - 65 =
    // -25. A taller text area has to grow downwards or it will cover them.
    Object* textArea = places::UiObject(scene, textHolder, "Collection text", {0, 48.9f}, {440, 217.9f});
    Fill(textArea, FIELD_COLOUR);
    // The rectangle is stored here and for the view below, because the screen changes their
    // geometry. Both begin at a height of 217.9 and have to stay in step, or the text would leave
    // its background.
    collections->selectionScrollBackground = textArea->GetComponent<engine::UIRect>();
    Object* view = places::UiObject(scene, textArea, "Collection text view", {}, {420, 217.9f});
    collections->selectionScrollView = view->GetComponent<engine::UIRect>();
    collections->itemName = places::Label(scene, view, "Collectible name", "", {0, 40}, {420, 28}, 20);
    collections->itemDescription = places::Label(scene, view, "Collectible description", "", {0, -20}, {420, 80}, 16);
    collections->itemDescription->color = TEXT_GREY;
    selection->SetActive(false);
    collections->selectionPanel = selection;
    screen->SetActive(false);
    return screen;
}

// The bestiary and the collections under the menu, each behind its tab; the bestiary's model
// colours the tab's caption while an overcharge is ready.
Object* BuildBestiaryTabs(Scene& scene, Transform* /*parent*/) {
    // As with the other tabs, the given parent is not used and the main menu must already be
    // there. The bestiary screen is the one returned.
    Object& menu = places::Built(scene, "Main menu");
    Object* bestiary = BuildBestiaryScreen(scene, &menu.transform());
    MenuPlace::AddTab(scene, "Bestiary tab", "BESTIARY", bestiary);
    MenuPlace::AddTab(scene, "Collections tab", "COLLECTIONS", BuildCollectionsScreen(scene, &menu.transform()));
    // Must follow AddTab and the building of the screen, since both captions are found by object
    // name. Renaming \"Bestiary tab\" or \"Bestiary title\" in one place alone would leave the
    // model's label unset without an error. If no model exists at this point, neither label is
    // connected.
    if (BeastmasterHelper* model = BeastmasterHelper::instance) {
        if (Object* tab = scene.FindObject("Bestiary tab")) model->codexMenuLabel = tab->GetComponent<engine::Text>();
        if (Object* title = scene.FindObject("Bestiary title")) {
            model->beastmasterMenuLabel = title->GetComponent<engine::Text>();
        }
    }
    return bestiary;
}

// ----- The bonus offer and the pickup banner, over the game screen -----

Object* BuildRewardOffer(Scene& scene, Transform* parent) {
    // The AdHolder sits on an object of its own, while the button hangs under the bonus buttons.
    // Hiding those takes the offer off the screen but leaves the holder active. The holder is what
    // the builder returns, and the button is not among its children.
    Object* holder = places::UiObject(scene, parent ? &parent->object() : nullptr, "Reward offers", {}, {1280, 720});
    auto* offers = holder->AddComponent<AdHolder>();
    // The button stands with the game's other bonus buttons, which hide with the game UI, the
    // controls and the bonus buttons themselves (a cutscene, a tip, a full-screen panel).
    Object& bonusButtons = places::Built(scene, "Bonus buttons");
    Object* o = places::UiObject(scene, &bonusButtons, "Btn_RewardOffer", hudlayout::REWARD_OFFER.position,
                                 hudlayout::REWARD_OFFER.size);
    Fill(o, BANNER_COLOUR);
    auto* button = o->AddComponent<AdButton>();
    // No click handler is added here; the button is handed to the AdButton, which keeps it beside
    // the labels it belongs with.
    button->button = o->AddComponent<engine::Button>();
    button->watchAd = places::Label(scene, o, "Reward offer headline", "", {0, 18}, {230, 30}, 22);
    button->rewardText = places::Label(scene, o, "Reward offer text", "", {0, -18}, {230, 36}, 14);
    button->arrow = Fill(places::UiObject(scene, o, "Reward offer arrow", {140, 0}, {20, 20}), Color::FromBytes(255, 214, 90, 255));
    // Off from the start, so no empty offer is seen; the holder gets the reference it needs to
    // bring it up.
    o->SetActive(false);
    offers->adButton = button;
    return holder;
}

// The component goes on the holder, which stays on, and not on the banner, which starts off. It
// can thus still be active when the time comes to show the banner.
Object* BuildCollectibleBanner(Scene& scene, Transform* parent) {
    Object* holder = places::UiObject(scene, parent ? &parent->object() : nullptr, "Collectible pickup", {}, {1280, 720});
    auto* pickup = holder->AddComponent<CollectiblePickup>();
    Object* banner = places::UiObject(scene, holder, "Collectible banner", hudlayout::COLLECTIBLE_BANNER.position,
                                      hudlayout::COLLECTIBLE_BANNER.size);
    Fill(banner, BANNER_COLOUR);
    pickup->theDisplay = banner;
    pickup->image = Fill(places::UiObject(scene, banner, "Collectible picture", {-160, 0}, {80, 80}), Color::White());
    pickup->setName = Left(places::Label(scene, banner, "Collectible set", "", {40, 22}, {300, 30}, 16));
    pickup->setName->color = TEXT_GREY;
    pickup->itemName = Left(places::Label(scene, banner, "Collectible piece", "", {40, -14}, {300, 40}, 24));
    banner->SetActive(false);
    return holder;
}

}  // namespace

// Builds nothing yet: it ties each name to a function to be called later with a scene and a
// parent. The names are the keys by which a place is asked for, so one changed here must be
// changed wherever it is used. The main menu and the bonus buttons must be built before the places
// that hang under them.
void ProgressionPlaces::Register() {
    places::Register("achievement-popup", BuildAchievementPopup);
    places::Register("progression-tabs", BuildProgressionTabs);
    places::Register("bestiary-tabs", BuildBestiaryTabs);
    places::Register("reward-offer", BuildRewardOffer);
    places::Register("collectible-banner", BuildCollectibleBanner);
}
