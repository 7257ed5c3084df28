#pragma once
// JSON as the server speaks it.
//
// Reading: a number is typed by how it is written. One with "." or "e"/"E" is a double; otherwise one
// with "-" is a signed 64-bit integer; any other is an unsigned 64-bit integer. A whole number too
// large for its 64-bit type is refused rather than turned into a double, so a reader never sees a
// whole number change its kind. Objects keep their keys in the order they were written.
//
// Writing: a record lists its fields once, as a static FIELDS tuple of JsonField (name, member);
// ToJson writes them in that order with the names as keys. Values may be numbers, booleans, texts,
// optionals (none is null), vectors, nested records or Json itself.
//
// Memory: a value's containers and its text cells come from a small cache a thread keeps of the
// blocks its values gave back (up to JSON_CACHE_BYTES), so reading a reply the size of the last one
// mostly reuses the last one's blocks instead of asking the heap for each. Texts themselves are
// plain std::string.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

namespace detail {
// Blocks for JSON values: from the calling thread's cache of freed blocks where it has one of the
// size, from the heap otherwise. A block may be given back on any thread.
void* TakeJsonBlock(std::size_t bytes);
void GiveJsonBlock(void* block, std::size_t bytes) noexcept;
}  // namespace detail

// The most a thread keeps of freed JSON blocks, and the largest block it keeps.
inline constexpr std::size_t JSON_CACHE_BYTES = 256 * 1024;
inline constexpr std::size_t JSON_CACHE_LARGEST_BLOCK = 4096;

template <typename T>
struct JsonAllocator {
    using value_type = T;
    JsonAllocator() noexcept = default;
    template <typename U>
    JsonAllocator(const JsonAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(detail::TakeJsonBlock(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { detail::GiveJsonBlock(block, count * sizeof(T)); }
    template <typename U>
    bool operator==(const JsonAllocator<U>&) const noexcept {
        return true;
    }
};

// Keys keep the order they were written in.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t,
                                  double, JsonAllocator>;

namespace detail {
// How deep a value's containers are freed by plain nested calls. Deeper ones are flattened onto a
// list on the heap first, as the library itself does for every container, so a value nested however
// deep is freed without running out of stack.
inline constexpr std::size_t JSON_FREE_DEPTH = 64;
}  // namespace detail

}  // namespace platform

// Freeing a value. The library's own way moves every value of a tree onto a list on the heap before
// freeing it, for any tree; a check-in reply spends a quarter of its reading there. Ours frees the
// containers of a shallow tree in place and flattens only past JSON_FREE_DEPTH. It is declared here,
// beside the type, so that no use of Json comes before it.
static_assert(NLOHMANN_JSON_VERSION_MAJOR == 3 && NLOHMANN_JSON_VERSION_MINOR == 11,
              "platform::Json frees its values with the 3.11 value layout; check Json.cpp's destroy");
namespace platform::detail {
void FreeJsonObject(Json::object_t* object) noexcept;
void FreeJsonArray(Json::array_t* array) noexcept;
void FreeJsonText(Json::string_t* text) noexcept;
void FreeJsonBinary(Json::binary_t* binary) noexcept;
}  // namespace platform::detail
// Inline, so that freeing a number, a boolean or a null costs a test.
template <>
inline void platform::Json::json_value::destroy(nlohmann::detail::value_t t) {
    switch (t) {
        case nlohmann::detail::value_t::object: platform::detail::FreeJsonObject(object); break;
        case nlohmann::detail::value_t::array: platform::detail::FreeJsonArray(array); break;
        case nlohmann::detail::value_t::string: platform::detail::FreeJsonText(string); break;
        case nlohmann::detail::value_t::binary: platform::detail::FreeJsonBinary(binary); break;
        default: break;
    }
}

namespace platform {

// Parses one JSON text. On failure returns none and, when asked, says why in error.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);
// The same with the reference reader alone. ParseJson reads with a faster one first and leaves to
// this one only what the faster one refuses, so the two always agree (tests compare them).
std::optional<Json> ParseJsonByReference(std::string_view text, std::string* error = nullptr);

// The compact text of a value. Invalid UTF-8 in texts is replaced, never thrown about.
std::string JsonText(const Json& value);

// A short form of JsonText for log lines and error texts about values from outside: containers
// nested deeper than maxDepth are written "[...]" or "{...}", and the text stops after maxChars
// bytes with "...". However deep or long the value, the work and the text stay small.
std::string JsonExcerpt(const Json& value, std::size_t maxDepth = 8, std::size_t maxChars = 256);

// One field of a record: its JSON key and the member that holds it.
template <typename Record, typename Member>
struct JsonField {
    const char* name;
    Member Record::*member;
};
template <typename Record, typename Member>
JsonField(const char*, Member Record::*) -> JsonField<Record, Member>;

template <typename T>
concept JsonRecord = requires { T::FIELDS; };

template <typename T>
Json ToJson(const T& value);

namespace detail {
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
}  // namespace detail

template <typename T>
Json ToJson(const T& value) {
    if constexpr (JsonRecord<T>) {
        Json object = Json::object();
        std::apply([&](const auto&... field) { ((object[field.name] = ToJson(value.*(field.member))), ...); },
                   T::FIELDS);
        return object;
    } else if constexpr (detail::IsOptional<T>::value) {
        return value ? ToJson(*value) : Json(nullptr);
    } else if constexpr (detail::IsVector<T>::value) {
        Json array = Json::array();
        for (const auto& element : value) array.push_back(ToJson(element));
        return array;
    } else if constexpr (std::is_enum_v<T>) {
        // Enumerations go as their integer values; those sent by name are written as texts by the caller.
        return Json(static_cast<std::underlying_type_t<T>>(value));
    } else {
        return Json(value);
    }
}

}  // namespace platform
