#pragma once
// One item as a visual piece: a sprite with its own animator, on its own scene object, that a body
// wears (Paperdoll), an item square shows or a preview puts on. What a kind of item is called and
// looks like does not travel with the server's record: it comes from the fixed table of
// GetMetadataForEquipmentType, keyed by the record's type.
//
// A piece made from a record shares that record (Record()): the inventory's synchronisation
// writes the server's record into it in place, so every piece made from it (a preview's copy, a
// square) sees an upgrade at once. Whoever makes a piece parents and destroys it; the engine owns
// the object.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"
#include "fighters/WornPiece.h"
#include "kit/BigNumber.h"
#include "records/Equipment.h"

class Equipment : public WornPiece {
    // First, so that `data` below can refer to it.
    std::shared_ptr<EquipmentData> record_;

public:
    // Item types, 0 to 64 (records/Equipment.h: the player keeps the unlocked ones).
    using Type = EquipmentType;
    // Parsed by member name with case ignored (records/Equipment.h: the body reads it).
    using Quality = EquipmentQuality;
    // What the piece covers when worn (records/Equipment.h).
    using ReplaceType = EquipmentReplaceType;
    // The item as the server describes it (records/Equipment.h).
    using Data = EquipmentData;

    // What a kind of item is called and looks like. Each call of GetMetadataForEquipmentType makes
    // a fresh one; the sub-asset is shared between copies but cannot be changed through them.
    struct Metadata {
        std::string name;       // the display name, also the piece's object name
        std::string assetName;  // the art folder's name ("Pants_Long")
        ReplaceType replaceType = ReplaceType::NONE;
        // Dyeable pieces take the record's colour; the others their fixed colour.
        bool canBeDyed = true;
        // All four channels 0 means unset.
        engine::Color32 fixedColor{0, 0, 0, 0};
        // A second layer drawn one sort order above the piece (its own art and dye rule, no name).
        std::shared_ptr<const Metadata> subAsset;

        // The fixed colour when any of its channels is set, otherwise opaque white.
        engine::Color32 GetFixedColor() const;
    };

    // The opening story's gear: the item grid shows these with fixed showcase values.
    static constexpr std::int64_t INTRO_UNDERCLOTHING_ID = -1;
    static constexpr std::int64_t INTRO_ARMOUR_ID = -2;
    static constexpr std::int64_t INTRO_GLOVES_ID = -3;
    // The starting gi and belt, which the first lesson in the hall asks the player to put on.
    static constexpr std::int64_t STARTING_GI_ID = 1;
    static constexpr std::int64_t STARTING_BELT_ID = 2;

    static constexpr engine::Color32 OPAQUE_WHITE{255, 255, 255, 255};
    // The row of every type without one of its own (TORN_GI, values outside 0 to 64).
    static constexpr std::string_view FALLBACK_NAME = "Error Shirt";
    static constexpr std::string_view FALLBACK_ASSET = "Underclothes_ShirtLongSleeve";

    // A piece on its own record, or on the shared one given (never null).
    explicit Equipment(std::shared_ptr<Data> record = std::make_shared<Data>());

    // The record this piece shows; writes go to the shared record.
    Data& data;
    Metadata metadata;
    // The layer built from metadata.subAsset, a child of this piece; none without one.
    engine::Ref<Equipment> subAsset;
    engine::Ref<engine::SpriteRenderer> sprite;
    engine::Ref<engine::Animator> animator;

    // The shared record, to make another piece of the same item.
    const std::shared_ptr<Data>& Record() const { return record_; }

    // --- Making pieces (in the current scene; not worn, in no list).
    // A bare piece: an object of that name tagged as a body-part animator, with a sprite renderer
    // and an animator showing the asset registry's art of the asset (nothing without a registry),
    // in opaque white, on an empty record of its own. Used for sub-asset layers.
    static Equipment* Create(const std::string& name, const std::string& assetName);
    // A piece of the type in opaque white (underwear layers, the back arm, the collections' pieces).
    static Equipment* Create(Type type);
    // A piece of the type on a new record holding only the type and the colour.
    static Equipment* Create(Type type, engine::Color32 color);
    // The piece of a record, sharing it, with its table row, its colour and its sub-asset layer.
    static Equipment* Create(std::shared_ptr<Data> record);
    // The same on a new record holding a copy of the one given.
    static Equipment* Create(const Data& record);

    // The table row of the type, fresh on every call; the fallback row for a type without one.
    static Metadata GetMetadataForEquipmentType(Type type);

    // Tints the piece's sprite and stores the colour in its record.
    void SetColor(engine::Color32 color);
    // A dyeable piece takes its record's colour, any other its metadata's fixed colour.
    void ResetColor();
    // Sorts every sprite of the piece's children (its sub-asset layer) one above the order, then
    // the piece's own sprite at the order.
    void SetSortOrder(int order) override;
    // The order of the piece's own sprite (0 without one).
    int GetSortOrder() const;

    // The member's name ("ELITE"), and the quality a text names (records/Equipment.h).
    static std::string QualityName(Quality quality) { return EquipmentQualityName(quality); }
    static std::optional<Quality> QualityNamed(std::string_view name) { return EquipmentQualityNamed(name); }

    // --- What the body reads of a worn piece.
    Type PieceType() const override { return data.type; }
    Quality PieceQuality() const override { return data.quality; }
    ReplaceType PieceReplaceType() const override { return metadata.replaceType; }
    const std::string& PieceAssetName() const override { return metadata.assetName; }

private:
    static Equipment* CreateBare(const std::string& name, const std::string& assetName, std::shared_ptr<Data> record);
};
