#include "platform/Json.h"

#include <simdjson.h>

#include <array>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define DOJO_JSON_POISON(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define DOJO_JSON_UNPOISON(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define DOJO_JSON_POISON(block, bytes) ((void)(block), (void)(bytes))
#define DOJO_JSON_UNPOISON(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace platform {
namespace {

// A thread's freed JSON blocks, one list per size (16-byte steps). Plain data, so it needs no
// start-up on each use; the thread's BlockCacheOwner empties it when the thread ends.
constexpr std::size_t BLOCK_STEP = 16;
constexpr std::size_t BLOCK_SIZES = JSON_CACHE_LARGEST_BLOCK / BLOCK_STEP;

struct FreeBlock {
    FreeBlock* next;
};

struct BlockCache {
    std::array<FreeBlock*, BLOCK_SIZES> lists;
    std::size_t keptBytes;
    bool open;    // the owner is in place and the thread has not ended
    bool closed;  // the thread is ending: blocks go straight back to the heap
};
thread_local constinit BlockCache blockCache{};

struct BlockCacheOwner {
    ~BlockCacheOwner() {
        blockCache.closed = true;
        for (std::size_t list = 0; list < BLOCK_SIZES; ++list) {
            FreeBlock*& head = blockCache.lists[list];
            while (head) {
                FreeBlock* block = head;
                DOJO_JSON_UNPOISON(block, (list + 1) * BLOCK_STEP);
                head = block->next;
                ::operator delete(block);
            }
        }
        blockCache.keptBytes = 0;
    }
};
thread_local BlockCacheOwner blockCacheOwner;

// The list for a block of bytes, or BLOCK_SIZES when such blocks are not kept.
std::size_t BlockList(std::size_t bytes) {
    return bytes == 0 || bytes > JSON_CACHE_LARGEST_BLOCK ? BLOCK_SIZES : (bytes - 1) / BLOCK_STEP;
}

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
        std::optional<Json> out(std::in_place);
        keyHashes_.clear();
        Fill(*out, root);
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

    // A key's hash, to find a repeated key without comparing texts: from its length and its first
    // and last eight bytes, so it costs the same for any key.
    static std::uint64_t KeyHash(std::string_view key) {
        const std::size_t size = key.size();
        const char* bytes = key.data();
        std::uint64_t head = 0, tail = 0;
        if (size >= 8) {
            std::memcpy(&head, bytes, 8);
            std::memcpy(&tail, bytes + size - 8, 8);
        } else if (size >= 4) {
            std::uint32_t first = 0, last = 0;
            std::memcpy(&first, bytes, 4);
            std::memcpy(&last, bytes + size - 4, 4);
            head = first;
            tail = last;
        } else if (size > 0) {
            head = static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[size / 2]) << 8) |
                   (static_cast<unsigned char>(bytes[size - 1]) << 16);
        }
        const std::uint64_t hash = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ size;
        return hash ^ (hash >> 29);
    }

    static bool IsContainer(simdjson::dom::element_type type) {
        return type == simdjson::dom::element_type::OBJECT || type == simdjson::dom::element_type::ARRAY;
    }

    // A value that is neither object nor array.
    static Json Scalar(simdjson::dom::element element) {
        using Type = simdjson::dom::element_type;
        switch (element.type()) {
            case Type::INT64: {
                // Written without "-", a whole number is unsigned.
                const std::int64_t value = element.get_int64().value_unsafe();
                return value < 0 ? Json(value) : Json(static_cast<std::uint64_t>(value));
            }
            case Type::UINT64: return Json(element.get_uint64().value_unsafe());
            case Type::DOUBLE: return Json(element.get_double().value_unsafe());
            case Type::STRING: return Json(element.get_string().value_unsafe());
            case Type::BOOL: return Json(element.get_bool().value_unsafe());
            default: return Json(nullptr);
        }
    }

    // Builds the value of element in out, which is null.
    void Fill(Json& out, simdjson::dom::element element) {
        using Type = simdjson::dom::element_type;
        const Type type = element.type();
        if (type == Type::ARRAY) {
            const simdjson::dom::array array = element.get_array().value_unsafe();
            out = Json::array_t();
            auto& values = *out.get_ptr<Json::array_t*>();
            values.reserve(array.size());
            for (const simdjson::dom::element value : array) {
                if (IsContainer(value.type())) {
                    Fill(values.emplace_back(), value);
                } else {
                    values.push_back(Scalar(value));
                }
            }
        } else if (type == Type::OBJECT) {
            const simdjson::dom::object object = element.get_object().value_unsafe();
            out = Json::object_t();
            auto& fields = *out.get_ptr<Json::object_t*>();
            fields.reserve(object.size());
            // The hashes of this object's keys so far, in the order of fields, on top of those of the
            // objects it is inside.
            // Seen has a bit set for each hash's top six bits: a key whose bit is not set is new.
            const std::size_t first = keyHashes_.size();
            std::uint64_t seen = 0;
            for (const simdjson::dom::key_value_pair field : object) {
                const std::string_view name = field.key;
                const std::uint64_t hash = KeyHash(name);
                const std::uint64_t bit = std::uint64_t{1} << (hash >> 58);
                // A repeated key keeps its last value, where it first came.
                Json* slot = nullptr;
                for (std::size_t at = (seen & bit) ? first : keyHashes_.size(); at < keyHashes_.size(); ++at) {
                    if (keyHashes_[at] == hash && (fields.begin() + static_cast<std::ptrdiff_t>(at - first))->first == name) {
                        slot = &(fields.begin() + static_cast<std::ptrdiff_t>(at - first))->second;
                        break;
                    }
                }
                const bool container = IsContainer(field.value.type());
                if (slot) {
                    *slot = nullptr;
                    if (container) {
                        Fill(*slot, field.value);
                    } else {
                        *slot = Scalar(field.value);
                    }
                    continue;
                }
                keyHashes_.push_back(hash);
                seen |= bit;
                if (container) {
                    Fill(fields.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple())
                             .second,
                         field.value);
                } else {
                    fields.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                                        std::forward_as_tuple(Scalar(field.value)));
                }
            }
            keyHashes_.resize(first);
        } else {
            out = Scalar(element);
        }
    }

    std::vector<std::uint64_t> keyHashes_;
    simdjson::dom::parser parser_;
};

}  // namespace

namespace detail {

void* TakeJsonBlock(std::size_t bytes) {
    const std::size_t list = BlockList(bytes);
    if (list == BLOCK_SIZES) return ::operator new(bytes);
    if (FreeBlock* block = blockCache.lists[list]) {
        const std::size_t size = (list + 1) * BLOCK_STEP;
        DOJO_JSON_UNPOISON(block, size);
        blockCache.lists[list] = block->next;
        blockCache.keptBytes -= size;
        return block;
    }
    return ::operator new((list + 1) * BLOCK_STEP);
}

void GiveJsonBlock(void* block, std::size_t bytes) noexcept {
    const std::size_t list = BlockList(bytes);
    const std::size_t size = (list + 1) * BLOCK_STEP;
    if (list == BLOCK_SIZES || blockCache.closed || blockCache.keptBytes + size > JSON_CACHE_BYTES) {
        ::operator delete(block);
        return;
    }
    if (!blockCache.open) {
        // The owner is made on the thread's first kept block, so it empties the cache at the end.
        static_cast<void>(&blockCacheOwner);
        blockCache.open = true;
    }
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = blockCache.lists[list];
    blockCache.lists[list] = freed;
    blockCache.keptBytes += size;
    DOJO_JSON_POISON(freed, size);
}

}  // namespace detail

namespace {

// How many containers the calling thread is inside while freeing them in place.
thread_local constinit std::size_t jsonFreeDepth = 0;

// Moves the values of a container onto stack and leaves it empty.
template <typename Container>
void MoveValuesOnto(Container& container, std::vector<Json>& stack) {
    for (auto& child : container) {
        if constexpr (std::is_same_v<Container, Json::array_t>) {
            stack.push_back(std::move(child));
        } else {
            stack.push_back(std::move(child.second));
        }
    }
    container.clear();
}

// Frees a container and, by the destructors of its values, everything in it.
template <typename Container>
void FreeContainer(Container* container) noexcept {
    if (jsonFreeDepth >= detail::JSON_FREE_DEPTH && !container->empty()) {
        // Too deep to go on in place: the values move onto a list and are emptied there one by one,
        // so each is freed with nothing under it.
        std::vector<Json> stack;
        MoveValuesOnto(*container, stack);
        while (!stack.empty()) {
            Json current(std::move(stack.back()));
            stack.pop_back();
            if (Json::array_t* array = current.get_ptr<Json::array_t*>()) {
                MoveValuesOnto(*array, stack);
            } else if (Json::object_t* object = current.get_ptr<Json::object_t*>()) {
                MoveValuesOnto(*object, stack);
            }
        }
    }
    ++jsonFreeDepth;
    JsonAllocator<Container> alloc;
    std::allocator_traits<JsonAllocator<Container>>::destroy(alloc, container);
    std::allocator_traits<JsonAllocator<Container>>::deallocate(alloc, container, 1);
    --jsonFreeDepth;
}

template <typename Cell>
void FreeCell(Cell* cell) noexcept {
    JsonAllocator<Cell> alloc;
    std::allocator_traits<JsonAllocator<Cell>>::destroy(alloc, cell);
    std::allocator_traits<JsonAllocator<Cell>>::deallocate(alloc, cell, 1);
}

}  // namespace

namespace detail {

void FreeJsonObject(Json::object_t* object) noexcept { FreeContainer(object); }
void FreeJsonArray(Json::array_t* array) noexcept { FreeContainer(array); }
void FreeJsonText(Json::string_t* text) noexcept { FreeCell(text); }
void FreeJsonBinary(Json::binary_t* binary) noexcept { FreeCell(binary); }

}  // namespace detail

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
