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
    // The file in the folder whose lock marks the folder as taken by a running game.
    static constexpr const char* LOCK_FILE_NAME = "dojo.lock";

    // An exclusive hold on the data folder, kept until this is destroyed (or the process ends).
    // Two games on one folder would overwrite each other's saves and accounts.
    class Lock {
    public:
        Lock(Lock&& other) noexcept;
        Lock& operator=(Lock&&) = delete;
        Lock(const Lock&) = delete;
        ~Lock();

    private:
        friend class DataFolder;
        explicit Lock(int fd) : fd_(fd) {}
        int fd_ = -1;
    };

    // Makes the folder (owner-only) and takes its lock. Call at start, before anything reads or
    // writes the folder. None, with a one-line reason in error, when the folder cannot be found
    // out, made or used (it must take new files, not only let its files be written), or another
    // process holds it; the folder is then left as it was. Once it is held, the temporaries a
    // game killed mid-write left behind are removed.
    static std::optional<Lock> TakeLock(std::string* error = nullptr);

    // The folder, made owner-only on first use (an existing one is made so). Main thread only.
    // A folder that cannot be found out (a relative one when the current folder is gone) is
    // logged and returned as given: what is kept there then fails with its own message.
    static std::filesystem::path Path();

    // Use this folder instead (the "--data-dir" argument, and tests); empty goes back to the
    // default. Relative paths are taken from the current folder.
    static void SetOverride(const std::filesystem::path& folder);

    // The default without an override, from the environment given (XDG rules: a relative
    // XDG_DATA_HOME is ignored). None when neither variable gives an absolute folder.
    static std::optional<std::filesystem::path> DefaultFrom(const char* xdgDataHome, const char* home);
};

}  // namespace platform
