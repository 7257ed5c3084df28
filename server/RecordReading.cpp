/*
 * Holds the checks that the record readers build on. A broken requirement ends in Fail, which logs
 * and throws, so code after a check may rely on it. Has, SameName and DecimalKey answer with false
 * or an empty result instead and leave the decision to the caller.
 */
#include "server/RecordReading.h"

#include <cctype>
#include <limits>

#include "engine/Log.h"
#include "server/CloudHelper.h"

namespace server::reading {

void Fail(const std::string& logLine) {
    engine::Log::Error(logLine);
    throw CloudHelper::ReadError(logLine);
}

void RequireObject(const platform::Json& value, std::string_view reader) {
    if (!value.is_object()) Fail(std::string(reader) + ": not a JSON object: " + platform::JsonText(value));
}

// A missing key, null and a non-object all fail alike. The result refers into the caller's object,
// which must outlive it.
const platform::Json& ObjectAt(const platform::Json& object, std::string_view key, std::string_view reader) {
    auto it = object.find(std::string(key));
    if (it == object.end() || !it->is_object()) {
        Fail(std::string(reader) + ": Error parsing " + std::string(key) + ": it must be an object");
    }
    return *it;
}

bool Has(const platform::Json& object, std::string_view key) {
    return object.is_object() && object.contains(std::string(key));
}

bool SameName(std::string_view a, std::string_view b, Case match) {
    if (a.size() != b.size()) return false;
    if (match == Case::EXACT) return a == b;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because toupper is undefined for negative char values.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<int> DecimalKey(std::string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    // Ten digits at most keep the sum within long long. The int check below then refuses
    // "2147483648" but accepts "-2147483648"; a lone "-" stops here.
    if (i >= text.size() || text.size() - i > 10) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace server::reading
