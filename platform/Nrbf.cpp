/*
 * Writes one flat object as a .NET NRBF stream and reads such a stream back. The writer appends
 * little-endian values to a string; the reader takes them off with bounds checks and throws at the
 * first mismatch, which the read function turns into false and an error text. Reading does not
 * discover a layout: the record passed in states the class name, the members and the type each one
 * holds, and it receives the new values once the whole stream has been accepted.
 */
#include "platform/Nrbf.h"

#include "platform/Utf8.h"

#include <bit>
#include <map>
#include <set>
#include <stdexcept>

namespace platform {

namespace {

// Record types (RecordTypeEnumeration).
constexpr std::uint8_t SERIALIZED_STREAM_HEADER = 0;
constexpr std::uint8_t CLASS_WITH_MEMBERS_AND_TYPES = 5;
constexpr std::uint8_t BINARY_OBJECT_STRING = 6;
constexpr std::uint8_t MEMBER_REFERENCE = 9;
constexpr std::uint8_t OBJECT_NULL = 10;
constexpr std::uint8_t MESSAGE_END = 11;
constexpr std::uint8_t BINARY_LIBRARY = 12;

// Member kinds (BinaryTypeEnumeration).
constexpr std::uint8_t BINARY_TYPE_PRIMITIVE = 0;
constexpr std::uint8_t BINARY_TYPE_STRING = 1;

// Primitive types (PrimitiveTypeEnumeration).
constexpr std::uint8_t PRIMITIVE_BOOLEAN = 1;
constexpr std::uint8_t PRIMITIVE_INT32 = 8;
constexpr std::uint8_t PRIMITIVE_INT64 = 9;
constexpr std::uint8_t PRIMITIVE_SINGLE = 11;

// The ids this writer gives: the object, its library, then one per string.
constexpr std::int32_t ROOT_ID = 1;
constexpr std::int32_t LIBRARY_ID = 2;
constexpr std::int32_t FIRST_STRING_ID = 3;

// The primitive type byte of a value, or 0 for a string.
std::uint8_t PrimitiveOf(const NrbfValue& value) {
    // The cases follow the order of the alternatives in NrbfValue. TypeName and the value switch
    // in Read rely on the same order, so a reordered or extended variant means changing all three.
    switch (value.index()) {
        case 0: return PRIMITIVE_BOOLEAN;
        case 1: return PRIMITIVE_INT32;
        case 2: return PRIMITIVE_INT64;
        case 3: return PRIMITIVE_SINGLE;
        default: return 0;
    }
}

const char* TypeName(const NrbfValue& value) {
    switch (value.index()) {
        case 0: return "Boolean";
        case 1: return "Int32";
        case 2: return "Int64";
        case 3: return "Single";
        default: return "String";
    }
}

bool ValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8::CharacterLength(s, i);
        // Zero means no well-formed character starts here. Returning at once also matters for the
        // loop, which would not advance on a zero length.
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// The text with every byte that is not part of a well-formed character replaced by U+FFFD, so
// that whatever is written reads back.
std::string ToValidUtf8(std::string_view s) {
    if (ValidUtf8(s)) return std::string(s);
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = Utf8::CharacterLength(s, i)) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // One byte is skipped per replacement, so a broken sequence can yield several marks.
            // "a", a stray 0xFF and "b" become five bytes: one, three and one.
            ++i;
        }
    }
    return out;
}

class Writer {
public:
    void Byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
    void U32(std::uint32_t v) {
        // Lowest byte first: 258 (0x102) goes out as 02 01 00 00.
        for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void I64(std::int64_t v) {
        const auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) Byte(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    // The bit pattern is written, not a converted number: 1.0f is 0x3F800000 and goes out as 00 00
    // 80 3F.
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void String(std::string_view text) {
        // Repaired before it is measured, because the replacement marks can make the text longer
        // and the length prefix must count the bytes really written.
        const std::string s = ToValidUtf8(text);
        // The byte length as a variable-length integer, seven bits at a time, low bits first.
        auto length = static_cast<std::uint32_t>(s.size());
        // The body runs at least once, so an empty string still gets its single length byte 0. A
        // length of 300 gives 0xAC (the low seven bits, 44, plus the continuation bit) and then
        // 0x02.
        do {
            std::uint8_t b = length & 0x7F;
            length >>= 7;
            if (length) b |= 0x80;
            Byte(b);
        } while (length);
        out_.append(s);
    }
    // Moves the buffer out, so this is the last call on a writer.
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// Thrown only inside this file; Read turns it into an error text.
struct Unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A cursor over the stream. The fixed-size reads check the remaining bytes before they touch any
// or move on, so a truncated number is reported at the byte where it starts.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t Remaining() const { return bytes_.size() - pos_; }
    std::size_t Position() const { return pos_; }

    std::uint8_t Byte(const char* what) {
        Need(1, what);
        return static_cast<std::uint8_t>(bytes_[pos_++]);
    }
    std::uint32_t U32(const char* what) {
        Need(4, what);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<std::uint8_t>(bytes_[pos_ + i])} << (8 * i);
        pos_ += 4;
        return v;
    }
    std::int32_t I32(const char* what) { return static_cast<std::int32_t>(U32(what)); }
    std::int64_t I64(const char* what) {
        Need(8, what);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t{static_cast<std::uint8_t>(bytes_[pos_ + i])} << (8 * i);
        pos_ += 8;
        return static_cast<std::int64_t>(v);
    }
    float F32(const char* what) { return std::bit_cast<float>(U32(what)); }
    bool Bool(const char* what) {
        const std::uint8_t b = Byte(what);
        // Values above 1 are refused rather than read as true.
        if (b > 1) Fail(std::string("boolean ") + what + " is " + std::to_string(b));
        return b == 1;
    }
    std::string String(const char* what) {
        std::uint32_t length = 0;
        // At most five bytes; the fifth may only carry the top bits of a 31-bit length.
        for (int i = 0;; ++i) {
            const std::uint8_t b = Byte(what);
            // The fifth byte is shifted by 28, so just its low three bits fit below bit 31. The
            // mask 0xF8 refuses higher bits and the continuation bit alike, which also ends the
            // loop here at the latest.
            if (i == 4 && (b & 0xF8)) Fail(std::string("length of ") + what + " is too large");
            length |= std::uint32_t{b & 0x7Fu} << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Checked before the copy, so a short stream that claims a huge length fails without that
        // much memory being allocated.
        Need(length, what);
        std::string s(bytes_.substr(pos_, length));
        pos_ += length;
        if (!ValidUtf8(s)) Fail(std::string(what) + " is not UTF-8");
        return s;
    }

    [[noreturn]] void Fail(const std::string& why) const {
        throw Unreadable(why + " (at byte " + std::to_string(pos_) + ")");
    }

private:
    void Need(std::size_t n, const char* what) const {
        // Compares against what is left instead of adding to the position, so a large count cannot
        // overflow the sum.
        if (Remaining() < n) Fail(std::string("stream ends inside ") + what);
    }

    // A view, not a copy: the caller's bytes must outlive the reader.
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string Nrbf::Write(const NrbfRecord& record, std::string_view libraryName) {
    Writer w;
    w.Byte(SERIALIZED_STREAM_HEADER);
    w.I32(ROOT_ID);
    w.I32(-1);  // header id: no header records follow
    w.I32(1);   // major version
    w.I32(0);   // minor version

    w.Byte(BINARY_LIBRARY);
    w.I32(LIBRARY_ID);
    w.String(libraryName);

    w.Byte(CLASS_WITH_MEMBERS_AND_TYPES);
    w.I32(ROOT_ID);
    w.String(record.className);
    w.I32(static_cast<std::int32_t>(record.members.size()));
    // Names, kinds and primitive types are three separate lists in member order, and the last has
    // entries for primitive members alone. An Int32 followed by a string gives the kinds 0, 1 and
    // the single type byte 8.
    for (const NrbfMember& m : record.members) w.String(m.name);
    for (const NrbfMember& m : record.members)
        w.Byte(PrimitiveOf(m.value) ? BINARY_TYPE_PRIMITIVE : BINARY_TYPE_STRING);
    for (const NrbfMember& m : record.members)
        if (const std::uint8_t p = PrimitiveOf(m.value)) w.Byte(p);
    w.I32(LIBRARY_ID);

    // Only strings that are present use up an id: "x", null, "y" take 3, none and 4. Equal strings
    // are written out again under their own ids, never as references.
    std::int32_t nextStringId = FIRST_STRING_ID;
    for (const NrbfMember& m : record.members) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    w.Byte(v ? 1 : 0);
                } else if constexpr (std::is_same_v<T, std::int32_t>) {
                    w.I32(v);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    w.I64(v);
                } else if constexpr (std::is_same_v<T, float>) {
                    w.F32(v);
                } else if (v) {
                    w.Byte(BINARY_OBJECT_STRING);
                    w.I32(nextStringId++);
                    w.String(*v);
                } else {
                    w.Byte(OBJECT_NULL);
                }
            },
            m.value);
    }
    w.Byte(MESSAGE_END);
    return w.Take();
}

// Consumes the parts in the order Write lays them down. Only Unreadable is caught here; other
// exceptions, such as a failed allocation, reach the caller.
bool Nrbf::Read(std::string_view bytes, NrbfRecord& record, std::string* error) {
    try {
        // Thrown directly because there is no reader yet whose position could be reported.
        if (bytes.size() > MAX_STREAM_BYTES) throw Unreadable("stream is larger than any save record");
        Reader r(bytes);

        if (r.Byte("the header") != SERIALIZED_STREAM_HEADER) r.Fail("stream does not start with a header");
        const std::int32_t rootId = r.I32("the header");
        r.I32("the header");  // header id: not used by this kind of stream
        const std::int32_t major = r.I32("the header");
        const std::int32_t minor = r.I32("the header");
        if (major != 1 || minor != 0)
            r.Fail("format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
        if (rootId <= 0) r.Fail("root id " + std::to_string(rootId) + " is not positive");

        if (r.Byte("the library record") != BINARY_LIBRARY) r.Fail("expected the library record");
        const std::int32_t libraryId = r.I32("the library record");
        r.String("the library name");  // the writer's choice; not checked
        if (libraryId <= 0 || libraryId == rootId) r.Fail("bad library id " + std::to_string(libraryId));

        if (r.Byte("the class record") != CLASS_WITH_MEMBERS_AND_TYPES) r.Fail("expected a class with members and types");
        if (r.I32("the class record") != rootId) r.Fail("the object is not the stream's root");
        const std::string className = r.String("the class name");
        if (className != record.className) r.Fail("class is " + className + ", not " + record.className);
        const std::int32_t count = r.I32("the member count");
        if (count < 0 || static_cast<std::size_t>(count) != record.members.size())
            r.Fail("member count is " + std::to_string(count) + ", not " + std::to_string(record.members.size()));

        std::map<std::string, std::size_t> expected;  // name -> index in record
        // A repeated name keeps its first index, so a record with two members of the same name can
        // never be matched and its reading fails.
        for (std::size_t i = 0; i < record.members.size(); ++i) expected.emplace(record.members[i].name, i);

        // Stream order -> index in record.
        std::vector<std::size_t> slots;
        // The count matches, and unknown or repeated names are refused, so the slots end up as a
        // permutation of the record's members and each gets exactly one value. For a record (A, B)
        // and a stream (B, A) they are 1, 0, and the first value read belongs to B.
        std::set<std::size_t> seen;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string name = r.String("a member name");
            const auto it = expected.find(name);
            if (it == expected.end()) r.Fail("unknown member " + name);
            if (!seen.insert(it->second).second) r.Fail("member " + name + " appears twice");
            slots.push_back(it->second);
        }
        // The kinds, types and values that follow are in stream order, so each pass walks the
        // slots instead of the record.
        for (const std::size_t slot : slots) {
            const NrbfValue& want = record.members[slot].value;
            const std::uint8_t kind = r.Byte("the member kinds");
            const std::uint8_t wantKind = PrimitiveOf(want) ? BINARY_TYPE_PRIMITIVE : BINARY_TYPE_STRING;
            if (kind != wantKind) r.Fail("member " + record.members[slot].name + " is not a " + TypeName(want));
        }
        for (const std::size_t slot : slots) {
            const NrbfValue& want = record.members[slot].value;
            if (const std::uint8_t p = PrimitiveOf(want)) {
                // The type must be the very one the record holds: an Int32 in the stream is not
                // widened for an Int64 member.
                if (r.Byte("the primitive types") != p)
                    r.Fail("member " + record.members[slot].name + " is not a " + TypeName(want));
            }
        }
        if (r.I32("the class record") != libraryId) r.Fail("the class names an unknown library");

        // Values gather here first, so a failure halfway leaves the caller's record as it was.
        std::vector<NrbfValue> values(record.members.size());
        std::map<std::int32_t, std::string> strings;  // id -> value, for member references
        for (const std::size_t slot : slots) {
            const char* what = "a member value";
            // Switching on the record's own type is enough, since the passes above have proved
            // that the stream declares the same one.
            switch (record.members[slot].value.index()) {
                case 0: values[slot] = r.Bool(what); break;
                case 1: values[slot] = r.I32(what); break;
                case 2: values[slot] = r.I64(what); break;
                case 3: values[slot] = r.F32(what); break;
                default: {
                    // Primitive values are bare bytes, but a string member starts with a record
                    // type, as it may be null, a new string or a reference.
                    const std::uint8_t type = r.Byte("a string member");
                    if (type == OBJECT_NULL) {
                        values[slot] = std::optional<std::string>();
                    } else if (type == BINARY_OBJECT_STRING) {
                        const std::int32_t id = r.I32("a string record");
                        // An id may be given once and must differ from those of the object and the
                        // library, or a later reference would be ambiguous.
                        if (id <= 0 || id == rootId || id == libraryId || strings.contains(id))
                            r.Fail("bad string id " + std::to_string(id));
                        std::string value = r.String("a string value");
                        // The map takes a copy before the value is moved into its slot.
                        strings.emplace(id, value);
                        values[slot] = std::optional<std::string>(std::move(value));
                    } else if (type == MEMBER_REFERENCE) {
                        // A writer may share equal strings; only earlier strings of this object count.
                        const std::int32_t id = r.I32("a member reference");
                        const auto it = strings.find(id);
                        if (it == strings.end()) r.Fail("reference to unknown string " + std::to_string(id));
                        values[slot] = std::optional<std::string>(it->second);
                    } else {
                        r.Fail("member " + record.members[slot].name + " holds record type " + std::to_string(type) +
                               ", not a string");
                    }
                }
            }
        }
        if (r.Byte("the end record") != MESSAGE_END) r.Fail("expected the end of the stream");
        // Leftover bytes make the stream invalid even when the object before them was read in
        // full.
        if (r.Remaining() != 0) r.Fail(std::to_string(r.Remaining()) + " bytes after the end of the stream");

        // Reached after the last check has passed; only the values change, while the record keeps
        // its own member order.
        for (std::size_t i = 0; i < values.size(); ++i) record.members[i].value = std::move(values[i]);
        return true;
    } catch (const Unreadable& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace platform
