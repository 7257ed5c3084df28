/*
 * Decodes text one character at a time; the count stops at the first ill-formed sequence and gives
 * none, while empty text counts as 0.
 */
#include "platform/Utf8.h"

#include <cstdint>

namespace platform {

std::size_t Utf8::CharacterLength(std::string_view text, std::size_t i) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    std::size_t extra;
    std::uint32_t cp;
    if (c < 0x80) {
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A character cut off by the end of the text is refused here, before the loop would read past
    // it.
    if (i + extra >= text.size()) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto cc = static_cast<std::uint8_t>(text[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point that needs each number of extra bytes: C0 80 decodes to 0, below
    // 0x80, so it is refused as overlong.
    static constexpr std::uint32_t MIN_FOR[] = {0, 0x80, 0x800, 0x10000};
    if (cp < MIN_FOR[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return extra + 1;
}

std::optional<std::size_t> Utf8::CountCharacters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t length = CharacterLength(text, i);
        if (length == 0) return std::nullopt;
        i += length;
    }
    return count;
}

}  // namespace platform
