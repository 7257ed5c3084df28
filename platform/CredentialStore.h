#pragma once
// Protected storage for credentials the game must keep for a while (a legacy e-mail password
// until it has been used once): "credentials.json" in the data folder, a file only the user can
// read, in a folder only the user can enter. Every change is written at once.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/KeyValueFile.h"

namespace platform {

class CredentialStore {
public:
    // The store of the data folder, loaded on first use. Main thread only.
    static CredentialStore& Shared();
    // Forgets the shared store, so the next Shared() loads it again (after the data folder changed).
    static void ResetShared();

    explicit CredentialStore(std::filesystem::path file);

    std::optional<std::string> Get(const std::string& key) const { return file_.Get(key); }
    // Stores or deletes at once. False, with the reason in error, when the file could not be
    // written; the value in memory is changed all the same, so it is used for the rest of the run.
    bool Put(const std::string& key, const std::string& value, std::string* error = nullptr);
    bool Delete(const std::string& key, std::string* error = nullptr);

private:
    KeyValueFile file_;
};

}  // namespace platform
