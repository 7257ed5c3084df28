// A random stream of its own: the same seed replays the same draws, its ranges keep their ends,
// and drawing from it leaves the game's one sequence where it was.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/Random.h"

namespace {

TEST(RandomStreamTest, ASeedReplaysItsDrawsWithinTheRangesAndLeavesTheGamesSequenceAlone) {
    engine::RandomStream a{42};
    engine::RandomStream b{42};
    engine::RandomStream other{43};
    std::vector<float> first;
    std::vector<float> different;
    for (int i = 0; i < 50; ++i) {
        first.push_back(a.Range(-3.0f, 5.0f));
        different.push_back(other.Range(-3.0f, 5.0f));
    }
    for (float f : first) {
        EXPECT_EQ(b.Range(-3.0f, 5.0f), f);
        EXPECT_GE(f, -3.0f);
        EXPECT_LE(f, 5.0f);
    }
    EXPECT_NE(first, different);
    a.Seed(42);
    EXPECT_EQ(a.Range(-3.0f, 5.0f), first[0]) << "seeding again starts over";

    std::set<int> seen;
    for (int i = 0; i < 400; ++i) seen.insert(a.Range(1, 4));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3})) << "the top of an integer range is left out";
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(5, 2), 5);

    engine::Random::Seed(7);
    const float game = engine::Random::Range(0.0f, 1.0f);
    engine::Random::Seed(7);
    for (int i = 0; i < 10; ++i) a.Value();
    EXPECT_EQ(engine::Random::Range(0.0f, 1.0f), game);
}

}  // namespace
