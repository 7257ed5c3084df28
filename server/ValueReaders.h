#pragma once
// The JSON value readers of the server's replies. A reader returns a value of the asked type or
// logs its line and throws ReadError, which the call queue turns into the call's failure. A missing
// key is never a default. A whole number out of the asked type's range is a failure, never cut
// down. CloudHelper inherits them, so they are read as CloudHelper::ParseJsonInt and so on.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color32.h"
#include "engine/Decimal.h"
#include "records/Skills.h"
#include "platform/Json.h"

namespace server {

class ValueReaders {
public:
    // A reader returns a value of the asked type or logs its line and throws ReadError, which the
    // queue turns into the call's failure. A missing key is never a default. A whole number out of
    // the asked type's range is a failure, never cut down.

    struct ReadError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Turns one JSON value into one element of a list.
    template <typename T>
    using JsonToThing = std::function<T(const platform::Json& value)>;

    static int ParseJsonInt(const platform::Json& object, std::string_view key);
    static int ParseInt(const platform::Json& value);
    static unsigned ParseJsonUint(const platform::Json& object, std::string_view key);
    static unsigned ParseUint(const platform::Json& value);
    static std::int64_t ParseJsonLong(const platform::Json& object, std::string_view key);
    static std::int64_t ParseJsonLong(const platform::Json& value);
    static double ParseJsonDouble(const platform::Json& object, std::string_view key);
    static double ParseDouble(const platform::Json& value);
    static bool ParseJsonBool(const platform::Json& object, std::string_view key);
    // None for null.
    static std::optional<std::string> ParseJsonString(const platform::Json& object, std::string_view key);
    // Four bytes, written as the text "r-g-b-a".
    static engine::Color32 ParseJsonColour(const platform::Json& object, std::string_view key);
    // None for null; the member name is matched without regard to case.
    static std::optional<CharacterSkill> ParseJsonSkill(const platform::Json& object, std::string_view key);
    static CharacterSkill ParseJsonSkill(std::string_view text);
    // Positive infinity for null (the key must still be there).
    static double ParseJsonPossiblyInfiniteDouble(const platform::Json& object, std::string_view key);
    // Empty for null; else each element converted in order. One bad element fails the whole list.
    template <typename T>
    static std::vector<T> ParseJsonList(const platform::Json& object, std::string_view key,
                                        const JsonToThing<T>& converter);
    // A server end time (milliseconds on the server's clock, 0 = none) as a time on the real-time
    // clock, given the server's current time from the same reply.
    static float ServerEndTimeToGameEndTime(double serverTime, double endTime);
    // A number as a 128-bit decimal of 15 significant digits (power levels travel as doubles); a
    // number beyond the decimal's range fails.
    static engine::Decimal ParseDecimal(const platform::Json& value);
    static engine::Decimal ParseJsonDecimal(const platform::Json& object, std::string_view key);

protected:
    // Logs one failed reader step; FailRead also throws it on as a ReadError.
    static void LogReadError(const std::string& logLine);
    [[noreturn]] static void FailRead(const std::string& logLine);
    static const platform::Json& ValueAt(const platform::Json& object, std::string_view key);
};

template <typename T>
std::vector<T> ValueReaders::ParseJsonList(const platform::Json& object, std::string_view key,
                                          const JsonToThing<T>& converter) {
    std::vector<T> list;
    const platform::Json* value = nullptr;
    try {
        value = &ValueAt(object, key);
    } catch (const std::exception&) {
        FailRead("ParseJsonList: Error parsing " + std::string(key));
    }
    if (value->is_null()) return list;
    if (!value->is_array()) FailRead("ParseJsonList: Error parsing " + std::string(key));
    for (const platform::Json& element : *value) {
        try {
            list.push_back(converter(element));
        } catch (const std::exception&) {
            LogReadError("ParseJsonList: Error converting object in " + std::string(key) +
                         " array. Failed JSON was: " + platform::JsonExcerpt(element));
            FailRead("ParseJsonList: Error parsing " + std::string(key));
        }
    }
    return list;
}

}  // namespace server
