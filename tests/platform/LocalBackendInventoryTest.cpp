// The local backend's equipment rules: a sale pays once however often its id comes back, worn ids
// must be owned and fit the slots, a refused request changes nothing, and slots and upgrades cost
// gold.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"
#include "tests/support/SceneFixture.h"

namespace {

using platform::Json;
using platform::LocalBackend;
namespace lb = platform::local_backend;

// Tests reach the in-memory backend two ways: Run calls a server function as the game would and
// waits for its answer, while OnStore reads or writes rows directly and so skips the function's
// own checks. The constructor logs one player in and leaves his id in account, which the row
// helpers then use. A typical test writes items and gold through Issue and SetGold, sends a
// request, and compares the reply or the stored rows with figures worked out from lb::RULES.
// Refusals come in two forms, an "error" entry or a reply whose "success" is false, and the tests
// tell them apart.
class LocalBackendInventoryTest : public testsupport::SceneTest {
protected:
    // Runs the work on the backend's store (on its thread) and hands back what it returns.
    template <typename Work>
    auto OnStore(Work work) {
        // The stored type is whatever the work returns for a database, so the work has to return a
        // value: an optional of void does not compile. That is why work that merely writes ends in
        // return 0.
        std::optional<decltype(work(std::declval<platform::SqliteDatabase&>()))> result;
        // The lambda captures locals by reference and result is read on the next line, so this
        // relies on WithStore having finished the work before it returns.
        EXPECT_TRUE(backend.WithStore([&](platform::SqliteDatabase& store) { result = work(store); }));
        return *result;
    }
    LocalBackendInventoryTest() {
        CloseBuild();
        // Both callbacks set the flag, so a failed login ends the wait at once, with account left
        // empty, instead of using up the limit.
        bool done = false;
        backend.LoginWithCustomId(
            {"guid-inventory", true, {}},
            [&](const platform::LoginResult& result) {
                account = result.accountId;
                done = true;
            },
            [&](const platform::BackendError&) { done = true; });
        host.RunUntil([&] { return done; }, 60);
    }

    // Runs the function and returns its result (the reply, or the script error in "error").
    Json Run(const std::string& name, std::optional<Json> parameters) {
        // An empty optional means that no answer has come yet. The failure callback of the call is
        // left empty, so a failure reported there also ends as "no answer" once the wait's limit
        // is reached.
        std::optional<platform::ExecuteFunctionResult> result;
        backend.ExecuteFunction({name, std::move(parameters), platform::ExecuteFunctionRequest::Revision::LIVE},
                                [&](const platform::ExecuteFunctionResult& r) { result = r; }, {});
        host.RunUntil([&] { return result.has_value(); }, 60);
        if (!result) return {{"error", "no answer"}};
        if (result->error) return {{"error", result->error->message}};
        return result->functionResult;
    }
    // Both lists are sent here even when empty; a request that lacks one has to be built through
    // Run.
    Json Sync(const Json& worn, const Json& sold) {
        return Run("SynchroniseInventory", Json{{"equippedIds", worn}, {"soldIds", sold}});
    }
    // Writes the row directly, so no gold is charged. Cost and quality are the caller's; the flat
    // bonuses are fixed at 2 experience and 4 gold, which the sums and the upgrade test further
    // down count on.
    std::int64_t Issue(double goldCost, const char* quality = "BASIC") {
        return OnStore([&](platform::SqliteDatabase& store) { return lb::IssueItem(store, account,
                             {{"et", 57}, {"goldCost", goldCost}, {"colour", "1-2-3-255"}, {"tier", 1},
                              {"basedOnEnemyGold", 10.0}, {"quality", quality}, {"royalAugmentLevel", 0},
                              {"flatExp", 2.0}, {"flatGold", 4.0}}); });
    }
    // Saves gold and slot count together: a call without slots puts the count back to the starting
    // one, whatever it was before.
    void SetGold(double gold, int slots = lb::RULES.startingEquipmentSlots) {
        OnStore([&](platform::SqliteDatabase& store) { lb::SavePlayer(store, account, {gold, slots}); return 0; });
    }
    // Reads the stored row rather than a reply, so a test sees what was kept.
    double Gold() { return OnStore([&](platform::SqliteDatabase& store) { return lb::LoadPlayer(store, account).gold; }); }
    std::size_t Owned() { return OnStore([&](platform::SqliteDatabase& store) { return lb::LoadItems(store, account).size(); }); }

    // Replies arrive on a later frame, which is why each request is followed by host.RunUntil.
    LocalBackend backend{":memory:", LocalBackend::ReplyTiming::NEXT_FRAME};
    std::string account;
};

TEST_F(LocalBackendInventoryTest, ASaleIsPaidOnceHoweverOftenItsIdIsSent) {
    const std::int64_t a = Issue(100);
    const std::int64_t b = Issue(40);
    EXPECT_NE(a, b) << "the store issues each id once";
    const double share = lb::RULES.saleShareOfCost;

    // The same id twice in one list pays 100 * share and not 200 * share: repeats are dropped
    // within a request as well as between requests.
    Json reply = Sync(Json::array(), Json::array({a, a}));
    ASSERT_FALSE(reply.contains("error")) << reply.dump();
    EXPECT_DOUBLE_EQ(reply["player"]["gold"].get<double>(), 100 * share);
    // A retry after a reply that never arrived sends the same ids again; an id never owned is passed over.
    reply = Sync(Json::array(), Json::array({a, 999}));
    // Unlike a worn id that is not owned, an unknown sold id is no error. A retry could otherwise
    // fail on items that its first attempt had already sold.
    ASSERT_FALSE(reply.contains("error")) << reply.dump();
    EXPECT_DOUBLE_EQ(Gold(), 100 * share);
    ASSERT_EQ(reply["player"]["inventory"].size(), 1u);
    EXPECT_EQ(reply["player"]["inventory"][0]["id"], b);
}

TEST_F(LocalBackendInventoryTest, NoItemOnAFreshStoreIsGivenTheIdsOfTheStartingGiAndBelt) {
    // The game keeps ids 1 and 2 from sale and from the list until the hall sensei hands them over.
    const std::int64_t first = Issue(10);
    // There has been no check-in, so the player does not hold pieces 1 and 2 yet; the count starts
    // at 3 all the same.
    const std::int64_t second = Issue(10);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 4);
}

TEST_F(LocalBackendInventoryTest, EveryNewFighterHoldsTheStartingGiAndBeltUnwornUntilHeIsInTheGym) {
    // Two fighters on one store: each holds his own pieces 1 and 2 beside the outfit he wears.
    const std::string first = account;
    // Takes the owner as a parameter because the test compares two players, while account names
    // one at a time.
    auto items = [&](const std::string& who) {
        return OnStore([&](platform::SqliteDatabase& store) { return lb::LoadItems(store, who); });
    };
    auto checkIn = [&] { return Run("CheckIn", Json{{"offlineProgressType", -1}, {"appStarting", true}}); };
    ASSERT_FALSE(checkIn().contains("error"));
    ASSERT_FALSE(checkIn().contains("error")) << "a second check-in gives nothing twice";
    bool done = false;
    // The callback overwrites account, and later check-ins act for the new login. The first
    // player's id had to be copied beforehand for the comparison below.
    backend.LoginWithCustomId(
        {"guid-second-fighter", true, {}}, [&](const platform::LoginResult& r) { account = r.accountId; done = true; },
        [&](const platform::BackendError&) { done = true; });
    host.RunUntil([&] { return done; }, 60);
    ASSERT_NE(account, first);
    ASSERT_FALSE(checkIn().contains("error"));
    for (const std::string& who : {first, account}) {
        SCOPED_TRACE(who);
        const std::vector<lb::ItemRow> held = items(who);
        // Three pieces after two check-ins show that the second added none. The positions below
        // rely on LoadItems answering in the order of the ids.
        ASSERT_EQ(held.size(), 3u);
        EXPECT_EQ(held[0].id, 1);
        EXPECT_EQ(held[0].record["et"], lb::WORLD_RULES.startingGiType);
        EXPECT_EQ(held[1].id, 2);
        EXPECT_EQ(held[1].record["et"], lb::WORLD_RULES.startingBeltType);
        // A wornSlot of -1 means not worn; worn pieces count their slots from 0, as the outfit
        // does below.
        EXPECT_EQ(held[0].wornSlot, -1);
        EXPECT_EQ(held[1].wornSlot, -1);
        EXPECT_EQ(held[2].id, 3);
        EXPECT_EQ(held[2].record["et"], lb::WORLD_RULES.startingOutfitType);
        EXPECT_EQ(held[2].wornSlot, 0);
    }
    // Once in the gym, pieces sold or not are his own business: nothing comes back.
    OnStore([&](platform::SqliteDatabase& store) {
        // Piece 1 is taken away and senseiState set to 3 in one go, so the next check-in meets a
        // player who lacks the piece but is past the point where it is handed out. Pieces 2 and 3
        // remain.
        lb::RemoveItem(store, account, 1);
        lb::GrowthRow growth = lb::LoadGrowth(store, account);
        growth.record["senseiState"] = 3;
        lb::SaveGrowth(store, account, growth);
        return 0;
    });
    ASSERT_FALSE(checkIn().contains("error"));
    EXPECT_EQ(items(account).size(), 2u);
}

TEST_F(LocalBackendInventoryTest, AFightersItemIdsOnlyGrowAndAStoreWithSharedIdsKeepsThem) {
    const std::int64_t a = Issue(10);
    // With its one row gone, the table no longer shows that the id was used. An id worked out from
    // the remaining rows alone would be given out again.
    OnStore([&](platform::SqliteDatabase& store) { lb::RemoveItem(store, account, a); return 0; });
    EXPECT_GT(Issue(10), a) << "an id sold is never given again";

    // A store from before: one id sequence for every fighter.
    platform::SqliteDatabase old(":memory:");
    // Here the id alone is the primary key, so no two players can share one: a holds 3 and 7, b
    // holds 4. The gaps come from the shared sequence and must survive the migration.
    old.Exec(R"(CREATE TABLE accounts (id TEXT PRIMARY KEY);
                CREATE TABLE player_counters (account_id TEXT NOT NULL, name TEXT NOT NULL, value REAL NOT NULL,
                                              PRIMARY KEY (account_id, name));
                CREATE TABLE player_items (id INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT NOT NULL,
                                           record TEXT NOT NULL, worn_slot INTEGER NOT NULL DEFAULT -1);
                INSERT INTO accounts VALUES ('a'), ('b');
                INSERT INTO player_items (id, account_id, record, worn_slot) VALUES
                    (3, 'a', '{"et": 1}', 0), (4, 'b', '{"et": 1}', 0), (7, 'a', '{"et": 5}', -1);)");
    old.Exec(lb::ITEM_IDS_MIGRATION);
    const std::vector<lb::ItemRow> kept = lb::LoadItems(old, "a");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].id, 7);
    EXPECT_EQ(kept[0].wornSlot, 0);
    // Each player continues from his own highest id: a from 7 to 8, b from 4 to 5, although 7 was
    // the highest in the shared table.
    EXPECT_EQ(lb::IssueItem(old, "a", Json{{"et", 2}}), 8);
    EXPECT_EQ(lb::IssueItem(old, "b", Json{{"et", 2}}), 5);
    // A reserved id is given once: the first call inserts the piece, the second answers false and
    // changes nothing the caller must undo. An id outside the reserved ones throws instead; b does
    // not hold 3, so that is not the "held already" case.
    EXPECT_TRUE(lb::IssueReservedItem(old, "b", 1, Json{{"et", 44}}));
    EXPECT_FALSE(lb::IssueReservedItem(old, "b", 1, Json{{"et", 44}})) << "held already";
    EXPECT_THROW(lb::IssueReservedItem(old, "b", 3, Json{{"et", 44}}), platform::SqliteError);
}

TEST_F(LocalBackendInventoryTest, AConsumableIsUsedOnlyFromAHeldStackAndTheClaimedHealthIsBounded) {
    // Health and the boss flag are passed as Json so that a test can send a text, a null or a
    // number out of range.
    auto use = [&](const char* type, Json health, Json boss = false) {
        return Run("UseConsumable", Json{{"itemType", type}, {"currentHealthPercentage", health}, {"isFightingBoss", boss}});
    };
    // Having none of the item is an ordinary answer with success false; malformed claims further
    // down are answered with an error.
    Json reply = use("STAMINA_PILLS", 50);
    ASSERT_FALSE(reply.contains("error")) << reply.dump();
    EXPECT_FALSE(reply["success"].get<bool>()) << "none held";

    OnStore([&](platform::SqliteDatabase& store) {
        lb::GrowthRow growth = lb::LoadGrowth(store, account);
        growth.record["consumables"] = Json::array({Json{{"type", "STAMINA_PILLS"}, {"goldCost", 5.0}, {"quantity", 2}},
                                                    Json{{"type", "BEAN"}, {"goldCost", 5.0}, {"quantity", 1}}});
        lb::SaveGrowth(store, account, growth);
        return 0;
    });
    // One value on each side of the range from 0 to 100, then two wrong types. All are sent while
    // two pills are held, so an empty stack cannot be the reason for the error.
    for (const Json& health : {Json(-1), Json(100.5), Json("full"), Json(nullptr)}) {
        EXPECT_TRUE(use("STAMINA_PILLS", health).contains("error")) << health.dump();
    }
    EXPECT_TRUE(use("STAMINA_PILLS", 50, "yes").contains("error")) << "the boss claim is a flag";
    EXPECT_TRUE(use("PILLS_OF_PLENTY", 50).contains("error"));
    reply = use("STAMINA_PILLS", 50);
    ASSERT_FALSE(reply.contains("error")) << reply.dump();
    EXPECT_TRUE(reply["success"].get<bool>());
    // Going from 2 to 1 also shows that the refused calls before took no pill.
    EXPECT_EQ(reply["playerData"]["consumables"][0]["quantity"], 1);
    // A bean at full health does nothing, so it is not taken.
    reply = use("BEAN", 100);
    EXPECT_FALSE(reply["success"].get<bool>());
    EXPECT_EQ(reply["playerData"]["consumables"].size(), 2u);
}

TEST_F(LocalBackendInventoryTest, WornItemsMustBeOwnedFitTheSlotsAndARefusalChangesNothing) {
    // Two slots for the three items issued next, so wearing all three is one too many, and an odd
    // 10 gold that any paid sale would change.
    SetGold(10, 2);
    const std::int64_t a = Issue(100);
    const std::int64_t b = Issue(100);
    const std::int64_t c = Issue(100);
    struct Refused {
        const char* why;
        Json worn;
        Json sold;
    };
    // Where the case allows it, a valid sale of b travels with the bad worn list. If sales were
    // applied before the worn ids were checked, gold and the item count would show it.
    const Refused cases[] = {
        {"not owned", Json::array({a, 404}), Json::array({b})},
        {"sold in the same request", Json::array({b}), Json::array({b})},
        {"worn twice", Json::array({a, a}), Json::array({b})},
        {"more than the slots", Json::array({a, b, c}), Json::array()},
        {"an id that is no id", Json::array({-1}), Json::array({b})},
        {"a text for an id", Json::array({"a"}), Json::array()},
        {"no list", Json(5), Json::array()},
    };
    for (const Refused& r : cases) {
        SCOPED_TRACE(r.why);
        const Json reply = Sync(r.worn, r.sold);
        EXPECT_TRUE(reply.contains("error")) << reply.dump();
        EXPECT_DOUBLE_EQ(Gold(), 10) << "no sale was kept";
        EXPECT_EQ(Owned(), 3u);
    }
    // A missing soldIds is refused rather than read as an empty list.
    EXPECT_TRUE(Run("SynchroniseInventory", Json{{"equippedIds", Json::array()}}).contains("error"));

    const Json worn = Sync(Json::array({c, a}), Json::array());
    ASSERT_FALSE(worn.contains("error")) << worn.dump();
    EXPECT_EQ(worn["player"]["equipped"], Json::array({c, a})) << "in the order sent";
    // Two worn pieces at 2 experience and 4 gold each give 4 and 8; the unworn third adds nothing.
    EXPECT_DOUBLE_EQ(worn["flatExpBonus"].get<double>(), 4.0);
    EXPECT_DOUBLE_EQ(worn["flatGoldBonus"].get<double>(), 8.0);
}

TEST_F(LocalBackendInventoryTest, SlotsCostRisingGoldAndARefusalAnswersTheUnchangedRecord) {
    const double first = lb::RULES.slotBaseCost;
    const double second = first * lb::RULES.slotCostGrowth;
    // Enough for the first slot, after which second - 1 is left, one short of the next price.
    SetGold(first + second - 1);

    Json reply = Run("BuyEquipmentSlotUpgrade", std::nullopt);
    ASSERT_TRUE(reply.at("success").get<bool>()) << reply.dump();
    EXPECT_EQ(reply["playerData"]["maxEquipped"], lb::RULES.startingEquipmentSlots + 1);
    EXPECT_DOUBLE_EQ(reply["playerData"]["gold"].get<double>(), second - 1);

    reply = Run("BuyEquipmentSlotUpgrade", std::nullopt);
    EXPECT_FALSE(reply.at("success").get<bool>()) << "one gold short of the risen price";
    EXPECT_EQ(reply["playerData"]["maxEquipped"], lb::RULES.startingEquipmentSlots + 1);
    EXPECT_DOUBLE_EQ(reply["playerData"]["gold"].get<double>(), second - 1);

    // Gold is plentiful here, so the limit on slots is the one thing that can refuse.
    SetGold(1e12, lb::RULES.maxEquipmentSlots);
    reply = Run("BuyEquipmentSlotUpgrade", std::nullopt);
    EXPECT_FALSE(reply.at("success").get<bool>()) << "no slot beyond the most";
    EXPECT_DOUBLE_EQ(Gold(), 1e12);
}

TEST_F(LocalBackendInventoryTest, AnUpgradeRaisesTheQualityForGoldAndRefusesWhatItCannotDo) {
    const std::int64_t basic = Issue(100);
    const std::int64_t royal = Issue(100, "royal");
    // Index 0 is the factor for a basic item. The player gets exactly this amount, so the upgrade
    // also shows that gold equal to the price is enough and leaves 0.
    const double cost = 100 * lb::RULES.upgradeCostFactorByQuality[0];
    SetGold(cost);

    // The two refusals come before the upgrade that works, so that they are judged while the gold
    // is still there.
    EXPECT_TRUE(Run("UpgradeEquipment", Json{{"equipmentId", royal}}).contains("error")) << "already the highest";
    EXPECT_TRUE(Run("UpgradeEquipment", Json{{"equipmentId", 404}}).contains("error")) << "not owned";
    const Json reply = Run("UpgradeEquipment", Json{{"equipmentId", basic}});
    ASSERT_FALSE(reply.contains("error")) << reply.dump();
    // The basic item was issued first, so it stands first in the inventory.
    EXPECT_EQ(reply["inventory"][0]["quality"], "MILITARY");
    EXPECT_DOUBLE_EQ(reply["inventory"][0]["flatGold"].get<double>(), 4.0 * lb::RULES.upgradeBonusFactor);
    EXPECT_DOUBLE_EQ(reply["gold"].get<double>(), 0);
    EXPECT_TRUE(Run("UpgradeEquipment", Json{{"equipmentId", basic}}).contains("error")) << "no gold left";
}

}  // namespace
