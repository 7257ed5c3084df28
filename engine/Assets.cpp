/*
 * Finds a text by path, first among the in-memory overrides and then in a file under the root
 * folder; one mutex guards the changes to both.
 */
#include "engine/Assets.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace engine {
namespace {

struct Store {
    std::mutex mutex;
    std::string root = DOJO_ASSET_DIR;
    std::map<std::string, std::string, std::less<>> overrides;
};

Store& S() {
    static Store s;
    return s;
}

// Refuses a path with a whole part equal to "..", split at either kind of slash: "a/../b" fails,
// while "a..b" passes. An empty path or a leading slash fails too.
bool IsSafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

void Assets::SetRoot(std::string root) {
    std::lock_guard lock(S().mutex);
    S().root = std::move(root);
}

const std::string& Assets::Root() { return S().root; }

std::optional<std::string> Assets::LoadText(std::string_view path) {
    std::string root;
    {
        std::lock_guard lock(S().mutex);
        auto it = S().overrides.find(path);
        // An override is looked up before the path check, so its path can have any form.
        if (it != S().overrides.end()) return it->second;
        // The root is copied so that the file read below can run without the lock.
        root = S().root;
    }
    if (!IsSafeRelative(path)) return std::nullopt;
    std::ifstream in(root + "/" + std::string(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Assets::SetText(std::string path, std::string text) {
    std::lock_guard lock(S().mutex);
    S().overrides[std::move(path)] = std::move(text);
}

void Assets::ClearOverrides() {
    std::lock_guard lock(S().mutex);
    S().overrides.clear();
}

}  // namespace engine
