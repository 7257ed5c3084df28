/*
 * Keeps one table of enemy types with their names and answers both questions from it: what a type
 * is called, and which types there are. The name lookup scans the table at run time, while the
 * list of types is copied out of it at compile time. Because both come from the same rows, adding
 * an enemy takes one new row here, and the name and the list cannot drift apart.
 */
#include "records/Enemies.h"

#include <array>
#include <utility>

namespace {

// One row of the table. The name points at a string literal, which lives as long as the program,
// so the row owns nothing and can be built at compile time.
struct TypeEntry {
    EnemyType type;
    const char* name;
};

// The order of the rows is the order in which AllEnemyTypes hands the types out. A type should
// appear once: a second row would be listed twice, yet its name would never be reached by the
// lookup.
constexpr TypeEntry TYPE_NAMES[] = {
    {EnemyType::LLAMA_1, "LLAMA_1"},
    {EnemyType::DREAMSCAPE_SPIRIT, "DREAMSCAPE_SPIRIT"},
    {EnemyType::NASTY_MUGGER_1, "NASTY_MUGGER_1"},
    {EnemyType::NASTY_MUGGER_2, "NASTY_MUGGER_2"},
    {EnemyType::NASTY_MUGGER_3, "NASTY_MUGGER_3"},
    {EnemyType::RICK, "RICK"},
    {EnemyType::PUNK_1, "PUNK_1"},
    {EnemyType::PUNK_2, "PUNK_2"},
    {EnemyType::SLIMEBALL, "SLIMEBALL"},
    {EnemyType::GANGSTER_1, "GANGSTER_1"},
    {EnemyType::GANGSTER_2, "GANGSTER_2"},
    {EnemyType::GANGSTER_3, "GANGSTER_3"},
    {EnemyType::VOZADUZA, "VOZADUZA"},
    {EnemyType::LIZARDMAN_1, "LIZARDMAN_1"},
    {EnemyType::ACOLYTE_1, "ACOLYTE_1"},
    {EnemyType::FARMER_3, "FARMER_3"},
    {EnemyType::ACOLITE, "ACOLITE"},
    {EnemyType::LIZARDMAN_2, "LIZARDMAN_2"},
    {EnemyType::LIZ, "LIZ"},
    {EnemyType::ROMEO, "ROMEO"},
    {EnemyType::SWAMPBODY_1, "SWAMPBODY_1"},
    {EnemyType::STANKMAN, "STANKMAN"},
    {EnemyType::SWAMPBODY_2, "SWAMPBODY_2"},
    {EnemyType::CADAVER, "CADAVER"},
    {EnemyType::WRAITHBOXER_1, "WRAITHBOXER_1"},
    {EnemyType::WRAITHBOXER_2, "WRAITHBOXER_2"},
    {EnemyType::VELMORE, "VELMORE"},
    {EnemyType::ACOLYTE_2, "ACOLYTE_2"},
    {EnemyType::NECROMANCER, "NECROMANCER"},
    {EnemyType::TOM, "TOM"},
    {EnemyType::JOGGER_1, "JOGGER_1"},
    {EnemyType::JOGGER_2, "JOGGER_2"},
    {EnemyType::ARCHELLE, "ARCHELLE"},
    {EnemyType::BUSINESS_1, "BUSINESS_1"},
    {EnemyType::BUSINESS_2, "BUSINESS_2"},
    {EnemyType::BUSINESS_ZOMBIE, "BUSINESS_ZOMBIE"},
    {EnemyType::PHOTOGRAPHER_1, "PHOTOGRAPHER_1"},
    {EnemyType::HUNTER, "HUNTER"},
    {EnemyType::BUG_1, "BUG_1"},
    {EnemyType::BUG_2, "BUG_2"},
    {EnemyType::NARCISSIST, "NARCISSIST"},
    {EnemyType::RENECROMANCER, "RENECROMANCER"},
    {EnemyType::RACCOON_1, "RACCOON_1"},
    {EnemyType::RACCOON_2, "RACCOON_2"},
    {EnemyType::BEAR, "BEAR"},
    {EnemyType::SWIMMER_1, "SWIMMER_1"},
    {EnemyType::SWIMMER_2, "SWIMMER_2"},
    {EnemyType::SWIMMER_3, "SWIMMER_3"},
    {EnemyType::KAREN, "KAREN"},
    {EnemyType::PIRATE_1, "PIRATE_1"},
    {EnemyType::PIRATE_2, "PIRATE_2"},
    {EnemyType::CAPTAIN_BRINE, "CAPTAIN_BRINE"},
    {EnemyType::FISH_1, "FISH_1"},
    {EnemyType::FISH_2, "FISH_2"},
    {EnemyType::TAMBRECK, "TAMBRECK"},
    {EnemyType::WAVE_STUDENT_1, "WAVE_STUDENT_1"},
    {EnemyType::WAVE_STUDENT_2, "WAVE_STUDENT_2"},
    {EnemyType::EXPERT_WAVE, "EXPERT_WAVE"},
    {EnemyType::MASTER_WAVE, "MASTER_WAVE"},
    {EnemyType::SNUG_1, "SNUG_1"},
    {EnemyType::SNUG_2, "SNUG_2"},
    {EnemyType::SNUG_3, "SNUG_3"},
    {EnemyType::SURFIN_TIM, "SURFIN_TIM"},
    {EnemyType::RABBIT_1, "RABBIT_1"},
    {EnemyType::ACTUAL_RABBIT, "ACTUAL_RABBIT"},
    {EnemyType::CLANSMAN_1, "CLANSMAN_1"},
    {EnemyType::CLANSMAN_2, "CLANSMAN_2"},
    {EnemyType::STUART, "STUART"},
    {EnemyType::GUT_STUDENT_1, "GUT_STUDENT_1"},
    {EnemyType::GUT_STUDENT_2, "GUT_STUDENT_2"},
    {EnemyType::EXPERT_GUT, "EXPERT_GUT"},
    {EnemyType::MASTER_GUT, "MASTER_GUT"},
    {EnemyType::FARMER_1, "FARMER_1"},
    {EnemyType::FARMER_2, "FARMER_2"},
    {EnemyType::MACDOWELL, "MACDOWELL"},
    {EnemyType::BEE_1, "BEE_1"},
    {EnemyType::BEE_2, "BEE_2"},
    {EnemyType::BEE_KEEPER, "BEE_KEEPER"},
    {EnemyType::TOMATO_1, "TOMATO_1"},
    {EnemyType::TRUSSWORTHY, "TRUSSWORTHY"},
    {EnemyType::FANG_STUDENT_1, "FANG_STUDENT_1"},
    {EnemyType::FANG_STUDENT_2, "FANG_STUDENT_2"},
    {EnemyType::EXPERT_FANG, "EXPERT_FANG"},
    {EnemyType::MASTER_FANG, "MASTER_FANG"},
    {EnemyType::CAVELIZARD_1, "CAVELIZARD_1"},
    {EnemyType::LIZZIE, "LIZZIE"},
    {EnemyType::HOWARD, "HOWARD"},
    {EnemyType::MOSSDUSA_1, "MOSSDUSA_1"},
    {EnemyType::MOSSDUSA_BOSS, "MOSSDUSA_BOSS"},
    {EnemyType::SHADOW_STUDENT_1, "SHADOW_STUDENT_1"},
    {EnemyType::SHADOW_STUDENT_2, "SHADOW_STUDENT_2"},
    {EnemyType::EXPERT_SHADOW, "EXPERT_SHADOW"},
    {EnemyType::MASTER_SHADOW, "MASTER_SHADOW"},
};

// Copies the type column into an array of its own, since a span of types needs them side by side
// and the table has a name between each two.
constexpr auto MakeAllTypes() {
    // The size is taken from the table, so the array grows with it and no count has to be kept by
    // hand.
    std::array<EnemyType, std::size(TYPE_NAMES)> types{};
    for (std::size_t i = 0; i < types.size(); ++i) types[i] = TYPE_NAMES[i].type;
    return types;
}

// Held at namespace scope so that the span given out by AllEnemyTypes stays valid for the whole
// run.
constexpr auto ALL_TYPES = MakeAllTypes();

}  // namespace

// Compares row by row and stops at the first match, so the cost grows with the type's place in the
// table: LLAMA_1 is found at once, MASTER_SHADOW after every other row.
std::string EnemyTypeName(EnemyType type) {
    for (const TypeEntry& entry : TYPE_NAMES) {
        if (entry.type == type) return entry.name;
    }
    // No row matched: the integer value stands in for the name, also for an enum member that was
    // given no row.
    return std::to_string(static_cast<int>(type));
}

// The span only views the static array; callers neither own nor can change the elements.
std::span<const EnemyType> AllEnemyTypes() { return ALL_TYPES; }
