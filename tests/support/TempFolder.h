#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the test. Optionally made the game's data folder for the test's lifetime.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/CredentialStore.h"
#include "platform/DataFolder.h"
#include "platform/DeviceId.h"
#include "platform/Preferences.h"

namespace testsupport {

class TempFolder {
public:
    explicit TempFolder(bool asDataFolder = false) : asDataFolder_(asDataFolder) {
        std::string pattern = (std::filesystem::temp_directory_path() / "dojo-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
        path_ = pattern;
        if (asDataFolder_) {
            platform::DataFolder::SetOverride(path_);
            ForgetStores();
        }
    }
    ~TempFolder() {
        if (asDataFolder_) {
            platform::DataFolder::SetOverride({});
            ForgetStores();
        }
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    static void ForgetStores() {
        platform::Preferences::ResetShared();
        platform::CredentialStore::ResetShared();
        platform::DeviceId::ResetForTests();
    }

    std::filesystem::path path_;
    bool asDataFolder_;
};

}  // namespace testsupport
