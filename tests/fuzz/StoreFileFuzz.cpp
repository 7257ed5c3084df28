// The local backend's store file as a whole: any bytes as the store either open (brought to the
// latest schema) and answer calls, or are refused as a damaged store (moved aside whole, so the
// next start makes a new one) or an unusable one (left where it is; a newer game's, byte for
// byte). Never a crash, never a full disk.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/Files.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/fuzz/FuzzTargets.h"
#include "tests/fuzz/LocalBackendCalls.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;
using Code = platform::BackendError::Code;

std::vector<fs::path> KeptAside(const fs::path& folder) {
    std::vector<fs::path> kept;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().starts_with("backend.sqlite3.unreadable-")) kept.push_back(entry.path());
    return kept;
}

}  // namespace

int StoreFile(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    const std::string_view bytes = Text(data, size);
    const fs::path& folder = Folder();
    const fs::path store = folder / "backend.sqlite3";
    Empty(folder);
    Put(store, bytes);

    std::optional<platform::BackendError> refused;
    bool opened = false;
    {
        LocalBackendCalls calls(store.string());
        opened = calls.backend().IsAvailable();
        refused = calls.LogIn("fuzz-player");
        if (!opened) {
            Expect(refused.has_value(), "a store that did not open answers no log-in");
            if (!refused) return 0;
            Expect(refused->errorCode == Code::STORE_DAMAGED || refused->errorCode == Code::STORE_UNUSABLE,
                   "a store that did not open is damaged or unusable: " + refused->Report());
        } else if (!refused) {
            const LocalBackendCalls::Outcome checkIn = calls.Run("CheckIn", LocalBackendCalls::CheckInParameters());
            Expect(checkIn.index() != 0, "a check-in is answered");
        }
    }

    const std::vector<fs::path> kept = KeptAside(folder);
    if (!opened && refused->errorCode == Code::STORE_DAMAGED) {
        Expect(kept.size() == 1 && !fs::exists(store), "a damaged store is moved aside");
        if (kept.size() == 1) {
            Expect(platform::Files::ReadAll(kept[0], bytes.size() + 1) == std::string(bytes),
                   "a damaged store is kept whole");
        }
        // The next start makes a new store in its place.
        LocalBackendCalls next(store.string());
        Expect(next.backend().IsAvailable(), "a new store opens where the damaged one was");
    } else if (!opened) {
        // One whose schema does not fit its version fails part-way into its steps, which roll
        // back; the journal it was switched to stays. A newer game's store is never written.
        Expect(kept.empty() && fs::exists(store), "an unusable store is left where it is");
        if (refused->errorMessage.find("newer version") != std::string::npos) {
            Expect(platform::Files::ReadAll(store, bytes.size() + 1) == std::string(bytes),
                   "a newer game's store is left as it was");
        }
    }
    Empty(folder);
    return 0;
}

}  // namespace fuzz
