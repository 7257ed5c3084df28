#pragma once
// The fuzz targets: one function per reader of outside data. Each takes one input, runs it through
// the reader and checks what must hold for any input; a broken rule goes to Fail. libFuzzer calls
// them from its own entry point (libfuzzer/Entry.cpp); the seed replay test calls them on every
// committed seed under seeds/<name>/.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

using Target = int (*)(const std::uint8_t* data, std::size_t size);

int SaveRecord(const std::uint8_t* data, std::size_t size);
int JsonReplies(const std::uint8_t* data, std::size_t size);
int Lang(const std::uint8_t* data, std::size_t size);
int KeyValueStores(const std::uint8_t* data, std::size_t size);
int RichText(const std::uint8_t* data, std::size_t size);
int Script(const std::uint8_t* data, std::size_t size);
int CommandLine(const std::uint8_t* data, std::size_t size);
int LocalRequests(const std::uint8_t* data, std::size_t size);
int StoreJsonColumns(const std::uint8_t* data, std::size_t size);
int StoreFile(const std::uint8_t* data, std::size_t size);
int DeviceId(const std::uint8_t* data, std::size_t size);
int ChatRoom(const std::uint8_t* data, std::size_t size);
int ChatClient(const std::uint8_t* data, std::size_t size);
int HttpsAnswers(const std::uint8_t* data, std::size_t size);
int PendingDeletion(const std::uint8_t* data, std::size_t size);

struct NamedTarget {
    std::string_view name;  // also the seed folder's name
    Target run;
};

inline constexpr NamedTarget TARGETS[] = {
    {"save_record", SaveRecord},         {"json_replies", JsonReplies}, {"lang", Lang},
    {"key_value_stores", KeyValueStores}, {"rich_text", RichText},     {"script", Script},
    {"command_line", CommandLine},       {"local_requests", LocalRequests}, {"store_json_columns", StoreJsonColumns},
    {"store_file", StoreFile},           {"device_id", DeviceId},       {"chat_room", ChatRoom},
    {"chat_client", ChatClient},         {"https_answers", HttpsAnswers}, {"pending_deletion", PendingDeletion},
};

// What a broken rule does: under libFuzzer it prints the rule and aborts (a crash with the input
// saved); the seed replay test makes it a test failure instead.
using FailureHandler = void (*)(const std::string& rule);
void SetFailureHandler(FailureHandler handler);
void Fail(const std::string& rule);

inline void Expect(bool holds, std::string_view rule) {
    if (!holds) Fail(std::string(rule));
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
