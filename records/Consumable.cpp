/*
 * Converts consumable types to their names and back, with the switch in TypeName as the one source
 * of spelling for both directions.
 */
#include "records/Consumable.h"

std::string Consumable::TypeName(Type type) {
    switch (type) {
        case Type::BEAN: return "BEAN";
        case Type::STAMINA_PILLS: return "STAMINA_PILLS";
        case Type::EXP_PILLS: return "EXP_PILLS";
        case Type::AUTO_TAPPER: return "AUTO_TAPPER";
        case Type::NEURO_PILLS: return "NEURO_PILLS";
        case Type::SOUL_ORB: return "SOUL_ORB";
    }
    return std::to_string(static_cast<int>(type));
}

std::optional<Consumable::Type> Consumable::TypeNamed(std::string_view name) {
    // A new member must join this list as well as the switch, or its name is not found.
    for (Type type : {Type::BEAN, Type::STAMINA_PILLS, Type::EXP_PILLS, Type::AUTO_TAPPER, Type::NEURO_PILLS,
                      Type::SOUL_ORB}) {
        if (TypeName(type) == name) return type;
    }
    return std::nullopt;
}
