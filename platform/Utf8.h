#pragma once
// Counting characters (code points) of UTF-8 text, as limits told to the player are counted.
#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

class Utf8 {
public:
    // The number of characters, or none when the bytes are not well-formed UTF-8 (a stray or
    // missing continuation byte, an overlong form, a surrogate, past the last code point).
    static std::optional<std::size_t> CountCharacters(std::string_view text);
    // The length in bytes of the well-formed character at text[i] (i within the text), or 0 when
    // the bytes there are not one.
    static std::size_t CharacterLength(std::string_view text, std::size_t i);
};

}  // namespace platform
