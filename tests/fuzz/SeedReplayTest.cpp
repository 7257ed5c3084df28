// Every committed seed of every fuzz target, run through the target as an ordinary test, so an
// input that once broke a rule or crashed keeps being tried.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

const fs::path SEED_DIR = DOJO_FUZZ_SEED_DIR;

std::vector<fs::path> SeedsOf(std::string_view target) {
    std::vector<fs::path> seeds;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(SEED_DIR / target, ec)) {
        if (entry.is_regular_file()) seeds.push_back(entry.path());
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

std::vector<std::uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void FailTheTest(const std::string& rule) { ADD_FAILURE() << "rule broken: " << rule; }

class SeedReplay : public ::testing::TestWithParam<fuzz::NamedTarget> {
protected:
    void SetUp() override { fuzz::SetFailureHandler(FailTheTest); }
    void TearDown() override { fuzz::SetFailureHandler(nullptr); }
};

TEST_P(SeedReplay, EverySeedKeepsEveryRule) {
    const fuzz::NamedTarget target = GetParam();
    const std::vector<fs::path> seeds = SeedsOf(target.name);
    ASSERT_FALSE(seeds.empty()) << "no seeds in " << (SEED_DIR / target.name);
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        const std::vector<std::uint8_t> bytes = Bytes(seed);
        EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0);
    }
}

// The empty input and a lone byte of every value, for every target.
TEST_P(SeedReplay, TinyInputsKeepEveryRule) {
    const fuzz::NamedTarget target = GetParam();
    EXPECT_EQ(target.run(nullptr, 0), 0);
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(target.run(&byte, 1), 0) << "byte " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SeedReplay, ::testing::ValuesIn(fuzz::TARGETS),
                         [](const ::testing::TestParamInfo<fuzz::NamedTarget>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
