#pragma once
// The game's one random source. Seedable, so tests can replay a run.
#include <cstdint>

#include "engine/Math.h"

namespace engine {

class Random {
public:
    static void Seed(std::uint64_t seed);
    // Uniform float in [min, max], both ends included.
    static float Range(float min, float max);
    // Uniform int in [min, max): max is excluded; returns min when max <= min.
    static int Range(int min, int max);
    // Uniform float in [0, 1], both ends included.
    static float Value();
    // A point inside the unit circle.
    static Vec2 InsideUnitCircle();
    // Uniform 64-bit value.
    static std::uint64_t Next();
};

// A random source of its own, for draws that must not shift the game's one sequence (the
// scenery's, so that what a backdrop holds never changes a fight). Same ranges as Random.
class RandomStream {
public:
    explicit RandomStream(std::uint64_t seed) : state_(seed) {}
    void Seed(std::uint64_t seed) { state_ = seed; }
    float Range(float min, float max);
    int Range(int min, int max);
    float Value();

private:
    std::uint64_t Next();
    std::uint64_t state_;
};

}  // namespace engine
