// The companion's upgrade panel against a scripted server: which squares show, the buy test and
// its texts, buying in order with the gold taken and given back, the bounded wait, and the
// effects of a purchase per flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "items/ItemList.h"
#include "progression/MeditationRug.h"
#include "progression/RiraUpgradePanel.h"
#include "progression/ScrollsScreen.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;
using F = PlayerFlag;

// Builds the panel by hand from bare objects and works it as a player would: switch it on, press a
// numbered square, buy. Each test sets the player's flags, gold and prestiges before opening,
// because the squares and the buy test follow from them, and scripts the AddFlag answer before
// buying. Frames or seconds are then run until the answer or the time limit arrives, and the
// outcome is read from the panel, the player and the static state shared with other screens.
const engine::Color SQUARE{0.3f, 0.3f, 0.3f, 1};
// Serves two marks: the background of the selected square and the number on an owned one. It
// differs from SQUARE so that a comparison can tell them apart.
const engine::Color SELECTED{1, 0.8f, 0.2f, 1};

class RiraUpgradePanelTest : public testsupport::ServerCallsTest {
protected:
    RiraUpgradePanelTest() {
        // The list is static and outlives a panel, so it is set afresh for each test; one test
        // below replaces it. Each entry holds the flag, the meditations required and the gold
        // price, so upgrade 2 needs 1 meditation and 200 gold.
        RiraUpgradePanel::RIRA_UPGRADES = {
            {F::BOUGHT_MEDITATION_RUG, 0, BigNumber(100)},
            {F::BOUGHT_ACHIEVEMENTS, 1, BigNumber(200)},
            {F::BOUGHT_METAFESTATION_ONE, 2, BigNumber(300)},
            {F::BOUGHT_METAFESTATION_TWO, 3, BigNumber(400)},
        };
        // Together with the 5 prestiges this covers any single upgrade in the list, the dearest
        // being 400 gold and 3 meditations. A test that wants a refusal has to lower a value or
        // leave out the prior upgrade.
        player->gold = BigNumber(1000);
        player->prestiges = 5;
        engine::Object* root = Make("Panel");
        // Switched off before the panel is added, so it first opens when a test calls Open, with
        // that test's flags already set.
        root->SetActive(false);
        panel = root->AddComponent<RiraUpgradePanel>();
        panel->rootObject = root;
        panel->itemSquareColor = SQUARE;
        panel->itemSquareSelectedColor = SELECTED;
        panel->itemSquarePrefab = [](engine::Scene& s, engine::Transform* parent) {
            engine::Object* square = s.CreateObject("Square", parent);
            square->AddComponent<engine::Image>()->color = SQUARE;
            square->AddComponent<engine::Button>();
            // The number has to be the first child of the square: Squares and the colour check
            // find it through GetChild(0).
            s.CreateObject("Number", &square->transform())->AddComponent<engine::Text>();
            return square;
        };
        panel->squareContainer = Make("Squares", &root->transform());
        panel->loadingPanel = Make("Loading", &root->transform());
        panel->instructionsPanel = Make("Instructions", &root->transform());
        panel->selectionPanel = Make("Selection", &root->transform());
        const auto text = [&](const char* name) {
            return Make(name, &panel->selectionPanel->transform())->AddComponent<engine::Text>();
        };
        panel->selectionBigNumber = text("Big number");
        panel->selectionName = text("Name");
        panel->selectionMeditationsRequired = text("Requirement");
        panel->selectionDescription = text("Description");
        panel->buyButton = Make("Buy", &panel->selectionPanel->transform());
        panel->selectionGoldCost = Make("Cost", &panel->buyButton->transform())->AddComponent<engine::Text>();
        // Holds the status shown for the purchase: "UPGRADE COMPLETE" for an owned upgrade and
        // "LOADING" during a purchase.
        panel->buyButtonHiddenText = text("Status");
        panel->purchaseInOrderText = Make("In order", &panel->selectionPanel->transform());
        RunFrames(1);
    }
    // The price is static, so one handed over in this test would otherwise still be there for the
    // next.
    ~RiraUpgradePanelTest() override { ScrollsScreen::overrideNextRelicCost = -1; }

    // Switching the root on is what opens the panel; the frame after it lets the squares and the
    // pause take effect.
    void Open() {
        panel->rootObject->SetActive(true);
        RunFrames(1);
    }
    // Returns the numbers as shown, in order, and passes over entries whose square no longer
    // exists.
    std::vector<std::string> Squares() const {
        std::vector<std::string> out;
        for (const auto& square : panel->currentSquares) {
            if (square) out.push_back(square->transform().GetChild(0)->object().GetComponent<engine::Text>()->text);
        }
        return out;
    }
    // Takes the number shown on the square, counted from 1, and runs its click handler directly.
    // at() throws if that square is not shown, so a wrong number fails instead of reading past the
    // end.
    void Press(int number) {
        panel->currentSquares.at(static_cast<std::size_t>(number) - 1)->GetComponent<engine::Button>()->onClick.Invoke();
    }
    // Makes the server's answer to a purchase: a whole player record with the given flags and
    // gold, plus the next scroll price. The flags must include the bought one, as the record
    // stands for the player after the purchase.
    static ScriptedBackend::Outcome Stored(std::vector<int> flags, double gold, double nextRelicCost = 10) {
        Json record = testsupport::PlayerJson();
        record["flags"] = flags;
        record["gold"] = gold;
        return ScriptedBackend::Reply(Wire({{"data", record}, {"nextRelicCost", nextRelicCost}}));
    }
    int Calls(const std::string& name) const {
        int n = 0;
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == name;
        return n;
    }

    RiraUpgradePanel* panel = nullptr;
};

TEST_F(RiraUpgradePanelTest, OwnedUpgradesAndTheNextTwoShowAndOwnedOnesAreMarked) {
    struct Case {
        std::vector<F> owned;
        std::vector<std::string> squares;
    };
    // Unowned upgrades are counted, not positions. With only the second owned, the next two
    // unowned are 1 and 3, so 1, 2 and 3 show; with three owned only one is left, so there are
    // four squares and no fifth.
    const Case cases[] = {
        {{}, {"1", "2"}},
        {{F::BOUGHT_MEDITATION_RUG}, {"1", "2", "3"}},
        {{F::BOUGHT_MEDITATION_RUG, F::BOUGHT_ACHIEVEMENTS, F::BOUGHT_METAFESTATION_ONE}, {"1", "2", "3", "4"}},
        {{F::BOUGHT_ACHIEVEMENTS}, {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.squares.size());
        player->flags = {c.owned.begin(), c.owned.end()};
        Open();
        EXPECT_EQ(Squares(), c.squares);
        EXPECT_EQ(engine::Time::timeScale(), 0) << "game time stands still while it is open";
        EXPECT_TRUE(player->IsPaused());
        for (std::size_t i = 0; i < panel->currentSquares.size(); ++i) {
            // The squares shown are the front part of the list, so square i belongs to upgrade i.
            const bool owned = player->HasFlag(RiraUpgradePanel::RIRA_UPGRADES[i].flag);
            const auto* number = panel->currentSquares[i]->transform().GetChild(0)->object().GetComponent<engine::Text>();
            // Compares two truth values, so an unmarked owned number fails just as a marked
            // unowned one does.
            EXPECT_EQ(number->color == SELECTED, owned) << i;
        }
        // Each case needs a fresh opening, since the squares are built from the flags at that
        // moment; closing also has to set game time and the player going again.
        panel->Close();
        RunFrames(1);
        EXPECT_EQ(engine::Time::timeScale(), 1);
        EXPECT_FALSE(player->IsPaused());
    }
}

TEST_F(RiraUpgradePanelTest, TheBuyTestAndTheSelectionTexts) {
    struct Case {
        const char* what;
        int number;
        std::vector<F> owned;
        int prestiges;
        double gold;
        bool canBuy;
        bool inOrderNotice;
        const char* requirement;
    };
    // The rows fail one condition at a time: gold at 99 of 100, the prior upgrade, then
    // meditations at 0 of 1. The fifth row meets its limits exactly, with 1 meditation and 200
    // gold, so equal is enough. Only a requirement of exactly 1 drops the plural ending; 0 keeps
    // it.
    const Case cases[] = {
        {"the first, affordable", 1, {}, 0, 1000, true, false, "REQUIRES 0 MEDITATIONs"},
        {"the first, too poor", 1, {}, 0, 99, false, false, "REQUIRES 0 MEDITATIONs"},
        {"the second, its prior not owned", 2, {}, 5, 1000, false, true, "REQUIRES 1 MEDITATION"},
        {"the second, too few meditations", 2, {F::BOUGHT_MEDITATION_RUG}, 0, 1000, false, false,
         "REQUIRES 1 MEDITATION"},
        {"the second, all met", 2, {F::BOUGHT_MEDITATION_RUG}, 1, 200, true, false, "REQUIRES 1 MEDITATION"},
        {"the third, its prior not owned", 3, {F::BOUGHT_MEDITATION_RUG}, 5, 1000, false, true,
         "REQUIRES 2 MEDITATIONs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->flags = {c.owned.begin(), c.owned.end()};
        player->prestiges = c.prestiges;
        player->gold = BigNumber(c.gold);
        Open();
        Press(c.number);
        EXPECT_EQ(panel->CanBuySelection(), c.canBuy);
        EXPECT_EQ(panel->purchaseInOrderText->activeSelf(), c.inOrderNotice);
        EXPECT_EQ(panel->selectionMeditationsRequired->text, c.requirement);
        EXPECT_EQ(panel->selectionName->text, "UPGRADE " + std::to_string(c.number));
        // The colour follows the whole buy test, not the gold alone: in the third row 1000 gold
        // covers the price of 200, yet the cost is shown as disabled.
        EXPECT_EQ(panel->selectionGoldCost->color,
                  (c.canBuy ? ItemList::ENABLED_TEXT_COLOR : ItemList::DISABLED_TEXT_COLOR).ToColor());
        EXPECT_TRUE(panel->buyButton->activeSelf());
        if (!c.canBuy) {
            // The button stays visible when the upgrade can't be bought, so BuySelection itself
            // has to refuse.
            panel->BuySelection();
            EXPECT_FALSE(panel->loading) << "nothing happens";
            EXPECT_EQ(Calls("AddFlag"), 0);
        }
        panel->Close();
        RunFrames(1);
    }
    // This flag is not in the fixture's list, yet it has its texts: the lookup is static and needs
    // neither a square nor a selection.
    EXPECT_EQ(RiraUpgradePanel::GetDescriptionAndRiraChatForFlag(F::BOUGHT_METAFESTATION_THREE),
              (std::pair<std::string, std::string>{"???", "What just happened?"}));
}

TEST_F(RiraUpgradePanelTest, PressingTheSelectedSquareUnselectsItAndOwnedOnesReadComplete) {
    player->flags = {F::BOUGHT_MEDITATION_RUG};
    Open();
    Press(1);
    EXPECT_EQ(panel->selectedNumber, 1);
    EXPECT_EQ(panel->buyButtonHiddenText->text, "UPGRADE COMPLETE");
    EXPECT_FALSE(panel->buyButton->activeSelf());
    EXPECT_EQ(panel->currentSquares[0]->GetComponent<engine::Image>()->color, SELECTED);
    // Choosing another square moves the selection in one press, and the old square must get its
    // plain colour back.
    Press(2);
    EXPECT_EQ(panel->selectedNumber, 2);
    EXPECT_EQ(panel->currentSquares[0]->GetComponent<engine::Image>()->color, SQUARE);
    Press(2);
    // -1 stands for no selection; the instructions then take the place of the selection panel.
    EXPECT_EQ(panel->selectedNumber, -1);
    EXPECT_FALSE(panel->selectionPanel->activeSelf());
    EXPECT_TRUE(panel->instructionsPanel->activeSelf());
}

TEST_F(RiraUpgradePanelTest, APurchaseTakesTheGoldWaitsAndAppliesItsEffect) {
    engine::Object* rugObject = Make("Rug");
    MeditationRug* rug = rugObject->AddComponent<MeditationRug>();
    RunFrames(1);
    ASSERT_FALSE(rugObject->activeSelf()) << "no rug before it is bought";
    // The rug has switched its object off but stays reachable through instance, which lets it be
    // shown later without a new one being made.
    ASSERT_EQ(MeditationRug::instance.get(), rug);

    // The answer is held back for a second so that the waiting state can be looked at. The 900 is
    // the 1000 gold less the price of 100, and 102 is the value sent for the rug's flag.
    backend->Answer("AddFlag", Stored({102}, 900).After(1));
    Open();
    Press(1);
    panel->BuySelection();
    EXPECT_TRUE(panel->loading);
    EXPECT_EQ(player->gold, BigNumber(900)) << "taken at once";
    EXPECT_EQ(panel->buyButtonHiddenText->text, "LOADING");
    // With no squares left during the wait, there is nothing to press.
    EXPECT_TRUE(panel->currentSquares.empty());
    // Both calls are made during the wait and must be ignored, or the answer would come back to a
    // closed panel or a different selection.
    panel->Close();
    panel->OnSelect(2, true);
    EXPECT_TRUE(panel->rootObject->activeSelf()) << "closing waits for the answer";
    EXPECT_EQ(panel->selectedNumber, 1) << "selection waits too";
    RunSeconds(1.5);
    EXPECT_FALSE(panel->loading);
    // Success closes the panel by itself; the earlier Close was dropped, not saved up.
    EXPECT_FALSE(panel->rootObject->activeSelf());
    EXPECT_TRUE(rugObject->activeSelf()) << "the rug appears at once";
    EXPECT_TRUE(player->HasFlag(F::BOUGHT_MEDITATION_RUG));
    EXPECT_EQ(Params(0).at("flag").get<int>(), 102);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(RiraUpgradePanelTest, AMetafestationPurchaseHandsTheNextScrollPriceToTheScrollsScreen) {
    for (const F flag : {F::BOUGHT_METAFESTATION_ONE, F::BOUGHT_METAFESTATION_TWO}) {
        SCOPED_TRACE(static_cast<int>(flag));
        // A single entry with no requirement and a low price makes either flag square 1 and
        // buyable, without owning the upgrades before it.
        RiraUpgradePanel::RIRA_UPGRADES = {{flag, 0, BigNumber(10)}};
        // Reset for each flag, or the 77 from the first pass would let the second one succeed
        // without doing anything.
        ScrollsScreen::overrideNextRelicCost = -1;
        backend->Answer("AddFlag", Stored({static_cast<int>(flag)}, 990, 77));
        // Cleared before opening, so that the upgrade on offer is not already owned.
        player->flags.clear();
        Open();
        Press(1);
        panel->BuySelection();
        RunFrames(3);
        EXPECT_DOUBLE_EQ(ScrollsScreen::overrideNextRelicCost, 77);
    }
}

TEST_F(RiraUpgradePanelTest, AFailedOrUnansweredPurchaseGivesTheGoldBackAndSelectsTheOfferAgain) {
    struct Case {
        const char* what;
        ScriptedBackend::Outcome outcome;
        double within;
        // How long the purchase still waits for its answer.
        double waits;
        // Calls in flight or queued before the purchase that no answer comes to: each holds the
        // purchase back by the client's own time limit.
        int callsAhead;
    };
    // The second row checks both sides of the limit: one second before it the purchase still
    // waits, and one second after it the gold is back. The two calls ahead make sure the limit
    // counts from the purchase, not from when its request gets its turn.
    const Case cases[] = {
        {"refused", ScriptedBackend::ScriptFailure("no"), 1, 0, 0},
        {"never answered, behind two calls that never are either", ScriptedBackend::NoAnswer(),
         RiraUpgradePanel::PURCHASE_TIME_LIMIT + 1, RiraUpgradePanel::PURCHASE_TIME_LIMIT - 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes the message of the case before, so the text checked below belongs to this one.
        alert->Close();
        player->flags.clear();
        player->gold = BigNumber(1000);
        // These go out before the purchase and are never answered, so the AddFlag call has to wait
        // behind them. Their callbacks are empty because their results don't matter.
        for (int i = 0; i < c.callsAhead; ++i) {
            backend->Answer("GetAchievementPoints", ScriptedBackend::NoAnswer());
            CloudHelper::GetAchievementPoints([](const auto&) {}, [] {});
        }
        backend->Answer("AddFlag", c.outcome);
        Open();
        Press(1);
        panel->BuySelection();
        ASSERT_TRUE(panel->loading);
        if (c.waits > 0) {
            RunSeconds(c.waits);
            EXPECT_TRUE(panel->loading) << "no answer yet: it still waits";
            EXPECT_LT(player->gold, BigNumber(1000)) << "the gold is still spent";
        }
        // Runs only the rest of the time: 1 second for the refusal, and 2 seconds for the
        // unanswered purchase, from one before the limit to one after.
        RunSeconds(c.within - c.waits);
        EXPECT_FALSE(panel->loading);
        EXPECT_EQ(player->gold, BigNumber(1000));
        EXPECT_EQ(player->gold, BigNumber(1000));
        EXPECT_TRUE(panel->rootObject->activeSelf()) << "the panel stays open";
        EXPECT_EQ(Squares(), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(panel->selectedNumber, 1);
        EXPECT_EQ(Shown(), RiraUpgradePanel::PURCHASE_FAILED);
        if (c.callsAhead > 0) {
            // One call timeout for each call ahead and one for the purchase's own request, three
            // in the second row. By then that request has failed too, long after the panel gave
            // up, and a second refund would show as more than 1000.
            RunSeconds(CloudHelper::CALL_TIMEOUT_SECONDS * (c.callsAhead + 1));
            EXPECT_EQ(player->gold, BigNumber(1000)) << "the purchase's own late failure gives nothing back twice";
        }
        panel->Close();
        RunFrames(1);
        RunSeconds(20);
    }
}

}  // namespace
