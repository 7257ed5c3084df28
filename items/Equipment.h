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
#include "fighters/EquipmentType.h"
#include "fighters/WornPiece.h"
#include "kit/BigNumber.h"

class Equipment : public WornPiece {
public:
    // Item types (fighters/EquipmentType.h: the player keeps the unlocked ones).
    using Type = EquipmentType;

    // Parsed by member name with case ignored (fighters/EquipmentType.h: the body reads it).
    using Quality = EquipmentQuality;
    // What the piece covers when worn (fighters/EquipmentType.h).
    using ReplaceType = EquipmentReplaceType;

    // The item as the server describes it. The id names the item on both sides; the percentage
    // and flat power bonuses are not sent and stay 0.
    struct Data {
        std::int64_t id = 0;
        Type type = static_cast<Type>(0);
        BigNumber goldCost;
        int morvaneTokenCost = 0;
        int tier = 0;
        BigNumber basedOnEnemyGold;
        int royalAugmentLevel = 0;
        Quality quality = Quality::BASIC;
        double flatExp = 0;
        engine::Decimal pcExp;
        BigNumber flatGold;
        std::int64_t flatPower = 0;
        engine::Decimal pcPower;
        std::int64_t flatAttack = 0;
        std::int64_t flatDefense = 0;
        engine::Color32 color{0, 0, 0, 0};
        engine::Color32 subAssetColor{0, 0, 0, 0};
    };
    // What the item's type says about it.
    struct Metadata {
        std::string name;       // the display name
        std::string assetName;  // the art folder's name
        ReplaceType replaceType = ReplaceType::NONE;
    };

    Data data;
    Metadata metadata;

    // The member's name ("ELITE"); the number as text for a value that is no member.
    static std::string QualityName(Quality quality);
    // The quality named by the text, compared without regard to case; none for no member.
    static std::optional<Quality> QualityNamed(std::string_view name);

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
