#pragma once
// One owned item as a scene piece. This is the least form the server client and the shell need so
// far: the server's record of the item, its display name and its quality, and a bare piece of a
// type (the underwater training's snorkel). The item code fills in types, art, colours and wearing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Decimal.h"
#include "records/Equipment.h"
#include "fighters/WornPiece.h"
#include "kit/BigNumber.h"

class Equipment : public WornPiece {
public:
    // Item types (records/Equipment.h: the player keeps the unlocked ones).
    using Type = EquipmentType;

    // Parsed by member name with case ignored (records/Equipment.h: the body reads it).
    using Quality = EquipmentQuality;
    // What the piece covers when worn (records/Equipment.h).
    using ReplaceType = EquipmentReplaceType;

    // The item as the server describes it (records/Equipment.h).
    using Data = EquipmentData;
    // What the item's type says about it.
    struct Metadata {
        std::string name;       // the display name
        std::string assetName;  // the art folder's name
        ReplaceType replaceType = ReplaceType::NONE;
    };

    Data data;
    Metadata metadata;

    // The member's name ("ELITE"), and the quality a text names (records/Equipment.h).
    static std::string QualityName(Quality quality) { return EquipmentQualityName(quality); }
    static std::optional<Quality> QualityNamed(std::string_view name) { return EquipmentQualityNamed(name); }

    // Makes a new piece for the record's type in the current scene (an object with the piece's
    // sprite): not worn, in no list yet.
    static Equipment* Create(const Data& data);
    // A body layer of the type (an underwear piece, the back arm) in white, made the same way.
    static Equipment* Create(Type type);
    // Sorts the piece's sprite at the order and every sprite of its children one above it.
    void SetSortOrder(int order) override;

    // --- What the body reads of a worn piece.
    Type PieceType() const override { return data.type; }
    Quality PieceQuality() const override { return data.quality; }
    ReplaceType PieceReplaceType() const override { return metadata.replaceType; }
    const std::string& PieceAssetName() const override { return metadata.assetName; }
};
