#pragma once
// Random bytes from the operating system's secure source, for identifiers that act as
// credentials (an account's custom id). Not seedable on purpose; engine::Random is for gameplay.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

class SecureRandom {
public:
    // Fills the buffer. False only when the system source failed, which it does not in practice.
    static bool Fill(void* buffer, std::size_t size);

    // A random (version 4) UUID in its canonical 36-character lower-case form, or none when the
    // system source failed.
    static std::optional<std::string> NewUuid();
    // That many random bytes as lower-case hex (two digits a byte), or none when the system
    // source failed.
    static std::optional<std::string> Hex(std::size_t bytes);
};

}  // namespace platform
