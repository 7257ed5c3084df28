/*
 * Builds the hub's companion with its upgrade panel, the achievement machine with its screen, and
 * the offline-progress screen, all as object trees made in code. Register hands over three
 * builders. Each creates its objects, adds the component that drives them, fills that component's
 * reference fields and turns its methods into press listeners. The companion and the machine stand
 * under the "Hub" place, while their screens hang under the UI parent, which may be null.
 * Listeners hold a Ref and check it at each press. Screens are built complete and then switched
 * off, so what opens them finds all the references set here already in place.
 */
#include "progression/RiraPlaces.h"

#include <array>
#include <string>

#include "shell/WorldLayout.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Collider2D.h"
#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "progression/AchievementMachine.h"
#include "progression/OfflineProgressScreen.h"
#include "progression/Rira.h"
#include "progression/RiraUpgradePanel.h"
#include "shell/Interactive.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "shell/TriggerZone.h"

namespace {

using engine::Color;
using places::Fill;
using engine::Object;
using engine::Scene;
using engine::Transform;

// Hub-local (world_layout): left of the developer and his cat.
constexpr float RIRA_X = world_layout::hub::RIRA_X;
// Bodies are placed at this height plus half their own height, so that their lower edge rests on
// it; a change of a body's size needs the matching change in its offset.
constexpr float FLOOR_Y = world_layout::hub::FLOOR_Y;
constexpr const char* BODY_SPRITE = "art/Hud/Gauge";
const Color BODY_COLOUR{0.72f, 0.78f, 0.86f, 1};

// The object is parented before its position is set, and the position is a local one, so the
// offset is measured from the parent and moves along with it.
Object* Child(Scene& scene, Object& parent, const std::string& name, engine::Vec3 at) {
    Object* o = scene.CreateObject(name, &parent.transform());
    o->transform().SetLocalPosition(at);
    return o;
}

// Each sound gets a child object of its own, so that several sources on one parent can be named,
// looped and stopped apart from each other. No clip is set here.
engine::AudioSource* Source(Scene& scene, Object& parent, const std::string& name, bool loop) {
    auto* source = Child(scene, parent, name, {})->AddComponent<engine::AudioSource>();
    source->loop = loop;
    return source;
}

// One of the companion's bubbles, from the registry's template, hidden until it talks.
engine::Ref<Speak> Bubble(Scene& scene, Object& rira, const std::string& name, engine::Vec3 at) {
    // An empty Ref comes back when the registry component, its speak template or the object made
    // from it is missing. The companion is still built then, so a bubble must be checked before it
    // is used.
    auto* prefabs = places::Built(scene, "Prefabs").GetComponent<Prefabs>();
    if (!prefabs || !prefabs->speak) return {};
    Object* o = prefabs->speak(scene, &rira.transform());
    if (!o) return {};
    o->SetName(name);
    o->transform().SetLocalPosition(at);
    o->SetActive(false);
    return engine::Ref<Speak>(o->GetComponent<Speak>());
}

// Wraps a companion method in an event with a single listener, ready to be assigned to a press
// slot. Action is deduced from the method pointer passed in.
template <typename Action>
engine::Event<> Call(const engine::Ref<Rira>& ref, Action action) {
    engine::Event<> e;
    // Both captures are copies because the listener outlives this call; references to the
    // parameters would dangle by the first press. The Ref is resolved at each press, and a null
    // result makes the press do nothing.
    e.Add([ref, action] {
        if (Rira* r = ref.get()) (r->*action)();
    });
    return e;
}

// The panel and field colours are shared by all three screens, so a change here shows on each of
// them. The selected colour marks a square in the upgrade panel and the active step button of the
// machine.
const Color PANEL_COLOUR{0.12f, 0.13f, 0.18f, 1};
const Color FIELD_COLOUR{0.2f, 0.22f, 0.28f, 1};
const Color BUTTON_COLOUR{0.28f, 0.32f, 0.46f, 1};
const Color SQUARE_COLOUR{0.32f, 0.34f, 0.42f, 1};
const Color SELECTED_COLOUR{0.98f, 0.83f, 0.3f, 1};

// A numbered square of the panel: its colour, its press and its number.
Object* UpgradeSquare(Scene& scene, Transform* parent) {
    // The upgrade panel receives this function as its square factory, so it has to keep the
    // signature that itemSquarePrefab expects. The number is left blank and no press listener is
    // added here; both are up to the caller. The 80 by 80 size equals the cell size of the panel's
    // grid.
    Object* square = places::UiObject(scene, parent ? &parent->object() : nullptr, "Upgrade square", {}, {80, 80});
    Fill(square, SQUARE_COLOUR);
    square->AddComponent<engine::Button>();
    places::Label(scene, square, "Upgrade number", "", {}, {80, 80}, 30);
    return square;
}

// The panel on the UI, hidden until the companion's B button opens it.
Object* BuildUpgradePanel(Scene& scene, Object* ui) {
    Object* root = places::UiObject(scene, ui, "Rira upgrade panel", {0, -20}, {1000, 560});
    Fill(root, PANEL_COLOUR);
    auto* panel = root->AddComponent<RiraUpgradePanel>();
    const engine::Ref<RiraUpgradePanel> ref(panel);
    // Takes a panel method and returns a listener that calls it. The inner lambda copies the Ref
    // and the method pointer, since the buttons keep it long after this builder has returned.
    const auto call = [ref](void (RiraUpgradePanel::*action)()) {
        return [ref, action] {
            if (ref) (ref.get()->*action)();
        };
    };
    // The panel component sits on the very object it is told to show and hide, so once that is
    // off, opening has to come from outside, here from the companion's B button.
    panel->rootObject = root;
    panel->itemSquarePrefab = UpgradeSquare;
    panel->itemSquareColor = SQUARE_COLOUR;
    panel->itemSquareSelectedColor = SELECTED_COLOUR;
    places::Label(scene, root, "Upgrade heading", "UPGRADE RIRA", {0, 245}, {600, 44}, 28);

    Object* list = places::UiObject(scene, root, "Upgrade list", {-250, -10}, {440, 440});
    Fill(list, FIELD_COLOUR);
    auto* view = list->AddComponent<engine::ScrollView>();
    Object* content = places::UiObject(scene, list, "Upgrade list content", {}, {440, 440});
    auto* grid = content->AddComponent<engine::GridLayout>();
    // Squares repeat every 100 units, 80 of cell and 20 of gap. Four in a row need 4 * 80 + 3 * 20
    // = 380 of the 440 units of width; five would need 480.
    grid->cellSize = {80, 80};
    grid->spacing = {20, 20};
    // The same object is the scroll view's content and the panel's square container, so squares
    // put into it scroll with the list.
    view->content = content;
    panel->scrollView = view;
    panel->squareContainer = content;

    // The instructions and the selection take up almost the same area on the right, so only one of
    // them should show at a time. The instructions stay on here and the selection is switched off
    // below, which is the state before a choice is made.
    Object* instructions = places::UiObject(scene, root, "Upgrade instructions", {230, 0}, {460, 440});
    places::Label(scene, instructions, "Upgrade instructions text", "Choose an upgrade.", {}, {440, 60}, 22);
    panel->instructionsPanel = instructions;

    Object* selection = places::UiObject(scene, root, "Upgrade selection", {230, -10}, {460, 440});
    Fill(selection, FIELD_COLOUR);
    panel->selectionBigNumber = places::Label(scene, selection, "Upgrade big number", "", {-170, 170}, {90, 80}, 48);
    panel->selectionName = places::Label(scene, selection, "Upgrade name", "", {50, 180}, {320, 40}, 26);
    panel->selectionMeditationsRequired =
        places::Label(scene, selection, "Upgrade requirement", "", {50, 140}, {320, 30}, 18);
    panel->selectionDescription = places::Label(scene, selection, "Upgrade description", "", {0, 40}, {420, 150}, 18);
    engine::Button* buy = places::LabelledButton(scene, selection, "Upgrade buy button", "BUY", {0, -120}, {240, 70}, 22);
    Fill(&buy->object(), BUTTON_COLOUR);
    buy->onClick.Add(call(&RiraUpgradePanel::BuySelection));
    panel->buyButton = &buy->object();
    // The cost is a child of the buy button, so it disappears together with it. At -22 with a
    // height of 26 it reaches down to -35, exactly the lower edge of the 70 high button.
    panel->selectionGoldCost = places::Label(scene, &buy->object(), "Upgrade gold cost", "", {0, -22}, {240, 26}, 18);
    // Centred on the same point as the buy button, to stand in its place when that is hidden; the
    // two would overlap if both were on, so this one starts off.
    panel->buyButtonHiddenText = places::Label(scene, selection, "Upgrade status", "", {0, -120}, {300, 50}, 22);
    panel->buyButtonHiddenText->object().SetActive(false);
    Object* order = places::UiObject(scene, selection, "Upgrade order notice", {0, -180}, {420, 30});
    places::Label(scene, order, "Upgrade order notice text", "Upgrades must be bought in order.", {}, {420, 30}, 16);
    panel->purchaseInOrderText = order;
    selection->SetActive(false);
    panel->selectionPanel = selection;

    // As large as the whole panel, but only partly opaque, so the contents stay visible beneath it
    // while it is on.
    Object* loading = places::UiObject(scene, root, "Upgrade loading", {}, {1000, 560});
    Fill(loading, Color{0.05f, 0.05f, 0.08f, 0.6f});
    places::Label(scene, loading, "Upgrade loading text", "LOADING...", {}, {400, 50}, 26);
    loading->SetActive(false);
    panel->loadingPanel = loading;

    engine::Button* close = places::LabelledButton(scene, root, "Upgrade close button", "CLOSE", {400, 245}, {160, 44}, 18);
    Fill(&close->object(), FIELD_COLOUR);
    close->onClick.Add(call(&RiraUpgradePanel::Close));
    // Switched off last, once each child and reference is set. The children keep their own on and
    // off states for when the root is shown again.
    root->SetActive(false);
    return root;
}

constexpr float MACHINE_X = world_layout::hub::ACHIEVEMENT_MACHINE_X;

// The machine in the hub, with its screen on the UI; switched off at start without its upgrade.
Object* BuildAchievementMachine(Scene& scene, Transform* ui) {
    Object& hub = places::Built(scene, "Hub");
    // The body below is 28 high, so lifting the centre by 14 puts its lower edge on the floor
    // line.
    Object* o = Child(scene, hub, "Achievement machine", {MACHINE_X, FLOOR_Y + 14, 0});
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    // The trigger is wider than the body, 40 against 22, so it reaches 9 units past it on either
    // side and the player need not stand right on the machine.
    box->size = {40, 80};
    box->isTrigger = true;
    o->AddComponent<TriggerZone>();
    places::Block(*o, {22, 28}, {0.45f, 0.3f, 0.6f, 1}, 2);
    auto* machine = o->AddComponent<AchievementMachine>();
    const engine::Ref<AchievementMachine> ref(machine);
    const auto call = [ref](void (AchievementMachine::*action)()) {
        return [ref, action] {
            if (ref) (ref.get()->*action)();
        };
    };
    auto* interactive = o->AddComponent<Interactive>();
    places::OptionsAbove(*interactive);
    // This label is fixed, unlike the companion's button overlay, which is rebuilt whenever its
    // state changes.
    interactive->ALabel = "Gloat";
    engine::Event<> open;
    open.Add(call(&AchievementMachine::SpendAchievementPoints));
    interactive->OnAPress = std::move(open);

    // The screen hangs under the UI and not under the machine, so switching the machine's object
    // off does not hide it.
    Object* canvas = places::UiObject(scene, ui ? &ui->object() : nullptr, "Achievement machine screen", {0, -20},
                                      {900, 540});
    Fill(canvas, PANEL_COLOUR);
    places::Label(scene, canvas, "Machine heading", "MULTIVERSAL GLOATING MACHINE", {0, 235}, {700, 44}, 26);
    machine->availablePoints = places::Label(scene, canvas, "Machine points", "", {0, 190}, {400, 36}, 22);
    // Labels and actions are matched by index, and the same index picks the slots in
    // stepButtonImages and stepButtonLabels. A step that is moved must be moved in both arrays and
    // keep to the order the machine expects.
    const char* steps[] = {"1", "10", "100", "1000"};
    using Action = void (AchievementMachine::*)();
    const Action stepActions[] = {&AchievementMachine::SetToOne, &AchievementMachine::SetToTen,
                                  &AchievementMachine::SetToHundred, &AchievementMachine::SetToThousand};
    for (int i = 0; i < 4; ++i) {
        // The centres come out at -240, -80, 80 and 240; with a width of 120 that leaves 40 units
        // between buttons.
        engine::Button* b = places::LabelledButton(scene, canvas, std::string("Machine step ") + steps[i], steps[i],
                                                   {-240.0f + 160.0f * static_cast<float>(i), 130}, {120, 44}, 18);
        // The first button is drawn as selected, with dark text on the bright colour, so the step
        // the machine starts with has to be 1 to agree with the display. The image is kept so that
        // the highlight can be moved later.
        machine->stepButtonImages[static_cast<std::size_t>(i)] = Fill(&b->object(), i == 0 ? SELECTED_COLOUR : BUTTON_COLOUR);
        // The Text is looked up on the button's own object, so LabelledButton has to keep it there
        // and not on a child.
        auto* label = b->object().GetComponent<engine::Text>();
        label->color = i == 0 ? Color{0.1f, 0.1f, 0.12f, 1} : Color::White();
        machine->stepButtonLabels[static_cast<std::size_t>(i)] = label;
        b->onClick.Add(call(stepActions[i]));
    }
    // The order here fixes the row index used for both method tables and for the machine's
    // currentTexts and changeTexts. Swapping two names alone would make a row's buttons change
    // another bonus than the one it shows.
    const char* bonuses[] = {"EXP", "GOLD", "WISDOM", "NUGGETS"};
    const Action plus[] = {&AchievementMachine::PlusExp, &AchievementMachine::PlusGold, &AchievementMachine::PlusWisdom,
                           &AchievementMachine::PlusNuggets};
    const Action minus[] = {&AchievementMachine::MinusExp, &AchievementMachine::MinusGold,
                            &AchievementMachine::MinusWisdom, &AchievementMachine::MinusNuggets};
    for (int i = 0; i < 4; ++i) {
        // Rows run downwards at 60, 0, -60 and -120.
        const float y = 60.0f - 60.0f * static_cast<float>(i);
        // A std::string is needed for the joins below, since a literal and a plain character
        // pointer cannot be added.
        const std::string name = bonuses[i];
        places::Label(scene, canvas, "Machine " + name, name, {-330, y}, {160, 40}, 20);
        machine->currentTexts[static_cast<std::size_t>(i)] =
            places::Label(scene, canvas, "Machine " + name + " current", "", {-160, y}, {140, 40}, 20);
        machine->changeTexts[static_cast<std::size_t>(i)] =
            places::Label(scene, canvas, "Machine " + name + " change", "", {0, y}, {140, 40}, 20);
        engine::Button* m = places::LabelledButton(scene, canvas, "Machine " + name + " minus", "-", {140, y}, {60, 44}, 24);
        Fill(&m->object(), BUTTON_COLOUR);
        m->onClick.Add(call(minus[i]));
        engine::Button* p = places::LabelledButton(scene, canvas, "Machine " + name + " plus", "+", {220, y}, {60, 44}, 24);
        Fill(&p->object(), BUTTON_COLOUR);
        p->onClick.Add(call(plus[i]));
    }
    engine::Button* save = places::LabelledButton(scene, canvas, "Machine save", "SAVE", {-200, -200}, {160, 50}, 20);
    Fill(&save->object(), BUTTON_COLOUR);
    save->onClick.Add(call(&AchievementMachine::Save));
    engine::Button* respec = places::LabelledButton(scene, canvas, "Machine respec", "RESPEC", {40, -200}, {160, 50}, 20);
    Fill(&respec->object(), BUTTON_COLOUR);
    respec->onClick.Add(call(&AchievementMachine::Respec));
    // Kept apart from the cost text, so that the caption and the price can be changed separately.
    machine->respecButtonLabel = respec->object().GetComponent<engine::Text>();
    machine->respecCostText = places::Label(scene, canvas, "Machine respec cost", "", {40, -240}, {160, 26}, 16);
    machine->respecCostText->color = Color{0.6f, 0.9f, 1, 1};
    engine::Button* close = places::LabelledButton(scene, canvas, "Machine close", "CLOSE", {280, -200}, {160, 50}, 20);
    Fill(&close->object(), FIELD_COLOUR);
    close->onClick.Add(call(&AchievementMachine::Close));
    Object* loading = places::UiObject(scene, canvas, "Machine loading", {}, {900, 540});
    Fill(loading, Color{0.05f, 0.05f, 0.08f, 0.6f});
    places::Label(scene, loading, "Machine loading text", "LOADING...", {}, {400, 50}, 26);
    loading->SetActive(false);
    machine->loadingDisplay = loading;
    // Only the screen is hidden here; the machine's component sits on the hub object and is not
    // affected.
    canvas->SetActive(false);
    machine->canvas = canvas;
    return o;
}

// The offline-progress screen on the UI, shown by the check-in after a long absence.
Object* BuildOfflineProgress(Scene& scene, Transform* ui) {
    // The component sits on this holder, which stays on, while the visible part is a child that is
    // switched off at the end. Showing or hiding the screen therefore never switches off the
    // object that carries its logic.
    Object* holder = scene.CreateObject("Offline progress", ui);
    auto* screen = holder->AddComponent<OfflineProgressScreen>();
    const engine::Ref<OfflineProgressScreen> ref(screen);
    const auto call = [ref](void (OfflineProgressScreen::*action)()) {
        return [ref, action] {
            if (ref) (ref.get()->*action)();
        };
    };
    Object* root = places::UiObject(scene, holder, "Offline progress screen", {0, 0}, {1100, 600});
    Fill(root, PANEL_COLOUR);
    screen->ui = root;
    screen->youWereIdleFor = places::Label(scene, root, "Idle for", "", {0, 260}, {800, 40}, 28);
    screen->whatWereYouDoingTop = places::Label(scene, root, "Idle question", "", {0, 215}, {900, 30}, 20);
    screen->whatWereYouDoingBottom = places::Label(scene, root, "Idle joke", "", {0, 180}, {900, 30}, 20);
    // One row describes one column of the screen: its base name, its centre and the methods behind
    // its claim and help buttons. Method pointers let the single loop below wire all three.
    struct Panel {
        const char* name;
        float x;
        void (OfflineProgressScreen::*claim)();
        void (OfflineProgressScreen::*help)();
    };
    // Centres 360 apart with a width of 330 leave gaps of 30. The columns span -525 to 525, which
    // fits the 1100 wide root.
    const Panel panels[] = {
        {"Idle gold", -360, &OfflineProgressScreen::OnClickOfflineGold, &OfflineProgressScreen::OnClickGoldHelp},
        {"Idle training", 0, &OfflineProgressScreen::OnClickOfflineTraining, &OfflineProgressScreen::OnClickTrainingHelp},
        {"Idle patrol", 360, &OfflineProgressScreen::OnClickOfflinePlanetPatrol,
         &OfflineProgressScreen::OnClickPlanetPatrolHelp},
    };
    // Labels and locks are collected by column and row in the loop, then given to the screen's
    // named fields after it.
    std::array<std::array<engine::Text*, 3>, 3> values{};
    std::array<Object*, 3> locks{};
    for (std::size_t i = 0; i < 3; ++i) {
        const Panel& p = panels[i];
        const std::string name = p.name;
        Object* panel = places::UiObject(scene, root, name, {p.x, -40}, {330, 360});
        Fill(panel, FIELD_COLOUR);
        // The heading is chosen by comparing the base name, and whatever is neither gold nor
        // training falls through to the patrol heading. A renamed or added column needs this chain
        // changed too.
        places::Label(scene, panel, name + " heading", name == "Idle gold" ? "IDLE GOLD" : name == "Idle training" ? "IDLE TRAINING" : "IDLE PATROL", {0, 150}, {300, 36}, 22);
        for (std::size_t row = 0; row < 3; ++row) {
            // The three values stand at 90, 40 and -10, above the claim button at -110.
            values[i][row] = places::Label(scene, panel, name + " value " + std::to_string(row + 1), "",
                                           {0, 90 - 50 * static_cast<float>(row)}, {300, 36}, 20);
        }
        engine::Button* claim = places::LabelledButton(scene, panel, name + " claim", "CLAIM", {0, -110}, {200, 50}, 20);
        Fill(&claim->object(), BUTTON_COLOUR);
        claim->onClick.Add(call(p.claim));
        engine::Button* help = places::LabelledButton(scene, panel, name + " help", "?", {130, 150}, {44, 44}, 20);
        Fill(&help->object(), BUTTON_COLOUR);
        help->onClick.Add(call(p.help));
        // As large as the column and created after its values and buttons, to cover them all. It
        // starts off, so a column counts as unlocked until the screen turns its lock on.
        Object* lock = places::UiObject(scene, panel, name + " lock", {}, {330, 360});
        Fill(lock, Color{0.05f, 0.05f, 0.08f, 0.85f});
        places::Label(scene, lock, name + " lock text", "LOCKED", {}, {300, 40}, 24);
        lock->SetActive(false);
        locks[i] = lock;
    }
    // The first index follows the order of the panels table (gold, training, patrol) and the
    // second is the row from the top. Reordering the table without these lines would put figures
    // into the wrong column.
    screen->goldStage = values[0][0];
    screen->goldKills = values[0][1];
    screen->goldGained = values[0][2];
    screen->goldLock = locks[0];
    screen->expLessons = values[1][0];
    screen->expGold = values[1][1];
    screen->expPower = values[1][2];
    screen->expLock = locks[1];
    screen->ppStages = values[2][0];
    screen->ppKills = values[2][1];
    screen->ppWisdom = values[2][2];
    screen->ppLock = locks[2];
    engine::Button* close = places::LabelledButton(scene, root, "Offline close", "CLOSE", {0, -260}, {180, 48}, 20);
    Fill(&close->object(), FIELD_COLOUR);
    close->onClick.Add(call(&OfflineProgressScreen::Close));
    // The help is a child of the root, so it vanishes with the screen, but its own on state
    // survives that. BACK closes just the help, while CLOSE goes to the screen's Close.
    Object* help = places::UiObject(scene, root, "Offline help", {}, {900, 500});
    Fill(help, PANEL_COLOUR);
    screen->helpTitle = places::Label(scene, help, "Offline help title", "", {0, 200}, {800, 40}, 24);
    screen->helpBody = places::Label(scene, help, "Offline help body", "", {0, 0}, {820, 340}, 17);
    engine::Button* back = places::LabelledButton(scene, help, "Offline help close", "BACK", {0, -210}, {160, 44}, 18);
    Fill(&back->object(), FIELD_COLOUR);
    back->onClick.Add(call(&OfflineProgressScreen::CloseHelp));
    help->SetActive(false);
    screen->helpPanel = help;
    Object* loading = places::UiObject(scene, root, "Offline loading", {}, {1100, 600});
    Fill(loading, Color{0.05f, 0.05f, 0.08f, 0.6f});
    places::Label(scene, loading, "Offline loading text", "LOADING...", {}, {400, 50}, 26);
    loading->SetActive(false);
    screen->loadingCover = loading;
    root->SetActive(false);
    return holder;
}

// The components are added first, because the button events need a Ref to the finished companion
// and the companion in turn needs its overlay and zone. The visuals, bubbles, sounds and panel
// follow and are stored in its fields.
Object* BuildRira(Scene& scene, Transform* ui) {
    Object& hub = places::Built(scene, "Hub");
    Object* o = Child(scene, hub, "Rira", {RIRA_X, FLOOR_Y + 10, 0});
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    // The box reaches 20 units to either side, 12 more than half of the 16 wide body, so the
    // player is noticed a little before reaching it.
    box->size = {40, 80};
    box->isTrigger = true;
    auto* zone = o->AddComponent<TriggerZone>();
    auto* rira = o->AddComponent<Rira>();
    auto* interactive = o->AddComponent<Interactive>();
    places::OptionsAbove(*interactive);
    const engine::Ref<Rira> ref(rira);
    interactive->OnAPress = Call(ref, &Rira::Talk);
    interactive->OnBPress = Call(ref, &Rira::Upgrade);
    rira->interactive = interactive;
    // The zone is only handed over here; no listener is added to it, as the companion keeps a
    // subscription of its own.
    rira->triggerZone = zone;

    rira->riraSprite = places::Block(*o, {16, 20}, BODY_COLOUR, 2);
    // Taken by reference, so the array's own slots are filled; a copy would leave them empty. The
    // four gaze sprites, the cute face and the scream face are all made from the same image.
    for (auto& sprite : rira->baseSprites) sprite = engine::MakeSprite(BODY_SPRITE, {1, 1});
    rira->cuteSprite = engine::MakeSprite(BODY_SPRITE, {1, 1});
    rira->screamSprite = engine::MakeSprite(BODY_SPRITE, {1, 1});
    Object* talk = Child(scene, *o, "Rira talking", {0, 4, 0});
    places::Shape(*talk, {8, 2}, {0.2f, 0.9f, 1, 1}, 3);
    talk->SetActive(false);
    rira->talkAnim = talk;
    // Centred at 12 and 6 high, the sparks cover 9 to 15 and so straddle the top of the body,
    // which ends at 10. Like the talking shape they start off, leaving the companion at rest.
    Object* sparks = Child(scene, *o, "Rira sparks", {0, 12, 0});
    places::Shape(*sparks, {20, 6}, {1, 0.9f, 0.3f, 1}, 4);
    sparks->SetActive(false);
    rira->sparksHolder = sparks;

    rira->speakStandard = Bubble(scene, *o, "Rira speech", {Speak::SPEAKER_OFFSET.x, Speak::SPEAKER_OFFSET.y, 0});
    rira->speakTopLeft = Bubble(scene, *o, "Rira speech top left", {-40, 40, 0});
    rira->speakBottomRight = Bubble(scene, *o, "Rira speech bottom right", {40, 4, 0});
    rira->speakTopRight = Bubble(scene, *o, "Rira speech top right", {40, 44, 0});

    // All four sources loop, so once started each one goes on until it is stopped; whatever ends a
    // routine early has to stop them as well.
    rira->repeatingSound = Source(scene, *o, "Rira repeating", true);
    rira->droningSound = Source(scene, *o, "Rira droning", true);
    rira->sparkingSound = Source(scene, *o, "Rira sparking", true);
    rira->wheelingSound = Source(scene, *o, "Rira wheeling", true);
    // Built under the UI parent, so the panel does not move or switch off with the companion,
    // which reaches it only through this reference.
    rira->riraUpgradePanel = BuildUpgradePanel(scene, ui ? &ui->object() : nullptr);
    return o;
}

}  // namespace

// The builders are passed as functions and not called here, so they must share one signature: the
// scene and a UI parent in, the built object out. The strings are the keys they are registered
// under, so renaming one means renaming it wherever it is asked for.
void RiraPlaces::Register() {
    places::Register("rira", BuildRira);
    places::Register("achievement-machine", BuildAchievementMachine);
    places::Register("offline-progress", BuildOfflineProgress);
}
