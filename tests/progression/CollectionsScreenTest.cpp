// The collections screen (rows, totals, help texts, a set's pieces and their selection) and the
// banner that announces a new piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "fighters/Player.h"
#include "items/CollectionHelper.h"
#include "items/ShopPlaces.h"
#include "progression/AchievementHelper.h"
#include "progression/CollectionsScreen.h"
#include "progression/ProgressionPlaces.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"
#include "tests/progression/ListScreenParts.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Object;
using CollectionType = Player::CollectionType;

using testsupport::RowTemplate;
using testsupport::TextOn;

// Drives the collections screen and the new-piece banner in a test scene and checks what they show
// after each step. One fixture wires the screen's references by hand and leaves it closed; the
// other builds the banner from its registered place and notes its resting state. The screen tests
// set piece counts in the CollectionHelper singleton, call Open(), then press rows and squares
// through their buttons or call the screen's click methods. The banner tests announce finds and
// step through frames, comparing size and height with the values noted before the first find.
class CollectionsScreenTest : public testsupport::SceneTest {
protected:
    CollectionsScreenTest() {
        Make("Prefabs")->AddComponent<Prefabs>();
        player = Make("Player")->AddComponent<Player>();
        tracker = Make("Achievements")->AddComponent<AchievementHelper>();
        Object* o = Make("Collections screen");
        // Inactive before the component is added, so the screen opens only in Open(), once its
        // references are wired and the test has set its counts and totals.
        o->SetActive(false);
        screen = o->AddComponent<CollectionsScreen>();
        screen->rowPrefab = engine::TemplateOf<LeaderboardRow>(RowTemplate, "Row");
        screen->itemSquarePrefab = ShopPlaces::StoreSquare();
        screen->collectionRowsArea = Make("Rows", &o->transform());
        screen->collectionItemsArea = Make("Pieces", &o->transform());
        screen->loadingDisplay = Make("Loading", &o->transform());
        screen->defaultPanel = Make("Default", &o->transform());
        // The list holds the addresses of the fields, so each assignment through the pointer fills
        // the screen's own member and not a copy.
        for (auto* info : {&screen->defaultPanelMainInfo, &screen->defaultPanelClothingInfo,
                           &screen->defaultPanelItemsInfo, &screen->defaultPanelMoreInfo}) {
            *info = Make("Info", &screen->defaultPanel->transform());
        }
        screen->selectionPanel = Make("Selection", &o->transform());
        screen->clothingPanel = Make("Clothing", &o->transform());
        screen->itemSetPanel = Make("Item set", &o->transform());
        screen->itemXpType = Make("Exp icon", &o->transform());
        screen->itemGoldType = Make("Gold icon", &o->transform());
        screen->sacrificeButton = Make("Sacrifice", &o->transform());
        screen->sacrificeLockedButton = Make("Sacrifice locked", &o->transform());
        for (auto* text : {&screen->collectionName, &screen->collectionType, &screen->clothingCompletion,
                           &screen->clothingBonusValue, &screen->itemBonusValue, &screen->itemSetLevel,
                           &screen->itemSetTotalBonus, &screen->itemName, &screen->itemDescription,
                           &screen->grandTotalXpBonus, &screen->grandTotalGoldBonus, &screen->masteryLevel,
                           &screen->masteryXpRequired, &screen->collectionPowerAmount}) {
            *text = TextOn(scene, o, "Text");
        }
        // The view is a child of the background, and the screen resizes both; the item set test
        // reads their heights.
        Object* area = Make("Text area", &o->transform());
        screen->selectionScrollBackground = area->AddComponent<engine::UIRect>();
        screen->selectionScrollView = Make("Text view", &area->transform())->AddComponent<engine::UIRect>();
        CloseBuild();
    }
    // Returns a reference into the shared singleton, so a change made through it is what the
    // screen reads. The id must be a known one, as at() throws otherwise.
    static CollectionHelper::Collection& Set(CollectionType id) {
        return *CollectionHelper::GetInstance().collectionsByType.at(id);
    }
    // Fills the counts by position: {1, 1, 1, 0, 0} marks the first three pieces as found once. A
    // shorter list leaves the remaining pieces as they were; a longer one than the set has pieces
    // would index past the end.
    static void Count(CollectionType id, std::vector<int> counts) {
        auto& pieces = Set(id).collectibles;
        for (std::size_t i = 0; i < counts.size(); ++i) pieces[i].collected = counts[i];
    }
    // Activates the screen and runs one frame, so that its opening work is done before a test
    // looks at the rows.
    void Open() {
        screen->object().SetActive(true);
        RunFrames(1);
    }
    // Relies on the screen making its rows in the order of allCollections, so one index serves
    // both lists. It needs an open screen: rows is empty after closing, and at() then throws.
    LeaderboardRow& RowOf(CollectionType id) {
        const auto& all = CollectionHelper::GetInstance().allCollections;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].id == id) return *screen->rows.at(i);
        }
        throw std::runtime_error("no such set");
    }
    // Goes through the row's own click event, so the wiring of the button is tested too. A second
    // press on the selected row undoes the first.
    void Press(CollectionType id) { RowOf(id).GetComponent<engine::Button>()->onClick.Invoke(); }
    // An unset reference counts as not showing, so only a true result also proves that the object
    // exists.
    bool Showing(const engine::Ref<Object>& o) const { return o && o->activeSelf(); }

    Player* player = nullptr;
    AchievementHelper* tracker = nullptr;
    CollectionsScreen* screen = nullptr;
};

// Covers the two ways a row reports progress. A clothing set gives a percentage, 3 of 5 pieces
// making 60%, while an item set gives a level. Sets with nothing found keep an empty text and a
// grey name.
TEST_F(CollectionsScreenTest, EachSetHasARowWithItsProgressAndTheTotalsAreFilled) {
    player->collections->level = 3;
    player->collections->expBonus = 12.5;
    player->collections->goldBonus = 4;
    Count(CollectionType::AREA_ALLEYWAY, {1, 1, 1, 0, 0});
    // Two of every piece gives level 3, and the item set test below expects level 1 with one piece
    // missing; both fit one more than the smallest count.
    Count(CollectionType::STAR_WARRIORS, {2, 2, 2, 2, 2});
    Open();
    ASSERT_EQ(screen->rows.size(), 28u);
    const struct {
        CollectionType id;
        std::string power;
        bool grey;
    } rows[] = {
        {CollectionType::AREA_ALLEYWAY, "60%", false},
        {CollectionType::AREA_SEWERS, "", true},
        {CollectionType::STAR_WARRIORS, "LVL 3", false},
        {CollectionType::MOON_RELICS, "", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(CollectionTypeName(r.id));
        LeaderboardRow& row = RowOf(r.id);
        EXPECT_EQ(row.power->text, r.power);
        // Compares the result of the colour test with the flag, so the same line demands grey for
        // empty sets and forbids it for started ones.
        EXPECT_EQ(row.name->color == CollectionsScreen::EMPTY_SET_NAME_COLOR.ToColor(), r.grey);
        EXPECT_FALSE(row.pos->object().activeSelf());
        EXPECT_FLOAT_EQ(row.name->GetComponent<engine::UIRect>()->anchoredPosition.x, -103.8f);
    }
    std::string upper = Set(CollectionType::AREA_ALLEYWAY).name;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(RowOf(CollectionType::AREA_ALLEYWAY).name->text, upper);
    EXPECT_EQ(screen->masteryLevel->text, "3");
    EXPECT_EQ(screen->masteryXpRequired->text, "100 MP");
    // A fraction is kept and a whole number gets no decimals: 12.5 reads "12.5%" and 4 reads "4%".
    EXPECT_EQ(screen->grandTotalXpBonus->text, "12.5%");
    EXPECT_EQ(screen->grandTotalGoldBonus->text, "4%");
    EXPECT_FALSE(Showing(screen->sacrificeButton));
    EXPECT_TRUE(Showing(screen->sacrificeLockedButton));

    screen->object().SetActive(false);
    // The children are counted a frame after closing, which leaves time for destroyed rows to go.
    RunFrames(1);
    EXPECT_TRUE(screen->rows.empty());
    EXPECT_EQ(screen->collectionRowsArea->transform().childCount(), 0u) << "rows destroyed on closing";
}

// The help texts share one panel. Pressing a different button swaps straight to its text, and
// pressing the same one again returns to the main text.
TEST_F(CollectionsScreenTest, EachHelpButtonTogglesBetweenItsTextAndTheMainOne) {
    Open();
    EXPECT_TRUE(Showing(screen->defaultPanelMainInfo));
    screen->OnAboutClothingClick();
    EXPECT_TRUE(Showing(screen->defaultPanelClothingInfo));
    EXPECT_FALSE(Showing(screen->defaultPanelMainInfo));
    screen->OnAboutItemsClick();
    EXPECT_TRUE(Showing(screen->defaultPanelItemsInfo));
    EXPECT_FALSE(Showing(screen->defaultPanelClothingInfo));
    screen->OnAboutItemsClick();
    EXPECT_TRUE(Showing(screen->defaultPanelMainInfo));
    EXPECT_FALSE(Showing(screen->defaultPanelItemsInfo));
    screen->OnMoreInfoClick();
    screen->OnMoreInfoClick();
    EXPECT_TRUE(Showing(screen->defaultPanelMainInfo));
}

TEST_F(CollectionsScreenTest, ACompleteClothingSetQueuesTheFashionFeatOnceAndShowsItsPieces) {
    Count(CollectionType::AREA_ALLEYWAY, {1, 1, 1, 1, 1});
    Open();
    Press(CollectionType::AREA_ALLEYWAY);
    EXPECT_TRUE(Showing(screen->selectionPanel));
    EXPECT_FALSE(Showing(screen->defaultPanel));
    EXPECT_TRUE(Showing(screen->clothingPanel));
    EXPECT_FALSE(Showing(screen->itemSetPanel));
    EXPECT_EQ(screen->collectionType->text, "CLOTHING SET");
    EXPECT_EQ(screen->clothingCompletion->text, "5 / 5");
    EXPECT_EQ(screen->squares.size(), 5u);
    EXPECT_TRUE(tracker->waitingToSend.count(Player::Achievement::FASHION_COLLECTION));
    EXPECT_EQ(screen->squares[0]->itemName->text, Set(CollectionType::AREA_ALLEYWAY).collectibles[0].name);
    // The squares are made from the store's prefab, so its cost label has to be switched off here.
    EXPECT_FALSE(screen->squares[0]->tokenCost->object().activeSelf());

    // Pressing the selected row ends the selection.
    Press(CollectionType::AREA_ALLEYWAY);
    EXPECT_FALSE(Showing(screen->selectionPanel));
    EXPECT_TRUE(Showing(screen->defaultPanel));
    EXPECT_TRUE(Showing(screen->defaultPanelMainInfo));

    // Once attained, nothing more is queued.
    tracker->waitingToSend.clear();
    // The queue has just been emptied, so the check below sees only what the next press adds. That
    // press selects the set again, since the one before it ended the selection.
    player->achievements.attained.insert(Player::Achievement::FASHION_COLLECTION);
    Press(CollectionType::AREA_ALLEYWAY);
    EXPECT_FALSE(tracker->waitingToSend.count(Player::Achievement::FASHION_COLLECTION));
    // An incomplete set queues nothing either.
    player->achievements.attained.clear();
    // Four of five pieces, with the feat no longer attained, so only the missing piece can keep it
    // from being queued.
    Count(CollectionType::AREA_SEWERS, {1, 1, 1, 1, 0});
    Press(CollectionType::AREA_SEWERS);
    EXPECT_FALSE(tracker->waitingToSend.count(Player::Achievement::FASHION_COLLECTION));
    EXPECT_EQ(screen->squares.size(), 5u) << "the earlier set's pieces are gone";
}

TEST_F(CollectionsScreenTest, AnItemSetsFoundPiecesCanBeSelectedAndItsNeverFoundOnesAreBlack) {
    Count(CollectionType::STAR_WARRIORS, {2, 0, 1, 1, 3});
    Open();
    Press(CollectionType::STAR_WARRIORS);
    EXPECT_EQ(screen->collectionType->text, "ITEM SET");
    EXPECT_TRUE(Showing(screen->itemSetPanel));
    EXPECT_EQ(screen->itemSetLevel->text, "1");
    ASSERT_EQ(screen->squares.size(), 5u);
    // For an item set the square's name label carries the count found, where a clothing set shows
    // the piece's name.
    EXPECT_EQ(screen->squares[0]->itemName->text, "2");
    EXPECT_EQ(screen->squares[1]->itemName->text, "0");
    EXPECT_EQ(screen->squares[1]->itemImage->color, engine::Color::Black());
    EXPECT_EQ(screen->squares[0]->squareOutline->color, CollectionsScreen::COLLECTED_OUTLINE_COLOR.ToColor());

    screen->squares[1]->button->onClick.Invoke();
    EXPECT_EQ(screen->itemName->text, "") << "a piece never found selects nothing";
    screen->squares[0]->button->onClick.Invoke();
    // A copy, so that turning it to capitals leaves the set's own name alone.
    std::string name = Set(CollectionType::STAR_WARRIORS).collectibles[0].name;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(screen->itemName->text, name);
    EXPECT_EQ(screen->itemDescription->text, Set(CollectionType::STAR_WARRIORS).collectibles[0].description);
    EXPECT_EQ(screen->squares[0]->squareOutline->color, IAPStore::HIGHLIGHTED_BORDER_COLOR.ToColor());
    // The text area is shorter while a piece is selected, 162.6 against the 217.9 it returns to
    // when the selection is cleared.
    EXPECT_FLOAT_EQ(screen->selectionScrollBackground->size.y, 162.6f);
    EXPECT_FLOAT_EQ(screen->selectionScrollBackground->anchoredPosition.y, 79.3f);
    // Moves the selection directly from one piece to another, without clearing it first.
    screen->squares[4]->button->onClick.Invoke();
    EXPECT_EQ(screen->squares[0]->squareOutline->color, CollectionsScreen::COLLECTED_OUTLINE_COLOR.ToColor())
        << "the former outline comes back";
    screen->squares[4]->button->onClick.Invoke();
    EXPECT_EQ(screen->itemName->text, "") << "pressing the selected piece again clears it";
    EXPECT_FLOAT_EQ(screen->selectionScrollBackground->size.y, 217.9f);
    EXPECT_FLOAT_EQ(screen->selectionScrollView->size.y, 217.9f);
}

// ----- The banner -----

class CollectiblePickupTest : public testsupport::SceneTest {
protected:
    CollectiblePickupTest() {
        Make("Prefabs")->AddComponent<Prefabs>();
        Make("Player")->AddComponent<Player>();
        // The banner as the HUD builds it.
        ProgressionPlaces::Register();
        Object* holder = places::Build(scene, "collectible-banner");
        pickup = holder->GetComponent<CollectiblePickup>();
        CloseBuild();
        // Runs a frame before the rest height and full scale are read, so that they are taken from
        // a banner that has started up but shown no find.
        RunFrames(1);
        rect = pickup->theDisplay->GetComponent<engine::UIRect>();
        rest = rect->anchoredPosition.y;
        full = pickup->image->transform().localScale().x;
    }
    CollectiblePickup* pickup = nullptr;
    engine::UIRect* rect = nullptr;
    // Baselines for height and image scale. They must be read before any find, because the banner
    // changes both while it is showing.
    float rest = 0;
    float full = 0;
};

TEST_F(CollectiblePickupTest, AFindShowsTheBannerWhichPulsesSixteenTimesHoversAndComesBackToRest) {
    EXPECT_EQ(pickup->PulseCount(), 16);
    EXPECT_EQ(CollectiblePickup::instance, pickup);
    ASSERT_FALSE(pickup->theDisplay->activeSelf()) << "hidden until a find";
    CollectionHelper::onCollectibleFound.Invoke("Star Warriors", "Laser Sword", nullptr);
    ASSERT_TRUE(pickup->theDisplay->activeSelf());
    EXPECT_EQ(pickup->setName->text, "STAR WARRIORS");
    EXPECT_EQ(pickup->itemName->text, "LASER SWORD");
    EXPECT_NEAR(pickup->image->transform().localScale().x, full / 2, 0.05) << "starts at half its size";

    // The scale extremes start beyond any expected value, so the first frame replaces both. The
    // height extremes start at rest, the middle of the hover.
    float smallest = 2 * full, largest = 0, highest = rest, lowest = rest;
    int grew = 0;
    bool growing = false;
    float last = pickup->image->transform().localScale().x;
    double shownFor = 0;
    // The limit of 20 seconds ends the loop if the banner never hides, and the check after it then
    // fails.
    while (pickup->theDisplay->activeSelf() && shownFor < 20) {
        RunFrames(1);
        shownFor += 1.0 / 60;
        const float scale = pickup->image->transform().localScale().x;
        smallest = std::min(smallest, scale);
        largest = std::max(largest, scale);
        // Counts the start of each growth, not each growing frame: scales of 0.5, 0.6, 0.7, 0.6,
        // 0.7 count as two. The test must come before growing and last are updated.
        if (scale > last && !growing) ++grew;
        growing = scale > last;
        last = scale;
        highest = std::max(highest, rect->anchoredPosition.y);
        lowest = std::min(lowest, rect->anchoredPosition.y);
    }
    EXPECT_FALSE(pickup->theDisplay->activeSelf());
    // Sixteen pulses in about 9.6 seconds make some 0.6 seconds each, which is why the half second
    // set below has no room for one.
    EXPECT_NEAR(shownFor, 9.6, 0.2);
    EXPECT_EQ(grew, 16);
    EXPECT_FLOAT_EQ(smallest, full / 2);
    EXPECT_FLOAT_EQ(largest, full);
    EXPECT_GT(highest, rest + 2) << "it hovers up";
    EXPECT_LE(highest, rest + 4.1f);
    EXPECT_GE(lowest, rest - 4.1f);
    RunFrames(2);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, rest) << "back at rest";

    pickup->secondsToShow = 0.5f;
    pickup->ShowCollectible("A", "B", nullptr);
    EXPECT_FALSE(pickup->theDisplay->activeSelf()) << "too short for one pulse: hidden at once";
}

// If each find took the banner's current height as its new rest, the errors would add up. Several
// finds in a row would then push it out of the band of 4.1 around the first rest, or leave it at
// the wrong height.
TEST_F(CollectiblePickupTest, FindsThatComeWhileTheBannerHoversKeepItsRestHeight) {
    float highest = rest, lowest = rest;
    // Captures by reference, so the extremes build up over all the calls and cover the whole run.
    auto watch = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            RunFrames(1);
            highest = std::max(highest, rect->anchoredPosition.y);
            lowest = std::min(lowest, rect->anchoredPosition.y);
        }
    };
    // Each find comes while the banner stands above its rest.
    for (double wait : {3.0, 2.0, 7.0, 3.0}) {
        pickup->ShowCollectible("A", "B", nullptr);
        watch(wait);
    }
    // With the last wait of 3 seconds this makes 15 since the final find, well over the 9.6 or so
    // that one showing takes.
    watch(12);
    EXPECT_FALSE(pickup->theDisplay->activeSelf());
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, rest) << "back at its first rest";
    EXPECT_LE(highest, rest + 4.1f);
    EXPECT_GE(lowest, rest - 4.1f);
}

TEST_F(CollectiblePickupTest, ASecondFindWhileTheBannerHoversShowsItsPieceAndTheBannerStillComesBackToRest) {
    CollectionHelper::onCollectibleFound.Invoke("Star Warriors", "Laser Sword", nullptr);
    RunSeconds(3.3);
    // Makes sure that the second find really comes in mid-hover; at rest the test would prove
    // nothing about keeping the height.
    ASSERT_NE(rect->anchoredPosition.y, rest) << "caught away from its rest";
    CollectionHelper::onCollectibleFound.Invoke("Moon Relics", "Old Lamp", nullptr);
    EXPECT_EQ(pickup->itemName->text, "OLD LAMP");
    EXPECT_NEAR(pickup->image->transform().localScale().x, full / 2, 0.05) << "the new piece starts small";
    RunSeconds(5);
    ASSERT_TRUE(pickup->theDisplay->activeSelf()) << "the second find's time counts from the second find";
    // Starts afresh with values that the first frame replaces, so the band is measured only on
    // what is left of the second showing.
    float highest = -1e9f, lowest = 1e9f;
    // Stops after 1800 frames, 30 seconds at 60 a second, if the banner never hides.
    for (int frame = 0; frame < 60 * 30 && pickup->theDisplay->activeSelf(); ++frame) {
        RunFrames(1);
        highest = std::max(highest, rect->anchoredPosition.y);
        lowest = std::min(lowest, rect->anchoredPosition.y);
    }
    EXPECT_FALSE(pickup->theDisplay->activeSelf());
    EXPECT_LE(highest, rest + 4.1f) << "it hovers about the same rest";
    EXPECT_GE(lowest, rest - 4.1f);
    RunFrames(2);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, rest) << "back at the rest it had before either find";
}

}  // namespace
