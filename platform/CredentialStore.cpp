/*
 * Keeps credentials in a KeyValueFile, saving after a change, and holds one shared instance built
 * on demand from the data folder's path.
 */
#include "platform/CredentialStore.h"

#include "platform/DataFolder.h"

namespace platform {

namespace {
std::unique_ptr<CredentialStore>& SharedSlot() {
    static std::unique_ptr<CredentialStore> shared;
    return shared;
}
}  // namespace

CredentialStore& CredentialStore::Shared() {
    if (!SharedSlot()) SharedSlot() = std::make_unique<CredentialStore>(DataFolder::Path() / "credentials.json");
    return *SharedSlot();
}

// Destroys the instance, so references obtained from Shared() before this must not be used
// afterwards; call Shared() again.
void CredentialStore::ResetShared() { SharedSlot().reset(); }

CredentialStore::CredentialStore(std::filesystem::path file) : file_(std::move(file), "CredentialStore") {}

bool CredentialStore::Put(const std::string& key, const std::string& value, std::string* error) {
    file_.Set(key, value);
    return file_.Save(error);
}

bool CredentialStore::Delete(const std::string& key, std::string* error) {
    if (!file_.Has(key)) return true;
    file_.Erase(key);
    return file_.Save(error);
}

}  // namespace platform
