#pragma once
// Text assets by path under the asset folder ("language/english.xml"). Tests may put texts in
// memory under a path; those win over files.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Assets {
public:
    // The folder that paths are relative to; defaults to the build's asset folder.
    static void SetRoot(std::string root);
    static const std::string& Root();

    // The text of the asset at the path, or nothing when there is no such asset.
    // A path that leaves the asset folder ("..", absolute) finds nothing.
    static std::optional<std::string> LoadText(std::string_view path);

    // In-memory overrides for tests.
    static void SetText(std::string path, std::string text);
    static void ClearOverrides();
};

}  // namespace engine
