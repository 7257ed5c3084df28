// The stage gear shop against scripted replies: when an opening fetches, what the stock shows
// (covers, consumable squares, tomes, slot, collectible, the royal pair), purchases confirmed,
// refused and failed, the restock countdown and the premium restock's follow-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/RichText.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"
#include "fighters/Player.h"
#include "items/ItemPlaces.h"
#include "items/ShopList.h"
#include "items/ShopPlaces.h"
#include "kit/AlertMessage.h"
#include "progression/AchievementHelper.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;

// One piece of stock in the shape the server sends. The id carries the most weight: both sold
// items and newer stock are recognised by it.
Json Item(std::int64_t id, const char* quality = "Basic", double goldCost = 50, int tokens = 0) {
    return {{"id", id},          {"et", 57},           {"goldCost", goldCost}, {"colour", "200-200-200-255"},
            {"tier", 2},         {"basedOnEnemyGold", 10.0}, {"quality", quality}, {"royalAugmentLevel", 0},
            {"flatExp", 1.0},    {"flatGold", 2.0},    {"morvaneTokenCost", tokens}};
}

// This function shares its name with the Consumable type. A plain call finds the function, while
// Consumable::Type still finds the type, because a name before :: is looked up without regard to
// functions.
Json Consumable(const char* type, double cost, int quantity) {
    return {{"type", type}, {"goldCost", cost}, {"quantity", quantity}};
}

// A GetShop reply that tests can still edit after it is returned. A tome priced 0 is not offered,
// and there is no collectible entry unless a test adds one. The stage name carries markup so that
// its escaping can be checked. The stock lasts ten minutes by default.
Json Stock(Json items, Json consumables = Json::array(), int seconds = 600) {
    return Wire({{"stageName", "Market <b>Street</b>"},
                 {"nextRestockTime", 0},
                 {"items", std::move(items)},
                 {"soldIds", Json::array()},
                 {"consumables", std::move(consumables)},
                 {"nextEquipmentSlotUnlockCost", 0.0},
                 {"expBookCost", 0.0},
                 {"wisBookCost", 0.0},
                 {"secondsUntilRestock", seconds},
                 {"consumablePurchaseCounts", Json::object()}});
}

// Runs the shop screen against a scripted backend. The screen starts closed and opening it is what
// fetches, so a test scripts its GetShop reply first and then calls Open.
class ShopListTest : public testsupport::CloudTest {
protected:
    ShopListTest() {
        Make("Game")->AddComponent<Game>();
        auto* registry = Make("Prefabs")->AddComponent<Prefabs>();
        ItemPlaces::Fill(*registry);
        ShopPlaces::Fill(*registry);
        player = Make("Player")->AddComponent<Player>();
        achievements = Make("Achievements")->AddComponent<AchievementHelper>();
        alert = MakeAlert<AlertMessage>();
        auto* popup = Make("Popup")->AddComponent<ConfirmationPopup>();
        popup->messageBox = Make("Question", &popup->transform());
        popup->messageBox->SetActive(false);
        popup->message = Make("Text", &popup->messageBox->transform())->AddComponent<engine::Text>();
        engine::Object* ui = Make("UI");
        ui->AddComponent<engine::Canvas>();
        ui->AddComponent<engine::UIRect>()->size = {1280, 720};
        shop = ShopPlaces::BuildShopScreen(scene, ui);
        // The list sits two levels below the root of its screen. Open and Close switch that root,
        // so everything under it goes on and off with the list.
        screen = &shop->transform().parent()->parent()->object();
        screen->SetActive(false);
        RunFrames(1);
        player->gold = 1000;
    }

    void Open() {
        screen->SetActive(true);
        // Four frames give the scripted reply time to arrive and the squares to be laid out; tests
        // read them straight after this call.
        RunFrames(4);
    }
    void Close() {
        screen->SetActive(false);
        RunFrames(1);
    }
    // The comparison counts as 1 or 0 in the sum. The total runs from the start of the test, so a
    // test with several rounds has to take the difference.
    int ShopFetches() const {
        int n = 0;
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == "GetShop";
        return n;
    }
    // The grid's squares by name, front first.
    std::vector<std::string> SquareNames() const {
        std::vector<std::string> names;
        for (engine::Transform* child : shop->transform().children()) {
            if (!child->object().IsBeingDestroyed()) names.push_back(child->object().name());
        }
        return names;
    }
    // Null when no square has that name. The name is the one shown to the player, such as Magic
    // Bean, not the server's BEAN.
    engine::Image* Square(const std::string& name) const {
        engine::Transform* t = shop->transform().Find(name);
        return t ? t->object().GetComponent<engine::Image>() : nullptr;
    }
    void Tap(const std::string& name) {
        engine::Image* square = Square(name);
        ASSERT_NE(square, nullptr) << name;
        square->GetComponent<engine::Button>()->Click();
    }
    // Needs the box open and the exact text, so a message left in a closed box does not count.
    bool AlertShows(const std::string& text) const { return alert->msgBox->activeSelf() && alert->message->text == text; }

    Player* player = nullptr;
    AchievementHelper* achievements = nullptr;
    AlertMessage* alert = nullptr;
    ShopList* shop = nullptr;
    engine::Object* screen = nullptr;
};

// Opens the shop four times on a stock that lasts 120 seconds. After 60 seconds the stock is shown
// again, after another 61 it has run out and is fetched, and the last opening fetches early
// because it was asked to.
TEST_F(ShopListTest, AnOpeningBeforeTheRestockTimeShowsTheSameStockAndOneAfterItFetches) {
    Json first = Stock(Json::array({Item(7), Item(8)}), Json::array(), 120);
    // Item 8 is sold before the shop first opens, so its cover comes from the reply and not from a
    // purchase made here.
    first["soldIds"] = Json::array({8});
    backend->Answer("GetShop", ScriptedBackend::Reply(first));
    Open();
    ASSERT_EQ(ShopFetches(), 1);
    EXPECT_EQ(shop->stageText->text, "GEAR FOR " + engine::RichText::Escape("Market <b>Street</b>"))
        << "the server's name cannot open markup";
    ASSERT_EQ(shop->squares.size(), 2u);
    EXPECT_FALSE(ShopList::IsCoveredSoldOut(*shop->squares[0]));
    EXPECT_TRUE(ShopList::IsCoveredSoldOut(*shop->squares[1]));

    Close();
    RunSeconds(60);
    Open();
    EXPECT_EQ(ShopFetches(), 1) << "reused before the restock time";
    ASSERT_EQ(shop->squares.size(), 2u);
    EXPECT_TRUE(ShopList::IsCoveredSoldOut(*shop->squares[1])) << "covers as they were";

    Close();
    backend->Answer("GetShop", ScriptedBackend::Reply(Stock(Json::array({Item(9)}))));
    RunSeconds(61);
    Open();
    EXPECT_EQ(ShopFetches(), 2) << "fetched once the stock has expired";
    ASSERT_EQ(shop->squares.size(), 1u);
    EXPECT_EQ(shop->equipment[0]->data.id, 9);

    Close();
    // Static, so it works while the screen is closed. It overrides the time the second stock still
    // has left.
    ShopList::RefreshShopOnNextOpen();
    Open();
    EXPECT_EQ(ShopFetches(), 3) << "asked to refresh";
}

TEST_F(ShopListTest, TheStockShowsOnlyOfferedGoodsInTheirOrderWithTheirCovers) {
    // Beside two pieces of gear stand a kind the player already holds, one with none left, one
    // listed twice at different prices, and one that gets no square.
    Json stock = Stock(Json::array({Item(1), Item(2, "Royal")}),
                       Json::array({Consumable("EXP_PILLS", 80, 5), Consumable("BEAN", 20, 0),
                                    Consumable("STAMINA_PILLS", 60, 5), Consumable("STAMINA_PILLS", 65, 3),
                                    Consumable("NEURO_PILLS", 99, 5)}));
    stock["expBookCost"] = 300.0;
    stock["wisBookCost"] = 0.0;
    stock["nextEquipmentSlotUnlockCost"] = 700.0;
    stock["collectible"] = {{"id", 104}, {"index", 2}, {"goldCost", 500.0}};
    backend->Answer("GetShop", ScriptedBackend::Reply(stock));
    // Holding one is enough to cover the square, though the server still offers 5.
    player->consumables.push_back({Consumable::Type::EXP_PILLS, 1, 0});
    // The title names the next volume to buy, so 0 bought gives Vol. 1.
    player->expBooksBought = 0;
    Open();

    const std::vector<std::string> names = SquareNames();
    // Six other goods and two pieces of gear. The gear stands last, so the first six names show
    // the order of the rest.
    ASSERT_EQ(names.size(), 8u);
    const std::vector<std::string> front(names.begin(), names.begin() + 6);
    EXPECT_EQ(front, (std::vector<std::string>{"Collectible", "Fashion Sense", "Tome of Experience\r\nVol. 1",
                                               "Magic Bean", "Stamina Pills", "Erble Supplement"}))
        << "no wisdom tome at price 0, no soul orb or neuro pills square";
    const struct {
        const char* name;
        bool covered;
        const char* price;
    } cases[] = {
        {"Erble Supplement", true, "80"},  // one held already
        {"Magic Bean", true, "20"},        // none left to sell
        {"Stamina Pills", false, "65"},    // the later entry of a kind counts
        {"Collectible", false, "500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Image* square = Square(c.name);
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(ShopList::IsCoveredSoldOut(*square), c.covered);
        EXPECT_EQ(square->transform().Find("Price")->object().GetComponent<engine::Text>()->text, c.price);
    }
    EXPECT_FALSE(achievements->waitingToSend.contains(Player::Achievement::TWO_ROYALS)) << "one royal item is not two";
}

// A second click on the selected square unselects it, so the naked toggle must redress the preview
// without acting as such a click. The second item is chosen so that a jump back to the first would
// show.
TEST_F(ShopListTest, NakedKeepsTheSelectionAndItsBuyButton) {
    backend->Answer("GetShop", ScriptedBackend::Reply(Stock(Json::array({Item(7), Item(8)}))));
    Open();
    ASSERT_EQ(shop->squares.size(), 2u);
    shop->squares[1]->GetComponent<engine::Button>()->Click();
    ASSERT_TRUE(shop->goldBuyButton->object().activeSelf());
    engine::Transform* naked = shop->selectionSection->transform().Find("Btn_Naked");
    ASSERT_NE(naked, nullptr);

    for (const char* label : {"NAKED", "GEARED"}) {
        naked->object().GetComponent<engine::Button>()->Click();
        EXPECT_EQ(shop->nakedLabel->text, label);
        EXPECT_EQ(shop->selectedSquare.get(), shop->squares[1].get()) << label;
        EXPECT_EQ(shop->itemName->text, shop->equipment[1]->metadata.name) << label;
        EXPECT_TRUE(shop->goldBuyButton->object().activeSelf()) << label;
        // Stops the test before back() is called on an empty list, which would be undefined.
        ASSERT_FALSE(shop->paperdoll->equipped.empty()) << label;
        EXPECT_EQ(shop->paperdoll->equipped.back()->data.id, 8) << "the preview still wears the selection";
    }
}

TEST_F(ShopListTest, TwoRoyalItemsGrantTheirFeat) {
    // Opening is enough: the feat is queued when a stock with two royal pieces is shown, with
    // nothing bought.
    backend->Answer("GetShop", ScriptedBackend::Reply(Stock(Json::array({Item(1, "Royal"), Item(2, "Royal")}))));
    Open();
    EXPECT_TRUE(achievements->waitingToSend.contains(Player::Achievement::TWO_ROYALS));
}

// The sale looks done before the server answers: the gold is taken, the square is covered and
// loading is on. A confirmation and a refusal both carry player data, and the gold is set from it.
// A failure or a time-out gives the price back. The cover stays only after a confirmation.
TEST_F(ShopListTest, APurchaseTakesTheGoldAtOnceAndTheReplyConfirmsRefusesOrFails) {
    const Json ok = Wire({{"success", true}, {"playerData", testsupport::PlayerJson()}});
    const Json refused = Wire({{"success", false}, {"playerData", testsupport::PlayerJson()}});
    const struct {
        const char* name;
        ScriptedBackend::Outcome outcome;
        bool coveredAfter;
        const char* alert;
    } cases[] = {
        {"confirmed", ScriptedBackend::Reply(ok), true, nullptr},
        {"refused", ScriptedBackend::Reply(refused), false, "Purchase failed due to gold being out of sync with server."},
        {"failed", ScriptedBackend::ScriptFailure("boom"), false,
         "Error processing purchase. Please check your Internet connection and if issue persists, restart game. If "
         "issue still persists, let me know in #bug-reports in Discord."},
        // A time-out is a failure like any other: refunded and offered again.
        {"timed out", ScriptedBackend::NoAnswer(), false,
         "Error processing purchase. Please check your Internet connection and if issue persists, restart game. If "
         "issue still persists, let me know in #bug-reports in Discord."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->Answer("GetShop", ScriptedBackend::Reply(Stock(Json::array({Item(5, "Basic", 100)}))));
        // The stock of the round before could still be within its 600 seconds and be shown again
        // with its cover, so a fresh one is asked for.
        ShopList::RefreshShopOnNextOpen();
        Open();
        // Set anew in each round, as the one before leaves 5000 or 100. Equal to the price, so a
        // check demanding more than the price would fail here.
        player->gold = 100;  // exactly the price
        backend->Answer("BuyItemFromShop", c.outcome);
        shop->OnClickSquare(shop->squares.at(0).get());
        ASSERT_TRUE(shop->goldBuyButton->object().activeSelf());
        shop->BuySelectedItemWithGold();
        // Read before a frame has run, so the reply has not been handled yet: 100 - 100 = 0.
        EXPECT_EQ(static_cast<double>(player->gold), 0) << "taken at once";
        EXPECT_TRUE(ShopList::IsCoveredSoldOut(*shop->squares[0]));
        EXPECT_TRUE(shop->IsLoading());
        // Long enough for the slowest case: the unanswered call fails when its time is up, and the
        // extra second lets that failure be handled.
        RunSeconds(CloudHelper::CALL_TIMEOUT_SECONDS + 1);
        EXPECT_FALSE(shop->IsLoading());
        EXPECT_EQ(ShopList::IsCoveredSoldOut(*shop->squares[0]), c.coveredAfter);
        if (c.alert) {
            EXPECT_TRUE(AlertShows(c.alert)) << alert->message->text;
            // An open alert holds the game clock, so it has to go before the next round waits for
            // its reply.
            alert->Close();
        }
        if (std::string(c.name) == "failed" || std::string(c.name) == "timed out") {
            EXPECT_EQ(static_cast<double>(player->gold), 100) << "given back";
        } else {
            EXPECT_EQ(static_cast<double>(player->gold), 5000) << "the server's gold";
        }
        Close();
    }
}

TEST_F(ShopListTest, TooLittleGoldDimsTheButtonAndBuysNothing) {
    backend->Answer("GetShop", ScriptedBackend::Reply(Stock(Json::array({Item(5, "Basic", 100)}))));
    Open();
    // One hundredth below the price, so rounding the gold before comparing would let the sale
    // through.
    player->gold = 99.99;
    shop->OnClickSquare(shop->squares.at(0).get());
    EXPECT_EQ(shop->goldBuyButton->GetComponent<engine::Text>()->color, ItemList::DISABLED_TEXT_COLOR.ToColor());
    // Called directly, past the dimmed button, so the purchase itself has to refuse.
    shop->BuySelectedItemWithGold();
    RunFrames(3);
    EXPECT_FALSE(ShopList::IsCoveredSoldOut(*shop->squares[0]));
    EXPECT_EQ(static_cast<double>(player->gold), 99.99);
    for (const auto& call : backend->functionCalls()) EXPECT_NE(call.request.functionName, "BuyItemFromShop");
}

// Fractions are cut, not rounded: 125.7 becomes 125 seconds, which is 2:05, and 59.9 stays 0:59.
// Minutes get no padding, and a time already past reads 0:00.
TEST_F(ShopListTest, TheCountdownReadsMinutesAndTwoDigitSeconds) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{125.7, "2:05"}, {59.9, "0:59"}, {600, "10:00"}, {0, "0:00"}, {-3, "0:00"}};
    for (const auto& c : cases) EXPECT_EQ(ShopList::FormatCountdown(c.seconds), c.text) << c.seconds;
}

TEST_F(ShopListTest, AnExpiredCountdownFetchesOnceWhileOpen) {
    backend->Answer("GetShop", ScriptedBackend::Reply(Stock(Json::array({Item(1)}), Json::array(), 2)));
    Open();
    // Opening has used a few frames of the 2 seconds, so slightly less is left and cutting the
    // fraction gives 0:01.
    EXPECT_EQ(shop->restockTimerText->text, "NEXT RESTOCK IN 0:01");
    // Past the end of the first stock but short of another 2 seconds after it, so one more fetch
    // is right. Fetching on each frame after zero would push the count far higher.
    RunSeconds(2.5);
    EXPECT_EQ(ShopFetches(), 2);
}

// The waits before retries are 0.5, 1 and 2 seconds. The clock moves a little past a wait at a
// time, so 0.6 holds the first retry and the next 1.1 the second.
TEST_F(ShopListTest, FetchErrorsBackOffAndSaySo) {
    backend->Answer("GetShop", ScriptedBackend::ScriptFailure("down"));
    Open();
    RunSeconds(0.6);
    EXPECT_EQ(ShopFetches(), 2) << "the first retry after half a second";
    RunSeconds(1.1);
    EXPECT_EQ(ShopFetches(), 3) << "then after a second";
    EXPECT_TRUE(AlertShows(ShopList::FETCH_FAILED_MESSAGE));
    alert->Close();  // the message holds the game clock, and the retries with it
    // Short of the 2 second wait. The further second below makes 2.5 and lets the fourth fetch
    // through, by then with a good reply scripted.
    RunSeconds(1.5);
    EXPECT_EQ(ShopFetches(), 3) << "the next waits two seconds";
    backend->Answer("GetShop", ScriptedBackend::Reply(Stock(Json::array({Item(4)}))));
    RunSeconds(1);
    EXPECT_EQ(ShopFetches(), 4);
    EXPECT_EQ(shop->failedFetches, 0);
    EXPECT_EQ(shop->squares.size(), 1u);
}

// Restocks: the follow-up fetches until an item id above the old stock's shows, at most 5 times.
TEST_F(ShopListTest, ARestockCountsAsDoneOnceANewerItemShows) {
    // The old stock's id is 10. A reply with 20 ends the follow-up at once. Two replies of 10 are
    // still the old stock, and 21 beside 3 ends it at the third, since one higher id is enough.
    // Ids 3 to 8 never pass 10, so it gives up after five and the sixth reply is not fetched.
    const struct {
        const char* name;
        std::vector<std::vector<std::int64_t>> replies;  // stock ids per fetch after the restock
        int fetches;
    } cases[] = {
        {"at once", {{20}}, 1},
        {"on the third", {{10}, {10}, {21, 3}}, 3},
        {"never (smaller ids)", {{3}, {4}, {5}, {6}, {7}, {8}}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops replies an earlier round left unused, so that this opening gets the stock with id
        // 10.
        backend->ForgetAnswers("GetShop");
        backend->Answer("GetShop", ScriptedBackend::Reply(Stock(Json::array({Item(10)}))));
        ShopList::RefreshShopOnNextOpen();
        Open();
        // The offer is put in place by hand at 10 tokens. Holding exactly 10 must enable the
        // button.
        shop->restockShopItem = CloudHelper::IAPItem{{"restock_shop", "Shop restock", {{"MT", 10}}, "", ""}, 10};
        player->morvaneTokens = 10;  // exactly the price
        ASSERT_TRUE(shop->IsRestockEnabled());
        // Queued before the click, one reply for each follow-up fetch, in the order the case lists
        // them.
        for (const auto& ids : c.replies) {
            Json items = Json::array();
            for (std::int64_t id : ids) items.push_back(Item(id));
            backend->Answer("GetShop", ScriptedBackend::Reply(Stock(items)));
        }
        // Fetches add up over the rounds and this round's opening made one too, so only the
        // difference belongs to the restock.
        const int before = ShopFetches();
        const std::size_t restocksBefore = achievements->shopRestockTimes.size();
        // The click only asks the question; the restock waits for Yes.
        shop->OnRestockButtonClick();
        ASSERT_TRUE(ConfirmationPopup::instance->IsOpen());
        EXPECT_EQ(ConfirmationPopup::instance->message->text, "Do you want to restock the shop?");
        ConfirmationPopup::instance->YesClicked();
        EXPECT_EQ(achievements->shopRestockTimes.size(), restocksBefore + 1);
        // Leaves room for all five follow-ups, so the count read next is final and not caught
        // halfway.
        RunSeconds(12);
        EXPECT_EQ(ShopFetches() - before, c.fetches);
        Close();
    }
}

}  // namespace
