// Premium tokens and catalogs: token drops and bonus rewards, the unlisted catalog's cache, and
// purchases with tokens (the local deduction, the refund, the retries and the server's balance).
#include <gtest/gtest.h>

#include <optional>

#include "fighters/Player.h"
#include "progression/AdHolder.h"
#include "engine/Time.h"
#include "fighters/TokenCalls.h"
#include "platform/LocalBackend.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendRules.h"
#include "server/CheckInRecords.h"
#include "server/CloudHelper.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;
using Reward = AdHolder::Reward;

// Runs token purchases, balance reads, drops, rewards and catalog loads, first against a scripted
// backend and then, in a second fixture, against the local one. A scripted test queues an outcome
// per operation, makes the call, runs frames so that the reply can arrive, then checks the
// player's figures, the alert and the recorded requests. The backend pointer and the unlisted
// cache are statics of CloudHelper, so a test that swaps the backend must set it there as well as
// in the fixture. The local tests compare the client's figures with the stored row and with
// META_RULES instead of scripted numbers.
class TokenCallsTest : public testsupport::ServerCallsTest {
protected:
    static ScriptedBackend::Outcome Balance(int mt) {
        platform::UserInventoryResult inventory;
        inventory.virtualCurrency["MT"] = mt;
        return ScriptedBackend::Succeeds(inventory);
    }
    static ScriptedBackend::Outcome Bought() {
        return ScriptedBackend::Succeeds(platform::PurchaseItemResult{{"restock_shop"}});
    }
    static ScriptedBackend::Outcome Catalog(std::vector<platform::CatalogItem> items) {
        return ScriptedBackend::Succeeds(platform::CatalogResult{std::move(items)});
    }
    static platform::CatalogItem Item(std::string id, std::map<std::string, std::uint32_t> prices) {
        return {std::move(id), "", std::move(prices), "", ""};
    }
    // Counts what the present scripted backend has recorded, so the count starts again at zero
    // when a test puts a new one in place.
    std::size_t Requests(const char* operation) { return backend->operationRequests(operation).size(); }

    struct Outcome {
        int thens = 0, errors = 0;
    };
    // The player must hold 100 tokens before the call, because the check inside expects 100 -
    // price: a price of 30 has to show 70 before a single frame has run. Both callbacks write to
    // the local counter by reference, so the seconds given must outlast the whole purchase, its
    // retries included.
    Outcome Buy(int price, double seconds = 0.1) {
        Outcome o;
        TokenCalls::PurchaseItemWithMT("restock_shop", price, {{"UpgradeEquipmentId", "7"}},
                                       [&o](const platform::PurchaseItemResult&) { ++o.thens; }, [&o] { ++o.errors; });
        EXPECT_EQ(player->morvaneTokens, 100 - price) << "taken off at once";
        RunSeconds(seconds);
        return o;
    }
};

TEST_F(TokenCallsTest, AnAppliedPurchaseShowsTheDeductionAtOnceThenTakesTheServersBalance) {
    player->morvaneTokens = 100;
    backend->AnswerOperation("PurchaseItem", Bought());
    // 68 is neither the starting 100 nor the predicted 70, so the final check can pass only if the
    // server's figure replaced the local one.
    backend->AnswerOperation("GetUserInventory", Balance(68));
    const Outcome o = Buy(30);
    EXPECT_EQ(o.thens, 1);
    EXPECT_EQ(o.errors, 0);
    EXPECT_EQ(player->morvaneTokens, 68);
    EXPECT_EQ(Shown(), "");
    // The cast throws if the recorded request has another type, and at(0) throws if nothing was
    // sent, so either one fails the test rather than reading a wrong object.
    const auto request = std::any_cast<platform::PurchaseItemRequest>(backend->operationRequests("PurchaseItem").at(0));
    EXPECT_EQ(request.price, 30);
    EXPECT_EQ(request.virtualCurrency, "MT");
    EXPECT_EQ(request.catalogVersion, "4.2");
    EXPECT_EQ(request.customTags.at("UpgradeEquipmentId"), "7");
}

// A purchase that never started or was answered with a 400 cannot have been charged, so it may be
// repeated. After a 500 or a lost connection the charge may already stand, and sending it again
// could take the tokens twice; that is why those two cases allow one attempt and expect the
// "unconfirmed" message.
TEST_F(TokenCallsTest, AFailedPurchaseGivesTheTokensBackAndIsSentAgainOnlyWhenItCannotHaveApplied) {
    const auto refused = ScriptedBackend::HttpFailure(400, "Bad Request", "short", platform::BackendError::Code::INSUFFICIENT_FUNDS);
    const auto serverError = ScriptedBackend::HttpFailure(500, "Internal Server Error", "down");
    const auto lost = ScriptedBackend::HttpFailure(0, "", "connection lost");
    struct Case {
        const char* name;
        ScriptedBackend::Outcome failure;
        // Counts the first send too: 4 means one send and three retries.
        std::size_t attempts;
        const std::string& alert;
    };
    const Case cases[] = {
        {"never started", ScriptedBackend::StartFailure("offline"), 4, CloudHelper::PURCHASE_FAILED_MESSAGE},
        {"refused", refused, 4, CloudHelper::PURCHASE_FAILED_MESSAGE},
        {"a server error", serverError, 1, CloudHelper::PURCHASE_UNCONFIRMED_MESSAGE},
        {"a lost connection", lost, 1, CloudHelper::PURCHASE_UNCONFIRMED_MESSAGE},
    };
    // The balance read fails too, so what is left is the refund alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The alert is shared by the cases, so the one left by the case before is closed;
        // otherwise its text could satisfy the check below.
        alert->Close();
        // A new backend per case clears the request counts and the queued outcomes. The fixture's
        // pointer and CloudHelper's must name the same object, since the test scripts and inspects
        // the first while the calls go out through the second.
        backend = std::make_shared<ScriptedBackend>();
        CloudHelper::backend = backend;
        backend->AnswerOperation("GetUserInventory", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
        backend->AnswerOperation("PurchaseItem", c.failure);
        player->morvaneTokens = 100;
        // 2.5 seconds leaves room for all four attempts and the waits between them; with Buy's
        // default 0.1 the error callback might not have run yet.
        const Outcome o = Buy(30, 2.5);
        // The 30 tokens went from 100 to 70 at the call. With the balance read failing, only the
        // refund can bring them back, and after four attempts it must not have been paid more than
        // once for each deduction.
        EXPECT_EQ(player->morvaneTokens, 100);
        EXPECT_EQ(Requests("PurchaseItem"), c.attempts);
        EXPECT_EQ(o.thens, 0);
        EXPECT_EQ(o.errors, 1);
        EXPECT_EQ(Shown(), c.alert);
        // Holds for four attempts as well as for one: the read belongs to the end of the purchase,
        // not to each failed try.
        EXPECT_EQ(Requests("GetUserInventory"), 1u) << "the server's balance is asked for once";
    }
}

TEST_F(TokenCallsTest, AFailureThenASuccessEndsAtTheDeductedBalanceWithoutAnAlert) {
    player->morvaneTokens = 120;
    // Outcomes for one operation are used in the order they are queued, so the first attempt fails
    // to start and the second succeeds.
    backend->AnswerOperation("PurchaseItem", ScriptedBackend::StartFailure("offline"));
    backend->AnswerOperation("PurchaseItem", Bought());
    // A failing balance read leaves the local deduction as the final figure; a working one would
    // overwrite it and hide a mistake in the arithmetic.
    backend->AnswerOperation("GetUserInventory", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    int thens = 0, errors = 0;
    TokenCalls::PurchaseItemWithMT("x", 50, {}, [&](const platform::PurchaseItemResult&) { ++thens; }, [&] { ++errors; });
    // The balance goes 120, 70 at the call, 120 after the failed start, and 70 again when the
    // retry is sent. A retry that did not deduct again would end at 120.
    EXPECT_EQ(player->morvaneTokens, 70);
    RunFrames(2);
    EXPECT_EQ(player->morvaneTokens, 120) << "given back while the retry waits";
    RunSeconds(1);
    EXPECT_EQ(player->morvaneTokens, 70);
    EXPECT_EQ(thens, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(Requests("PurchaseItem"), 2u);
    EXPECT_EQ(Shown(), "");
}

TEST_F(TokenCallsTest, TheUnlistedCatalogIsFetchedOnceAndAgainWhenStaleOrForced) {
    // One queued answer serves all three fetches of this test, because the last outcome stays in
    // use when nothing follows it.
    backend->AnswerOperation("GetCatalogItems", Catalog({Item("restock_shop", {{"MT", 10}}), Item("respec_ap", {{"MT", 25}})}));
    // Keeps addresses rather than copies, so that later checks can tell whether callers are handed
    // the same map.
    std::vector<const CloudHelper::UnlistedCatalog*> got;
    auto load = [&](bool force) { CloudHelper::LoadUnlistedCatalog([&](const CloudHelper::UnlistedCatalog& c) { got.push_back(&c); }, force); };
    load(false);
    EXPECT_TRUE(got.empty()) << "fetched, not yet answered";
    RunFrames(2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->at("respec_ap").mtCost, 25u);
    load(false);
    EXPECT_EQ(got.size(), 2u) << "answered from the cache before returning";
    EXPECT_EQ(got[1], &CloudHelper::unlistedIapItemCache);
    EXPECT_EQ(std::any_cast<platform::GetCatalogItemsRequest>(backend->operationRequests("GetCatalogItems").at(0)).catalogVersion,
              "Unlisted");

    // The cache is still fresh here, so only the force flag can cause this second fetch.
    load(true);
    RunFrames(2);
    EXPECT_EQ(Requests("GetCatalogItems"), 2u) << "forced";
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], got[0]) << "the one map, refilled in place";

    // Four hours of real time.
    const double fetched = engine::Time::realtimeSinceStartup();
    // One long frame ages the cache to about 50 seconds under its limit. The step then goes back
    // to 1/60 so that the frames which carry replies add next to nothing to the clock.
    host.SetFrameStep(CloudHelper::UNLISTED_CATALOG_CACHE_SECONDS - 50);
    RunFrames(1);
    host.SetFrameStep(1.0 / 60);
    // Guards the premise of the next check: if the clock had already passed the limit, a new fetch
    // would be right and "still fresh" would test nothing.
    ASSERT_LE(engine::Time::realtimeSinceStartup() - fetched, CloudHelper::UNLISTED_CATALOG_CACHE_SECONDS);
    load(false);
    EXPECT_EQ(Requests("GetCatalogItems"), 2u) << "still fresh";
    // Another 100 seconds takes the age from about limit - 50 to about limit + 50, just past the
    // point where the cache may answer.
    host.SetFrameStep(100);
    RunFrames(1);
    host.SetFrameStep(1.0 / 60);
    load(false);
    RunFrames(2);
    EXPECT_EQ(Requests("GetCatalogItems"), 3u) << "stale";
    // Five callbacks from three fetches: the first, forced and stale loads were fetched, and the
    // two others were answered from the cache.
    EXPECT_EQ(got.size(), 5u);
}

TEST_F(TokenCallsTest, AnUnlistedItemWithoutATokenPriceEndsTheRebuildAndAFailedFetchKeepsTheCache) {
    // Item b has a price in GD but none in MT. The rebuild stores a, stops at b and does not reach
    // c, which is why the cache ends with one entry although c is priced correctly.
    backend->AnswerOperation("GetCatalogItems", Catalog({Item("a", {{"MT", 1}}), Item("b", {{"GD", 5}}), Item("c", {{"MT", 3}})}));
    backend->AnswerOperation("GetCatalogItems", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    int thens = 0;
    int errors = 0;
    auto load = [&](bool force) {
        CloudHelper::LoadUnlistedCatalog([&](const CloudHelper::UnlistedCatalog&) { ++thens; }, force, [&] { ++errors; });
    };
    load(false);
    RunFrames(2);
    EXPECT_EQ(thens, 0);
    EXPECT_EQ(errors, 1) << "a catalog that cannot be read is a failure the caller hears of";
    EXPECT_EQ(CloudHelper::unlistedIapItemCache.size(), 1u);
    // Forced so that the second queued outcome, the 503, is really asked for whatever state the
    // broken rebuild left the cache in.
    load(true);
    RunFrames(2);
    EXPECT_EQ(thens, 0);
    EXPECT_EQ(errors, 2);
    // The failed fetch must not clear the map before it has something to replace it with, so a is
    // still there.
    EXPECT_EQ(CloudHelper::unlistedIapItemCache.count("a"), 1u);
}

TEST_F(TokenCallsTest, ACatalogReadWithoutABackendFailsAtOnce) {
    CloudHelper::backend.reset();
    int errors = 0;
    CloudHelper::LoadIAPCatalog([](const platform::CatalogResult&) { ADD_FAILURE(); }, [&] { ++errors; });
    // Forced, so a cache filled earlier cannot answer in place of the absent backend. No frames
    // run in this test: both error callbacks have to fire before their calls return.
    CloudHelper::LoadUnlistedCatalog([](const CloudHelper::UnlistedCatalog&) { ADD_FAILURE(); }, true, [&] { ++errors; });
    EXPECT_EQ(errors, 2);
}

TEST_F(TokenCallsTest, TheBalanceReadIsRangeChecked) {
    player->morvaneTokens = 5;
    backend->AnswerOperation("GetUserInventory", Balance(-3));
    // Empty means the callback has not run, which a plain int could not tell apart from a balance
    // of 0.
    std::optional<int> got;
    TokenCalls::RefreshPlayerMorvaneTokens([&](int b) { got = b; });
    RunFrames(2);
    // A negative balance is dropped whole: the caller gets no number and the player keeps the 5
    // tokens held before.
    EXPECT_FALSE(got);
    EXPECT_EQ(player->morvaneTokens, 5);
    backend->AnswerOperation("GetUserInventory", Balance(44));
    TokenCalls::RefreshPlayerMorvaneTokens([&](int b) { got = b; });
    RunFrames(2);
    EXPECT_EQ(got, 44);
    EXPECT_EQ(player->morvaneTokens, 44);
}

TEST_F(TokenCallsTest, ACollectedDropTakesTheServersFiguresAndAFigureBeyondABalanceChangesNothing) {
    const Json reply = {{"tokensGiven", 1}, {"morvaneTokens", 61}, {"morvaneTokenDropsRemaining", 4}, {"minutesBeforeDropAllowed", 5}};
    backend->Answer("CollectMorvaneTokens", ScriptedBackend::Reply(Wire(reply)));
    TokenCalls::CollectMorvaneTokens();
    RunFrames(3);
    EXPECT_EQ(player->morvaneTokens, 61);
    EXPECT_EQ(player->morvaneTokenDropsRemaining, 4);
    // The reply's 5 minutes, counting down since it arrived.
    EXPECT_LE(player->timeRemainingUntilNextMorvaneTokenDrop, 300);
    // 5 minutes are 300 seconds, and the few frames run since the reply take off a little, so the
    // value must lie above 299.9 and at most at 300.
    EXPECT_GT(player->timeRemainingUntilNextMorvaneTokenDrop, 299.9f);
    EXPECT_FALSE(backend->functionCalls().at(0).request.functionParameter) << "sent without a parameter object";
    EXPECT_EQ(EventsNamed("Collected_Morvane_Tokens").size(), 1u);

    Json big = reply;
    // 2147483648 is one more than a 32-bit int can hold. Converted without a check it could turn
    // into a negative balance; here the 61 from the first drop has to stay.
    big["morvaneTokens"] = 2147483648LL;
    backend->Answer("CollectMorvaneTokens", ScriptedBackend::Reply(Wire(big)));
    TokenCalls::CollectMorvaneTokens();
    RunFrames(3);
    EXPECT_EQ(player->morvaneTokens, 61);
}

TEST_F(TokenCallsTest, ABonusRewardChangesWhatItsRewardNamesAndReachesItsCaller) {
    // One row per reward, holding the figures expected afterwards. Since every reply carries both
    // tokens and gold, a row also shows that the figures its reward does not name are left alone.
    struct Case {
        Reward reward;
        const char* name;
        bool success;
        int tokens;
        double gold;
        float xpUp, stamina, neuro;  // seconds from now; -1: unchanged (0)
    };
    const Case cases[] = {
        {Reward::MT, "MT", true, 77, 1000, -1, -1, -1},
        {Reward::GOLD, "GOLD", true, 10, 1250, -1, -1, -1},
        {Reward::REFILL, "REFILL", true, 10, 1000, -1, -1, -1},
        {Reward::XP_UP, "XP_UP", true, 10, 1000, 0, -1, -1},
        {Reward::STAMINA_TIME, "STAMINA_TIME", true, 10, 1000, -1, 90, -1},
        {Reward::NEURO_PILL_TIME, "NEURO_PILL_TIME", true, 10, 1000, -1, -1, 90},
        {Reward::MT, "MT", false, 10, 1000, -1, -1, -1},
    };
    std::size_t call = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(c.success ? "" : " refused"));
        player->morvaneTokens = 10;
        player->gold = 1000;
        // Zero stands for "not running", so an end time still at 0 afterwards was not touched.
        player->xpUpEndTime = player->staminaPillEndTime = player->neuroPillEndTime = 0;
        player->morvaneTokenAdRewardsRemaining = 9;
        // XP_UP counts as timed with 0 seconds, hence >= 0 and not > 0. The reply then sends the
        // largest of the three values: for STAMINA_TIME, max(-1, 90, -1) gives 90.
        const bool timed = c.xpUp >= 0 || c.stamina >= 0 || c.neuro >= 0;
        backend->Answer("ReceiveAdReward",
                        ScriptedBackend::Reply(Wire({{"success", c.success},
                                                     {"tokensGiven", 5},
                                                     {"morvaneTokens", 77},
                                                     {"morvaneTokenAdRewardsRemaining", 3},
                                                     {"minutesBeforeNextAdReward", 30},
                                                     {"goldGiven", 250.0},
                                                     {"totalGold", 1e30},
                                                     {"relevantBonusSecondsRemaining", timed ? std::max({c.xpUp, c.stamina, c.neuro}) : 0.0f}})));
        std::optional<std::pair<bool, int>> got;
        TokenCalls::ReceiveAdReward(c.reward, [&](bool s, int m) { got = {s, m}; });
        RunFrames(3);
        // Read after the frames have run, so it may be slightly later than the moment the reply
        // set the end time; the 0.1 tolerance below covers that gap.
        const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->first, c.success);
        EXPECT_EQ(got->second, 30);
        // The remaining count and the 30 minutes are taken over even from the refused reply, while
        // its tokens and gold are not.
        EXPECT_EQ(player->morvaneTokenAdRewardsRemaining, 3);
        EXPECT_EQ(player->morvaneTokens, c.tokens);
        // GOLD adds goldGiven to what the player has, 1000 + 250 = 1250. The reply's totalGold of
        // 1e30 is there to show that it is not used.
        EXPECT_EQ(player->gold, BigNumber(c.gold));
        auto expectEnd = [&](float end, float seconds) {
            if (seconds < 0) EXPECT_EQ(end, 0);
            else EXPECT_NEAR(end, now + seconds, 0.1);
        };
        expectEnd(player->xpUpEndTime, c.xpUp);
        expectEnd(player->staminaPillEndTime, c.stamina);
        expectEnd(player->neuroPillEndTime, c.neuro);
        // The backend is kept for the whole table, so the index runs on from case to case, and a
        // reward sent twice would shift the later rows.
        EXPECT_EQ(Params(call++).at("reward"), c.name);
    }

    // A reply with no fields is a failure and not a refusal: the error callback runs once and the
    // result callback not at all.
    backend->Answer("ReceiveAdReward", ScriptedBackend::Reply(Json::object()));
    int errors = 0;
    TokenCalls::ReceiveAdReward(Reward::MT, [](bool, int) { FAIL(); }, [&] { ++errors; });
    RunFrames(3);
    EXPECT_EQ(errors, 1);
}

// ----- with the local backend -----

class TokenLocalTest : public testsupport::SceneTest {
protected:
    // The backend is set before the CloudHelper component exists, and the login is finished before
    // a test body starts, because Meta() looks up its row by the account id that the login reply
    // delivers.
    TokenLocalTest() {
        CloudHelper::backend = local;
        Make("CloudHelper")->AddComponent<CloudHelper>();
        player = Make("Player")->AddComponent<Player>();
        CloseBuild();
        local->LoginWithCustomId({"guid-tokens", true, {}}, [&](const platform::LoginResult& r) { account = r.accountId; }, {});
        host.RunUntil([&] { return !account.empty(); }, 10);
    }
    // Reads the stored row directly, past the client, so a test can tell a real charge from a
    // figure that only the player object shows.
    platform::local_backend::MetaRow Meta() {
        platform::local_backend::MetaRow meta;
        local->WithStore([&](platform::SqliteDatabase& store) { meta = platform::local_backend::LoadMeta(store, account); });
        return meta;
    }
    // The in-memory database is created anew for each test, so balances and daily counts do not
    // carry over.
    std::shared_ptr<platform::LocalBackend> local =
        std::make_shared<platform::LocalBackend>(":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    Player* player = nullptr;
    std::string account;
};

TEST_F(TokenLocalTest, UnlistedItemsArePricedInTokensAndEachPurchaseIsChargedOnceOrRefusedWhenShort) {
    const auto& rules = platform::local_backend::META_RULES;
    std::optional<CloudHelper::UnlistedCatalog> catalog;
    CloudHelper::LoadUnlistedCatalog([&](const CloudHelper::UnlistedCatalog& c) { catalog = c; }, false);
    host.RunUntil([&] { return catalog.has_value(); }, 30);
    ASSERT_TRUE(catalog);
    for (const char* id : {"restock_shop", "upgrade_military", "upgrade_elite", "upgrade_royal", "upgrade_augment", "respec_ap"}) {
        EXPECT_EQ(catalog->count(id), 1u) << id;
    }
    const CloudHelper::IAPItem restock = catalog->at("restock_shop");

    int balance = rules.startingMorvaneTokens;
    player->morvaneTokens = balance;
    int thens = 0, errors = 0;
    // Buys until the balance no longer covers the price, which must be above 0 for the loop to
    // end. With 100 tokens and a price of 30, for example, it would buy three times and leave 10.
    while (balance >= static_cast<int>(restock.mtCost)) {
        const int before = thens;
        TokenCalls::PurchaseUnlistedItemWithMT(restock, {}, [&](const platform::PurchaseItemResult&) { ++thens; }, [&] { ++errors; });
        // The expected balance is kept apart from the player's, so the comparison below does not
        // check a value against itself.
        balance -= static_cast<int>(restock.mtCost);
        host.RunUntil([&] { return thens > before; }, 30);
        RunFrames(3);  // the server's balance
        EXPECT_EQ(player->morvaneTokens, balance);
    }
    const int bought = thens;
    EXPECT_EQ(bought, rules.startingMorvaneTokens / static_cast<int>(restock.mtCost));
    EXPECT_EQ(Meta().morvaneTokens, balance);

    // Short: refused each time it is tried, charging nothing.
    TokenCalls::PurchaseUnlistedItemWithMT(restock, {}, [&](const platform::PurchaseItemResult&) { ++thens; }, [&] { ++errors; });
    // Gets far more time than a successful purchase because a refusal is retried before the error
    // callback runs.
    host.RunUntil([&] { return errors > 0; }, 200);
    EXPECT_EQ(thens, bought);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(player->morvaneTokens, balance);
    EXPECT_EQ(Meta().morvaneTokens, balance);

    // A price the server does not ask is refused as well.
    bool wrongPriceFailed = false;
    // A price of 0 is one the remaining balance can cover, so this refusal comes from the price
    // itself and not from a lack of tokens.
    TokenCalls::PurchaseUnlistedItemWithMT("restock_shop", 0, {}, [](const platform::PurchaseItemResult&) { FAIL(); },
                                           [&] { wrongPriceFailed = true; });
    host.RunUntil([&] { return wrongPriceFailed; }, 200);
    EXPECT_TRUE(wrongPriceFailed);
    EXPECT_EQ(Meta().morvaneTokens, balance);
}

TEST_F(TokenLocalTest, DropsAndBonusRewardsFollowTheDaysCountsAndTheirWaits) {
    const auto& rules = platform::local_backend::META_RULES;
    // Zero makes the reply visible to the wait below. It also shows that the server adds the drop
    // to its own stored balance and not to the client's figure.
    player->morvaneTokens = 0;
    TokenCalls::CollectMorvaneTokens();
    host.RunUntil([&] { return player->morvaneTokens != 0; }, 30);
    EXPECT_EQ(player->morvaneTokens, rules.startingMorvaneTokens + rules.tokensPerDrop);
    EXPECT_EQ(player->morvaneTokenDropsRemaining, rules.tokenDropsPerDay - 1);
    EXPECT_FLOAT_EQ(player->timeRemainingUntilNextMorvaneTokenDrop, rules.minutesBetweenDrops * 60.0f);
    // A second drop within the wait gives nothing.
    player->morvaneTokens += 1;
    TokenCalls::CollectMorvaneTokens();
    // The client's balance was put one too high just before the call. Without that, this condition
    // would hold from the start and the wait would end before the reply arrived.
    host.RunUntil([&] { return player->morvaneTokens == rules.startingMorvaneTokens + rules.tokensPerDrop; }, 30);
    EXPECT_EQ(Meta().morvaneTokens, rules.startingMorvaneTokens + rules.tokensPerDrop);

    std::vector<std::pair<bool, int>> got;
    // The order matters: XP_UP is granted and starts the wait, so the MT request that follows at
    // once comes too early and is refused.
    for (Reward r : {Reward::XP_UP, Reward::MT}) {
        TokenCalls::ReceiveAdReward(r, [&](bool s, int m) { got.push_back({s, m}); });
        host.RunUntil([&] { return got.size() == (r == Reward::MT ? 2u : 1u); }, 30);
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].first);
    EXPECT_EQ(got[0].second, rules.minutesBetweenAdRewards);
    EXPECT_NEAR(player->xpUpEndTime - engine::Time::realtimeSinceStartup(), rules.adBonusSeconds, 2);
    EXPECT_FALSE(got[1].first) << "the next offer is not due yet";
    // Neither request lowers the count: XP_UP gives no tokens, and the MT reward was refused.
    EXPECT_EQ(player->morvaneTokenAdRewardsRemaining, rules.adRewardsPerDay) << "only token rewards count";
    // Being refused for coming too early is an ordinary answer, so it must not be logged as an
    // error.
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
}

}  // namespace
