// The account deletion kept in the data folder (pending-deletion.json), read back at the next
// start: the input is the file. A file with the account and its proof sends exactly that proof;
// any other is never dropped: the request is kept in its place and asked for at the next log-in,
// and what could not be read is kept aside.
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Log.h"
#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "server/CloudHelper.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {
namespace {

// Keeps what is sent; answers nothing.
class RecordingHttp : public platform::HttpClient {
public:
    void Send(const platform::HttpRequest& request, OnDone) override { requests.push_back(request); }
    std::vector<platform::HttpRequest> requests;
};

}  // namespace

int PendingDeletion(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    const std::string_view bytes = Text(data, size);
    const std::filesystem::path& folder = Folder();
    Empty(folder);
    platform::DataFolder::SetOverride(folder);
    const std::filesystem::path kept = folder / CloudHelper::PENDING_DELETION_FILE;
    Put(kept, bytes);
    auto http = std::make_shared<RecordingHttp>();
    const auto before = CloudHelper::http;
    CloudHelper::http = http;
    CloudHelper::state.deletionToAskAgain = false;

    CloudHelper::FinishPendingAccountDeletion();

    const std::optional<platform::Json> json = platform::ParseJson(bytes);
    const bool proof = json && json->is_object() && json->value("masterPlayerId", platform::Json()).is_string() &&
                       json->value("deletionToken", platform::Json()).is_string() &&
                       json->value("askAgain", platform::Json()) != platform::Json(true);
    if (proof) {
        Expect(http->requests.size() == 1, "a readable deletion is sent, once");
        if (http->requests.size() == 1) {
            Expect(http->requests[0].body ==
                       CloudHelper::DeleteAccountRequest(json->at("masterPlayerId").get<std::string>(),
                                                         json->at("deletionToken").get<std::string>())
                           .body,
                   "it carries the proof kept");
        }
        Expect(!CloudHelper::state.deletionToAskAgain, "and is not asked for again");
    } else {
        Expect(http->requests.empty(), "an unreadable deletion sends nothing");
        Expect(CloudHelper::state.deletionToAskAgain, "its request is asked for again at the next log-in");
        const std::optional<std::string> now = platform::Files::ReadAll(kept, 4096);
        const std::optional<platform::Json> request = now ? platform::ParseJson(*now) : std::nullopt;
        Expect(request && request->is_object() && request->value("askAgain", platform::Json()) == platform::Json(true),
               "the request is kept in its place");
        std::size_t files = 0;
        std::error_code ec;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder, ec)) ++files;
        const bool wasRequest = json && json->is_object() && json->value("askAgain", platform::Json()) == platform::Json(true);
        Expect(files == (wasRequest ? 1u : 2u), "what could not be read is kept beside it");
    }
    CloudHelper::http = before;
    CloudHelper::state.deletionToAskAgain = false;
    platform::DataFolder::SetOverride({});
    return 0;
}

}  // namespace fuzz
