/*
 * Builds wearable pieces as scene objects from a constant table of types. The overloads that take
 * a type or a record end in the Create that takes a shared record: it looks up the metadata, lets
 * CreateBare make the object with its sprite and animator, and colours the result with the dye or
 * the fixed colour. A sub-asset becomes a child layer, made by the Create that takes a name and an
 * asset. Creation needs a current scene; the art also needs the Prefabs registry.
 */
#include "items/Equipment.h"

#include <array>
#include <utility>

#include "engine/Assert.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "fighters/Paperdoll.h"
#include "shell/Prefabs.h"

namespace {

using Type = Equipment::Type;
using ReplaceType = Equipment::ReplaceType;

// One row of the type table: what differs from the defaults (an ordinary dyeable layer without a
// fixed colour or a sub-asset).
struct Row {
    // The lookup key. RowOf stops at the first match, so a second row for the same type would have
    // no effect.
    Type type;
    // Also becomes the name of the scene object; it need not be unique, as the two rows called
    // Gloves show.
    const char* name;
    // The key under which the registry is asked for the art. Types may share one: PANTS_LONG and
    // WARM_PANTS both use Pants_Long and differ by the sub-asset.
    const char* assetName;
    ReplaceType replaceType;
    // Decides whether ResetColor uses the record's colour or the fixed one.
    bool canBeDyed;
    // Four zeros mean that no colour is fixed. It has no effect on a dyeable piece.
    engine::Color32 fixedColor;
    // Must not be null, because its first character is read to tell whether there is a sub-asset.
    const char* subAsset;  // empty for none
    // Read only when subAsset is not empty.
    bool subAssetCanBeDyed;
};

// TORN_GI (45) has no row: it is drawn with the fallback.
constexpr std::array<Row, 64> ROWS = {{
    {Type::SHIRT_LONG_SLEEVE, "Shirt", "Underclothes_ShirtLongSleeve", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::UNDERCLOTHES_SHORTS, "Under Clothing", "Underclothes_Shorts", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::SINGLET_SHORTS, "Singlet", "Underclothes_SingletShorts", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::SHIRT_SHORT_SLEEVE_VNECK, "V-Neck Tee", "Shirt_ShortSleeveVNeck", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::UNDIES_BIKINI_BOTTOM, "Bikini Bottom", "Pants_BikiniBottom", ReplaceType::UNDERWEAR_BOTTOM, true, {0, 0, 0, 0}, "", true},
    {Type::UNDIES_HIGHRISE_BOTTOM, "Thong", "Pants_HighRiseBikiniBottom", ReplaceType::UNDERWEAR_BOTTOM, true, {0, 0, 0, 0}, "", true},
    {Type::UNDIES_STANDARD, "Comfy Undies", "Pants_Undies", ReplaceType::UNDERWEAR_BOTTOM, true, {0, 0, 0, 0}, "", true},
    {Type::UNDIES_SPORTS_BRA, "Sports Bra", "Armour_SportsBra", ReplaceType::UNDERWEAR_TOP, true, {0, 0, 0, 0}, "", true},
    {Type::PANTS_LONG, "Pants", "Pants_Long", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::GLOVES_BASIC, "Gloves", "Gloves_Basic", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::BOOTS_SHORT, "Shoes", "Boots_ShortBasic", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::SUSPENDERS, "Suspenders", "Armour_Suspenders", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::CIGAR, "Fake Cigar", "Hair_Cigar", ReplaceType::NONE, false, {0, 0, 0, 0}, "", true},
    {Type::CROSS, "Cross", "Accessory_Cross", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::MASK, "Wooden Mask", "Accessory_Mask", ReplaceType::NONE, false, {0, 0, 0, 0}, "", true},
    {Type::LIZARD_NOSE, "Silly Lizard Nose", "Hair_LizardManMouth1", ReplaceType::NONE, false, {0, 0, 0, 0}, "", true},
    {Type::CUFFS, "Cuffs", "Accessory_ArmCuffs", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::HOOD, "Cowl", "Hair_Hood", ReplaceType::HAIR, true, {0, 0, 0, 0}, "", true},
    {Type::PANTS_HIPSTER, "Low Cut Pants", "Pants_LongHipster", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::SHORTSHORTS, "Shorty Shorts", "Pants_ShortShorts", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::CAMERA, "Pixelated Camera", "Accessory_Camera", ReplaceType::NONE, false, {0, 0, 0, 0}, "", true},
    {Type::TIE, "Smart Tie", "Accessory_Tie", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::BELT, "Belt", "Accessory_BeltBlack", ReplaceType::NONE, false, {0, 0, 0, 0}, "", true},
    {Type::EARRING, "Gold Earring", "Hair_Earring", ReplaceType::OVER_HAIR, false, {221, 204, 2, 255}, "", true},
    {Type::SHIRT_STRIPY, "Stripy Shirt", "Shirt_ShortSleeveVNeck", ReplaceType::NONE, true, {0, 0, 0, 0}, "Accessory_ShirtStripes", true},
    {Type::WAISTCOAT_OPEN, "Open Waistcoat", "Accessory_OpenWaistcoat", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::PIRATE_BANDANA, "Pirate Bandana", "Hair_PirateBandana", ReplaceType::HAIR, true, {0, 0, 0, 0}, "", true},
    {Type::PIRATE_HAT, "Fearsome Pirate Hat", "Hair_PirateHat", ReplaceType::HAIR, false, {0, 0, 0, 0}, "", true},
    {Type::BOOTS_LONG, "Boots", "Boots_Basic", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::TRIBAL_TATS, "Gnarly Tats", "Armour_TribalTats", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::WARM_TOP, "Toasty Jacket", "Armour_WarmTop", ReplaceType::NONE, true, {0, 0, 0, 0}, "Armour_WarmTopPadding", false},
    {Type::WARM_PANTS, "Toasty Legs", "Pants_Long", ReplaceType::NONE, true, {0, 0, 0, 0}, "Pants_WarmPadding", false},
    {Type::WARM_HAT, "Toasty Hood", "Hair_WarmHat", ReplaceType::HAIR, true, {0, 0, 0, 0}, "Hair_WarmHatLining", false},
    {Type::CROP_TOP, "Crop Top", "Armour_CropTop", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::SHIRT_TARTAN, "Tartan Shirt", "Armour_TartanShirt", ReplaceType::NONE, false, {0, 0, 0, 0}, "", true},
    {Type::OVERALLS, "Overalls", "Armour_Overalls", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::STRAW_HAT, "Straw Hat", "Hair_HatStraw", ReplaceType::HAIR, false, {0, 0, 0, 0}, "", true},
    {Type::EYEPATCH, "Fearsome Eyepatch", "Hair_Eyepatch", ReplaceType::NONE, false, {0, 0, 0, 255}, "", true},
    {Type::LIPS, "Flavoured Lip Gloss", "Hair_Lips", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::LEG_BRACER, "Leg Bracer", "Accessory_LegBracer", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::WAIST_WRAP, "Waist Wrap", "Accessory_WaistWrap", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::PANTS_CRIMSON, "Crimson Pants", "Pants_Crimson", ReplaceType::NONE, false, {0, 0, 0, 0}, "", true},
    {Type::WAISTCOAT_CRIMSON, "Crimson Waistcoat", "Armour_WaistcoatCrimson", ReplaceType::NONE, false, {0, 0, 0, 0}, "", true},
    {Type::BELT_KARATE, "Karate Belt", "Accessory_BeltKarate", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::GI, "Gi", "Armour_Gi", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::ONEPIECE, "One Piece", "Armour_OnePiece", ReplaceType::UNDERWEAR_ALL, true, {0, 0, 0, 0}, "", true},
    {Type::ARMOUR_TALONVEX, "Morvane Armour", "Armour_Talonvex", ReplaceType::NONE, true, {0, 0, 0, 0}, "Armour_TalonvexAccents", true},
    {Type::ARMOUR_WARRIOR, "Warrior Armour", "Armour_WarriorBase", ReplaceType::NONE, false, {0, 0, 0, 0}, "", true},
    {Type::WILD_RAGS, "Animal Skin", "Armour_WildRags", ReplaceType::UNDERWEAR_ALL, false, {0, 0, 0, 0}, "", true},
    {Type::GLOVES_LONG, "Gloves", "Gloves_BasicLong", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::GLOVES_ELITE, "Warrior Gloves & Boots", "Gloves_WarriorElite", ReplaceType::NONE, false, {0, 0, 0, 0}, "", true},
    {Type::UNDERCLOTHES_FULL, "Under Clothing", "Underclothes_Full", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::UNDERCLOTHES_VNECK, "Under Clothing", "Underclothes_V-Neck", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::UNDERCLOTHES_VNECK_SHORTSLEEVE, "Under Clothing", "Underclothes_V-NeckShortSleeve", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
    {Type::BEANIE, "Beanie", "Hair_Beanie", ReplaceType::HAIR, true, {0, 0, 0, 0}, "Hair_BeaniePomPom", true},
    {Type::HEADBAND, "Headband", "Hair_Headband", ReplaceType::OVER_HAIR, true, {0, 0, 0, 0}, "", true},
    {Type::SNORKEL, "Snorkel", "Hair_Snorkel", ReplaceType::OVER_HAIR, false, {0, 0, 0, 0}, "", true},
    {Type::SMELLY_GI, "Smelly Gi", "Armour_Gi", ReplaceType::NONE, false, {207, 180, 140, 255}, "", true},
    {Type::MUSTARDY_KARATE_BELT, "Mustardy Karate Belt", "Accessory_BeltKarate", ReplaceType::NONE, false, {255, 233, 109, 255}, "", true},
    {Type::PYJAMA_SHOES, "Bunny Slippers", "Boots_ShortBasic", ReplaceType::NONE, false, {210, 131, 167, 255}, "", true},
    {Type::PYJAMA_SHIRT, "Beloved Pyjama Top", "Armour_PyjamaTop", ReplaceType::NONE, false, {0, 0, 0, 0}, "", true},
    {Type::PYJAMA_PANTS, "Beloved Pyjama Pants", "Armour_PyjamaPants", ReplaceType::NONE, false, {0, 0, 0, 0}, "", true},
    {Type::PYJAMA_HAT, "Beloved Night Cap", "Hair_Beanie", ReplaceType::HAIR, false, {76, 105, 154, 255}, "Hair_BeaniePomPom", false},
    {Type::BACK_ARM, "Rear Sleeve", "Body_BackArm", ReplaceType::NONE, true, {0, 0, 0, 0}, "", true},
}};

// The returned pointer stays valid for the whole run, since the table is a constant with static
// storage. Null means the type has no row, and the caller must handle it.
const Row* RowOf(Type type) {
    for (const Row& row : ROWS) {
        if (row.type == type) return &row;
    }
    return nullptr;
}

}  // namespace

// Alpha counts too: the eyepatch's 0, 0, 0, 255 is a set colour, opaque black, while 0, 0, 0, 0 is
// read as unset and gives opaque white. A fully transparent black therefore cannot be a fixed
// colour.
engine::Color32 Equipment::Metadata::GetFixedColor() const {
    const bool set = fixedColor.r != 0 || fixedColor.g != 0 || fixedColor.b != 0 || fixedColor.a != 0;
    return set ? fixedColor : OPAQUE_WHITE;
}

Equipment::Equipment(std::shared_ptr<Data> record) : record_(std::move(record)), data(*record_) {
    engine::Check(record_ != nullptr, "Equipment needs a record: pass one or none at all");
}

// Builds a fresh Metadata, sub-asset included, on each call, so a caller may move from the result
// or change it without touching the table or another piece.
Equipment::Metadata Equipment::GetMetadataForEquipmentType(Type type) {
    Metadata metadata;
    const Row* row = RowOf(type);
    // The fallback fills in only the two names; the other fields keep the defaults of Metadata.
    if (!row) {
        metadata.name = FALLBACK_NAME;
        metadata.assetName = FALLBACK_ASSET;
        return metadata;
    }
    metadata.name = row->name;
    metadata.assetName = row->assetName;
    metadata.replaceType = row->replaceType;
    metadata.canBeDyed = row->canBeDyed;
    metadata.fixedColor = row->fixedColor;
    // An empty literal starts with the terminating zero, so this is false when there is no
    // sub-asset.
    if (*row->subAsset) {
        // Name and fixed colour are not filled in: the layer is named after its asset, and one
        // that cannot be dyed, such as the padding of WARM_TOP, comes out white.
        auto sub = std::make_shared<Metadata>();
        sub->assetName = row->subAsset;
        sub->canBeDyed = row->subAssetCanBeDyed;
        metadata.subAsset = std::move(sub);
    }
    return metadata;
}

// The part common to both ways of creating a piece. It leaves the metadata at its defaults and the
// sprite white, so the caller has to set the metadata, if there is any, and then the colour.
Equipment* Equipment::CreateBare(const std::string& name, const std::string& assetName, std::shared_ptr<Data> record) {
    engine::Scene* scene = engine::Scene::Current();
    engine::Check(scene != nullptr, "Equipment::Create needs a scene: make one before creating items");
    engine::Object* object = scene->CreateObject(name);
    // The record is moved into the component here, so the parameter must not be used further down.
    auto* piece = object->AddComponent<Equipment>(std::move(record));
    // The body plays every animator of this tag in step.
    object->SetTag(Paperdoll::BODY_PART_TAG);
    piece->sprite = object->AddComponent<engine::SpriteRenderer>();
    piece->animator = object->AddComponent<engine::Animator>();
    piece->sprite->color = OPAQUE_WHITE.ToColor();
    // Without a registry the piece is still created and returned, but gets no sprite, material or
    // controller here.
    if (Prefabs* registry = Prefabs::instance) {
        const Prefabs::EquipmentPrefabData art = registry->GetEquipmentData(assetName);
        piece->sprite->sprite = art.sprite;
        piece->sprite->sharedMaterial = registry->materialSpriteLit;
        piece->animator->controller = art.controller;
    }
    return piece;
}

Equipment* Equipment::Create(const std::string& name, const std::string& assetName) {
    Equipment* piece = CreateBare(name, assetName, std::make_shared<Data>());
    // Its own record is white too, so a dyeable sub-asset layer stays white when reset.
    piece->SetColor(OPAQUE_WHITE);
    return piece;
}

Equipment* Equipment::Create(Type type) { return Create(type, OPAQUE_WHITE); }

Equipment* Equipment::Create(Type type, engine::Color32 color) {
    auto record = std::make_shared<Data>();
    record->type = type;
    record->color = color;
    return Create(std::move(record));
}

// Copies the caller's record, so later changes to the piece do not reach it. The overload below
// passes on the very pointer it is given.
Equipment* Equipment::Create(const Data& record) { return Create(std::make_shared<Data>(record)); }

Equipment* Equipment::Create(std::shared_ptr<Data> record) {
    engine::Check(record != nullptr, "Equipment::Create needs a record");
    // The type has to be read before the record is moved away in the next statement; likewise the
    // two names are used before the metadata is moved into the piece.
    Metadata metadata = GetMetadataForEquipmentType(record->type);
    Equipment* piece = CreateBare(metadata.name, metadata.assetName, std::move(record));
    piece->metadata = std::move(metadata);
    // Needs the metadata in place, because canBeDyed and the fixed colour decide the result.
    piece->ResetColor();
    // The layer is made by the overload that takes a name and an asset, which looks for no
    // sub-asset of its own, so the nesting ends after one level.
    if (const std::shared_ptr<const Metadata> sub = piece->metadata.subAsset) {
        // Its own empty record is white, so a dyeable sub-asset stays white whatever the dye.
        Equipment* layer = Create(sub->assetName, sub->assetName);
        layer->transform().SetParent(&piece->transform(), false);
        layer->transform().SetLocalPosition({0, 0, 0});
        // Replaces the default metadata before the reset reads it. For PYJAMA_HAT the pompom is
        // neither dyeable nor given a fixed colour, so it turns white while the cap itself is 76,
        // 105, 154.
        layer->metadata = *sub;
        layer->ResetColor();
        piece->subAsset = layer;
    }
    return piece;
}

// Writes the sprite and the data together, so a later ResetColor keeps this colour on a dyeable
// piece but returns any other to its fixed one. The sub-asset layer is not recoloured.
void Equipment::SetColor(engine::Color32 color) {
    if (sprite) sprite->color = color.ToColor();
    data.color = color;
}

// An EARRING created with a red dye ends up 221, 204, 2: it cannot be dyed, so the fixed colour is
// used, and SetColor stores it over the red in data.
void Equipment::ResetColor() { SetColor(metadata.canBeDyed ? data.color : metadata.GetFixedColor()); }

// Order 10 puts the piece itself at 10 and the renderers under its children at 11, so a sub-asset
// is drawn over its piece. Pieces stacked on each other need orders at least 2 apart, or the layer
// of one shares its order with the next piece.
void Equipment::SetSortOrder(int order) {
    for (engine::Transform* child : transform().children()) {
        for (auto* r : child->object().GetComponentsInChildren<engine::SpriteRenderer>(true)) r->sortingOrder = order + 1;
    }
    if (auto* own = GetComponent<engine::SpriteRenderer>()) own->sortingOrder = order;
}

int Equipment::GetSortOrder() const {
    const auto* own = GetComponent<engine::SpriteRenderer>();
    // 0 can mean a missing renderer as well as a real order of 0, so the result does not tell
    // whether the piece is drawn.
    return own ? own->sortingOrder : 0;
}
