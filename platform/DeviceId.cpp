/*
 * Works out an identifier from a machine id and the user id, and keeps it in one static for the
 * rest of the run. Get tries the system's machine id files first and turns to SeedIn only when
 * neither gives any text. Both sources go through Derive, so callers see the same form whichever
 * was used. ResetForTests empties the static, and the next Get then starts again from the files.
 */
#include "platform/DeviceId.h"

#include <unistd.h>

#include <cctype>

#include "engine/Log.h"
#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "platform/SecureRandom.h"
#include "platform/Sha256.h"

namespace platform {

namespace {

std::optional<std::string>& Cached() {
    static std::optional<std::string> id;
    return id;
}

std::string Trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::string DeviceId::SeedIn(const std::filesystem::path& file) {
    if (const auto stored = Files::ReadAll(file, MAX_SEED_BYTES)) {
        const std::string seed = Trim(*stored);
        if (!seed.empty()) return seed;
    }
    std::string seed = SecureRandom::NewUuid().value_or("");
    std::string error;
    // An empty seed skips the write, so the file is left as it was. When the write itself fails,
    // the seed is still returned and serves this run.
    if (seed.empty() || !Files::WriteAtomically(file, seed + "\n", std::filesystem::perms::owner_read |
                                                                        std::filesystem::perms::owner_write,
                                                &error))
        engine::Log::Error("DeviceId: cannot keep the device seed: " + error);
    return seed;
}

// The line breaks keep the two ids apart: without them, machine "a1" with user 2 and machine "a"
// with user 12 would both end in "a12". Changing the label, the order or the separators changes
// every identifier.
std::string DeviceId::Derive(std::string_view machineId, unsigned userId) {
    // The game's own label keeps the result apart from any other program's use of the same id.
    const std::string input = "dojo device id\n" + std::string(machineId) + "\n" + std::to_string(userId);
    return Sha256Hex(input).substr(0, 32);
}

std::optional<std::string> DeviceId::ReadMachineId(const std::filesystem::path& first,
                                                   const std::filesystem::path& second) {
    for (const auto* path : {&first, &second}) {
        if (const auto text = Files::ReadAll(*path, 4096)) {
            const std::string id = Trim(*text);
            if (!id.empty()) return id;
        }
    }
    return std::nullopt;
}

std::string DeviceId::Get() {
    if (!Cached()) {
        const auto machine = ReadMachineId("/etc/machine-id", "/var/lib/dbus/machine-id");
        // Without a machine id, a random seed kept in the data folder stands in for it.
        Cached() = Derive(machine ? *machine : SeedIn(DataFolder::Path() / "device-seed"), ::getuid());
    }
    return *Cached();
}

void DeviceId::ResetForTests() { Cached().reset(); }

}  // namespace platform
