#pragma once
// A colour of four 8-bit channels, as colours are written in scenes and server records.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Math.h"

namespace engine {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Color32&) const = default;
    constexpr Color ToColor() const { return Color::FromBytes(r, g, b, a); }

    // Each channel clamped to 0..1, times 255, rounded to the nearest integer with halves to even
    // (a NaN channel becomes 0).
    static Color32 FromColor(Color c) {
        return Color32{Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
    }

private:
    static std::uint8_t Channel(float v) {
        if (!(v > 0)) return 0;
        const double scaled = std::min(static_cast<double>(v), 1.0) * 255.0;
        double whole = std::floor(scaled);
        const double rest = scaled - whole;
        if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
        return static_cast<std::uint8_t>(whole);
    }
};

}  // namespace engine
