#include "records/Equipment.h"

#include <cctype>

std::string EquipmentQualityName(EquipmentQuality quality) {
    switch (quality) {
        case EquipmentQuality::BASIC: return "BASIC";
        case EquipmentQuality::MILITARY: return "MILITARY";
        case EquipmentQuality::ELITE: return "ELITE";
        case EquipmentQuality::ROYAL: return "ROYAL";
    }
    return std::to_string(static_cast<int>(quality));
}

std::optional<EquipmentQuality> EquipmentQualityNamed(std::string_view name) {
    for (EquipmentQuality quality : {EquipmentQuality::BASIC, EquipmentQuality::MILITARY, EquipmentQuality::ELITE,
                                     EquipmentQuality::ROYAL}) {
        const std::string member = EquipmentQualityName(quality);
        if (member.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            same = std::toupper(static_cast<unsigned char>(name[i])) == static_cast<unsigned char>(member[i]);
        }
        if (same) return quality;
    }
    return std::nullopt;
}
