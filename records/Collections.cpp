/*
 * Turns a collection type into text through a single switch. A listed member returns its own
 * literal straight from its case; anything else drops out of the switch and is written as its
 * decimal number, so the caller gets non-empty text for whatever integer was cast to the enum.
 */
#include "records/Collections.h"

// The switch has no default case, so a compiler that checks enum switches can point out a member
// missing here; such a member would come out as its number.
std::string CollectionTypeName(CollectionType type) {
    switch (type) {
        case CollectionType::AREA_ALLEYWAY: return "AREA_ALLEYWAY";
        case CollectionType::AREA_SEWERS: return "AREA_SEWERS";
        case CollectionType::AREA_FOREST: return "AREA_FOREST";
        case CollectionType::AREA_BEACH: return "AREA_BEACH";
        case CollectionType::AREA_MTCOLDTIMES: return "AREA_MTCOLDTIMES";
        case CollectionType::AREA_TOMATOFIELDS: return "AREA_TOMATOFIELDS";
        case CollectionType::AREA_OLDTUNNELS: return "AREA_OLDTUNNELS";
        case CollectionType::STAR_WARRIORS: return "STAR_WARRIORS";
        case CollectionType::MOON_RELICS: return "MOON_RELICS";
        case CollectionType::SHADOW_NINJAS: return "SHADOW_NINJAS";
        case CollectionType::GOTHIC: return "GOTHIC";
        case CollectionType::GUARDIAN_BEASTS: return "GUARDIAN_BEASTS";
        case CollectionType::CRYSTAL_KNIGHTS: return "CRYSTAL_KNIGHTS";
        case CollectionType::DEMON_HUNTERS: return "DEMON_HUNTERS";
        case CollectionType::SOMANAUTICA: return "SOMANAUTICA";
        case CollectionType::FOODS_1: return "FOODS_1";
        case CollectionType::FOODS_2: return "FOODS_2";
        case CollectionType::FOODS_3: return "FOODS_3";
        case CollectionType::DESSERTS: return "DESSERTS";
        case CollectionType::COCKTAILS: return "COCKTAILS";
        case CollectionType::EELS: return "EELS";
        case CollectionType::PIES: return "PIES";
        case CollectionType::HATS: return "HATS";
        case CollectionType::IMPROMPTU_HATS: return "IMPROMPTU_HATS";
        case CollectionType::VUROZOD: return "VUROZOD";
        case CollectionType::SHOPKEEPER: return "SHOPKEEPER";
        case CollectionType::WFM: return "WFM";
        case CollectionType::SENSEI: return "SENSEI";
    }
    // Reached by values in the gaps, as an enum class can hold integers that no member names: 8
    // gives "8" and 100 gives "100".
    return std::to_string(static_cast<int>(type));
}
