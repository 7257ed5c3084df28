/*
 * Reads whole files up to a size limit, replaces files by way of a temporary one, moves files
 * aside and creates folders. WriteAtomically depends on its order of steps: create, set the mode,
 * write, flush, close, rename, then sync the folder. The POSIX calls report through errno, so a
 * message has to be built, or errno saved, before any clean-up call can overwrite it. The one
 * piece of shared state is the test hook, a static that WriteAtomically looks at halfway through
 * its data.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

std::function<void(const std::filesystem::path&)>& InterruptHook() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

// Callers that don't want the reason pass null, and the text is then dropped.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string Errno(std::string_view what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// One write call may take fewer bytes than it was offered, so the loop moves on by what was taken
// until nothing is left. After EINTR the same range is offered again. A size of zero succeeds
// without a call.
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
    // A target given as a bare file name has an empty parent path, which means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the rename has been done, so a folder that cannot be opened is not reported as a
    // failed write.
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
    // A file of exactly maxBytes is still accepted. The check comes before the buffer is made, so
    // the limit also bounds the memory used.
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
    // Catches a file that became shorter after its size was taken. An empty file passes with 0
    // equal to 0 and gives an empty string, which differs from no result.
    if (static_cast<std::size_t>(in.gcount()) != bytes.size()) {
        SetError(error, "cannot read all of " + path.string());
        return std::nullopt;
    }
    return bytes;
}

bool Files::WriteAtomically(const std::filesystem::path& path, std::string_view bytes,
                            std::filesystem::perms perms, std::string* error) {
    // A name of its own for each write, made exclusively: two writers (threads, or two instances
    // of the game) never write into the same temporary file, so neither can rename a mix of both.
    std::string temporaryName = path.string() + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temporaryName.data(), O_CLOEXEC);
    // mkostemp puts the real name in place of the X's inside the string, so the path can only be
    // taken from it after the call.
    const std::filesystem::path temporary = temporaryName;
    if (fd < 0) {
        SetError(error, Errno("cannot create a temporary file for", path));
        return false;
    }
    // Builds the message before unlink, which may change errno. It does not close the descriptor,
    // so each caller must have done that already.
    const auto fail = [&](std::string_view what, const std::filesystem::path& subject) {
        SetError(error, Errno(what, subject));
        ::unlink(temporary.c_str());
        return false;
    };
    // Set while the file still has its temporary name, so the target never appears with other
    // permission bits. Unlike a mode given at creation, fchmod is not narrowed by the umask.
    if (::fchmod(fd, static_cast<mode_t>(perms)) != 0) {
        ::close(fd);
        return fail("cannot set the mode of", temporary);
    }

    // The data goes out in two parts so that the hook can run between them: 5 bytes are written as
    // 2 and then 3.
    const std::size_t half = bytes.size() / 2;
    bool ok = WriteFully(fd, bytes.data(), half);
    if (ok && InterruptHook()) InterruptHook()(temporary);
    ok = ok && WriteFully(fd, bytes.data() + half, bytes.size() - half);
    if (!ok) {
        // close may overwrite errno, so the reason for the failed write is kept and put back for
        // the message.
        const int writeErrno = errno;
        ::close(fd);
        errno = writeErrno;
        return fail("cannot write", temporary);
    }
    // The data must be on disk before the rename; otherwise a power loss could leave the target's
    // name on a file with missing contents.
    if (::fsync(fd) != 0) {
        const int syncErrno = errno;
        ::close(fd);
        errno = syncErrno;
        return fail("cannot flush", temporary);
    }
    if (::close(fd) != 0) return fail("cannot close", temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot replace", path);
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
    std::error_code ec;
    // Each try starts again from the path, so the numbers don't pile up: "a.unreadable-5", then
    // "a.unreadable-5-1", then "a.unreadable-5-2". If exists reports an error it returns false,
    // which ends the loop.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = path;
        aside += ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(n);
    }
    // A name that cannot even be looked at (too long, say) fails in the rename below, with its reason.
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        SetError(error, "cannot move " + path.string() + " aside: " + ec.message());
        return std::nullopt;
    }
    return aside;
}

bool Files::EnsurePrivateFolder(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    // A folder that is already there is accepted as it is, with its permissions left alone.
    if (std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        SetError(error, "cannot create folder " + folder.string() + ": " + ec.message());
        return false;
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    return true;
}

// An empty function turns the hook off, since WriteAtomically tests it before calling.
void Files::SetInterruptForTests(std::function<void(const std::filesystem::path&)> hook) {
    InterruptHook() = std::move(hook);
}

}  // namespace platform
