/*
 * Checks file writing, the data folder with its lock, the preferences and the credential store
 * against real files in temporary folders, by looking at contents, permission bits and the names
 * left behind. The data folder is process-wide state, so a test that sets an override acts under
 * it and then clears it with an empty path, mostly before checking anything. The two stores are
 * shared objects: ResetShared drops what is in memory, so the next Shared() shows what really
 * reached the disk. Tests about locks and permissions fork a child, which reports through its exit
 * status or a pipe.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "platform/CredentialStore.h"
#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "platform/Preferences.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::Files;
using testsupport::TempFolder;

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// when this returns. An existing file is truncated first and keeps its mode.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file, or one over 1 MiB, gives the marker text, so a comparison fails with a readable
// message instead of an empty optional being used.
std::string ReadText(const fs::path& path) { return Files::ReadAll(path, 1 << 20).value_or("<unreadable>"); }

// The mask drops the file type bits: a regular file's 0100600 becomes 0600. As info starts zeroed,
// a failed stat gives 0, which matches no mode expected here.
unsigned Mode(const fs::path& path) {
    struct stat info{};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// The names in the folder, so that a test can see that nothing was left beside the file.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so the names are sorted to be comparable with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Files, WriteReplacesTheFileWholeAndOwnerOnly) {
    TempFolder folder;
    const fs::path file = folder / "record";
    // The old text is longer on purpose: writing "new" over its start without truncating would
    // leave "new contents that are longer".
    WriteText(file, "old contents that are longer");
    std::string error;
    ASSERT_TRUE(Files::WriteAtomically(file, "new", fs::perms::owner_read | fs::perms::owner_write, &error)) << error;
    EXPECT_EQ(ReadText(file), "new");
    // The old file was made with the default mode, so 0600 can only come from the permissions
    // passed to the write.
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"record"}) << "no temporary file is left";
}

TEST(Files, AFailedWriteLeavesTheOldFileAndNoTemporaryAndSaysWhy) {
    TempFolder folder;
    // The longest name a folder entry may have: no temporary name can be made beside it.
    const std::string longName(255, 'r');
    WriteText(folder / longName, "old");
    std::string error;
    EXPECT_FALSE(Files::WriteAtomically(folder / longName, "new", fs::perms::owner_read | fs::perms::owner_write, &error));
    // The reason has to name the file, since the caller may have nothing else to show.
    EXPECT_NE(error.find(longName), std::string::npos) << error;
    EXPECT_EQ(ReadText(folder / longName), "old");

    // The rename fails (a folder with something in it stands at the target): the temporary goes.
    fs::create_directories(folder / "record" / "inside");
    // A plain file cannot be renamed over a folder, so this failure comes at the last step, when
    // the temporary already exists and has to be removed.
    EXPECT_FALSE(Files::WriteAtomically(folder / "record", "new", fs::perms::owner_read | fs::perms::owner_write, &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    // "record" sorts before the long name because 'e' comes before 'r' in second place. The extra
    // parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"record", longName}));
}

TEST(Files, ALeftOverTemporaryFromAnotherWriterDoesNotStopAWrite) {
    TempFolder folder;
    const fs::path file = folder / "record";
    // A folder under the plain ".tmp" name would defeat a writer that used one fixed temporary
    // name.
    fs::create_directory(folder / "record.tmp");
    WriteText(folder / "record.tmp-000000", "someone else's half");
    std::string error;
    EXPECT_TRUE(Files::WriteAtomically(file, "new", fs::perms::owner_read | fs::perms::owner_write, &error)) << error;
    EXPECT_EQ(ReadText(file), "new");
    // The other temporary may belong to a writer still at work, so a write must neither reuse nor
    // remove it.
    EXPECT_EQ(ReadText(folder / "record.tmp-000000"), "someone else's half");
}

TEST(Files, WritersAtTheSameTimeEachReplaceTheFileWhole) {
    TempFolder folder;
    const fs::path file = folder / "record";
    // Large enough that the two writes overlap on disk.
    const std::string records[2] = {std::string(256 * 1024, 'a'), std::string(256 * 1024, 'b')};
    std::atomic<int> failures{0};
    // Each record repeats a single letter, so a short read or a blend of the two writers equals
    // neither record and is counted here.
    std::atomic<int> mixed{0};
    std::atomic<bool> writing{true};
    // Run by two threads with different records. It shares only the path and the atomic counter;
    // the error text is local to each round.
    auto writer = [&](const std::string& record) {
        for (int i = 0; i < 40; ++i) {
            std::string error;
            if (!Files::WriteAtomically(file, record, fs::perms::owner_read | fs::perms::owner_write, &error)) {
                ++failures;
                ADD_FAILURE() << error;
            }
        }
    };
    std::thread reader([&] {
        while (writing) {
            const auto read = Files::ReadAll(file, 1 << 20);
            // An empty result is not counted, because the reader may start before the first write
            // has put the file in place.
            if (read && *read != records[0] && *read != records[1]) ++mixed;
        }
    });
    std::thread first(writer, records[0]);
    std::thread second(writer, records[1]);
    first.join();
    second.join();
    // Cleared only after both writers are joined, so the reader watches the whole contest. It must
    // come before the reader's join, which would otherwise wait for ever.
    writing = false;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(mixed, 0);
    const std::string last = ReadText(file);
    // Which writer finishes last is open, so either record is right as long as it is whole.
    EXPECT_TRUE(last == records[0] || last == records[1]);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"record"});
}

TEST(Files, PathsTooLongForTheSystemFailWithAReasonAndNeverThrow) {
    TempFolder folder;
    // A file whose own name is as long as it may be: the name it would be moved aside under is not.
    const fs::path longFile = folder / std::string(255, 'f');
    WriteText(longFile, "unreadable");
    // A path longer than the system takes at all.
    fs::path tooLong = folder.path();
    while (tooLong.string().size() < 5000) tooLong /= std::string(200, 'd');

    std::string error;
    // Setting the file aside makes its name longer, and 255 characters leave no room for that. The
    // file must then stay where it is with its contents.
    EXPECT_FALSE(Files::MoveAside(longFile, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadText(longFile), "unreadable");
    // Emptied before each call, so that a message from an earlier failure cannot satisfy the next
    // check.
    error.clear();
    // Each part of this path has 200 characters, which a single name may have, so the total length
    // alone makes the calls fail. None of them is wrapped in a try, so an exception would fail the
    // test.
    EXPECT_FALSE(Files::MoveAside(tooLong / "save", &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(Files::ReadAll(tooLong / "save", 100, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(Files::WriteAtomically(tooLong / "save", "x", fs::perms::owner_read | fs::perms::owner_write, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(Files::EnsurePrivateFolder(tooLong, &error));
    EXPECT_FALSE(error.empty());
}

TEST(Files, ReadRefusesMissingAndOversizedFiles) {
    TempFolder folder;
    std::string error;
    EXPECT_FALSE(Files::ReadAll(folder / "missing", 10, &error));
    EXPECT_FALSE(error.empty());
    // The limit is inclusive: 11 bytes are refused with a limit of 10 and read in full with a
    // limit of 11.
    WriteText(folder / "big", std::string(11, 'x'));
    EXPECT_FALSE(Files::ReadAll(folder / "big", 10, &error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
    EXPECT_EQ(Files::ReadAll(folder / "big", 11).value_or(""), std::string(11, 'x'));
}

TEST(Files, MoveAsideKeepsEveryEarlierCopy) {
    TempFolder folder;
    const fs::path file = folder / "save";
    WriteText(file, "first");
    const auto a = Files::MoveAside(file);
    WriteText(file, "second");
    const auto b = Files::MoveAside(file);
    ASSERT_TRUE(a && b);
    // Both moves may fall within the same moment, so the new name cannot rest on a coarse clock
    // alone; a clash would overwrite the first copy.
    EXPECT_NE(*a, *b);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadText(*a), "first");
    EXPECT_EQ(ReadText(*b), "second");
}

TEST(DataFolder, FollowsTheXdgRules) {
    // An empty expected value means that neither variable gives an absolute path to build on.
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<fs::path> expected;
    };
    // An absolute first value wins and gets "dojo" added. Null, empty or relative, it gives way to
    // the home folder plus ".local/share/dojo", and a relative or absent home then leaves no
    // folder at all.
    const Case cases[] = {
        {"/data", "/home/u", fs::path("/data/dojo")},
        {"", "/home/u", fs::path("/home/u/.local/share/dojo")},
        {nullptr, "/home/u", fs::path("/home/u/.local/share/dojo")},
        {"relative/dir", "/home/u", fs::path("/home/u/.local/share/dojo")},  // relative XDG is ignored
        {nullptr, "relative", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::DataFolder::DefaultFrom(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(none)") << " / " << (c.home ? c.home : "(none)");
}

TEST(DataFolder, TheOverrideIsMadeOwnerOnly) {
    TempFolder parent;
    // Neither "nested" nor "data" exists yet, so both levels have to be made by the time Path()
    // returns.
    platform::DataFolder::SetOverride(parent / "nested" / "data");
    const fs::path made = platform::DataFolder::Path();
    // The default goes back before the checks, so that a failing one cannot leave later tests
    // pointed at a deleted folder.
    platform::DataFolder::SetOverride({});
    EXPECT_EQ(made, parent / "nested" / "data");
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_EQ(Mode(made), 0700u);
}

TEST(DataFolder, AnExistingFolderOthersCouldEnterIsMadeOwnerOnly) {
    // The local backend's store and its journals take the default file mode; the folder keeps
    // them from other users.
    TempFolder parent;
    const fs::path data = parent / "data";
    // The mode is set by a separate chmod, which the umask does not affect, so the folder surely
    // starts out open to others.
    fs::create_directory(data);
    ::chmod(data.c_str(), 0755);
    platform::DataFolder::SetOverride(data);
    // The capture has to exist before Path() is called, as tightening the folder is what logs the
    // warning.
    engine::LogCapture log;
    const fs::path made = platform::DataFolder::Path();
    platform::DataFolder::SetOverride({});
    EXPECT_EQ(made, data);
    EXPECT_EQ(Mode(data), 0700u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "now only by its owner"));
}

// Takes the lock of the folder as the data folder, and puts the default back afterwards.
std::optional<platform::DataFolder::Lock> LockFolder(const fs::path& folder, std::string* error) {
    platform::DataFolder::SetOverride(folder);
    // The lock does not depend on the override: it stays held by the returned object after the
    // default is back. An empty result means refused, and error may be null.
    auto lock = platform::DataFolder::TakeLock(error);
    platform::DataFolder::SetOverride({});
    return lock;
}

// A game killed while it wrote leaves its temporaries; the next game to hold the folder removes
// them, and only them.
TEST(DataFolder, TheNextGameRemovesWhatAGameKilledMidWriteLeft) {
    TempFolder data;
    // These names end in a six-character suffix after the dash, or in such a suffix followed by
    // "-wal", the companion file of a half-made database.
    const std::vector<std::string> dead = {"savegame-x.kzr.tmp-a1B2c3", "preferences.tmp-ZZZZZZ", ".dojo-probe-x0x0x0",
                                           "backend.sqlite3.new-Q1w2E3", "backend.sqlite3.new-Q1w2E3-wal"};
    // Near misses that must survive: "short" has five characters, not six, and
    // "backend.sqlite3-wal" belongs to the finished database, which may need it to recover its
    // last changes.
    const std::vector<std::string> kept = {"savegame-x.kzr", "backend.sqlite3", "backend.sqlite3-wal",
                                           "notes.tmp-short", "backend.sqlite3.damaged-1"};
    for (const std::string& name : dead) std::ofstream(data / name) << "half";
    for (const std::string& name : kept) std::ofstream(data / name) << "whole";
    std::string error;
    auto lock = LockFolder(data.path(), &error);
    ASSERT_TRUE(lock) << error;
    for (const std::string& name : dead) EXPECT_FALSE(fs::exists(data / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(data / name)) << name;
    // Another game's refusal touches nothing.
    std::ofstream(data / dead[0]) << "being written";
    // The lock taken above is still held in this scope, so this attempt fails, and it must fail
    // before any cleaning: the temporary could be the holder's write in progress.
    EXPECT_FALSE(LockFolder(data.path(), &error));
    EXPECT_TRUE(fs::exists(data / dead[0]));
}

TEST(DataFolder, OnlyOneGameAtATimeHoldsAFolder) {
    TempFolder parent;
    const fs::path data = parent / "data";
    std::string error;
    // The folder does not exist at this point; taking the lock makes it, with mode 0700.
    auto first = LockFolder(data, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(Mode(data), 0700u);
    const std::vector<std::string> before = Names(data);

    // Refused even within one process, so the lock cannot rest on POSIX record locks alone, which
    // never conflict inside the process that holds them.
    auto second = LockFolder(data, &error);
    EXPECT_FALSE(second);
    EXPECT_EQ(error, "the data folder " + data.string() + " is in use by another running game");
    EXPECT_EQ(Names(data), before) << "a refused game leaves the folder as it was";

    // Another process is refused as well, and the folder is free again once the holder lets go.
    const pid_t child = ::fork();
    // Status 1 means refused, the expected result. Leaving with _exit skips destructors, so the
    // child does not delete the temporary folder its parent still uses.
    if (child == 0) ::_exit(LockFolder(data, nullptr) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "another process took the lock";
    // The child has been waited for by now, so nothing it inherited at the fork can outlast this
    // release.
    first.reset();
    EXPECT_TRUE(LockFolder(data, &error)) << error;
}

TEST(DataFolder, AFolderThatCannotBeMadeOrUsedIsRefusedWithItsReason) {
    TempFolder parent;
    WriteText(parent / "a file", "not a folder");
    struct Case {
        fs::path folder;
        const char* says;
    };
    // In the first case a plain file stands where a parent folder is needed, so making the folder
    // fails. In the second the file is the folder asked for, and only the start of the reason is
    // fixed.
    const Case cases[] = {
        {parent / "a file" / "data", "cannot make the data folder"},
        {parent / "a file", "cannot"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(LockFolder(c.folder, &error)) << c.folder;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(c.folder.string()), std::string::npos) << error;
    }
    EXPECT_EQ(ReadText(parent / "a file"), "not a folder");
}

// A folder a game used before, whose files are writable while the folder takes no new ones: the
// game would start and stick at the first file it makes, so it is refused at once. Root may write
// anywhere, so the check runs in a child process as an ordinary user when the test runs as root.
TEST(DataFolder, AFolderThatTakesNoNewFilesIsRefusedAtStart) {
    TempFolder parent;
    const fs::path data = parent / "data";
    // Makes the folder and its lock file. The result is a temporary, so the lock is let go at the
    // end of this statement.
    ASSERT_TRUE(LockFolder(data, nullptr));
    WriteText(data / "savegame-x.kzr", "a save");
    const bool root = ::geteuid() == 0;
    constexpr uid_t NOBODY = 65534;
    if (root) {
        // The child gives up root below, so it must own these files and be able to reach them;
        // what then stops it is the folder's mode and nothing else.
        for (const fs::path& p : {parent.path(), data, data / "savegame-x.kzr", data / "dojo.lock"})
            ASSERT_EQ(::chown(p.c_str(), NOBODY, NOBODY), 0) << p;
    }
    // Read and enter but not write: existing files can still be opened and written, while no new
    // name can be added.
    ASSERT_EQ(::chmod(data.c_str(), 0500), 0);

    // After the fork the child's memory is its own, so its error text comes back through this pipe
    // and its verdict through the exit status.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because a process that has given up root as its user may no longer
        // change its group. Status 3 keeps a failed switch apart from 0 (refused, as expected) and
        // 1 (lock taken).
        if (root && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) ::_exit(3);
        std::string error;
        const bool locked = LockFolder(data, &error).has_value();
        (void)!::write(pipeFds[1], error.data(), error.size());
        ::_exit(locked ? 1 : 0);
    }
    ::close(pipeFds[1]);
    std::string error;
    char buffer[256];
    // The read returns 0 once no write end is open, which is why the parent closed its own first;
    // otherwise this loop would never end. Draining the pipe before waiting also means the child
    // cannot block on a full one.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(data.c_str(), 0700);
    // The folder's mode was put back before these checks, since a failed ASSERT leaves the test at
    // once and the temporary folder must still be removable.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the game took a folder it cannot make files in";
    EXPECT_EQ(error, "the data folder " + data.string() + " cannot take new files: Permission denied");
    EXPECT_EQ(Names(data), (std::vector<std::string>{"dojo.lock", "savegame-x.kzr"})) << "left as it was";
}

TEST(DataFolder, ACurrentFolderThatIsGoneIsAnErrorNotACrash) {
    TempFolder parent;
    const fs::path gone = parent / "gone";
    fs::create_directory(gone);
    // Has to be read while the current folder still exists; once that is removed, asking for it
    // fails.
    const fs::path previous = fs::current_path();
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    ASSERT_EQ(::rmdir(gone.c_str()), 0);

    engine::LogCapture log;
    platform::DataFolder::SetOverride("relative");
    std::string error;
    const bool locked = platform::DataFolder::TakeLock(&error).has_value();
    const fs::path path = platform::DataFolder::Path();
    // A folder given whole does not need the current one.
    platform::DataFolder::SetOverride(parent / "whole");
    // The temporary result lets go of the lock straight away; only whether it was taken is kept.
    const bool wholeLocked = platform::DataFolder::TakeLock().has_value();
    platform::DataFolder::SetOverride({});
    // The process returns to a folder that exists before the results are checked, because the
    // current folder is shared by all tests in the process.
    ASSERT_EQ(::chdir(previous.c_str()), 0);

    EXPECT_FALSE(locked);
    EXPECT_NE(error.find("relative"), std::string::npos) << error;
    // Path() has no way to report an error, so it hands back the relative path as given and logs
    // the reason.
    EXPECT_EQ(path, fs::path("relative"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "DataFolder: cannot find the data folder relative"));
    EXPECT_TRUE(wholeLocked);
}

TEST(Preferences, ChangesReachTheFileOnlyOnSave) {
    TempFolder folder(true);
    auto& prefs = platform::Preferences::Shared();
    prefs.SetString("GUID", "abc");
    // Drops the unsaved value. The reference above is not used after this point; later lines ask
    // Shared() again.
    platform::Preferences::ResetShared();
    EXPECT_FALSE(platform::Preferences::Shared().HasKey("GUID"));

    platform::Preferences::Shared().SetString("GUID", "abc");
    ASSERT_TRUE(platform::Preferences::Shared().Save());
    platform::Preferences::ResetShared();
    EXPECT_EQ(platform::Preferences::Shared().GetString("GUID"), "abc");
    EXPECT_EQ(Mode(folder / "preferences.json"), 0600u);

    // Clearing follows the same rule as setting: the file keeps the old value until Save.
    platform::Preferences::Shared().DeleteAll();
    ASSERT_TRUE(platform::Preferences::Shared().Save());
    platform::Preferences::ResetShared();
    EXPECT_FALSE(platform::Preferences::Shared().HasKey("GUID"));
}

TEST(Preferences, AnUnreadableFileIsMovedAsideNotLost) {
    // Text that is not JSON, JSON that is not an object, and an object whose value is not a
    // string: valid JSON of the wrong shape counts as unreadable too.
    const char* damaged[] = {"{not json", "[1, 2]", R"({"GUID": 5})"};
    for (const char* text : damaged) {
        TempFolder folder(true);
        WriteText(folder / "preferences.json", text);
        engine::LogCapture log;
        // This first use loads the file, so the capture is already in place for the error it logs.
        EXPECT_FALSE(platform::Preferences::Shared().HasKey("GUID")) << text;
        EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "unreadable")) << text;
        int asideCopies = 0;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with("preferences.json.unreadable-")) {
                ++asideCopies;
                EXPECT_EQ(ReadText(entry.path()), text);
            }
        // Exactly one copy, holding the original text unchanged, so the user's data can still be
        // recovered by hand.
        EXPECT_EQ(asideCopies, 1) << text;
    }
}

TEST(CredentialStore, KeepsValuesInAFileOnlyTheUserCanRead) {
    TempFolder folder(true);
    ASSERT_TRUE(platform::CredentialStore::Shared().Put("legacyPassword", "hunter22"));
    EXPECT_EQ(Mode(folder / "credentials.json"), 0600u);
    // There is no Save here, unlike with the preferences: Put and Delete must have written the
    // file before they return, or the reset would lose the change.
    platform::CredentialStore::ResetShared();
    EXPECT_EQ(platform::CredentialStore::Shared().Get("legacyPassword"), "hunter22");
    ASSERT_TRUE(platform::CredentialStore::Shared().Delete("legacyPassword"));
    platform::CredentialStore::ResetShared();
    EXPECT_FALSE(platform::CredentialStore::Shared().Get("legacyPassword"));
}

TEST(CredentialStore, ADamagedFileIsSetAsideWithoutLoggingWhatItHolds) {
    // Cut off inside the value, and broken just after it: the parser's own message would quote it.
    const char* damaged[] = {R"({"legacyPassword": "hunter22)", R"({"legacyPassword": "hunter22" x})",
                             R"({"legacyPassword": hunter22})"};
    for (const char* text : damaged) {
        TempFolder folder(true);
        WriteText(folder / "credentials.json", text);
        engine::LogCapture log;
        EXPECT_FALSE(platform::CredentialStore::Shared().Get("legacyPassword")) << text;
        EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "unreadable")) << text;
        // Searching for the first six letters also catches a message that quotes only part of the
        // value.
        for (const engine::LogLine& line : log.Lines())
            EXPECT_EQ(line.text.find("hunter"), std::string::npos) << line.text;
    }
}

TEST(CredentialStore, TightensAFileThatOthersCouldRead) {
    TempFolder folder(true);
    WriteText(folder / "credentials.json", R"({"legacyPassword": "pw"})");
    ::chmod((folder / "credentials.json").c_str(), 0644);
    engine::LogCapture log;
    // One read has to do both: return the value and narrow the file's mode from 0644 to 0600, with
    // a warning that it had been open.
    EXPECT_EQ(platform::CredentialStore::Shared().Get("legacyPassword"), "pw");
    EXPECT_EQ(Mode(folder / "credentials.json"), 0600u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "readable by others"));
}

}  // namespace
