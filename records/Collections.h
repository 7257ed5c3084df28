#pragma once
// The collectible sets and the player's record of his collections. The sets are stored and sent
// as their integer values: the clothing sets of the areas (1 to 7) and the item sets (101 to 121,
// without gaps). The player names them Player::CollectionType and Player::Collections.
#include <array>
#include <map>
#include <string>

#include "kit/BigNumber.h"

enum class CollectionType {
    AREA_ALLEYWAY = 1,
    AREA_SEWERS = 2,
    AREA_FOREST = 3,
    AREA_BEACH = 4,
    AREA_MTCOLDTIMES = 5,
    AREA_TOMATOFIELDS = 6,
    AREA_OLDTUNNELS = 7,
    STAR_WARRIORS = 101,
    MOON_RELICS = 102,
    SHADOW_NINJAS = 103,
    GOTHIC = 104,
    GUARDIAN_BEASTS = 105,
    CRYSTAL_KNIGHTS = 106,
    DEMON_HUNTERS = 107,
    SOMANAUTICA = 108,
    FOODS_1 = 109,
    FOODS_2 = 110,
    FOODS_3 = 111,
    DESSERTS = 112,
    COCKTAILS = 113,
    EELS = 114,
    PIES = 115,
    HATS = 116,
    IMPROMPTU_HATS = 117,
    VUROZOD = 118,
    SHOPKEEPER = 119,
    WFM = 120,
    SENSEI = 121,
};

// The member's name ("AREA_BEACH"); the number as text for a value that is no member.
std::string CollectionTypeName(CollectionType type);

struct CollectionsRecord {
    int level = 0;
    BigNumber exp;
    // Five counts per set, one per collectible of the set; a set never touched has no entry.
    std::map<CollectionType, std::array<int, 5>> collectibles;
    BigNumber expBonus;
    BigNumber goldBonus;
    int purchased = 0;
    int nextDropId = 0;
    int nextDropIndex = 0;
};
