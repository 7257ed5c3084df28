#pragma once
// SHA-256 of a byte string, for deriving identifiers that must not reveal what they came from,
// and the keyed forms built on it for storing passwords.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::array<std::uint8_t, 32> Sha256(std::string_view bytes);
// The digest as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);
// HMAC-SHA-256 of the message under the key.
std::array<std::uint8_t, 32> HmacSha256(std::string_view key, std::string_view message);
// PBKDF2 with HMAC-SHA-256, one 32-byte block, as 64 lower-case hex digits: for storing passwords.
std::string Pbkdf2Sha256Hex(std::string_view password, std::string_view salt, int iterations);

}  // namespace platform
