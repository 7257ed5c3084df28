#pragma once
// What the body needs of a piece it wears. Equipment (the item code, above the fighters) is one;
// the body reads its kind and sorts its sprites through this.
#include <string>

#include "engine/Component.h"
#include "records/Equipment.h"

class WornPiece : public engine::Component {
public:
    virtual EquipmentType PieceType() const = 0;
    virtual EquipmentQuality PieceQuality() const = 0;
    virtual EquipmentReplaceType PieceReplaceType() const = 0;
    // The art folder's name ("Pants_Long").
    virtual const std::string& PieceAssetName() const = 0;
    // Sorts the piece's own sprite at the order and every sprite of its children one above it.
    virtual void SetSortOrder(int order) = 0;

    // True for the four pyjama pieces.
    bool IsPyjamas() const {
        switch (PieceType()) {
            case EquipmentType::PYJAMA_SHOES:
            case EquipmentType::PYJAMA_SHIRT:
            case EquipmentType::PYJAMA_PANTS:
            case EquipmentType::PYJAMA_HAT: return true;
            default: return false;
        }
    }
};
