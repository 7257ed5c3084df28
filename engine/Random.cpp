/*
 * Draws random numbers from one process-wide engine behind Random and from a separate state in
 * each RandomStream. Both turn raw 64-bit draws into floats through UnitFloat, and the float
 * ranges scale that value. Random's results depend on the order of all calls since the last Seed,
 * because they share the engine.
 */
#include "engine/Random.h"

#include <cmath>
#include <random>

namespace engine {
namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 e{0x5eed1234u};
    return e;
}

// 24 bits of randomness mapped onto [0, 1] with both ends reachable.
float UnitFloat(std::uint64_t raw) {
    // The top 24 bits give at most 16777215, which a float holds exactly; dividing by that same
    // number makes the largest draw exactly 1.
    const std::uint64_t bits = raw >> 40;
    return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}
}  // namespace

void Random::Seed(std::uint64_t seed) { Engine().seed(seed); }

std::uint64_t Random::Next() { return Engine()(); }

float Random::Value() { return UnitFloat(Next()); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    // An empty range returns without a draw, so the sequence does not move on.
    if (max <= min) return min;
    // The distribution includes both its ends, hence max - 1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<long long> d(min, static_cast<long long>(max) - 1);
    return static_cast<int>(d(Engine()));
}

Vec2 Random::InsideUnitCircle() {
    const float angle = Range(0.0f, 6.2831853f);
    // Area grows with the square of the radius, so the root spreads points evenly; a plain Value()
    // would crowd them at the centre. A draw of 0.25 gives radius 0.5, which encloses a quarter of
    // the area.
    const float radius = std::sqrt(Value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

// splitmix64: small, fast and the same on every platform.
std::uint64_t RandomStream::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float RandomStream::Value() { return UnitFloat(Next()); }

float RandomStream::Range(float min, float max) { return min + (max - min) * Value(); }

int RandomStream::Range(int min, int max) {
    if (max <= min) return min;
    // The subtraction is done in long long because the span of two ints can exceed an int. For -2
    // and 3 the span is 5 and the results run from -2 to 2.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<long long>(max) - min);
    return static_cast<int>(min + static_cast<long long>(Next() % span));
}

}  // namespace engine
