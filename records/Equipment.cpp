/*
 * Gives item types and qualities their names, and reads a quality back from text. Types are looked
 * up by position in an array, qualities by a switch, and the reverse lookup for qualities compares
 * the text with the result of that same switch.
 */
#include "records/Equipment.h"

#include <array>
#include <cctype>

// The position in the array is the type's value, so 14 gives "MASK"; a name inserted or moved out
// of step would rename the types after it.
std::string EquipmentTypeName(EquipmentType type) {
    // By value: the members run from 0 without a gap.
    static constexpr std::array<const char*, 65> NAMES = {
        "SHIRT_LONG_SLEEVE", "UNDERCLOTHES_SHORTS", "SINGLET_SHORTS", "SHIRT_SHORT_SLEEVE_VNECK", "UNDIES_BIKINI_BOTTOM",
        "UNDIES_HIGHRISE_BOTTOM", "UNDIES_STANDARD", "UNDIES_SPORTS_BRA", "PANTS_LONG", "GLOVES_BASIC", "BOOTS_SHORT",
        "SUSPENDERS", "CIGAR", "CROSS", "MASK", "LIZARD_NOSE", "CUFFS", "HOOD", "PANTS_HIPSTER", "SHORTSHORTS", "CAMERA",
        "TIE", "BELT", "EARRING", "SHIRT_STRIPY", "WAISTCOAT_OPEN", "PIRATE_BANDANA", "PIRATE_HAT", "BOOTS_LONG",
        "TRIBAL_TATS", "WARM_TOP", "WARM_PANTS", "WARM_HAT", "CROP_TOP", "SHIRT_TARTAN", "OVERALLS", "STRAW_HAT",
        "EYEPATCH", "LIPS", "LEG_BRACER", "WAIST_WRAP", "PANTS_CRIMSON", "WAISTCOAT_CRIMSON", "BELT_KARATE", "GI",
        "TORN_GI", "ONEPIECE", "ARMOUR_TALONVEX", "ARMOUR_WARRIOR", "WILD_RAGS", "GLOVES_LONG", "GLOVES_ELITE",
        "UNDERCLOTHES_FULL", "UNDERCLOTHES_VNECK", "UNDERCLOTHES_VNECK_SHORTSLEEVE", "BEANIE", "HEADBAND", "SNORKEL",
        "SMELLY_GI", "MUSTARDY_KARATE_BELT", "PYJAMA_SHOES", "PYJAMA_SHIRT", "PYJAMA_PANTS", "PYJAMA_HAT", "BACK_ARM"};
    const int value = static_cast<int>(type);
    // Checked before indexing because values outside the enum can arrive: 65 comes back as "65",
    // and a negative number keeps its sign.
    if (value < 0 || value >= static_cast<int>(NAMES.size())) return std::to_string(value);
    return NAMES[static_cast<std::size_t>(value)];
}

std::string EquipmentQualityName(EquipmentQuality quality) {
    switch (quality) {
        case EquipmentQuality::BASIC: return "BASIC";
        case EquipmentQuality::MILITARY: return "MILITARY";
        case EquipmentQuality::ELITE: return "ELITE";
        case EquipmentQuality::ROYAL: return "ROYAL";
    }
    return std::to_string(static_cast<int>(quality));
}

// Tries the four members in turn; "royal" fails on BASIC at the first letter, skips MILITARY by
// length and matches ROYAL last.
std::optional<EquipmentQuality> EquipmentQualityNamed(std::string_view name) {
    for (EquipmentQuality quality : {EquipmentQuality::BASIC, EquipmentQuality::MILITARY, EquipmentQuality::ELITE,
                                     EquipmentQuality::ROYAL}) {
        const std::string member = EquipmentQualityName(quality);
        // Equal lengths keep member[i] in range below and stop a mere prefix, or empty text, from
        // matching.
        if (member.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            // Only the input is raised to upper case, as the member names already are; the cast
            // matters because toupper is undefined for negative char values.
            same = std::toupper(static_cast<unsigned char>(name[i])) == static_cast<unsigned char>(member[i]);
        }
        if (same) return quality;
    }
    return std::nullopt;
}
