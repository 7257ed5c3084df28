// The pickups a defeated enemy leaves and the spawner that lays them out.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "combat/CoinSpawner.h"
#include "combat/Collectable.h"
#include "combat/CombatPrefabs.h"
#include "combat/CombatTemplates.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "fighters/Player.h"
#include "items/CollectionHelper.h"
#include "items/Equipment.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace {

// A player who counts the sounds played on him.
class ListeningPlayer : public Player {
public:
    std::vector<float> volumes;
    engine::AudioSource* PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch) override {
        // Noted before it is passed on, so the list counts requests to play, whatever the base
        // then does with them.
        volumes.push_back(volume);
        return Player::PlaySound(clip, volume, pitch);
    }
};

class PickupsTest : public testsupport::SceneTest {
protected:
    PickupsTest() {
        CombatTemplates::Register();
        Make("Prefabs")->AddComponent<CombatPrefabs>();
        player = Make("Player")->AddComponent<ListeningPlayer>();
        // Pickups are taken once the player is to the right of them, so this far left he takes
        // none until a test moves him.
        player->transform().SetPosition({-1000, 0, 0});
        RunFrames(1);
    }

    // The pickup is returned before its first frame, which leaves the test time to set its value
    // or item.
    template <typename T>
    T* MakePickup(const char* name, float x = 0) {
        engine::Object* o = Make(name);
        o->transform().SetPosition({x, 0, 0});
        return o->AddComponent<T>();
    }
    int Count() const { return static_cast<int>(scene.FindComponents<Coin>().size()); }

    testsupport::TestFighterWorld world;
    ListeningPlayer* player = nullptr;
};

// Adds up the entries from the first index up to but not including the second, so the large and
// small parts can share one boundary.
double Sum(const std::vector<CoinSpawner::CoinEntry>& entries, std::size_t from, std::size_t to) {
    double total = 0;
    for (std::size_t i = from; i < to; ++i) total += static_cast<double>(entries[i].second);
    return total;
}

TEST_F(PickupsTest, CoinsSplitNinetyFivePercentOverOneOrTwoAndTheRestOverFourToEight) {
    // The last row has no small coins because 5% of 0.1 is 0.005, under the smallest part worth
    // laying out.
    struct Case {
        double value;
        int multi;
        bool smallCoins;
    } cases[] = {{100, 1, true}, {100, 3, true}, {0.1, 1, false}};
    engine::Random::Seed(7);
    for (const Case& c : cases) {
        // The number of coins is random, so many seeded runs are made to meet different counts and
        // still repeat exactly.
        for (int run = 0; run < 40; ++run) {
            const auto entries = CoinSpawner::PlanCoins(BigNumber(c.value), c.multi);
            // The large coins come first and share one value, so the run of equal values at the
            // front gives their number. For 100 split in two they are worth 47.5 each, while the
            // small ones are worth at most 1.25.
            const double firstPart = static_cast<double>(entries.front().second);
            std::size_t big = 0;
            while (big < entries.size() && static_cast<double>(entries[big].second) == firstPart) ++big;
            ASSERT_GE(big, static_cast<std::size_t>(c.multi)) << c.value;
            ASSERT_LE(big, static_cast<std::size_t>(2 * c.multi)) << c.value;
            // The multiplier repeats whole sets of coins, so the count divides by it, but the
            // total value stays the same.
            EXPECT_EQ(big % c.multi, 0u);
            EXPECT_NEAR(Sum(entries, 0, big), c.value * 0.95, 1e-3) << c.value;
            const std::size_t small = entries.size() - big;
            if (!c.smallCoins) {
                EXPECT_EQ(small, 0u) << "a part under 0.01 makes no coins";
                continue;
            }
            EXPECT_GE(small, static_cast<std::size_t>(4 * c.multi));
            EXPECT_LE(small, static_cast<std::size_t>(8 * c.multi));
            EXPECT_EQ(small % c.multi, 0u);
            EXPECT_NEAR(Sum(entries, big, entries.size()), c.value * 0.05, 1e-3);
        }
    }
}

TEST_F(PickupsTest, TheSpawnerMakesFourCoinsAFrameThenGoes) {
    engine::Object* o = Make("Spawner");
    o->transform().SetPosition({40, 5, 0});
    // Held by a reference that turns false when the spawner destroys itself.
    const engine::Ref<CoinSpawner> spawner(o->AddComponent<CoinSpawner>());
    spawner->SpawnCoins(BigNumber(100), 3);
    const int first = Count();
    EXPECT_EQ(first, 4) << "the routine runs to its first wait at once";
    RunFrames(1);
    EXPECT_EQ(Count(), 8);
    // Ten more frames at four coins each are ample for the largest plan of 30.
    RunFrames(10);
    const int total = Count();
    // A multiplier of 3 gives 3 to 6 large coins and 12 to 24 small ones, so 15 to 30 in all.
    EXPECT_GE(total, 15);
    EXPECT_LE(total, 30);
    EXPECT_FALSE(spawner) << "gone once its coins are out";
    BigNumber worth;
    for (Coin* coin : scene.FindComponents<Coin>()) worth += coin->value;
    EXPECT_NEAR(static_cast<double>(worth), 100, 1e-3);
}

TEST_F(PickupsTest, ACoinsTemplateGoesByItsTierOfValue) {
    // With nine templates, values under 1 take index 0 and 1 to 999.99 take index 1. The steps
    // widen higher up, so 1e15 and 1e18 share index 6, and anything huge stays at the last index,
    // 8.
    const struct {
        double value;
        int index;
    } cases[] = {{0.5, 0}, {1, 1}, {999.99, 1}, {1000, 2}, {1e6, 3}, {1e15, 6}, {1e18, 6}, {1e21, 7}, {1e27, 8}, {1e60, 8}};
    for (const auto& c : cases) EXPECT_EQ(CoinSpawner::CurrencyTierForValue(c.value, 9), c.index) << c.value;
    ASSERT_NE(CoinSpawner::GetCurrencyTemplateForValue(1000), nullptr);
    EXPECT_EQ(CoinSpawner::GetCurrencyTemplateForValue(1000)->Instantiate(scene)->object().name(), "Coin_2");
}

TEST_F(PickupsTest, TheSameCollectSoundSoonAfterIsQuietenedOrDropped) {
    const auto clip = engine::MakeAudioClip("coin", 1.0f);
    const auto other = engine::MakeAudioClip("box", 1.0f);
    // These are shared by all pickups, so the test sets them itself: this clip last played at time
    // 10.
    Collectable::lastCollectSound = clip;
    Collectable::lastSoundPlayTime = 10;
    const struct {
        double now;
        float factor;
    } cases[] = {{10.05, 0}, {10.101, 0.4f}, {10.24, 0.4f}, {10.251, 0.7f}, {10.49, 0.7f}, {10.501, 1}, {12, 1}};
    // The times lie just either side of each change. A gap of 0.05 s is silent, 0.101 s plays at
    // 0.4, 0.251 s at 0.7 and 0.501 s in full.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Collectable::SoundFactor(*clip, c.now), c.factor) << c.now;
    EXPECT_FLOAT_EQ(Collectable::SoundFactor(*other, 10.01), 1) << "another clip always plays";

    // Four coins taken in one frame make one sound.
    Collectable::lastCollectSound.reset();
    for (int i = 0; i < 4; ++i) {
        Coin* coin = MakePickup<Coin>("Coin");
        coin->collectSound = clip;
        coin->collectSoundVolume = 0.5f;
        coin->value = BigNumber(1);
        // The first coin finds no earlier sound and plays in full. The other three find the same
        // clip at a gap of zero and stay silent, but are still collected.
        EXPECT_TRUE(coin->DoCollection(*player));
    }
    ASSERT_EQ(player->volumes.size(), 1u);
    EXPECT_FLOAT_EQ(player->volumes[0], 0.5f);
}

TEST_F(PickupsTest, APickupIsTakenTheFirstTimeThePlayerIsRightOfIt) {
    player->uncollectedGold = BigNumber(30);
    const engine::Ref<Coin> coin(MakePickup<Coin>("Coin", 50));
    coin->value = BigNumber(30);
    RunFrames(5);
    ASSERT_TRUE(coin) << "the player is still left of it";
    // Measured from where the coin is now and not from where it was made, in case it has moved.
    player->transform().SetPosition({coin->transform().position().x + 50, 0, 0});
    RunFrames(2);
    EXPECT_FALSE(coin);
    // The gold counted as lying on the ground falls by the coin's value, 30 less 30.
    EXPECT_EQ(player->uncollectedGold, BigNumber(0));
}

TEST_F(PickupsTest, AnUntakenPickupGoesAfterTwoMinutesAndLetsGoOfWhatItHeld) {
    // A lost coin of 30 takes 40 down to 10, but takes 20 only to 0 and never below.
    const struct {
        double onTheGround;
        double left;
    } cases[] = {{40, 10}, {20, 0}};
    for (const auto& c : cases) {
        player->uncollectedGold = BigNumber(c.onTheGround);
        // Far to the right of the player, so the coin can go only by running out of time.
        const engine::Ref<Coin> coin(MakePickup<Coin>("Coin", 5000));
        coin->value = BigNumber(30);
        RunSeconds(119);
        ASSERT_TRUE(coin);
        RunSeconds(2);
        EXPECT_FALSE(coin);
        EXPECT_EQ(player->uncollectedGold, BigNumber(c.left)) << c.onTheGround;
    }
    player->uncollectedUnrealisedWisdom = 5;
    auto* wisdom = MakePickup<UnrealisedWisdomDrop>("Wisdom", 5000);
    wisdom->amount = 3;
    RunSeconds(121);
    EXPECT_DOUBLE_EQ(player->uncollectedUnrealisedWisdom, 2);
}

TEST_F(PickupsTest, ASurpriseBoxStaysWhileTheInventoryIsFullAndWalkingPastTriesOnce) {
    Equipment* item = Equipment::Create(Equipment::Type::PYJAMA_SHIRT);
    item->data.id = 55;
    SurpriseBox* box = MakePickup<SurpriseBox>("Box", 50);
    // Already true before any frame has run, so the making of the box sets it.
    EXPECT_TRUE(SurpriseBox::boxExists);
    box->SetItem(item);
    EXPECT_EQ(SurpriseBox::lastEquipmentDropId, 55);
    player->uncollectedEquipment = engine::Ref<Equipment>(item);
    // Empty slots are enough, since the limit is on the size of the list.
    player->inventory.resize(Player::INVENTORY_LIMIT);
    const engine::Ref<SurpriseBox> kept(box);
    RunFrames(2);
    // Just past the box at 50, which sets off the one automatic try.
    player->transform().SetPosition({60, 0, 0});
    RunFrames(2);
    ASSERT_TRUE(kept) << "a full inventory leaves it lying";
    EXPECT_TRUE(kept->alreadyAttemptedAutoCollect);
    // There is room now and the player is still to the right of the box, so the spent attempt is
    // what keeps it lying there.
    player->inventory.clear();
    RunFrames(2);
    ASSERT_TRUE(kept) << "walking past tried once";
    EXPECT_TRUE(kept->DoCollection(*player)) << "touching it again takes it";
    RunFrames(1);
    EXPECT_FALSE(kept);
    EXPECT_FALSE(SurpriseBox::boxExists);
    EXPECT_FALSE(player->uncollectedEquipment);
}

TEST_F(PickupsTest, WisdomSplitsOverAtMostEightDropsTheLastTakingTheRest) {
    // 20 over eight drops is 2.5, rounded down to 2; seven of those make 14 and the last takes the
    // remaining 6. A total of 5 makes five drops of 1, and 0 makes none.
    const struct {
        double total;
        std::vector<double> drops;
    } cases[] = {{20, {2, 2, 2, 2, 2, 2, 2, 6}}, {5, {1, 1, 1, 1, 1}}, {0, {}}, {8, {1, 1, 1, 1, 1, 1, 1, 1}}};
    for (const auto& c : cases) EXPECT_EQ(CoinSpawner::SplitWisdom(c.total), c.drops) << c.total;
}

TEST_F(PickupsTest, ACollectibleBoxThatGoesUntakenLetsTheHeldRecordThrough) {
    CollectionHelper& collections = CollectionHelper::GetInstance();
    const engine::Ref<CollectibleItemDrop> box(MakePickup<CollectibleItemDrop>("Collectible", 5000));
    // The box has had its first frame before the waiting flag is checked, since everything below
    // depends on it.
    RunFrames(1);
    ASSERT_TRUE(collections.waitingForPlayerToPickUpCollectibleBox);
    Player::Collections fromServer;
    fromServer.nextDropId = 104;
    collections.SyncCollectionsWithServer(fromServer);
    // Shows that the record was really held back, so that its arrival at the end is due to the box
    // going.
    ASSERT_NE(player->collections->nextDropId, 104) << "held back while the box lies";
    RunSeconds(121);
    EXPECT_FALSE(box);
    EXPECT_FALSE(collections.waitingForPlayerToPickUpCollectibleBox);
    // The record sent two minutes earlier is applied without a second call to the sync.
    EXPECT_EQ(player->collections->nextDropId, 104);
}

}  // namespace
