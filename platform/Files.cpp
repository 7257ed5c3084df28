#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

std::function<void(const std::filesystem::path&)>& InterruptHook() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string Errno(std::string_view what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool WriteFully(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The rename is only durable once the folder entry itself is on disk.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::optional<std::string> Files::ReadAll(const std::filesystem::path& path, std::size_t maxBytes,
                                          std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        SetError(error, "cannot read " + path.string() + ": " + ec.message());
        return std::nullopt;
    }
    if (size > maxBytes) {
        SetError(error, path.string() + " is " + std::to_string(size) + " bytes, more than the " +
                            std::to_string(maxBytes) + " allowed");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot open " + path.string());
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::size_t>(in.gcount()) != bytes.size()) {
        SetError(error, "cannot read all of " + path.string());
        return std::nullopt;
    }
    return bytes;
}

bool Files::WriteAtomically(const std::filesystem::path& path, std::string_view bytes,
                            std::filesystem::perms perms, std::string* error) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          static_cast<mode_t>(perms));
    if (fd < 0) {
        SetError(error, Errno("cannot create", temporary));
        return false;
    }
    // An old temporary file keeps its mode through O_TRUNC, so set it again.
    ::fchmod(fd, static_cast<mode_t>(perms));

    const std::size_t half = bytes.size() / 2;
    bool ok = WriteFully(fd, bytes.data(), half);
    if (ok && InterruptHook()) InterruptHook()(temporary);
    ok = ok && WriteFully(fd, bytes.data() + half, bytes.size() - half);
    if (!ok) {
        SetError(error, Errno("cannot write", temporary));
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::fsync(fd) != 0) {
        SetError(error, Errno("cannot flush", temporary));
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        SetError(error, Errno("cannot close", temporary));
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        SetError(error, Errno("cannot replace", path));
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(path.parent_path());
    return true;
}

std::optional<std::filesystem::path> Files::MoveAside(const std::filesystem::path& path, std::string* error) {
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::filesystem::path aside = path;
    aside += ".unreadable-" + std::to_string(stamp);
    // Never replace an earlier copy that was set aside in the same millisecond.
    for (int n = 1; std::filesystem::exists(aside); ++n) {
        aside = path;
        aside += ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        SetError(error, "cannot move " + path.string() + " aside: " + ec.message());
        return std::nullopt;
    }
    return aside;
}

bool Files::EnsurePrivateFolder(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        SetError(error, "cannot create folder " + folder.string() + ": " + ec.message());
        return false;
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    return true;
}

void Files::SetInterruptForTests(std::function<void(const std::filesystem::path&)> hook) {
    InterruptHook() = std::move(hook);
}

}  // namespace platform
