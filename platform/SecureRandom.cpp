/*
 * Draws bytes from the kernel and formats them as text; both text forms go through Fill and return
 * nothing when it fails.
 */
#include "platform/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace platform {

bool SecureRandom::Fill(void* buffer, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        // May deliver fewer bytes than asked, so the loop advances by what came and asks again for
        // the rest.
        const ssize_t got = ::getrandom(out, size, 0);
        if (got < 0) {
            // A signal came before any byte was written, so the same request is repeated.
            if (errno == EINTR) continue;
            return false;
        }
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<std::string> SecureRandom::Hex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (!Fill(raw.data(), raw.size())) return std::nullopt;
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes * 2);
    for (const unsigned char b : raw) {
        text += DIGITS[b >> 4];
        text += DIGITS[b & 15];
    }
    return text;
}

std::optional<std::string> SecureRandom::NewUuid() {
    std::uint8_t b[16];
    if (!Fill(b, sizeof b)) return std::nullopt;
    // Only the high four bits are forced: 0xAB becomes 0x4B.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Dashes before these bytes give digit groups of 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(HEX[b[i] >> 4]);
        text.push_back(HEX[b[i] & 15]);
    }
    return text;
}

}  // namespace platform
