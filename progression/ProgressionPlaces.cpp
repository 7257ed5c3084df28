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
#include "progression/AchievementPopup.h"
#include "progression/AchievementsScreen.h"
#include "progression/MovesList.h"
#include "shell/MenuPlace.h"
#include "shell/Places.h"
#include "shell/ScrollColumn.h"

namespace {

using engine::Color;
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
constexpr Vec2 LIST_POSITION{-250, -20};
constexpr Vec2 LIST_SIZE{560, 448};
constexpr Vec2 DETAILS_POSITION{330, -20};
constexpr Vec2 DETAILS_SIZE{460, 448};

engine::Image* Fill(Object* o, Color colour) {
    auto* image = o->AddComponent<engine::Image>();
    image->color = colour;
    return image;
}

engine::Text* Left(engine::Text* text) {
    text->alignment = engine::TextAnchor::MIDDLE_LEFT;
    return text;
}

// A scroll view with its content and the layout of its cells, and page buttons beside it.
ScrollColumn* BuildScrollingList(Scene& scene, Object* screen, const std::string& name, Vec2 cell, int columns,
                                 Object*& content) {
    Object* viewObject = places::UiObject(scene, screen, name, LIST_POSITION, LIST_SIZE);
    Fill(viewObject, FIELD_COLOUR);
    auto* view = viewObject->AddComponent<engine::ScrollView>();
    content = places::UiObject(scene, viewObject, name + " content", {}, LIST_SIZE);
    view->content = content;
    auto* column = viewObject->AddComponent<ScrollColumn>();
    column->view = view;
    column->cellSize = cell;
    column->columns = columns;
    const engine::Ref<ScrollColumn> ref(column);
    const float x = LIST_POSITION.x + LIST_SIZE.x / 2 + 45;
    for (const auto& [caption, pages, y] : {std::tuple{"UP", -1, 180.0f}, std::tuple{"DOWN", 1, -220.0f}}) {
        engine::Button* button =
            places::LabelledButton(scene, screen, name + " " + caption + " button", caption, {x, y}, {80, 48}, 18);
        Fill(&button->object(), FIELD_COLOUR);
        button->onClick.Add([ref, pages = pages] {
            if (ref) ref->Page(pages);
        });
    }
    return column;
}

// ----- The banner -----

Object* BuildAchievementPopup(Scene& scene, Transform* parent) {
    Object* holder = places::UiObject(scene, parent ? &parent->object() : nullptr, "Achievement popup", {}, {1280, 720});
    auto* popup = holder->AddComponent<AchievementPopup>();
    popup->bronze = Color::FromBytes(205, 127, 50, 255);
    popup->silver = Color::FromBytes(196, 202, 210, 255);
    popup->gold = Color::FromBytes(255, 204, 51, 255);
    popup->jade = Color::FromBytes(0, 168, 107, 255);
    popup->iridium = Color::FromBytes(176, 140, 255, 255);

    Object* banner = places::UiObject(scene, holder, "Achievement banner", {0, AchievementPopup::HIDING_Y}, {640, 120});
    Fill(banner, BANNER_COLOUR);
    const engine::Ref<AchievementPopup> ref(popup);
    banner->AddComponent<engine::Button>()->onClick.Add([ref] {
        if (ref) ref->OnPress();
    });
    popup->popup = banner;
    popup->star = Fill(places::UiObject(scene, banner, "Achievement star", {-260, 14}, {48, 48}), Color::White());
    popup->pointsText = places::Label(scene, banner, "Achievement points", "", {-260, -36}, {100, 30}, 20);
    popup->nameText = Left(places::Label(scene, banner, "Achievement name", "", {50, 26}, {500, 40}, 26));
    popup->descriptionText = Left(places::Label(scene, banner, "Achievement description", "", {50, -22}, {500, 56}, 18));
    popup->descriptionText->color = TEXT_GREY;
    return holder;
}

// ----- The achievements list -----

Object* MakeAchievementRow(Scene& scene, Transform* parent) {
    Object* o = places::UiObject(scene, parent ? &parent->object() : nullptr, "Achievement row", {}, {540, 52});
    Fill(o, ROW_COLOUR);
    auto* row = o->AddComponent<LeaderboardRow>();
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

Object* BuildAchievementsScreen(Scene& scene, Transform* parent) {
    Object* screen = places::UiObject(scene, parent ? &parent->object() : nullptr, "Achievements screen",
                                      SCREEN_POSITION, SCREEN_SIZE);
    Fill(screen, PANEL_COLOUR);
    auto* list = screen->AddComponent<AchievementsScreen>();
    Object* content = nullptr;
    list->scrollRect = BuildScrollingList(scene, screen, "Achievement list", {560, 56}, 1, content)->view.get();
    list->scrollContent = content;
    list->rowPrefab = MakeAchievementRow;
    list->loadingDisplay =
        &places::Label(scene, screen, "Achievements loading", "LOADING...", LIST_POSITION, {400, 40}, 24)->object();

    Object* defaults = places::UiObject(scene, screen, "Achievement points panel", DETAILS_POSITION, DETAILS_SIZE);
    places::Label(scene, defaults, "Achievement points heading", "ACHIEVEMENT POINTS", {0, 150}, {440, 40}, 24);
    list->availableApText = places::Label(scene, defaults, "Achievement points total", "", {0, 90}, {440, 60}, 40);
    places::Label(scene, defaults, "Achievement points hint", "Unspent / earned. Select an achievement you have earned "
                  "to read what it was for.", {0, -20}, {420, 120}, 18)->color = TEXT_GREY;
    list->defaultRightPanel = defaults;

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
    ScrollColumn* column = BuildScrollingList(scene, screen, "Moves list", {140, 140}, 4, squares);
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
    Object& menu = places::Built(scene, "Main menu");
    MenuPlace::AddTab(scene, "Moves tab", "MOVES", BuildMovesScreen(scene, &menu.transform()));
    Object* achievements = BuildAchievementsScreen(scene, &menu.transform());
    MenuPlace::AddTab(scene, "Achievements tab", "ACHIEVEMENTS", achievements);
    return achievements;
}

}  // namespace

void ProgressionPlaces::Register() {
    places::Register("achievement-popup", BuildAchievementPopup);
    places::Register("progression-tabs", BuildProgressionTabs);
}
