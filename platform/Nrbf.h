#pragma once
// The [MS-NRBF] binary format, for one kind of stream only: a single object of one class whose
// members are booleans, 32-bit and 64-bit integers, single-precision floats and strings (or
// null). That is all the save file holds.
//
// The reader is deliberately narrow: it builds nothing from the names in the stream and loads no
// types; it accepts exactly the class and members it is told to expect, bounds every count and
// length by the bytes present, and reports anything else (another class, another member list, a
// wrong type, a truncated or damaged stream, bytes after the end) as an error.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// One member's value; its alternative is also the member's type in the stream.
using NrbfValue = std::variant<bool, std::int32_t, std::int64_t, float, std::optional<std::string>>;

struct NrbfMember {
    std::string name;
    NrbfValue value;
};

// One object: its class name and its members in stream order.
struct NrbfRecord {
    std::string className;
    std::vector<NrbfMember> members;
};

class Nrbf {
public:
    // Streams longer than this are refused before anything is read.
    static constexpr std::size_t MAX_STREAM_BYTES = 4 * 1024 * 1024;

    // The stream of one object: header, the library, the class record with every member's name
    // and type, the values (strings as string records or null), end. Strings are written as UTF-8;
    // a byte that is not part of a well-formed character is written as U+FFFD, so the stream
    // always reads back.
    static std::string Write(const NrbfRecord& record, std::string_view libraryName);

    // Reads a stream written for an object of record's class with record's members: the same
    // names, each of the same type, in any order. On success every member of record takes the
    // value from the stream and true is returned; otherwise record is unchanged and error (when
    // given) says what was wrong.
    static bool Read(std::string_view bytes, NrbfRecord& record, std::string* error = nullptr);
};

}  // namespace platform
