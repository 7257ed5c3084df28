// The collections model: the 28 sets and their tables, set levels, bonuses and the collection
// power, finds with their predicted bonus and their banner, the server's record held back while a
// box waits, and counts that follow every server record.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Log.h"
#include "fighters/Player.h"
#include "items/CollectionHelper.h"
#include "records/Achievements.h"
#include "shell/AchievementEvents.h"
#include "shell/Prefabs.h"
#include "tests/support/SceneFixture.h"

namespace {

using CollectionType = Player::CollectionType;
using Collection = CollectionHelper::Collection;
using Type = Equipment::Type;

// Gives each test a prefab registry, a player and a record of the feats and banners announced. The
// model reads the player when it is built, so a test that needs a certain starting state sets it
// before its first call to Model.
class CollectionHelperTest : public testsupport::SceneTest {
protected:
    CollectionHelperTest() {
        registry = Make("Prefabs")->AddComponent<Prefabs>();
        player = Make("Player")->AddComponent<Player>();
        CloseBuild();
        // Both handlers capture this fixture, and the events are static and outlive it. The
        // returned ids are kept so that the destructor can take the handlers off; left on, the
        // next test's finds would write into a destroyed object.
        earned = AchievementEvents::onEarned.Add([this](Achievement a) { achievements.push_back(a); });
        found = CollectionHelper::onCollectibleFound.Add(
            [this](const std::string& set, const std::string& piece, const engine::SpritePtr& sprite) {
                banners.push_back({set, piece, sprite});
            });
    }
    ~CollectionHelperTest() override {
        AchievementEvents::onEarned.Remove(earned);
        CollectionHelper::onCollectibleFound.Remove(found);
    }

    // The model, built from the player's state as it is now.
    static CollectionHelper& Model() { return CollectionHelper::GetInstance(); }
    // Gives a reference into the model, so a set fetched once shows later finds as well. An id the
    // model does not hold throws.
    static Collection& Set(CollectionType id) { return *Model().collectionsByType.at(id); }
    // The counts in piece order, ready to compare with a whole row at once.
    static std::vector<int> Counts(const Collection& set) {
        std::vector<int> counts;
        for (const auto& piece : set.collectibles) counts.push_back(piece.collected);
        return counts;
    }
    // A server record that names one set only. The model reads a set missing from it as having
    // nothing found, so applying such a record also clears the other item sets.
    static Player::Collections Record(CollectionType id, std::array<int, 5> counts, double expBonus, double goldBonus) {
        Player::Collections record;
        record.collectibles[id] = counts;
        record.expBonus = BigNumber(expBonus);
        record.goldBonus = BigNumber(goldBonus);
        return record;
    }

    // Copies of what a banner was given, so that they can be checked after the event is over.
    struct Banner {
        std::string set, piece;
        engine::SpritePtr sprite;
    };

    Prefabs* registry = nullptr;
    Player* player = nullptr;
    std::vector<Achievement> achievements;
    std::vector<Banner> banners;
    engine::Event<Achievement>::Id earned{};
    decltype(CollectionHelper::onCollectibleFound)::Id found{};
};

TEST_F(CollectionHelperTest, TheModelHoldsTheSevenClothingAndTwentyOneItemSets) {
    CollectionHelper& model = Model();
    // 7 clothing and 21 item sets. The assertion stops the test here, because the loops below
    // index up to 27.
    ASSERT_EQ(model.allCollections.size(), 28u);
    const struct {
        CollectionType id;
        Collection::RewardType reward;
        int bonus;
    } itemSets[] = {
        {CollectionType::STAR_WARRIORS, Collection::RewardType::EXP, 15},
        {CollectionType::MOON_RELICS, Collection::RewardType::EXP, 60},
        {CollectionType::SHADOW_NINJAS, Collection::RewardType::EXP, 10},
        {CollectionType::GOTHIC, Collection::RewardType::GOLD, 10},
        {CollectionType::GUARDIAN_BEASTS, Collection::RewardType::GOLD, 10},
        {CollectionType::CRYSTAL_KNIGHTS, Collection::RewardType::EXP, 10},
        {CollectionType::DEMON_HUNTERS, Collection::RewardType::GOLD, 15},
        {CollectionType::SOMANAUTICA, Collection::RewardType::GOLD, 10},
        {CollectionType::FOODS_1, Collection::RewardType::GOLD, 10},
        {CollectionType::FOODS_2, Collection::RewardType::GOLD, 10},
        {CollectionType::FOODS_3, Collection::RewardType::GOLD, 25},
        {CollectionType::DESSERTS, Collection::RewardType::GOLD, 10},
        {CollectionType::COCKTAILS, Collection::RewardType::GOLD, 15},
        {CollectionType::EELS, Collection::RewardType::EXP, 15},
        {CollectionType::PIES, Collection::RewardType::EXP, 10},
        {CollectionType::HATS, Collection::RewardType::GOLD, 10},
        {CollectionType::IMPROMPTU_HATS, Collection::RewardType::EXP, 25},
        {CollectionType::VUROZOD, Collection::RewardType::EXP, 20},
        {CollectionType::SHOPKEEPER, Collection::RewardType::GOLD, 15},
        {CollectionType::WFM, Collection::RewardType::EXP, 30},
        {CollectionType::SENSEI, Collection::RewardType::EXP, 15},
    };
    // The clothing sets come first and carry the ids 1 to 7 in order; the unknown-set test relies
    // on id 1 being one of them.
    for (int i = 0; i < 7; ++i) {
        const Collection& set = model.allCollections[static_cast<std::size_t>(i)];
        EXPECT_EQ(static_cast<int>(set.id), i + 1);
        EXPECT_EQ(set.type, Collection::Type::CLOTHING);
        EXPECT_EQ(set.bonusType, Collection::RewardType::EXP);
        EXPECT_EQ(set.bonusAmount, BigNumber(10));
        ASSERT_EQ(set.collectibles.size(), 5u);
    }
    for (std::size_t i = 0; i < std::size(itemSets); ++i) {
        // Item sets start after the seven clothing sets, in the order of the table.
        const Collection& set = model.allCollections[7 + i];
        SCOPED_TRACE(static_cast<int>(set.id));
        EXPECT_EQ(set.id, itemSets[i].id);
        // The map has to point at the very element in the list, not at a copy, or a count raised
        // through one would be missed through the other.
        EXPECT_EQ(model.collectionsByType.at(set.id), &set);
        EXPECT_EQ(set.type, Collection::Type::ITEM_SET);
        EXPECT_EQ(set.bonusType, itemSets[i].reward);
        EXPECT_EQ(set.bonusAmount, BigNumber(itemSets[i].bonus));
        ASSERT_EQ(set.collectibles.size(), 5u);
        // A new player: every item set at level 1 with nothing found.
        EXPECT_EQ(set.GetSetLevel(), 1);
        EXPECT_EQ(set.GetTotalCollected(), 0);
    }
    // Power is a product of factors, so with no set completed it is 1 and not 0.
    EXPECT_EQ(model.GetCollectionPower(), BigNumber(1));

    // Names: clothing pieces from the item table, item pieces and sets from the text file.
    const Collection& farm = Set(CollectionType::AREA_TOMATOFIELDS);
    std::vector<Type> farmTypes;
    for (const auto& piece : farm.collectibles) farmTypes.push_back(piece.eqType);
    // The order matters as well as the members, since a piece is found by its index in the set.
    EXPECT_EQ(farmTypes, (std::vector<Type>{Type::CROP_TOP, Type::BELT_KARATE, Type::OVERALLS, Type::STRAW_HAT,
                                            Type::EYEPATCH}));
    EXPECT_EQ(farm.collectibles[1].name, "Karate Belt");
    EXPECT_EQ(Set(CollectionType::AREA_ALLEYWAY).name, CollectionHelper::GetCollectionName(CollectionType::AREA_ALLEYWAY));
    EXPECT_FALSE(Set(CollectionType::AREA_ALLEYWAY).name.empty());
    const auto [name, description] = CollectionHelper::GetCollectibleNameAndDescription(CollectionType::STAR_WARRIORS, 0);
    EXPECT_FALSE(name.empty());
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(Set(CollectionType::STAR_WARRIORS).collectibles[0].name, name);
    EXPECT_EQ(Set(CollectionType::STAR_WARRIORS).collectibles[0].description, description);
    // A missing text is logged as an error when the model is built, so a clean log covers the sets
    // not looked at one by one.
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "does not exist"), 0) << "every set and piece has its texts";
}

TEST_F(CollectionHelperTest, LevelsBonusesAndPowerFollowTheCounts) {
    // The level is the lowest count of the five pieces plus one, and the bonus is pieces found x
    // the set's bonus x level. So {2, 2, 3, 2, 2} has 11 pieces and a lowest count of 2, which
    // makes level 3 and 11 x 15 x 3 = 495.
    const struct {
        std::array<int, 5> counts;
        int total, level;
        double bonus;  // of a 15 % item set
    } itemCases[] = {
        {{0, 0, 0, 0, 0}, 0, 1, 0},
        {{1, 0, 0, 0, 0}, 1, 1, 15},
        {{1, 1, 1, 1, 1}, 5, 2, 150},
        {{2, 1, 1, 1, 1}, 6, 2, 180},
        {{2, 2, 3, 2, 2}, 11, 3, 495},
    };
    for (const auto& c : itemCases) {
        // Built by hand, as these three calculations need nothing but the set's own fields.
        Collection set;
        set.type = Collection::Type::ITEM_SET;
        set.bonusAmount = BigNumber(15);
        for (int i = 0; i < 5; ++i) set.collectibles.push_back({i, "", "", c.counts[static_cast<std::size_t>(i)], {}});
        EXPECT_EQ(set.GetTotalCollected(), c.total);
        EXPECT_EQ(set.GetSetLevel(), c.level);
        EXPECT_EQ(set.GetTotalBonusForCollection(), BigNumber(c.bonus));
    }
    // No pieces at all gives 0, unlike a set whose pieces are all unfound, which is at level 1.
    EXPECT_EQ(Collection{}.GetSetLevel(), 0) << "a set without pieces";

    // Clothing: four pieces give nothing, the fifth the set's bonus and its factor.
    player->unlockedEquipment = {Type::PANTS_LONG, Type::GLOVES_BASIC, Type::BOOTS_SHORT, Type::SUSPENDERS};
    *player->collections = Record(CollectionType::STAR_WARRIORS, {2, 2, 3, 2, 2}, 0, 0);
    CollectionHelper& model = Model();
    EXPECT_EQ(Set(CollectionType::AREA_ALLEYWAY).GetTotalBonusForCollection(), BigNumber(0));
    // The item set is at level 3, two above the first, and each of those adds its 15 %: 1 + 2 x
    // 0.15 = 1.3. The unfinished clothing set adds no factor.
    EXPECT_EQ(model.GetCollectionPower(), BigNumber(1.3));
    // The fifth piece completes the set and brings a factor of 1.1. The factors are multiplied;
    // adding them would give 1.4.
    model.AddClothingCollectible(Type::CIGAR);
    EXPECT_EQ(Set(CollectionType::AREA_ALLEYWAY).GetTotalBonusForCollection(), BigNumber(10));
    EXPECT_EQ(model.GetCollectionPower(), BigNumber(1.43)) << "1.1 x 1.3";
}

TEST_F(CollectionHelperTest, AFindCountsAnnouncesAndPredictsTheFedBonus) {
    // Starting bonuses other than zero show that a find changes the bonus it was given and does
    // not work it out anew.
    player->collections->expBonus = BigNumber(100);
    player->collections->goldBonus = BigNumber(40);
    CollectionHelper& model = Model();
    // Set as if a box were lying there, so the test can see that the pickup clears the flag.
    model.waitingForPlayerToPickUpCollectibleBox = true;

    // The first piece of an empty 15 % experience set.
    model.AddCollectible(CollectionType::STAR_WARRIORS, 0);
    const Collection& stars = Set(CollectionType::STAR_WARRIORS);
    EXPECT_EQ(Counts(stars), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(stars.GetSetLevel(), 1);
    EXPECT_EQ(stars.GetTotalBonusForCollection(), BigNumber(15));
    EXPECT_TRUE(achievements.empty());
    EXPECT_FALSE(model.waitingForPlayerToPickUpCollectibleBox);
    // The find is written to the player's own record too, which has to agree with the model's
    // counts.
    EXPECT_EQ(player->collections->collectibles.at(CollectionType::STAR_WARRIORS), (std::array<int, 5>{1, 0, 0, 0, 0}));
    // One piece x 15 x level 1, times a power of 1, on top of the 100.
    EXPECT_EQ(player->collections->expBonus, BigNumber(115));
    EXPECT_EQ(player->collections->goldBonus, BigNumber(40)) << "the set feeds experience only";
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].set, stars.name);
    EXPECT_EQ(banners[0].piece, stars.collectibles[0].name);
    EXPECT_EQ(banners[0].sprite, registry->spritesByCollection.at(CollectionType::STAR_WARRIORS)[0]);

    // A second find of the same piece raises its count, not the level.
    model.AddCollectible(CollectionType::STAR_WARRIORS, 0);
    EXPECT_EQ(stars.collectibles[0].collected, 2);
    // Four pieces are still missing, so the lowest count stays at 0.
    EXPECT_EQ(stars.GetSetLevel(), 1);
    EXPECT_TRUE(achievements.empty());

    // The last missing piece: level 2, the feat, and the power gains the set's factor.
    for (int i = 1; i < 4; ++i) model.AddCollectible(CollectionType::STAR_WARRIORS, i);
    EXPECT_TRUE(achievements.empty());
    // Taken before the find, because the find changes both the set's bonus and the power. At this
    // point it is 5 pieces x 15 x level 1 x power 1 = 75.
    const BigNumber before = stars.GetTotalBonusForCollection() * model.GetCollectionPower();
    const BigNumber expBefore = player->collections->expBonus;
    model.AddCollectible(CollectionType::STAR_WARRIORS, 4);
    EXPECT_EQ(stars.GetSetLevel(), 2);
    // The feat is earned once, when the level rises from 1 to 2; the single finds before it gave
    // none.
    EXPECT_EQ(achievements, (std::vector<Achievement>{Achievement::STANDARD_COLLECTION}));
    EXPECT_EQ(model.GetCollectionPower(), BigNumber(1.15));
    // 6 found x 15 x level 2 = 180, times the power 1.15, replaces the old contribution.
    EXPECT_EQ(player->collections->expBonus, expBefore - before + BigNumber(180) * BigNumber(1.15));

    // A gold set feeds the gold bonus.
    model.AddCollectible(CollectionType::GOTHIC, 2);
    // One piece of a 10 % set at level 1, raised by the power that the other set earned: 40 +
    // 11.5. The new set is not complete, so the power itself stays at 1.15.
    EXPECT_EQ(player->collections->goldBonus, BigNumber(40) + BigNumber(10) * BigNumber(1.15));
}

TEST_F(CollectionHelperTest, AServerRecordWaitsForTheBoxAndTheLatestWins) {
    CollectionHelper& model = Model();
    // No box: the record is the player's at once, and the counts follow it.
    model.SyncCollectionsWithServer(Record(CollectionType::MOON_RELICS, {1, 1, 0, 0, 0}, 5, 6));
    EXPECT_EQ(player->collections->expBonus, BigNumber(5));
    EXPECT_EQ(Counts(Set(CollectionType::MOON_RELICS)), (std::vector<int>{1, 1, 0, 0, 0}));

    model.waitingForPlayerToPickUpCollectibleBox = true;
    // Two records arrive while the box waits, with different figures, so it shows which one is
    // kept.
    model.SyncCollectionsWithServer(Record(CollectionType::MOON_RELICS, {2, 1, 0, 0, 0}, 7, 7));
    model.SyncCollectionsWithServer(Record(CollectionType::MOON_RELICS, {2, 2, 1, 0, 0}, 9, 8));
    EXPECT_EQ(player->collections->expBonus, BigNumber(5)) << "held back while the box waits";
    // Stops the test if nothing is held back, since the pickup below would then predict a bonus
    // instead.
    ASSERT_TRUE(model.serverOverrideCollections);

    // The pickup applies the latest record instead of predicting.
    model.AddCollectible(CollectionType::MOON_RELICS, 2);
    // The held-back record already contains this find: the third piece stays at 1, as the server
    // counted it, and is not raised to 2.
    EXPECT_EQ(player->collections->expBonus, BigNumber(9));
    EXPECT_EQ(player->collections->goldBonus, BigNumber(8));
    EXPECT_EQ(player->collections->collectibles.at(CollectionType::MOON_RELICS), (std::array<int, 5>{2, 2, 1, 0, 0}));
    EXPECT_EQ(Counts(Set(CollectionType::MOON_RELICS)), (std::vector<int>{2, 2, 1, 0, 0}));
    EXPECT_FALSE(model.serverOverrideCollections);
    EXPECT_FALSE(model.waitingForPlayerToPickUpCollectibleBox);
    EXPECT_EQ(banners.size(), 1u) << "the find is still announced";

    // Clothing pieces follow the player's unlocked equipment at every record.
    player->unlockedEquipment = {Type::CROSS, Type::HOOD};
    // The record names no clothing set; the sync reads the equipment again all the same.
    model.SyncCollectionsWithServer(Record(CollectionType::MOON_RELICS, {2, 2, 1, 0, 0}, 9, 8));
    EXPECT_EQ(Counts(Set(CollectionType::AREA_SEWERS)), (std::vector<int>{1, 0, 0, 0, 1}));
    model.ApplyServerRecord(Record(CollectionType::PIES, {3, 3, 3, 3, 3}, 1, 1));
    // Three of every piece puts the lowest count at 3, hence level 4.
    EXPECT_EQ(Set(CollectionType::PIES).GetSetLevel(), 4);
    EXPECT_EQ(Set(CollectionType::MOON_RELICS).GetTotalCollected(), 0) << "a set missing from the record has none";
}

TEST_F(CollectionHelperTest, ClothingPiecesAreMarkedOnceAndOnlyInTheirSet) {
    CollectionHelper& model = Model();
    model.AddClothingCollectible(Type::GI);  // in no set
    model.AddClothingCollectible(Type::SHIRT_TARTAN);  // not the farm set's second piece
    // Neither call may leave a mark anywhere, so every set is looked at and not just the farm set.
    for (const Collection& set : model.allCollections) EXPECT_EQ(set.GetTotalCollected(), 0) << static_cast<int>(set.id);
    model.AddClothingCollectible(Type::BELT_KARATE);
    model.AddClothingCollectible(Type::BELT_KARATE);
    // Clothing is owned or not: the second call for the same belt leaves the count at 1.
    EXPECT_EQ(Counts(Set(CollectionType::AREA_TOMATOFIELDS)), (std::vector<int>{0, 1, 0, 0, 0}));
    // Clothing pieces are marked silently; the banner belongs to finds made through
    // AddCollectible.
    EXPECT_TRUE(banners.empty());
    EXPECT_TRUE(achievements.empty());
}

TEST_F(CollectionHelperTest, AnUnknownSetOrPieceIsLoggedAndCountsNothing) {
    CollectionHelper& model = Model();
    model.waitingForPlayerToPickUpCollectibleBox = true;
    // Held back by the waiting box, so the bonus of 3 and the one eel can only appear once a find
    // releases them.
    model.SyncCollectionsWithServer(Record(CollectionType::EELS, {1, 0, 0, 0, 0}, 3, 0));
    const struct {
        int id, index;
    } cases[] = {{999, 0}, {1, 0}, {101, 5}, {101, -1}};
    for (const auto& c : cases) {
        // Cleared for each case, so that every refused find has to log its own message.
        log.Clear();
        model.AddCollectible(static_cast<CollectionType>(c.id), c.index);
        EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "ignoring the find")) << c.id << " " << c.index;
    }
    for (const Collection& set : model.allCollections) {
        // The eels are left out because the released record gave them a piece; it did not come
        // from a refused find.
        if (set.id != CollectionType::EELS) {
            EXPECT_EQ(set.GetTotalCollected(), 0) << static_cast<int>(set.id);
        }
    }
    EXPECT_TRUE(banners.empty());
    EXPECT_EQ(player->collections->expBonus, BigNumber(3)) << "the box is gone: the held-back record applies";
    EXPECT_FALSE(model.waitingForPlayerToPickUpCollectibleBox);

    // Drops the earlier errors, so the checks below see only those of the sprite lookups.
    log.Clear();
    // Pieces run from 0 to 4, so 5 is one past the end. The caller gets null and has to cope with
    // it.
    EXPECT_EQ(CollectionHelper::GetSpriteForCollectible(CollectionType::STAR_WARRIORS, 5), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR,
                             "No sprite found for collection ID STAR_WARRIORS and index 5 -- returning null"));
    // A clothing set has no sprites in this lookup, so even its first piece gives null and an
    // error that names the set.
    EXPECT_EQ(CollectionHelper::GetSpriteForCollectible(CollectionType::AREA_BEACH, 0), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "AREA_BEACH"));
    // The last valid index still finds its sprite.
    EXPECT_NE(CollectionHelper::GetSpriteForCollectible(CollectionType::SENSEI, 4), nullptr);
}

}  // namespace
