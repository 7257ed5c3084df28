#include "engine/Random.h"

#include <cmath>
#include <random>

namespace engine {
namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 e{0x5eed1234u};
    return e;
}
}  // namespace

void Random::Seed(std::uint64_t seed) { Engine().seed(seed); }

std::uint64_t Random::Next() { return Engine()(); }

float Random::Value() {
    // 24 bits of randomness mapped onto [0, 1] with both ends reachable.
    const std::uint64_t bits = Next() >> 40;
    return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<long long> d(min, static_cast<long long>(max) - 1);
    return static_cast<int>(d(Engine()));
}

Vec2 Random::InsideUnitCircle() {
    const float angle = Range(0.0f, 6.2831853f);
    const float radius = std::sqrt(Value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

}  // namespace engine
