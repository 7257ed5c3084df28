/*
 * Reads typed values out of a JSON object and throws BadRequest for one that is missing, of the
 * wrong type or out of range. The readers fetch their value through Parameter and report through
 * Bad, so the messages share one form. Nested objects get a reader of their own, which carries the
 * function's name and a longer key prefix. A reader holds a pointer to the JSON and not a copy, so
 * the JSON must stay alive and unmoved while it is used.
 */
#include "platform/FunctionParameters.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/Utf8.h"

namespace platform {

namespace {

// Formats a range bound without a trailing ".000000".
std::string Number(double value) {
    std::string text = JsonText(Json(value));
    return text;
}

}  // namespace

FunctionParameters::FunctionParameters(std::string functionName, const Json* object, std::string keyPrefix)
    : functionName_(std::move(functionName)), object_(object), keyPrefix_(std::move(keyPrefix)) {}

// With function "Buy", prefix "item." and key "id", a missing value reads "Buy: the parameter
// item.id is missing".
void FunctionParameters::Bad(std::string_view key, const std::string& what) const {
    throw BadRequest(functionName_ + ": the parameter " + keyPrefix_ + std::string(key) + " " + what);
}

const Json& FunctionParameters::Parameter(std::string_view key) const {
    // Checked on each read and not in the constructor, so a function that reads no parameters can
    // be called without an object.
    if (!object_ || !object_->is_object()) throw BadRequest(functionName_ + " needs a parameter object");
    auto it = object_->find(std::string(key));
    if (it == object_->end()) Bad(key, "is missing");
    return *it;
}

std::int64_t FunctionParameters::IntParameter(std::string_view key, std::int64_t min, std::int64_t max) const {
    const Json& value = Parameter(key);
    const std::string bad = "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    // Unsigned values are handled first, because one above the largest signed 64-bit number would
    // not survive being read as signed.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // The order of the tests matters. A max of -1 cast to unsigned would become the largest
        // 64-bit value and let everything through, so a negative max is refused first. Once u is
        // known to be at most max, it fits the signed type and can be compared with min.
        if (max < 0 || u > static_cast<std::uint64_t>(max) || static_cast<std::int64_t>(u) < min) Bad(key, bad);
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i < min || i > max) Bad(key, bad);
        return i;
    }
    // Fractions, texts and other types end here. Bad always throws, so no return is needed.
    Bad(key, bad);
}

double FunctionParameters::NumberParameter(std::string_view key, double min, double max) const {
    const Json& value = Parameter(key);
    const std::string bad = "must be a number from " + Number(min) + " to " + Number(max);
    if (!value.is_number()) Bad(key, bad);
    const double d = value.get<double>();
    // NaN compares false with both bounds and would pass the range test alone.
    if (!std::isfinite(d) || d < min || d > max) Bad(key, bad);
    return d;
}

bool FunctionParameters::BoolParameter(std::string_view key) const {
    const Json& value = Parameter(key);
    if (!value.is_boolean()) Bad(key, "must be true or false");
    return value.get<bool>();
}

std::string FunctionParameters::TextParameter(std::string_view key, std::size_t maxCharacters) const {
    const Json& value = Parameter(key);
    const std::string bad = "must be a text of at most " + std::to_string(maxCharacters) + " characters";
    if (!value.is_string()) Bad(key, bad);
    const auto& text = value.get_ref<const std::string&>();
    const std::optional<std::size_t> characters = Utf8::CountCharacters(text);
    // No count means the text is not well-formed, and it is refused like one that is too long.
    if (!characters || *characters > maxCharacters) Bad(key, bad);
    return text;
}

std::vector<std::int64_t> FunctionParameters::IdArrayParameter(std::string_view key, std::size_t maxCount) const {
    const Json& value = Parameter(key);
    const std::string bad = "must be an array of at most " + std::to_string(maxCount) + " ids (whole numbers from 0)";
    // The count is checked before reserve, so a long array cannot cause a large allocation.
    if (!value.is_array() || value.size() > maxCount) Bad(key, bad);
    std::vector<std::int64_t> ids;
    ids.reserve(value.size());
    for (const Json& id : value) {
        if (id.is_number_unsigned()) {
            const auto u = id.get<std::uint64_t>();
            // 9223372036854775807 is the last id accepted; one more would turn negative in the
            // cast. A single bad id refuses the whole array, while order and duplicates are kept.
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) Bad(key, bad);
            ids.push_back(static_cast<std::int64_t>(u));
        } else if (id.is_number_integer() && id.get<std::int64_t>() >= 0) {
            ids.push_back(id.get<std::int64_t>());
        } else {
            Bad(key, bad);
        }
    }
    return ids;
}

FunctionParameters FunctionParameters::ObjectParameter(std::string_view key) const {
    const Json& value = Parameter(key);
    if (!value.is_object()) Bad(key, "must be an object");
    // Prefixes add up with depth: reading "b" inside "a" gives "a.b.", so a key "c" there is
    // reported as "a.b.c".
    return FunctionParameters(functionName_, &value, keyPrefix_ + std::string(key) + ".");
}

// A missing key still throws here and does not count as null.
bool FunctionParameters::IsNullParameter(std::string_view key) const { return Parameter(key).is_null(); }

}  // namespace platform
