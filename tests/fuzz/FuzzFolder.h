/*
 * Folder creates the directory on its first call; a target then clears it with Empty and writes
 * its input with Put before the reader opens the files.
 */
#pragma once
// A temporary folder for the targets that read files: one per process, emptied before each input
// and removed at exit.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {

inline const std::filesystem::path& Folder() {
    struct Temporary {
        std::filesystem::path path;
        Temporary() {
            std::string pattern = (std::filesystem::temp_directory_path() / "dojo-fuzz-XXXXXX").string();
            // mkdtemp overwrites the six X characters in place, so pattern must be writable and
            // names the real folder only after the call.
            if (!::mkdtemp(pattern.data())) Fail("cannot make a temporary folder");
            path = pattern;
        }
        ~Temporary() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Temporary folder;
    return folder.path;
}

inline void Empty(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry.path(), ec);
}

inline void Put(const std::filesystem::path& file, std::string_view bytes) {
    // The stream closes on return, which flushes the bytes, so a reader can open the file straight
    // after.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzz
