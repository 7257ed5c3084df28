#pragma once
// A small map of text keys to text values kept in one JSON file that only the user can read,
// replaced atomically on every save. The preferences and the credential store are built on it.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform {

class KeyValueFile {
public:
    // Loads the file when it exists. A file that cannot be read as such a map is moved aside (so
    // nothing of it is lost) and the map starts empty; the problem is logged under logName.
    KeyValueFile(std::filesystem::path file, std::string logName);

    std::optional<std::string> Get(const std::string& key) const;
    bool Has(const std::string& key) const { return values_.contains(key); }
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }
    void Erase(const std::string& key) { values_.erase(key); }
    void Clear() { values_.clear(); }

    // Writes the whole map. False, with the reason in error, when the file could not be written;
    // the old file then stays as it was.
    bool Save(std::string* error = nullptr) const;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::string logName_;
    std::map<std::string, std::string> values_;
};

}  // namespace platform
