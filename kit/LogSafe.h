#pragma once
// What the log may show of an identifier that works as a credential (a custom id, a session):
// only a short prefix, enough to tell two apart while reading a log, never enough to log in.
#include <string>
#include <string_view>

class LogSafe {
public:
    static constexpr std::size_t PREFIX_LENGTH = 6;

    // The first PREFIX_LENGTH characters followed by "...", or "(none)" for an empty text.
    static std::string Prefix(std::string_view secret) {
        if (secret.empty()) return "(none)";
        if (secret.size() <= PREFIX_LENGTH) return std::string(secret.substr(0, secret.size() / 2)) + "...";
        return std::string(secret.substr(0, PREFIX_LENGTH)) + "...";
    }
};
