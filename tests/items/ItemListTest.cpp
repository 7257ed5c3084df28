// The item grid: squares over quality blocks with frozen copies of the pieces, the selection
// panel's name, tier, quality and stat lines, other goods' squares, and the preview body with its
// naked toggle and demonstration of moves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"
#include "fighters/Animation.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "items/ItemList.h"
#include "items/ItemPlaces.h"
#include "kit/Extensions.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "statemachine/GenericAttackState.h"
#include "tests/support/SceneFixture.h"

namespace {

using Quality = Equipment::Quality;
using Type = Equipment::Type;

// Lists what the test puts in it.
class FixtureList : public ItemList {
public:
    std::vector<Equipment*> items;
    std::vector<Equipment*> GetItemList() override { return items; }
};

// Builds an item screen around a FixtureList, with helpers that read it back. The prefab registry
// is filled before the screen is built. The three pointers below refer to components held by scene
// objects, so the fixture deletes none of them.
class ItemListTest : public testsupport::SceneTest {
protected:
    ItemListTest() {
        Make("Game")->AddComponent<Game>();
        registry = Make("Prefabs")->AddComponent<Prefabs>();
        ItemPlaces::Fill(*registry);
        player = Make("Player")->AddComponent<Player>();
        engine::Object* ui = Make("UI");
        ui->AddComponent<engine::Canvas>();
        ui->AddComponent<engine::UIRect>()->size = {1280, 720};
        // The cast relies on the callback below adding a FixtureList as the grid. Another grid
        // type there would still compile and make the cast undefined.
        list = static_cast<FixtureList*>(ItemPlaces::BuildItemScreen(
            scene, ui, "Screen", [](engine::Object& grid) { return grid.AddComponent<FixtureList>(); }));
        CloseBuild();
    }

    // Tier is fixed at 3 and the stats stay as a fresh record has them, so a test that wants a
    // stat line writes to data before selecting. Calls without an id share id 10.
    Equipment* Piece(Type type, Quality quality = Quality::BASIC, std::int64_t id = 10) {
        Equipment::Data record;
        record.id = id;
        record.type = type;
        record.quality = quality;
        record.tier = 3;
        return Equipment::Create(record);
    }

    // Lists the pieces and selects the one at the index.
    void Select(const std::vector<Equipment*>& pieces, std::size_t index) {
        // The order matters: Repopulate replaces the squares, so the index has to be looked up in
        // the new ones. An index past the end throws from at().
        list->items = pieces;
        list->Repopulate();
        list->OnClickSquare(list->squares.at(index).get());
    }

    // Gives the texts in child order, top line first. Selections can follow one another with no
    // frame between them, so lines of the earlier one may still hang under the anchor, marked for
    // destruction; without the skip they would mix with the new ones.
    std::vector<std::string> StatLines() const {
        std::vector<std::string> lines;
        for (engine::Transform* child : list->statsAnchor->transform().children()) {
            if (child->object().IsBeingDestroyed()) continue;
            if (auto* text = child->object().GetComponent<engine::Text>()) lines.push_back(text->text);
        }
        return lines;
    }

    // The records the preview wears, in wearing order.
    std::vector<const Equipment::Data*> PreviewRecords() const {
        // Collects addresses, not values. The preview's pieces are objects of their own but share
        // the record of the piece they stand for, so comparing pointers tells apart two pieces
        // with equal contents. Empty references are left out.
        std::vector<const Equipment::Data*> records;
        for (const engine::Ref<Equipment>& piece : list->paperdoll->equipped) {
            if (piece) records.push_back(&piece->data);
        }
        return records;
    }

    Prefabs* registry = nullptr;
    Player* player = nullptr;
    FixtureList* list = nullptr;
};

// Populates with four pieces, lets frames pass to see the copies frozen, then shrinks the list to
// see the old squares go. The squares, equipment and shownCopies lists run in parallel: index i
// means the same piece in all three.
TEST_F(ItemListTest, EachPieceGetsASquareOverItsQualityBlockWithAFrozenCopy) {
    // The last byte of a block colour is its opacity: 0 leaves the basic piece's block invisible,
    // while 33 of 255 tints the other three at about 13 percent.
    const struct {
        Type type;
        Quality quality;
        engine::Color block;
        engine::Vec3 copyAt;
    } cases[] = {
        {Type::GI, Quality::BASIC, engine::Color::FromBytes(255, 255, 255, 0), {0, 15.5f, 0}},
        {Type::CUFFS, Quality::MILITARY, engine::Color::FromBytes(14, 135, 255, 33), {0, 15.5f, 0}},
        // Hats and over-hair pieces sit lower in their squares.
        {Type::HOOD, Quality::ELITE, engine::Color::FromBytes(253, 255, 0, 33), {0, 0, 0}},
        {Type::HEADBAND, Quality::ROYAL, engine::Color::FromBytes(248, 108, 2, 33), {0, 0, 0}},
    };
    std::vector<Equipment*> pieces;
    for (const auto& c : cases) pieces.push_back(Piece(c.type, c.quality));
    list->items = pieces;
    list->Repopulate();

    ASSERT_EQ(list->squares.size(), pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(pieces[i]->metadata.name);
        engine::Image& square = *list->squares[i];
        EXPECT_EQ(square.object().name(), "ItemSquare_" + pieces[i]->metadata.name);
        EXPECT_EQ(square.transform().parent(), &list->transform());
        EXPECT_EQ(list->equipment[i].get(), pieces[i]) << "the listed piece, not its copy";
        EXPECT_EQ(list->GetEquForSquare(&square), pieces[i]);

        engine::Object& block = square.transform().children().front()->object();
        EXPECT_EQ(block.GetComponent<engine::Image>()->color, cases[i].block);
        EXPECT_EQ(block.GetComponent<engine::UIRect>()->size, (engine::Vec2{110, 110}));

        engine::Object& copy = *list->shownCopies[i];
        EXPECT_NE(&copy, &pieces[i]->object());
        EXPECT_EQ(copy.transform().parent(), &square.transform());
        EXPECT_EQ(copy.transform().localPosition(), cases[i].copyAt);
        EXPECT_EQ(copy.transform().localScale(), (engine::Vec3{3, 3, 3}));
    }
    EXPECT_EQ(list->transform().children().size(), pieces.size());

    // One frame later the copies are flat interface images of what they showed.
    RunFrames(2);
    // Freezing swaps the drawing component. The sprite renderer stays on the object, switched off,
    // and an Image takes over with the same sprite and tint.
    for (const engine::Ref<engine::Object>& copy : list->shownCopies) {
        auto* renderer = copy->GetComponent<engine::SpriteRenderer>();
        auto* image = copy->GetComponent<engine::Image>();
        ASSERT_TRUE(renderer && image);
        EXPECT_FALSE(renderer->enabled());
        EXPECT_EQ(image->sprite, renderer->sprite);
        EXPECT_EQ(image->color, renderer->color);
    }

    // A new population replaces the squares and the selection.
    list->OnClickSquare(list->squares[0].get());
    // The square selected just above is about to go. Repopulating must drop the selection and
    // clear the name, or the list would keep pointing at a replaced square.
    list->items = {pieces[1]};
    list->Repopulate();
    // Replaced squares may stay in the child list until a frame has passed, so an earlier count
    // could still find them.
    RunFrames(1);
    EXPECT_EQ(list->transform().children().size(), 1u);
    EXPECT_FALSE(list->selectedSquare);
    EXPECT_EQ(list->itemName->text, "");
}

// Name and tier stay the same throughout, so the quality line is what varies. Royal at 0 or 1
// reads plain ROYAL, royal at 3 reads ROYAL III, and an elite piece's augment of 4 is ignored.
TEST_F(ItemListTest, TheQualityLineNamesTheQualityAndARoyalAugmentInRomanNumerals) {
    const struct {
        Quality quality;
        int augment;
        const char* text;
    } cases[] = {
        {Quality::BASIC, 0, "BASIC"},
        {Quality::MILITARY, 0, "MILITARY"},
        {Quality::ELITE, 4, "ELITE"},
        {Quality::ROYAL, 0, "ROYAL"},
        {Quality::ROYAL, 1, "ROYAL"},
        {Quality::ROYAL, 3, "ROYAL III"},
        {Quality::ROYAL, 10, "ROYAL X"},
        // Only bad server data holds more than 10: shown as its number, not refused.
        {Quality::ROYAL, 11, "ROYAL 11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Equipment* piece = Piece(Type::GI, c.quality);
        piece->data.royalAugmentLevel = c.augment;
        piece->data.tier = 7;
        Select({piece}, 0);
        EXPECT_EQ(list->itemName->text, "Gi");
        EXPECT_EQ(list->tierLabel->text, "TIER 7");
        EXPECT_EQ(list->qualityLabel->text, c.text);
        EXPECT_EQ(list->qualityLabel->color, ItemList::GetColorForQuality(c.quality).ToColor());
    }

    const char* numerals[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(ItemList::ToRomanNumeral(n), numerals[n - 1]);
    // The converter takes 1 to 10 and throws on either side of that range. The quality line has to
    // handle 11 separately to show ROYAL 11, as the last case above expects.
    EXPECT_ANY_THROW(ItemList::ToRomanNumeral(0));
    EXPECT_ANY_THROW(ItemList::ToRomanNumeral(11));

    EXPECT_EQ(ItemList::GetColorForQuality(Quality::ELITE), ItemList::QUALITY_ELITE_COLOR);
    EXPECT_EQ(ItemList::GetColorForQuality(static_cast<Quality>(9)), (engine::Color32{255, 255, 255, 255}));
}

// For three reserved ids the panel ignores the record. The piece is basic, tier 3, with 5
// experience, and still reads ROYAL, TIER 50, one billion experience and ten billion gold.
TEST_F(ItemListTest, TheOpeningGearShowsItsShowcaseValues) {
    for (std::int64_t id : {Equipment::INTRO_UNDERCLOTHING_ID, Equipment::INTRO_ARMOUR_ID, Equipment::INTRO_GLOVES_ID}) {
        SCOPED_TRACE(id);
        Equipment* piece = Piece(Type::GI, Quality::BASIC, id);
        piece->data.flatExp = 5;
        Select({piece}, 0);
        EXPECT_EQ(list->tierLabel->text, "TIER 50");
        EXPECT_EQ(list->qualityLabel->text, "ROYAL");
        EXPECT_EQ(list->qualityLabel->color, ItemList::QUALITY_ROYAL_COLOR.ToColor());
        EXPECT_EQ(StatLines(), (std::vector<std::string>{"EXP + " + Extensions::ToStringKzr(1000000000.0),
                                                         "GOLD + " + Extensions::ToStringKzr(10000000000.0)}));
    }
    // The control: the same record under another id shows its own tier 3 and 5 experience, and no
    // gold line because its gold is zero. Being negative does not make an id opening gear.
    Equipment* ordinary = Piece(Type::GI, Quality::BASIC, -4);
    ordinary->data.flatExp = 5;
    Select({ordinary}, 0);
    EXPECT_EQ(list->tierLabel->text, "TIER 3");
    EXPECT_EQ(StatLines(), (std::vector<std::string>{"EXP + " + Extensions::ToStringKzr(5.0)}));
}

TEST_F(ItemListTest, StatLinesSkipExactZerosAndPyjamasAlwaysShowTheirComfort) {
    // Mixes number types and signs. A loss puts the minus in the label and prints the amount
    // unsigned, so -3 gold reads GOLD - and then 3. pcPower is printed unscaled, so 0.5 reads as
    // half a percent, not fifty.
    Equipment* mixed = Piece(Type::GI);
    mixed->data.flatExp = 2.5;
    mixed->data.flatGold = BigNumber(-3.0);
    mixed->data.pcPower = engine::Decimal(0.5);
    mixed->data.flatAttack = 7;
    Select({mixed}, 0);
    EXPECT_EQ(StatLines(), (std::vector<std::string>{"EXP + " + Extensions::ToStringKzr(2.5),
                                                     "GOLD - " + Extensions::ToStringKzr(3.0),
                                                     "POWER + " + Extensions::ToStringKzr(engine::Decimal(0.5)) + "%",
                                                     "ATTACK + " + Extensions::ToStringKzr(7.0)}));
    // Each line stands below the one before it.
    std::vector<float> heights;
    for (engine::Transform* child : list->statsAnchor->transform().children()) {
        if (!child->object().IsBeingDestroyed()) heights.push_back(child->object().GetComponent<engine::UIRect>()->anchoredPosition.y);
    }
    ASSERT_EQ(heights.size(), 4u);
    for (std::size_t i = 1; i < heights.size(); ++i) {
        // Height grows upwards, so the earlier line has the larger y and the difference is
        // positive. The spacing is scaled by the list's own statLineUnit.
        EXPECT_FLOAT_EQ(heights[i - 1] - heights[i], ItemList::STAT_LINE_SPACING * list->statLineUnit);
    }

    Select({Piece(Type::GI)}, 0);
    EXPECT_TRUE(StatLines().empty()) << "an item with nothing to show shows no lines";

    // Neither piece has stats of its own, so the fixed 1000 comes from the type alone.
    for (Type pyjamas : {Type::PYJAMA_SHOES, Type::PYJAMA_HAT}) {
        Select({Piece(pyjamas)}, 0);
        EXPECT_EQ(StatLines(), (std::vector<std::string>{"COMFINESS + " + Extensions::ToStringKzr(1000.0)}));
    }
}

TEST_F(ItemListTest, ThePreviewWearsThePlayersGearWithTheSelectionOnTop) {
    // Goes through three states: nothing listed, an unworn piece selected, a worn piece selected.
    // Order is part of the check: worn gear first, as the player holds it, and the selection last.
    Equipment* gi = Piece(Type::GI, Quality::BASIC, 1);
    Equipment* belt = Piece(Type::BELT_KARATE, Quality::BASIC, 2);
    Equipment* cuffs = Piece(Type::CUFFS, Quality::ELITE, 3);
    player->equipped = {engine::Ref<Equipment>(gi), engine::Ref<Equipment>(belt)};

    // An empty list: no squares, no selection, the player's gear on the preview.
    list->items = {};
    list->Repopulate();
    EXPECT_TRUE(list->squares.empty());
    EXPECT_FALSE(list->selectedSquare);
    EXPECT_EQ(list->nakedLabel->text, "GEARED");
    EXPECT_EQ(PreviewRecords(), (std::vector<const Equipment::Data*>{&gi->data, &belt->data}));
    // The records match but the objects differ: the preview wears pieces of its own, not the
    // player's.
    for (const engine::Ref<Equipment>& piece : list->paperdoll->equipped) {
        EXPECT_NE(piece.get(), gi);
        EXPECT_NE(piece.get(), belt);
    }

    Select({gi, cuffs}, 1);
    EXPECT_EQ(PreviewRecords(), (std::vector<const Equipment::Data*>{&gi->data, &belt->data, &cuffs->data}));
    // A worn piece selected shows twice.
    list->OnClickSquare(list->squares[0].get());
    // Another click swaps the last entry alone: the cuffs go and the gi comes in, while the
    // player's gi keeps its place, so duplicates are not merged.
    EXPECT_EQ(PreviewRecords(), (std::vector<const Equipment::Data*>{&gi->data, &belt->data, &gi->data}));

    // The naked button is tried on the real screens (InventoryListTest, ShopListTest): they take a
    // second click on the selection as "unselect", which this list does not.

    // The preview draws above the interface.
    for (auto* renderer : list->paperdoll->object().GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        // A lower bound, so body parts may keep different orders among themselves as long as none
        // falls below the offset.
        EXPECT_GE(renderer->sortingOrder, ItemList::PREVIEW_SORT_OFFSET) << renderer->object().name();
    }
}

TEST_F(ItemListTest, AnOtherGoodsSquareStandsFirstAndShowsItsDescription) {
    Equipment* gi = Piece(Type::GI, Quality::ROYAL);
    list->items = {gi};
    list->Repopulate();
    engine::Image* giSquare = list->squares[0].get();
    // Taken while nothing is selected; the square must return to this colour when the bean takes
    // over the selection.
    const engine::Color normal = giSquare->color;
    int clicks = 0;
    engine::Image* bean = list->AddItemSquare(ItemList::BEAN_ITEM_NAME, list->beanSprite, ItemList::BEAN_DESCRIPTION,
                                              [&] { ++clicks; }, engine::Vec3{4, 5, 0});
    engine::Image* orb = list->AddItemSquare(ItemList::SOUL_ORB_ITEM_NAME, list->soulOrbSprite,
                                             ItemList::SOUL_ORB_DESCRIPTION, nullptr, engine::Vec3{});
    ASSERT_TRUE(bean && orb);
    const auto& children = list->transform().children();
    ASSERT_EQ(children.size(), 3u);
    // An added square goes to the front, so the order is orb, bean, gi.
    EXPECT_EQ(&children[0]->object(), &orb->object()) << "added later, stands before";
    EXPECT_EQ(&children[1]->object(), &bean->object());
    EXPECT_EQ(bean->object().name(), "Magic Bean");
    engine::Object& picture = bean->transform().children().front()->object();
    EXPECT_EQ(picture.GetComponent<engine::Image>()->sprite, list->beanSprite);
    EXPECT_EQ(picture.transform().localPosition(), (engine::Vec3{4, 5, 0}));

    list->OnClickSquare(giSquare);
    const engine::Color selectedColour = giSquare->color;
    EXPECT_NE(normal, selectedColour);

    // Goes through the button, so one press must run the caller's action, move the selection and
    // give the gi its normal colour back.
    bean->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->selectedSquare.get(), bean);
    EXPECT_EQ(bean->color, selectedColour);
    EXPECT_EQ(giSquare->color, normal);
    EXPECT_EQ(list->itemName->text, "Magic Bean");
    // The gi filled both labels a moment ago; goods without a tier or quality must clear them.
    EXPECT_EQ(list->tierLabel->text, "");
    EXPECT_EQ(list->qualityLabel->text, "");
    EXPECT_EQ(StatLines(), (std::vector<std::string>{ItemList::BEAN_DESCRIPTION}));
    EXPECT_FLOAT_EQ(list->statsAnchor->transform().children().back()->object().GetComponent<engine::UIRect>()->size.y,
                    ItemList::DESCRIPTION_HEIGHT);

    // A square the grid does not list changes nothing but its colour.
    list->OnClickSquare(giSquare);
    // Calls OnClickSquare directly with a square that has no equipment behind it. The panel and
    // the selection must stay with the gi clicked just before.
    list->OnClickSquare(orb);
    EXPECT_EQ(list->itemName->text, "Gi");
    EXPECT_EQ(list->qualityLabel->text, "ROYAL");
    EXPECT_EQ(list->selectedSquare.get(), giSquare);
}

TEST_F(ItemListTest, ThePreviewDemonstratesItsMovesRoundAndRound) {
    list->items = {Piece(Type::GI)};
    // Hiding and showing the list starts the demonstration afresh, so the recording below can
    // expect IDLE first whatever played during set-up.
    list->object().SetActive(false);
    RunFrames(1);
    list->object().SetActive(true);
    std::vector<std::string> played;
    // 2400 frames, or 40 seconds at 60 frames a second, have to hold the full round of ten moves
    // and the start of the next.
    for (int frame = 0; frame < 60 * 40; ++frame) {
        RunFrames(1);
        const std::string& now = list->paperdoll->GetCurrentAnim();
        // Stores a name when it differs from the last one stored, so a move lasting many frames
        // counts once.
        if (played.empty() || played.back() != now) played.push_back(now);
    }
    const std::vector<std::string> round = {Animation::IDLE,
                                            Animation::WALK,
                                            Animation::BLOCK,
                                            GenericAttackState<Player>::Punch1()->animation,
                                            GenericAttackState<Player>::Punch2()->animation,
                                            GenericAttackState<Player>::Kick()->animation,
                                            Animation::STANCE,
                                            Animation::LAUGHING,
                                            Animation::HIGH_POWER_UP,
                                            Animation::EXHAUSTED};
    // Ten moves plus one. The eleventh entry is read below to see the round begin again, and the
    // ASSERT stops the test before an index past the end.
    ASSERT_GE(played.size(), round.size() + 1);
    EXPECT_EQ(std::vector<std::string>(played.begin(), played.begin() + static_cast<long>(round.size())), round);
    EXPECT_EQ(played[round.size()], Animation::IDLE) << "and round again";

    // Hidden, the loop stops.
    list->object().SetActive(false);
    // Held as a copy, so a later change of animation cannot alter what is compared against.
    const std::string last = list->paperdoll->GetCurrentAnim();
    RunSeconds(10);
    EXPECT_EQ(list->paperdoll->GetCurrentAnim(), last);
}

}  // namespace
