// The inventory calls end to end with the local backend: the player record it serves is read by
// the game's own readers and reconciled into the live inventory.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "fighters/Player.h"
#include "items/InventoryCalls.h"
#include "platform/LocalBackend.h"
#include "platform/LocalBackendPlayer.h"
#include "server/CloudHelper.h"
#include "tests/support/SceneFixture.h"

namespace {

using platform::Json;
namespace lb = platform::local_backend;

// Puts the inventory calls on a real LocalBackend instead of scripted replies. Logging in yields
// the account, Issue writes items straight into that account's record, and a sync then has to
// carry them to the live player. The tests wait on a condition with a time limit, not for a fixed
// number of frames, since the store works on its own thread.
class InventoryLocalBackend : public testsupport::SceneTest {
protected:
    // Runs the work on the backend's store (on its thread) and hands back what it returns.
    template <typename Work>
    auto OnStore(Work work) {
        // The optional carries the value out of a callback that returns nothing, and spares the
        // type a default constructor. It is read straight after WithStore, and the work has to
        // return something, as there is no optional of void.
        std::optional<decltype(work(std::declval<platform::SqliteDatabase&>()))> result;
        EXPECT_TRUE(local->WithStore([&](platform::SqliteDatabase& store) { result = work(store); }));
        return *result;
    }
    InventoryLocalBackend() {
        // Set before the CloudHelper component exists, so the backend is in place from that
        // component's first moment.
        CloudHelper::backend = local;
        Make("CloudHelper")->AddComponent<CloudHelper>();
        player = Make("Player")->AddComponent<Player>();
        CloseBuild();
        bool done = false;
        local->LoginWithCustomId({"guid-items", true, {}}, [&](const platform::LoginResult& r) {
            account = r.accountId;
            done = true;
        }, {});
        // The account name arrives with the login reply, and both Issue and the store lookups need
        // it, so no test body may start before this.
        host.RunUntil([&] { return done; }, 10);
    }
    // The static pointer would otherwise keep this test's store alive and hand it to the next
    // test.
    ~InventoryLocalBackend() override { CloudHelper::backend.reset(); }

    // Returns the new item's id. Items differ in their cost alone; each brings a flat gold bonus
    // of 3. The live player learns of one at the next sync.
    std::int64_t Issue(double goldCost) {
        return OnStore([&](platform::SqliteDatabase& store) { return lb::IssueItem(store, account,
                             {{"et", 57}, {"goldCost", goldCost}, {"colour", "1-2-3-255"}, {"tier", 1},
                              {"basedOnEnemyGold", 10.0}, {"quality", "basic"}, {"royalAugmentLevel", 0},
                              {"flatExp", 1.0}, {"flatGold", 3.0}}); });
    }

    // SQLite's in-memory database starts empty and vanishes with its connection, so tests share no
    // records. Replies come on a following frame, so waiting has to run frames.
    std::shared_ptr<platform::LocalBackend> local = std::make_shared<platform::LocalBackend>(":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    Player* player = nullptr;
    std::string account;
};

TEST_F(InventoryLocalBackend, ASyncBringsTheServersItemsIntoTheLiveInventory) {
    const std::int64_t a = Issue(100);
    const std::int64_t b = Issue(40);
    bool synced = false;
    InventoryCalls::SynchroniseInventory({}, [&] { synced = true; });
    host.RunUntil([&] { return synced; }, 30);
    ASSERT_TRUE(synced);
    ASSERT_EQ(player->inventory.size(), 2u);
    EXPECT_EQ(player->inventory[0]->data.id, a);
    EXPECT_TRUE(player->equipped.empty());

    // Wear one, sell the other: the server keeps both changes and the live copy follows.
    player->EquipItem(player->inventory[0].get());
    synced = false;
    // Names the item to sell; the worn one is not passed, as the call collects the worn ids from
    // the player itself.
    InventoryCalls::SynchroniseInventory({b}, [&] { synced = true; });
    host.RunUntil([&] { return synced; }, 30);
    ASSERT_TRUE(synced);
    ASSERT_EQ(player->inventory.size(), 1u);
    ASSERT_EQ(player->equipped.size(), 1u);
    EXPECT_EQ(player->equipped[0]->data.id, a);
    EXPECT_GT(player->gold, BigNumber(0)) << "the sale was paid";
    // Both items were issued with a flat gold of 3, so 3 and not 6 shows that the worn one counts
    // and the sold one does not.
    EXPECT_EQ(player->goldFlatBonus, BigNumber(3.0));
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
}

TEST_F(InventoryLocalBackend, ASlotPurchaseWithoutGoldIsRefusedAndTheRecordStillApplies) {
    // A deliberately wrong count, so that the match with the store below can come from nothing but
    // the applied record.
    player->maxEquipped = 99;
    std::optional<bool> success;
    InventoryCalls::BuyEquipmentSlotUpgrade([&](bool s) { success = s; }, {});
    host.RunUntil([&] { return success.has_value(); }, 30);
    ASSERT_TRUE(success.has_value());
    EXPECT_FALSE(*success);
    EXPECT_EQ(player->maxEquipped, OnStore([&](platform::SqliteDatabase& store) { return lb::LoadPlayer(store, account).maxEquipped; }));
}

}  // namespace
