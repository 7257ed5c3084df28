/*
 * Logs the player in to the backend, links ids and e-mail addresses to the account, and turns
 * failures into alerts. Each log-in method starts a free Attempt function with a transient retry
 * count of zero; that function builds a request and hands it to LogInRequest, which sends it
 * through Request to the backend client. Results come back in callbacks: log-ins other than the
 * temporary one end in PostLogin, which stores the account id before the caller's continuation
 * runs. A failure that the operation does not take itself ends in HandleLogInError, which pauses
 * and retries or shows an alert. Username linking later sends that stored account id, so a log-in
 * has to come first.
 */
#include <charconv>

#include "engine/Log.h"
#include "engine/RichText.h"
#include "platform/Analytics.h"
#include "platform/DeviceId.h"
#include "platform/Quit.h"
#include "server/CloudHelper.h"
#include "kit/LogSafe.h"
#include "kit/AlertMessage.h"

namespace {

using platform::BackendClient;
using platform::BackendError;
using platform::LoginResult;
using Code = platform::BackendError::Code;

// HandleLogInError looks for this text anywhere inside the error message, case included. A failure
// whose message lacks it is not retried without the player.
constexpr const char* TRANSIENT_FAILURE = "Failed to receive data";

// Makes one request on the backend client.
template <typename Result>
using Send = std::function<void(BackendClient& backend, BackendClient::OnSuccess<Result> onSuccess,
                                BackendClient::OnFailure onFailure)>;

// One account request. Without a backend client it fails like a request that could not be
// started, so every outcome reaches the caller through onSuccess or onFailure.
template <typename Result>
void Request(const char* operation, const Send<Result>& send, BackendClient::OnSuccess<Result> onSuccess,
             BackendClient::OnFailure onFailure) {
    // Tested for each request, retries included, so a client that is gone by the time of a retry
    // also ends here.
    if (!CloudHelper::backend) {
        engine::Log::Error(std::string("CloudHelper: No backend client for ") + operation);
        BackendError error;
        // This code is neither a store code nor the ban code, and the message lacks the transient
        // text, so a log-in that fails here goes straight to the "Try Again" alert without a
        // pause.
        error.errorCode = Code::REQUEST_NOT_STARTED;
        error.errorMessage = "there is no backend client";
        if (onFailure) onFailure(error);
        return;
    }
    send(*CloudHelper::backend, std::move(onSuccess), std::move(onFailure));
}

// One log-in request: a failure that `ownError` does not take (it returns true when it does) goes
// to HandleLogInError with this operation's count of transient retries; `again` starts the
// operation again with the count it is given.
template <typename Result>
void LogInRequest(const char* operation, int transientRetries, std::function<void(int)> again,
                  const Send<Result>& send, BackendClient::OnSuccess<Result> onSuccess,
                  std::function<bool(const BackendError&)> ownError = {}) {
    Request<Result>(operation, send, std::move(onSuccess),
                    [transientRetries, again = std::move(again), ownError = std::move(ownError)](const BackendError& error) {
                        // ownError comes first and a true result ends the handling, so it must
                        // have told the caller itself. For example, a missing account in
                        // LogInWithCustomId runs onAccountMissing and shows no connection alert.
                        if (ownError && ownError(error)) return;
                        // The error is passed by address and is only needed during the call:
                        // HandleLogInError keeps the count and `again` in its callbacks, not the
                        // pointer.
                        CloudHelper::HandleLogInError(&error, transientRetries, again);
                    });
}

// Shows the shared alert. False, with nothing shown and nothing run, when the scene has none:
// a retry or a re-shown ban alert must never run in a loop without a player to press the button.
bool ShowAlert(const std::string& text, const std::string& button, std::function<void()> afterClose) {
    // Looked up at each call, because a callback may run when another alert, or none, is present.
    // An alert without its msgBox counts as none.
    AlertMessage* alert = AlertMessage::instance;
    if (!alert || !alert->msgBox) {
        engine::Log::Error("CloudHelper: No alert to show: " + text);
        return false;
    }
    alert->ShowMessage(text, button, std::move(afterClose));
    return true;
}

// The button's callback shows the same alert again, so the player cannot dismiss the ban. The
// chain ends when ShowAlert finds no alert, since it then drops the callback instead of running
// it.
void ShowBanAlert(const std::string& text) {
    ShowAlert(text, "Ok", [text] { ShowBanAlert(text); });
}

// A whole number written as one (an optional "-" and digits only).
std::optional<int> ParseVersion(const std::string& text) {
    // from_chars skips no white space and takes no leading "+", so " 3" and "+3" are refused,
    // while "-7" gives -7.
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Comparing ptr with end refuses trailing characters: "12a" parses as 12 but stops at the "a",
    // so the result is nullopt. A number too large for int sets ec and is refused too, rather than
    // being cut down.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The server copy of the save record, when the reply carries one, goes to the save file first.
void OfferServerCopy(const LoginResult& result) {
    // The log-ins that call this ask for user data in their request and call it before PostLogin,
    // so the record has been handed over by the time the caller's continuation runs.
    const auto it = result.userData.find(CloudHelper::PLAYER_DATA_KEY_EXTRA_SAVE_DATA);
    if (it != result.userData.end()) CloudHelper::ParseExtraSaveData(it->second);
}

// Shared by the three log-ins that send a custom id and differ only in the request's fields. The
// returned function holds its own copy of the request, so it does not depend on the caller's local
// variable.
Send<LoginResult> LoginWithCustomId(platform::LoginWithCustomIdRequest request) {
    return [request = std::move(request)](BackendClient& backend, auto onSuccess, auto onFailure) {
        backend.LoginWithCustomId(request, std::move(onSuccess), std::move(onFailure));
    };
}

// Logs in under the visitor id from the account settings. It does not go through PostLogin, so
// accountId stays as it was, no log-in is reported to analytics and a pending account deletion is
// not asked for again.
void TemporaryLogInAttempt(std::function<void()> then, int transientRetries) {
    platform::LoginWithCustomIdRequest request;
    request.customId = CloudHelper::accountSettings().visitorCustomId;
    // The visitor account is made if the backend does not have it yet. Whether it was new makes no
    // difference here, so the success callback ignores the result.
    request.createAccount = true;
    LogInRequest<LoginResult>(
        "TemporaryLogIn", transientRetries, [then](int retries) { TemporaryLogInAttempt(then, retries); },
        LoginWithCustomId(std::move(request)), [then](const LoginResult&) {
            if (then) then();
        });
}

// Logs in with an e-mail address and password and hands the server's save record over before
// PostLogin. Refused credentials go to onAuthFail; other failures take the shared retry path, for
// which the retry callback keeps copies of all the arguments.
void LogInWithEmailAttempt(const std::string& email, const std::string& password,
                           std::function<void(const std::optional<std::string>&)> then,
                           std::function<void()> onAuthFail, int transientRetries) {
    platform::LoginWithEmailRequest request;
    request.email = email;
    request.password = password;
    request.info.getUserData = true;
    request.info.getAccountInfo = true;
    LogInRequest<LoginResult>(
        "LogInWithEmail", transientRetries,
        [email, password, then, onAuthFail](int retries) { LogInWithEmailAttempt(email, password, then, onAuthFail, retries); },
        [request](BackendClient& backend, auto onSuccess, auto onFailure) {
            backend.LoginWithEmail(request, std::move(onSuccess), std::move(onFailure));
        },
        [then](const LoginResult& result) {
            // The linked custom id from the reply goes to the caller's continuation. It is
            // optional: an empty value tells the caller that the reply named no linked id.
            const std::optional<std::string> guid = result.linkedCustomId;
            OfferServerCopy(result);
            CloudHelper::PostLogin(result, [then, guid] {
                if (then) then(guid);
            });
        },
        [password, onAuthFail](const BackendError& error) {
            // Only these two statuses count as refused credentials. Returning false for the
            // others, such as a lost connection, leaves them to HandleLogInError and keeps the
            // stored password.
            if (error.httpCode != CloudHelper::HTTP_BAD_REQUEST && error.httpCode != CloudHelper::HTTP_UNAUTHORIZED)
                return false;
            // A stored legacy password that was refused would be tried again at every start.
            if (!password.empty() && password == SaveFile::GetLegacyPassword()) {
                // Reached only when the refused password equals the stored one, so a mistyped
                // password does not delete a different stored password.
                engine::Log::Info("CloudHelper: The stored password was refused; it is forgotten");
                SaveFile::DeleteLegacyPassword();
            }
            if (onAuthFail) onAuthFail();
            return true;
        });
}

// Logs in with the id of this device. The request asks for no user data, so there is no server
// save record to hand over before PostLogin.
void LogInWithDeviceIdAttempt(std::function<void()> then, int transientRetries) {
    platform::LoginWithDeviceIdRequest request;
    request.deviceId = platform::DeviceId::Get();
    // An unknown device must not be given a new, empty account; the request fails instead and goes
    // to HandleLogInError.
    request.createAccount = false;
    LogInRequest<LoginResult>(
        "LogInWithAndroidDeviceId", transientRetries, [then](int retries) { LogInWithDeviceIdAttempt(then, retries); },
        [request](BackendClient& backend, auto onSuccess, auto onFailure) {
            backend.LoginWithDeviceId(request, std::move(onSuccess), std::move(onFailure));
        },
        [then](const LoginResult& result) { CloudHelper::PostLogin(result, then); });
}

// Logs in with a known custom id, handing the server's save record over before PostLogin. The same
// id is used for each retry, unlike in CreateAccountAttempt.
void LogInWithCustomIdAttempt(const std::string& customId, std::function<void()> then,
                              std::function<void()> onAccountMissing, int transientRetries) {
    platform::LoginWithCustomIdRequest request;
    request.customId = customId;
    // With creation off, a missing account comes back as an error that the handler below can
    // recognise, instead of being replaced by an empty one.
    request.createAccount = false;
    request.info.getUserData = true;
    LogInRequest<LoginResult>(
        "LogInWithCustomId", transientRetries,
        [customId, then, onAccountMissing](int retries) {
            LogInWithCustomIdAttempt(customId, then, onAccountMissing, retries);
        },
        LoginWithCustomId(std::move(request)),
        [then](const LoginResult& result) {
            OfferServerCopy(result);
            CloudHelper::PostLogin(result, then);
        },
        [customId, onAccountMissing](const BackendError& error) {
            // Without an onAccountMissing callback nobody would hear of the missing account, so
            // false leaves it to HandleLogInError and its alert.
            if (error.errorCode != Code::ACCOUNT_NOT_FOUND || !onAccountMissing) return false;
            // Trying again cannot find it, and a new account in its place is the player's choice.
            engine::Log::Warning("CloudHelper: The backend holds no account for the id " + LogSafe::Prefix(customId));
            onAccountMissing();
            return true;
        });
}

// `attempt` counts the fresh ids tried in a row; `transientRetries` the transient failures.
void CreateAccountAttempt(std::function<void()> then, int attempt, int transientRetries) {
    // A retry draws a new id and counts ids from 1 again. Were the same id sent after a lost
    // reply, an account that the first try had created would come back as not new and be turned
    // down below.
    const auto again = [then](int retries) { CreateAccountAttempt(then, 1, retries); };
    const std::string guid = SaveFile::GenerateNewGuid();
    // No id could be generated, so no request is sent. The null error skips the error checks in
    // HandleLogInError and leads directly to the alert.
    if (guid.empty()) {
        CloudHelper::HandleLogInError(nullptr, transientRetries, again);
        return;
    }
    platform::LoginWithCustomIdRequest request;
    request.customId = guid;
    request.createAccount = true;
    LogInRequest<LoginResult>(
        "CreateAccountWithGuid", transientRetries, again, LoginWithCustomId(std::move(request)),
        [then, attempt, again](const LoginResult& result) {
            // Creation is allowed in the request, so success alone does not show that the account
            // is ours: the same call also logs in to an existing account. Only this flag tells the
            // two apart.
            if (result.newlyCreated) {
                CloudHelper::PostLogin(result, then);
                return;
            }
            // The id already had an account: never take over someone else's.
            CloudHelper::LogOut();
            // `attempt` starts at 1 and includes the id just refused. With a limit of 3, ids 1 and
            // 2 would each be followed by another try, and the third would end in the alert.
            if (attempt >= CloudHelper::MAX_NEW_ACCOUNT_ATTEMPTS) {
                engine::Log::Error("CloudHelper: " + std::to_string(attempt) + " new ids in a row were taken");
                // With no error the transient branch cannot run, so this shows the alert; "Try
                // Again" then starts over with the first attempt.
                CloudHelper::HandleLogInError(nullptr, 0, again);
                return;
            }
            // A taken id raises only the id count and sets the transient count back to 0, so the
            // new id gets its full share of transient retries.
            CloudHelper::RunAfter(CloudHelper::RETRY_PAUSE_SECONDS,
                                  [then, attempt] { CreateAccountAttempt(then, attempt + 1, 0); });
        });
}

// Links a custom id to the account that is logged in. On success `then` receives the id that was
// really linked, which differs from the one passed in when that one was taken, so callers must
// keep the id they are given here.
void AddGuidAttempt(const std::string& guid, std::function<void(const std::string&)> then, int transientRetries) {
    platform::LinkCustomIdRequest request;
    request.customId = guid;
    // An id that belongs to another account is reported as LINKED_ID_CLAIMED rather than being
    // taken away from it.
    request.forceLink = false;
    LogInRequest<platform::NoResult>(
        "AddGuidToExistingAccount", transientRetries, [guid, then](int retries) { AddGuidAttempt(guid, then, retries); },
        [request](BackendClient& backend, auto onSuccess, auto onFailure) {
            backend.LinkCustomId(request, std::move(onSuccess), std::move(onFailure));
        },
        [guid, then](const platform::NoResult&) {
            if (then) then(guid);
        },
        [guid, then](const BackendError& error) {
            if (error.errorCode != Code::LINKED_ID_CLAIMED) return false;
            engine::Log::Info("CloudHelper: The id " + LogSafe::Prefix(guid) + " is taken; trying a new one");
            // This overload generates a fresh id and starts with no transient retries counted.
            // `then` travels along and runs once an id has been linked.
            CloudHelper::AddGuidToExistingAccount(then);
            return true;
        });
}

}  // namespace

// ----- Messages ------------------------------------------------------------------------------

std::string CloudHelper::ConnectionErrorMessage() {
    return "Please check your Internet connection and try again. If it still isn't working, let Vennick know in "
           "Discord or at " +
           accountSettings().supportEmail + ".";
}

// Either text may be empty, as HandleBan passes empty strings when the error carries no details;
// the message then shows the label with nothing after it.
std::string CloudHelper::BanMessage(const std::string& reason, const std::string& endTime) {
    // Both come from the server: never read as markup.
    return "Your account has been banned.\r\n\r\nReason: " + engine::RichText::Escape(reason) +
           "\r\n\r\nBan end time (UTC): " + engine::RichText::Escape(endTime) + ".\r\n\r\n";
}

// Groups the codes by what the player can do: correct the input, restart and import the account,
// or ask for help.
std::string CloudHelper::LinkErrorMessage(Code code) {
    switch (code) {
        case Code::INVALID_PARAMETERS:
        case Code::INVALID_EMAIL: return "This email address is not valid. Please try another.";
        case Code::EMAIL_NOT_AVAILABLE:
            return "This email address is already linked to an account. Please restart the game and choose the "
                   "IMPORT FROM CLOUD option on the start screen.";
        case Code::INVALID_PASSWORD:
            return "This password is invalid. Please ensure you enter a valid password with length of 6-100 "
                   "characters.";
        // The username is the account id and is not typed by the player, so the player cannot
        // correct these errors. The code name is added to the text for support.
        case Code::INVALID_USERNAME:
        case Code::USERNAME_NOT_AVAILABLE:
        case Code::ALREADY_LINKED:
            return "Something went wrong with your cloud link. This error shouldn't happen -- please let Vennick "
                   "know at " +
                   accountSettings().supportEmail + " or in Discord. Error code: " + BackendError::CodeName(code);
        // Also reached without a backend client, since Request then reports REQUEST_NOT_STARTED.
        default: return "Unable to link to cloud. Please check your Internet connection and try again.";
    }
}

// Builds the text from the error alone, so the same error gives the same text. HandleStoreTrouble
// relies on this to recognise an alert that is already open.
std::string CloudHelper::StoreTroubleMessage(const BackendError& error) {
    // Returns the first text stored under the name, escaped for display, or an empty string when
    // the name is absent or has no texts.
    const auto detail = [&](const char* name) {
        for (const auto& [key, texts] : error.errorDetails)
            if (key == name && !texts.empty()) return engine::RichText::Escape(texts.front());
        return std::string();
    };
    const std::string store = detail("store");
    switch (error.errorCode) {
        case Code::STORE_DAMAGED:
            // A non-empty "keptAs" means that the damaged store has been moved aside, so a restart
            // is enough.
            if (const std::string kept = detail("keptAs"); !kept.empty()) {
                return "The game's store of your account on this computer is damaged, so the game cannot read it. "
                       "It has been kept as " +
                       kept + " and the game will start with a new store. Please restart the game.";
            }
            // Without it the damaged store is still in place, and the player has to move it before
            // restarting.
            return "The game's store of your account on this computer (" + store +
                   ") is damaged and could not be moved aside: " + engine::RichText::Escape(error.errorMessage) +
                   ". Please move it out of the game's data folder, then restart the game.";
        case Code::STORE_FULL:
            return "The disk that holds the game's data (" + store +
                   ") is full, so the game cannot keep your progress. Please free some space on it, then restart "
                   "the game.";
        // HandleStoreTrouble lets three codes through, and STORE_UNUSABLE is the one that lands
        // here.
        default:
            return "The game cannot use its store on this computer (" + store +
                   "): " + engine::RichText::Escape(error.errorMessage) +
                   ". Please check the game's data folder, then restart the game. If it keeps happening, let Vennick "
                   "know at " +
                   accountSettings().supportEmail + ".";
    }
}

// ----- Failures ------------------------------------------------------------------------------

bool CloudHelper::HandleStoreTrouble(const BackendError& error) {
    // True means the failure is dealt with and the caller must neither retry nor show another
    // message; false leaves other codes to the caller.
    if (error.errorCode != Code::STORE_DAMAGED && error.errorCode != Code::STORE_FULL &&
        error.errorCode != Code::STORE_UNUSABLE)
        return false;
    engine::Log::Error(error.Report());
    const std::string text = StoreTroubleMessage(error);
    // Every call fails the same way: one alert says it.
    AlertMessage* alert = AlertMessage::instance;
    // Showing the alert again for each failing call would only replace it with itself. A different
    // text still gets through, because the comparison is on the whole message.
    if (alert && alert->IsOpen() && alert->message && alert->message->text == text) return true;
    ShowAlert(text, "Quit", [] { platform::Quit::Request(); });
    return true;
}

// True means that the error was a ban and has been dealt with, which keeps HandleLogInError from
// retrying or offering "Try Again".
bool CloudHelper::HandleBan(const BackendError& error) {
    if (error.errorCode != Code::ACCOUNT_BANNED) return false;
    // The last entry of the details names the reason; its first text is the ban's end.
    std::string reason, endTime;
    // Details ending in the entry {"R", {"T", "U"}} give reason "R" and end time "T". Both checks
    // are needed because back() and front() must not be called on an empty container.
    if (!error.errorDetails.empty()) {
        reason = error.errorDetails.back().first;
        if (!error.errorDetails.back().second.empty()) endTime = error.errorDetails.back().second.front();
    }
    engine::Log::Error("Account was banned for: " + reason);
    ShowBanAlert(BanMessage(reason, endTime));
    // Listeners are told whether or not an alert could be shown.
    onBanned.Invoke();
    return true;
}

// Decides what follows a failed log-in step: store trouble first, then a ban, then a timed retry,
// and last the alert. A null error means that no request failed but the operation cannot go on,
// and leads straight to the alert.
void CloudHelper::HandleLogInError(const BackendError* error, int transientRetries,
                                   std::function<void(int transientRetries)> retry) {
    if (error) {
        if (HandleStoreTrouble(*error)) return;
        engine::Log::Error(error->Report());
        if (HandleBan(*error)) return;
        // The count is the number of retries already made. With a limit of 2, counts 0 and 1 each
        // pause and run retry with 1 and 2, and a failure at count 2 shows the alert.
        if (error->errorMessage.find(TRANSIENT_FAILURE) != std::string::npos && transientRetries < MAX_IMMEDIATE_RETRIES) {
            // `retry` is moved only in this branch, which returns, so it is still intact for the
            // alert below.
            RunAfter(RETRY_PAUSE_SECONDS, [retry = std::move(retry), transientRetries] {
                if (retry) retry(transientRetries + 1);
            });
            return;
        }
    }
    // The player's "Try Again" starts the operation afresh.
    ShowAlert(ConnectionErrorMessage(), "Try Again", [retry = std::move(retry)] {
        if (retry) retry(0);
    });
}

// ----- Log-ins -------------------------------------------------------------------------------

void CloudHelper::PostLogin(const platform::LoginResult& result, const std::function<void()>& then) {
    // Set before the continuation runs, so that the continuation can already use it, for example
    // to link an e-mail address.
    accountId = result.accountId;
    if (then) then();
    platform::Analytics::Default().LogLogin();
    // Runs after the caller's continuation. The flag is cleared before the request goes out, so a
    // later log-in does not ask a second time.
    if (state.deletionToAskAgain) {
        // The deletion the player asked for, whose proof was lost: asked for again, as from the
        // settings, and carried out the same way.
        state.deletionToAskAgain = false;
        engine::Log::Info("CloudHelper: Asking again for the account deletion whose proof was lost");
        DeleteAccount([] {
            // The local traces of the account go before the message, so they are gone however the
            // player then leaves the game.
            ForgetDeletedAccount();
            // The game quits either way: on the button when there is an alert, and at once when
            // there is none to press.
            if (AlertMessage::instance) {
                AlertMessage::instance->ShowMessage(ACCOUNT_DELETED_MESSAGE, "Ok", [] { platform::Quit::Request(); });
            } else {
                platform::Quit::Request();
            }
        });
    }
}

void CloudHelper::TemporaryLogIn(std::function<void()> then) { TemporaryLogInAttempt(std::move(then), 0); }

// Fetches both policies with their versions. It uses Request directly, so nothing is retried here
// and the caller decides in onError what to do next.
void CloudHelper::LoadPolicies(
    std::function<void(const std::string&, int, const std::string&, int)> then, std::function<void()> onError) {
    Request<platform::TitleDataResult>(
        "LoadPolicies",
        [](BackendClient& backend, auto onSuccess, auto onFailure) {
            backend.GetTitleData(std::move(onSuccess), std::move(onFailure));
        },
        [then, onError](const platform::TitleDataResult& result) {
            const auto value = [&](const char* key) -> std::optional<std::string> {
                const auto it = result.data.find(key);
                if (it == result.data.end()) return std::nullopt;
                return it->second;
            };
            const auto privacy = value("privacyPolicy"), terms = value("termsPolicy");
            // A missing key becomes an empty string, which ParseVersion refuses, so a missing
            // version and an unreadable one such as "2x" are treated alike. All four values must
            // be there, or the caller gets onError and no partial result.
            const auto privacyVersion = ParseVersion(value("privacyVersion").value_or(""));
            const auto termsVersion = ParseVersion(value("termsVersion").value_or(""));
            if (!privacy || !terms || !privacyVersion || !termsVersion) {
                engine::Log::Error("CloudHelper: The title data lacks the policies or their versions");
                if (onError) onError();
                return;
            }
            if (then) then(*privacy, *privacyVersion, *terms, *termsVersion);
        },
        [onError](const BackendError& error) {
            // The store's alert ends the game; the caller's retries could not help.
            if (HandleStoreTrouble(error)) return;
            engine::Log::Error(error.Report());
            if (onError) onError();
        });
}

void CloudHelper::LogInWithEmail(const std::string& email, const std::string& password,
                                 std::function<void(const std::optional<std::string>&)> then,
                                 std::function<void()> onAuthFail) {
    LogInWithEmailAttempt(email, password, std::move(then), std::move(onAuthFail), 0);
}

void CloudHelper::LogInWithAndroidDeviceId(std::function<void()> then) { LogInWithDeviceIdAttempt(std::move(then), 0); }

void CloudHelper::LogInWithCustomId(const std::string& customId, std::function<void()> then,
                                    std::function<void()> onAccountMissing) {
    // A custom id is enough to log in with, so it goes through LogSafe::Prefix before it reaches
    // the log.
    engine::Log::Info("CloudHelper: Logging in with custom id " + LogSafe::Prefix(customId));
    LogInWithCustomIdAttempt(customId, std::move(then), std::move(onAccountMissing), 0);
}

// The id count starts at 1 because the first id is already an attempt, while the transient count
// starts at 0.
void CloudHelper::CreateAccountWithGuid(std::function<void()> then) { CreateAccountAttempt(std::move(then), 1, 0); }

// ----- Linking -------------------------------------------------------------------------------

void CloudHelper::AddGuidToExistingAccount(std::function<void(const std::string&)> then) {
    AddGuidToExistingAccount(SaveFile::GenerateNewGuid(), std::move(then));
}

void CloudHelper::AddGuidToExistingAccount(const std::string& guid, std::function<void(const std::string&)> then) {
    AddGuidAttempt(guid, std::move(then), 0);
}

// Adds an e-mail address and password to the current account. Failures go to onError as text for
// the player, without retries or an alert of their own.
void CloudHelper::AddUsernameAndPasswordToAccount(const std::string& email, const std::string& password,
                                                  std::function<void()> then,
                                                  std::function<void(const std::string&)> onError) {
    platform::AddUsernamePasswordRequest request;
    // PostLogin fills this in, so a log-in must have finished before the call.
    request.username = accountId;
    request.email = email;
    request.password = password;
    Request<platform::NoResult>(
        "AddUsernameAndPasswordToAccount",
        [request](BackendClient& backend, auto onSuccess, auto onFailure) {
            backend.AddUsernamePassword(request, std::move(onSuccess), std::move(onFailure));
        },
        [then](const platform::NoResult&) {
            if (then) then();
            SubmitEvent("LinkedToCloud");
        },
        [onError](const BackendError& error) {
            engine::Log::Error("ERROR ADDING USERNAME PASSWORD.");
            engine::Log::Error(BackendError::CodeName(error.errorCode));
            const Code code = error.errorCode;
            // These are the codes for which LinkErrorMessage sends the player to support; an event
            // records them, while input errors are only logged.
            if (code == Code::INVALID_USERNAME || code == Code::USERNAME_NOT_AVAILABLE || code == Code::ALREADY_LINKED) {
                EventProperties properties = EventProperties::object();
                properties["ErrorCode"] = static_cast<int>(code);
                properties["Username"] = accountId;
                // The e-mail address is personal data and stays out of analytics.
                SubmitEvent("CloudLinkError", properties);
            }
            if (onError) onError(LinkErrorMessage(code));
        });
}

void CloudHelper::SendPasswordResetEmail(const std::string& email, std::function<void()> then,
                                         std::function<void(bool)> onError) {
    platform::SendAccountRecoveryEmailRequest request;
    request.email = email;
    request.titleId = accountSettings().titleId;
    Request<platform::NoResult>(
        "SendPasswordResetEmail",
        [request](BackendClient& backend, auto onSuccess, auto onFailure) {
            backend.SendAccountRecoveryEmail(request, std::move(onSuccess), std::move(onFailure));
        },
        [then](const platform::NoResult&) {
            if (then) then();
        },
        [onError](const BackendError& error) {
            // True tells the caller that the address is the trouble and another one may help;
            // false stands for other failures, such as a missing backend client.
            if (onError) onError(error.errorCode == Code::NO_CONTACT_EMAIL || error.errorCode == Code::INVALID_EMAIL);
            engine::Log::Error("ERROR SENDING ACCOUNT RECOVERY EMAIL");
        });
}

// Drops the credentials held by the backend client and does nothing without one. accountId is left
// alone and keeps its value until the next PostLogin.
void CloudHelper::LogOut() {
    if (backend) backend->ForgetAllCredentials();
}
