#include "platform/DataFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "platform/Files.h"

namespace platform {

namespace {

std::filesystem::path& Override() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path Resolve() {
    if (!Override().empty()) return Override();
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // Services started without a login environment still have a passwd entry.
        if (const passwd* entry = ::getpwuid(::getuid())) home = entry->pw_dir;
    }
    if (auto folder = DataFolder::DefaultFrom(std::getenv("XDG_DATA_HOME"), home)) return *folder;
    engine::Log::Warning("DataFolder: no home folder; keeping data in ./dojo-data");
    return std::filesystem::absolute("dojo-data");
}

}  // namespace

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
    const std::filesystem::path folder = Resolve();
    std::string error;
    if (!Files::EnsurePrivateFolder(folder, &error)) {
        engine::Log::Error("DataFolder: " + error);
        return folder;
    }
    // A folder that was there before (a "--data-dir" given) may be open to others; what is kept
    // here (the backend's store, session and password data) must not be.
    struct stat info{};
    if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO))) {
        if (::chmod(folder.c_str(), info.st_mode & S_IRWXU) == 0)
            engine::Log::Warning("DataFolder: " + folder.string() + " was open to others; now only by its owner");
        else
            engine::Log::Error("DataFolder: cannot make " + folder.string() + " private: " + std::strerror(errno));
    }
    return folder;
}

void DataFolder::SetOverride(const std::filesystem::path& folder) {
    Override() = folder.empty() ? folder : std::filesystem::absolute(folder);
}

}  // namespace platform
