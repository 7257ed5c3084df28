// The premium store: its order (steady, unreadable sort orders last), which items it lists and
// covers, what a purchase gives on the device, the affordable edge, and the stopped clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/RichText.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "fighters/Player.h"
#include "items/IAPStore.h"
#include "items/ItemPlaces.h"
#include "items/ShopPlaces.h"
#include "kit/AlertMessage.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "tests/support/CloudFixture.h"

namespace {

using testsupport::ScriptedBackend;

// Builds a catalogue entry as the server would send it. With priced set to false the price map
// stays empty, which is how a test makes an item that the store must leave out.
platform::CatalogItem Item(std::string id, std::string customData, std::uint32_t price = 10, bool priced = true) {
    platform::CatalogItem item;
    item.itemId = std::move(id);
    // Reads item.itemId because id has already been moved from. The markup in the name is there
    // for the test that checks its escaping.
    item.displayName = "Name <i>" + item.itemId + "</i>";
    item.customData = std::move(customData);
    item.description = "About " + item.itemId;
    if (priced) item.virtualCurrencyPrices["MT"] = price;
    return item;
}

std::vector<std::string> Ids(const std::vector<platform::CatalogItem>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item.itemId);
    return ids;
}

// Tests script a catalogue answer, open the screen and then read the result from the store's
// squares. The store is built once and left closed, so each test decides the player's state and
// the answers before the first request goes out.
class IAPStoreTest : public testsupport::CloudTest {
protected:
    IAPStoreTest() {
        Make("Game")->AddComponent<Game>();
        auto* registry = Make("Prefabs")->AddComponent<Prefabs>();
        ItemPlaces::Fill(*registry);
        ShopPlaces::Fill(*registry);
        player = Make("Player")->AddComponent<Player>();
        engine::Object* ui = Make("UI");
        ui->AddComponent<engine::Canvas>();
        ui->AddComponent<engine::UIRect>()->size = {1280, 720};
        store = ShopPlaces::BuildStoreScreen(scene, ui);
        // The store component sits two levels below the root of its screen. The root is what must
        // be switched on and off for the store to open and close.
        screen = &store->transform().parent()->parent()->object();
        screen->SetActive(false);
        RunFrames(1);
    }
    // The time scale is global and an open store sets it to 0. Tests may end with the store open,
    // so it is put back here, or the next test would start with a stopped clock.
    ~IAPStoreTest() override { engine::Time::SetTimeScale(1); }

    // Call this before Open, since opening the screen is what sends the request.
    void Catalog(std::vector<platform::CatalogItem> items) {
        ScriptedBackend::Outcome outcome;
        outcome.result = platform::CatalogResult{std::move(items)};
        backend->AnswerOperation("GetCatalogItems", outcome);
    }
    void Open() {
        screen->SetActive(true);
        // A few frames let the request be answered and the squares be built before a test looks at
        // them.
        RunFrames(3);
    }
    // Gives the ids that have a square, in the order of the store's catalogue. An item that was
    // received but is not offered is left out, so this tells listed items from merely loaded ones.
    std::vector<std::string> Listed() const {
        std::vector<std::string> ids;
        for (const auto& item : store->catalog) {
            if (store->SquareFor(item.itemId)) ids.push_back(item.itemId);
        }
        return ids;
    }
    // Covered means that the square exists but cannot be pressed. An id without a square gives
    // false as well, so use Listed to check that an item is there at all.
    bool Covered(const std::string& id) const {
        IAPSquare* square = store->SquareFor(id);
        return square && !square->button->interactable;
    }
    // Counts requests handed to the backend whatever their outcome, so an attempt that failed to
    // start counts too.
    int Purchases() const { return static_cast<int>(backend->operationRequests("PurchaseItem").size()); }

    Player* player = nullptr;
    IAPStore* store = nullptr;
    engine::Object* screen = nullptr;
};

// Equal sort orders keep their incoming order, and entries without a readable one follow at the
// end, also in incoming order. Here -4 comes first, then the two 1s as a1 and a2, then 3, then
// broken, none and text. The last has the order "2" as a string, which does not count as a number.
TEST_F(IAPStoreTest, TheOrderIsBySortOrderSteadyAmongEqualsWithUnreadableOnesLast) {
    const std::vector<platform::CatalogItem> items = {
        Item("c", R"({"sortOrder": 3})"), Item("broken", "not json"),     Item("a1", R"({"sortOrder": 1})"),
        Item("none", "{}"),              Item("a2", R"({"sortOrder": 1})"), Item("neg", R"({"sortOrder": -4})"),
        Item("text", R"({"sortOrder": "2"})"),
    };
    EXPECT_EQ(Ids(IAPStore::Sorted(items)),
              (std::vector<std::string>{"neg", "a1", "a2", "c", "broken", "none", "text"}));
    // Unreadable covers more than broken JSON: an array, a fraction and a number too large for 32
    // bits are refused and not rounded or cut off.
    const struct {
        const char* text;
        bool readable;
    } cases[] = {{R"({"sortOrder": 7})", true}, {"", false}, {"[1]", false}, {R"({"sortOrder": 1.5})", false},
                 {R"({"sortOrder": 99999999999})", false}};
    for (const auto& c : cases) EXPECT_EQ(ItemCustomData::Read(c.text).has_value(), c.readable) << c.text;
}

TEST_F(IAPStoreTest, ItListsPricedItemsTheSoulOrbAfterTwoMeditationsAndCoversWhatIsHeld) {
    // A held bean and a boost with 100 seconds left are set up before opening, as these decide
    // which squares are covered. The end time is measured in real time since startup.
    player->consumables.push_back({Consumable::Type::BEAN, 1, 0});
    player->collectionBoostEndTime = static_cast<float>(engine::Time::realtimeSinceStartup()) + 100;
    Catalog({Item(IAPStore::PID_BEAN, R"({"sortOrder": 1})"), Item(IAPStore::PID_PILLS, R"({"sortOrder": 2})"),
             Item(IAPStore::PID_SOUL_ORB, R"({"sortOrder": 3})"), Item("gems", R"({"sortOrder": 4})", 5, false),
             Item(IAPStore::PID_COLLECTION_BOOST, R"({"sortOrder": 5})"), Item("mystery", R"({"sortOrder": 6})")});

    player->prestiges = 1;
    Open();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"magicbean", "staminapills", "collection_boost", "mystery"}))
        << "no soul orb at one meditation, nothing without a token price";
    EXPECT_TRUE(Covered(IAPStore::PID_BEAN)) << "one is held";
    EXPECT_FALSE(Covered(IAPStore::PID_PILLS));
    EXPECT_TRUE(Covered(IAPStore::PID_COLLECTION_BOOST)) << "the boost still runs";
    EXPECT_FALSE(Covered("mystery"));
    IAPSquare* bean = store->SquareFor(IAPStore::PID_BEAN);
    // The name is put in upper case first and escaped afterwards, tags included: "Name
    // <i>magicbean</i>" becomes "NAME <I>MAGICBEAN</I>" shown as plain text.
    EXPECT_EQ(bean->itemName->text, "NAME " + engine::RichText::Escape("<I>MAGICBEAN</I>"))
        << "upper case, and the server's name opens no markup";
    EXPECT_EQ(bean->tokenCost->text, "10");

    // The screen is closed and opened again because the new meditation count takes effect when the
    // store is next filled.
    screen->SetActive(false);
    player->prestiges = 2;
    Open();
    EXPECT_TRUE(store->SquareFor(IAPStore::PID_SOUL_ORB)) << "listed from two meditations";
}

// The effect is applied on the device straight to the player, without opening the store or sending
// a request.
TEST_F(IAPStoreTest, APurchaseGivesItsEffectAtOnce) {
    const double now = engine::Time::realtimeSinceStartup();
    IAPStore::ApplyPurchaseEffect(IAPStore::PID_NEUROPILLS);
    IAPStore::ApplyPurchaseEffect(IAPStore::PID_NEUROPILLS);
    IAPStore::ApplyPurchaseEffect(IAPStore::PID_AUTOTAPPER);
    IAPStore::ApplyPurchaseEffect("mystery");
    IAPStore::ApplyPurchaseEffect(IAPStore::PID_COLLECTION_BOOST);
    // Two entries after five calls: the two neuro pills share one entry with quantity 2, the auto
    // tapper has its own, the boost sets a time instead, and the unknown id changes nothing.
    ASSERT_EQ(player->consumables.size(), 2u);
    EXPECT_EQ(player->GetConsumableQuantity(Consumable::Type::NEURO_PILLS), 2);
    EXPECT_EQ(player->GetConsumableQuantity(Consumable::Type::AUTO_TAPPER), 1);
    // 86400 seconds are 24 hours. The tolerance of one second allows for the time passed since now
    // was read and for the rounding of a float.
    EXPECT_NEAR(player->collectionBoostEndTime, now + 86400, 1);
    EXPECT_TRUE(IAPStore::IsSoldOut(IAPStore::PID_COLLECTION_BOOST));
    player->collectionBoostEndTime = static_cast<float>(now) - 1;
    EXPECT_FALSE(IAPStore::IsSoldOut(IAPStore::PID_COLLECTION_BOOST)) << "for 24 hours only";
}

// Checks both sides of the edge at a price of 20. With 19 tokens the buy button is still shown and
// can be clicked, but the cost has the disabled colour and no request is sent; with 20 the
// purchase goes through.
TEST_F(IAPStoreTest, ExactlyThePriceBuysOneTokenFewerDoesNothing) {
    Catalog({Item(IAPStore::PID_PILLS, R"({"sortOrder": 1})", 20)});
    Open();
    EXPECT_EQ(engine::Time::timeScale(), 0) << "the store stops the clock";

    player->morvaneTokens = 19;
    store->SquareFor(IAPStore::PID_PILLS)->button->Click();
    ASSERT_TRUE(store->buyMTButton->object().activeSelf());
    EXPECT_EQ(store->selectionDescription->text, "About staminapills");
    EXPECT_EQ(store->costMT->color, IAPStore::DISABLED_MT_TEXT_COLOR.ToColor());
    store->buyMTButton->Click();
    RunFrames(3);
    EXPECT_EQ(Purchases(), 0);

    player->morvaneTokens = 20;
    // The item is selected again so that the cost is shown for the new number of tokens.
    store->SquareFor(IAPStore::PID_PILLS)->button->Click();
    EXPECT_EQ(store->costMT->color, IAPStore::ENABLED_MT_TEXT_COLOR.ToColor());
    store->buyMTButton->Click();
    RunFrames(5);
    EXPECT_EQ(Purchases(), 1);
    EXPECT_EQ(player->GetConsumableQuantity(Consumable::Type::STAMINA_PILLS), 1);
    EXPECT_TRUE(Covered(IAPStore::PID_PILLS)) << "the reloaded store shows it sold out";

    screen->SetActive(false);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(IAPStoreTest, APurchaseThatCouldNotStartIsTriedAgainWhileTheStoreHoldsTheClock) {
    Catalog({Item(IAPStore::PID_EXP_PILLS, R"({"sortOrder": 1})", 20)});
    Open();
    player->morvaneTokens = 50;
    // The two outcomes are used in order: the first attempt does not start, the second succeeds.
    backend->AnswerOperation("PurchaseItem", ScriptedBackend::StartFailure("no network yet"));
    backend->AnswerOperation("PurchaseItem", ScriptedBackend::Succeeds(platform::PurchaseItemResult{}));
    store->SquareFor(IAPStore::PID_EXP_PILLS)->button->Click();
    store->buyMTButton->Click();
    RunSeconds(2);
    // The clock must still be stopped at this point, or the retry could have been driven by game
    // time and the test would prove nothing.
    ASSERT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(Purchases(), 2) << "the retry waits on real time";
    // Two attempts give one effect, because only the successful one is applied.
    EXPECT_EQ(player->GetConsumableQuantity(Consumable::Type::EXP_PILLS), 1);
}

TEST_F(IAPStoreTest, AFailedCatalogEndsTheWaitSaysSoAndTheNextOpeningAsksAgain) {
    // The alert is made before the store opens, so that it is there to receive the failure
    // message.
    auto* alert = MakeAlert<AlertMessage>();
    backend->AnswerOperation("GetCatalogItems", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    Open();
    EXPECT_FALSE(store->isLoading);
    EXPECT_FALSE(store->loading->activeSelf()) << "no LOADING left over the empty store";
    ASSERT_TRUE(alert->IsOpen());
    EXPECT_EQ(alert->message->text, IAPStore::CATALOG_FAILED_MESSAGE);
    alert->Close();
    screen->SetActive(false);
    RunFrames(1);

    Catalog({Item(IAPStore::PID_BEAN, R"({"sortOrder": 1})")});
    Open();
    // One request for each opening: a failure is not remembered as an empty catalogue, so the
    // second opening asks the server again.
    EXPECT_EQ(backend->operationRequests("GetCatalogItems").size(), 2u);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"magicbean"}));
    EXPECT_FALSE(store->loading->activeSelf());
}

}  // namespace
