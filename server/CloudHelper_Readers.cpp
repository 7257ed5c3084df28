// The JSON value readers. Each key reader logs its own line over whatever its value reader
// logged, so one bad value leaves a trail of two lines naming the value and the key.
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/Log.h"
#include "engine/Time.h"
#include "server/CloudHelper.h"

namespace {

using platform::Json;

struct SkillName {
    CharacterSkill skill;
    std::string_view name;
};

// The only source of readable skill names: a skill without an entry here makes ParseJsonSkill
// throw. The order does not affect the result, since each name appears once and the search
// compares whole names.
constexpr SkillName SKILL_NAMES[] = {
    {CharacterSkill::STANDARD_COMBO, "STANDARD_COMBO"}, {CharacterSkill::BLOCK, "BLOCK"},
    {CharacterSkill::REVERT, "REVERT"},                 {CharacterSkill::DASH, "DASH"},
    {CharacterSkill::SUPER_DASH, "SUPER_DASH"},         {CharacterSkill::DODGE, "DODGE"},
    {CharacterSkill::SHADOW_KICK, "SHADOW_KICK"},       {CharacterSkill::GUT_BLENDER, "GUT_BLENDER"},
    {CharacterSkill::WAVE_FIST, "WAVE_FIST"},           {CharacterSkill::THOUSAND_FANG, "THOUSAND_FANG"},
    {CharacterSkill::GRAPPLE, "GRAPPLE"},               {CharacterSkill::POWER_UP, "POWER_UP"},
    {CharacterSkill::SOUL_FIST, "SOUL_FIST"},           {CharacterSkill::BLAST, "BLAST"},
    {CharacterSkill::BEAM, "BEAM"},                     {CharacterSkill::WAVE, "WAVE"},
    {CharacterSkill::KIAI, "KIAI"},                     {CharacterSkill::HIDE_POWER, "HIDE_POWER"},
    {CharacterSkill::TOGGLE_AURA, "TOGGLE_AURA"},
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because std::toupper is undefined for negative values, which a
        // plain char can hold.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A whole number within [low, high], whether the reader typed it signed or unsigned.
template <typename T>
bool WholeInRange(const Json& value, T& out) {
    // Unsigned is tested first because is_number_integer is also true for unsigned values. Read as
    // int64, a number above that type's maximum would turn negative and could pass the range
    // check.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // For int the limit is 2147483647, so 3000000000 is refused; for unsigned the same number
        // passes.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(u);
        return true;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if constexpr (std::is_signed_v<T>) {
            if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                i > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
                return false;
            }
        } else {
            return false;  // a signed whole number is not read as unsigned
        }
        out = static_cast<T>(i);
        return true;
    }
    // Numbers written with a point end here, even 5.0, and so does everything that is not a
    // number.
    return false;
}

// One part of a colour text: a decimal byte, digits only.
bool ParseByte(std::string_view part, std::uint8_t& out) {
    // At most three digits keeps value at 999 or less, so the sum cannot overflow. Leading zeros
    // are accepted: "007" reads as 7.
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (char ch : part) {
        if (ch < '0' || ch > '9') return false;
        // "128" builds up as 1, 12, 128; "256" gets through the loop and is refused by the check
        // after it.
        value = value * 10 + (ch - '0');
    }
    if (value > 255) return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

}  // namespace

void server::ValueReaders::LogReadError(const std::string& logLine) { engine::Log::Error(logLine); }

// Does not return: it logs the line and throws it as a ReadError. That is why the catch blocks
// ending in this call need no return value.
void server::ValueReaders::FailRead(const std::string& logLine) {
    LogReadError(logLine);
    throw ReadError(logLine);
}

// The reference points into object and is valid only as long as that object lives unchanged.
// Failures are thrown without a log line; the key reader that called adds it.
const Json& server::ValueReaders::ValueAt(const Json& object, std::string_view key) {
    if (!object.is_object()) throw ReadError("not a JSON object: " + platform::JsonExcerpt(object));
    // Looked up by the view itself: no copy of the key for every value read.
    auto it = object.find(key);
    if (it == object.end()) throw ReadError("the key " + std::string(key) + " is missing");
    return *it;
}

// Throws without logging, while ParseUint logs before it throws. A bad int therefore leaves just
// the key reader's line.
int server::ValueReaders::ParseInt(const Json& value) {
    int out = 0;
    if (!WholeInRange(value, out)) throw ReadError("not a 32-bit whole number: " + platform::JsonExcerpt(value));
    return out;
}

// The pattern of the key readers: find the value, read it, and turn any failure into one ReadError
// that names the key. The inner reason is not passed on, so a missing key and a wrong type look
// alike to the caller.
int server::ValueReaders::ParseJsonInt(const Json& object, std::string_view key) {
    try {
        return ParseInt(ValueAt(object, key));
    } catch (const std::exception&) {
        FailRead("ParseJsonInt: Error parsing json property " + std::string(key));
    }
}

// A negative number is refused, not wrapped: -1 fails here and does not become 4294967295.
unsigned server::ValueReaders::ParseUint(const Json& value) {
    unsigned out = 0;
    if (!WholeInRange(value, out)) {
        FailRead("ParseUint: Value could not be parsed as double or UInt64: " + platform::JsonExcerpt(value));
    }
    return out;
}

unsigned server::ValueReaders::ParseJsonUint(const Json& object, std::string_view key) {
    try {
        return ParseUint(ValueAt(object, key));
    } catch (const std::exception&) {
        FailRead("ParseUint: Error parsing " + std::string(key));
    }
}

// Of the whole numbers a JSON value can hold, only unsigned ones above 9223372036854775807 are
// refused.
std::int64_t server::ValueReaders::ParseJsonLong(const Json& value) {
    std::int64_t out = 0;
    if (!WholeInRange(value, out)) {
        FailRead("ParseJsonLong: Error converting value " + platform::JsonExcerpt(value) + " to long");
    }
    return out;
}

std::int64_t server::ValueReaders::ParseJsonLong(const Json& object, std::string_view key) {
    try {
        return ParseJsonLong(ValueAt(object, key));
    } catch (const std::exception&) {
        FailRead("ParseJsonLong: Error parsing json property as long: " + std::string(key) + " of object " +
                 platform::JsonExcerpt(object));
    }
}

double server::ValueReaders::ParseDouble(const Json& value) {
    // Any number will do: a whole number (of either sign) is as good a double as one written with a point.
    if (!value.is_number()) {
        FailRead("ParseJsonDouble: Value could not be parsed as double or UInt64: " + platform::JsonExcerpt(value));
    }
    // Whole numbers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992. Values
    // that must stay exact belong in ParseJsonLong.
    return value.get<double>();
}

double server::ValueReaders::ParseJsonDouble(const Json& object, std::string_view key) {
    try {
        return ParseDouble(ValueAt(object, key));
    } catch (const std::exception&) {
        FailRead("ParseJsonDouble: Unable to parse property " + std::string(key));
    }
}

bool server::ValueReaders::ParseJsonBool(const Json& object, std::string_view key) {
    try {
        const Json& value = ValueAt(object, key);
        // Only true and false count; 0, 1 and the text "true" are refused.
        if (!value.is_boolean()) throw ReadError("not a boolean");
        return value.get<bool>();
    } catch (const std::exception&) {
        FailRead("ParseJsonBool: Error parsing json property " + std::string(key));
    }
}

// Null and absence differ: a null value gives an empty optional, whereas a missing key is an
// error. Callers that need a text must test the result.
std::optional<std::string> server::ValueReaders::ParseJsonString(const Json& object, std::string_view key) {
    try {
        const Json& value = ValueAt(object, key);
        if (value.is_null()) return std::nullopt;
        if (!value.is_string()) throw ReadError("not a text");
        return value.get<std::string>();
    } catch (const std::exception&) {
        FailRead("ParseJsonString: Error parsing json property " + std::string(key));
    }
}

engine::Color32 server::ValueReaders::ParseJsonColour(const Json& object, std::string_view key) {
    try {
        const Json& value = ValueAt(object, key);
        if (!value.is_string()) throw ReadError("not a text");
        const std::string& text = value.get_ref<const std::string&>();
        std::uint8_t bytes[4] = {};
        std::size_t start = 0;
        // Each round reads up to the next dash, or to the end of the text. In "255-128-0-255" the
        // parts start at 0, 4, 8 and 10. Whatever follows the fourth part is not looked at.
        for (int i = 0; i < 4; ++i) {
            // After the last part start is one past the size, so "255-128-0" stops here in the
            // fourth round. With a dash at the end, start equals the size, and the empty part is
            // refused by ParseByte instead.
            if (start > text.size()) throw ReadError("fewer than four parts");
            std::size_t end = text.find('-', start);
            if (end == std::string::npos) end = text.size();
            if (!ParseByte(std::string_view(text).substr(start, end - start), bytes[i])) throw ReadError("not a byte");
            start = end + 1;
        }
        return engine::Color32{bytes[0], bytes[1], bytes[2], bytes[3]};
    } catch (const std::exception&) {
        FailRead("ParseJsonColour: Error parsing " + std::string(key));
    }
}

// Ignores case, so "dash" finds DASH. An unknown name throws without a log line, which the
// overload with a key adds.
CharacterSkill server::ValueReaders::ParseJsonSkill(std::string_view text) {
    for (const SkillName& entry : SKILL_NAMES) {
        if (EqualsIgnoringCase(entry.name, text)) return entry.skill;
    }
    throw ReadError("no skill is named " + std::string(text));
}

// Null means no skill and gives an empty optional; a text that names no known skill is an error.
std::optional<CharacterSkill> server::ValueReaders::ParseJsonSkill(const Json& object, std::string_view key) {
    try {
        const Json& value = ValueAt(object, key);
        if (value.is_null()) return std::nullopt;
        if (!value.is_string()) throw ReadError("not a text");
        return ParseJsonSkill(value.get_ref<const std::string&>());
    } catch (const std::exception&) {
        FailRead("ParseJsonSkill: Error parsing " + std::string(key));
    }
}

// JSON cannot write infinity, so null stands for it here. A missing key is not infinite: it falls
// through to ParseJsonDouble and fails there.
double server::ValueReaders::ParseJsonPossiblyInfiniteDouble(const Json& object, std::string_view key) {
    if (object.is_object()) {
        auto it = object.find(std::string(key));
        if (it != object.end() && it->is_null()) return std::numeric_limits<double>::infinity();
    }
    return ParseJsonDouble(object, key);
}

// Moves an end time from the server's clock in milliseconds to the game's clock in seconds. With
// serverTime 10000, endTime 25000 and 40 seconds since startup, the result is 40 + 15 = 55.
float server::ValueReaders::ServerEndTimeToGameEndTime(double serverTime, double endTime) {
    // Zero is passed through as zero; the formula would turn it into an ordinary moment in the
    // past.
    if (endTime == 0) return 0;
    return static_cast<float>(engine::Time::realtimeSinceStartup() + (endTime - serverTime) / 1000.0);
}

engine::Decimal server::ValueReaders::ParseDecimal(const Json& value) {
    // Kept outside the try because ParseDouble logs its own failure; the catch below is only for
    // numbers the decimal type cannot hold.
    const double number = ParseDouble(value);
    try {
        return engine::Decimal(number);
    } catch (const std::exception&) {
        FailRead("ParseDecimal: Value is out of the decimal range: " + platform::JsonExcerpt(value));
    }
}

engine::Decimal server::ValueReaders::ParseJsonDecimal(const Json& object, std::string_view key) {
    try {
        return ParseDecimal(ValueAt(object, key));
    } catch (const std::exception&) {
        FailRead("ParseJsonDecimal: Error parsing " + std::string(key));
    }
}
