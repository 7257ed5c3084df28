#include "items/ItemList.h"

engine::Color32 ItemList::GetColorForQuality(Equipment::Quality quality) {
    switch (quality) {
        case Equipment::Quality::BASIC: return QUALITY_BASIC_COLOR;
        case Equipment::Quality::MILITARY: return QUALITY_MILITARY_COLOR;
        case Equipment::Quality::ELITE: return QUALITY_ELITE_COLOR;
        case Equipment::Quality::ROYAL: return QUALITY_ROYAL_COLOR;
    }
    return engine::Color32{255, 255, 255, 255};
}

Player::ItemLabel ItemList::PickUpLabel(const Equipment& item) {
    return {Equipment::QualityName(item.data.quality), GetColorForQuality(item.data.quality), item.metadata.name};
}
