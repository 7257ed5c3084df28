// The device-id files: the machine-id files (the input split at its first NUL byte into the
// first and the second file) and the device seed kept in the data folder (the whole input). A
// machine id is the text of the first file that holds one, without blanks around it; a seed file
// gives its seed or is given a new one, which the next read finds again.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/DeviceId.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {
namespace {

bool Blank(unsigned char c) { return std::isspace(c) != 0; }

bool IsTrimmedPartOf(const std::string& id, std::string_view text) {
    return !id.empty() && !Blank(static_cast<unsigned char>(id.front())) &&
           !Blank(static_cast<unsigned char>(id.back())) && text.find(id) != std::string_view::npos;
}

bool IsDeviceId(const std::string& id) {
    if (id.size() != 32) return false;
    for (const char c : id)
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'f')) return false;
    return true;
}

bool HasText(std::string_view text) {
    for (const char c : text)
        if (!Blank(static_cast<unsigned char>(c))) return true;
    return false;
}

}  // namespace

int DeviceId(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = Text(data, size);
    const std::filesystem::path& folder = Folder();
    Empty(folder);

    const std::size_t split = std::min(bytes.find('\0'), bytes.size());
    const std::string_view first = bytes.substr(0, split);
    const std::string_view second = split < bytes.size() ? bytes.substr(split + 1) : std::string_view();
    Put(folder / "machine-id", first);
    Put(folder / "dbus-machine-id", second);
    const std::optional<std::string> machine =
        platform::DeviceId::ReadMachineId(folder / "machine-id", folder / "dbus-machine-id");
    const bool firstHolds = HasText(first) && first.size() <= 4096;
    const bool secondHolds = HasText(second) && second.size() <= 4096;
    Expect(machine.has_value() == (firstHolds || secondHolds), "a machine id comes from a file that holds one");
    if (machine) {
        Expect(IsTrimmedPartOf(*machine, firstHolds ? first : second), "the id is the first file's text, trimmed");
        Expect(IsDeviceId(platform::DeviceId::Derive(*machine, 1000)), "the device id is 32 hex digits");
    }

    Empty(folder);
    const std::filesystem::path seedFile = folder / "device-seed";
    Put(seedFile, bytes);
    const std::string seed = platform::DeviceId::SeedIn(seedFile);
    Expect(!seed.empty() && seed.size() <= platform::DeviceId::MAX_SEED_BYTES, "a seed is there and short");
    if (HasText(bytes) && bytes.size() <= platform::DeviceId::MAX_SEED_BYTES) {
        Expect(IsTrimmedPartOf(seed, bytes), "a kept seed is the file's text, trimmed");
    }
    Expect(platform::DeviceId::SeedIn(seedFile) == seed, "the next read finds the same seed");
    Empty(folder);
    return 0;
}

}  // namespace fuzz
