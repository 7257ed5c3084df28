// Experience, the gym and the shop end to end with the local backend: the server decides what
// each gain, lesson and purchase is worth, and the client follows its records.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "fighters/Character.h"
#include "training/TrainingMethod.h"
#include "fighters/ConsumableCalls.h"
#include "fighters/Player.h"
#include "items/ShopCalls.h"
#include "platform/LocalBackend.h"
#include "platform/LocalBackendPlayer.h"
#include "fighters/AntiCheat.h"
#include "server/CloudHelper.h"
#include "tests/support/SceneFixture.h"
#include "training/TrainingCalls.h"

namespace {

using platform::Json;
namespace lb = platform::local_backend;

// Runs the real client components against a local backend with one account signed in. The tests
// act as the server side by editing the store through OnStore, and read the outcome from player
// once a reply has been applied.
class ProgressLocalBackend : public testsupport::SceneTest {
protected:
    // The member initialisers below have run before this body, so local already exists when it
    // becomes the shared static backend. The backend is set before the CloudHelper component is
    // made, and the sign-in comes last, once the scene is built.
    ProgressLocalBackend() {
        CloudHelper::backend = local;
        Make("CloudHelper")->AddComponent<CloudHelper>();
        player = Make("Player")->AddComponent<Player>();
        antiCheat = Make("AntiCheat")->AddComponent<AntiCheat>();
        CloseBuild();
        bool done = false;
        // The reply comes on a later frame, so the constructor runs frames until it has arrived.
        // The account id it brings is the key to the rows that the tests load and save.
        local->LoginWithCustomId({"guid-progress", true, {}}, [&](const platform::LoginResult& r) {
            account = r.accountId;
            done = true;
        }, {});
        host.RunUntil([&] { return done; }, 10);
    }
    // The backend pointer is static and would otherwise carry this test's store into the next one.
    ~ProgressLocalBackend() override { CloudHelper::backend.reset(); }

    template <typename Work>
    void OnStore(Work work) {
        EXPECT_TRUE(local->WithStore([&](platform::SqliteDatabase& store) { work(store); }));
    }
    // Loads the row, changes the gold and saves it, so the other columns keep their values. The
    // client's own gold does not change here; it follows with a later reply.
    void SetGold(double gold) {
        OnStore([&](platform::SqliteDatabase& store) {
            lb::PlayerRow row = lb::LoadPlayer(store, account);
            row.gold = gold;
            lb::SavePlayer(store, account, row);
        });
    }
    // Syncs the buffer now and waits for the reply.
    void Sync() {
        bool synced = false;
        // The callback marks the end of the sync. A failed ASSERT below leaves this helper but not
        // the test that called it.
        antiCheat->DoAfterExpSync(true, [&] { synced = true; });
        host.RunUntil([&] { return synced; }, 60);
        ASSERT_TRUE(synced);
    }
    template <typename Done>
    void Await(Done done) {
        ASSERT_TRUE(host.RunUntil(done, 60));
    }

    // An in-memory SQLite database starts empty, and GoogleTest builds a new fixture for each
    // test, so no progress passes from one test to another.
    std::shared_ptr<platform::LocalBackend> local =
        std::make_shared<platform::LocalBackend>(":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    Player* player = nullptr;
    AntiCheat* antiCheat = nullptr;
    std::string account;
};

TEST_F(ProgressLocalBackend, AnHonestGainIsKeptAndAForgedOneIsRefusedAndUndone) {
    // A few seconds of training: what the first sync may bring.
    player->AddExp(10);
    Sync();
    EXPECT_DOUBLE_EQ(player->exp, 10);
    EXPECT_EQ(player->level, 1);
    EXPECT_EQ(player->rank, Player::UNRANKED) << "no name yet, so not on the level leaderboard the rank is read from";

    // A forged gain: a level-up and boosts that the server never granted.
    player->AddExp(1e9);
    // These fields are written straight to the client, past any server call. Only the reply to the
    // sync can bring them back to 1.
    player->level = 50;
    player->basePowerLevel = engine::Decimal(99);
    player->powerLevel = engine::Decimal(150);
    Sync();
    EXPECT_DOUBLE_EQ(player->exp, 10) << "back to what the server accepted";
    EXPECT_EQ(player->level, 1);
    EXPECT_EQ(player->basePowerLevel, engine::Decimal(1));
    EXPECT_EQ(player->powerLevel, engine::Decimal(1));
    // A refused gain must also leave the buffer, or it would still be waiting at the next sync.
    EXPECT_EQ(antiCheat->unsynchronisedExp, 0);
    OnStore([&](platform::SqliteDatabase& store) {
        // Reads the stored record as well, since the client could show 10 while the server had
        // kept something else.
        EXPECT_DOUBLE_EQ(lb::LoadGrowth(store, account).record["exp"].get<double>(), 10);
    });

    // Named, he stands on the board, alone: first, as the board lists him.
    OnStore([&](platform::SqliteDatabase& store) {
        store.Prepare("INSERT INTO display_names (name_key, account_id) VALUES ('kai', ?1)").Bind(1, account).Step();
    });
    // (A little: the first sync spent most of the training ticks the server's clock allows.)
    player->AddExp(1);
    Sync();
    // Ranks count from zero, so first place is 0 and differs from UNRANKED.
    EXPECT_EQ(player->rank, 0);
}

TEST_F(ProgressLocalBackend, LessonsFinishInOrderAndTheNextOneIsBoughtForGold) {
    // Wraps one CompleteTraining call and waits for whichever callback ends it. A refusal leaves
    // skill untouched.
    auto complete = [&](bool& ok, std::optional<Character::Skill>& skill) {
        bool over = false;
        TrainingCalls::CompleteTraining([&](std::optional<Character::Skill> s, int) { skill = s; ok = over = true; },
                                        [&] { ok = false; over = true; }, {});
        Await([&] { return over; });
    };
    // Starts as true so that the EXPECT_FALSE below proves the failure callback ran.
    bool ok = true;
    std::optional<Character::Skill> skill;
    complete(ok, skill);
    EXPECT_FALSE(ok) << "level 1 has not reached the first lesson's goal";
    EXPECT_FALSE(player->trainingModePassed) << "a refusal is an error: nothing was answered";

    // The experience goes into the stored record directly, so no sync has to accept it as trained.
    OnStore([&](platform::SqliteDatabase& store) {
        lb::GrowthRow progress = lb::LoadGrowth(store, account);
        lb::GrantExp(progress.record, 250);  // two levels' worth
        lb::SaveGrowth(store, account, progress);
    });
    complete(ok, skill);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(player->trainingModePassed);
    // Asked again (its first answer lost on the way), the server answers as it did the first time
    // and the lesson stays finished once: the next lesson is still only one purchase away.
    skill.reset();
    complete(ok, skill);
    EXPECT_TRUE(ok) << "a repeat is answered, not refused";
    EXPECT_TRUE(player->trainingModePassed);

    // Both callbacks end the wait, but only the first sets success, so a refusal returns false.
    auto upgrade = [&] {
        bool over = false, success = false;
        TrainingCalls::UpgradeGym([&] { success = over = true; }, [&] { over = true; });
        Await([&] { return over; });
        return success;
    };
    EXPECT_FALSE(upgrade()) << "no gold";
    SetGold(1000);
    EXPECT_TRUE(upgrade());
    EXPECT_EQ(player->trainingMode, TrainingMethod::Mode::RUBBER_BALL);
    // Moving to the next lesson clears the passed mark. Its goal is level 3, which the two levels
    // granted above already reach from level 1, so it can be completed without more experience.
    EXPECT_FALSE(player->trainingModePassed);
    EXPECT_EQ(player->gymMeta.targetLevel, 3);
    EXPECT_EQ(player->gymMeta.skill, Character::Skill::BLOCK);
    complete(ok, skill);
    ASSERT_TRUE(ok);
    EXPECT_EQ(skill, Character::Skill::BLOCK);
}

TEST_F(ProgressLocalBackend, TheShopSellsOncePerStockAndAConsumableLeavesAnEndTime) {
    std::optional<CloudHelper::ShopData> shop;
    CloudHelper::GetShopData([&](const CloudHelper::ShopData& s) { shop = s; }, [] {});
    Await([&] { return shop.has_value(); });
    EXPECT_GT(shop->secondsUntilRestock, 0);
    EXPECT_LE(shop->secondsUntilRestock, 600);
    ASSERT_FALSE(shop->items.empty());
    ASSERT_TRUE(shop->collectible.has_value());

    // An empty optional means no answer yet, while false is an answer: the refusal.
    std::optional<bool> bought;
    ShopCalls::BuyConsumableFromShop(Consumable::Type::STAMINA_PILLS, [&](bool s, auto&) { bought = s; }, {});
    Await([&] { return bought.has_value(); });
    EXPECT_FALSE(*bought) << "no gold yet";
    EXPECT_TRUE(player->consumables.empty());

    SetGold(2000);
    // Without the reset the old answer would still be there and the wait would end at once.
    bought.reset();
    ShopCalls::BuyConsumableFromShop(Consumable::Type::STAMINA_PILLS, [&](bool s, auto&) { bought = s; }, {});
    Await([&] { return bought.has_value(); });
    ASSERT_TRUE(*bought);
    ASSERT_EQ(player->consumables.size(), 1u);
    // The pills cost 60: 2000 - 60 = 1940.
    EXPECT_EQ(player->gold, BigNumber(1940));

    std::optional<bool> used;
    // Taken before the call, so the 600 seconds are measured from just before use; the tolerance
    // of 2 covers the frames until the reply.
    const double before = engine::Time::realtimeSinceStartup();
    ConsumableCalls::UseConsumable(player->consumables[0], [&](bool s) { used = s; }, {});
    Await([&] { return used.has_value(); });
    ASSERT_TRUE(*used);
    EXPECT_TRUE(player->consumables.empty()) << "the last pill is gone on the server too";
    EXPECT_NEAR(player->staminaPillEndTime, before + 600, 2);

    std::optional<bool> item;
    ShopCalls::BuyItemFromShop(shop->items[0].id, [&](bool s) { item = s; }, {});
    Await([&] { return item.has_value(); });
    EXPECT_TRUE(*item);
    EXPECT_EQ(player->inventory.size(), 1u);
    item.reset();
    ShopCalls::BuyItemFromShop(shop->items[0].id, [&](bool s) { item = s; }, {});
    Await([&] { return item.has_value(); });
    EXPECT_FALSE(*item) << "each item sells once";

    // The first round buys and the second is refused, so the count must read 1 after both.
    for (bool expectSuccess : {true, false}) {
        std::optional<bool> book;
        ShopCalls::BuySkillBook(false, [&](bool s, const BigNumber&) { book = s; }, {});
        Await([&] { return book.has_value(); });
        EXPECT_EQ(*book, expectSuccess) << "one book of a kind per stock";
        EXPECT_EQ(player->wisBooksBought, 1);
    }
}

TEST_F(ProgressLocalBackend, ASecretCollectibleCountsOnceHoweverOftenItIsSent) {
    for (int i = 0; i < 2; ++i) CloudHelper::AddSecretCollectible(Player::CollectionType::SENSEI, 0);
    RunFrames(20);
    // The calls have no callbacks, so this checks that none is still running before the store is
    // read.
    EXPECT_FALSE(CloudHelper::IsScriptRunning());
    OnStore([&](platform::SqliteDatabase& store) {
        const Json record = lb::PlayerRecordJson(store, account);
        EXPECT_EQ(record["collections"]["collectibles"]["121"], Json({1, 0, 0, 0, 0}));
    });
}

}  // namespace
