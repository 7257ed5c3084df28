// The item model: the type table and its fallback, the colour rule of dyeable and fixed pieces and
// their sub-asset layers, sort orders, pyjamas, and a piece sharing the record it was made from.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Material.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "fighters/Hair.h"
#include "fighters/Paperdoll.h"
#include "items/Equipment.h"
#include "records/Consumable.h"
#include "shell/Prefabs.h"
#include "tests/support/SceneFixture.h"

namespace {

using Type = Equipment::Type;
using ReplaceType = Equipment::ReplaceType;
using engine::Color32;

// Each test begins with a scene that already has a Prefabs registry carrying the lit material. The
// pieces built in the tests are drawn with that material, and one test compares the two pointers,
// so the registry has to exist before the first Equipment::Create.
class EquipmentTest : public testsupport::SceneTest {
protected:
    EquipmentTest() {
        registry = Make("Prefabs")->AddComponent<Prefabs>();
        registry->materialSpriteLit = std::make_shared<engine::Material>("lit", "Sprites/Lit");
        CloseBuild();
    }

    // Reads the colour from the renderer and not from the record, so a test can check that the two
    // agree. The conversion to Color32 allows exact comparison in bytes. The piece must have a
    // sprite renderer, as the pointer is followed unchecked.
    static Color32 Drawn(const Equipment& piece) { return Color32::FromColor(piece.sprite->color); }

    Prefabs* registry = nullptr;
};

// Samples rows across the table, then sweeps the whole range by name. The kinds are plain ints
// cast to Type, which lets the same loop ask for values that no enumerator has, such as -1 and
// 1000.
TEST_F(EquipmentTest, TheTableGivesEachKindItsRowAndEveryOtherValueTheFallback) {
    // A fixed colour of {0, 0, 0, 0} means that none is set, which is why the Snorkel row can be
    // neither dyeable nor coloured. The last column is compared only in rows that name a
    // sub-asset; in the others its value has no effect.
    const struct {
        int type;
        const char* name;
        const char* asset;
        ReplaceType replace;
        bool dyeable;
        Color32 fixed;
        const char* subAsset;  // "" for none
        bool subDyeable;
    } rows[] = {
        {0, "Shirt", "Underclothes_ShirtLongSleeve", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
        {7, "Sports Bra", "Armour_SportsBra", ReplaceType::UNDERWEAR_TOP, true, {0, 0, 0, 0}, "", true},
        {17, "Cowl", "Hair_Hood", ReplaceType::HAIR, true, {0, 0, 0, 0}, "", true},
        {23, "Gold Earring", "Hair_Earring", ReplaceType::OVER_HAIR, false, {221, 204, 2, 255}, "", true},
        {24, "Stripy Shirt", "Shirt_ShortSleeveVNeck", ReplaceType::NONE, true, {0, 0, 0, 0}, "Accessory_ShirtStripes", true},
        {30, "Toasty Jacket", "Armour_WarmTop", ReplaceType::NONE, true, {0, 0, 0, 0}, "Armour_WarmTopPadding", false},
        {37, "Fearsome Eyepatch", "Hair_Eyepatch", ReplaceType::NONE, false, {0, 0, 0, 255}, "", true},
        {44, "Gi", "Armour_Gi", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
        {46, "One Piece", "Armour_OnePiece", ReplaceType::UNDERWEAR_ALL, true, {0, 0, 0, 0}, "", true},
        {47, "Morvane Armour", "Armour_Talonvex", ReplaceType::NONE, true, {0, 0, 0, 0}, "Armour_TalonvexAccents", true},
        {57, "Snorkel", "Hair_Snorkel", ReplaceType::OVER_HAIR, false, {0, 0, 0, 0}, "", true},
        {63, "Beloved Night Cap", "Hair_Beanie", ReplaceType::HAIR, false, {76, 105, 154, 255}, "Hair_BeaniePomPom", false},
        {64, "Rear Sleeve", "Body_BackArm", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
        // The fallback: TORN_GI has no row, nor does any value outside 0 to 64.
        {45, "Error Shirt", "Underclothes_ShirtLongSleeve", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
        {-1, "Error Shirt", "Underclothes_ShirtLongSleeve", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
        {65, "Error Shirt", "Underclothes_ShirtLongSleeve", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
        {1000, "Error Shirt", "Underclothes_ShirtLongSleeve", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    };
    for (const auto& row : rows) {
        // The trace adds the kind's number to a failure message, since the expectations below are
        // the same lines for every row.
        SCOPED_TRACE(row.type);
        const Equipment::Metadata m = Equipment::GetMetadataForEquipmentType(static_cast<Type>(row.type));
        EXPECT_EQ(m.name, row.name);
        EXPECT_EQ(m.assetName, row.asset);
        EXPECT_EQ(m.replaceType, row.replace);
        EXPECT_EQ(m.canBeDyed, row.dyeable);
        EXPECT_EQ(m.fixedColor, row.fixed);
        if (*row.subAsset) {
            // The optional is dereferenced right below, so a missing sub-asset has to end the test
            // here. The rows after it are then not checked.
            ASSERT_TRUE(m.subAsset);
            EXPECT_EQ(m.subAsset->assetName, row.subAsset);
            EXPECT_EQ(m.subAsset->canBeDyed, row.subDyeable);
            EXPECT_TRUE(m.subAsset->name.empty()) << "a sub-asset has no display name";
        } else {
            EXPECT_FALSE(m.subAsset);
        }
    }
    // Every value from 0 to 64 but TORN_GI has a row of its own.
    for (int t = 0; t <= 64; ++t) {
        // 45 is the one gap inside the range and was checked as a fallback row above, so the sweep
        // covers the other 64 values.
        if (t == 45) continue;
        // The fallback is recognised by its name alone. Adding a kind within 0 to 64 without a
        // row, or dropping a row, makes this fail with the number of the kind.
        EXPECT_NE(Equipment::GetMetadataForEquipmentType(static_cast<Type>(t)).name, "Error Shirt") << t;
    }
}

// The fallback has to yield a complete piece and not just metadata: name, tag, sprite, material
// and animator are all present, so an unknown kind in a record still shows up on the body.
TEST_F(EquipmentTest, APieceOfAKindWithoutARowIsStillBuiltAndDrawn) {
    // One value for each way to miss the table: 45 is the gap inside it, -7 lies below it and 65
    // is the first value past its end.
    for (int type : {45, -7, 65}) {
        SCOPED_TRACE(type);
        Equipment* piece = Equipment::Create(static_cast<Type>(type));
        EXPECT_EQ(piece->object().name(), "Error Shirt");
        EXPECT_EQ(piece->object().tag(), Paperdoll::BODY_PART_TAG) << "the body plays its animator in step";
        ASSERT_TRUE(piece->sprite && piece->sprite->sprite);
        // The sprite's name is searched and not compared whole, because it can hold more than the
        // asset name, such as a folder path.
        EXPECT_NE(piece->sprite->sprite->name.find("Underclothes_ShirtLongSleeve"), std::string::npos);
        EXPECT_EQ(piece->sprite->sharedMaterial, registry->materialSpriteLit);
        EXPECT_TRUE(piece->animator && piece->animator->controller);
        // The fallback counts as dyeable, so this white is the record's own colour: a piece made
        // from a type alone starts out opaque white.
        EXPECT_EQ(Drawn(*piece), Equipment::OPAQUE_WHITE);
    }
}

// The rule has three steps. A dyeable piece takes the record's colour, whatever it is; otherwise
// the fixed colour applies if one is set; otherwise the piece is white. The earring shows the
// second step: the record says 10, 20, 30, but the kind is not dyeable, so 221, 204, 2 is drawn.
TEST_F(EquipmentTest, DyeablePiecesTakeTheRecordsColourAndTheOthersTheirFixedOneOrWhite) {
    // The eyepatch is the edge case of a set colour: its fixed colour is black, where only alpha
    // is not zero, and that is enough to keep it from turning white.
    const struct {
        Type type;
        Color32 dye;
        Color32 drawn;
    } cases[] = {
        {Type::GI, {10, 20, 30, 255}, {10, 20, 30, 255}},
        // A dyeable piece whose record has no colour at all is drawn fully transparent.
        {Type::GI, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {Type::EARRING, {10, 20, 30, 255}, {221, 204, 2, 255}},
        // Not dyeable and no fixed colour: opaque white.
        {Type::SNORKEL, {10, 20, 30, 255}, {255, 255, 255, 255}},
        {Type::EYEPATCH, {10, 20, 30, 255}, {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Equipment::Data record;
        record.type = c.type;
        record.color = c.dye;
        Equipment* piece = Equipment::Create(record);
        EXPECT_EQ(Drawn(*piece), c.drawn);
        // The chosen colour is written back to the piece's data. After Create the earring's data
        // holds 221, 204, 2 and no longer the 10, 20, 30 that was passed in.
        EXPECT_EQ(piece->data.color, c.drawn) << "the colour drawn is the record's colour";
    }

    // Whether a fixed colour is set depends on all four channels together, not on alpha. Blue 7
    // with alpha 0 is therefore returned as it is, while four zeros give white.
    Equipment::Metadata onlyBlue;
    onlyBlue.fixedColor = {0, 0, 7, 0};
    EXPECT_EQ(onlyBlue.GetFixedColor(), (Color32{0, 0, 7, 0})) << "one channel set is a colour, not unset";
    EXPECT_EQ(Equipment::Metadata{}.GetFixedColor(), Equipment::OPAQUE_WHITE);

    Equipment* gi = Equipment::Create(Type::GI, Color32{1, 2, 3, 4});
    // SetColor changes the renderer and the record together, so a later ResetColor would keep the
    // new colour.
    gi->SetColor({200, 100, 50, 255});
    EXPECT_EQ(Drawn(*gi), (Color32{200, 100, 50, 255}));
    EXPECT_EQ(gi->data.color, (Color32{200, 100, 50, 255}));
    gi->data.color = {9, 9, 9, 255};
    // ResetColor draws the record's present colour, here 9, 9, 9, and not the 1, 2, 3, 4 the piece
    // was created with.
    gi->ResetColor();
    EXPECT_EQ(Drawn(*gi), (Color32{9, 9, 9, 255}));
}

// A layer is an Equipment with a renderer and data of its own. The record is given red for the
// piece and green for the sub-asset, so either colour leaking into the layer would show against
// the expected white.
TEST_F(EquipmentTest, TheSubAssetLayerIsAChildThatNeverTakesTheRecordsColours) {
    // The three kinds reach white from different sides: the stripes are dyeable, the padding and
    // the pom-pom are not. The night cap also has a fixed blue of its own, which its pom-pom does
    // not inherit.
    const struct {
        Type type;
        const char* layer;
        Color32 layerColour;
    } cases[] = {
        // Dyeable, but its own record is white.
        {Type::SHIRT_STRIPY, "Accessory_ShirtStripes", {255, 255, 255, 255}},
        {Type::WARM_TOP, "Armour_WarmTopPadding", {255, 255, 255, 255}},
        {Type::PYJAMA_HAT, "Hair_BeaniePomPom", {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        Equipment::Data record;
        record.type = c.type;
        record.color = {255, 0, 0, 255};
        record.subAssetColor = {0, 255, 0, 255};
        Equipment* piece = Equipment::Create(record);
        ASSERT_TRUE(piece->subAsset);
        Equipment& layer = *piece->subAsset;
        EXPECT_EQ(layer.object().name(), c.layer);
        // As a child at offset zero the layer lies exactly on its piece and moves along with it.
        EXPECT_EQ(layer.transform().parent(), &piece->transform());
        EXPECT_EQ(layer.transform().localPosition(), (engine::Vec3{0, 0, 0}));
        EXPECT_EQ(Drawn(layer), c.layerColour);
        // The sub-asset colour is not used for drawing, but it must survive in the data, or a
        // record read back from the piece would have lost it.
        EXPECT_EQ(piece->data.subAssetColor, (Color32{0, 255, 0, 255})) << "kept with the record";
    }
    EXPECT_FALSE(Equipment::Create(Type::GI)->subAsset);

    Equipment* jacket = Equipment::Create(Type::WARM_TOP);
    // The layer is put one above its piece, 20 giving 21, so that it is drawn on top. GetSortOrder
    // reports the piece's own order, without the layer's.
    jacket->SetSortOrder(20);
    EXPECT_EQ(jacket->GetSortOrder(), 20);
    EXPECT_EQ(jacket->subAsset->sprite->sortingOrder, 21);
}

TEST_F(EquipmentTest, PyjamasAreExactlyTheFourNightThings) {
    // The loop runs past both ends of the table, so the fallback kinds -1, 45, 65 and 66 are also
    // shown not to be pyjamas.
    for (int t = -1; t <= 66; ++t) {
        Equipment* piece = Equipment::Create(static_cast<Type>(t));
        EXPECT_EQ(piece->IsPyjamas(), t >= 60 && t <= 63) << t;
        // Each piece is destroyed before the next, or 68 of them would pile up in the scene.
        scene.Destroy(&piece->object());
    }
}

// Create has two ways to take a record. Given a shared pointer, the piece keeps that very record;
// given a plain Data, it makes its own copy. The test builds two pieces on one record and a third
// on a copy, then changes each side.
TEST_F(EquipmentTest, APieceMadeFromASharedRecordSeesItsChanges) {
    auto record = std::make_shared<Equipment::Data>();
    record->id = 12;
    record->type = Type::GI;
    Equipment* owned = Equipment::Create(record);
    Equipment* shown = Equipment::Create(owned->Record());
    // The inventory's synchronisation writes the server's record in place.
    Equipment::Data upgraded = *record;
    // The changes are made on a copy that is then assigned over the record's contents. The address
    // stays the same, so both pieces see ELITE and tier 9; putting a new pointer in one piece
    // would leave the other on the old record.
    upgraded.quality = Equipment::Quality::ELITE;
    upgraded.tier = 9;
    *owned->Record() = upgraded;
    EXPECT_EQ(shown->data.quality, Equipment::Quality::ELITE);
    EXPECT_EQ(shown->data.tier, 9);

    // A copy of a record is a record of its own.
    Equipment* copied = Equipment::Create(upgraded);
    copied->data.tier = 1;
    EXPECT_EQ(owned->data.tier, 9);

    // The metadata is each piece's own.
    shown->metadata.name = "Renamed";
    EXPECT_EQ(owned->metadata.name, "Gi");
    EXPECT_EQ(Equipment::GetMetadataForEquipmentType(Type::GI).name, "Gi");
}

// Names are matched exactly, including case, and an unknown name gives an empty optional and not a
// default kind. For known names the way back through TypeName must return the same text.
TEST(ConsumableTest, KindsTravelByTheirExactMemberNames) {
    const struct {
        const char* name;
        std::optional<Consumable::Type> type;
    } cases[] = {
        {"BEAN", Consumable::Type::BEAN},
        {"STAMINA_PILLS", Consumable::Type::STAMINA_PILLS},
        {"EXP_PILLS", Consumable::Type::EXP_PILLS},
        {"AUTO_TAPPER", Consumable::Type::AUTO_TAPPER},
        {"NEURO_PILLS", Consumable::Type::NEURO_PILLS},
        {"SOUL_ORB", Consumable::Type::SOUL_ORB},
        {"soul_orb", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Consumable::TypeNamed(c.name), c.type) << c.name;
        if (c.type) {
            EXPECT_EQ(Consumable::TypeName(*c.type), c.name);
        }
    }
    // Pins the numeric value too, so that reordering the enumerators cannot pass unnoticed.
    EXPECT_EQ(static_cast<int>(Consumable::Type::SOUL_ORB), 5);
    // A value without a name is written as its decimal number, so the conversion still gives a
    // readable text.
    EXPECT_EQ(Consumable::TypeName(static_cast<Consumable::Type>(9)), "9");
}

// Every piece of gear, consumable and good the catalogue lists has the icon the item screens show
// in its square (scripts/make-body-art draws them); the hair styles and the body's own layers are
// drawn by the body's art instead.
TEST(EquipmentArt, EveryPieceConsumableAndCollectibleHasItsIcon) {
    // Counts the sprites that were checked. Without it the test would pass when the folders load
    // nothing, as the loops would then run zero times.
    int pieces = 0;
    for (const char* folder : {"art/Character", "art/Items", "art/Collectibles"}) {
        for (const engine::SpritePtr& sprite : engine::AssetCatalog::LoadAllSprites(folder)) {
            const std::string& name = sprite->name;
            // Cuts the last path part off the sprite's name, which leaves the folder of the piece,
            // such as art/Character/Body_BackArm.
            const std::string piece = name.substr(0, name.rfind('/'));
            // The prefix art/Character/Hair_ is 19 characters long, so substr(19) leaves the bare
            // style name. The prefix alone cannot decide, because worn pieces such as Hair_Hood
            // and Hair_Earring share it with the hair styles.
            if (piece.rfind("art/Character/Hair_", 0) == 0 && Hair::IsKnownStyle(piece.substr(19))) continue;
            if (piece == "art/Character/Body_BackArm") continue;
            ++pieces;
            EXPECT_TRUE(std::filesystem::exists(std::string(DOJO_ASSET_DIR) + "/" + name + ".png"))
                << name << ".png is missing: run scripts/make-body-art";
        }
    }
    // A lower bound and not an exact count, so new pieces can be added without touching the test.
    EXPECT_GT(pieces, 180);
}

}  // namespace
