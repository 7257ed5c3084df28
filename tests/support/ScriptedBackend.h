#pragma once
// A backend whose answers a test writes beforehand: per server function (or per other operation)
// a reply, a script error, an HTTP error, the ban, a delay in real time, no answer at all, or a
// request that cannot be started. Answers for one name are used in the order they were given; the
// last one keeps answering until a new one is given. Replies go out as JSON text and are read back, so numbers arrive typed
// by their written form as they would from a server.
//
// Every request is recorded, with the real time it was made.
#include <any>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/BackendClient.h"

namespace testsupport {

class ScriptedBackend : public platform::BackendClient {
public:
    struct Outcome {
        std::any result;                            // the operation's result; a default one when empty
        std::optional<platform::BackendError> error;  // set: the request fails with it
        double delaySeconds = 0;
        bool answers = true;

        // The same outcome, answered this many seconds of real time after the request.
        Outcome After(double seconds) const;
    };

    // --- Outcomes of server functions ---
    static Outcome Reply(const platform::Json& functionResult, std::vector<platform::ScriptLogLine> logs = {});
    static Outcome ScriptFailure(std::string message, std::string stackTrace = "at handler",
                                 std::vector<platform::ScriptLogLine> logs = {});
    // --- Outcomes of any operation ---
    static Outcome Succeeds(std::any result);
    static Outcome HttpFailure(int httpCode, std::string httpStatus, std::string message,
                               platform::BackendError::Code code = platform::BackendError::Code::SERVICE_UNAVAILABLE);
    static Outcome Banned(std::string reason, std::string endTime);
    static Outcome NoAnswer();
    static Outcome StartFailure(std::string why);

    // Answers for the server function of this name.
    void Answer(const std::string& functionName, Outcome outcome);
    // Drops the answers still waiting for the server function of this name.
    void ForgetAnswers(const std::string& functionName) { functionAnswers_.erase(functionName); }
    // Forgets the requests recorded so far (a fixture's own set-up calls).
    void ClearRecords() {
        functionCalls_.clear();
        playerEvents_.clear();
        operationRequests_.clear();
    }
    // Answers for another operation, named as its member function ("LoginWithCustomId").
    void AnswerOperation(const std::string& operation, Outcome outcome);

    struct FunctionCall {
        platform::ExecuteFunctionRequest request;
        double realTime;
        long long frame;
    };
    const std::vector<FunctionCall>& functionCalls() const { return functionCalls_; }
    const std::vector<platform::WritePlayerEventRequest>& playerEvents() const { return playerEvents_; }
    // The requests of another operation, in order (std::any of the request type; empty for none).
    const std::vector<std::any>& operationRequests(const std::string& operation) { return operationRequests_[operation]; }
    int forgetCount() const { return forgetCount_; }

    void LoginWithCustomId(const platform::LoginWithCustomIdRequest& request,
                           OnSuccess<platform::LoginResult> onSuccess, OnFailure onFailure) override;
    void LoginWithDeviceId(const platform::LoginWithDeviceIdRequest& request,
                           OnSuccess<platform::LoginResult> onSuccess, OnFailure onFailure) override;
    void LoginWithEmail(const platform::LoginWithEmailRequest& request, OnSuccess<platform::LoginResult> onSuccess,
                        OnFailure onFailure) override;
    void ForgetAllCredentials() override { ++forgetCount_; }
    void LinkCustomId(const platform::LinkCustomIdRequest& request, OnSuccess<platform::NoResult> onSuccess,
                      OnFailure onFailure) override;
    void AddUsernamePassword(const platform::AddUsernamePasswordRequest& request,
                             OnSuccess<platform::NoResult> onSuccess, OnFailure onFailure) override;
    void SendAccountRecoveryEmail(const platform::SendAccountRecoveryEmailRequest& request,
                                  OnSuccess<platform::NoResult> onSuccess, OnFailure onFailure) override;
    void GetTitleData(OnSuccess<platform::TitleDataResult> onSuccess, OnFailure onFailure) override;
    void UpdateUserData(const platform::UpdateUserDataRequest& request, OnSuccess<platform::NoResult> onSuccess,
                        OnFailure onFailure) override;
    void WritePlayerEvent(const platform::WritePlayerEventRequest& request, OnSuccess<platform::NoResult> onSuccess,
                          OnFailure onFailure) override;
    void ExecuteFunction(const platform::ExecuteFunctionRequest& request,
                         OnSuccess<platform::ExecuteFunctionResult> onSuccess, OnFailure onFailure) override;
    void GetCatalogItems(const platform::GetCatalogItemsRequest& request, OnSuccess<platform::CatalogResult> onSuccess,
                         OnFailure onFailure) override;
    void GetUserInventory(OnSuccess<platform::UserInventoryResult> onSuccess, OnFailure onFailure) override;
    void PurchaseItem(const platform::PurchaseItemRequest& request, OnSuccess<platform::PurchaseItemResult> onSuccess,
                      OnFailure onFailure) override;
    void GetTitleNews(OnSuccess<platform::TitleNewsResult> onSuccess, OnFailure onFailure) override;
    void UpdateDisplayName(const platform::UpdateDisplayNameRequest& request, OnSuccess<platform::NoResult> onSuccess,
                           OnFailure onFailure) override;
    void GetLeaderboard(const platform::GetLeaderboardRequest& request, OnSuccess<platform::LeaderboardResult> onSuccess,
                        OnFailure onFailure) override;
    void GetLeaderboardAroundPlayer(const platform::GetLeaderboardAroundPlayerRequest& request,
                                    OnSuccess<platform::LeaderboardResult> onSuccess, OnFailure onFailure) override;

private:
    struct Answers {
        std::deque<Outcome> outcomes;
        bool lastUsed = false;  // the one left has answered, and gives way to the next one given
    };
    static void Add(std::map<std::string, Answers>& answers, const std::string& name, Outcome outcome);
    static Outcome Take(std::map<std::string, Answers>& answers, const std::string& name, const Outcome& fallback);
    template <typename Result>
    void Deliver(const Outcome& outcome, OnSuccess<Result> onSuccess, OnFailure onFailure);
    template <typename Result, typename Request>
    void Operation(const std::string& name, const Request& request, OnSuccess<Result> onSuccess, OnFailure onFailure);

    std::map<std::string, Answers> functionAnswers_;
    std::map<std::string, Answers> operationAnswers_;
    std::vector<FunctionCall> functionCalls_;
    std::vector<platform::WritePlayerEventRequest> playerEvents_;
    std::map<std::string, std::vector<std::any>> operationRequests_;
    int forgetCount_ = 0;
};

}  // namespace testsupport
