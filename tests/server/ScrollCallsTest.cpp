// The scroll calls and the premium-token purchases by key: the local deduction, the server's
// balance, the refund, the refused price, and what each scroll reply changes on the player.
#include <gtest/gtest.h>

#include <optional>

#include "fighters/Player.h"
#include "platform/LocalBackend.h"
#include "platform/LocalBackendMeta.h"
#include "progression/ScrollCalls.h"
#include "server/CheckInRecords.h"
#include "server/CloudHelper.h"
#include "server/RelicRecords.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;

// Scripts the server's replies, so each test fixes exactly what comes back and checks what the
// client sends, changes on the player and reports to its caller.
class ScrollCallsTest : public testsupport::ServerCallsTest {
protected:
    // The metadata a successful slot purchase brings: the slots now owned, the price of the next
    // one and the scrolls on offer.
    static Json SlotMetadata() {
        return {{"relicSlotsBought", 2}, {"buySlotCost", 40}, {"nextRelics", Json::array({testsupport::RelicJson()})}};
    }
};

// Tokens are deducted before the server answers. Success then replaces the balance with the
// server's figure, while each of the failures puts the deducted tokens back, runs the error
// callback and raises an alert.
TEST_F(ScrollCallsTest, APurchaseShowsTheBalanceAtOnceThenTakesTheServers) {
    // The field after is the balance once the reply is handled, thens and errors count the
    // callbacks that ran, and an empty alert means that none may be open.
    struct Case {
        const char* name;
        ScriptedBackend::Outcome outcome;
        int after;
        int thens, errors;
        const char* alert;
    };
    // The last balance is 2^32 + 68. Cut to 32 bits it would read as a believable 68, so the case
    // shows that such a number is refused as a whole and the purchase refunded.
    const Case cases[] = {
        {"applied", ScriptedBackend::Reply(Wire({{"success", true}, {"remainingMorvaneTokens", 68}, {"metadata", SlotMetadata()}})),
         68, 1, 0, ""},
        {"failed on the network", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"), 100, 0, 1,
         "Error occurred applying your purchase. Your Morvane Tokens have been refunded. Please try again!"},
        {"refused at a new price",
         ScriptedBackend::Reply(Wire({{"success", false}, {"remainingMorvaneTokens", 100}, {"updatedCost", 35}})), 100, 0, 1,
         "Whoops! Purchase cost has been updated to 35 Morvane Tokens. Sorry; please try again!"},
        {"a balance beyond 32 bits",
         ScriptedBackend::Reply(Wire({{"success", true}, {"remainingMorvaneTokens", 4294967364LL}, {"metadata", SlotMetadata()}})),
         100, 0, 1, "Error occurred applying your purchase. Your Morvane Tokens have been refunded. Please try again!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An alert left open by the previous case would be read as this one's.
        alert->Close();
        player->morvaneTokens = 100;
        // Set again in each round, because replies can change the price.
        CloudHelper::purchaseCosts.relicSlot = 30;
        backend->Answer("ApplyPurchase", c.outcome);
        int thens = 0, errors = 0;
        ScrollCalls::BuyRelicSlot([&](int, const std::vector<CloudHelper::RelicMetadata>&) { ++thens; }, [&] { ++errors; });
        // 100 - 30 = 70, checked before any frame has run and so before a reply can arrive.
        EXPECT_EQ(player->morvaneTokens, 70) << "at once";
        RunFrames(3);
        // The applied case ends at the server's 68 and not at the local 70, so the server's figure
        // wins over the client's sum.
        EXPECT_EQ(player->morvaneTokens, c.after);
        EXPECT_EQ(thens, c.thens);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(Shown(), c.alert);
    }
    EXPECT_EQ(player->relicSlotsBought, 2);
    // This is the price set for the last case. Its reply offered 40 in the metadata, but nothing
    // was taken from a reply that was refused.
    EXPECT_EQ(CloudHelper::purchaseCosts.relicSlot, 30);
    // The client sends the price it believes in, which lets the server refuse when its own
    // differs. A slot needs no further details, so metadata is null.
    EXPECT_EQ(platform::JsonText(Params(0)), R"({"purchaseKey":"relicSlot","expectedCost":30,"metadata":null})");
}

TEST_F(ScrollCallsTest, ARefusedPriceBecomesTheNextTrysAndAnOverchargeWithoutMetadataHandsOnNull) {
    CloudHelper::purchaseCosts.salvageRelic = 5;
    backend->Answer("ApplyPurchase", ScriptedBackend::Reply(Wire({{"success", false}, {"remainingMorvaneTokens", 9}, {"updatedCost", 7}})));
    ScrollCalls::SalvageRelic(server::RelicType::GOLD_P, [](double, double, const CloudHelper::RelicBonusData&) {}, {});
    RunFrames(3);
    // The updated cost replaces the 5 under the same key, so the next try asks with 7.
    EXPECT_EQ(CloudHelper::purchaseCosts.salvageRelic, 7);
    EXPECT_EQ(platform::JsonText(Params(0).at("metadata")), R"({"relicId":200})");

    backend->Answer("ApplyPurchase", ScriptedBackend::Reply(Wire({{"success", true}, {"remainingMorvaneTokens", 3}})));
    // Tells a callback that never ran (empty) from one that was handed a JSON null.
    std::optional<Json> got;
    ScrollCalls::ApplyPurchase("overcharge", 6, [&](const Json& m) { got = m; }, {});
    RunFrames(3);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->is_null());
    // The server's balance is taken although the reply had no metadata.
    EXPECT_EQ(player->morvaneTokens, 3);
}

// The two replies share the scroll, bonus and flat fields, but only the upgrade reply carries
// remainingNuggets. That field decides whether the player's nuggets change.
TEST_F(ScrollCallsTest, WritingLeavesTheNuggetsAndUpgradingSetsThem) {
    const Json flat = {{"flatExpBonus", 1.5}, {"flatGoldBonus", 2.5}, {"adjustedGearGoldBonusForStage", 3.5}};
    Json bonus = testsupport::RelicBonusJson();
    Json scribe = {{"newRelicData", testsupport::RelicJson()}, {"bonusData", bonus}, {"nextRelicCost", 20.0}};
    Json upgrade = {{"remainingNuggets", 4.0}, {"nextSalvageCost", 5.0}, {"newRelicData", testsupport::RelicJson()}, {"bonusData", bonus}};
    // Merges the flat bonuses into the top level of both replies, beside bonusData and not inside
    // it.
    scribe.update(flat);
    upgrade.update(flat);
    backend->Answer("ScribeRelic", ScriptedBackend::Reply(Wire(scribe)));
    backend->Answer("UpgradeRelic", ScriptedBackend::Reply(Wire(upgrade)));
    // A value that neither reply contains, so an unwanted write by ScribeRelic would show.
    player->nuggetsOfWisdom = 99;
    int thens = 0;
    ScrollCalls::ScribeRelic(1, [&](const CloudHelper::RelicMetadata&, const CloudHelper::RelicBonusData&, double) { ++thens; });
    RunFrames(3);
    EXPECT_EQ(player->nuggetsOfWisdom, 99);
    EXPECT_DOUBLE_EQ(player->expFlatBonus, 1.5);
    EXPECT_EQ(CloudHelper::adjustedGearGoldBonusForStage, BigNumber(3.5));
    // Read with the server's record converter, so the expectation follows the fixture's bonus
    // instead of repeating its number. Added to 100, the percentage gives the new maximum health.
    const float health = server::JsonToRelicBonusData(bonus).healthBonusPercent;
    EXPECT_FLOAT_EQ(player->maxHealth, 100 + health);
    ScrollCalls::UpgradeRelic(server::RelicType::EXP_P, 10,
                             [&](double, double, const CloudHelper::RelicMetadata&, const CloudHelper::RelicBonusData&) { ++thens; });
    RunFrames(3);
    // Here the reply states the balance, so 99 becomes 4.
    EXPECT_EQ(player->nuggetsOfWisdom, 4);
    EXPECT_EQ(thens, 2);
    EXPECT_EQ(platform::JsonText(Params(0)), R"({"slotNumber":1})");
    EXPECT_EQ(platform::JsonText(Params(1)), R"({"relicId":100,"levelUps":10})");
}

// An empty object lacks the fields these calls read. Each call must then take its error path and
// must not hand half-read data to its caller.
TEST_F(ScrollCallsTest, EveryScrollCallReachesItsCallerOnFailure) {
    for (const char* name : {"GetRelics", "RelicReflection", "ScribeRelic", "UpgradeRelic"}) {
        backend->Answer(name, ScriptedBackend::Reply(Json::object()));
    }
    int errors = 0;
    auto fail = [&] { ++errors; };
    ScrollCalls::GetRelics([](double, double, double, double, int, const auto&, const auto&, const auto&) { FAIL(); }, fail);
    ScrollCalls::RelicReflection([](double, double, double, const auto&) { FAIL(); }, fail);
    ScrollCalls::ScribeRelic(0, [](const auto&, const auto&, double) { FAIL(); }, fail);
    ScrollCalls::UpgradeRelic(server::RelicType::EXP_P, 1, [](double, double, const auto&, const auto&) { FAIL(); }, fail);
    // Twelve frames are three for each of the four calls, as much as a single call gets in the
    // tests above.
    RunFrames(12);
    EXPECT_EQ(errors, 4);
}

}  // namespace

// ----- the local backend's rules -----

namespace {

// The same calls against the local backend, where prices, offers and balances come from its own
// rules instead of a script.
class ScrollLocalTest : public testsupport::SceneTest {
protected:
    ScrollLocalTest() {
        CloudHelper::backend = local;
        Make("CloudHelper")->AddComponent<CloudHelper>();
        player = Make("Player")->AddComponent<Player>();
        CloseBuild();
        std::optional<std::string> id;
        local->LoginWithCustomId({"guid-scrolls", true, {}}, [&](const platform::LoginResult& r) { id = r.accountId; }, {});
        host.RunUntil([&] { return id.has_value(); }, 10);
        // The nuggets are put into the account's stored row after sign-in, when its id is known.
        // The other values of the row are kept.
        local->WithStore([&](platform::SqliteDatabase& store) {
            auto meta = platform::local_backend::LoadMeta(store, *id);
            meta.nuggets = 1000;
            platform::local_backend::SaveMeta(store, *id, meta);
        });
    }
    template <typename Done>
    void Wait(Done done) {
        host.RunUntil(done, 60);
    }
    std::shared_ptr<platform::LocalBackend> local =
        std::make_shared<platform::LocalBackend>(":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    Player* player = nullptr;
};

// Each step builds on the one before: the reflection makes the offer, writing picks from it by
// index, and the upgrade names the scroll that was written.
TEST_F(ScrollLocalTest, AReflectionOffersScrollsThatAreWrittenUpgradedAndPaidForAtTheServersPrice) {
    std::optional<std::vector<CloudHelper::RelicMetadata>> offer;
    ScrollCalls::RelicReflection([&](double, double, double, const std::vector<CloudHelper::RelicMetadata>& next) { offer = next; });
    Wait([&] { return offer.has_value(); });
    // An ASSERT, because the first choice is read from this list further down.
    ASSERT_EQ(offer->size(), 2u) << "two choices before any slot is bought";
    // The baseline for the next two steps: writing must leave it as it is and upgrading must lower
    // it.
    const double afterReflection = player->nuggetsOfWisdom;
    EXPECT_LT(afterReflection, 1000);

    std::optional<CloudHelper::RelicMetadata> written;
    ScrollCalls::ScribeRelic(0, [&](const CloudHelper::RelicMetadata& r, const CloudHelper::RelicBonusData&, double) { written = r; });
    Wait([&] { return written.has_value(); });
    EXPECT_EQ(written->id, (*offer)[0].id);
    EXPECT_EQ(player->nuggetsOfWisdom, afterReflection);

    std::optional<int> level;
    ScrollCalls::UpgradeRelic(written->id, 10,
                             [&](double, double, const CloudHelper::RelicMetadata& r, const CloudHelper::RelicBonusData&) { level = r.level; });
    Wait([&] { return level.has_value(); });
    // A written scroll starts at level 1, and ten level-ups make it 11.
    EXPECT_EQ(*level, 11);
    EXPECT_LT(player->nuggetsOfWisdom, afterReflection);

    // Brings the client's count in line with the 50 tokens the account holds, since the first
    // deduction is made on the client's own number.
    player->morvaneTokens = 50;
    struct Case {
        int expected;
        bool bought;
        int balance;
    };
    // A new player holds 50 tokens; the first slot costs 50 and the next 75.
    for (const Case c : {Case{50, true, 0}, Case{50, false, 0}, Case{75, false, 0}}) {
        SCOPED_TRACE(c.expected);
        CloudHelper::purchaseCosts.relicSlot = c.expected;
        bool bought = false, failed = false;
        ScrollCalls::BuyRelicSlot([&](int, const auto&) { bought = true; }, [&] { failed = true; });
        // Waits for either callback, as two of the three rounds are meant to fail.
        Wait([&] { return bought || failed; });
        EXPECT_EQ(bought, c.bought);
        EXPECT_EQ(player->morvaneTokens, c.balance);
    }
    // One round of the three bought a slot.
    EXPECT_EQ(player->relicSlotsBought, 1);
    EXPECT_EQ(CloudHelper::purchaseCosts.relicSlot, 75) << "the refused price is asked next";
}

}  // namespace
