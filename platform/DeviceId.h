#pragma once
// The device's unique identifier for the device-id log-in: stable for one user on one machine,
// and derived by a one-way hash so that it never gives away the machine's own id.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class DeviceId {
public:
    // The identifier (32 lower-case hex digits), worked out once per run. Main thread only.
    static std::string Get();

    // The identifier for a machine id and a user id.
    static std::string Derive(std::string_view machineId, unsigned userId);

    // The machine's id from the first of the files that holds one, or none. Blank lines do not count.
    static std::optional<std::string> ReadMachineId(const std::filesystem::path& first,
                                                    const std::filesystem::path& second);

    // The seed kept in the file, which stands in for a machine id where there is none: its text
    // without surrounding blanks. A file without one (missing, blank, or longer than a seed may
    // be) gets a fresh random seed written into it. Empty only when the system's random source
    // failed.
    static constexpr std::size_t MAX_SEED_BYTES = 256;
    static std::string SeedIn(const std::filesystem::path& file);

    // Forgets the identifier worked out this run (tests, after the data folder changed).
    static void ResetForTests();
};

}  // namespace platform
