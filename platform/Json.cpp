#include "platform/Json.h"

#include <vector>

namespace platform {
namespace {

// Builds the value tree from parser events. It exists for one check the library's own builder
// does not make: a number written as a whole number that came out as a double overflowed its
// 64-bit type, and is refused.
class StrictBuilder : public nlohmann::json_sax<Json> {
public:
    explicit StrictBuilder(Json& root) : root_(root) {}

    bool null() override { return Put(Json(nullptr)); }
    bool boolean(bool value) override { return Put(Json(value)); }
    bool number_integer(number_integer_t value) override { return Put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Put(Json(value)); }
    bool number_float(number_float_t value, const string_t& text) override {
        if (text.find_first_of(".eE") == string_t::npos) {
            error_ = "the whole number " + text + " does not fit in 64 bits";
            return false;
        }
        return Put(Json(value));
    }
    bool string(string_t& value) override { return Put(Json(std::move(value))); }
    bool binary(binary_t&) override {
        error_ = "binary values are not JSON text";
        return false;
    }
    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool key(string_t& value) override {
        key_ = std::move(value);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        error_ = ex.what();
        return false;
    }

    const std::string& error() const { return error_; }

private:
    // Places a value in the container being built (or as the root) and returns where it went.
    Json* Place(Json&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& slot = parent[key_];  // a repeated key keeps its last value
        slot = std::move(value);
        return &slot;
    }
    bool Put(Json&& value) {
        Place(std::move(value));
        return true;
    }
    bool Open(Json&& container) {
        stack_.push_back(Place(std::move(container)));
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Json*> stack_;
    std::string key_;
    std::string error_;
};

// Appends the excerpt of value; stops early once out is past maxChars.
void AppendExcerpt(const Json& value, std::size_t depthLeft, std::size_t maxChars, std::string& out) {
    if (out.size() > maxChars) return;
    if (!value.is_array() && !value.is_object()) {
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    const bool isObject = value.is_object();
    if (value.empty()) {
        out += isObject ? "{}" : "[]";
        return;
    }
    if (depthLeft == 0) {
        out += isObject ? "{...}" : "[...]";
        return;
    }
    out += isObject ? '{' : '[';
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (out.size() > maxChars) return;
        if (it != value.begin()) out += ',';
        if (isObject) {
            out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ':';
        }
        AppendExcerpt(it.value(), depthLeft - 1, maxChars, out);
    }
    out += isObject ? '}' : ']';
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    Json root;
    StrictBuilder builder(root);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    if (!ok) {
        if (error) *error = builder.error().empty() ? "not valid JSON" : builder.error();
        return std::nullopt;
    }
    return root;
}

std::string JsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string JsonExcerpt(const Json& value, std::size_t maxDepth, std::size_t maxChars) {
    std::string out;
    AppendExcerpt(value, maxDepth, maxChars, out);
    if (out.size() > maxChars) {
        // Cut at a character boundary, so the line stays valid UTF-8.
        std::size_t cut = maxChars;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
        out += "...";
    }
    return out;
}

}  // namespace platform
