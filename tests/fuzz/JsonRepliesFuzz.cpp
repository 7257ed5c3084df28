// The JSON parser and every reader of server replies: any text either parses or says why, as the
// reference reader does; a parsed value is the reference reader's and writes and parses back as itself; every reader on every value either returns or
// fails with ReadError, and logs only short lines however big or deep the value is.
#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/Json.h"
#include "server/CloudHelper.h"
#include "server/ZoneRecords.h"
#include "kit/SaveFile.h"
#include "tests/fuzz/FuzzTargets.h"
#include "tests/support/SameJson.h"

namespace fuzz {
namespace {

using platform::Json;

// The most containers and keys whose readers are tried, so one input stays quick.
constexpr std::size_t MAX_NODES = 64;
constexpr std::size_t MAX_KEYS_PER_OBJECT = 8;
// Deeper values are not written back in full here: the writer recurses.
constexpr std::size_t MAX_ROUND_TRIP_DEPTH = 64;
// A log line holds a fixed text, the key asked for and at most an excerpt of the value.
constexpr std::size_t MAX_LINE_BYTES_BESIDES_KEY = 512;

std::size_t DepthOf(const Json& root) {
    std::size_t deepest = 0;
    std::vector<std::pair<const Json*, std::size_t>> stack{{&root, 1}};
    while (!stack.empty()) {
        const auto [value, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        if (value->is_structured()) {
            for (const Json& child : *value) stack.push_back({&child, depth + 1});
        }
    }
    return deepest;
}

// Runs one reader; it may return or throw ReadError, and what it logs stays short.
void TryReader(const char* reader, std::size_t keyBytes, const std::function<void()>& read) {
    engine::LogCapture log;
    try {
        read();
    } catch (const CloudHelper::ReadError&) {
    } catch (const std::exception& e) {
        Fail(std::string(reader) + " threw something other than ReadError: " + e.what());
    }
    for (const engine::LogLine& line : log.Lines()) {
        Expect(line.text.size() <= MAX_LINE_BYTES_BESIDES_KEY + keyBytes,
               std::string(reader) + " logged a line of " + std::to_string(line.text.size()) + " bytes");
    }
}

void TryValueReaders(const Json& value) {
    TryReader("ParseInt", 0, [&] { CloudHelper::ParseInt(value); });
    TryReader("ParseUint", 0, [&] { CloudHelper::ParseUint(value); });
    TryReader("ParseJsonLong", 0, [&] { CloudHelper::ParseJsonLong(value); });
    TryReader("ParseDouble", 0, [&] { CloudHelper::ParseDouble(value); });
    TryReader("ParseDecimal", 0, [&] { CloudHelper::ParseDecimal(value); });
    if (value.is_string()) {
        TryReader("ParseJsonSkill", 0, [&] { CloudHelper::ParseJsonSkill(value.get<std::string>()); });
    }
    TryReader("JsonToZone", 0, [&] { CloudHelper::JsonToZone(value); });
}

void TryKeyReaders(const Json& object, const std::string& key) {
    const std::size_t n = key.size();
    TryReader("ParseJsonInt", n, [&] { CloudHelper::ParseJsonInt(object, key); });
    TryReader("ParseJsonUint", n, [&] { CloudHelper::ParseJsonUint(object, key); });
    TryReader("ParseJsonLong", n, [&] { CloudHelper::ParseJsonLong(object, key); });
    TryReader("ParseJsonDouble", n, [&] { CloudHelper::ParseJsonDouble(object, key); });
    TryReader("ParseJsonBool", n, [&] { CloudHelper::ParseJsonBool(object, key); });
    TryReader("ParseJsonString", n, [&] { CloudHelper::ParseJsonString(object, key); });
    TryReader("ParseJsonColour", n, [&] { CloudHelper::ParseJsonColour(object, key); });
    TryReader("ParseJsonSkill", n, [&] { CloudHelper::ParseJsonSkill(object, key); });
    TryReader("ParseJsonPossiblyInfiniteDouble", n,
              [&] { CloudHelper::ParseJsonPossiblyInfiniteDouble(object, key); });
    TryReader("ParseJsonDecimal", n, [&] { CloudHelper::ParseJsonDecimal(object, key); });
    TryReader("ParseJsonList", n, [&] { CloudHelper::ParseJsonList<int>(object, key, CloudHelper::ParseInt); });
    TryReader("ParseJsonList", n, [&] {
        CloudHelper::ParseJsonList<CloudHelper::Zone>(object, key, CloudHelper::JsonToZone);
    });
}

void CheckSaveDataCopy(std::string_view text) {
    std::string error;
    const auto record = CloudHelper::JsonToSaveData(text, &error);
    if (!record) {
        Expect(!error.empty(), "an unreadable server copy says why");
        return;
    }
    const std::string written = platform::JsonText(CloudHelper::SaveDataToJson(*record));
    const auto back = CloudHelper::JsonToSaveData(written, &error);
    Expect(back.has_value(), "a written server copy reads back: " + error);
    if (back) Expect(SaveFile::WriteRecord(*back) == SaveFile::WriteRecord(*record), "the server copy round trip");
}

}  // namespace

int JsonReplies(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    const std::string_view text = Text(data, size);
    CheckSaveDataCopy(text);

    std::string error;
    const std::optional<Json> json = platform::ParseJson(text, &error);
    // The fast reader reads as the reference reader, or leaves the text to it.
    std::string referenceError;
    const std::optional<Json> reference = platform::ParseJsonByReference(text, &referenceError);
    Expect(json.has_value() == reference.has_value(), "both readers read the text, or neither: " + referenceError);
    if (json && reference) Expect(testsupport::SameJson(*json, *reference), "both readers read the same value");
    if (!json) {
        Expect(!error.empty(), "text that does not parse says why");
        Expect(error == referenceError, "a refused text says what the reference reader says");
        return 0;
    }
    Expect(platform::JsonExcerpt(*json).size() <= 256 + 3, "an excerpt is short");
    if (DepthOf(*json) <= MAX_ROUND_TRIP_DEPTH) {
        const auto back = platform::ParseJson(platform::JsonText(*json), &error);
        Expect(back.has_value(), "written JSON parses: " + error);
        if (back) Expect(*back == *json, "written JSON parses as the same value");
    }

    // The readers on the reply and on the first containers inside it, breadth first.
    std::vector<const Json*> queue{&*json};
    for (std::size_t next = 0; next < queue.size() && next < MAX_NODES; ++next) {
        const Json& value = *queue[next];
        TryValueReaders(value);
        TryKeyReaders(value, "id");  // present or not, and on any kind of value
        if (value.is_object()) {
            std::size_t keys = 0;
            for (auto it = value.begin(); it != value.end() && keys < MAX_KEYS_PER_OBJECT; ++it, ++keys) {
                TryKeyReaders(value, it.key());
            }
        }
        if (value.is_structured()) {
            for (const Json& child : value) {
                if (queue.size() >= MAX_NODES) break;
                if (child.is_structured()) queue.push_back(&child);
            }
        }
    }
    return 0;
}

}  // namespace fuzz
