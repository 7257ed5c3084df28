#include "combat/Enemy.h"

#include <array>
#include <utility>

namespace {

struct TypeEntry {
    Enemy::Type type;
    const char* name;
};

constexpr TypeEntry TYPE_NAMES[] = {
    {Enemy::Type::LLAMA_1, "LLAMA_1"},
    {Enemy::Type::DREAMSCAPE_SPIRIT, "DREAMSCAPE_SPIRIT"},
    {Enemy::Type::NASTY_MUGGER_1, "NASTY_MUGGER_1"},
    {Enemy::Type::NASTY_MUGGER_2, "NASTY_MUGGER_2"},
    {Enemy::Type::NASTY_MUGGER_3, "NASTY_MUGGER_3"},
    {Enemy::Type::RICK, "RICK"},
    {Enemy::Type::PUNK_1, "PUNK_1"},
    {Enemy::Type::PUNK_2, "PUNK_2"},
    {Enemy::Type::SLIMEBALL, "SLIMEBALL"},
    {Enemy::Type::GANGSTER_1, "GANGSTER_1"},
    {Enemy::Type::GANGSTER_2, "GANGSTER_2"},
    {Enemy::Type::GANGSTER_3, "GANGSTER_3"},
    {Enemy::Type::VOZADUZA, "VOZADUZA"},
    {Enemy::Type::LIZARDMAN_1, "LIZARDMAN_1"},
    {Enemy::Type::ACOLYTE_1, "ACOLYTE_1"},
    {Enemy::Type::FARMER_3, "FARMER_3"},
    {Enemy::Type::ACOLITE, "ACOLITE"},
    {Enemy::Type::LIZARDMAN_2, "LIZARDMAN_2"},
    {Enemy::Type::LIZ, "LIZ"},
    {Enemy::Type::ROMEO, "ROMEO"},
    {Enemy::Type::SWAMPBODY_1, "SWAMPBODY_1"},
    {Enemy::Type::STANKMAN, "STANKMAN"},
    {Enemy::Type::SWAMPBODY_2, "SWAMPBODY_2"},
    {Enemy::Type::CADAVER, "CADAVER"},
    {Enemy::Type::WRAITHBOXER_1, "WRAITHBOXER_1"},
    {Enemy::Type::WRAITHBOXER_2, "WRAITHBOXER_2"},
    {Enemy::Type::VELMORE, "VELMORE"},
    {Enemy::Type::ACOLYTE_2, "ACOLYTE_2"},
    {Enemy::Type::NECROMANCER, "NECROMANCER"},
    {Enemy::Type::TOM, "TOM"},
    {Enemy::Type::JOGGER_1, "JOGGER_1"},
    {Enemy::Type::JOGGER_2, "JOGGER_2"},
    {Enemy::Type::ARCHELLE, "ARCHELLE"},
    {Enemy::Type::BUSINESS_1, "BUSINESS_1"},
    {Enemy::Type::BUSINESS_2, "BUSINESS_2"},
    {Enemy::Type::BUSINESS_ZOMBIE, "BUSINESS_ZOMBIE"},
    {Enemy::Type::PHOTOGRAPHER_1, "PHOTOGRAPHER_1"},
    {Enemy::Type::HUNTER, "HUNTER"},
    {Enemy::Type::BUG_1, "BUG_1"},
    {Enemy::Type::BUG_2, "BUG_2"},
    {Enemy::Type::NARCISSIST, "NARCISSIST"},
    {Enemy::Type::RENECROMANCER, "RENECROMANCER"},
    {Enemy::Type::RACCOON_1, "RACCOON_1"},
    {Enemy::Type::RACCOON_2, "RACCOON_2"},
    {Enemy::Type::BEAR, "BEAR"},
    {Enemy::Type::SWIMMER_1, "SWIMMER_1"},
    {Enemy::Type::SWIMMER_2, "SWIMMER_2"},
    {Enemy::Type::SWIMMER_3, "SWIMMER_3"},
    {Enemy::Type::KAREN, "KAREN"},
    {Enemy::Type::PIRATE_1, "PIRATE_1"},
    {Enemy::Type::PIRATE_2, "PIRATE_2"},
    {Enemy::Type::CAPTAIN_BRINE, "CAPTAIN_BRINE"},
    {Enemy::Type::FISH_1, "FISH_1"},
    {Enemy::Type::FISH_2, "FISH_2"},
    {Enemy::Type::TAMBRECK, "TAMBRECK"},
    {Enemy::Type::WAVE_STUDENT_1, "WAVE_STUDENT_1"},
    {Enemy::Type::WAVE_STUDENT_2, "WAVE_STUDENT_2"},
    {Enemy::Type::EXPERT_WAVE, "EXPERT_WAVE"},
    {Enemy::Type::MASTER_WAVE, "MASTER_WAVE"},
    {Enemy::Type::SNUG_1, "SNUG_1"},
    {Enemy::Type::SNUG_2, "SNUG_2"},
    {Enemy::Type::SNUG_3, "SNUG_3"},
    {Enemy::Type::SURFIN_TIM, "SURFIN_TIM"},
    {Enemy::Type::RABBIT_1, "RABBIT_1"},
    {Enemy::Type::ACTUAL_RABBIT, "ACTUAL_RABBIT"},
    {Enemy::Type::CLANSMAN_1, "CLANSMAN_1"},
    {Enemy::Type::CLANSMAN_2, "CLANSMAN_2"},
    {Enemy::Type::STUART, "STUART"},
    {Enemy::Type::GUT_STUDENT_1, "GUT_STUDENT_1"},
    {Enemy::Type::GUT_STUDENT_2, "GUT_STUDENT_2"},
    {Enemy::Type::EXPERT_GUT, "EXPERT_GUT"},
    {Enemy::Type::MASTER_GUT, "MASTER_GUT"},
    {Enemy::Type::FARMER_1, "FARMER_1"},
    {Enemy::Type::FARMER_2, "FARMER_2"},
    {Enemy::Type::MACDOWELL, "MACDOWELL"},
    {Enemy::Type::BEE_1, "BEE_1"},
    {Enemy::Type::BEE_2, "BEE_2"},
    {Enemy::Type::BEE_KEEPER, "BEE_KEEPER"},
    {Enemy::Type::TOMATO_1, "TOMATO_1"},
    {Enemy::Type::TRUSSWORTHY, "TRUSSWORTHY"},
    {Enemy::Type::FANG_STUDENT_1, "FANG_STUDENT_1"},
    {Enemy::Type::FANG_STUDENT_2, "FANG_STUDENT_2"},
    {Enemy::Type::EXPERT_FANG, "EXPERT_FANG"},
    {Enemy::Type::MASTER_FANG, "MASTER_FANG"},
    {Enemy::Type::CAVELIZARD_1, "CAVELIZARD_1"},
    {Enemy::Type::LIZZIE, "LIZZIE"},
    {Enemy::Type::HOWARD, "HOWARD"},
    {Enemy::Type::MOSSDUSA_1, "MOSSDUSA_1"},
    {Enemy::Type::MOSSDUSA_BOSS, "MOSSDUSA_BOSS"},
    {Enemy::Type::SHADOW_STUDENT_1, "SHADOW_STUDENT_1"},
    {Enemy::Type::SHADOW_STUDENT_2, "SHADOW_STUDENT_2"},
    {Enemy::Type::EXPERT_SHADOW, "EXPERT_SHADOW"},
    {Enemy::Type::MASTER_SHADOW, "MASTER_SHADOW"},
};

constexpr auto MakeAllTypes() {
    std::array<Enemy::Type, std::size(TYPE_NAMES)> types{};
    for (std::size_t i = 0; i < types.size(); ++i) types[i] = TYPE_NAMES[i].type;
    return types;
}

constexpr auto ALL_TYPES = MakeAllTypes();

}  // namespace

std::string Enemy::TypeName(Type type) {
    for (const TypeEntry& entry : TYPE_NAMES) {
        if (entry.type == type) return entry.name;
    }
    return std::to_string(static_cast<int>(type));
}

std::span<const Enemy::Type> Enemy::AllTypes() { return ALL_TYPES; }
