#pragma once
// The items as the server describes them: their 65 types (0 to 64), stored and sent as their
// integer values (the server may send others: the item code draws those with a fallback), their
// quality, what a worn piece covers, and one item's record. The item code names them Equipment::Type, Equipment::Quality,
// Equipment::ReplaceType and Equipment::Data.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Color32.h"
#include "engine/Decimal.h"
#include "kit/BigNumber.h"

enum class EquipmentType {
    SHIRT_LONG_SLEEVE = 0,
    UNDERCLOTHES_SHORTS = 1,
    SINGLET_SHORTS = 2,
    SHIRT_SHORT_SLEEVE_VNECK = 3,
    UNDIES_BIKINI_BOTTOM = 4,
    UNDIES_HIGHRISE_BOTTOM = 5,
    UNDIES_STANDARD = 6,
    UNDIES_SPORTS_BRA = 7,
    PANTS_LONG = 8,
    GLOVES_BASIC = 9,
    BOOTS_SHORT = 10,
    SUSPENDERS = 11,
    CIGAR = 12,
    CROSS = 13,
    MASK = 14,
    LIZARD_NOSE = 15,
    CUFFS = 16,
    HOOD = 17,
    PANTS_HIPSTER = 18,
    SHORTSHORTS = 19,
    CAMERA = 20,
    TIE = 21,
    BELT = 22,
    EARRING = 23,
    SHIRT_STRIPY = 24,
    WAISTCOAT_OPEN = 25,
    PIRATE_BANDANA = 26,
    PIRATE_HAT = 27,
    BOOTS_LONG = 28,
    TRIBAL_TATS = 29,
    WARM_TOP = 30,
    WARM_PANTS = 31,
    WARM_HAT = 32,
    CROP_TOP = 33,
    SHIRT_TARTAN = 34,
    OVERALLS = 35,
    STRAW_HAT = 36,
    EYEPATCH = 37,
    LIPS = 38,
    LEG_BRACER = 39,
    WAIST_WRAP = 40,
    PANTS_CRIMSON = 41,
    WAISTCOAT_CRIMSON = 42,
    BELT_KARATE = 43,
    GI = 44,
    TORN_GI = 45,
    ONEPIECE = 46,
    ARMOUR_TALONVEX = 47,
    ARMOUR_WARRIOR = 48,
    WILD_RAGS = 49,
    GLOVES_LONG = 50,
    GLOVES_ELITE = 51,
    UNDERCLOTHES_FULL = 52,
    UNDERCLOTHES_VNECK = 53,
    UNDERCLOTHES_VNECK_SHORTSLEEVE = 54,
    BEANIE = 55,
    HEADBAND = 56,
    SNORKEL = 57,
    SMELLY_GI = 58,
    MUSTARDY_KARATE_BELT = 59,
    PYJAMA_SHOES = 60,
    PYJAMA_SHIRT = 61,
    PYJAMA_PANTS = 62,
    PYJAMA_HAT = 63,
    BACK_ARM = 64,
};

// The member's name ("SNORKEL"); the number as text for a value that is no member.
std::string EquipmentTypeName(EquipmentType type);

// Parsed by member name with case ignored.
enum class EquipmentQuality { BASIC = 0, MILITARY = 1, ELITE = 2, ROYAL = 3 };

// The member's name ("ELITE"); the number as text for a value that is no member.
std::string EquipmentQualityName(EquipmentQuality quality);
// The quality named by the text, compared without regard to case; none for no member.
std::optional<EquipmentQuality> EquipmentQualityNamed(std::string_view name);

// What a worn piece covers of the body: the underwear top or bottom (or both), the hair; an
// over-hair piece sorts above the hair.
enum class EquipmentReplaceType {
    NONE = 1,
    UNDERWEAR_TOP = 2,
    UNDERWEAR_BOTTOM = 3,
    UNDERWEAR_ALL = 4,
    HAIR = 5,
    OVER_HAIR = 6,
};

// One owned item as the server describes it. The id names the item on both sides; the percentage
// and flat power bonuses, attack and defence are not sent and stay 0, and so does the token price
// when the server leaves it out. Colours are four 8-bit channels; a dyeable piece is drawn in
// `color`, and `subAssetColor` is kept with the record but nothing draws with it.
struct EquipmentData {
    std::int64_t id = 0;
    EquipmentType type = static_cast<EquipmentType>(0);
    BigNumber goldCost;
    int morvaneTokenCost = 0;
    int tier = 0;
    BigNumber basedOnEnemyGold;
    int royalAugmentLevel = 0;
    EquipmentQuality quality = EquipmentQuality::BASIC;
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
