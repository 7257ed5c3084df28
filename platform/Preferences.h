#pragma once
// The key-value preferences store: texts under text keys, kept in "preferences.json" in the data
// folder. Changes stay in memory until Save, which replaces the file in one step.
#include <memory>
#include <optional>
#include <string>

#include "platform/KeyValueFile.h"

namespace platform {

class Preferences {
public:
    // The store of the data folder, loaded on first use. Main thread only.
    static Preferences& Shared();
    // Forgets the shared store, so the next Shared() loads it again (after the data folder changed).
    static void ResetShared();

    explicit Preferences(std::filesystem::path file);

    bool HasKey(const std::string& key) const { return file_.Has(key); }
    std::optional<std::string> GetString(const std::string& key) const { return file_.Get(key); }
    void SetString(const std::string& key, const std::string& value) { file_.Set(key, value); }
    void DeleteKey(const std::string& key) { file_.Erase(key); }
    void DeleteAll() { file_.Clear(); }

    // Writes every change to the file. False, with the reason in error, when that failed.
    bool Save(std::string* error = nullptr) const { return file_.Save(error); }

private:
    KeyValueFile file_;
};

}  // namespace platform
