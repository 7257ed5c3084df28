#include "records/Achievements.h"

#include <array>
#include <cstddef>

namespace {

// The catalogue as runs of consecutive values: the one-off feats (38 was never used), the belts
// and the ladders, in ascending order.
struct Run {
    int first;
    int last;
};
constexpr Run RUNS[] = {
    {1, 37},       {39, 87},      {100, 107},    // one-off feats
    {1000, 1014},  {1050, 1064},  {1100, 1112},  // kills, meditations, power
    {1150, 1199},                                // gold
    {1300, 1303},                                // belts
    {1350, 1364},  {1400, 1414},  {1450, 1461},  // loot, sell, scrolls
    {1500, 1507},                                // bestiaries
};

constexpr std::size_t CountOf() {
    std::size_t n = 0;
    for (const Run& run : RUNS) n += static_cast<std::size_t>(run.last - run.first + 1);
    return n;
}

constexpr auto MakeAll() {
    std::array<Achievement, CountOf()> all{};
    std::size_t i = 0;
    for (const Run& run : RUNS) {
        for (int value = run.first; value <= run.last; ++value) all[i++] = static_cast<Achievement>(value);
    }
    return all;
}

constexpr auto ALL = MakeAll();
static_assert(ALL.size() == 241);
static_assert(ALL.front() == Achievement::VOZADUZA_REVEAL && ALL.back() == Achievement::BESTIARIES_8);

}  // namespace

std::span<const Achievement> AllAchievements() { return ALL; }
