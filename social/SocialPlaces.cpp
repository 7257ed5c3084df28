/*
 * Builds the social part of the UI in code: the world chat screen, the HUD's chat button, the
 * leaderboard, the news and the moderation warnings. Register hands BuildChat to places under the
 * name chat, and from there the other builders run, later screens lying over earlier ones. The
 * builders make objects, put the owning component on one of them and store the rest in its fields,
 * so the screens' own classes can work with them at run time. Click handlers check their target
 * before using it, since a screen may be gone by then. The screens start out inactive and wait to
 * be opened.
 */
#include "social/SocialPlaces.h"

#include <string>
#include <tuple>

#include "engine/Animator.h"
#include "engine/AssetCatalog.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/SpriteRenderer.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "fighters/Player.h"
#include "kit/LeaderboardRow.h"
#include "shell/Game.h"
#include "shell/HudLayout.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"
#include "social/LeaderboardScreen.h"
#include "social/NewsDisplay.h"
#include "social/PlayerPreview.h"
#include "social/SocialButton.h"
#include "social/VorrelChat.h"
#include "social/VorrelChatHelper.h"
#include "social/WarningScreen.h"
#include "social/WorldChatScreen.h"

namespace {

using engine::Object;
using engine::Scene;
using engine::Transform;

const engine::Color PANEL_COLOUR{0.06f, 0.06f, 0.09f, 0.96f};
const engine::Color SIDE_COLOUR{0.1f, 0.1f, 0.14f, 1};
const engine::Color FIELD_COLOUR{0.16f, 0.16f, 0.2f, 1};
const engine::Color CHAT_CAPTION_COLOUR{0.1f, 0.1f, 0.14f, 1};
const engine::Color COVER_COLOUR{0.1f, 0.05f, 0.05f, 0.97f};
const engine::Color ROW_COLOUR{0.14f, 0.14f, 0.19f, 1};
const engine::Color ROW_SELECTED_COLOUR{0.25f, 0.3f, 0.45f, 1};
const engine::Color HANDLE_COLOUR{0.45f, 0.45f, 0.55f, 1};

// The preview's body: the sprites' world units drawn small enough to stand in the panel.
constexpr float PREVIEW_BODY_SCALE = 4;
constexpr const char* DEVELOPER_SPRITE = "art/Character/PoorDeveloperRagged/_Spritesheet_0";
constexpr const char* DEVELOPER_CONTROLLER = "art/Character/PoorDeveloperRagged/_Controller";

// A button that runs `run` on the chat screen while it lives.
void OnScreen(Scene& scene, Object* parent, const std::string& name, const std::string& caption, engine::Vec2 at,
              engine::Vec2 size, const engine::Ref<WorldChatScreen>& screen, void (WorldChatScreen::*run)()) {
    places::LabelledButton(scene, parent, name, caption, at, size, 20)->onClick.Add([screen, run] {
        if (screen) (screen.get()->*run)();
    });
}

// A plain label: what it shows comes from other players.
engine::Text* PlainLabel(Scene& scene, Object* parent, const std::string& name, engine::Vec2 at, engine::Vec2 size,
                         int fontSize) {
    engine::Text* text = places::Label(scene, parent, name, "", at, size, fontSize);
    // With rich text off the label shows markup as plain characters, so text set on it later needs
    // no escaping, unlike the previews over the chat button, which are escaped one by one.
    text->richText = false;
    return text;
}

// A list that scrolls by rows: the view with its content, its scroll bar on its right and the UP
// and DOWN buttons right of the bar, at the top and at the bottom.
engine::ScrollView* ScrollingList(Scene& scene, Object* parent, const std::string& name, engine::Vec2 at,
                                  engine::Vec2 size, float spacing, Object*& content) {
    // Positions are centres, so the parts are placed from the view's edges. The chat lines at
    // {-220, 10}, 800 by 420, have their right edge at 180: the bar is centred at 188 and the
    // buttons at 224, reaching to 250. The parent needs 70 units free to the right of the view.
    Object* viewObject = places::UiObject(scene, parent, name, at, size);
    auto* view = viewObject->AddComponent<engine::ScrollView>();
    view->layout = engine::ScrollView::Layout::ROWS;
    view->spacing = spacing;
    content = places::UiObject(scene, viewObject, name + " content", {}, size);
    view->content = content;
    const float right = at.x + size.x / 2;
    Object* track = places::UiObject(scene, parent, name + " scroll bar", {right + 8, at.y}, {8, size.y});
    track->AddComponent<engine::Image>()->color = FIELD_COLOUR;
    Object* handle = places::UiObject(scene, track, name + " scroll handle", {}, {8, size.y});
    handle->AddComponent<engine::Image>()->color = HANDLE_COLOUR;
    view->handle = handle->GetComponent<engine::UIRect>();
    const engine::Ref<engine::ScrollView> ref(view);
    // The 22 is half a button's height: the top edge of UP is level with the view's top and the
    // bottom edge of DOWN with its bottom, at y 220 and -200 for the chat lines.
    for (const auto& [caption, pages, y] : {std::tuple{"UP", -1, at.y + size.y / 2 - 22},
                                            std::tuple{"DOWN", 1, at.y - size.y / 2 + 22}}) {
        // The page step is copied into the handler by an init-capture, as C++17 does not let a
        // lambda capture a structured binding by name.
        places::LabelledButton(scene, parent, name + " " + caption, caption, {right + 44, y}, {52, 44}, 14)
            ->onClick.Add([ref, pages = pages] {
                if (ref) ref->Page(pages);
            });
    }
    return view;
}

// The developer's own figure, shown in place of his fighter.
engine::TemplateOf<engine::Animator> DeveloperFigure() {
    return engine::TemplateOf<engine::Animator>(
        [](Scene& scene, Transform* parent) {
            Object* figure = scene.CreateObject("PoorDeveloperRagged", parent);
            auto* renderer = figure->AddComponent<engine::SpriteRenderer>();
            renderer->sprite = engine::AssetCatalog::LoadSprite(DEVELOPER_SPRITE);
            auto* animator = figure->AddComponent<engine::Animator>();
            animator->controller = engine::AssetCatalog::LoadController(DEVELOPER_CONTROLLER);
            return figure;
        },
        "PoorDeveloperRagged");
}

// A player's fighter with his name, position, power and planet-patrol record, hidden until a
// load; the body stands left of the texts.
PlayerPreview* BuildPreview(Scene& scene, Object* parent, const std::string& name, engine::Vec2 at) {
    Object* root = places::UiObject(scene, parent, name, at, {320, 130});
    // The component sits on the root, while the panel, the loading notice and the failure notice
    // are separate children that each start inactive. So it can switch between them without
    // switching itself off.
    auto* preview = root->AddComponent<PlayerPreview>();
    // The registry's figure is filled in only if it is still empty, so one set earlier stays. The
    // preview gets a template of its own whether or not a registry exists.
    if (Prefabs* registry = Prefabs::instance; registry && !registry->poorDeveloperRagged) {
        registry->poorDeveloperRagged = DeveloperFigure();
    }
    preview->developerTemplate = DeveloperFigure();
    Object* panel = places::UiObject(scene, root, name + " panel", {}, {320, 130});
    Object* anchor = places::UiObject(scene, panel, name + " body", {-115, -10}, {80, 120});
    anchor->transform().SetLocalScale({PREVIEW_BODY_SCALE, PREVIEW_BODY_SCALE, 1});
    preview->paperdollAnchor = anchor;
    preview->nameText = PlainLabel(scene, panel, name + " name", {45, 45}, {230, 34}, 22);
    // The three rows stand 30 apart, at 12, -18 and -48. The captions are fixed text; the values
    // are filled in from a player's data and so are plain labels.
    places::Label(scene, panel, name + " rank label", "RANK", {-15, 12}, {100, 28}, 16);
    preview->rankText = PlainLabel(scene, panel, name + " rank", {95, 12}, {130, 28}, 18);
    places::Label(scene, panel, name + " power label", "POWER", {-15, -18}, {100, 28}, 16);
    preview->powerLevelText = PlainLabel(scene, panel, name + " power", {95, -18}, {130, 28}, 18);
    places::Label(scene, panel, name + " patrol label", "PATROL", {-15, -48}, {100, 28}, 16);
    preview->highestPlanetPatrolStageText = PlainLabel(scene, panel, name + " patrol", {95, -48}, {130, 28}, 18);
    preview->clanText = PlainLabel(scene, panel, name + " clan", {45, -75}, {230, 20}, 14);
    panel->SetActive(false);
    preview->playerPanel = panel;
    Object* loading = places::UiObject(scene, root, name + " loading", {}, {320, 130});
    places::Label(scene, loading, name + " loading text", "LOADING...", {}, {300, 40}, 22);
    loading->SetActive(false);
    preview->loadingPlayer = loading;
    Object* failed = places::UiObject(scene, root, name + " failed", {}, {320, 130});
    places::Label(scene, failed, name + " failed text", "COULD NOT LOAD THIS PLAYER", {}, {300, 40}, 18);
    failed->SetActive(false);
    preview->failedDisplay = failed;
    return preview;
}

// The right-hand side: who is selected, with the mute button and the report reasons; and the
// mute list over it.
void BuildSelection(Scene& scene, Object* screenObject, WorldChatScreen& screen) {
    const engine::Ref<WorldChatScreen> ref(&screen);
    Object* side = places::UiObject(scene, screenObject, "Selected player", {450, 10}, {340, 470});
    side->AddComponent<engine::Image>()->color = SIDE_COLOUR;
    Object* none = places::UiObject(scene, side, "Select a player", {}, {320, 100});
    places::Label(scene, none, "Select a player text", "Tap a line to see who wrote it", {}, {320, 60}, 18);
    // This prompt stays active while the line's area and the preview start inactive, so the screen
    // first opens with nobody selected.
    screen.selectPlayerPanel = none;

    // The sender over his line and its controls.
    PlayerPreview* preview = BuildPreview(scene, side, "Chat preview", {0, 165});
    // The preview is a child of the side panel, not of the line's area below, so hiding that area
    // does not hide it; it has to be switched off by itself.
    preview->object().SetActive(false);
    screen.playerPreview = preview;

    Object* area = places::UiObject(scene, side, "Selected line", {}, {340, 470});
    screen.selectedMessage = places::Label(scene, area, "Selected message", "", {0, 70}, {320, 60}, 16);
    engine::Button* mute = places::LabelledButton(scene, area, "Mute", "MUTE", {0, 15}, {200, 44}, 20);
    screen.muteBtnLabel = mute->object().GetComponent<engine::Text>();
    mute->onClick.Add([ref] {
        if (ref) ref->OnClickMute();
    });
    Object* reasons = places::UiObject(scene, area, "Report reasons", {0, -112}, {340, 220});
    places::Label(scene, reasons, "Report heading", "REPORT FOR", {0, 85}, {320, 30}, 18);
    const auto& texts = WorldChatScreen::ReportReasons();
    // Starts at 1: reason 0 gets no button. The index is passed on unchanged, so the number
    // OnReportSelection receives is the position in ReportReasons, and reordering that list
    // changes what each number means.
    for (std::size_t i = 1; i < texts.size(); ++i) {
        // Rows are 44 apart for buttons 40 high: reason 1 at 50, 2 at 6, 3 at -38, 4 at -82. The
        // panel's lower edge is at -110, so a fourth button still fits, ending at -102, while a
        // fifth would need a taller panel or closer rows.
        const float y = 50 - 44 * static_cast<float>(i - 1);
        places::LabelledButton(scene, reasons, "Report " + texts[i], texts[i], {0, y}, {300, 40}, 18)
            ->onClick.Add([ref, i] {
                if (ref) ref->OnReportSelection(static_cast<int>(i));
            });
    }
    screen.reportReasons = reasons;
    Object* reported = places::UiObject(scene, area, "Reported", {0, -40}, {320, 50});
    places::Label(scene, reported, "Reported text", "REPORTED", {}, {320, 50}, 20);
    reported->SetActive(false);
    screen.reportedLabel = reported;
    area->SetActive(false);
    screen.selectedMessageArea = area;

    // Takes exactly the side panel's place and size and is made after it, so it covers the
    // selection while open and leaves what is below as it was.
    Object* list = places::UiObject(scene, screenObject, "Mute list", {450, 10}, {340, 470});
    list->AddComponent<engine::Image>()->color = SIDE_COLOUR;
    places::Label(scene, list, "Mute list heading", "MUTED PLAYERS", {0, 205}, {320, 40}, 20);
    OnScreen(scene, list, "Close mute list", "CLOSE", {0, -205}, {160, 44}, ref, &WorldChatScreen::CloseMuteList);
    Object* rows = nullptr;
    // The view sits 48 left of centre to make room: its right edge is at 64, so the buttons end at
    // 134, inside the panel's half width of 170.
    screen.muteListScrollRect = ScrollingList(scene, list, "Muted players", {-48, 0}, {224, 330}, 4, rows);
    screen.muteListScrollContents = rows;
    list->SetActive(false);
    screen.muteListPanel = list;
}

Object* BuildChatScreen(Scene& scene, Object* ui) {
    Object* screenObject = places::UiObject(scene, ui, "World chat", {}, {1280, 720});
    screenObject->AddComponent<engine::Image>()->color = PANEL_COLOUR;
    auto* screen = screenObject->AddComponent<WorldChatScreen>();
    const engine::Ref<WorldChatScreen> ref(screen);
    places::Label(scene, screenObject, "World chat heading", "WORLD CHAT", {0, 310}, {800, 50}, 34);
    screen->playersOnlineText = places::Label(scene, screenObject, "Players online", "", {0, 265}, {800, 36}, 22);
    Object* lines = nullptr;
    screen->scrollView = ScrollingList(scene, screenObject, "Chat lines", {-220, 10}, {800, 420}, 0, lines);
    screen->chatContent = lines;

    Object* box = places::UiObject(scene, screenObject, "Chat input", {-260, -280}, {660, 56});
    box->AddComponent<engine::Image>()->color = FIELD_COLOUR;
    auto* input = box->AddComponent<engine::InputField>();
    auto* typed = box->AddComponent<engine::Text>();
    typed->alignment = engine::TextAnchor::MIDDLE_LEFT;
    // What the player types is shown as typed, never as markup.
    typed->richText = false;
    input->textComponent = typed;
    input->characterLimit = 300;
    screen->chatInput = input;
    OnScreen(scene, screenObject, "Send", "SEND", {160, -280}, {150, 56}, ref, &WorldChatScreen::SendChatMessage);
    // The submitted string is ignored: SendChatMessage takes no text, and the screen has the field
    // itself through chatInput, so submitting and pressing SEND take the same path.
    input->onSubmit.Add([ref](const std::string&) {
        if (ref) ref->SendChatMessage();
    });

    // Over the box and the send button while the player may not write, saying why.
    Object* cover = places::UiObject(scene, screenObject, "Chat cover", {-185, -280}, {820, 60});
    cover->AddComponent<engine::Image>()->color = COVER_COLOUR;
    screen->muteDetails = places::Label(scene, cover, "Chat cover text", "", {}, {800, 56}, 18);
    screen->mutedCover = cover;

    OnScreen(scene, screenObject, "Open mute list", "MUTED", {355, -280}, {170, 56}, ref, &WorldChatScreen::OpenMuteList);
    OnScreen(scene, screenObject, "Show warnings", "WARNINGS", {540, -280}, {180, 56}, ref, &WorldChatScreen::ShowWarnings);
    BuildSelection(scene, screenObject, *screen);
    // Closing goes through the SocialButton, not straight to this object, because
    // CloseSocialScreen also asks for the game's controls back. Switching the screen off by itself
    // would leave them hidden.
    places::LabelledButton(scene, screenObject, "Close chat", "CLOSE", {540, 310}, {160, 50})->onClick.Add([] {
        if (SocialButton::instance) SocialButton::instance->CloseSocialScreen();
    });
    screenObject->SetActive(false);
    return screenObject;
}

// Over everything else: the moderation warnings, each with a tick box, and the way on.
void BuildWarnings(Scene& scene, Object* ui) {
    Object* root = places::UiObject(scene, ui, "Warnings", {}, {1280, 720});
    // The component goes on the root, which stays active, while what the player sees is the child
    // that starts inactive. On that child the component would be switched off along with the
    // screen. The news is split the same way.
    auto* warnings = root->AddComponent<WarningScreen>();
    Object* main = places::UiObject(scene, root, "Warnings screen", {}, {1280, 720});
    main->AddComponent<engine::Image>()->color = PANEL_COLOUR;
    places::Label(scene, main, "Warnings heading", "WARNINGS", {0, 310}, {800, 50}, 34);
    places::Label(scene, main, "Warnings hint", "Tick each warning to show you have read it.", {0, 265}, {900, 36}, 20);
    Object* rows = nullptr;
    warnings->scrollRect = ScrollingList(scene, main, "Warning rows", {-40, 0}, {1000, 472}, 8, rows);
    warnings->scrollContent = rows;
    const engine::Ref<WarningScreen> ref(warnings);
    places::LabelledButton(scene, main, "Warnings continue", "CONTINUE", {0, -300}, {260, 60})->onClick.Add([ref] {
        if (ref) ref->Continue();
    });
    // Stands right where CONTINUE is, and is made after it and wider, 400 against 260, so the
    // button is out of sight under it while it shows.
    Object* loading = places::UiObject(scene, main, "Warnings loading", {0, -300}, {400, 60});
    loading->AddComponent<engine::Image>()->color = PANEL_COLOUR;
    places::Label(scene, loading, "Warnings loading text", "SENDING...", {}, {400, 60}, 24);
    warnings->loadingDisplay = loading;
    main->SetActive(false);
    warnings->mainUi = main;
}

// The title news over the game, with the way back.
void BuildNews(Scene& scene, Object* ui) {
    Object* root = places::UiObject(scene, ui, "News", {}, {1280, 720});
    auto* news = root->AddComponent<NewsDisplay>();
    Object* canvas = places::UiObject(scene, root, "News popup", {}, {1000, 640});
    canvas->AddComponent<engine::Image>()->color = PANEL_COLOUR;
    places::Label(scene, canvas, "News heading", "NEWS", {0, 280}, {800, 50}, 34);
    Object* items = nullptr;
    news->scrollView = ScrollingList(scene, canvas, "News items", {-40, 0}, {880, 460}, 0, items);
    news->scroller = items;
    const engine::Ref<NewsDisplay> ref(news);
    places::LabelledButton(scene, canvas, "Close news", "CLOSE", {0, -280}, {220, 56})->onClick.Add([ref] {
        if (ref) ref->CloseNews();
    });
    canvas->SetActive(false);
    news->newsCanvas = canvas;
}

// One leaderboard row: position, name and a highlight while selected.
engine::TemplateOf<LeaderboardRow> LeaderboardRowTemplate() {
    return engine::TemplateOf<LeaderboardRow>(
        [](Scene& scene, Transform* parent) {
            // Four units short of ROW_SPACING, so rows set one spacing apart show a thin gap. The
            // template may be built without a parent, hence the null check.
            Object* o = places::UiObject(scene, parent ? &parent->object() : nullptr, "Leaderboard row", {},
                                         {560, LeaderboardScreen::ROW_SPACING - 4});
            o->AddComponent<engine::Image>()->color = ROW_COLOUR;
            auto* row = o->AddComponent<LeaderboardRow>();
            // Made after the row's picture and before its texts, so the highlight lies between the
            // two. Made last, it would hide the name.
            Object* selected = places::UiObject(scene, o, "Selected", {}, {560, LeaderboardScreen::ROW_SPACING - 4});
            selected->AddComponent<engine::Image>()->color = ROW_SELECTED_COLOUR;
            selected->SetActive(false);
            row->selectedBackground = selected;
            row->pos = PlainLabel(scene, o, "Position", {-220, 0}, {110, 36}, 20);
            row->name = PlainLabel(scene, o, "Name", {60, 0}, {420, 36}, 20);
            row->name->alignment = engine::TextAnchor::MIDDLE_LEFT;
            row->power = PlainLabel(scene, o, "Detail", {250, 0}, {40, 36}, 20);
            return o;
        },
        "Leaderboard row");
}

// The level leaderboard over the game: the top players, those around the player, and the tapped
// one's fighter. The HUD's rank button opens it (its caption is the player's rank).
void BuildLeaderboard(Scene& scene, Object* ui, Object& hudGroup) {
    Object* root = places::UiObject(scene, ui, "Leaderboard", {}, {1280, 720});
    root->AddComponent<engine::Image>()->color = PANEL_COLOUR;
    root->SetActive(false);
    auto* board = root->AddComponent<LeaderboardScreen>();
    board->rowTemplate = LeaderboardRowTemplate();
    places::Label(scene, root, "Leaderboard heading", "LEADERBOARD", {0, 310}, {800, 50}, 34);

    // Makes a heading, the empty parent for the rows and a loading notice over its middle. The
    // list's height follows from the row count, and the heading is centred 22 above its top edge:
    // a list 200 high at y 40 gets its heading at 40 + 100 + 22 = 162. The parent is returned,
    // while the notice goes through the reference straight into the board's field.
    const auto section = [&](const std::string& name, const std::string& heading, engine::Vec2 at, int rows,
                             engine::Ref<Object>& loading) {
        const float height = LeaderboardScreen::ROW_SPACING * static_cast<float>(rows);
        places::Label(scene, root, name + " heading", heading, {at.x, at.y + height / 2 + 22}, {560, 36}, 22);
        Object* list = places::UiObject(scene, root, name, at, {560, height});
        Object* wait = places::UiObject(scene, root, name + " loading", at, {560, 40});
        places::Label(scene, wait, name + " loading text", "LOADING...", {}, {560, 40}, 22);
        loading = wait;
        return list;
    };
    board->topPlayerRows = section("Top players", "TOP PLAYERS", {-300, 40}, LeaderboardScreen::TOP_ROWS,
                                   board->topPlayersLoading);
    board->aroundYouRows = section("Around you", "AROUND YOU", {330, -40}, LeaderboardScreen::AROUND_ROWS,
                                   board->aroundYouLoading);

    Object* side = places::UiObject(scene, root, "Leaderboard player", {330, 215}, {340, 150});
    side->AddComponent<engine::Image>()->color = SIDE_COLOUR;
    board->playerPreview = BuildPreview(scene, side, "Leaderboard preview", {});

    const engine::Ref<Object> rootRef(root);
    places::LabelledButton(scene, root, "Close leaderboard", "CLOSE", {540, 310}, {160, 50})->onClick.Add([rootRef] {
        // A click that arrives once the board is already shut must not ask for the controls, as
        // another screen may be up by then.
        if (!rootRef || !rootRef->activeSelf()) return;
        rootRef->SetActive(false);
        if (Game::instance) Game::instance->ShowControls();
    });

    // The HUD's rank, with the controls; tapping it opens the leaderboard.
    engine::Button* rank = places::LabelledButton(scene, &hudGroup, "Rank button", "Unranked",
                                                  hudlayout::RANK_BUTTON.position, hudlayout::RANK_BUTTON.size, 20);
    rank->object().AddComponent<engine::Image>()->color = FIELD_COLOUR;
    rank->onClick.Add([rootRef] {
        // Keeps the board from opening over the chat: both hide the controls on opening and ask
        // for them back on closing, so with two open the first to close would ask too early.
        if (!rootRef || rootRef->activeSelf() || SocialButton::IsOpen()) return;
        if (Game::instance) Game::instance->HideControls();
        rootRef->SetActive(true);
    });
    if (auto* player = places::Built(scene, "Player").GetComponent<Player>()) {
        player->rankValueText = rank->object().GetComponent<engine::Text>();
        // Set at once, so the caption matches the player's present rank; without this the button
        // would read Unranked until something else wrote to rankValueText.
        player->rankValueText->text = Player::RankLabel(player->rank);
    }
}

Object* BuildChat(Scene& scene, Transform* parent) {
    Object* ui = parent ? &parent->object() : nullptr;
    Object* screenObject = BuildChatScreen(scene, ui);

    // The HUD's group that the game shows and hides with the controls holds the button.
    Object& group = places::Built(scene, "Social button");
    // The component goes on the group, not on the button: Refresh switches the button's object on
    // and off, and a component sitting there would go inactive with it.
    auto* social = group.AddComponent<SocialButton>();
    social->socialScreen = screenObject;
    engine::Button* button = places::LabelledButton(scene, &group, "World chat button", "CHAT",
                                                    hudlayout::CHAT_BUTTON.position, hudlayout::CHAT_BUTTON.size);
    // Dark letters: the button's picture is white (its alpha shows whether the previews are on).
    button->object().GetComponent<engine::Text>()->color = CHAT_CAPTION_COLOUR;
    // A short press opens the chat, a long one switches the previews.
    const engine::Ref<SocialButton> socialRef(social);
    // Down and up are wired separately instead of using onClick, since SocialButton has to measure
    // how long the press lasted. The pointer's position is not used.
    button->onPointerDown.Add([socialRef](engine::Vec2) {
        if (socialRef) socialRef->OnButtonDown();
    });
    button->onPointerUp.Add([socialRef](engine::Vec2) {
        if (socialRef) socialRef->OnButtonUp();
    });
    social->buttonImage = button->object().AddComponent<engine::Image>();
    social->buttonImage->color = engine::Color::White();
    // Both positions belong to the HUD's layout, but the previews hang from the button, so its
    // position is taken off: previews at {450, -240} over a button at {500, -300} would get {-50,
    // 60}. As its children they also vanish with it.
    Object* previews = places::UiObject(scene, &button->object(), "Chat previews",
                                        hudlayout::CHAT_PREVIEWS.position - hudlayout::CHAT_BUTTON.position,
                                        hudlayout::CHAT_PREVIEWS.size);
    // Inactive to begin with, so the first line that arrives starts a fresh stack and switches the
    // anchor on itself.
    previews->SetActive(false);
    social->messageAnchor = previews;
    // Matches chatAvailable_, which starts false; the button appears after SetChatAvailable(true),
    // once the menu is shut.
    button->object().SetActive(false);
    social->button = &button->object();

    BuildLeaderboard(scene, ui, group);
    BuildNews(scene, ui);
    BuildWarnings(scene, ui);

    Object& chat = places::Built(scene, "Chat");
    // Ties the helper to the chat component on its own object, to the button and to the screen, so
    // it has to come after both are made. With no helper there the UI is still built, only
    // unconnected.
    if (auto* helper = chat.GetComponent<VorrelChatHelper>()) {
        helper->vorrelChat = chat.GetComponent<VorrelChat>();
        helper->socialButton = social;
        helper->worldChat = screenObject->GetComponent<WorldChatScreen>();
    }
    return screenObject;
}

}  // namespace

// Only hands over the builder. When BuildChat runs it relies on places::Built to give it the
// Social button, Player and Chat objects, so those names must stay in step with their own places.
void SocialPlaces::Register() { places::Register("chat", BuildChat); }
