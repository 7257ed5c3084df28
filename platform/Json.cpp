#include "platform/Json.h"

#include <simdjson.h>

#include <cstring>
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

// The fast reader: simdjson's document, turned into the value tree. It refuses more than the
// reference reader below (nesting deeper than it keeps, numbers out of a double's range), so
// whatever it refuses goes to the reference reader, which says what is wrong or reads it; what
// it reads, it reads as the reference reader would.
class FastReader {
public:
    std::optional<Json> Read(std::string_view text) {
        // Nothing to read (the view may not even point anywhere): the reference reader says so.
        if (text.empty() || HasNegativeWholeZero(text)) return std::nullopt;
        simdjson::dom::element root;
        if (parser_.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) return std::nullopt;
        Json out;
        Fill(out, root);
        return out;
    }

private:
    // "-0" is a signed whole number by the reading rules, and simdjson keeps no sign for a zero.
    // A text that may hold one is left to the reference reader. Outside a string a number comes
    // first or after "[", "," or ":" (blanks aside), so a "-0" anywhere else is inside a string,
    // as in a colour "0-128-0-255".
    static bool HasNegativeWholeZero(std::string_view text) {
        for (std::size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 1)) {
            const std::size_t next = at + 2;
            if (next < text.size()) {
                const char c = text[next];
                if (c == '.' || c == 'e' || c == 'E' || (c >= '0' && c <= '9')) continue;
            }
            std::size_t before = at;
            while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t' || text[before - 1] == '\n' ||
                                  text[before - 1] == '\r')) {
                --before;
            }
            if (before == 0 || text[before - 1] == '[' || text[before - 1] == ',' || text[before - 1] == ':') return true;
        }
        return false;
    }

    static void Fill(Json& out, simdjson::dom::element element) {
        using Type = simdjson::dom::element_type;
        switch (element.type()) {
            case Type::OBJECT: {
                const simdjson::dom::object object = element.get_object().value_unsafe();
                out = Json::object();
                auto& fields = out.get_ref<Json::object_t&>();
                fields.reserve(object.size());
                for (const simdjson::dom::key_value_pair field : object) {
                    // A repeated key keeps its last value, where it first came.
                    Json* slot = nullptr;
                    const std::string_view name = field.key;
                    for (auto& [key, value] : fields) {
                        if (key.size() == name.size() &&
                            (name.empty() || (key.front() == name.front() &&
                                              std::memcmp(key.data(), name.data(), name.size()) == 0))) {
                            slot = &value;
                            break;
                        }
                    }
                    if (!slot) {
                        slot = &fields.emplace_back(std::piecewise_construct, std::forward_as_tuple(field.key),
                                                    std::forward_as_tuple())
                                    .second;
                    }
                    Fill(*slot, field.value);
                }
                return;
            }
            case Type::ARRAY: {
                const simdjson::dom::array array = element.get_array().value_unsafe();
                out = Json::array();
                auto& values = out.get_ref<Json::array_t&>();
                values.reserve(array.size());
                for (const simdjson::dom::element value : array) Fill(values.emplace_back(), value);
                return;
            }
            case Type::INT64: {
                // Written without "-", a whole number is unsigned.
                const std::int64_t value = element.get_int64().value_unsafe();
                if (value < 0) {
                    out = value;
                } else {
                    out = static_cast<std::uint64_t>(value);
                }
                return;
            }
            case Type::UINT64: out = element.get_uint64().value_unsafe(); return;
            case Type::DOUBLE: out = element.get_double().value_unsafe(); return;
            case Type::STRING: out = Json::string_t(element.get_string().value_unsafe()); return;
            case Type::BOOL: out = element.get_bool().value_unsafe(); return;
            case Type::NULL_VALUE: out = nullptr; return;
        }
    }

    simdjson::dom::parser parser_;
};

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    // One reader a thread: the game's and the local backend's read replies at the same time.
    thread_local FastReader fast;
    if (std::optional<Json> read = fast.Read(text)) return read;
    return ParseJsonByReference(text, error);
}

std::optional<Json> ParseJsonByReference(std::string_view text, std::string* error) {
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
