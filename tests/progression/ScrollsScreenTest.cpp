// The scrolls: the kinds' names, colours and order, the description texts, which upgrade steps can
// be bought, the metafestation lock and the kinds left; and the screen against a scripted server:
// the first load (retried after a failure), the 1.5 s loading cooldown on real time, the choice
// squares and locked slots, the buttons, and the prices the purchases send.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "kit/Extensions.h"
#include "platform/Json.h"
#include "progression/ScrollsScreen.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;
using RT = CloudHelper::RelicType;
using Relic = CloudHelper::RelicMetadata;
using Op = Relic::OpType;

// Tests the scrolls in three groups: static functions fed hand-made records, the live screen
// against scripted replies, and the stats rows built from a player. A screen test queues a reply
// with backend->Answer, does what asks for it, runs frames or seconds, then reads the screen's
// fields and texts and the request that went out. The screen object stays inactive until Open(),
// because activating it starts the first load. Prices set up in one step are often what a later
// step expects, so changing a fixture number changes several checks. A null price or amount is
// infinity in the hand-made records.
constexpr double INF = std::numeric_limits<double>::infinity();

// The three steps get different amounts (2, 5, 50) and prices (10, 100, 1000), so a test can tell
// from a shown number which step it came from. A maxLevel of 0 means there is no highest level.
Relic MakeRelic(RT id, int level = 1, int maxLevel = 0) {
    Relic r;
    r.id = id;
    r.level = level;
    r.maxLevel = maxLevel;
    r.modAmount = 1.5;
    r.nextModAmount = 2;
    r.nextModAmountTen = 5;
    r.nextModAmountHundred = 50;
    r.upgradeCost = 10;
    r.upgradeCostTen = 100;
    r.upgradeCostHundred = 1000;
    return r;
}

// ===== The model ==============================================================================

TEST(ScrollModel, KindsHaveTheirNamesColoursAndOrderAndAnUnknownKindIsBugsLast) {
    struct Case {
        int value;
        const char* name;
        engine::Color32 color;
        int sort;
    };
    // The order does not follow the ids: 503 sorts at 83, behind 607 at 69 and 904 at 54. 777 is
    // no known kind, so the cast value must fall through to the default name, colour and place.
    const Case cases[] = {
        {99, "Scroll of Gradual Growth", ScrollsScreen::COLOR_EXP, 0},
        {202, "Scroll of Fencing People's Rings", ScrollsScreen::COLOR_GOLD, 22},
        {403, "Scroll of Marla Quent", ScrollsScreen::COLOR_NUGGETS, 43},
        {503, "Scroll of Dangerous Reputation", ScrollsScreen::COLOR_STATS, 83},
        {607, "Scroll of Power Dressing (7)", ScrollsScreen::COLOR_MISC, 69},
        {904, "Scroll of Soul Data 8F309E", ScrollsScreen::COLOR_BEASTMASTER, 54},
        {777, "Scroll of Bugs", ScrollsScreen::COLOR_MISC, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto ncs = ScrollsScreen::GetRelicNameColorSort(static_cast<RT>(c.value));
        EXPECT_EQ(ncs.name, c.name);
        EXPECT_EQ(ncs.color, c.color);
        EXPECT_EQ(ncs.sort, c.sort);
    }
    // The kinds left to buy are counted down from this 39, so a new kind also changes the 35 and
    // 34 expected in the buttons test.
    EXPECT_EQ(ScrollsScreen::AllRelicTypes().size(), 39u);
    std::vector<int> sorts;
    for (RT t : ScrollsScreen::AllRelicTypes()) sorts.push_back(ScrollsScreen::GetRelicNameColorSort(t).sort);
    // Sorting puts equal places side by side, so adjacent_find reaching the end proves that no two
    // kinds share one.
    std::sort(sorts.begin(), sorts.end());
    EXPECT_EQ(std::adjacent_find(sorts.begin(), sorts.end()), sorts.end()) << "every kind has its own place";
}

TEST(ScrollModel, AStepIsAvailableWithinTheHighestLevelAndAtAFinitePrice) {
    struct Case {
        const char* name;
        int level, maxLevel;
        double costTen, nextTen, costHundred;
        bool one, ten, hundred, maxed;
    };
    // A step needs room for all its levels: from 40 of 50, ten lands exactly on 50 and is allowed,
    // while a hundred would reach 140. From 4 of 5 only the single step fits. An infinite price or
    // an infinite amount closes its own step and leaves the others open.
    const Case cases[] = {
        {"no highest level", 7, 0, 100, 5, 1000, true, true, true, false},
        {"at its highest level 5", 5, 5, 100, 5, 1000, false, false, false, true},
        {"one level short", 4, 5, 100, 5, 1000, true, false, false, false},
        {"ten levels short", 40, 50, 100, 5, 1000, true, true, false, false},
        {"a null hundred price", 1, 0, 100, 5, INF, true, true, false, false},
        {"a null ten amount", 1, 0, 100, INF, 1000, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The single step keeps its finite price of 10 and amount of 2 from MakeRelic, so its
        // result depends on the levels alone.
        Relic r = MakeRelic(RT::GOLD_P, c.level, c.maxLevel);
        r.upgradeCostTen = c.costTen;
        r.nextModAmountTen = c.nextTen;
        r.upgradeCostHundred = c.costHundred;
        EXPECT_EQ(ScrollsScreen::IsStepAvailable(r, 1), c.one);
        EXPECT_EQ(ScrollsScreen::IsStepAvailable(r, 10), c.ten);
        EXPECT_EQ(ScrollsScreen::IsStepAvailable(r, 100), c.hundred);
        EXPECT_EQ(ScrollsScreen::IsMaxed(r), c.maxed);
    }
}

TEST(ScrollModel, DescriptionsFollowTheOperationAndTheBonusKey) {
    struct Case {
        const char* modType;
        Op op;
        double amount, next;
        int step;
        const char* description;
        const char* nextText;
    };
    const Case cases[] = {
        {"expPercent", Op::MULTI, 1.5, 2, 1, "Multiplies XP bonus by 1.5", "2"},
        {"goldPercent", Op::MULTI_ENEMY_KILLS, 12.4, 15.6, 10,
         "Increases gold drops by 12% for each boss kill in the current meditation (diminishing returns after 50 kills) "
         "(multiplicatively)",
         "16%"},
        {"nuggetsPercent", Op::ADD, 1500, 2500, 1, "Increases Unrealised Wisdom drops by 1,500%  (multiplicatively)", "2,500%"},
        {"bossGoldPercent", Op::BEASTMASTER_WISDOM_COMPLETIONS, 3, 4, 1,
         "Increases boss gold drops by 3% for each completed Beastmaster entry with a 'WISDOM' bonus type "
         "(multiplicatively)",
         "4%"},
        {"expFlat", Op::ADD, 2.5, 3, 1, "Adds 2.5 to your base XP bonus (before multipliers)", "3"},
        {"enemyCountReduction", Op::ADD, 2, 3, 1, "Decreases number of enemies on each Planet Patrol stage by 2", "3"},
        {"shopPricesPercent", Op::DIVIDE, 1.25, 1.5, 100, "Divides shop prices by 1.25", "1.5"},
        {"healthBonusPercent", Op::ADD, 20.4, 30.6, 1, "Increases max health by 20%", "31%"},
        {"expPercent", Op::MULTI_PRESTIGES_SPECIAL, 150, 250, 1,
         "Adds 1.5 on top of your Scrolls XP multiplier, plus an additional 25% bonus to that multiplier per meditation "
         "(max 5)",
         "2.5"},
        {"somethingNew", Op::MULTI, 1, 2, 1, "???", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modType);
        Relic r = MakeRelic(RT::GOLD_P);
        r.modType = c.modType;
        r.opType = c.op;
        r.modAmount = c.amount;
        // All three next amounts are the same, so the step passed in cannot change the expected
        // text. Which amount a step picks is checked by the selection test further down.
        r.nextModAmount = r.nextModAmountTen = r.nextModAmountHundred = c.next;
        const auto [description, next] = ScrollsScreen::GetRelicDescriptionAndNextLevel(r, c.step);
        EXPECT_EQ(description, c.description);
        EXPECT_EQ(next, c.nextText);
    }
}

class ScrollsScreenTest : public testsupport::ServerCallsTest {
protected:
    // The object is made inactive before the component is added, so the screen does not start
    // loading while its fields are still unset. Each test can then queue its GetRelics reply
    // before Open() asks for it.
    ScrollsScreenTest() {
        Make("Game")->AddComponent<Game>();
        screenObject = Make("Scrolls screen");
        screenObject->SetActive(false);
        s = screenObject->AddComponent<ScrollsScreen>();
        Transform(*s);
        RunFrames(1);
    }

    static engine::Object* Child(engine::Object* parent, const std::string& name) {
        return parent->scene().CreateObject(name, &parent->transform());
    }
    // The braces fill ActionButton by position: the button object, its cover, then its text. The
    // cover is a child of the button but has an active flag of its own, which is what the tests
    // read.
    static ScrollsScreen::ActionButton Action(engine::Object* parent, const std::string& name) {
        engine::Object* b = Child(parent, name);
        return {engine::Ref<engine::Object>(b), engine::Ref<engine::Object>(Child(b, name + " cover")),
                engine::Ref<engine::Text>(b->AddComponent<engine::Text>())};
    }
    // Gives the screen a fresh child object for each field it writes to, with just the components
    // needed. A field added to ScrollsScreen that its code uses without a check has to be wired
    // here too.
    void Transform(ScrollsScreen& screen) {
        engine::Object* o = screenObject;
        // The builder runs once per Instantiate, so each square gets its own button, images and
        // name. The tint must stay the icon's first child, because the choice squares below fetch
        // it with GetChild(0).
        screen.scrollSquare = engine::TemplateOf<IAPSquare>(
            [](engine::Scene& scene, engine::Transform* parent) {
                engine::Object* sq = scene.CreateObject("Square", parent);
                auto* square = sq->AddComponent<IAPSquare>();
                square->button = sq->AddComponent<engine::Button>();
                square->squareOutline = sq->AddComponent<engine::Image>();
                engine::Object* icon = scene.CreateObject("Icon", &sq->transform());
                square->itemImage = icon->AddComponent<engine::Image>();
                scene.CreateObject("Tint", &icon->transform())->AddComponent<engine::Image>();
                square->itemName = scene.CreateObject("Name", &sq->transform())->AddComponent<engine::Text>();
                return sq;
            },
            "square");
        screen.templateOutlineColor = engine::Color{0.3f, 0.3f, 0.3f, 1};
        screen.loadingDisplay = Child(o, "Loading");
        screen.instructionsDisplay = Child(o, "Instructions");
        screen.statsDisplay = Child(o, "Stats");
        engine::Object* grid = Child(o, "Grid");
        screen.scrollPanel = grid->AddComponent<engine::UIRect>();
        // The height of 400 is the panel's full size, which the choice squares test expects back
        // once the offers are gone.
        screen.scrollPanel->size = {600, 400};
        screen.mainScrollRect = grid->AddComponent<engine::ScrollView>();
        screen.scrollViewContents = Child(grid, "Contents");
        screen.newScrollCostLabel = Child(o, "Cost")->AddComponent<engine::Text>();
        screen.scrollImageLoop = Child(o, "Loop")->AddComponent<engine::Image>();
        screen.scrollName = Child(o, "Name")->AddComponent<engine::Text>();
        screen.level = Child(o, "Level")->AddComponent<engine::Text>();
        screen.description = Child(o, "Description")->AddComponent<engine::Text>();
        screen.nextLevel = Child(o, "Next")->AddComponent<engine::Text>();
        screen.metafestationLockText = Child(o, "Lock text");
        screen.upgradeCostLabel = Child(o, "Upgrade cost")->AddComponent<engine::Text>();
        screen.refundCostLabel = Child(o, "Refund cost")->AddComponent<engine::Text>();
        screen.buySlotCostLabel = Child(o, "Slot cost")->AddComponent<engine::Text>();
        screen.buyScrollBtn = Action(o, "Scribe");
        screen.upgradeScrollBtn = Action(o, "Upgrade");
        screen.salvageBtn = Action(o, "Refund");
        screen.chooseScrollBtn = Action(o, "Choose");
        screen.buySlotBtn = Action(o, "Buy slot");
        engine::Object* chooser = Child(o, "Chooser");
        screen.scrollChooser = chooser;
        // Four squares are enough for the largest choice tested, four offers with two slots
        // bought. A square's index here is the slot number that choosing it sends.
        for (int i = 0; i < 4; ++i) {
            IAPSquare* square = screen.scrollSquare.Instantiate(scene, &chooser->transform());
            screen.scrollChoiceSquares.emplace_back(square);
            screen.scrollChoiceLoopImages.emplace_back(
                square->itemImage->transform().GetChild(0)->object().GetComponent<engine::Image>());
        }
        screen.scrollChoiceLockOverlay = Child(o, "Lock overlay");
        // The loop goes over pointers to the three members so that each is filled in place. These
        // step buttons have an image and a text but no cover: a step that cannot be bought is
        // hidden instead.
        for (auto* t : {&screen.upgradeOneBtn, &screen.upgradeTenBtn, &screen.upgradeHundredBtn}) {
            engine::Object* b = Child(o, "Step");
            *t = {engine::Ref<engine::Object>(b), engine::Ref<engine::Image>(b->AddComponent<engine::Image>()),
                  engine::Ref<engine::Text>(b->AddComponent<engine::Text>())};
        }
    }

    // One scroll as the server sends it. Kinds differ only by id and level here, since bonus,
    // prices and amounts are the same for all, and the hundred step's price and amount are null.
    static Json RelicWire(int id, int level = 1) {
        return {{"id", id}, {"level", level}, {"maxLevel", 0}, {"modAmount", 1.5}, {"nextModAmount", 2.0},
                {"nextModAmountTen", 5.0}, {"nextModAmountHundred", nullptr}, {"modType", "expPercent"},
                {"upgradeCost", 10.0}, {"upgradeCostTen", 100.0}, {"upgradeCostHundred", nullptr},
                {"salvageNuggets", 4.0}, {"op", 0}};
    }
    // The GetRelics reply. Its prices come back in later checks: 50 for the next scroll, 20 for a
    // refund and 30 for a slot, with a balance of 500 nuggets. Without offers the chooser has
    // nothing to show.
    static ScriptedBackend::Outcome Relics(std::vector<int> owned, std::vector<int> offers = {}) {
        Json relics = Json::array(), next = Json::array();
        for (int id : owned) relics.push_back(RelicWire(id));
        for (int id : offers) next.push_back(RelicWire(id));
        return ScriptedBackend::Reply(Wire({{"wisdom", 7.0}, {"nuggets", 500.0}, {"nextRelicCost", 50.0},
                                            {"nextSalvageCost", 20.0}, {"buySlotCost", 30}, {"relics", relics},
                                            {"nextRelics", next}, {"bonusData", testsupport::RelicBonusJson()}}));
    }
    // Activating the screen starts the first load, and three frames are enough for the scripted
    // reply to arrive and be applied. On an open screen this only runs frames, so a test that
    // wants another opening deactivates the object first.
    void Open() {
        screenObject->SetActive(true);
        RunFrames(3);
    }
    // Counts the requests of that name over the whole test, adding 1 for each match, so a second
    // load shows as 2 and not as 1.
    int Calls(const std::string& name) const {
        int n = 0;
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == name;
        return n;
    }
    // Reads the object's own flag, not that of its parents, so a cover can be on while its button
    // is hidden. An unset reference counts as off.
    static bool On(const engine::Ref<engine::Object>& o) { return o && o->activeSelf(); }
    // Calls the handler directly, so a click goes through whether or not the square is shown or
    // covered.
    void Click(IAPSquare* square) { square->button->onClick(); }

    engine::Object* screenObject = nullptr;
    ScrollsScreen* s = nullptr;
};

TEST_F(ScrollsScreenTest, TheFirstLoadSortsTheOwnedScrollsAndAFailedOneIsTriedAgainAtTheNextOpening) {
    backend->Answer("GetRelics", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
    Open();
    EXPECT_FALSE(s->initialised);
    EXPECT_FALSE(s->loading) << "a failure ends the loading";
    EXPECT_FALSE(On(s->loadingDisplay));
    EXPECT_NE(Shown(), "");
    alert->Close();

    // Loading is tied to activation, so the screen has to be closed before it can be opened again.
    // The failed try left initialised false, which is why this opening asks the server a second
    // time.
    screenObject->SetActive(false);
    // The ids are sent in the order 503, 200, 99 and must appear as 99, 200, 503, so the grid
    // cannot just be keeping the order of the reply.
    backend->Answer("GetRelics", Relics({503, 200, 99}));
    Open();
    EXPECT_EQ(Calls("GetRelics"), 2);
    ASSERT_TRUE(s->initialised);
    std::vector<std::string> names;
    for (int i = 0; i < s->scrollViewContents->transform().childCount(); ++i) {
        names.push_back(s->scrollViewContents->transform().GetChild(i)->object().name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ScrollSquare_99", "ScrollSquare_200", "ScrollSquare_503"}));
    EXPECT_EQ(s->newScrollCostLabel->text, "50");
    EXPECT_EQ(player->nuggetsOfWisdom, 500);

    screenObject->SetActive(false);
    // The price is handed over in a static that outlives the screen. Opening must take it and put
    // it back to -1, meaning none, or it would override the price at each later opening. As
    // nothing is fetched this time, 75 can come from nowhere else.
    ScrollsScreen::overrideNextRelicCost = 75;
    Open();
    EXPECT_EQ(Calls("GetRelics"), 2) << "fetched once";
    EXPECT_EQ(s->nextRelicCost, 75) << "the handed-over price";
    EXPECT_EQ(ScrollsScreen::overrideNextRelicCost, -1);
}

TEST_F(ScrollsScreenTest, AReplyIsAppliedNoSoonerThanOneAndAHalfSecondsAfterThePressEvenWithTheScreenClosed) {
    backend->Answer("GetRelics", Relics({200}));
    Open();
    player->nuggetsOfWisdom = 500;
    s->UpdateButtons();
    // The reply leaves 450 nuggets and asks 80 for the next scroll, so the later cases can still
    // pay for another press.
    const Json reflect = Wire({{"remainingNuggets", 450.0}, {"nextRelicCost", 80.0}, {"nextSalvageCost", 20.0},
                               {"nextRelics", Json::array({RelicWire(100), RelicWire(102)})}});
    struct Case {
        const char* name;
        double replyAfter;
        bool closeAfterPress;
        double appliedBy;
    };
    // The reply is applied at the later of its arrival and 1.5 s after the press: one at 0.4 s
    // waits until 1.5 s, one at 2 s is applied on arrival.
    const Case cases[] = {{"a reply at 0.4 s", 0.4, false, 1.5}, {"a reply at 2 s", 2.0, false, 2.0},
                          {"closed after the press", 0.4, true, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop below takes the first non-empty nextScrolls as the moment of applying. Offers
        // left from the case before would end it on its first frame.
        s->nextScrolls.clear();
        s->UpdateScrollOptions();
        if (!screenObject->activeSelf()) Open();
        s->UpdateButtons();
        backend->Answer("RelicReflection", ScriptedBackend::Reply(reflect).After(c.replyAfter));
        // The clock is read before the press, so the measured time covers the whole wait, on real
        // time.
        const double pressed = engine::Time::realtimeSinceStartup();
        s->ScribeNewScroll();
        ASSERT_TRUE(s->loading);
        EXPECT_TRUE(On(s->buyScrollBtn.disabledCover));
        // With the screen inactive the reply must still be applied on time, so neither the wait
        // nor the handling may depend on the screen being active.
        if (c.closeAfterPress) screenObject->SetActive(false);
        // -1 means not applied yet. If 400 frames pass without the offers arriving it stays -1 and
        // fails the lower bound below.
        double appliedAt = -1;
        for (int frame = 0; frame < 400 && appliedAt < 0; ++frame) {
            RunFrames(1);
            if (!s->nextScrolls.empty()) appliedAt = engine::Time::realtimeSinceStartup() - pressed;
        }
        EXPECT_GE(appliedAt, c.appliedBy);
        // The 0.1 s of slack allows for the reply being noticed only on a frame, some time after
        // it is due.
        EXPECT_LT(appliedAt, c.appliedBy + 0.1);
        EXPECT_FALSE(s->loading);
        EXPECT_EQ(s->nextRelicCost, 80);
    }
}

TEST_F(ScrollsScreenTest, TheChoiceSquaresFollowTheOffersAndTheSlotsBought) {
    backend->Answer("GetRelics", Relics({}));
    Open();
    struct Case {
        std::vector<int> offers;
        int slots;
        std::vector<bool> shown;
        std::vector<std::string> names;
        bool overlay;
    };
    const std::string L = "???";
    const Case cases[] = {
        {{100, 102}, 0, {true, true, true, true}, {"Scroll of Minimising Brain Damage", "Scroll of Brain Eating", L, L}, true},
        {{100, 102}, 1, {true, true, false, false}, {"Scroll of Minimising Brain Damage", "Scroll of Brain Eating"}, false},
        {{100, 102, 103}, 1, {true, true, true, true},
         {"Scroll of Minimising Brain Damage", "Scroll of Brain Eating", "Scroll of Getting Old", L}, false},
        {{100, 102, 103, 105}, 2, {true, true, true, true},
         {"Scroll of Minimising Brain Damage", "Scroll of Brain Eating", "Scroll of Getting Old", "Scroll of Serious Dedication"},
         false},
        {{99, 102}, 0, {true, false, false, false}, {"Scroll of Gradual Growth"}, true},
    };
    for (const Case& c : cases) {
        // The trace is offers times ten plus slots, so 21 is two offers with one slot. The first
        // and last cases both read 20.
        SCOPED_TRACE(c.offers.size() * 10 + static_cast<std::size_t>(c.slots));
        player->relicSlotsBought = c.slots;
        s->nextScrolls.clear();
        for (int id : c.offers) s->nextScrolls.push_back(MakeRelic(static_cast<RT>(id)));
        s->UpdateScrollOptions();
        EXPECT_TRUE(On(s->scrollChooser));
        EXPECT_EQ(s->scrollerBottomOffset, ScrollsScreen::COLLAPSED_SCROLLER_BOTTOM_OFFSET);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(s->scrollChoiceSquares[i]->object().activeSelf(), c.shown[i]) << i;
            // Names are listed just for the squares that are shown, and a hidden square's text is
            // left unchecked.
            if (i < c.names.size()) {
                EXPECT_EQ(s->scrollChoiceSquares[i]->itemName->text, c.names[i]) << i;
            }
        }
        EXPECT_EQ(On(s->scrollChoiceLockOverlay), c.overlay);
    }

    // A locked slot offers the slot; an offer offers choosing, and a second click deselects it.
    player->relicSlotsBought = 0;
    s->nextScrolls = {MakeRelic(RT::EXP_P), MakeRelic(RT::EXP_K)};
    s->UpdateScrollOptions();
    // With two offers and no slot bought, squares 2 and 3 are the locked ones.
    Click(s->scrollChoiceSquares[3].get());
    EXPECT_EQ(s->level->text, "LOCKED SLOT");
    EXPECT_TRUE(On(s->buySlotBtn.button));
    EXPECT_FALSE(On(s->chooseScrollBtn.button));
    Click(s->scrollChoiceSquares[1].get());
    ASSERT_TRUE(s->selectedRelic);
    EXPECT_EQ(s->selectedRelic->id, RT::EXP_K);
    EXPECT_TRUE(On(s->chooseScrollBtn.button));
    EXPECT_FALSE(On(s->upgradeScrollBtn.button));
    Click(s->scrollChoiceSquares[1].get());
    EXPECT_FALSE(s->selectedRelic);
    EXPECT_TRUE(On(s->chooseScrollBtn.button)) << "the choose button stays";
    // The choose button stays visible after the deselection, so ChooseScroll can be called with
    // nothing selected. It must then return before it starts the loading or sends a request.
    s->ChooseScroll();
    EXPECT_FALSE(s->loading) << "nothing chosen, nothing sent";
    EXPECT_EQ(Calls("ScribeRelic"), 0);

    s->nextScrolls.clear();
    s->UpdateScrollOptions();
    EXPECT_FALSE(On(s->scrollChooser));
    EXPECT_EQ(s->scrollerBottomOffset, ScrollsScreen::FULL_SCROLLER_BOTTOM_OFFSET);
    // The panel is back at the height the fixture gave it, so showing and hiding the chooser
    // several times has not shifted it.
    EXPECT_EQ(s->scrollPanel->size.y, 400);
}

TEST_F(ScrollsScreenTest, ButtonsFollowTheBalancesTheInitialScrollAndTheMetafestationLock) {
    backend->Answer("GetRelics", Relics({99, 700, 200}));
    Open();
    // The balances are set before SelectRelic because that call works the covers out from them.
    // The 100 tokens are enough for the refund at 20 and the slot at 30.
    player->nuggetsOfWisdom = 5;
    player->morvaneTokens = 100;
    s->SelectRelic(s->relicsByType.at(RT::EXP_PR_INITIAL), false);
    EXPECT_FALSE(On(s->salvageBtn.button)) << "the initial scroll is never refunded";
    EXPECT_FALSE(On(s->metafestationLockText));
    EXPECT_TRUE(On(s->buyScrollBtn.disabledCover)) << "5 nuggets, 50 asked";
    EXPECT_TRUE(On(s->upgradeScrollBtn.disabledCover)) << "5 nuggets, 10 asked";

    // One metafestation upgrade and one aqua scroll: it is locked; with two neither is.
    player->flags.insert(Player::Flag::BOUGHT_METAFESTATION_ONE);
    // 60 nuggets pay for a new scroll at 50 or an upgrade at 10, so both covers go. The lock stops
    // only the refund: a locked scroll can still be upgraded.
    player->nuggetsOfWisdom = 60;
    s->SelectRelic(s->relicsByType.at(RT::HEALTH_P), false);
    EXPECT_TRUE(s->IsMetafestationLocked(s->relicsByType.at(RT::HEALTH_P)));
    EXPECT_FALSE(On(s->salvageBtn.button));
    EXPECT_TRUE(On(s->metafestationLockText));
    EXPECT_FALSE(On(s->buyScrollBtn.disabledCover));
    EXPECT_FALSE(On(s->upgradeScrollBtn.disabledCover));
    EXPECT_FALSE(s->IsMetafestationLocked(s->relicsByType.at(RT::GOLD_P)));
    // KI_P is the second aqua scroll, so refunding HEALTH_P would still leave one for the single
    // upgrade bought.
    s->AddRelic(MakeRelic(RT::KI_P));
    EXPECT_FALSE(s->IsMetafestationLocked(s->relicsByType.at(RT::HEALTH_P)));

    // Kinds left: 39 less the owned, less one while an offer is open.
    EXPECT_EQ(s->GetScrollsLeftToBuy(), 35);
    s->nextScrolls = {MakeRelic(RT::EXP_P)};
    EXPECT_EQ(s->GetScrollsLeftToBuy(), 34);

    // Loading must cover all five action buttons whatever the balances, so that a second request
    // cannot start while one is under way.
    s->loading = true;
    s->UpdateButtons();
    for (const auto* b : {&s->buyScrollBtn, &s->upgradeScrollBtn, &s->salvageBtn, &s->chooseScrollBtn, &s->buySlotBtn}) {
        EXPECT_TRUE(On(b->disabledCover));
    }
}

TEST_F(ScrollsScreenTest, TheSelectionShowsTheStepAndFallsBackWhenTheStepCannotBeBought) {
    backend->Answer("GetRelics", Relics({200}));
    Open();
    // One scroll is at its top level, 5 of 5. The other has no highest level but an infinite
    // hundred price, so its ten step can be bought and its hundred step cannot.
    Relic five = MakeRelic(RT::GOLD_K, 5, 5);
    Relic open = MakeRelic(RT::GOLD_P, 3, 0);
    open.modType = "goldPercent";
    open.upgradeCostHundred = INF;
    s->relicsByType[five.id] = five;
    s->SelectRelic(open, false);
    // The ten step takes its own record values, the amount 5 and the price 100, and
    // selectedUpgradeCost keeps the number the label shows.
    s->ChangeUpgradeAmount(10);
    EXPECT_EQ(s->nextLevel->text, "IN 10 LEVELS: 5");
    EXPECT_EQ(s->upgradeCostLabel->text, "100");
    EXPECT_EQ(s->selectedUpgradeCost, 100);
    // Asking for a step that cannot be bought sets the amount back to 1, so the text returns to
    // the single step's amount of 2 and the selection never rests on an infinite price.
    s->ChangeUpgradeAmount(100);
    EXPECT_EQ(s->upgradeAmount, 1) << "no hundred step for a null price";
    EXPECT_FALSE(On(s->upgradeHundredBtn.button));
    EXPECT_EQ(s->nextLevel->text, "NEXT LEVEL: 2");
    s->SelectRelic(five, false);
    EXPECT_EQ(s->level->text, "LEVEL 5 / 5");
    EXPECT_EQ(s->upgradeCostLabel->text, "MAXED");
    EXPECT_EQ(s->nextLevel->text, "");
    EXPECT_TRUE(On(s->upgradeScrollBtn.disabledCover));
    // The screen shows the name in capitals, while GetRelicNameColorSort returns it in mixed case.
    EXPECT_EQ(s->scrollName->text, "SCROLL OF FENCING PEOPLE'S RINGS");
}

TEST_F(ScrollsScreenTest, TheSlotAndRefundSendTheShownPricesAndARefusalShowsTheServersAndEndsTheLoading) {
    backend->Answer("GetRelics", Relics({200, 202}, {100}));
    Open();
    player->morvaneTokens = 100;
    // The static price is set to 5 after the load brought 30. The request must carry the 30 the
    // player saw, so that the server can refuse if its own price has moved.
    CloudHelper::purchaseCosts.relicSlot = 5;  // an older check-in's price
    s->UpdateButtons();
    // A refusal brings the current price, 45, which has to replace both the stored cost and the
    // label so that the next try sends the right one.
    backend->Answer("ApplyPurchase",
                    ScriptedBackend::Reply(Wire({{"success", false}, {"remainingMorvaneTokens", 100}, {"updatedCost", 45}})));
    s->BuySlot();
    // Two seconds go past the 1.5 s wait, so the reply has been applied by the time of the checks.
    RunSeconds(2);
    EXPECT_EQ(Params(backend->functionCalls().size() - 1).at("expectedCost"), 30) << "the shown price";
    EXPECT_FALSE(s->loading);
    EXPECT_EQ(s->buySlotCost, 45);
    EXPECT_EQ(s->buySlotCostLabel->text, "45");
    alert->Close();

    // A refund: asked first, then sent at the price the question showed.
    auto* popupObject = Make("Confirmation");
    // The refund asks through this popup, so it is built with its box, message and cost text and
    // given a frame before SalvageScroll needs it.
    auto* popup = popupObject->AddComponent<ConfirmationPopup>();
    popup->messageBox = Make("Box", &popupObject->transform());
    popup->message = Make("Message", &popupObject->transform())->AddComponent<engine::Text>();
    popup->mtCost = Make("Cost", &popupObject->transform())->AddComponent<engine::Text>();
    RunFrames(1);
    s->SelectRelic(s->relicsByType.at(RT::GOLD_P), false);
    backend->Answer("ApplyPurchase",
                    ScriptedBackend::Reply(Wire({{"success", true},
                                                 {"remainingMorvaneTokens", 80},
                                                 {"metadata",
                                                  {{"remainingNuggets", 510.0},
                                                   {"nextRelicCost", 40.0},
                                                   {"bonusData", testsupport::RelicBonusJson()},
                                                   {"flatExpBonus", 0.0},
                                                   {"flatGoldBonus", 0.0},
                                                   {"adjustedGearGoldBonusForStage", 0.0}}}})));
    s->SalvageScroll();
    EXPECT_EQ(popup->message->text, "Do you really want to refund this scroll?");
    // Only the confirmation sends the request, so the reply queued above is not used up until
    // here.
    popup->YesClicked();
    RunSeconds(2);
    const Json& refund = Params(backend->functionCalls().size() - 1);
    // 20 is the refund price from the first load, as the refused slot purchase brought no new one.
    EXPECT_EQ(refund.at("expectedCost"), 20);
    EXPECT_EQ(refund.at("metadata").at("relicId"), 200);
    // The scroll must leave both maps together, or a square would remain for a scroll no longer
    // owned.
    EXPECT_FALSE(s->relicsByType.count(RT::GOLD_P));
    EXPECT_FALSE(s->squaresByRelicType.count(RT::GOLD_P));
    EXPECT_EQ(s->nextRelicCost, 40);
    EXPECT_FALSE(s->loading);
}

TEST_F(ScrollsScreenTest, ChoosingAppendsTheNewScrollAtTheEndAndSelectsItAndAFailedUpgradeEndsTheLoading) {
    backend->Answer("GetRelics", Relics({700, 200}, {100, 102}));
    Open();
    player->nuggetsOfWisdom = 500;
    backend->Answer("ScribeRelic", ScriptedBackend::Reply(Wire({{"newRelicData", RelicWire(102)},
                                                                {"bonusData", testsupport::RelicBonusJson()},
                                                                {"nextRelicCost", 90.0},
                                                                {"flatExpBonus", 0.0},
                                                                {"flatGoldBonus", 0.0},
                                                                {"adjustedGearGoldBonusForStage", 0.0}})));
    // The second offer is clicked, and its index counted from 0 is sent as slotNumber, so the
    // request must carry 1.
    Click(s->scrollChoiceSquares[1].get());
    s->ChooseScroll();
    RunSeconds(2);
    EXPECT_EQ(Params(backend->functionCalls().size() - 1).at("slotNumber"), 1);
    const engine::Transform& grid = s->scrollViewContents->transform();
    // Two loaded scrolls and the new one make three. This is an ASSERT because GetChild(2) below
    // needs the third child to exist.
    ASSERT_EQ(grid.childCount(), 3);
    EXPECT_EQ(grid.GetChild(2)->object().name(), "ScrollSquare_102") << "appended, whatever its order";
    ASSERT_TRUE(s->selectedRelic);
    EXPECT_EQ(s->selectedRelic->id, RT::EXP_K);
    // Choosing one offer uses up the whole choice: the other offer goes too and the chooser
    // closes.
    EXPECT_TRUE(s->nextScrolls.empty());
    EXPECT_FALSE(On(s->scrollChooser));
    EXPECT_EQ(s->nextRelicCost, 90);

    backend->Answer("UpgradeRelic", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
    s->UpgradeScroll();
    EXPECT_TRUE(s->loading);
    // One second is less than the 1.5 s wait for a reply, so this passes only if a failure ends
    // the loading without waiting for the cooldown.
    RunSeconds(1);
    EXPECT_FALSE(s->loading);
    EXPECT_NE(Shown(), "");
}

// ===== The stats page ==========================================================================

TEST(ScrollStats, MinutesReadAsMinutesUpToFourHoursAndBossKillsCountLessPastFifty) {
    // 240 minutes is the last value shown in minutes. 241 is about 4.02 hours and reads as 4
    // hours.
    EXPECT_EQ(ScrollsScreen::MinutesToTimeString(240), "240 mins");
    EXPECT_EQ(ScrollsScreen::MinutesToTimeString(241), "4 hours");
    EXPECT_EQ(ScrollsScreen::MinutesToTimeString(300), "5 hours");
    EXPECT_EQ(ScrollsScreen::EffectiveBossKills(50), 50);
    // Up to 50 each kill counts in full; the ten beyond it add only about 6.56. The text below
    // cuts 56.5568 to 56.55, where rounding would give 56.56.
    EXPECT_NEAR(ScrollsScreen::EffectiveBossKills(60), 56.5568, 1e-4);
    EXPECT_EQ(Extensions::ToStringKzr(ScrollsScreen::EffectiveBossKills(60)), "56.55");
}

class ScrollStatsTest : public testsupport::ServerCallsTest {
protected:
    // Finds the nth row of that name, counted from 0, since XP and gold rows share names such as x
    // Scrolls. The count goes down only on a matching name, because && skips nth-- otherwise. With
    // no such row the result is (none), which shows up in the failure message.
    std::string Value(const std::vector<ScrollsScreen::StatRow>& rows, const std::string& name, int nth = 0) {
        for (const auto& row : rows) {
            if (row.name == name && nth-- == 0) return row.value;
        }
        return "(none)";
    }
};

TEST_F(ScrollStatsTest, TheRowsOfAFixturePlayer) {
    player->bossKills = 60;
    player->prestiges = 3;
    player->powerNaps = 0;
    player->lastPowerNapTime = 0;
    player->expBooksBought = 2;
    // The two factors differ so that the two x Scrolls rows can be told apart: the first is XP,
    // where 0 reads as 1, and the second is gold with 2.5.
    player->bonusData.expPercent = BigNumber(0);
    player->bonusData.goldPercent = BigNumber(2.5);
    auto rows = ScrollsScreen::BuildStatRows();
    EXPECT_EQ(rows.front().kind, ScrollsScreen::StatRow::Kind::HEADING);
    EXPECT_EQ(rows.front().name, "AT A GLANCE");
    EXPECT_EQ(Value(rows, "Boss Kills Effective"), "56.55");
    EXPECT_EQ(Value(rows, "Meditations"), "3");
    EXPECT_EQ(Value(rows, "Since Power Nap"), "-") << "never napped";
    EXPECT_EQ(Value(rows, "x Scrolls"), "1") << "a factor of 0 shows 1";
    EXPECT_EQ(Value(rows, "x Scrolls", 1), "2.5");
    EXPECT_EQ(Value(rows, "Stage Drop"), "1") << "no stage: gold level 1";
    EXPECT_EQ(Value(rows, "Stage Drop", 1), "0") << "no stage: no wisdom drop";
    EXPECT_EQ(Value(rows, "Ad Bonus"), "1.5");
    EXPECT_EQ(Value(rows, "Tomes of Experience"), "2");

    RunSeconds(61);
    // A nap time of 0 means never, so any other value gives a duration. The rows are values worked
    // out at the call and have to be built again to show it.
    player->lastPowerNapTime = 1;
    rows = ScrollsScreen::BuildStatRows();
    EXPECT_EQ(Value(rows, "Since Power Nap"), "2 mins");
}

}  // namespace
