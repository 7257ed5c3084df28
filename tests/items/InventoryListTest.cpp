// The inventory screen: what it lists and in which order, wearing and taking off with the worn
// markers and the count line, the naked toggle, selling with the keep prompt, selling junk, and
// the one sync when the screen closes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "progression/AchievementHelper.h"
#include "tests/items/InventoryListFixture.h"

namespace {

using Quality = Equipment::Quality;
using Type = Equipment::Type;
using testsupport::ScriptedBackend;

// Drives the inventory screen through its public calls and compares the list, the labels and the
// player's gear after each step. A typical test fills the player's inventory, puts some pieces on,
// opens the screen, selects a square and presses a button. The screen and the player are shared
// state: tests change the player directly, then rebuild the list by a sort, a re-population or a
// fresh opening. Selling and wearing act on the selected square, so a selection has to come first.
// What was worn and sold is gathered while the screen is open and sent in one call when it closes.
class InventoryScreen : public testsupport::InventoryListTest {};

TEST_F(InventoryScreen, TheSellValueIsAQuarterOfThePriceRoundedUpToTheCentWithoutLosingDigits) {
    // The value is worked out in cents and any part of a cent rounds up. 0.03 gives 0.75 of a cent
    // and so 0.01, while 123456789.01 gives 30864197.2525 and so 30864197.26. A price of 0 stays
    // 0, with no minimum of one cent.
    const struct {
        double price;
        double value;
    } cases[] = {
        {10, 2.5},
        // A quarter of a cent rounds up to a whole one.
        {0.01, 0.01},
        {0.03, 0.01},
        {3, 0.75},
        // 1.2 x 25 is 30.000000000000004 in doubles; the large number type's rounding keeps it 30.
        {1.2, 0.3},
        // A 32-bit float keeps about seven digits: this would come out 30864198.
        {123456789.01, 30864197.26},
        {0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        Equipment::Data data = Item(1);
        data.goldCost = BigNumber(c.price);
        Equipment* piece = Equipment::Create(data);
        EXPECT_DOUBLE_EQ(InventoryList::CalculateSellValue(*piece).core, c.value);
    }
    // Far beyond a float's range the value stays finite.
    Equipment::Data huge = Item(2);
    // The number is written straight into the core field as a double. A conversion to a 32-bit
    // float on the way would turn it into infinity.
    huge.goldCost.core = 1e300;
    const BigNumber value = InventoryList::CalculateSellValue(*Equipment::Create(huge));
    EXPECT_TRUE(std::isfinite(value.core));
    // Compared as a ratio to the expected 2.5e299, because an absolute tolerance means nothing at
    // this size.
    EXPECT_NEAR(value.core / 2.5e299, 1, 1e-12);
}

TEST_F(InventoryScreen, TheListLeavesOutTheDropNotYetPickedUpAndTheStartingGearUntilTheSenseiHandsItOver) {
    Own(Equipment::STARTING_GI_ID);
    Own(Equipment::STARTING_BELT_ID);
    Own(7);
    // The drop is already in the inventory. The player's uncollectedEquipment reference alone
    // marks it as not yet picked up, so the list has to compare against it.
    player->uncollectedEquipment = Own(8);
    const struct {
        SenseiState state;
        std::vector<std::int64_t> listed;
    } cases[] = {
        {SenseiState::NOT_MET, {7}},
        {SenseiState::WAITING_IN_HALL, {7}},
        {SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR, {1, 2, 7}},
        {SenseiState::STANDARD, {1, 2, 7}},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        player->senseiState = static_cast<int>(c.state);
        // The state was written directly, so the list must be rebuilt before it is read. A sort
        // does that without closing the screen.
        list->SortByExp();
        EXPECT_EQ(ListedIds(), c.listed);
        // Leaving a piece out concerns the display alone. Removing it from the inventory instead
        // would lose the starting gear before the later states list it.
        EXPECT_EQ(InventoryIds().size(), 4u) << "the inventory keeps them all";
    }
}

// Pieces 41 and 40 are worn and lead the list. Of the rest, the gis 20 and 30 come before the
// gloves 11 and 12 by name, and within each pair the lower id goes first. The pieces are added
// with their ids out of order, so insertion order can't give this result by luck.
TEST_F(InventoryScreen, WornPiecesComeFirstInLayerOrderThenTheRestByNameThenId) {
    // Gloves and a gi; the gi's name comes first, and ids break ties.
    Own(30, Type::GI);
    Own(12, Type::GLOVES_BASIC);
    Own(20, Type::GI);
    Own(11, Type::GLOVES_BASIC);
    Own(40, Type::HEADBAND);
    Own(41, Type::GI);
    Wear(41);
    Wear(40);
    const std::string gi = Piece(30)->metadata.name, gloves = Piece(12)->metadata.name;
    // The expected lists depend on the gi's name sorting before the gloves' name. Should the names
    // change, this stops the test here with a clear cause instead of a puzzling order further
    // down.
    ASSERT_LT(gi, gloves);
    Open();
    // Worn: in the order the body layers them (the headband over the hair comes after the gi).
    ASSERT_LT(Piece(41)->GetSortOrder(), Piece(40)->GetSortOrder());
    EXPECT_EQ(ListedIds(), (std::vector<std::int64_t>{41, 40, 20, 30, 11, 12}));
    EXPECT_EQ(Marker(SquareOf(41)), "1");
    EXPECT_EQ(Marker(SquareOf(40)), "2");
    EXPECT_EQ(Marker(SquareOf(20)), "");
    EXPECT_EQ(list->equippedItemsText->text, "EQUIPPED 2/5");

    // The same order from any starting order.
    std::reverse(player->inventory.begin(), player->inventory.end());
    // Every tie ends at the id, so the order is fully determined and a reversed inventory must
    // give the same list.
    list->SortByWorn();
    EXPECT_EQ(ListedIds(), (std::vector<std::int64_t>{41, 40, 20, 30, 11, 12}));
}

// By experience, 3 leads with 2, and 4, 5 and 6 tie at 1, where the gi 4 precedes the gloves 5 and
// 6. By gold, 4 and 5 tie at 9, then 3 and 6 tie at 1, and in both pairs the gi goes first.
TEST_F(InventoryScreen, ExpAndGoldSortsGoHighestFirstAndBreakTiesByNameThenId) {
    const struct {
        std::int64_t id;
        Type type;
        double exp, gold;
    } pieces[] = {{5, Type::GLOVES_BASIC, 1, 9}, {3, Type::GI, 2, 1}, {4, Type::GI, 1, 9}, {6, Type::GLOVES_BASIC, 1, 1}};
    for (const auto& p : pieces) {
        Equipment::Data data = Item(p.id, p.type);
        data.flatExp = p.exp;
        data.flatGold = BigNumber(p.gold);
        Own(data);
    }
    Open();
    // The second round starts from a reversed inventory. A sort that left ties in their previous
    // order would pass the first round and could fail this one.
    for (int round = 0; round < 2; ++round) {
        list->SortByExp();
        EXPECT_EQ(ListedIds(), (std::vector<std::int64_t>{3, 4, 5, 6}));
        list->SortByGold();
        EXPECT_EQ(ListedIds(), (std::vector<std::int64_t>{4, 5, 3, 6}));
        std::reverse(player->inventory.begin(), player->inventory.end());
    }
}

TEST_F(InventoryScreen, TheTenthPressOfASortButtonEarnsItsFeat) {
    auto* tracker = Make("Achievements")->AddComponent<AchievementHelper>();
    Own(7);
    Open();
    // The three sort buttons share one count. The remainder by 3 picks the button: 1 is
    // experience, 2 is gold, 0 is worn, so the tenth press is an experience sort. The feat must
    // wait for exactly that press.
    for (int press = 1; press <= 10; ++press) {
        SCOPED_TRACE(press);
        (press % 3 == 0 ? list->SortByWorn() : press % 3 == 1 ? list->SortByExp() : list->SortByGold());
        EXPECT_EQ(tracker->waitingToSend.contains(Achievement::SORT_INVENTORY), press == 10);
    }
    // Ten presses leave the count at ten, so filling the list on opening is not counted as a
    // press.
    EXPECT_EQ(tracker->sortedInventory, 10);
}

TEST_F(InventoryScreen, WearingAPieceMarksItsSquareAndTheBodyShowsIt) {
    Own(7);
    Open();
    Select(7);
    EXPECT_TRUE(Shown(list->equipButton));
    EXPECT_EQ(list->equipLabel->text, "EQUIP");
    list->EquipSelectedItem();

    EXPECT_EQ(WornIds(), (std::vector<std::int64_t>{7}));
    // A worn piece hangs under the equipment holder when the player has one, and otherwise
    // directly under the player.
    const engine::Transform* body = player->equipmentHolder ? &player->equipmentHolder->transform() : &player->transform();
    EXPECT_EQ(Piece(7)->transform().parent(), body) << "on the body";
    EXPECT_TRUE(Piece(7)->object().activeInHierarchy());
    EXPECT_EQ(Marker(SquareOf(7)), "1");
    EXPECT_EQ(list->equipLabel->text, "UNEQUIP");
    EXPECT_EQ(list->selectedSquare.get(), SquareOf(7)) << "the selection stays";
    EXPECT_EQ(list->equippedItemsText->text, "EQUIPPED 1/5");

    // The same call is a toggle: the selected piece is now worn, so this press takes it off.
    list->EquipSelectedItem();
    EXPECT_TRUE(WornIds().empty());
    EXPECT_EQ(Marker(SquareOf(7)), "");
    EXPECT_FALSE(list->selectedSquare) << "taking off clears the selection";
    // Not left at the scene's root, where it would be drawn in the world.
    ASSERT_NE(Piece(7)->transform().parent(), nullptr);
    EXPECT_FALSE(Piece(7)->object().activeInHierarchy());
}

// The preview shows the worn pieces plus the selected one, here 7 and 8. Naked removes the worn 7
// and leaves the selected 8, so a piece can be looked at by itself. The label names the current
// state, not what the next press would do.
TEST_F(InventoryScreen, NakedKeepsTheSelectionAndTakesOnlyThePlayersOwnGearOffThePreview) {
    Own(7);
    Own(8, Type::CUFFS);
    Wear(7);
    Open();
    Select(8);
    ASSERT_EQ(PreviewIds(), (std::vector<std::int64_t>{7, 8}));

    PressNaked();
    EXPECT_EQ(list->nakedLabel->text, "NAKED");
    EXPECT_EQ(list->selectedSquare.get(), SquareOf(8)) << "the selection stays";
    EXPECT_EQ(list->itemName->text, Piece(8)->metadata.name);
    EXPECT_TRUE(Shown(list->equipButton));
    EXPECT_TRUE(Shown(list->sellButton));
    EXPECT_EQ(PreviewIds(), (std::vector<std::int64_t>{8}));

    // The second press brings 7 back on the preview, so the toggle must not have taken it off the
    // player.
    PressNaked();
    EXPECT_EQ(list->nakedLabel->text, "GEARED");
    EXPECT_EQ(list->selectedSquare.get(), SquareOf(8));
    EXPECT_EQ(PreviewIds(), (std::vector<std::int64_t>{7, 8}));

    // Without a selection the preview shows the player's gear, or nothing naked.
    list->Unselect();
    PressNaked();
    EXPECT_TRUE(PreviewIds().empty());
    PressNaked();
    EXPECT_EQ(PreviewIds(), (std::vector<std::int64_t>{7}));
}

// Goes through the button in the scene instead of the fixture's helper, so it also covers the link
// between the button and the toggle.
TEST_F(InventoryScreen, TheNakedButtonKeepsTheSelectedPieceOnThePreviewAndTakesOffTheWornOnes) {
    Own(7);
    Own(8, Equipment::Type::BELT_KARATE);
    Wear(7);
    Open();
    Select(8);
    const auto previewIds = [this] {
        std::vector<std::int64_t> ids;
        // The preview's references can be empty, so they are tested before the id is read.
        for (const engine::Ref<Equipment>& piece : list->paperdoll->equipped) {
            if (piece) ids.push_back(piece->data.id);
        }
        return ids;
    };
    ASSERT_EQ(previewIds(), (std::vector<std::int64_t>{7, 8}));
    // The button is found by its object name, directly under the selection section. Renaming or
    // moving it breaks this lookup, and the assertion reports that before the click.
    engine::Transform* naked = list->selectionSection->transform().Find("Btn_Naked");
    ASSERT_NE(naked, nullptr);
    naked->object().GetComponent<engine::Button>()->Click();
    EXPECT_EQ(list->nakedLabel->text, "NAKED");
    EXPECT_EQ(list->selectedSquare.get(), SquareOf(8)) << "the selection stays";
    EXPECT_TRUE(Shown(list->equipButton));
    EXPECT_EQ(previewIds(), (std::vector<std::int64_t>{8}));
    naked->object().GetComponent<engine::Button>()->Click();
    EXPECT_EQ(list->nakedLabel->text, "GEARED");
    EXPECT_EQ(list->selectedSquare.get(), SquareOf(8));
    EXPECT_EQ(previewIds(), (std::vector<std::int64_t>{7, 8}));
}

TEST_F(InventoryScreen, TakingOffTheSecondOfThreeRenumbersTheMarkers) {
    // Adding 100 keeps the ids clear of 1 and 2, which belong to the starting gear and have
    // listing rules of their own. All three are gis, so wearing one piece does not push out
    // another of the same type.
    for (std::int64_t id : {1, 2, 3}) Own(100 + id, Type::GI);
    player->senseiState = static_cast<int>(SenseiState::STANDARD);
    for (std::int64_t id : {101, 102, 103}) Wear(id);
    Open();
    Select(102);
    list->EquipSelectedItem();
    EXPECT_EQ(WornIds(), (std::vector<std::int64_t>{101, 103}));
    // Markers are positions in the worn list, not numbers stored with a piece. With 102 gone from
    // the middle, 103 moves from third to second and its marker must follow.
    EXPECT_EQ(Marker(SquareOf(101)), "1");
    EXPECT_EQ(Marker(SquareOf(103)), "2");
    EXPECT_EQ(Marker(SquareOf(102)), "");
}

TEST_F(InventoryScreen, WithoutAFreeSlotTheEquipButtonIsGreyAndDoesNothing) {
    player->maxEquipped = 1;
    Own(7);
    Own(8);
    Wear(7);
    Open();
    Select(8);
    EXPECT_EQ(list->equipLabel->color, ItemList::DISABLED_TEXT_COLOR.ToColor());
    // The grey label is only a display. The call itself must also refuse, since it can be reached
    // without regard to the label's colour.
    list->EquipSelectedItem();
    EXPECT_EQ(WornIds(), (std::vector<std::int64_t>{7}));
    Select(7);
    EXPECT_EQ(list->equipLabel->color, ItemList::ENABLED_TEXT_COLOR.ToColor()) << "a worn piece can come off";
}

TEST_F(InventoryScreen, TheButtonsFollowThePieceSelected) {
    Equipment::Data pyjamas = Item(9, Type::PYJAMA_SHIRT);
    Equipment::Data topAugment = Item(10);
    topAugment.quality = Quality::ROYAL;
    topAugment.royalAugmentLevel = 10;
    Own(pyjamas);
    Own(topAugment);
    Own(Item(Equipment::INTRO_ARMOUR_ID));
    Own(Equipment::STARTING_GI_ID);
    Own(11);
    // The rows differ in one reason each. Pyjamas and a royal piece at augment level 10 can't be
    // upgraded, and the intro armour can be neither upgraded nor sold. The starting gi can be
    // upgraded in both of its states but sold only in the later one.
    const struct {
        std::int64_t id;
        int senseiState;
        bool upgrade, sell;
    } cases[] = {
        {11, 4, true, true},
        {9, 4, false, true},
        {10, 4, false, true},
        {Equipment::INTRO_ARMOUR_ID, 4, false, false},
        {Equipment::STARTING_GI_ID, 2, true, false},
        {Equipment::STARTING_GI_ID, 3, true, true},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        player->senseiState = c.senseiState;
        // The state is set behind the screen's back, so the squares are built again before one is
        // selected.
        list->Repopulate();
        Select(c.id);
        EXPECT_TRUE(Shown(list->equipButton));
        EXPECT_EQ(Shown(list->upgradeButton), c.upgrade);
        EXPECT_EQ(Shown(list->sellButton), c.sell);
        EXPECT_FALSE(Shown(list->useButton));
        // Selecting is a toggle on the same square, and clearing the selection hides the buttons
        // that act on it.
        Select(c.id);
        EXPECT_FALSE(list->selectedSquare) << "the selected square again clears the selection";
        EXPECT_FALSE(Shown(list->equipButton));
        EXPECT_FALSE(Shown(list->sellButton));
    }
}

TEST_F(InventoryScreen, AWornPieceShowsItsAmountGreyedAndIsNotSold) {
    Equipment::Data data = Item(7);
    data.goldCost = BigNumber(10);
    data.flatExp = 5;
    Own(data);
    Wear(7);
    const BigNumber gold = player->gold;
    Open();
    Select(7);
    EXPECT_EQ(list->sellAmountLabel->text, "2.5");
    EXPECT_EQ(list->sellAmountLabel->color, ItemList::DISABLED_TEXT_COLOR.ToColor());
    // The experience of 5 would otherwise bring up the keep prompt, as in the next test. Being
    // worn is decided first: no prompt, no sale, no gold, and nothing noted for the sync.
    list->SellSelectedItem();
    EXPECT_FALSE(list->sellPrompt->activeSelf());
    EXPECT_EQ(InventoryIds(), (std::vector<std::int64_t>{7}));
    EXPECT_EQ(player->gold, gold);
    EXPECT_TRUE(list->soldItemIds.empty());
}

// Selling a piece from the best sets takes two steps: the first call only opens the prompt, and
// confirming makes the sale. The price of 10 gives 2.5, so the gold goes from 1 to 3.5.
TEST_F(InventoryScreen, SellingOneOfTheBestPiecesAsksFirstAndConfirmingSellsIt) {
    Equipment::Data best = Item(7);
    best.flatExp = 5;
    best.goldCost = BigNumber(10);
    Own(best);
    Own(8);
    player->gold = BigNumber(1);
    Open();
    Select(7);
    EXPECT_EQ(list->sellAmountLabel->color, list->defaultSellAmountColor);
    list->SellSelectedItem();
    EXPECT_TRUE(list->sellPrompt->activeSelf());
    EXPECT_EQ(InventoryIds().size(), 2u);
    list->CloseSellPrompt();
    EXPECT_FALSE(list->sellPrompt->activeSelf());
    EXPECT_EQ(InventoryIds().size(), 2u);

    // There is no new selection here. Closing the prompt must leave the piece selected, or this
    // second press would have nothing to ask about.
    list->SellSelectedItem();
    list->ConfirmSellValuableItem();
    EXPECT_FALSE(list->sellPrompt->activeSelf());
    EXPECT_EQ(InventoryIds(), (std::vector<std::int64_t>{8}));
    EXPECT_EQ(player->gold, BigNumber(3.5));
    EXPECT_EQ(list->soldItemIds, (std::vector<std::int64_t>{7}));
    EXPECT_EQ(ListedIds(), (std::vector<std::int64_t>{8})) << "re-populated";

    // A piece outside the best sets goes at once.
    Select(8);
    list->SellSelectedItem();
    EXPECT_FALSE(list->sellPrompt->activeSelf());
    EXPECT_TRUE(InventoryIds().empty());
}

// One row of the junk table. The exp and gold values become the flat bonuses that rank a piece for
// the best sets. The tier and enemyGold values set the marks that elite and royal gear outside
// those sets is measured against.
struct JunkPiece {
    std::int64_t id;
    Type type;
    Quality quality;
    int tier;
    double exp, gold, enemyGold;
    bool worn;
};

// With few slots, elite or royal gear stays if it reaches the best tier or the best enemy gold
// found within the best sets, here 12 and 500. Piece 40 reaches the tier and 41 the gold, while 42
// misses both with 11 and 499. The tier 30 of piece 13 must not raise the mark, since 13 is in
// neither set.
TEST_F(InventoryScreen, SellJunkKeepsTheBestWornStartingPyjamasAndGoodGearWhileSlotsAreFew) {
    // Best experience set: 10, 11, 12 (tier 12 the best); best gold set: 20 (enemy gold 500).
    const JunkPiece pieces[] = {
        {10, Type::GI, Quality::BASIC, 12, 9, 0, 0, false},
        {11, Type::GI, Quality::BASIC, 3, 8, 0, 0, false},
        {12, Type::GI, Quality::BASIC, 3, 7, 0, 0, false},
        {13, Type::GI, Quality::BASIC, 30, 0, 0, 0, false},      // a high tier is not enough: sold
        {20, Type::GI, Quality::BASIC, 1, 0, 5, 500, false},
        {30, Type::GI, Quality::BASIC, 1, 0, 0, 0, true},        // worn
        {1, Type::GI, Quality::BASIC, 1, 0, 0, 0, false},        // the starting gi
        {2, Type::BELT, Quality::BASIC, 1, 0, 0, 0, false},      // the starting belt
        {-2, Type::GI, Quality::BASIC, 1, 0, 0, 0, false},       // the opening story's gear
        {31, Type::PYJAMA_PANTS, Quality::BASIC, 1, 0, 0, 0, false},
        {40, Type::GI, Quality::ELITE, 12, 0, 0, 0, false},      // as good as the best tier
        {41, Type::GI, Quality::ROYAL, 1, 0, 0, 500, false},     // as good as the best enemy gold
        {42, Type::GI, Quality::ELITE, 11, 0, 0, 499, false},    // neither: sold
        {43, Type::GI, Quality::MILITARY, 50, 0, 0, 900, false}, // not elite or royal: sold
        {50, Type::GI, Quality::BASIC, 1, 0, 0, 0, false},       // plain junk
    };
    // The best experience set holds three pieces although five slots are free: pieces with no
    // bonus don't fill the empty places. If they did, plain junk such as 50 could be kept.
    const struct {
        int slots;
        std::vector<std::int64_t> sold;
    } cases[] = {
        {5, {13, 42, 43, 50}},
        // From 7 slots on, good gear outside the best sets is junk too.
        {7, {13, 42, 43, 50, 40, 41}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slots);
        // The second row uses the same ids again, so the pieces of the first are destroyed and
        // dropped before new ones are added.
        for (const auto& piece : player->inventory) {
            if (piece) scene.Destroy(&piece->object());
        }
        player->inventory.clear();
        player->maxEquipped = c.slots;
        for (const JunkPiece& p : pieces) {
            Equipment::Data data = Item(p.id, p.type);
            data.quality = p.quality;
            data.tier = p.tier;
            data.flatExp = p.exp;
            data.flatGold = BigNumber(p.gold);
            data.basedOnEnemyGold = BigNumber(p.enemyGold);
            data.goldCost = BigNumber(4);
            Own(data);
            if (p.worn) Wear(p.id);
        }
        Open();
        const BigNumber gold = player->gold;
        list->SellJunk();
        std::vector<std::int64_t> sold = list->soldItemIds;
        std::vector<std::int64_t> expected = c.sold;
        // Which pieces are sold matters here, not the order of the sales, so both lists are sorted
        // before comparing.
        std::sort(sold.begin(), sold.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sold, expected);
        // Each piece costs 4 and sells for 1, so the gold grows by the number of pieces sold: 4 in
        // the first row, 6 in the second.
        EXPECT_EQ(player->gold, gold + BigNumber(static_cast<int>(c.sold.size())));
        for (std::int64_t id : c.sold) EXPECT_EQ(Piece(id), nullptr) << id;
        Close();
        // EquipItem on a worn piece takes it off. This frees piece 30 before the next row destroys
        // its object.
        for (const auto& piece : player->equipped) {
            if (piece) player->EquipItem(piece.get());
        }
    }
}

// With two slots, experience 1 to 4 gives the set 4 and 3. Gold is 9, 8, 7 and 0 for ids 1 to 4,
// which gives 1 and 2. The pieces to keep are the experience set followed by the gold set.
TEST_F(InventoryScreen, TheBestSetsHoldNoMorePiecesThanTheSlots) {
    player->maxEquipped = 2;
    for (std::int64_t id : {1, 2, 3, 4}) {
        Equipment::Data data = Item(id);
        data.flatExp = static_cast<double>(id);
        data.flatGold = BigNumber(id == 4 ? 0 : 10 - static_cast<int>(id));
        Own(data);
    }
    Open();
    std::vector<std::int64_t> exp, gold;
    for (const Equipment* piece : list->GetBestExpSet()) exp.push_back(piece->data.id);
    for (const Equipment* piece : list->GetBestGoldSet()) gold.push_back(piece->data.id);
    EXPECT_EQ(exp, (std::vector<std::int64_t>{4, 3}));
    EXPECT_EQ(gold, (std::vector<std::int64_t>{1, 2}));
    const InventoryList::GearWorthKeeping keep = list->GetGearWorthKeeping();
    EXPECT_EQ(keep.ids, (std::vector<std::int64_t>{4, 3, 1, 2}));
    EXPECT_EQ(keep.bestTier, 1);
    // Finding the sets sorts the player's own inventory, by experience and then by gold. Code that
    // calls this must not rely on positions it read earlier.
    EXPECT_EQ(InventoryIds(), (std::vector<std::int64_t>{1, 2, 3, 4})) << "left sorted by gold";
}

// One piece is the starting gi and the other is worn, so neither counts as junk. Nothing may be
// noted as sold.
TEST_F(InventoryScreen, SellJunkWithNothingToSellDoesNothing) {
    Own(1);
    Own(7);
    Wear(7);
    Open();
    list->SellJunk();
    EXPECT_TRUE(list->soldItemIds.empty());
    EXPECT_EQ(InventoryIds().size(), 2u);
}

TEST_F(InventoryScreen, ClosingSendsOneSyncOnlyWhenSomethingChanged) {
    backend->Answer("SynchroniseInventory", ScriptedBackend::Reply(SyncReply({ItemJson(7, "Basic"), ItemJson(8, "Basic")}, {})));
    Own(7);
    Own(8);
    // A null worn value marks the row where no call may go out. Pressing equip without a selection
    // still counts as a change, so it sends a call with two empty lists.
    const struct {
        const char* name;
        std::function<void()> act;
        platform::Json worn, sold;
    } cases[] = {
        {"nothing touched", [] {}, nullptr, nullptr},
        {"equip pressed without a selection", [this] { list->EquipSelectedItem(); }, platform::Json::array(),
         platform::Json::array()},
        {"a piece put on", [this] { Select(7); list->EquipSelectedItem(); }, platform::Json::array({7}),
         platform::Json::array()},
        {"a piece sold", [this] { Select(8); list->ConfirmSellValuableItem(); }, platform::Json::array(),
         platform::Json::array({8})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes off what the row before left on. Otherwise piece 7 would still be worn in the sale
        // row, which expects an empty worn list.
        for (const auto& piece : player->equipped) {
            if (piece) player->EquipItem(piece.get());
        }
        if (!Piece(8)) Own(8);
        // The recorded calls pile up over the rows, so each row compares with the count taken
        // before it opened the screen.
        const std::size_t before = CallsOf("SynchroniseInventory").size();
        Open();
        c.act();
        Close();
        const auto calls = CallsOf("SynchroniseInventory");
        if (c.worn.is_null()) {
            EXPECT_EQ(calls.size(), before);
            continue;
        }
        ASSERT_EQ(calls.size(), before + 1);
        // The call carries the whole worn list as it stands at closing, not the single change that
        // was made.
        EXPECT_EQ(calls.back()->at("equippedIds"), c.worn);
        EXPECT_EQ(calls.back()->at("soldIds"), c.sold);
        // Opening again starts afresh: closing untouched sends nothing more.
        Open();
        Close();
        EXPECT_EQ(CallsOf("SynchroniseInventory").size(), before + 1);
    }
}

}  // namespace
