#pragma once
// The world chat's wire form, which the chat client and the chat server share: a message is one
// websocket text message of fields joined by "."; the first field is the message type, one
// character. There is no escaping: every field but the last must be free of "."; the last may hold
// any text, dots included.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ChatWire {
public:
    // The type character, ".", and the fields joined by "."; none when a field but the last holds
    // a "." (it would shift every field after it).
    static std::optional<std::string> Join(char type, const std::vector<std::string>& fields);
    // Splits on "." into at most maxFields fields, so that the last keeps the rest of the text
    // whole; empty fields are kept ("a..b" is three fields).
    static std::vector<std::string> Tokenise(std::string_view text, std::size_t maxFields);
    // A decimal integer (an optional "-", then digits and nothing else) that fits the type.
    static std::optional<int> ParseInt(std::string_view text);
    static std::optional<std::int64_t> ParseInt64(std::string_view text);
};

}  // namespace platform
