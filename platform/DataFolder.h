#pragma once
// The folder where the game keeps what it stores on the device (save file, preferences,
// credentials, analytics log, the local backend's database): "$XDG_DATA_HOME/dojo", else
// "~/.local/share/dojo", unless the program was started with "--data-dir DIR".
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class DataFolder {
public:
    // The folder, made owner-only on first use (an existing one is made so). Main thread only.
    static std::filesystem::path Path();

    // Use this folder instead (the "--data-dir" argument, and tests); empty goes back to the
    // default. Relative paths are taken from the current folder.
    static void SetOverride(const std::filesystem::path& folder);

    // The default without an override, from the environment given (XDG rules: a relative
    // XDG_DATA_HOME is ignored). None when neither variable gives an absolute folder.
    static std::optional<std::filesystem::path> DefaultFrom(const char* xdgDataHome, const char* home);
};

}  // namespace platform
