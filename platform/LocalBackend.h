#pragma once
// The embedded backend: the game's server functions and its accounts and data, answered on this
// machine and kept in an SQLite store (a file in the data folder, or ":memory:").
//
// Each server function runs in one transaction: it either commits everything it wrote or, when it
// fails part-way (a refused request, a store failure), leaves the store as it was. Everything the
// client sends is checked (types, ranges, whose data it is); a bad request is answered with a
// script error, never with a crash. Answers come in a later frame, as from a real server.
//
// Functions are registered by area, each in its own LocalBackend_<area>.cpp.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/BackendClient.h"
#include "platform/Json.h"
#include "platform/Sqlite.h"

namespace platform {

class LocalBackend : public BackendClient {
public:
    // A request a function refuses: the call fails with a script error carrying this message.
    struct BadRequest : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // What one run of a server function is given.
    class FunctionContext {
    public:
        FunctionContext(std::string functionName, std::string accountId, const Json* parameters,
                        SqliteDatabase& store)
            : functionName_(std::move(functionName)), accountId_(std::move(accountId)), parameters_(parameters),
              store_(store) {}

        const std::string& functionName() const { return functionName_; }
        // The logged-in account the call is made for.
        const std::string& accountId() const { return accountId_; }
        // The store, inside the call's transaction.
        SqliteDatabase& store() { return store_; }

        // A whole-number parameter within [min, max]; anything else is a BadRequest naming the key.
        std::int64_t IntParameter(std::string_view key, std::int64_t min, std::int64_t max) const;
        // A list of at most maxCount item ids (whole numbers from 1); anything else is a BadRequest.
        std::vector<std::int64_t> IdListParameter(std::string_view key, std::size_t maxCount) const;

        // A line of the function's log, handed back with its result ("Debug", "Info" or "Error").
        void Log(std::string level, std::string message) { logs_.push_back({std::move(level), std::move(message)}); }
        const std::vector<ScriptLogLine>& logs() const { return logs_; }

    private:
        const Json& Parameter(std::string_view key) const;

        std::string functionName_;
        std::string accountId_;
        const Json* parameters_;
        SqliteDatabase& store_;
        std::vector<ScriptLogLine> logs_;
    };

    // Reads the request and the store and returns the reply object.
    using Function = std::function<Json(FunctionContext& context)>;

    // Opens (or creates) the store. A store that cannot be opened is logged, and every request
    // then fails as the service being unavailable.
    explicit LocalBackend(const std::string& databasePath);
    // Where the game keeps the store: "backend.sqlite3" in the data folder.
    static std::string DefaultStorePath();
    ~LocalBackend() override;

    bool IsAvailable() const { return db_ != nullptr; }
    // Adds or replaces a server function.
    void RegisterFunction(std::string name, Function function);
    bool HasFunction(const std::string& name) const { return functions_.count(name) > 0; }
    // The store, for the rules that set up data and for tests. Only while IsAvailable().
    SqliteDatabase& store() { return *db_; }

    void LoginWithCustomId(const LoginWithCustomIdRequest& request, OnSuccess<LoginResult> onSuccess,
                           OnFailure onFailure) override;
    void LoginWithDeviceId(const LoginWithDeviceIdRequest& request, OnSuccess<LoginResult> onSuccess,
                           OnFailure onFailure) override;
    void LoginWithEmail(const LoginWithEmailRequest& request, OnSuccess<LoginResult> onSuccess,
                        OnFailure onFailure) override;
    void ForgetAllCredentials() override;
    void LinkCustomId(const LinkCustomIdRequest& request, OnSuccess<NoResult> onSuccess,
                      OnFailure onFailure) override;
    void AddUsernamePassword(const AddUsernamePasswordRequest& request, OnSuccess<NoResult> onSuccess,
                             OnFailure onFailure) override;
    void SendAccountRecoveryEmail(const SendAccountRecoveryEmailRequest& request, OnSuccess<NoResult> onSuccess,
                                  OnFailure onFailure) override;
    void GetTitleData(OnSuccess<TitleDataResult> onSuccess, OnFailure onFailure) override;
    void UpdateUserData(const UpdateUserDataRequest& request, OnSuccess<NoResult> onSuccess,
                        OnFailure onFailure) override;
    void WritePlayerEvent(const WritePlayerEventRequest& request, OnSuccess<NoResult> onSuccess,
                          OnFailure onFailure) override;
    void ExecuteFunction(const ExecuteFunctionRequest& request, OnSuccess<ExecuteFunctionResult> onSuccess,
                         OnFailure onFailure) override;
    void GetCatalogItems(const GetCatalogItemsRequest& request, OnSuccess<CatalogResult> onSuccess,
                         OnFailure onFailure) override;
    void GetUserInventory(OnSuccess<UserInventoryResult> onSuccess, OnFailure onFailure) override;
    void PurchaseItem(const PurchaseItemRequest& request, OnSuccess<PurchaseItemResult> onSuccess,
                      OnFailure onFailure) override;
    void GetTitleNews(OnSuccess<TitleNewsResult> onSuccess, OnFailure onFailure) override;
    void UpdateDisplayName(const UpdateDisplayNameRequest& request, OnSuccess<NoResult> onSuccess,
                           OnFailure onFailure) override;
    void GetLeaderboard(const GetLeaderboardRequest& request, OnSuccess<LeaderboardResult> onSuccess,
                        OnFailure onFailure) override;
    void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                    OnSuccess<LeaderboardResult> onSuccess, OnFailure onFailure) override;

    // ----- Accounts beyond custom and device ids (LocalBackendAccounts.cpp) -----
    // Passwords are kept only as salted PBKDF2 hashes. The shared visitor account (the custom id
    // of AccountSettings) may log in and read title data, and nothing else.

    // Bans the account: its log-ins and calls fail with the ban error, which names the reason and
    // the end time (a text for the player).
    void BanAccount(const std::string& accountId, const std::string& reason, const std::string& endTime);
    // The account-recovery mails asked for, oldest first: this backend records them instead of
    // sending them.
    struct RecoveryMail {
        std::string email;
        std::string accountId;
        std::int64_t timeMs = 0;
    };
    std::vector<RecoveryMail> RecoveryMails();
    // Passwords accepted, in characters.
    static constexpr std::size_t MIN_PASSWORD_LENGTH = 6;
    static constexpr std::size_t MAX_PASSWORD_LENGTH = 100;
    static constexpr int PASSWORD_HASH_ITERATIONS = 10000;

    // The longest custom id, device id or data key accepted.
    static constexpr std::size_t MAX_ID_LENGTH = 100;
    // The longest per-player data value accepted.
    static constexpr std::size_t MAX_VALUE_LENGTH = 1 << 20;

private:
    // The functions of each area of the game.
    void RegisterWorldFunctions();

    void Migrate();
    // Answers on a later frame: the work runs then, and its outcome goes to one of the callbacks.
    template <typename Result>
    void Answer(std::function<Result()> work, OnSuccess<Result> onSuccess, OnFailure onFailure);
    // The logged-in account, or a NOT_AUTHENTICATED failure.
    const std::string& RequireSession() const;
    LoginResult Login(const char* kind, const std::string& loginId, bool createAccount, const LoginInfoRequest& info);
    ExecuteFunctionResult RunFunction(const std::string& name, const std::optional<std::string>& parameterText);
    template <typename Result>
    void NotOffered(const char* operation, OnFailure onFailure);

    LoginResult EmailLogin(const LoginWithEmailRequest& request);
    NoResult LinkCustomIdWork(const LinkCustomIdRequest& request);
    NoResult AddUsernamePasswordWork(const AddUsernamePasswordRequest& request);
    NoResult SendAccountRecoveryEmailWork(const SendAccountRecoveryEmailRequest& request);
    // Fail with the ban error when the account is banned.
    void RefuseBanned(const std::string& accountId) const;
    // Also refuses the visitor account: it may only read title data.
    void RefuseVisitorAndBanned(const std::string& accountId) const;

    std::unique_ptr<SqliteDatabase> db_;
    std::map<std::string, Function> functions_;
    std::optional<std::string> session_;
};

}  // namespace platform
