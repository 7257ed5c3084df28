/*
 * Answers backend requests from two tables of scripted outcomes, one keyed by server function and
 * one by operation name. A test queues outcomes first; a request is then recorded, takes its
 * outcome from the table, and has the matching callback handed to DeliverLater. Results travel as
 * std::any, so a wrong type shows up only at delivery. With nothing scripted, a server function
 * gets a script error, while another operation succeeds with a default result.
 */
#include "tests/support/ScriptedBackend.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Time.h"

namespace testsupport {

using platform::BackendError;
using platform::Json;

// Changes a copy, so one outcome can be reused with several delays. A second call replaces the
// delay: After(1).After(2) waits 2 s, not 3.
ScriptedBackend::Outcome ScriptedBackend::Outcome::After(double seconds) const {
    Outcome later = *this;
    later.delaySeconds = seconds;
    return later;
}

ScriptedBackend::Outcome ScriptedBackend::Reply(const Json& functionResult, std::vector<platform::ScriptLogLine> logs) {
    platform::ExecuteFunctionResult result;
    // Through text and back, as a reply from the wire: numbers are typed by how they are written.
    std::optional<Json> read = platform::ParseJson(platform::JsonText(functionResult));
    // Text that does not read back becomes a null result, and the request still succeeds.
    result.functionResult = read ? *read : Json(nullptr);
    result.logs = std::move(logs);
    return Succeeds(std::move(result));
}

// A script error is a request that succeeded: it reaches onSuccess with result.error set, and the
// caller has to look there. HttpFailure is the one that reaches onFailure.
ScriptedBackend::Outcome ScriptedBackend::ScriptFailure(std::string message, std::string stackTrace,
                                                        std::vector<platform::ScriptLogLine> logs) {
    platform::ExecuteFunctionResult result;
    result.logs = std::move(logs);
    result.error = platform::ScriptError{"JavascriptException", std::move(message), std::move(stackTrace)};
    return Succeeds(std::move(result));
}

// The value must have exactly the operation's result type, since std::any_cast converts nothing.
ScriptedBackend::Outcome ScriptedBackend::Succeeds(std::any result) {
    Outcome outcome;
    outcome.result = std::move(result);
    return outcome;
}

ScriptedBackend::Outcome ScriptedBackend::HttpFailure(int httpCode, std::string httpStatus, std::string message,
                                                      BackendError::Code code) {
    Outcome outcome;
    BackendError error;
    error.httpCode = httpCode;
    error.httpStatus = std::move(httpStatus);
    error.errorCode = code;
    error.errorMessage = std::move(message);
    outcome.error = std::move(error);
    return outcome;
}

ScriptedBackend::Outcome ScriptedBackend::Banned(std::string reason, std::string endTime) {
    Outcome outcome = HttpFailure(403, "Forbidden", "The account making this request is currently banned",
                                  BackendError::Code::ACCOUNT_BANNED);
    // HttpFailure has set the error, so the optional can be dereferenced. The reason is the
    // entry's key and the end time the one value listed under it.
    outcome.error->errorDetails.push_back({std::move(reason), {std::move(endTime)}});
    return outcome;
}

// Neither callback is called, and a delay changes nothing; the request is still recorded.
ScriptedBackend::Outcome ScriptedBackend::NoAnswer() {
    Outcome outcome;
    outcome.answers = false;
    return outcome;
}

// Despite the name, the request is recorded and its failure goes through DeliverLater like the
// others.
ScriptedBackend::Outcome ScriptedBackend::StartFailure(std::string why) {
    Outcome outcome;
    outcome.error = NotStarted(std::move(why));
    return outcome;
}

void ScriptedBackend::Answer(const std::string& functionName, Outcome outcome) {
    Add(functionAnswers_, functionName, std::move(outcome));
}

void ScriptedBackend::AnswerOperation(const std::string& operation, Outcome outcome) {
    Add(operationAnswers_, operation, std::move(outcome));
}

// Given A and B, requests get A, B, B and so on. Giving C after B has answered drops B, so C is
// next. Giving C when only A has answered queues it behind B, which still gets its turn.
void ScriptedBackend::Add(std::map<std::string, Answers>& answers, const std::string& name, Outcome outcome) {
    Answers& entry = answers[name];
    if (entry.lastUsed) entry.outcomes.clear();
    entry.lastUsed = false;
    entry.outcomes.push_back(std::move(outcome));
}

ScriptedBackend::Outcome ScriptedBackend::Take(std::map<std::string, Answers>& answers, const std::string& name,
                                               const Outcome& fallback) {
    auto it = answers.find(name);
    if (it == answers.end() || it->second.outcomes.empty()) return fallback;
    Answers& entry = it->second;
    // Copied before the pop destroys it. The copy also lets the caller alter the outcome without
    // changing the script.
    Outcome outcome = entry.outcomes.front();
    if (entry.outcomes.size() > 1) {
        entry.outcomes.pop_front();
    } else {
        // The last outcome stays in the queue to answer again; the mark tells Add that it may be
        // replaced.
        entry.lastUsed = true;
    }
    return outcome;
}

// Turns an outcome into at most one callback. The order of the checks decides: no answer wins over
// an error, and an error over a result.
template <typename Result>
void ScriptedBackend::Deliver(const Outcome& outcome, OnSuccess<Result> onSuccess, OnFailure onFailure) {
    if (!outcome.answers) return;
    if (outcome.error) {
        // The lambda holds its own copy of the error, because the outcome passed in may be a
        // temporary that is gone before the callback runs.
        DeliverLater(outcome.delaySeconds, [onFailure = std::move(onFailure), error = *outcome.error] {
            if (onFailure) onFailure(error);
        });
        return;
    }
    Result result{};
    if (outcome.result.has_value()) {
        if (const Result* given = std::any_cast<Result>(&outcome.result)) {
            result = *given;
        } else {
            // The mistake is logged and the caller still gets onSuccess, so a flow waiting for the
            // answer goes on.
            engine::Log::Error("ScriptedBackend: a scripted result has the wrong type; answering a default one");
        }
    }
    DeliverLater(outcome.delaySeconds, [onSuccess = std::move(onSuccess), result = std::move(result)] {
        if (onSuccess) onSuccess(result);
    });
}

// Result is deduced from the callback and Request from the argument, so the forwarding methods
// below name neither. The request is recorded before its outcome is taken, whatever that outcome
// is.
template <typename Result, typename Request>
void ScriptedBackend::Operation(const std::string& name, const Request& request, OnSuccess<Result> onSuccess,
                                OnFailure onFailure) {
    operationRequests_[name].push_back(request);
    Deliver(Take(operationAnswers_, name, Outcome{}), std::move(onSuccess), std::move(onFailure));
}

void ScriptedBackend::ExecuteFunction(const platform::ExecuteFunctionRequest& request,
                                      OnSuccess<platform::ExecuteFunctionResult> onSuccess, OnFailure onFailure) {
    functionCalls_.push_back({request, engine::Time::realtimeSinceStartup(), engine::Time::frameCount()});
    // The fallback names the function, so a test that forgot to script it can see which one was
    // called.
    Outcome outcome = Take(functionAnswers_, request.functionName,
                           ScriptFailure("ScriptedBackend: nothing is scripted for " + request.functionName));
    // Reply and ScriptFailure do not know the function's name, so it is filled in here, on this
    // call's copy. An outcome with no result is passed over, and one of the wrong type is left for
    // Deliver to report.
    if (outcome.result.has_value()) {
        if (auto* result = std::any_cast<platform::ExecuteFunctionResult>(&outcome.result)) {
            result->functionName = request.functionName;
        }
    }
    Deliver(outcome, std::move(onSuccess), std::move(onFailure));
}

// Events are kept typed in their own list, so operationRequests has none under this name, though
// the answer is still scripted through AnswerOperation.
void ScriptedBackend::WritePlayerEvent(const platform::WritePlayerEventRequest& request,
                                       OnSuccess<platform::NoResult> onSuccess, OnFailure onFailure) {
    playerEvents_.push_back(request);
    Deliver(Take(operationAnswers_, "WritePlayerEvent", Outcome{}), std::move(onSuccess), std::move(onFailure));
}

// The string here is the key a test must use in AnswerOperation and operationRequests. A misspelt
// key raises no error: the request just succeeds with a default result.
void ScriptedBackend::LoginWithCustomId(const platform::LoginWithCustomIdRequest& request,
                                        OnSuccess<platform::LoginResult> onSuccess, OnFailure onFailure) {
    Operation("LoginWithCustomId", request, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::LoginWithDeviceId(const platform::LoginWithDeviceIdRequest& request,
                                        OnSuccess<platform::LoginResult> onSuccess, OnFailure onFailure) {
    Operation("LoginWithDeviceId", request, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::LoginWithEmail(const platform::LoginWithEmailRequest& request,
                                     OnSuccess<platform::LoginResult> onSuccess, OnFailure onFailure) {
    Operation("LoginWithEmail", request, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::LinkCustomId(const platform::LinkCustomIdRequest& request,
                                   OnSuccess<platform::NoResult> onSuccess, OnFailure onFailure) {
    Operation("LinkCustomId", request, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::AddUsernamePassword(const platform::AddUsernamePasswordRequest& request,
                                          OnSuccess<platform::NoResult> onSuccess, OnFailure onFailure) {
    Operation("AddUsernamePassword", request, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::SendAccountRecoveryEmail(const platform::SendAccountRecoveryEmailRequest& request,
                                               OnSuccess<platform::NoResult> onSuccess, OnFailure onFailure) {
    Operation("SendAccountRecoveryEmail", request, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::GetTitleData(OnSuccess<platform::TitleDataResult> onSuccess, OnFailure onFailure) {
    // There is no request object, so an empty std::any is recorded. Copying one does not nest it,
    // and the number of entries still equals the number of calls.
    Operation("GetTitleData", std::any{}, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::UpdateUserData(const platform::UpdateUserDataRequest& request,
                                     OnSuccess<platform::NoResult> onSuccess, OnFailure onFailure) {
    Operation("UpdateUserData", request, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::GetCatalogItems(const platform::GetCatalogItemsRequest& request,
                                      OnSuccess<platform::CatalogResult> onSuccess, OnFailure onFailure) {
    Operation("GetCatalogItems", request, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::GetUserInventory(OnSuccess<platform::UserInventoryResult> onSuccess, OnFailure onFailure) {
    Operation("GetUserInventory", std::any{}, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::PurchaseItem(const platform::PurchaseItemRequest& request,
                                   OnSuccess<platform::PurchaseItemResult> onSuccess, OnFailure onFailure) {
    Operation("PurchaseItem", request, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::GetTitleNews(OnSuccess<platform::TitleNewsResult> onSuccess, OnFailure onFailure) {
    Operation("GetTitleNews", std::any{}, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::UpdateDisplayName(const platform::UpdateDisplayNameRequest& request,
                                        OnSuccess<platform::NoResult> onSuccess, OnFailure onFailure) {
    Operation("UpdateDisplayName", request, std::move(onSuccess), std::move(onFailure));
}
void ScriptedBackend::GetLeaderboard(const platform::GetLeaderboardRequest& request,
                                     OnSuccess<platform::LeaderboardResult> onSuccess, OnFailure onFailure) {
    Operation("GetLeaderboard", request, std::move(onSuccess), std::move(onFailure));
}
// Scripted and recorded apart from GetLeaderboard, although both give the same result type; an
// answer for one does not serve the other.
void ScriptedBackend::GetLeaderboardAroundPlayer(const platform::GetLeaderboardAroundPlayerRequest& request,
                                                 OnSuccess<platform::LeaderboardResult> onSuccess,
                                                 OnFailure onFailure) {
    Operation("GetLeaderboardAroundPlayer", request, std::move(onSuccess), std::move(onFailure));
}

}  // namespace testsupport
