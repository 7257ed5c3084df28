#pragma once
// One owned item as a scene piece. This is the least form the server client and the shell need so
// far: the server's record of the item, its display name and its quality, and a bare piece of a
// type (the underwater training's snorkel). The item code fills in types, art, colours and wearing.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "kit/BigNumber.h"

class Equipment : public engine::Component {
public:
    // Item types, stored and sent as their integer values; members are added here as code comes
    // to name them.
    enum class Type {
        SNORKEL = 57,
    };

    // Parsed by member name with case ignored.
    enum class Quality { BASIC = 0, MILITARY = 1, ELITE = 2, ROYAL = 3 };

    // The item as the server describes it; members are added here as code comes to use them.
    struct Data {
        std::int64_t id = 0;
        Type type = static_cast<Type>(0);
        BigNumber goldCost;
        Quality quality = Quality::BASIC;
        double flatExp = 0;
        BigNumber flatGold;
    };
    // What the item's type says about it.
    struct Metadata {
        std::string name;  // the display name
    };

    Data data;
    Metadata metadata;

    // The member's name ("ELITE"); the number as text for a value that is no member.
    static std::string QualityName(Quality quality);

    // Makes a new piece for the record's type in the current scene (an object with the piece's
    // sprite): not worn, in no list yet.
    static Equipment* Create(const Data& data);
    // Sorts the piece's sprite at the order and every sprite of its children one above it.
    void SetSortOrder(int order);
};
