#pragma once
// The game-services backend as the game sees it: accounts, title and player data, named server
// functions, catalogs, purchases, news, names, leaderboards and player events.
//
// Every operation returns at once and never throws. Exactly one of its two callbacks runs later,
// on the main thread, in a frame after the one that made the call (never inside the call). A
// request that could not even be started is answered through the failure callback with the code
// REQUEST_NOT_STARTED, so every caller hears of every outcome.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Json.h"

namespace platform {

// What a failed request gives.
struct BackendError {
    enum class Code {
        NONE = 0,
        REQUEST_NOT_STARTED = 1,
        SERVICE_UNAVAILABLE = 2,
        NOT_AUTHENTICATED = 3,
        // The embedded backend's store on this machine (never the network): damaged (the details
        // say where it was kept), on a full disk, or not usable at all.
        STORE_DAMAGED = 4,
        STORE_FULL = 5,
        STORE_UNUSABLE = 6,
        INVALID_PARAMETERS = 1000,
        ACCOUNT_NOT_FOUND = 1001,
        ACCOUNT_BANNED = 1002,
        INVALID_EMAIL = 1005,
        EMAIL_NOT_AVAILABLE = 1006,
        INVALID_USERNAME = 1007,
        INVALID_PASSWORD = 1008,
        USERNAME_NOT_AVAILABLE = 1009,
        ALREADY_LINKED = 1011,
        ITEM_NOT_FOUND = 1047,
        NAME_NOT_AVAILABLE = 1058,
        INSUFFICIENT_FUNDS = 1059,
        WRONG_PRICE = 1083,
        LINKED_ID_CLAIMED = 1184,
        NO_CONTACT_EMAIL = 1325,
    };

    // The message the HTTP layer gives when it reads past the end of a reply.
    static constexpr std::string_view OUT_OF_RANGE_MESSAGE = "HTTP layer: index out of range while reading the reply";
    // The message of a gateway that passes on a server failure under HTTP 400.
    static constexpr std::string_view INTERNAL_SERVER_ERROR_MESSAGE = "HTTP/1.1 500 Internal Server Error";

    int httpCode = 0;
    std::string httpStatus;
    Code errorCode = Code::NONE;
    std::string errorMessage;
    // Named lists of texts, in the order the backend gave them (a ban gives its reason and end time).
    std::vector<std::pair<std::string, std::vector<std::string>>> errorDetails;

    // The backend's own name of a code ("ACCOUNT_BANNED"), or the number for a code it does not know.
    static std::string CodeName(Code code);
    // The full report: code, status, message and details. It never holds what the request sent,
    // so no credential can reach a log through it.
    std::string Report() const;
};

// --- Accounts ---
struct LoginInfoRequest {
    bool getUserData = false;     // the player's key-value data
    bool getAccountInfo = false;  // the linked custom id
};
struct LoginWithCustomIdRequest {
    std::string customId;
    bool createAccount = false;
    LoginInfoRequest info;
};
struct LoginWithDeviceIdRequest {
    std::string deviceId;
    bool createAccount = false;
    LoginInfoRequest info;
};
struct LoginWithEmailRequest {
    std::string email;
    std::string password;
    LoginInfoRequest info;
};
struct LoginResult {
    std::string accountId;
    bool newlyCreated = false;
    std::map<std::string, std::string> userData;  // only when asked for
    std::optional<std::string> linkedCustomId;    // only when account info was asked for
};
struct LinkCustomIdRequest {
    std::string customId;
    bool forceLink = false;
};
struct AddUsernamePasswordRequest {
    std::string username;
    std::string email;
    std::string password;
};
struct SendAccountRecoveryEmailRequest {
    std::string email;
    std::string titleId;
};
// The reply of an operation whose success carries nothing.
struct NoResult {};

// --- Title and player data ---
struct TitleDataResult {
    std::map<std::string, std::string> data;
};
struct UpdateUserDataRequest {
    std::map<std::string, std::string> data;
};
struct WritePlayerEventRequest {
    std::string eventName;
    Json body = Json::object();
};

// --- Server functions ---
struct ExecuteFunctionRequest {
    enum class Revision { LIVE = 0, LATEST = 1 };
    std::string functionName;
    std::optional<Json> functionParameter;  // none: no parameter object is sent at all
    Revision revision = Revision::LIVE;
};
struct ScriptLogLine {
    std::string level;  // "Debug", "Info" or "Error"
    std::string message;
};
struct ScriptError {
    std::string error;  // the kind of failure
    std::string message;
    std::string stackTrace;
};
// The function ran (or failed inside): its log lines, its error if it failed, and its result
// (null when it returned nothing).
struct ExecuteFunctionResult {
    std::string functionName;
    std::vector<ScriptLogLine> logs;
    std::optional<ScriptError> error;
    Json functionResult;
};

// --- Catalogs, balances and purchases ---
struct GetCatalogItemsRequest {
    std::string catalogVersion;
};
struct CatalogItem {
    std::string itemId;
    std::string displayName;
    std::map<std::string, std::uint32_t> virtualCurrencyPrices;
    std::string customData;
    std::string description;
};
struct CatalogResult {
    std::vector<CatalogItem> catalog;
};
struct UserInventoryResult {
    std::map<std::string, std::int32_t> virtualCurrency;
};
struct PurchaseItemRequest {
    std::string itemId;
    std::int32_t price = 0;
    std::string virtualCurrency;
    std::map<std::string, std::string> customTags;
    std::string catalogVersion;
};
struct PurchaseItemResult {
    std::vector<std::string> itemIds;
};

// --- News, names and leaderboards ---
struct TitleNewsItem {
    std::string newsId;
    std::int64_t timestampMs = 0;
    std::string title;
    std::string body;
};
struct TitleNewsResult {
    std::vector<TitleNewsItem> news;
};
struct UpdateDisplayNameRequest {
    std::string displayName;
};
struct GetLeaderboardRequest {
    std::string statisticName;
    int startPosition = 0;
    int maxResults = 0;
};
struct GetLeaderboardAroundPlayerRequest {
    std::string statisticName;
    std::string playerId;  // empty: the logged-in player
    int maxResults = 0;
};
struct LeaderboardEntry {
    std::string accountId;
    std::string displayName;
    int position = 0;  // from 0
    int statValue = 0;
};
struct LeaderboardResult {
    std::vector<LeaderboardEntry> leaderboard;
};

class BackendClient {
public:
    template <typename Result>
    using OnSuccess = std::function<void(const Result&)>;
    using OnFailure = std::function<void(const BackendError&)>;

    BackendClient() = default;
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;
    virtual ~BackendClient() = default;

    // The world chat's server, for a backend that runs one beside itself (the embedded one):
    // started afresh, and its "host:port" returned. Empty for a backend that serves no chat.
    virtual std::string StartChatServer() { return {}; }

    virtual void LoginWithCustomId(const LoginWithCustomIdRequest& request, OnSuccess<LoginResult> onSuccess,
                                   OnFailure onFailure) = 0;
    virtual void LoginWithDeviceId(const LoginWithDeviceIdRequest& request, OnSuccess<LoginResult> onSuccess,
                                   OnFailure onFailure) = 0;
    virtual void LoginWithEmail(const LoginWithEmailRequest& request, OnSuccess<LoginResult> onSuccess,
                                OnFailure onFailure) = 0;
    // Forgets the session at once; nothing is called back.
    virtual void ForgetAllCredentials() = 0;
    virtual void LinkCustomId(const LinkCustomIdRequest& request, OnSuccess<NoResult> onSuccess,
                              OnFailure onFailure) = 0;
    virtual void AddUsernamePassword(const AddUsernamePasswordRequest& request, OnSuccess<NoResult> onSuccess,
                                     OnFailure onFailure) = 0;
    virtual void SendAccountRecoveryEmail(const SendAccountRecoveryEmailRequest& request,
                                          OnSuccess<NoResult> onSuccess, OnFailure onFailure) = 0;

    virtual void GetTitleData(OnSuccess<TitleDataResult> onSuccess, OnFailure onFailure) = 0;
    virtual void UpdateUserData(const UpdateUserDataRequest& request, OnSuccess<NoResult> onSuccess,
                                OnFailure onFailure) = 0;
    virtual void WritePlayerEvent(const WritePlayerEventRequest& request, OnSuccess<NoResult> onSuccess,
                                  OnFailure onFailure) = 0;

    virtual void ExecuteFunction(const ExecuteFunctionRequest& request, OnSuccess<ExecuteFunctionResult> onSuccess,
                                 OnFailure onFailure) = 0;

    virtual void GetCatalogItems(const GetCatalogItemsRequest& request, OnSuccess<CatalogResult> onSuccess,
                                 OnFailure onFailure) = 0;
    virtual void GetUserInventory(OnSuccess<UserInventoryResult> onSuccess, OnFailure onFailure) = 0;
    virtual void PurchaseItem(const PurchaseItemRequest& request, OnSuccess<PurchaseItemResult> onSuccess,
                              OnFailure onFailure) = 0;

    virtual void GetTitleNews(OnSuccess<TitleNewsResult> onSuccess, OnFailure onFailure) = 0;
    virtual void UpdateDisplayName(const UpdateDisplayNameRequest& request, OnSuccess<NoResult> onSuccess,
                                   OnFailure onFailure) = 0;
    virtual void GetLeaderboard(const GetLeaderboardRequest& request, OnSuccess<LeaderboardResult> onSuccess,
                                OnFailure onFailure) = 0;
    virtual void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                            OnSuccess<LeaderboardResult> onSuccess, OnFailure onFailure) = 0;

protected:
    // Runs the task on the main thread in a later frame, once delaySeconds of real time have
    // passed. It is dropped if this client is gone by then.
    void DeliverLater(double delaySeconds, std::function<void()> task) const;

    // A failure of the kind a client gives for a request it could not start.
    static BackendError NotStarted(std::string why);

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace platform
