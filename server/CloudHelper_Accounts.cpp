#include <charconv>

#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "platform/Analytics.h"
#include "platform/DeviceId.h"
#include "server/CloudHelper.h"
#include "server/LogSafe.h"
#include "shell/AlertMessage.h"
#include "shell/Game.h"

namespace {

using platform::BackendError;
using Code = platform::BackendError::Code;

constexpr const char* TRANSIENT_FAILURE = "Failed to receive data";

// Transient failures retried in a row; any log-in that gets through, or an alert, starts again.
int transientRetries = 0;
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] { transientRetries = 0; });

bool HasBackend(const char* operation) {
    if (CloudHelper::backend) return true;
    engine::Log::Error(std::string("CloudHelper: No backend client for ") + operation);
    return false;
}

// Shows the shared alert. False, with nothing shown and nothing run, when the scene has none:
// a retry or a re-shown ban alert must never run in a loop without a player to press the button.
bool ShowAlert(const std::string& text, const std::string& button, std::function<void()> afterClose) {
    AlertMessage* alert = AlertMessage::instance;
    if (!alert || !alert->msgBox) {
        engine::Log::Error("CloudHelper: No alert to show: " + text);
        return false;
    }
    alert->ShowMessage(text, button, std::move(afterClose));
    return true;
}

void ShowBanAlert(const std::string& text) {
    ShowAlert(text, "Ok", [text] { ShowBanAlert(text); });
}

// A whole number written as one (an optional "-" and digits only).
std::optional<int> ParseVersion(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The server copy of the save record, when the reply carries one, goes to the save file first.
void OfferServerCopy(const platform::LoginResult& result) {
    const auto it = result.userData.find(CloudHelper::PLAYER_DATA_KEY_EXTRA_SAVE_DATA);
    if (it != result.userData.end()) CloudHelper::ParseExtraSaveData(it->second);
}

void CreateAccountAttempt(std::function<void()> then, int attempt) {
    const std::string guid = SaveFile::GenerateNewGuid();
    if (guid.empty()) {
        CloudHelper::HandleLogInError(nullptr, [then] { CloudHelper::CreateAccountWithGuid(then); });
        return;
    }
    platform::LoginWithCustomIdRequest request;
    request.customId = guid;
    request.createAccount = true;
    CloudHelper::backend->LoginWithCustomId(
        request,
        [then, attempt](const platform::LoginResult& result) {
            if (result.newlyCreated) {
                CloudHelper::PostLogin(result, then);
                return;
            }
            // The id already had an account: never take over someone else's.
            CloudHelper::LogOut();
            if (attempt >= CloudHelper::MAX_NEW_ACCOUNT_ATTEMPTS) {
                engine::Log::Error("CloudHelper: " + std::to_string(attempt) + " new ids in a row were taken");
                CloudHelper::HandleLogInError(nullptr, [then] { CloudHelper::CreateAccountWithGuid(then); });
                return;
            }
            Game::WaitAnd(CloudHelper::RETRY_PAUSE_SECONDS, [then, attempt] { CreateAccountAttempt(then, attempt + 1); });
        },
        [then](const BackendError& error) {
            CloudHelper::HandleLogInError(&error, [then] { CloudHelper::CreateAccountWithGuid(then); });
        });
}

}  // namespace

// ----- Messages ------------------------------------------------------------------------------

std::string CloudHelper::ConnectionErrorMessage() {
    return "Please check your Internet connection and try again. If it still isn't working, let Vennick know in "
           "Discord or at " +
           accountSettings().supportEmail + ".";
}

std::string CloudHelper::BanMessage(const std::string& reason, const std::string& endTime) {
    return "Your account has been banned.\r\n\r\nReason: " + reason + "\r\n\r\nBan end time (UTC): " + endTime +
           ".\r\n\r\n";
}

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
        case Code::INVALID_USERNAME:
        case Code::USERNAME_NOT_AVAILABLE:
        case Code::ALREADY_LINKED:
            return "Something went wrong with your cloud link. This error shouldn't happen -- please let Vennick "
                   "know at " +
                   accountSettings().supportEmail + " or in Discord. Error code: " + BackendError::CodeName(code);
        default: return "Unable to link to cloud. Please check your Internet connection and try again.";
    }
}

// ----- Failures ------------------------------------------------------------------------------

bool CloudHelper::HandleBan(const BackendError& error) {
    if (error.errorCode != Code::ACCOUNT_BANNED) return false;
    // The last entry of the details names the reason; its first text is the ban's end.
    std::string reason, endTime;
    if (!error.errorDetails.empty()) {
        reason = error.errorDetails.back().first;
        if (!error.errorDetails.back().second.empty()) endTime = error.errorDetails.back().second.front();
    }
    engine::Log::Error("Account was banned for: " + reason);
    ShowBanAlert(BanMessage(reason, endTime));
    return true;
}

void CloudHelper::HandleLogInError(const BackendError* error, std::function<void()> retry) {
    if (error) {
        engine::Log::Error(error->Report());
        if (HandleBan(*error)) return;
        if (error->errorMessage.find(TRANSIENT_FAILURE) != std::string::npos &&
            transientRetries < MAX_IMMEDIATE_RETRIES) {
            ++transientRetries;
            Game::WaitAnd(RETRY_PAUSE_SECONDS, std::move(retry));
            return;
        }
    }
    transientRetries = 0;
    ShowAlert(ConnectionErrorMessage(), "Try Again", std::move(retry));
}

// ----- Log-ins -------------------------------------------------------------------------------

void CloudHelper::PostLogin(const platform::LoginResult& result, const std::function<void()>& then) {
    transientRetries = 0;
    accountId = result.accountId;
    if (then) then();
    platform::Analytics::Default().LogLogin();
}

void CloudHelper::TemporaryLogIn(std::function<void()> then) {
    if (!HasBackend("TemporaryLogIn")) return;
    platform::LoginWithCustomIdRequest request;
    request.customId = accountSettings().visitorCustomId;
    request.createAccount = true;
    backend->LoginWithCustomId(
        request,
        [then](const platform::LoginResult&) {
            transientRetries = 0;
            if (then) then();
        },
        [then](const BackendError& error) { HandleLogInError(&error, [then] { TemporaryLogIn(then); }); });
}

void CloudHelper::LoadPolicies(
    std::function<void(const std::string&, int, const std::string&, int)> then, std::function<void()> onError) {
    if (!HasBackend("LoadPolicies")) {
        if (onError) onError();
        return;
    }
    backend->GetTitleData(
        [then, onError](const platform::TitleDataResult& result) {
            const auto value = [&](const char* key) -> std::optional<std::string> {
                const auto it = result.data.find(key);
                if (it == result.data.end()) return std::nullopt;
                return it->second;
            };
            const auto privacy = value("privacyPolicy"), terms = value("termsPolicy");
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
            engine::Log::Error(error.Report());
            if (onError) onError();
        });
}

void CloudHelper::LogInWithEmail(const std::string& email, const std::string& password,
                                 std::function<void(const std::optional<std::string>&)> then,
                                 std::function<void()> onAuthFail) {
    if (!HasBackend("LogInWithEmail")) return;
    platform::LoginWithEmailRequest request;
    request.email = email;
    request.password = password;
    request.info.getUserData = true;
    request.info.getAccountInfo = true;
    backend->LoginWithEmail(
        request,
        [then](const platform::LoginResult& result) {
            const std::optional<std::string> guid = result.linkedCustomId;
            OfferServerCopy(result);
            PostLogin(result, [then, guid] {
                if (then) then(guid);
            });
        },
        [email, password, then, onAuthFail](const BackendError& error) {
            if (error.httpCode == HTTP_BAD_REQUEST || error.httpCode == HTTP_UNAUTHORIZED) {
                // A stored legacy password that was refused would be tried again at every start.
                if (!password.empty() && password == SaveFile::GetLegacyPassword()) {
                    engine::Log::Info("CloudHelper: The stored password was refused; it is forgotten");
                    SaveFile::DeleteLegacyPassword();
                }
                if (onAuthFail) onAuthFail();
                return;
            }
            HandleLogInError(&error, [email, password, then, onAuthFail] {
                LogInWithEmail(email, password, then, onAuthFail);
            });
        });
}

void CloudHelper::LogInWithAndroidDeviceId(std::function<void()> then) {
    if (!HasBackend("LogInWithAndroidDeviceId")) return;
    platform::LoginWithDeviceIdRequest request;
    request.deviceId = platform::DeviceId::Get();
    request.createAccount = false;
    backend->LoginWithDeviceId(
        request, [then](const platform::LoginResult& result) { PostLogin(result, then); },
        [then](const BackendError& error) { HandleLogInError(&error, [then] { LogInWithAndroidDeviceId(then); }); });
}

void CloudHelper::LogInWithCustomId(const std::string& customId, std::function<void()> then) {
    if (!HasBackend("LogInWithCustomId")) return;
    engine::Log::Info("CloudHelper: Logging in with custom id " + LogSafe::Prefix(customId));
    platform::LoginWithCustomIdRequest request;
    request.customId = customId;
    request.createAccount = false;
    request.info.getUserData = true;
    backend->LoginWithCustomId(
        request,
        [then](const platform::LoginResult& result) {
            OfferServerCopy(result);
            PostLogin(result, then);
        },
        [customId, then](const BackendError& error) {
            HandleLogInError(&error, [customId, then] { LogInWithCustomId(customId, then); });
        });
}

void CloudHelper::CreateAccountWithGuid(std::function<void()> then) {
    if (!HasBackend("CreateAccountWithGuid")) return;
    CreateAccountAttempt(std::move(then), 1);
}

// ----- Linking -------------------------------------------------------------------------------

void CloudHelper::AddGuidToExistingAccount(std::function<void(const std::string&)> then) {
    AddGuidToExistingAccount(SaveFile::GenerateNewGuid(), std::move(then));
}

void CloudHelper::AddGuidToExistingAccount(const std::string& guid, std::function<void(const std::string&)> then) {
    if (!HasBackend("AddGuidToExistingAccount")) return;
    platform::LinkCustomIdRequest request;
    request.customId = guid;
    request.forceLink = false;
    backend->LinkCustomId(
        request,
        [guid, then](const platform::NoResult&) {
            if (then) then(guid);
        },
        [guid, then](const BackendError& error) {
            if (error.errorCode == Code::LINKED_ID_CLAIMED) {
                engine::Log::Info("CloudHelper: The id " + LogSafe::Prefix(guid) + " is taken; trying a new one");
                AddGuidToExistingAccount(then);
                return;
            }
            HandleLogInError(&error, [guid, then] { AddGuidToExistingAccount(guid, then); });
        });
}

void CloudHelper::AddUsernameAndPasswordToAccount(const std::string& email, const std::string& password,
                                                  std::function<void()> then,
                                                  std::function<void(const std::string&)> onError) {
    if (!HasBackend("AddUsernameAndPasswordToAccount")) {
        if (onError) onError(LinkErrorMessage(Code::SERVICE_UNAVAILABLE));
        return;
    }
    platform::AddUsernamePasswordRequest request;
    request.username = accountId;
    request.email = email;
    request.password = password;
    backend->AddUsernamePassword(
        request,
        [then](const platform::NoResult&) {
            if (then) then();
            SubmitEvent("LinkedToCloud");
        },
        [email, onError](const BackendError& error) {
            engine::Log::Error("ERROR ADDING USERNAME PASSWORD.");
            engine::Log::Error(BackendError::CodeName(error.errorCode));
            const Code code = error.errorCode;
            if (code == Code::INVALID_USERNAME || code == Code::USERNAME_NOT_AVAILABLE || code == Code::ALREADY_LINKED) {
                EventProperties properties = EventProperties::object();
                properties["ErrorCode"] = static_cast<int>(code);
                properties["Username"] = accountId;
                properties["EmailAddress"] = email;
                SubmitEvent("CloudLinkError", properties);
            }
            if (onError) onError(LinkErrorMessage(code));
        });
}

void CloudHelper::SendPasswordResetEmail(const std::string& email, std::function<void()> then,
                                         std::function<void(bool)> onError) {
    if (!HasBackend("SendPasswordResetEmail")) {
        if (onError) onError(false);
        return;
    }
    platform::SendAccountRecoveryEmailRequest request;
    request.email = email;
    request.titleId = accountSettings().titleId;
    backend->SendAccountRecoveryEmail(
        request,
        [then](const platform::NoResult&) {
            if (then) then();
        },
        [onError](const BackendError& error) {
            if (onError) onError(error.errorCode == Code::NO_CONTACT_EMAIL || error.errorCode == Code::INVALID_EMAIL);
            engine::Log::Error("ERROR SENDING ACCOUNT RECOVERY EMAIL");
        });
}

void CloudHelper::LogOut() {
    if (backend) backend->ForgetAllCredentials();
}
