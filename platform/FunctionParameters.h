#pragma once
// Typed readers of the parameter object a server function is called with. Each reader checks the
// value's type and range, and a missing or bad value is a BadRequest that names the function and
// the parameter: the call then fails with a script error the client sees. Numbers are read as the
// wire types them (an integer written "1.0" is not a whole number).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"

namespace platform {

class FunctionParameters {
public:
    // A request the function refuses: the call fails with a script error carrying this message.
    struct BadRequest : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Reads the object (none: the call came without a parameter object, and every read fails).
    // The object must outlive the reader.
    FunctionParameters(std::string functionName, const Json* object, std::string keyPrefix = {});

    const std::string& functionName() const { return functionName_; }

    // A whole number within [min, max].
    std::int64_t IntParameter(std::string_view key, std::int64_t min, std::int64_t max) const;
    // Any finite number (whole or not) within [min, max].
    double NumberParameter(std::string_view key, double min, double max) const;
    bool BoolParameter(std::string_view key) const;
    // A text of well-formed UTF-8 with at most maxCharacters characters.
    std::string TextParameter(std::string_view key, std::size_t maxCharacters) const;
    // An array of at most maxCount ids: whole numbers from 0 to the largest signed 64-bit one.
    std::vector<std::int64_t> IdArrayParameter(std::string_view key, std::size_t maxCount) const;
    // A nested object, read with the same readers; its keys are named "key.inner" in messages.
    FunctionParameters ObjectParameter(std::string_view key) const;
    // Whether the parameter is there and null (for a value that may be an object or null).
    bool IsNullParameter(std::string_view key) const;

private:
    const Json& Parameter(std::string_view key) const;
    [[noreturn]] void Bad(std::string_view key, const std::string& what) const;

    std::string functionName_;
    const Json* object_;
    std::string keyPrefix_;
};

}  // namespace platform
