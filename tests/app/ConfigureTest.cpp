// The build's configure step: a file it generates keeps its time when its text has not changed,
// so configuring again (scripts/play does at every start) rebuilds nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(Configure, AGeneratedFileThatWouldNotChangeKeepsItsTime) {
    testsupport::TempFolder folder;
    const fs::path source = folder / "source";
    const fs::path build = folder / "build";
    fs::create_directories(source / "empty_folder");
    // A project of one folder without sources, made into a library as the game's folders are.
    std::ofstream(source / "CMakeLists.txt")
        << "cmake_minimum_required(VERSION 3.25)\n"
           "project(configure_test LANGUAGES CXX)\n"
           "include(\"" << DOJO_TEST_DATA_DIR << "/../../cmake/DojoFolders.cmake\")\n"
           "dojo_folder_library(empty_folder)\n";
    const std::string configure = "cmake -S " + source.string() + " -B " + build.string() + " > /dev/null";
    ASSERT_EQ(std::system(configure.c_str()), 0);
    const fs::path placeholder = build / "empty" / "empty_folder.cpp";
    ASSERT_TRUE(fs::exists(placeholder));
    // An old time, so a rewrite cannot hide within the clock's resolution.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(placeholder, old);
    ASSERT_EQ(std::system(configure.c_str()), 0);
    EXPECT_EQ(fs::last_write_time(placeholder), old);
}

}  // namespace
