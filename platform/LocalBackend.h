#pragma once
// The embedded backend: the game's server functions and its accounts and data, answered on this
// machine and kept in an SQLite store (a file in the data folder, or ":memory:").
//
// The work runs on one thread of the backend's own, call after call in the order they were made;
// that thread alone opens and uses the store. So a slow disk or a password hash never stalls a
// frame. Answers come back through the main-thread queue in call order, in a later frame, as from
// a real server; a call never answers inside itself, and an answer for a backend that is gone is
// dropped. Destroying the backend finishes the calls already made (what they write is kept) and
// drops their answers.
//
// Each server function runs in one transaction: it either commits everything it wrote or, when it
// fails part-way (a refused request, a store failure), leaves the store as it was. Everything the
// client sends is checked (types, ranges, whose data it is); a bad request is answered with a
// script error, never with a crash.
//
// A server function is given the player, the request and the store inside its transaction, and
// returns the reply or refuses the request; it knows nothing of threads or of how the call came.
// Every function is listed in one table (LocalBackend_Functions.cpp) and written by area, each
// area in its own LocalBackend_<area>.cpp.
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AccountSettings.h"
#include "platform/BackendClient.h"
#include "platform/ChatServer.h"
#include "platform/ChatTokens.h"
#include "platform/FunctionParameters.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/ReplyQueue.h"
#include "platform/Sqlite.h"
#include "platform/WorkerThread.h"

namespace platform {

class LocalBackend : public BackendClient {
public:
    // A request a function refuses: the call fails with a script error carrying this message.
    using BadRequest = FunctionParameters::BadRequest;
    using ReplyTiming = ReplyQueue::Timing;

    // What one run of a server function is given: the player, the request's parameters (with
    // their typed readers) and the store inside the call's transaction.
    class FunctionContext : public FunctionParameters {
    public:
        FunctionContext(std::string functionName, std::string accountId, const Json* parameters,
                        SqliteTransaction& transaction)
            : FunctionParameters(std::move(functionName), parameters), accountId_(std::move(accountId)),
              transaction_(transaction) {}

        // The logged-in account the call is made for.
        const std::string& accountId() const { return accountId_; }
        // The store, inside the call's transaction (committed when the function returns).
        SqliteDatabase& store() { return transaction_.database(); }

        // A line of the function's log, handed back with its result ("Debug", "Info" or "Error").
        void Log(std::string level, std::string message) { logs_.push_back({std::move(level), std::move(message)}); }
        const std::vector<ScriptLogLine>& logs() const { return logs_; }

    private:
        std::string accountId_;
        SqliteTransaction& transaction_;
        std::vector<ScriptLogLine> logs_;
    };

    // Reads the request and the store and returns the reply object.
    using Function = std::function<Json(FunctionContext& context)>;

    // Starts the backend's thread, which opens (or creates) the store and checks it whole. A store
    // that cannot be used is logged, and every request then fails with what is wrong with it,
    // never as the network: STORE_DAMAGED for a damaged or emptied store, which is moved aside
    // whole (with its log) under a new name beside it, given in the details as "keptAs", so the
    // next start makes a new one; STORE_FULL for a disk without room (a new store is only put in
    // place once it is whole, so none is left half made); STORE_UNUSABLE for anything else (no
    // access, a failing disk, a store of a newer game, which is left as it is). Every error names the store in "store".
    // A call that meets the same trouble later fails the same way; a damaged store found then is
    // closed and moved aside at once, while a full disk fails only that call.
    //
    // The store keeps a write-ahead log synced at every commit: a call answered as done stays done
    // even if the machine loses power right after.
    explicit LocalBackend(const std::string& databasePath, ReplyTiming timing = ReplyTiming::WHEN_READY);
    // Where the game keeps the store: "backend.sqlite3" in the data folder.
    static std::string DefaultStorePath();
    // Finishes the calls made, folds the log into the store file and closes it.
    ~LocalBackend() override;

    // Whether the store could be opened; waits for the opening to be over.
    bool IsAvailable() const { return opened_.get(); }
    // Adds or replaces a server function (for tests; the game's are in the table). Calls made
    // after this see it.
    void RegisterFunction(std::string name, Function function);
    bool HasFunction(const std::string& name) const;
    // The names of the server functions there are, in order.
    std::vector<std::string> FunctionNames() const;

    // The clock the server's rules read (milliseconds since the Unix epoch) for the calls made
    // after this; an empty one is the system's. For tests, which must not wait for the wall clock.
    void SetClock(std::function<std::int64_t()> nowMs);

    // Runs the work with the store on the backend's thread, after every call made before, and
    // waits for it; what the work throws comes back here. False when the store is not available.
    // For the rules that set up data and for tests, never from a frame of play.
    bool WithStore(const std::function<void(SqliteDatabase& store)>& work);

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

    // The chat server's account deletion, answered here in place of that server: the body is
    // {"masterPlayerId", "deletionToken"}, and only the proof "FlagForDeletion" handed out to
    // that account, while still good, deletes it (200); the same request again, once it has
    // deleted the account, is answered the same; anything else is refused (400 or 403).
    // onDone runs as the other answers do.
    void DeletePlayer(std::string body, std::function<void(const HttpResponse&)> onDone);

    // ----- The world chat's server, answered here too (LocalBackend_Chat.cpp) -----
    // The chat tokens this backend hands out, which its chat server reads.
    const std::shared_ptr<ChatTokenRegistry>& chatTokens() const { return chatTokens_; }
    // Starts the chat server on 127.0.0.1 at the options' port (0: any free one) with their
    // limits, after stopping the one running; false when it cannot listen. The warnings it gives
    // and the reports it takes are kept in the store (the warnings in the player's record; the
    // reports in batches, off the thread that answers the game's calls). Main thread.
    bool ServeChat(ChatServer::Options options = {});
    // ServeChat with the default options; its domain, or empty when it could not start.
    std::string StartChatServer() override;
    // Closes the chat server's connections and stops it. Main thread.
    void StopChat();
    // "127.0.0.1:<port>" of the running chat server; empty while none runs.
    std::string ChatServerDomain() const;
    // What the running chat server has done so far; nothing while none runs.
    ChatServer::Stats ChatStats() const;
    // Stops the running chat server (its connections are closed) and starts a new one on the
    // same port, as a chat server that restarts; the tokens handed out stay good. "" when it
    // runs again, else why not. Main thread.
    std::string RestartChat();
    // Another player, on a chat client of his own, says the text in the world channel of the
    // running chat server: a guest of that name (the same account for the same name), who may
    // chat. Returns once the line has gone out to the channel's members: "" then, else why not.
    // Blocks for at most 20 s (a guest who spoke within the server's pause waits it out once).
    std::string SayInChat(const std::string& name, const std::string& text);

    // ----- Accounts beyond custom and device ids (LocalBackendAccounts.cpp) -----
    // Passwords are kept only as salted PBKDF2 hashes. The shared visitor account (the custom id
    // of AccountSettings) may log in and read title data, and nothing else.

    // Bans the account: its log-ins and calls fail with the ban error, which names the reason and
    // the end time (a text for the player). Waits, as WithStore.
    void BanAccount(const std::string& accountId, const std::string& reason, const std::string& endTime);
    // The account-recovery mails asked for, oldest first: this backend records them instead of
    // sending them. Waits, as WithStore.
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
    // ----- on the backend's thread -----
    bool Open(const std::string& databasePath);
    void CloseStore();
    // The failure a store error is for the caller, or none for a fault of the program itself. A
    // damaged store is closed and moved aside first, and stays the answer to every call.
    std::optional<BackendError> StoreTrouble(const SqliteError& error);
    BackendError StoreError(BackendError::Code code, const std::string& reason) const;
    // The logged-in account, or a NOT_AUTHENTICATED failure.
    const std::string& RequireSession() const;
    LoginResult Login(const char* kind, const std::string& loginId, bool createAccount, const LoginInfoRequest& info);
    ExecuteFunctionResult RunFunction(const std::string& name, const std::optional<std::string>& parameterText);
    LoginResult EmailLogin(const LoginWithEmailRequest& request);
    NoResult LinkCustomIdWork(const LinkCustomIdRequest& request);
    NoResult AddUsernamePasswordWork(const AddUsernamePasswordRequest& request);
    NoResult SendAccountRecoveryEmailWork(const SendAccountRecoveryEmailRequest& request);
    // Fail with the ban error when the account is banned.
    void RefuseBanned(const std::string& accountId) const;
    // Also refuses the visitor account: it may only read title data.
    void RefuseVisitorAndBanned(const std::string& accountId) const;

    // ----- on the main thread -----
    // Runs the work on the backend's thread; its outcome goes to one of the callbacks, in a later
    // frame, on the main thread.
    template <typename Result>
    void Answer(std::function<Result()> work, OnSuccess<Result> onSuccess, OnFailure onFailure);

    // ----- on the backend's thread -----
    // The calls that arrive together run as one group: what they write is committed once, at
    // its end, and none is answered before that commit.
    void BeginCallGroup();
    void EndCallGroup();
    // A call of the group is done: its answer waits for the group's end. failDone turns a call
    // that was done into a failure, for when what it wrote or read is lost with the commit.
    void Answered(ReplyQueue::Ticket ticket, std::function<void(const BackendError&)> failDone, bool wasInTransaction);
    // What the group held is lost: every call answered since it was opened fails.
    void FailHeldAnswers(const BackendError& error);

    // Only the backend's thread touches these.
    std::unique_ptr<SqliteDatabase> db_;
    std::string storePath_;
    // Why the store cannot be used, once it cannot.
    std::optional<BackendError> storeTrouble_;
    std::optional<std::string> session_;
    // The settings in force when the running call was made.
    AccountSettings settings_;
    // The server's clock; empty: the system's.
    std::function<std::int64_t()> clock_;
    struct HeldAnswer {
        ReplyQueue::Ticket ticket;
        std::function<void(const BackendError&)> failDone;
        // It ended while the group held a transaction: it wrote, or read, what the commit keeps.
        bool dependsOnCommit;
    };
    std::vector<HeldAnswer> heldAnswers_;

    mutable std::mutex functionsMutex_;
    std::map<std::string, Function> functions_;

    std::shared_ptr<ChatTokenRegistry> chatTokens_ = std::make_shared<ChatTokenRegistry>();
    std::unique_ptr<ChatServer> chatServer_;
    // What the running chat server was started with; a restart keeps it.
    ChatServer::Options chatOptions_;

    std::shared_future<bool> opened_;
    ReplyQueue replies_;
    // Last, so that it is finished first: the calls still running use everything above.
    WorkerThread worker_;
};

}  // namespace platform
