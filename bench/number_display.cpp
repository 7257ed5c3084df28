// Cost of one display text: Extensions::FormatLargeNumber, the call behind every gold, cost and
// experience counter. Each benchmark cycles through a fixed set of values so that one iteration is
// one call; items_per_second is calls per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/Decimal.h"
#include "kit/BigNumber.h"
#include "kit/Extensions.h"

namespace {

// Log-uniform magnitudes between 10^lowExponent and 10^highExponent, a tenth of them negative.
std::vector<double> Spread(double lowExponent, double highExponent) {
    std::mt19937_64 rng(20240601);
    std::uniform_real_distribution<double> exponent(lowExponent, highExponent);
    std::vector<double> values(4096);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = std::pow(10.0, exponent(rng));
        values[i] = (i % 10 == 9) ? -v : v;
    }
    return values;
}

void RunFormat(benchmark::State& state, const std::vector<double>& values) {
    std::size_t i = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = Extensions::FormatLargeNumber(values[i], 100);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
        i = (i + 1) & (values.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["chars/call"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

// Everything a game shows, 10^-3 to 10^30.
void BM_FormatLargeNumber_Spread(benchmark::State& state) {
    static const std::vector<double> values = Spread(-3, 30);
    RunFormat(state, values);
}
BENCHMARK(BM_FormatLargeNumber_Spread);

// One band at a time: below 1,000 (decimals), 1,000 to 10^6 (separators), the suffix range up to
// Q26, and the top partition where the quotient itself passes 10^15 (the 15-digit writer).
void BM_FormatLargeNumber_Band(benchmark::State& state) {
    static const std::vector<double> bands[] = {Spread(-3, 3), Spread(3, 6), Spread(6, 171), Spread(187, 308)};
    RunFormat(state, bands[state.range(0)]);
}
BENCHMARK(BM_FormatLargeNumber_Band)->ArgName("band")->DenseRange(0, 3);

// The other display entry points the HUD uses every frame a value changes.
void BM_ToStringKzr_Decimal(benchmark::State& state) {
    std::vector<engine::Decimal> values;
    for (double v : Spread(-2, 28)) values.emplace_back(v);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Extensions::ToStringKzr(values[i]));
        i = (i + 1) & (values.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToStringKzr_Decimal);

void BM_ToStringPower(benchmark::State& state) {
    std::vector<engine::Decimal> values;
    for (double v : Spread(-2, 12)) values.emplace_back(std::fabs(v));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Extensions::ToStringPower(values[i]));
        i = (i + 1) & (values.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToStringPower);

// A BigNumber sum (two 5-place roundings), for scale against the text cost.
void BM_BigNumberAdd(benchmark::State& state) {
    const std::vector<double> values = Spread(-3, 20);
    std::size_t i = 0;
    BigNumber total;
    for (auto _ : state) {
        total = total + BigNumber(values[i]);
        benchmark::DoNotOptimize(total);
        i = (i + 1) & (values.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BigNumberAdd);

}  // namespace
