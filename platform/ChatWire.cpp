/*
 * Builds and splits dot-joined messages and parses the integers in them, keeping no state between
 * calls. Join refuses fields whose dots would make Tokenise split in the wrong place.
 */
#include "platform/ChatWire.h"

#include <charconv>
#include <limits>

namespace platform {

std::optional<std::string> ChatWire::Join(char type, const std::vector<std::string>& fields) {
    std::string message(1, type);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i + 1 < fields.size() && fields[i].find('.') != std::string::npos) return std::nullopt;
        message += '.';
        message += fields[i];
    }
    return message;
}

std::vector<std::string> ChatWire::Tokenise(std::string_view text, std::size_t maxFields) {
    std::vector<std::string> fields;
    if (maxFields == 0) return fields;
    std::size_t start = 0;
    // Stops one field short of the limit, leaving room for the remainder: "a.b.c" with maxFields 2
    // gives "a" and "b.c".
    while (fields.size() + 1 < maxFields) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) break;
        fields.emplace_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    // Also runs when nothing is left, so "a." gives "a" and an empty field, and empty text gives
    // one empty field.
    fields.emplace_back(text.substr(start));
    return fields;
}

std::optional<std::int64_t> ChatWire::ParseInt64(std::string_view text) {
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first unusable character, so "12x" yields 12 without an error;
    // comparing end refuses it.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int> ChatWire::ParseInt(std::string_view text) {
    const std::optional<std::int64_t> value = ParseInt64(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace platform
