/*
 * Keeps one lazily built store in a function-local static, so the data folder is looked up on
 * first use and again after a reset.
 */
#include "platform/Preferences.h"

#include "platform/DataFolder.h"

namespace platform {

namespace {
std::unique_ptr<Preferences>& SharedSlot() {
    static std::unique_ptr<Preferences> shared;
    return shared;
}
}  // namespace

Preferences& Preferences::Shared() {
    if (!SharedSlot()) SharedSlot() = std::make_unique<Preferences>(DataFolder::Path() / "preferences.json");
    return *SharedSlot();
}

// References obtained earlier from Shared() dangle after this.
void Preferences::ResetShared() { SharedSlot().reset(); }

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file), "Preferences") {}

}  // namespace platform
