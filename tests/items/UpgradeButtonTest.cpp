// The upgrade button in the inventory: its price and enabling, a piece offered before the catalog
// comes, the purchase with its tag, the syncs that look for the upgrade, and the inventory's
// clicks while one is under way.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "tests/items/InventoryListFixture.h"

namespace {

using Quality = Equipment::Quality;
using testsupport::ScriptedBackend;

class UpgradeButtonTest : public testsupport::InventoryListTest {
protected:
    // An id names the quality that the upgrade leads to, so a BASIC piece pays the 20 of
    // upgrade_military and an ELITE one the 80 of upgrade_royal. A ROYAL piece stays royal and
    // buys augment levels at 1200 each.
    static ScriptedBackend::Outcome Catalog() {
        return ScriptedBackend::Succeeds(platform::CatalogResult{{
            {"upgrade_military", "", {{"MT", 20}}, "", ""},
            {"upgrade_elite", "", {{"MT", 40}}, "", ""},
            {"upgrade_royal", "", {{"MT", 80}}, "", ""},
            {"upgrade_augment", "", {{"MT", 1200}}, "", ""},
        }});
    }
    // The reply to GetUserInventory, holding the token balance the server reports.
    static ScriptedBackend::Outcome Balance(int mt) {
        platform::UserInventoryResult inventory;
        inventory.virtualCurrency["MT"] = mt;
        return ScriptedBackend::Succeeds(inventory);
    }
    // Puts a piece into the player's inventory and returns it. Tests that use the same id again in
    // a loop must take the piece out of the inventory and destroy it first.
    Equipment* OwnOf(std::int64_t id, Quality quality, int augment = 0) {
        Equipment::Data data = Item(id);
        data.quality = quality;
        data.royalAugmentLevel = augment;
        return Own(data);
    }
    UpgradeButton& Button() { return *list->upgrader; }
    // Opens the screen and lets the catalog come.
    void OpenLoaded() {
        // The answer is scripted before Open(), because opening the screen is what asks for the
        // catalog.
        backend->AnswerOperation("GetCatalogItems", Catalog());
        Open();
        RunFrames(3);
        // A failed ASSERT in a helper leaves the helper, not the test, so the test body goes on
        // with a button that is not loaded. The same holds for PressAndConfirm().
        ASSERT_TRUE(Button().loaded);
    }
    std::size_t Purchases() { return backend->operationRequests("PurchaseItem").size(); }
    // Presses the button and answers the dialog yes.
    void PressAndConfirm() {
        Button().OnButtonClick();
        ASSERT_TRUE(question->IsOpen());
        question->YesClicked();
    }
    // One scripted reply for each record, in order: the first sync gets the first record, the
    // second sync the second.
    void AnswerSyncs(const std::vector<platform::Json>& records) {
        for (const platform::Json& record : records) {
            backend->Answer("SynchroniseInventory", ScriptedBackend::Reply(SyncReply({record}, {})));
        }
    }
};

// The price is an inclusive limit: 20 tokens buy a price of 20, 19 do not. Augment 9 may still
// rise to 10, but at 10 the button stays off however many tokens there are, while the price is
// still shown.
TEST_F(UpgradeButtonTest, TheButtonIsEnabledFromExactlyThePriceAndNeverAtAugmentTen) {
    const struct {
        Quality quality;
        int augment, tokens;
        const char* price;
        bool enabled;
    } cases[] = {
        {Quality::BASIC, 0, 20, "20", true},
        {Quality::BASIC, 0, 19, "20", false},
        {Quality::MILITARY, 0, 40, "40", true},
        {Quality::ELITE, 0, 79, "80", false},
        {Quality::ROYAL, 4, 1200, "1,200", true},
        {Quality::ROYAL, 9, 5000, "1,200", true},
        {Quality::ROYAL, 10, 5000, "1,200", false},
    };
    OpenLoaded();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Equipment::QualityName(c.quality)) + " " + std::to_string(c.augment) + " with " +
                     std::to_string(c.tokens));
        Equipment* piece = OwnOf(50, c.quality, c.augment);
        player->morvaneTokens = c.tokens;
        // The list has to be rebuilt after the piece was added, so that Select() finds a square
        // for it and the button sees the new token count.
        list->Repopulate();
        Select(50);
        EXPECT_EQ(Button().costLabel->text, c.price);
        EXPECT_EQ(Button().enabled, c.enabled);
        EXPECT_EQ(Button().upgradeLabel->color,
                  (c.enabled ? ItemList::ENABLED_TEXT_COLOR : ItemList::DISABLED_TEXT_COLOR).ToColor());
        // When enabled, the price goes back to the label's own starting colour and not to
        // ENABLED_TEXT_COLOR, which is for the upgrade text.
        EXPECT_EQ(Button().costLabel->color, c.enabled ? Button().originalCostColor
                                                       : ItemList::DISABLED_TEXT_COLOR.ToColor());
        Button().OnButtonClick();
        EXPECT_EQ(question->IsOpen(), c.enabled) << "a greyed button does nothing";
        // Answering no closes the dialog for the next case and must not buy anything, hence the
        // zero purchases below.
        if (question->IsOpen()) question->NoClicked();
        EXPECT_EQ(Purchases(), 0u);
        // The reference leaves the inventory before the object is destroyed, so the list never
        // holds a destroyed piece, and id 50 is free for the next case.
        std::erase_if(player->inventory, [piece](const engine::Ref<Equipment>& r) { return r.get() == piece; });
        scene.Destroy(&piece->object());
    }
}

TEST_F(UpgradeButtonTest, APieceSelectedBeforeTheCatalogComesGetsItsPriceWhenItComes) {
    // The catalog comes one second after it is asked for, so the selection below happens before it
    // and the 1.5 second wait passes it.
    backend->AnswerOperation("GetCatalogItems", Catalog().After(1));
    OwnOf(50, Quality::MILITARY);
    player->morvaneTokens = 100;
    Open();
    Select(50);
    EXPECT_FALSE(Button().loaded);
    EXPECT_EQ(Button().costLabel->text, "");
    Button().OnButtonClick();
    EXPECT_FALSE(question->IsOpen()) << "presses do nothing before the catalog";
    RunSeconds(1.5);
    EXPECT_TRUE(Button().loaded);
    // Nothing was selected again in between: the arriving catalog itself must refresh the button
    // for the piece already chosen.
    EXPECT_EQ(Button().costLabel->text, "40");
    EXPECT_TRUE(Button().enabled);
}

TEST_F(UpgradeButtonTest, AFailedCatalogIsSaidAndAskedAgainAtTheNextOpening) {
    // The failure leaves the button unloaded and opens the alert. Only closing and opening the
    // screen again leads to another request.
    backend->AnswerOperation("GetCatalogItems", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    OwnOf(50, Quality::MILITARY);
    player->morvaneTokens = 100;
    Open();
    RunFrames(3);
    EXPECT_FALSE(Button().loaded);
    ASSERT_TRUE(alert->IsOpen());
    EXPECT_EQ(alert->message->text, UpgradeButton::CATALOG_FAILED_MESSAGE);
    alert->Close();
    Close();

    backend->AnswerOperation("GetCatalogItems", Catalog());
    Open();
    RunFrames(3);
    // One request for each of the two openings: the failed one was not repeated while the screen
    // stayed open.
    EXPECT_EQ(backend->operationRequests("GetCatalogItems").size(), 2u);
    ASSERT_TRUE(Button().loaded);
    Select(50);
    EXPECT_EQ(Button().costLabel->text, "40");
    EXPECT_TRUE(Button().enabled);

    // Once it has come, later openings use it.
    Close();
    Open();
    EXPECT_EQ(backend->operationRequests("GetCatalogItems").size(), 2u);
}

// One purchase and what the syncs after it report. The starting quality and augment decide which
// item is bought and what the upgraded record looks like.
struct UpgradeCase {
    const char* name;
    Quality quality;
    int augment;
    const char* itemId;
    int unchangedSyncs;  // syncs that still show the old record before the new one
    // Whether the new record comes within the four syncs that the button makes at most.
    bool seen;
    // True just for the step up from BASIC, which earns BASIC_UPGRADE.
    bool achievement;
};

// After the purchase the button syncs until the piece's record has changed, at most four times.
// With one unchanged record it takes two syncs, with three it takes four, and with four it gives
// up, logs a warning and leaves the piece as it was.
TEST_F(UpgradeButtonTest, TheUpgradeIsLookedForInUpToFourSyncsAfterTheTaggedPurchase) {
    const UpgradeCase cases[] = {
        {"basic seen at once", Quality::BASIC, 0, "upgrade_military", 0, true, true},
        {"military seen at the fourth sync", Quality::MILITARY, 0, "upgrade_elite", 3, true, false},
        {"an augment seen when the level rises", Quality::ROYAL, 4, "upgrade_augment", 1, true, false},
        {"never seen", Quality::ELITE, 0, "upgrade_royal", 4, false, false},
    };
    OpenLoaded();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        earned.clear();
        // Drops replies left from the case before, so that the first sync of this case gets this
        // case's first record.
        backend->ForgetAnswers("SynchroniseInventory");
        Equipment* piece = OwnOf(60, c.quality, c.augment);
        player->morvaneTokens = 5000;
        backend->AnswerOperation("PurchaseItem", ScriptedBackend::Succeeds(platform::PurchaseItemResult{{c.itemId}}));
        backend->AnswerOperation("GetUserInventory", Balance(4000));
        const std::string quality = Equipment::QualityName(c.quality);
        // Below ROYAL the next quality is the next enumerator, which relies on the order BASIC,
        // MILITARY, ELITE, ROYAL without gaps. ROYAL stays as it is and rises in augment instead.
        const Quality next = c.quality == Quality::ROYAL ? Quality::ROYAL : static_cast<Quality>(static_cast<int>(c.quality) + 1);
        // The old record, repeated once for each unchanged sync. The upgraded one follows; in the
        // never-seen case it is the fifth reply and is not fetched.
        std::vector<platform::Json> replies(static_cast<std::size_t>(c.unchangedSyncs), ItemJson(60, quality.c_str(), c.augment));
        replies.push_back(ItemJson(60, Equipment::QualityName(next).c_str(), c.quality == Quality::ROYAL ? c.augment + 1 : 0));
        AnswerSyncs(replies);
        list->Repopulate();
        Select(60);
        // Requests add up over the cases, so the counts are compared with those taken just before
        // the press.
        const std::size_t syncsBefore = CallsOf("SynchroniseInventory").size();
        const std::size_t purchasesBefore = Purchases();
        PressAndConfirm();
        EXPECT_TRUE(Button().IsCurrentlyUpgrading());
        EXPECT_EQ(Button().upgradeLabel->color, ItemList::DISABLED_TEXT_COLOR.ToColor());
        RunSeconds(8);

        ASSERT_EQ(Purchases(), purchasesBefore + 1);
        // The recorded request is type-erased, and the cast throws if it holds another type.
        // Calling back() is fine here because the ASSERT above has proved that there is a
        // purchase.
        const auto request = std::any_cast<platform::PurchaseItemRequest>(backend->operationRequests("PurchaseItem").back());
        EXPECT_EQ(request.itemId, c.itemId);
        EXPECT_EQ(request.catalogVersion, "Unlisted");
        // The tag carries the piece's id as text. The item id alone would not tell which piece is
        // to be upgraded.
        EXPECT_EQ(request.customTags, (std::map<std::string, std::string>{{"UpgradeEquipmentId", "60"}}));
        const std::size_t syncs = CallsOf("SynchroniseInventory").size() - syncsBefore;
        EXPECT_EQ(syncs, static_cast<std::size_t>(std::min(c.unchangedSyncs + 1, 4)));
        EXPECT_FALSE(Button().IsCurrentlyUpgrading());
        EXPECT_EQ(piece->data.quality, c.seen ? next : c.quality);
        // Compares the whole list, so a case that expects the feat also fails if another one was
        // earned beside it.
        EXPECT_EQ(earned == std::vector<Achievement>{Achievement::BASIC_UPGRADE}, c.achievement);
        // The loop does not clear the log, so the never-seen case has to stay last: its warning
        // would still be found in a case after it.
        EXPECT_EQ(log.Contains(engine::LogLevel::WARNING, "Out of retries waiting for gear upgrade"), !c.seen);
        // The inventory offers the piece again: selected, with its square re-tinted.
        EXPECT_EQ(list->selectedSquare.get(), SquareOf(60));
        std::erase_if(player->inventory, [piece](const engine::Ref<Equipment>& r) { return r.get() == piece; });
        scene.Destroy(&piece->object());
    }
}

// A sale waits in soldItemIds until a sync carries it. The sync that looks for the upgrade takes
// it along and empties the list, so closing the screen has nothing to send.
TEST_F(UpgradeButtonTest, TheChecksSyncSendsTheSalesOfThisOpeningAndTheClosingSyncDoesNotSendThemAgain) {
    OwnOf(60, Quality::BASIC);
    OwnOf(70, Quality::BASIC);
    player->morvaneTokens = 100;
    backend->AnswerOperation("PurchaseItem", ScriptedBackend::Succeeds(platform::PurchaseItemResult{{"upgrade_military"}}));
    // The server's record once it has heard of the sale: the sold piece is gone.
    AnswerSyncs({ItemJson(60, "Military")});
    OpenLoaded();
    Select(70);
    list->SellItem(*Piece(70), true);
    // Selling has only noted the id so far; the single sync counted further down is the one made
    // after the purchase.
    ASSERT_EQ(list->soldItemIds, (std::vector<std::int64_t>{70}));
    Select(60);
    PressAndConfirm();
    RunSeconds(3);

    const auto syncs = CallsOf("SynchroniseInventory");
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(syncs[0]->at("soldIds"), platform::Json::array({70})) << "the sale goes with the check";
    EXPECT_FALSE(Button().IsCurrentlyUpgrading());
    EXPECT_EQ(InventoryIds(), (std::vector<std::int64_t>{60}));
    EXPECT_TRUE(list->soldItemIds.empty());

    Close();
    EXPECT_EQ(CallsOf("SynchroniseInventory").size(), 1u) << "nothing left for the closing sync to tell";
}

TEST_F(UpgradeButtonTest, WhileUpgradingClicksOnOtherSquaresDoNothing) {
    OwnOf(60, Quality::BASIC);
    OwnOf(61, Quality::BASIC);
    player->morvaneTokens = 100;
    backend->AnswerOperation("PurchaseItem", ScriptedBackend::Succeeds(platform::PurchaseItemResult{{"upgrade_military"}}));
    // A reply held back for 30 seconds keeps the upgrade under way during the clicks below, which
    // come a few frames after the press.
    backend->Answer("SynchroniseInventory",
                    ScriptedBackend::Reply(SyncReply({ItemJson(60, "Military"), ItemJson(61, "Basic")}, {})).After(30));
    OpenLoaded();
    Select(60);
    PressAndConfirm();
    RunFrames(5);
    ASSERT_TRUE(Button().IsCurrentlyUpgrading());
    Select(61);
    EXPECT_EQ(list->selectedSquare.get(), SquareOf(60));
    // A click on the selected square would otherwise clear the selection.
    Select(60);
    EXPECT_EQ(list->selectedSquare.get(), SquareOf(60)) << "not even a clearing click";
    Button().OnButtonClick();
    EXPECT_FALSE(question->IsOpen()) << "no second purchase while one is under way";
}

TEST_F(UpgradeButtonTest, ASyncThatFailsAfterItsRetriesEndsTheUpgradeSoClicksWorkAgain) {
    OwnOf(60, Quality::BASIC);
    OwnOf(61, Quality::BASIC);
    player->morvaneTokens = 100;
    backend->AnswerOperation("PurchaseItem", ScriptedBackend::Succeeds(platform::PurchaseItemResult{{"upgrade_military"}}));
    backend->Answer("SynchroniseInventory", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    OpenLoaded();
    Select(60);
    PressAndConfirm();
    RunSeconds(6);
    // One call and three retries belong to a single sync. Its final failure ends the search for
    // the upgrade: a further check would have shown up here as more than four calls.
    EXPECT_EQ(CallsOf("SynchroniseInventory").size(), 4u) << "the sync's own three retries";
    EXPECT_EQ(alert->message->text, "Unable to synchronise inventory. Please check your Internet connectivity.");
    EXPECT_FALSE(Button().IsCurrentlyUpgrading());
    Select(61);
    EXPECT_EQ(list->selectedSquare.get(), SquareOf(61));
}

TEST_F(UpgradeButtonTest, AFailedPurchaseEndsTheUpgradeAndSendsNoSync) {
    OwnOf(60, Quality::BASIC);
    player->morvaneTokens = 100;
    backend->AnswerOperation("PurchaseItem", ScriptedBackend::HttpFailure(400, "Bad Request", "no",
                                                                          platform::BackendError::Code::INSUFFICIENT_FUNDS));
    // The balance the server reports once the purchase was refused, still the full 100.
    backend->AnswerOperation("GetUserInventory", Balance(100));
    OpenLoaded();
    Select(60);
    PressAndConfirm();
    RunSeconds(4);
    EXPECT_FALSE(Button().IsCurrentlyUpgrading());
    // Nothing was bought, so there is no upgraded record to look for.
    EXPECT_TRUE(CallsOf("SynchroniseInventory").empty());
    EXPECT_EQ(player->morvaneTokens, 100) << "the price came back";
    EXPECT_EQ(list->selectedSquare.get(), SquareOf(60));
}

}  // namespace
