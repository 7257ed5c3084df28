#pragma once
// The item types, stored and sent as their integer values; members are added here as code comes
// to name them. The item code names them Equipment::Type; they live here so the player's record of
// unlocked types and the body's outfit rules need nothing of the item code. The same holds for an
// item's quality and for what a worn piece covers (Equipment::Quality, Equipment::ReplaceType).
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
