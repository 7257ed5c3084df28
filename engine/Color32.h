#pragma once
// A colour of four 8-bit channels, as colours are written in scenes and server records.
#include <cstdint>

#include "engine/Math.h"

namespace engine {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Color32&) const = default;
    constexpr Color ToColor() const { return Color::FromBytes(r, g, b, a); }
};

}  // namespace engine
