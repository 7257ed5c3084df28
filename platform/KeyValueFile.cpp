/*
 * Loads a map of texts from a JSON file once, at construction, and from then on answers lookups
 * from memory. Changes to the map reach the disk only when Save writes all of it out again, so a
 * change without a Save is lost with the object. Loading accepts the whole file or none of it.
 */
#include "platform/KeyValueFile.h"

#include <sys/stat.h>

#include "engine/Log.h"
#include "platform/Files.h"
#include "platform/Json.h"

namespace platform {

namespace {
constexpr std::size_t MAX_FILE_BYTES = 1024 * 1024;
}

KeyValueFile::KeyValueFile(std::filesystem::path file, std::string logName)
    : file_(std::move(file)), logName_(std::move(logName)) {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;

    // Whatever was stored before must not stay readable by others.
    struct stat info{};
    // Any permission bit for group or others triggers the tightening: mode 0644 masked with 0077
    // leaves 0044, so the file becomes 0600.
    if (::stat(file_.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO))) {
        engine::Log::Warning(logName_ + ": " + file_.string() + " was readable by others; now only by its owner");
        ::chmod(file_.c_str(), S_IRUSR | S_IWUSR);
    }

    std::string why;
    std::optional<Json> json;
    if (const auto text = Files::ReadAll(file_, MAX_FILE_BYTES, &why)) {
        // The parser's message quotes the text around the fault, which may be a stored secret.
        json = ParseJson(*text);
        if (!json) why = "not valid JSON";
    }
    // When reading or parsing failed, json is empty and why already holds the reason; the else
    // branch below adds one only for valid JSON of another kind, such as a list.
    bool ok = json && json->is_object();
    if (ok) {
        for (const auto& [key, value] : json->items()) {
            if (!value.is_string()) {
                ok = false;
                why = "value of " + key + " is not a text";
                break;
            }
            values_[key] = value.get<std::string>();
        }
    } else if (json) {
        why = "not a JSON object";
    }
    if (ok) return;

    // Entries before the bad one are already in the map: {"a":"x","b":1} stores a, then stops at
    // b.
    values_.clear();
    std::string moveError;
    const auto aside = Files::MoveAside(file_, &moveError);
    engine::Log::Error(logName_ + ": unreadable " + file_.string() + " (" + why + "); " +
                       (aside ? "moved to " + aside->string() : "left in place: " + moveError) +
                       ", starting empty");
}

std::optional<std::string> KeyValueFile::Get(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool KeyValueFile::Save(std::string* error) const {
    if (!Files::EnsurePrivateFolder(file_.parent_path(), error)) return false;
    Json json = Json::object();
    // An empty map is still written, as an empty object, which loads again without an error.
    for (const auto& [key, value] : values_) json[key] = value;
    return Files::WriteAtomically(file_, JsonText(json), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write,
                                  error);
}

}  // namespace platform
