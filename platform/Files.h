#pragma once
// Whole-file reads and writes for the few files the game keeps on the device.
//
// A write goes to a temporary file of its own beside the target (a fresh name, made exclusively),
// is flushed to disk and then renamed over the target, so a crash or a full disk at any moment
// leaves either the old file or the new one, never a mix, and writers at the same time (threads or
// processes) each replace the file whole. Nothing here throws; failures come back as a message.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Files {
public:
    // Reads the whole file. None when it cannot be read or is larger than maxBytes; error says why.
    static std::optional<std::string> ReadAll(const std::filesystem::path& path, std::size_t maxBytes,
                                              std::string* error = nullptr);

    // Replaces the file with the bytes in one step. The new file gets the permission bits given
    // (owner read and write only by default). False, with the reason in error, when it failed; the
    // old file is then untouched.
    static bool WriteAtomically(const std::filesystem::path& path, std::string_view bytes,
                                std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write,
                                std::string* error = nullptr);

    // Moves an unreadable file out of the way under a new name beside it (path + ".unreadable-" +
    // a time stamp), so that nothing of it is lost. The new path, or none when it could not be moved.
    static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                                          std::string* error = nullptr);

    // Makes the folder (and its parents) with owner-only access when it does not exist.
    static bool EnsurePrivateFolder(const std::filesystem::path& folder, std::string* error = nullptr);

    // Tests only: called during a write, after half of the bytes have gone into the temporary
    // file and before it replaces the target; a test kills the process there to show that the
    // old file survives. Empty by default.
    static void SetInterruptForTests(std::function<void(const std::filesystem::path& temporary)> hook);
};

}  // namespace platform
