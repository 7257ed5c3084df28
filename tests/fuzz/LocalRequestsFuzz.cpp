// The local backend's handling of what a client sends: the first byte picks what the rest is.
//   0: the parameters of a server function (the next byte picks the function), read as JSON;
//   1: the body of a delete-player request;
//   2: the URL of an HTTP request to the embedded game's HTTP client.
// Every request is answered, a refused one with a script error or a status that says so, and
// none takes an account it has no proof for.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/LocalHttpClient.h"
#include "tests/fuzz/FuzzTargets.h"
#include "tests/fuzz/LocalBackendCalls.h"

namespace fuzz {
namespace {

// Sends one fuzz input down one of three request paths of a fresh backend and checks the answer.
// LocalRequests logs a player in and checks in first, so each handler starts with an account that
// exists. The handlers share one LocalBackendCalls, whose Until steps its scene until the callback
// has run, so status and outcome are judged only after the answer came. FunctionParameters and
// DeletePlayerBody end with a log-in that may not create an account, which shows whether the
// player is still there.
void FunctionParameters(LocalBackendCalls& calls, std::string_view rest) {
    const std::vector<std::string> names = calls.backend().FunctionNames();
    if (names.empty()) return Fail("the backend has no functions");
    // The modulo lets any byte pick a function: with 10 functions, byte 23 picks index 3. Without
    // the cast, a byte above 127 could be a negative char and give an index out of range.
    const std::string& name = names[rest.empty() ? 0 : static_cast<unsigned char>(rest[0]) % names.size()];
    if (!rest.empty()) rest.remove_prefix(1);
    std::optional<platform::Json> parameters = platform::ParseJson(rest);

    const LocalBackendCalls::Outcome outcome = calls.Run(name, parameters);
    const auto* result = std::get_if<platform::ExecuteFunctionResult>(&outcome);
    // The pointer is null when the call ended in a BackendError. Expect can return after a broken
    // rule, as it does under the seed replay's handler, so the check below must still stop before
    // result is read.
    Expect(result != nullptr, name + ": a request is answered by the function, not as a failed call");
    if (!result) return;
    if (result->error) {
        Expect(result->error->error == "BadRequest",
               name + ": a request the function cannot take is refused as such, not failed inside: " +
                   result->error->error + " " + result->error->message);
        Expect(!result->error->message.empty(), name + ": a refusal says why");
    }
    // Whatever it did, the account is still there.
    Expect(!calls.LogIn("fuzz-player", false), "the account is still there");
}

// Works out from the body alone whether it holds the proof, then holds both the status and the
// later log-in to that answer.
void DeletePlayerBody(LocalBackendCalls& calls, const std::string& account, const std::string& token,
                      std::string_view body) {
    int status = 0;
    bool answered = false;
    calls.backend().DeletePlayer(std::string(body), [&](const platform::HttpResponse& response) {
        answered = true;
        status = response.status;
    });
    calls.Until([&] { return answered; });
    Expect(status == 200 || status == 400 || status == 403, "a deletion is answered done, bad or not allowed");
    const std::optional<platform::Json> json = platform::ParseJson(body);
    // A missing key reads as null, which equals no string, so a body with only one of the two
    // values proves nothing. The object check comes first because value() throws on any other kind
    // of JSON.
    const bool proven = json && json->is_object() && json->value("masterPlayerId", platform::Json()) == account &&
                        json->value("deletionToken", platform::Json()) == token;
    Expect((status == 200) == proven, "only the account's own proof deletes it");
    // LogIn returns an error when it fails, so a value here means that the account is gone.
    Expect(calls.LogIn("fuzz-player", false).has_value() == proven, "a refused deletion keeps the account");
}

// The URL is sent whether or not it parsed, since one that cannot be read must be answered too.
void RequestUrl(LocalBackendCalls& calls, std::string_view text) {
    const std::string url(text);
    platform::HttpUrl parsed;
    const bool read = platform::HttpUrl::Parse(url, parsed);
    if (read) {
        Expect(!parsed.scheme.empty() && !parsed.host.empty(), "a read URL has a scheme and a host");
        Expect(parsed.host.find('/') == std::string::npos, "the host ends at the first slash");
        Expect(!parsed.path.empty() && parsed.path[0] == '/', "a path starts with a slash");
        // A host with a colon is held without its brackets, so they are put back: host ::1 and
        // port 80 give [::1]:80.
        const std::string host = parsed.host.find(':') != std::string::npos ? "[" + parsed.host + "]" : parsed.host;
        const std::string whole =
            parsed.scheme + "://" + host + (parsed.port.empty() ? "" : ":" + parsed.port) + parsed.path;
        Expect(whole == url || whole == url + "/", "the parts make the URL again");
        const auto only = [](const std::string& part, std::string_view allowed) {
            return std::all_of(part.begin(), part.end(), [&](unsigned char c) {
                return std::isalnum(c) || allowed.find(static_cast<char>(c)) != std::string_view::npos;
            });
        };
        Expect(only(parsed.scheme, "+-.") && only(parsed.host, "-._:") && only(parsed.port, ""),
               "scheme, host and port hold only their own characters");
        Expect(std::none_of(parsed.path.begin(), parsed.path.end(),
                            [](unsigned char c) { return c <= 0x20 || c >= 0x7F || c == '"'; }),
               "a path holds no blank, control byte or quote");
    }
    platform::LocalHttpClient client(calls.shared());
    platform::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = "{}";
    int status = 0;
    bool answered = false;
    client.Send(request, [&](const platform::HttpResponse& response) {
        answered = true;
        status = response.status;
    });
    calls.Until([&] { return answered; });
    // The parts mean something only after a successful parse, so read is tested first. The body
    // "{}" names no account or token, which is why even the right URL gets 400 and not 200.
    const bool deletion = read && parsed.scheme == "https" && parsed.path == "/delete-player";
    Expect(deletion ? status == 400 : status == 404, "only a deletion reaches the backend; it needs its proof");
}

}  // namespace

int LocalRequests(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    std::string_view bytes = Text(data, size);
    // Every byte maps to a kind, such as 7 to 1, and empty input counts as kind 0.
    const int kind = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 3;
    if (!bytes.empty()) bytes.remove_prefix(1);

    LocalBackendCalls calls;
    // LogIn returns the error, so a value here is a failure.
    if (calls.LogIn("fuzz-player")) {
        Fail("a new account cannot log in");
        return 0;
    }
    calls.MustRun("CheckIn", LocalBackendCalls::CheckInParameters());
    switch (kind) {
        case 0: FunctionParameters(calls, bytes); break;
        case 1: {
            const platform::Json flagged = calls.MustRun("FlagForDeletion", std::nullopt);
            std::string account;
            // Only one player has logged in to this new in-memory store, so the first row is that
            // player's account.
            calls.backend().WithStore([&](platform::SqliteDatabase& store) {
                platform::SqliteStatement read = store.Prepare("SELECT account_id FROM account_logins");
                if (read.Step()) account = read.ColumnText(0);
            });
            DeletePlayerBody(calls, account, flagged.value("deletionToken", std::string()), bytes);
            break;
        }
        default: RequestUrl(calls, bytes); break;
    }
    return 0;
}

}  // namespace fuzz
