#include "platform/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "platform/Files.h"

namespace platform {

namespace {

std::filesystem::path& Override() {
    static std::filesystem::path folder;
    return folder;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// A relative folder taken from the current one. Fails (never throws) when the current folder is
// gone, as when it was deleted under the running program.
std::optional<std::filesystem::path> MakeAbsolute(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (ec || !absolute.is_absolute()) {
        SetError(error, "cannot find the data folder " + folder.string() + " from the current folder: " +
                            (ec ? ec.message() : std::string("no current folder")));
        return std::nullopt;
    }
    return absolute;
}

std::optional<std::filesystem::path> Resolve(std::string* error) {
    if (!Override().empty()) return MakeAbsolute(Override(), error);
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // Services started without a login environment still have a passwd entry.
        if (const passwd* entry = ::getpwuid(::getuid())) home = entry->pw_dir;
    }
    if (auto folder = DataFolder::DefaultFrom(std::getenv("XDG_DATA_HOME"), home)) return *folder;
    engine::Log::Warning("DataFolder: no home folder; keeping data in ./dojo-data");
    return MakeAbsolute("dojo-data", error);
}

// What is kept here (the backend's store, session and password data) must not be open to others;
// a folder that was there before (a "--data-dir" given) may be.
void MakeOwnerOnly(const std::filesystem::path& folder) {
    struct stat info{};
    if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO))) {
        if (::chmod(folder.c_str(), info.st_mode & S_IRWXU) == 0)
            engine::Log::Warning("DataFolder: " + folder.string() + " was open to others; now only by its owner");
        else
            engine::Log::Error("DataFolder: cannot make " + folder.string() + " private: " + std::strerror(errno));
    }
}

// A name of the form prefix + "XXXXXX" + suffix that mkstemp makes: six letters or digits.
bool IsTemporaryName(const std::string& name, const std::string& marker, const char* const* suffixes) {
    const std::size_t at = name.rfind(marker);
    if (at == std::string::npos) return false;
    const std::string tail = name.substr(at + marker.size());
    for (const char* const* suffix = suffixes; *suffix; ++suffix) {
        const std::string end = *suffix;
        if (tail.size() != 6 + end.size() || tail.compare(6, std::string::npos, end) != 0) continue;
        bool random = true;
        for (std::size_t i = 0; i < 6; ++i) random = random && std::isalnum(static_cast<unsigned char>(tail[i]));
        if (random) return true;
    }
    return false;
}

// What a game killed half-way through writing a file leaves in the folder: the whole-or-nothing
// writes' temporaries, a folder probe, a new store not yet put in place with its companions. Only
// the game holding the lock writes there, so with the lock taken every one of them is dead.
void RemoveLeftovers(const std::filesystem::path& folder) {
    static constexpr const char* NO_SUFFIX[] = {"", nullptr};
    static constexpr const char* STORE_SUFFIXES[] = {"", "-wal", "-journal", "-shm", nullptr};
    std::error_code ec;
    std::vector<std::filesystem::path> dead;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ec)) continue;
        if (IsTemporaryName(name, ".tmp-", NO_SUFFIX) || IsTemporaryName(name, ".dojo-probe-", NO_SUFFIX) ||
            IsTemporaryName(name, ".new-", STORE_SUFFIXES)) {
            dead.push_back(entry.path());
        }
    }
    for (const std::filesystem::path& file : dead) {
        if (std::filesystem::remove(file, ec)) {
            engine::Log::Info("DataFolder: Removed " + file.filename().string() + ", left by a game that stopped mid-write");
        } else if (ec) {
            engine::Log::Warning("DataFolder: Could not remove " + file.filename().string() + ": " + ec.message());
        }
    }
}

}  // namespace

DataFolder::Lock::Lock(Lock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataFolder::Lock::~Lock() {
    // Closing the file lets the lock go.
    if (fd_ >= 0) ::close(fd_);
}

std::optional<DataFolder::Lock> DataFolder::TakeLock(std::string* error) {
    std::string why;
    const std::optional<std::filesystem::path> folder = Resolve(&why);
    if (!folder) {
        SetError(error, why);
        return std::nullopt;
    }
    if (!Files::EnsurePrivateFolder(*folder, &why)) {
        SetError(error, "cannot make the data folder: " + why);
        return std::nullopt;
    }
    const std::filesystem::path lockFile = *folder / LOCK_FILE_NAME;
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetError(error, "cannot use the data folder " + folder->string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int lockErrno = errno;
        ::close(fd);
        if (lockErrno == EWOULDBLOCK)
            SetError(error, "the data folder " + folder->string() + " is in use by another running game");
        else
            SetError(error, "cannot lock the data folder " + folder->string() + ": " + std::strerror(lockErrno));
        return std::nullopt;
    }
    // Its files may be writable while the folder itself takes no new ones (mode 0500, say); the
    // game would start and then fail at the first file it makes (the store's log, a save).
    std::string probe = (*folder / ".dojo-probe-XXXXXX").string();
    const int probeFd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (probeFd < 0) {
        SetError(error, "the data folder " + folder->string() + " cannot take new files: " + std::strerror(errno));
        ::close(fd);
        return std::nullopt;
    }
    ::close(probeFd);
    ::unlink(probe.c_str());
    MakeOwnerOnly(*folder);
    RemoveLeftovers(*folder);
    return Lock(fd);
}

std::optional<std::filesystem::path> DataFolder::DefaultFrom(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && *xdgDataHome) {
        const std::filesystem::path xdg(xdgDataHome);
        if (xdg.is_absolute()) return xdg / "dojo";
    }
    if (home && *home) {
        const std::filesystem::path homeFolder(home);
        if (homeFolder.is_absolute()) return homeFolder / ".local" / "share" / "dojo";
    }
    return std::nullopt;
}

std::filesystem::path DataFolder::Path() {
    std::string error;
    const std::optional<std::filesystem::path> folder = Resolve(&error);
    if (!folder) {
        engine::Log::Error("DataFolder: " + error);
        return Override().empty() ? std::filesystem::path("dojo-data") : Override();
    }
    if (!Files::EnsurePrivateFolder(*folder, &error)) {
        engine::Log::Error("DataFolder: " + error);
        return *folder;
    }
    MakeOwnerOnly(*folder);
    return *folder;
}

void DataFolder::SetOverride(const std::filesystem::path& folder) {
    // Taken from the current folder now, while it is there; when it is not, it is tried again
    // (and reported) where the folder is used.
    std::error_code ec;
    std::filesystem::path absolute = folder.empty() ? folder : std::filesystem::absolute(folder, ec);
    Override() = ec ? folder : absolute;
}

}  // namespace platform
