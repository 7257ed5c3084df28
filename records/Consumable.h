#pragma once
// A stack of one consumable the player owns (beans, pills, soul orbs): not a piece at all, only a
// kind and a count, kept beside the player who holds the list; a stack used up to 0 leaves it.
#include <optional>
#include <string>
#include <string_view>

#include "kit/BigNumber.h"

class Consumable {
public:
    // Parsed and sent by exact member name.
    enum class Type { BEAN = 0, STAMINA_PILLS = 1, EXP_PILLS = 2, AUTO_TAPPER = 3, NEURO_PILLS = 4, SOUL_ORB = 5 };

    Type type = Type::BEAN;
    int quantity = 0;
    BigNumber goldCost;  // the shop's price

    // The member's name ("SOUL_ORB"); the number as text for a value that is no member.
    static std::string TypeName(Type type);
    // The type named exactly (case matters) by the text; none for anything else.
    static std::optional<Type> TypeNamed(std::string_view name);
};
