#pragma once
// What the record readers share: a failure with its log line, nested objects, optional keys,
// enumerations named by text, and map keys written as decimal integers. Only for the readers'
// own sources.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Json.h"

namespace server::reading {

// Logs the line and throws it on as a CloudHelper::ReadError.
[[noreturn]] void Fail(const std::string& logLine);

// The value must be a JSON object, else the reader fails with "<reader>: ... is not an object".
void RequireObject(const platform::Json& value, std::string_view reader);
// The key's value, which must be a JSON object (not null).
const platform::Json& ObjectAt(const platform::Json& object, std::string_view key, std::string_view reader);
// The object holds the key (whatever its value).
bool Has(const platform::Json& object, std::string_view key);

// One member of an enumeration and its name.
template <typename E>
struct Named {
    E value;
    std::string_view name;
};
enum class Case { EXACT, IGNORED };
// The member the text names; none when no member has that name.
template <typename E>
std::optional<E> MemberNamed(std::span<const Named<E>> members, std::string_view text, Case match);
bool SameName(std::string_view a, std::string_view b, Case match);

// The key's text naming a member; null, another type or an unknown name fails.
template <typename E>
E ParseJsonNamed(const platform::Json& object, std::string_view key, std::span<const Named<E>> members, Case match,
                 std::string_view reader);

// A map key written as a decimal integer ("-" and digits, within int); none for anything else.
std::optional<int> DecimalKey(std::string_view text);

// ----- templates -----

template <typename E>
std::optional<E> MemberNamed(std::span<const Named<E>> members, std::string_view text, Case match) {
    for (const Named<E>& member : members) {
        if (SameName(member.name, text, match)) return member.value;
    }
    return std::nullopt;
}

template <typename E>
E ParseJsonNamed(const platform::Json& object, std::string_view key, std::span<const Named<E>> members, Case match,
                 std::string_view reader) {
    auto it = object.find(std::string(key));
    if (it != object.end() && it->is_string()) {
        if (auto member = MemberNamed(members, it->template get_ref<const std::string&>(), match)) return *member;
    }
    const std::string written = it == object.end() ? "nothing" : platform::JsonText(*it);
    Fail(std::string(reader) + ": Error parsing " + std::string(key) + ": " + written + " names no member");
}

}  // namespace server::reading
