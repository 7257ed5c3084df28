#pragma once
// The items as the server describes them: their types, stored and sent as their integer values
// (members are added here as code comes to name them), their quality, what a worn piece covers,
// and one item's record. The item code names them Equipment::Type, Equipment::Quality,
// Equipment::ReplaceType and Equipment::Data.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Color32.h"
#include "engine/Decimal.h"
#include "kit/BigNumber.h"

enum class EquipmentType {
    UNDIES_BIKINI_BOTTOM = 4,
    UNDIES_HIGHRISE_BOTTOM = 5,
    UNDIES_STANDARD = 6,
    UNDIES_SPORTS_BRA = 7,
    EARRING = 23,
    SHIRT_STRIPY = 24,
    WAISTCOAT_OPEN = 25,
    PIRATE_BANDANA = 26,
    PIRATE_HAT = 27,
    EYEPATCH = 37,
    SNORKEL = 57,
    PYJAMA_SHOES = 60,
    PYJAMA_SHIRT = 61,
    PYJAMA_PANTS = 62,
    PYJAMA_HAT = 63,
    BACK_ARM = 64,
};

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
// and flat power bonuses are not sent and stay 0.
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
