// The player's public profile and the social screens' calls: the character, the display name,
// the chat token, news, leaderboards, other players' records, warnings, and the account deletion.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/SceneStatics.h"
#include "kit/AlertMessage.h"
#include "kit/SaveFile.h"
#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "platform/Preferences.h"
#include "platform/Quit.h"
#include "server/CloudHelper.h"
#include "server/ProfileRecords.h"

namespace {

using platform::Json;

// The flag exists only so that the registration runs during static initialisation. The registered
// reset empties the shared http pointer, which is why the deletion code tests http before it
// sends.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] { CloudHelper::http.reset(); });

// FIELDS ties the JSON key to its member, so the key is spelled once, next to the field it names.
// The two argument structs below follow the same pattern.
struct PlayerIdParams {
    std::string playerId;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"playerId", &PlayerIdParams::playerId}};
};
struct WarningsParams {
    int warningsChecked = 0;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"warningsChecked", &WarningsParams::warningsChecked}};
};
// One shape with two uses: the body of the delete request and the content of the kept deletion
// file. PendingDeletion reads the file back with both keys written out as literals, so renaming a
// key here means renaming it there too, or files already kept become unreadable.
struct DeletePlayerBody {
    std::string masterPlayerId;
    std::string deletionToken;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"masterPlayerId", &DeletePlayerBody::masterPlayerId},
        platform::JsonField{"deletionToken", &DeletePlayerBody::deletionToken},
    };
};

// Carries both values of the reply from the reading step of GetChatToken to its delivering step.
struct ChatToken {
    std::string token;
    int validitySeconds = 0;
};

// Maps a component to 0..255: 0.5 gives 127.5, which rounds to 128, and 1.7 is clamped to 1 and
// gives 255.
int ColourByte(float component) {
    // NaN is caught before the clamp because std::clamp hands it through unchanged, and converting
    // NaN to int is undefined.
    const float clamped = std::isnan(component) ? 0.0f : std::clamp(component, 0.0f, 1.0f);
    // The default rounding mode rounds halves to the even neighbour.
    return static_cast<int>(std::nearbyint(clamped * 255.0f));
}

// A null warning leaves only the error report in the log; GetNews uses it that way.
void LogBackendError(const char* warning, const platform::BackendError& error) {
    if (warning) engine::Log::Warning(warning);
    engine::Log::Error(error.Report());
}

// With no alert on hand the text goes to the log instead, and afterClose is not run. Work that
// must happen in either case therefore belongs before the call, not in afterClose.
void Tell(const std::string& message, std::function<void()> afterClose = {}) {
    if (AlertMessage::instance) {
        AlertMessage::instance->ShowMessage(message, "Ok", std::move(afterClose));
    } else {
        engine::Log::Error("CloudHelper: No alert to show: " + message);
    }
}

// Common end of the failing paths of DeleteAccount. The default text says that the deletion
// failed; the path without an answer passes another text, since the outcome is unknown there.
void FailDeletion(const CloudHelper::Callback& onError, const std::string& message = CloudHelper::DELETE_ACCOUNT_FAILED_MESSAGE) {
    Tell(message);
    if (onError) onError();
}

// ----- The kept deletion -----

std::filesystem::path PendingDeletionPath() { return platform::DataFolder::Path() / CloudHelper::PENDING_DELETION_FILE; }

// The file holds the deletion token, so only its owner may read or write it. A failed write is
// just logged and the caller sends its request all the same; what is lost then is the chance to
// finish the deletion at a later start.
void KeepPendingDeletion(const DeletePlayerBody& deletion) {
    std::string error;
    if (!platform::Files::WriteAtomically(PendingDeletionPath(), platform::JsonText(platform::ToJson(deletion)),
                                          std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                          &error)) {
        engine::Log::Error("CloudHelper: Could not keep the account deletion: " + error);
    }
}

// A kept deletion whose proof is lost: the player's request, without it.
constexpr const char* ASK_AGAIN_KEY = "askAgain";

// What the data folder keeps of a deletion: none, its proof, or only the request.
struct KeptDeletion {
    // Set only when both texts were read, and then askAgain is false.
    std::optional<DeletePlayerBody> proof;
    bool askAgain = false;
};

// Reading can change the folder: an unreadable file is moved aside and a small marker file takes
// its place. The next start then finds the marker and returns early, so the same damage is not
// handled twice.
KeptDeletion PendingDeletion() {
    std::error_code ec;
    if (!std::filesystem::exists(PendingDeletionPath(), ec)) return {};
    std::string error;
    const std::optional<std::string> text = platform::Files::ReadAll(PendingDeletionPath(), 4096, &error);
    const std::optional<Json> json = text ? platform::ParseJson(*text) : std::nullopt;
    // The marker is tested before the proof. It has neither of the proof's keys, so the check
    // below would take it for an unreadable file and move it aside at every start.
    if (json && json->is_object() && json->value(ASK_AGAIN_KEY, false) == true) return {std::nullopt, true};
    // A missing key yields the null default, which is not a string, so a missing value and one of
    // the wrong type take the same path. The is_object test must come first, because value()
    // throws on anything else.
    if (!json || !json->is_object() || !json->value("masterPlayerId", Json()).is_string() ||
        !json->value("deletionToken", Json()).is_string()) {
        // The player asked for the deletion: it is not dropped. What cannot be read is kept for a
        // look, and the request itself in its place.
        engine::Log::Error("CloudHelper: The kept account deletion cannot be read; it is asked for again at the next "
                           "log-in. " + error);
        // Moving comes before writing: the marker goes to the same path and would overwrite the
        // content that is to be kept.
        std::string moveError;
        if (const auto aside = platform::Files::MoveAside(PendingDeletionPath(), &moveError)) {
            engine::Log::Warning("CloudHelper: The unreadable deletion was kept as " + aside->filename().string());
        } else {
            engine::Log::Error("CloudHelper: Could not keep the unreadable deletion: " + moveError);
        }
        if (!platform::Files::WriteAtomically(PendingDeletionPath(), platform::JsonText(Json{{ASK_AGAIN_KEY, true}}),
                                              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                              &error)) {
            engine::Log::Error("CloudHelper: Could not keep the deletion's request: " + error);
        }
        // Returned even when the marker could not be written, so that at least this run tells the
        // player to ask again.
        return {std::nullopt, true};
    }
    return {DeletePlayerBody{json->at("masterPlayerId").get<std::string>(), json->at("deletionToken").get<std::string>()},
            false};
}

}  // namespace

// Red, green, blue and alpha as decimal bytes joined by dashes: (1, 0.5, 0, 1) becomes
// "255-128-0-255". ParseJsonColour reads the same form, so the two must change together.
std::string CloudHelper::ColourText(const engine::Color& c) {
    return std::to_string(ColourByte(c.r)) + "-" + std::to_string(ColourByte(c.g)) + "-" + std::to_string(ColourByte(c.b)) +
           "-" + std::to_string(ColourByte(c.a));
}

void CloudHelper::GetChatToken(std::function<void(const std::string&, int)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "GetChatToken", std::nullopt,
        [](const Json& reply) {
            ChatToken t;
            // A missing key or a value that is not a text already throws inside ParseJsonString. A
            // JSON null comes back as an empty optional instead, so it needs its own refusal
            // below.
            std::optional<std::string> token = ParseJsonString(reply, "chatToken");
            if (!token) throw ReadError("GetChatToken: the chat token is null");
            t.token = std::move(*token);
            t.validitySeconds = ParseJsonInt(reply, "chatTokenValiditySeconds");
            return t;
        },
        [then = std::move(then)](ChatToken& t) {
            if (then) then(t.token, t.validitySeconds);
        },
        std::move(onError));
}

Json CloudHelper::CharacterParameters(const CharacterLook& look) {
    Json params = Json::object();
    params["name"] = look.name;
    // The key is sent even without hair, with null as its value, so the set of parameters is the
    // same for every look.
    params["hairName"] = look.hairName ? Json(*look.hairName) : Json(nullptr);
    params["skinColour"] = ColourText(look.skinColour);
    // Unlike the hair name, a missing hair colour is not sent as null: opaque black stands in, and
    // the parameter stays a colour text.
    params["hairColour"] = look.hairColour ? ColourText(*look.hairColour) : std::string("0-0-0-255");
    params["underwearType"] = look.underwearType;
    return params;
}

// The call can end in success, in an error or in a refusal. The refusal callback is wrapped so
// that it receives the message; without onRefused the wrapper stays empty and is passed on as
// such.
void CloudHelper::CreateCharacter(const CharacterLook& look, Callback then, Callback onError,
                                  std::function<void(const std::string&)> onRefused) {
    Callback refused;
    if (onRefused) {
        // lastRefusalMessage is read when the refusal is delivered, not when the call is made, so
        // the text belongs to an answer rather than to the state before it.
        refused = [onRefused = std::move(onRefused)] { onRefused(lastRefusalMessage); };
    }
    // onError fills two of the parameters, so it is passed by copy; moving it into one of them
    // could leave the other empty.
    DoCheckedCloudscriptCall("CreateCharacter", CharacterParameters(look), NO_RESULT,
                             [then = std::move(then)] {
                                 if (then) then();
                             },
                             onError, onError, std::move(refused));
}

// The reply is turned into a record by JsonToSimplePlayerData before then sees it. The reference
// handed to then is to that call's own data, so a caller that needs it later should copy it.
void CloudHelper::GetPlayerData(const std::string& playerId, std::function<void(const SimplePlayerData&)> then,
                                Callback onError) {
    DoCheckedCloudscriptCall("GetLeaderboardPlayerData", platform::ToJson(PlayerIdParams{playerId}),
                             server::JsonToSimplePlayerData,
                             [then = std::move(then)](SimplePlayerData& data) {
                                 if (then) then(data);
                             },
                             std::move(onError));
}

void CloudHelper::CheckWarnings(int warningsChecked, Callback then, Callback onError) {
    DoCheckedCloudscriptCall("CheckWarnings", platform::ToJson(WarningsParams{warningsChecked}), NO_RESULT,
                             [then = std::move(then)] {
                                 if (then) then();
                             },
                             std::move(onError));
}

// Wipes the device's traces of the account. A failing step is logged and the next one still runs.
// The kept deletion goes last: if the run ends halfway, the file is still there and the next start
// takes the deletion up again.
void CloudHelper::ForgetDeletedAccount() {
    LogOut();
    platform::Preferences& preferences = platform::Preferences::Shared();
    preferences.DeleteAll();
    std::string error;
    if (!preferences.Save(&error)) engine::Log::Error("CloudHelper: Could not clear the preferences: " + error);
    // The reset record also forgets the legacy password in protected storage.
    SaveFile::Delete();
    std::error_code ec;
    // A file that is already gone is not an error for remove, so this also works when no deletion
    // was kept.
    std::filesystem::remove(PendingDeletionPath(), ec);
    if (ec) engine::Log::Error("CloudHelper: Could not drop the kept account deletion: " + ec.message());
}

// Takes up a deletion that an earlier run could not finish. The kept file decides: a marker makes
// the player ask again, a proof is sent once more, and without a file nothing happens.
void CloudHelper::FinishPendingAccountDeletion() {
    const KeptDeletion kept = PendingDeletion();
    if (kept.askAgain) {
        // The marker file is not removed here, so the request outlives this run as well.
        state.deletionToAskAgain = true;
        Tell(DELETION_UNREADABLE_MESSAGE);
        return;
    }
    const std::optional<DeletePlayerBody>& deletion = kept.proof;
    if (!deletion) return;
    // The file is left alone, so the deletion waits for a later start that has a client.
    if (!http) {
        engine::Log::Error("CloudHelper: An account deletion waits, and there is no HTTP client to finish it");
        return;
    }
    engine::Log::Info("CloudHelper: Finishing the account deletion begun before");
    // The handler captures nothing and works through static members only, so it does not depend on
    // the object that started the request.
    http->Send(DeleteAccountRequest(deletion->masterPlayerId, deletion->deletionToken), [](const platform::HttpResponse& response) {
        // Without an answer the outcome is unknown. The kept file stays, and the next start sends
        // the same proof again.
        if (!response.connected) {
            engine::Log::Error("Error sending delete account request. " + response.error);
            return;
        }
        if (!response.IsSuccess()) {
            // The proof lapsed unused: the account was not deleted and stays.
            engine::Log::Warning("CloudHelper: The account deletion begun before was refused with status " +
                                 std::to_string(response.status) + "; the account is kept");
            // The refused proof is dropped, otherwise each start would send it again.
            std::error_code ec;
            std::filesystem::remove(PendingDeletionPath(), ec);
            return;
        }
        // The device is cleared before the player is told, so the wipe does not wait for the
        // alert. Quitting is tied to closing the alert, which gives the player time to read it.
        ForgetDeletedAccount();
        Tell(ACCOUNT_DELETED_MESSAGE, [] { platform::Quit::Request(); });
    });
}

// This call is what makes a kept deletion useful: whatever DeleteAccount left behind is picked up
// here.
void CloudHelper::Start() { FinishPendingAccountDeletion(); }

// Shared by DeleteAccount and the retry at start, so both send the same request for the same id
// and token. The host is read from the account settings at each call, not from the kept file.
platform::HttpRequest CloudHelper::DeleteAccountRequest(const std::string& id, const std::string& deletionToken) {
    platform::HttpRequest request;
    request.method = "POST";
    request.url = "https://" + accountSettings().chatServerDomain + "/delete-player";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = platform::JsonText(platform::ToJson(DeletePlayerBody{id, deletionToken}));
    return request;
}

// Works in two steps. The FlagForDeletion script marks the account and returns a token; that
// token, with the account id, is then posted to the chat server, which answers with the final
// status.
void CloudHelper::DeleteAccount(Callback then, Callback onError) {
    DoCheckedCloudscriptCall(
        "FlagForDeletion", std::nullopt,
        [](const Json& reply) {
            std::optional<std::string> token = ParseJsonString(reply, "deletionToken");
            // An empty token is refused like a missing one, before anything is kept or sent,
            // because the token is the proof the second request rests on.
            if (!token || token->empty()) throw ReadError("FlagForDeletion: no deletion token");
            return *token;
        },
        [then, onError](std::string& token) {
            // This runs when the script has answered, some time after the call, so the client and
            // the instance are tested here and not at the top of the method.
            if (!http || !instance) {
                engine::Log::Error("Error sending delete account request: there is no HTTP client or server client");
                FailDeletion(onError);
                return;
            }
            // The server has flagged the account: the deletion is kept until the device has
            // forgotten the account, whatever becomes of this run.
            const DeletePlayerBody deletion{accountId, token};
            // Must come before Send: if the run ends while the answer is under way, the proof is
            // already on the device and the next start can use it.
            KeepPendingDeletion(deletion);
            // The answer is told to the player only while the server client that asked is there.
            const engine::Ref<CloudHelper> self(instance);
            http->Send(DeleteAccountRequest(deletion.masterPlayerId, deletion.deletionToken),
                       [self, then, onError](const platform::HttpResponse& response) {
                if (!response.connected) {
                    engine::Log::Error("Error sending delete account request. " + response.error);
                    // A lost connection does not show whether the request arrived, hence the text
                    // for an unconfirmed deletion instead of a failed one. The kept file stays for
                    // the next start.
                    if (self) FailDeletion(onError, DELETE_ACCOUNT_UNCONFIRMED_MESSAGE);
                    return;
                }
                // The body is wrapped as a JSON text and not parsed, so a reply in another format
                // can be logged too.
                Log("Delete account request completed with status " + std::to_string(response.status) +
                    ". Response text was: " + platform::JsonExcerpt(Json(response.body)));
                if (!response.IsSuccess()) {
                    engine::Log::Error("The delete account request was refused with status " + std::to_string(response.status));
                    // A refusal settles the matter, so the file is dropped whether or not the
                    // asking client is still there; only the message depends on self.
                    std::error_code ec;
                    std::filesystem::remove(PendingDeletionPath(), ec);
                    if (self) FailDeletion(onError);
                    return;
                }
                // Neither the message nor then is delivered once the client has gone. The kept
                // file is left on purpose, as it is what brings the next start back to this
                // deletion.
                if (!self) {
                    engine::Log::Warning("CloudHelper: The account was deleted after its screen had gone; the device "
                                         "forgets it at the next start");
                    return;
                }
                // The kept file is still in place at this point. ForgetDeletedAccount drops it,
                // together with the rest of the local data.
                if (then) then();
            });
        },
        [onError] { FailDeletion(onError); });
}

// Nothing is reported back to the caller: success is ignored and a failure only reaches the log.
void CloudHelper::UpdateDisplayName(const std::string& name) {
    if (!backend) {
        engine::Log::Error("Error updating display name: there is no backend client");
        return;
    }
    backend->UpdateDisplayName({name}, {}, [](const platform::BackendError& error) {
        engine::Log::Error("Error updating display name.");
        engine::Log::Error(error.Report());
    });
}

// then runs only when the news has arrived; a failure is logged and the caller hears nothing.
void CloudHelper::GetNews(std::function<void(const std::vector<platform::TitleNewsItem>&)> then) {
    if (!backend) {
        engine::Log::Error("Error reading the news: there is no backend client");
        return;
    }
    backend->GetTitleNews(
        [then = std::move(then)](const platform::TitleNewsResult& result) {
            if (then) then(result.news);
        },
        [](const platform::BackendError& error) { LogBackendError(nullptr, error); });
}

// Without a backend onError runs at once, before this method returns, so a caller must have its
// state ready before calling.
void CloudHelper::GetLevelLeaderboard(int startPos, int maxResults,
                                      std::function<void(const platform::LeaderboardResult&)> onSuccess,
                                      Callback onError) {
    if (!backend) {
        engine::Log::Error("Error fetching power level leaderboard: there is no backend client");
        if (onError) onError();
        return;
    }
    backend->GetLeaderboard({LEVEL_LEADERBOARD, startPos, maxResults}, std::move(onSuccess),
                            [onError = std::move(onError)](const platform::BackendError& error) {
                                LogBackendError("Error fetching power level leaderboard. Here's some debug information:", error);
                                if (onError) onError();
                            });
}

// Starts at position 0, the top of the board. No onError is given, so a failure shows only in the
// log.
void CloudHelper::GetLevelLeaderboard(std::function<void(const platform::LeaderboardResult&)> onSuccess) {
    GetLevelLeaderboard(0, DEFAULT_LEADERBOARD_RESULTS, std::move(onSuccess));
}

void CloudHelper::GetLevelLeaderboardAroundPlayer(const std::string& playerId, int maxResults,
                                                  std::function<void(const platform::LeaderboardResult&)> onSuccess,
                                                  Callback onError) {
    if (!backend) {
        engine::Log::Error("Error fetching power level leaderboard: there is no backend client");
        if (onError) onError();
        return;
    }
    // The id is copied into the error handler because the caller's reference may be gone when the
    // answer comes.
    backend->GetLeaderboardAroundPlayer(
        {LEVEL_LEADERBOARD, playerId, maxResults}, std::move(onSuccess),
        [playerId, onError = std::move(onError)](const platform::BackendError& error) {
            // Held in a named local so that the pointer from c_str() stays valid while
            // LogBackendError uses it.
            const std::string warning =
                "Error fetching power level leaderboard around player " + playerId + ". Here's some debug information:";
            LogBackendError(warning.c_str(), error);
            if (onError) onError();
        });
}

void CloudHelper::GetLevelLeaderboardAroundPlayer(int maxResults,
                                                  std::function<void(const platform::LeaderboardResult&)> onSuccess,
                                                  Callback onError) {
    GetLevelLeaderboardAroundPlayer("", maxResults, std::move(onSuccess), std::move(onError));
}
