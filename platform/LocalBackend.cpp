#include "platform/LocalBackend.h"

#include <chrono>
#include <future>
#include <mutex>
#include <random>
#include <utility>

#include "engine/Log.h"
#include "platform/DataFolder.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"

namespace platform {
namespace {

// A failed request, thrown inside the backend and answered through the failure callback.
using local_backend::Fail;
using local_backend::Failure;

void RequireId(const std::string& id, const char* what) {
    if (id.empty() || id.size() > LocalBackend::MAX_ID_LENGTH) {
        Fail(400, "Bad Request", BackendError::Code::INVALID_PARAMETERS,
             std::string(what) + " must be 1 to " + std::to_string(LocalBackend::MAX_ID_LENGTH) + " characters");
    }
}

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Account ids are public (leaderboards show them), so they need to be unique, not secret.
std::string NewAccountId() {
    // One per thread: every backend has a thread of its own.
    thread_local std::random_device device;
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string id;
    for (int i = 0; i < 16; ++i) id += HEX[device() % 16];
    return id;
}

// Each step brings the store from one version to the next; the version is kept in the file.
const char* const MIGRATIONS[] = {
    R"(CREATE TABLE accounts (id TEXT PRIMARY KEY, created_ms INTEGER NOT NULL);
       CREATE TABLE account_logins (kind TEXT NOT NULL, login_id TEXT NOT NULL,
                                    account_id TEXT NOT NULL REFERENCES accounts(id),
                                    PRIMARY KEY (kind, login_id));
       CREATE TABLE title_data (key TEXT PRIMARY KEY, value TEXT NOT NULL);
       CREATE TABLE user_data (account_id TEXT NOT NULL REFERENCES accounts(id), key TEXT NOT NULL,
                               value TEXT NOT NULL, PRIMARY KEY (account_id, key));
       CREATE TABLE player_events (id INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT NOT NULL,
                                   name TEXT NOT NULL, body TEXT NOT NULL, time_ms INTEGER NOT NULL);
       CREATE TABLE zone_progress (account_id TEXT NOT NULL REFERENCES accounts(id), zone_id INTEGER NOT NULL,
                                   area_id INTEGER NOT NULL, stage_id INTEGER NOT NULL,
                                   PRIMARY KEY (account_id, zone_id));)",
    local_backend::ACCOUNT_MIGRATION,
    local_backend::PLAYER_MIGRATION,
    local_backend::PROGRESS_MIGRATION,
    local_backend::GROWTH_MIGRATION,
    local_backend::META_MIGRATION,
    local_backend::ANSWERS_MIGRATION,
    local_backend::CHAT_MIGRATION,
};

}  // namespace

// ----- set-up -----

LocalBackend::LocalBackend(const std::string& databasePath, ReplyTiming timing) : replies_(timing) {
    for (const local_backend::FunctionEntry& entry : local_backend::Functions()) functions_.emplace(entry.name, entry.function);
    auto opened = std::make_shared<std::promise<bool>>();
    opened_ = opened->get_future().share();
    worker_.Post([this, databasePath, opened] {
        local_backend::UseServerClock(&clock_);
        local_backend::UseChatTokens(chatTokens_.get());
        opened->set_value(Open(databasePath));
    });
}

LocalBackend::~LocalBackend() {
    // The chat server keeps its warnings through this backend's thread: it goes first.
    StopChat();
    // The calls already made still run (what they write is kept); their answers are dropped with
    // the reply queue.
    worker_.Finish();
}

bool LocalBackend::Open(const std::string& databasePath) {
    try {
        db_ = std::make_unique<SqliteDatabase>(databasePath);
        db_->Exec("PRAGMA foreign_keys = ON");
        Migrate();
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("LocalBackend: The store cannot be used: ") + e.what());
        db_.reset();
        return false;
    }
}

std::string LocalBackend::DefaultStorePath() { return (DataFolder::Path() / "backend.sqlite3").string(); }

void LocalBackend::Migrate() {
    // The version is read inside the write transaction: a second game starting on the same new
    // store at the same moment waits for the first one's steps and then finds them done, instead
    // of reading the old version and running them again.
    SqliteTransaction transaction(*db_);
    std::int64_t version = 0;
    {
        SqliteStatement read = db_->Prepare("PRAGMA user_version");
        read.Step();
        version = read.ColumnInt(0);
    }
    constexpr auto LATEST = static_cast<std::int64_t>(std::size(MIGRATIONS));
    if (version > LATEST) throw SqliteError("the store was written by a newer version of the game");
    if (version == LATEST) return;
    for (std::int64_t v = version; v < LATEST; ++v) db_->Exec(MIGRATIONS[v]);
    // The version is a number the program chose; PRAGMA takes no bound parameters.
    const std::string setVersion = "PRAGMA user_version = " + std::to_string(LATEST);
    db_->Exec(setVersion.c_str());
    transaction.Commit();
}

void LocalBackend::SetClock(std::function<std::int64_t()> nowMs) {
    worker_.Post([this, nowMs = std::move(nowMs)] { clock_ = nowMs; });
}

void LocalBackend::RegisterFunction(std::string name, Function function) {
    std::lock_guard lock(functionsMutex_);
    functions_[std::move(name)] = std::move(function);
}

bool LocalBackend::HasFunction(const std::string& name) const {
    std::lock_guard lock(functionsMutex_);
    return functions_.count(name) > 0;
}

std::vector<std::string> LocalBackend::FunctionNames() const {
    std::lock_guard lock(functionsMutex_);
    std::vector<std::string> names;
    for (const auto& [name, function] : functions_) names.push_back(name);
    return names;
}

bool LocalBackend::WithStore(const std::function<void(SqliteDatabase& store)>& work) {
    std::promise<bool> done;
    std::future<bool> finished = done.get_future();
    worker_.Post([this, &work, &done] {
        try {
            if (db_) work(*db_);
            done.set_value(db_ != nullptr);
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    return finished.get();
}

// ----- answering -----

template <typename Result>
void LocalBackend::Answer(std::function<Result()> work, OnSuccess<Result> onSuccess, OnFailure onFailure) {
    // What the backend's thread works out; the callbacks stay with the reply, on the main thread.
    struct Outcome {
        std::optional<Result> result;
        BackendError error;
    };
    auto outcome = std::make_shared<Outcome>();
    const ReplyQueue::Ticket ticket =
        replies_.Reserve([outcome, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)] {
            if (outcome->result) {
                if (onSuccess) onSuccess(*outcome->result);
            } else if (onFailure) {
                onFailure(outcome->error);
            }
        });
    worker_.Post([this, work = std::move(work), outcome, ticket, settings = AccountSettings::Current()] {
        settings_ = settings;
        try {
            if (!db_) Fail(503, "Service Unavailable", BackendError::Code::SERVICE_UNAVAILABLE, "the store is not available");
            outcome->result = work();
        } catch (const Failure& failure) {
            outcome->error = failure.error;
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("LocalBackend: ") + e.what());
            outcome->error.httpCode = 500;
            outcome->error.httpStatus = "Internal Server Error";
            outcome->error.errorCode = BackendError::Code::SERVICE_UNAVAILABLE;
            outcome->error.errorMessage = "the local backend failed";
        }
        replies_.MarkReady(ticket);
    });
}

const std::string& LocalBackend::RequireSession() const {
    if (!session_) Fail(401, "Unauthorized", BackendError::Code::NOT_AUTHENTICATED, "no player is logged in");
    RefuseVisitorAndBanned(*session_);
    return *session_;
}

// ----- accounts -----

LoginResult LocalBackend::Login(const char* kind, const std::string& loginId, bool createAccount,
                                const LoginInfoRequest& info) {
    LoginResult result;
    SqliteTransaction transaction(*db_);
    SqliteStatement find = db_->Prepare("SELECT account_id FROM account_logins WHERE kind = ?1 AND login_id = ?2");
    find.Bind(1, std::string_view(kind)).Bind(2, loginId);
    if (find.Step()) {
        result.accountId = find.ColumnText(0);
    } else if (createAccount) {
        result.accountId = NewAccountId();
        result.newlyCreated = true;
        db_->Prepare("INSERT INTO accounts (id, created_ms) VALUES (?1, ?2)").Bind(1, result.accountId).Bind(2, NowMs()).Step();
        db_->Prepare("INSERT INTO account_logins (kind, login_id, account_id) VALUES (?1, ?2, ?3)")
            .Bind(1, std::string_view(kind))
            .Bind(2, loginId)
            .Bind(3, result.accountId)
            .Step();
    } else {
        Fail(400, "Bad Request", BackendError::Code::ACCOUNT_NOT_FOUND, "User not found");
    }
    RefuseBanned(result.accountId);
    if (info.getUserData) {
        SqliteStatement data = db_->Prepare("SELECT key, value FROM user_data WHERE account_id = ?1");
        data.Bind(1, result.accountId);
        while (data.Step()) result.userData[data.ColumnText(0)] = data.ColumnText(1);
    }
    if (info.getAccountInfo) {
        SqliteStatement custom =
            db_->Prepare("SELECT login_id FROM account_logins WHERE kind = 'custom' AND account_id = ?1");
        custom.Bind(1, result.accountId);
        if (custom.Step()) result.linkedCustomId = custom.ColumnText(0);
    }
    transaction.Commit();
    session_ = result.accountId;
    return result;
}

void LocalBackend::LoginWithCustomId(const LoginWithCustomIdRequest& request, OnSuccess<LoginResult> onSuccess,
                                     OnFailure onFailure) {
    Answer<LoginResult>([this, request] {
        RequireId(request.customId, "the custom id");
        return Login("custom", request.customId, request.createAccount, request.info);
    }, std::move(onSuccess), std::move(onFailure));
}

void LocalBackend::LoginWithDeviceId(const LoginWithDeviceIdRequest& request, OnSuccess<LoginResult> onSuccess,
                                     OnFailure onFailure) {
    Answer<LoginResult>([this, request] {
        RequireId(request.deviceId, "the device id");
        return Login("device", request.deviceId, request.createAccount, request.info);
    }, std::move(onSuccess), std::move(onFailure));
}

// The calls made before still run for the account; the ones made after find no one logged in.
void LocalBackend::ForgetAllCredentials() {
    worker_.Post([this] { session_.reset(); });
}

// ----- title and player data -----

void LocalBackend::GetTitleData(OnSuccess<TitleDataResult> onSuccess, OnFailure onFailure) {
    // Title data is public: it can be read before anyone logs in.
    Answer<TitleDataResult>([this] {
        TitleDataResult result;
        SqliteStatement read = db_->Prepare("SELECT key, value FROM title_data");
        while (read.Step()) result.data[read.ColumnText(0)] = read.ColumnText(1);
        return result;
    }, std::move(onSuccess), std::move(onFailure));
}

void LocalBackend::UpdateUserData(const UpdateUserDataRequest& request, OnSuccess<NoResult> onSuccess,
                                  OnFailure onFailure) {
    Answer<NoResult>([this, request] {
        const std::string& account = RequireSession();
        SqliteTransaction transaction(*db_);
        for (const auto& [key, value] : request.data) {
            RequireId(key, "a data key");
            if (value.size() > MAX_VALUE_LENGTH) {
                Fail(400, "Bad Request", BackendError::Code::INVALID_PARAMETERS, "the value of " + key + " is too long");
            }
            db_->Prepare("INSERT INTO user_data (account_id, key, value) VALUES (?1, ?2, ?3) "
                         "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value")
                .Bind(1, account)
                .Bind(2, key)
                .Bind(3, value)
                .Step();
        }
        transaction.Commit();
        return NoResult{};
    }, std::move(onSuccess), std::move(onFailure));
}

void LocalBackend::WritePlayerEvent(const WritePlayerEventRequest& request, OnSuccess<NoResult> onSuccess,
                                    OnFailure onFailure) {
    Answer<NoResult>([this, request] {
        const std::string& account = RequireSession();
        RequireId(request.eventName, "the event name");
        db_->Prepare("INSERT INTO player_events (account_id, name, body, time_ms) VALUES (?1, ?2, ?3, ?4)")
            .Bind(1, account)
            .Bind(2, request.eventName)
            .Bind(3, JsonText(request.body))
            .Bind(4, NowMs())
            .Step();
        return NoResult{};
    }, std::move(onSuccess), std::move(onFailure));
}

// ----- server functions -----

void LocalBackend::ExecuteFunction(const ExecuteFunctionRequest& request, OnSuccess<ExecuteFunctionResult> onSuccess,
                                   OnFailure onFailure) {
    // The parameters travel as text, so the function reads numbers as the wire types them.
    std::optional<std::string> parameterText;
    if (request.functionParameter) parameterText = JsonText(*request.functionParameter);
    Answer<ExecuteFunctionResult>([this, name = request.functionName, parameterText] {
        RequireSession();
        return RunFunction(name, parameterText);
    }, std::move(onSuccess), std::move(onFailure));
}

ExecuteFunctionResult LocalBackend::RunFunction(const std::string& name, const std::optional<std::string>& parameterText) {
    ExecuteFunctionResult result;
    result.functionName = name;
    Function function;
    {
        std::lock_guard lock(functionsMutex_);
        auto it = functions_.find(name);
        if (it != functions_.end()) function = it->second;
    }
    if (!function) {
        result.error = ScriptError{"FunctionNotFound", "No server function is named " + name, ""};
        return result;
    }
    std::optional<Json> parameters;
    if (parameterText) {
        std::string error;
        parameters = ParseJson(*parameterText, &error);
        if (!parameters || !parameters->is_object()) {
            result.error = ScriptError{"BadRequest", name + ": the parameters must be one JSON object", ""};
            return result;
        }
    }
    std::vector<ScriptLogLine> logs;
    try {
        SqliteTransaction transaction(*db_);
        FunctionContext context(name, *session_, parameters ? &*parameters : nullptr, transaction);
        try {
            const Json reply = function(context);
            transaction.Commit();
            // The reply goes out as text, as a server's would, and is read back with the wire's typing.
            result.functionResult = ParseJson(JsonText(reply)).value_or(Json(nullptr));
        } catch (...) {
            logs = context.logs();
            throw;
        }
        logs = context.logs();
    } catch (const BadRequest& e) {
        result.error = ScriptError{"BadRequest", e.what(), "at " + name};
    } catch (const std::exception& e) {
        engine::Log::Error("LocalBackend: " + name + " failed: " + e.what());
        result.error = ScriptError{"FunctionFailed", name + " failed on the server", "at " + name};
    }
    result.logs = std::move(logs);
    return result;
}

// ----- the other operations -----

// The account operations' work is in LocalBackendAccounts.cpp.
void LocalBackend::LoginWithEmail(const LoginWithEmailRequest& request, OnSuccess<LoginResult> onSuccess,
                                  OnFailure onFailure) {
    Answer<LoginResult>([this, request] { return EmailLogin(request); }, std::move(onSuccess), std::move(onFailure));
}
void LocalBackend::LinkCustomId(const LinkCustomIdRequest& request, OnSuccess<NoResult> onSuccess,
                                OnFailure onFailure) {
    Answer<NoResult>([this, request] { return LinkCustomIdWork(request); }, std::move(onSuccess), std::move(onFailure));
}
void LocalBackend::AddUsernamePassword(const AddUsernamePasswordRequest& request, OnSuccess<NoResult> onSuccess,
                                       OnFailure onFailure) {
    Answer<NoResult>([this, request] { return AddUsernamePasswordWork(request); }, std::move(onSuccess),
                     std::move(onFailure));
}
void LocalBackend::SendAccountRecoveryEmail(const SendAccountRecoveryEmailRequest& request,
                                            OnSuccess<NoResult> onSuccess, OnFailure onFailure) {
    Answer<NoResult>([this, request] { return SendAccountRecoveryEmailWork(request); }, std::move(onSuccess),
                     std::move(onFailure));
}
// The catalogs, the balance and the purchases: their work is in LocalBackend_Tokens.cpp.
void LocalBackend::GetCatalogItems(const GetCatalogItemsRequest& request, OnSuccess<CatalogResult> onSuccess,
                                   OnFailure onFailure) {
    Answer<CatalogResult>([this, request] {
        RequireSession();
        return local_backend::CatalogItems(request.catalogVersion);
    }, std::move(onSuccess), std::move(onFailure));
}
void LocalBackend::GetUserInventory(OnSuccess<UserInventoryResult> onSuccess, OnFailure onFailure) {
    Answer<UserInventoryResult>([this] { return local_backend::Inventory(*db_, RequireSession()); }, std::move(onSuccess),
                                std::move(onFailure));
}
void LocalBackend::PurchaseItem(const PurchaseItemRequest& request, OnSuccess<PurchaseItemResult> onSuccess,
                                OnFailure onFailure) {
    Answer<PurchaseItemResult>([this, request] { return local_backend::PurchaseItem(*db_, RequireSession(), request); },
                               std::move(onSuccess), std::move(onFailure));
}
// The profile's operations' work is in LocalBackend_Profile.cpp.
void LocalBackend::GetTitleNews(OnSuccess<TitleNewsResult> onSuccess, OnFailure onFailure) {
    Answer<TitleNewsResult>([this] {
        RequireSession();
        return local_backend::TitleNews(*db_);
    }, std::move(onSuccess), std::move(onFailure));
}
void LocalBackend::UpdateDisplayName(const UpdateDisplayNameRequest& request, OnSuccess<NoResult> onSuccess,
                                     OnFailure onFailure) {
    Answer<NoResult>([this, request] { return local_backend::SetDisplayName(*db_, RequireSession(), request.displayName); },
                     std::move(onSuccess), std::move(onFailure));
}
void LocalBackend::GetLeaderboard(const GetLeaderboardRequest& request, OnSuccess<LeaderboardResult> onSuccess,
                                  OnFailure onFailure) {
    Answer<LeaderboardResult>([this, request] {
        RequireSession();
        return local_backend::Leaderboard(*db_, request);
    }, std::move(onSuccess), std::move(onFailure));
}
void LocalBackend::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                              OnSuccess<LeaderboardResult> onSuccess, OnFailure onFailure) {
    Answer<LeaderboardResult>([this, request] { return local_backend::LeaderboardAround(*db_, RequireSession(), request); },
                              std::move(onSuccess), std::move(onFailure));
}
void LocalBackend::DeletePlayer(std::string body, std::function<void(const HttpResponse&)> onDone) {
    auto done = std::make_shared<std::function<void(const HttpResponse&)>>(std::move(onDone));
    Answer<HttpResponse>([this, body] { return local_backend::DeletePlayer(*db_, body); },
                         [done](const HttpResponse& response) {
                             if (*done) (*done)(response);
                         },
                         [done](const BackendError& error) {
                             HttpResponse response;
                             response.connected = true;
                             response.status = error.httpCode ? error.httpCode : 503;
                             response.body = error.errorMessage;
                             if (*done) (*done)(response);
                         });
}

}  // namespace platform
