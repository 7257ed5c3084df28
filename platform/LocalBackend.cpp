#include "platform/LocalBackend.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "platform/DataFolder.h"
#include "platform/Files.h"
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

// One change of the store: of its tables (SQL), of the form of what a column holds (work on its
// rows), or both, in that order.
struct Change {
    const char* sql = nullptr;
    void (*rows)(SqliteDatabase& store) = nullptr;
};

// The changes that bring the store from each version to the next, version by version; the
// version is kept in the file, and a store written by any earlier game goes through every version
// after its own. A version, once a game has written it, never changes: a new form is a change of
// the next one (and the store a game of that version writes becomes a fixture of the tests).
const std::vector<std::vector<Change>>& Migrations() {
    static const std::vector<std::vector<Change>> versions = {
        {{R"(CREATE TABLE accounts (id TEXT PRIMARY KEY, created_ms INTEGER NOT NULL);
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
                                         PRIMARY KEY (account_id, zone_id));)"}},
        {{local_backend::ACCOUNT_MIGRATION}},
        {{local_backend::PLAYER_MIGRATION}},
        {{local_backend::PROGRESS_MIGRATION}},
        {{local_backend::GROWTH_MIGRATION}},
        {{local_backend::META_MIGRATION}},
        {{local_backend::ANSWERS_MIGRATION}},
        {{local_backend::CHAT_MIGRATION}},
        {{local_backend::ITEM_IDS_MIGRATION}},
        // Version 10.
        {
            // The bestiary's entries by their stages.
            {nullptr, local_backend::MigrateBestiaryStages},
            // The attempts at a stage and the gold bonuses held since the last report.
            {local_backend::REPORTS_MIGRATION},
            // The experience allowance in training ticks.
            {nullptr, local_backend::MigrateExpCreditToTicks},
            // Request ids kept, with their time, longer than their answers.
            {local_backend::REQUEST_IDS_MIGRATION},
            // Deletions kept only as hashes of the account and its proof.
            {local_backend::DELETIONS_MIGRATION, local_backend::MigrateDeletions},
        },
    };
    return versions;
}

bool IsFilePath(const std::string& path) { return !path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0; }

// What SQLite keeps beside a store file; it goes wherever the store goes.
constexpr const char* STORE_COMPANIONS[] = {"-wal", "-journal", "-shm"};

// An existing store file that holds nothing, nor its log: something emptied it, since a new
// store is only ever put in place whole (LocalBackend::Open).
bool IsEmptiedStoreFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) != 0 || ec) return false;
    const auto logSize = std::filesystem::file_size(path + "-wal", ec);
    return ec || logSize == 0;
}

// Every page of the store, read once: damage anywhere shows now, not in the middle of a game.
void CheckWhole(SqliteDatabase& db) {
    SqliteStatement check = db.Prepare("PRAGMA quick_check");
    while (check.Step()) {
        const std::string row = check.ColumnText(0);
        if (row != "ok") throw SqliteError("the store is damaged: " + row, SQLITE_CORRUPT);
    }
}

std::int64_t StoreVersion(SqliteDatabase& db) {
    SqliteStatement read = db.Prepare("PRAGMA user_version");
    read.Step();
    return read.ColumnInt(0);
}

const std::int64_t LATEST_VERSION = static_cast<std::int64_t>(Migrations().size());

// The version in the file's header: a newer game's store is left for it; a number no game
// writes (below 0) is a damaged header.
void CheckVersion(std::int64_t version) {
    if (version > LATEST_VERSION) throw SqliteError("the store was written by a newer version of the game");
    if (version < 0) throw SqliteError("the store's version " + std::to_string(version) + " is no game's", SQLITE_CORRUPT);
}

// Brings the store from its version to the latest. The version is read inside the write
// transaction: a second game starting on the same store at the same moment waits for the first
// one's steps and then finds them done, instead of reading the old version and running them again.
void Migrate(SqliteDatabase& db) {
    SqliteTransaction transaction(db);
    const std::int64_t version = StoreVersion(db);
    CheckVersion(version);
    if (version == LATEST_VERSION) return;
    for (std::int64_t v = version; v < LATEST_VERSION; ++v) {
        for (const Change& change : Migrations()[static_cast<std::size_t>(v)]) {
            if (change.sql) db.Exec(change.sql);
            if (change.rows) change.rows(db);
        }
    }
    // The version is a number the program chose; PRAGMA takes no bound parameters.
    const std::string setVersion = "PRAGMA user_version = " + std::to_string(LATEST_VERSION);
    db.Exec(setVersion.c_str());
    transaction.Commit();
}

// A new store is made whole under a name of its own and only then linked into place, so the
// store file is never seen empty unless something emptied it. Of two games making it at once,
// the first to link wins and the other uses that one. Nothing is left behind when it fails.
void CreateStoreFile(const std::string& path) {
    std::string temporary = path + ".new-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw SqliteError("cannot make the store " + path + ": " + std::strerror(error),
                          error == ENOSPC || error == EDQUOT ? SQLITE_FULL : SQLITE_CANTOPEN, error);
    }
    ::close(fd);
    struct Removed {
        const std::string& file;
        ~Removed() {
            std::error_code ec;
            for (const char* suffix : STORE_COMPANIONS) std::filesystem::remove(file + suffix, ec);
            std::filesystem::remove(file, ec);
        }
    } removed{temporary};
    {
        SqliteDatabase fresh(temporary);
        Migrate(fresh);
    }
    if (::link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        // A file system without links: SQLite makes the store in place instead, as it always can.
        engine::Log::Warning("LocalBackend: The new store could not be put in place whole: " +
                             std::string(std::strerror(errno)));
    }
}

// Switches the store to its write-ahead log. The switch needs the file to itself and SQLite does
// not wait for that with the busy timeout: while a second game starting on the same store still
// reads it, the switch is tried again for as long as any other statement would wait.
void UseWriteAheadLog(SqliteDatabase& db) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(SqliteDatabase::BUSY_TIMEOUT_MS);
    for (;;) {
        try {
            db.Exec("PRAGMA journal_mode = WAL");
            return;
        } catch (const SqliteError& e) {
            if ((e.code & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= giveUp) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool IsStoreTrouble(const SqliteError& e) { return e.IsDamage() || e.IsFull() || e.IsUnusable(); }

// A fault of the backend itself.
BackendError InternalError() {
    BackendError error;
    error.httpCode = 500;
    error.httpStatus = "Internal Server Error";
    error.errorCode = BackendError::Code::SERVICE_UNAVAILABLE;
    error.errorMessage = "the local backend failed";
    return error;
}

}  // namespace

// ----- set-up -----

LocalBackend::LocalBackend(const std::string& databasePath, ReplyTiming timing) : replies_(timing) {
    for (const local_backend::FunctionEntry& entry : local_backend::Functions()) functions_.emplace(entry.name, entry.function);
    auto opened = std::make_shared<std::promise<bool>>();
    opened_ = opened->get_future().share();
    worker_.SetGroup([this] { BeginCallGroup(); }, [this] { EndCallGroup(); });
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
    worker_.Post([this] { CloseStore(); });
    worker_.Finish();
}

bool LocalBackend::Open(const std::string& databasePath) {
    storePath_ = databasePath;
    const bool isFile = IsFilePath(databasePath);
    try {
        std::error_code ec;
        if (isFile && !std::filesystem::exists(databasePath, ec)) {
            CreateStoreFile(databasePath);
        } else if (isFile && IsEmptiedStoreFile(databasePath)) {
            throw SqliteError("the store file is empty", SQLITE_NOTADB);
        }
        db_ = std::make_unique<SqliteDatabase>(databasePath);
        db_->Exec("PRAGMA foreign_keys = ON");
        // Read before anything is written: a damaged store is kept as it was found, and so is one
        // that a newer game wrote.
        CheckWhole(*db_);
        CheckVersion(StoreVersion(*db_));
        // A commit appends to the log and syncs it once, where the default journal made, synced
        // and deleted a file of its own for every call; FULL keeps that one sync per commit, so a
        // call answered as done survives a power cut (bench/store_calls.cpp compares the costs).
        UseWriteAheadLog(*db_);
        db_->Exec("PRAGMA synchronous = FULL");
        Migrate(*db_);
        return true;
    } catch (const SqliteError& e) {
        db_.reset();
        if (e.IsDamage()) {
            StoreTrouble(e);
        } else {
            engine::Log::Error(std::string("LocalBackend: The store cannot be used: ") + e.what());
            storeTrouble_ = StoreError(e.IsFull() ? BackendError::Code::STORE_FULL : BackendError::Code::STORE_UNUSABLE,
                                       e.what());
        }
        return false;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("LocalBackend: The store cannot be used: ") + e.what());
        db_.reset();
        storeTrouble_ = StoreError(BackendError::Code::STORE_UNUSABLE, e.what());
        return false;
    }
}

void LocalBackend::CloseStore() {
    if (!db_) return;
    try {
        // The log's pages go into the store file itself, so the file alone holds everything.
        db_->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const SqliteError& e) {
        engine::Log::Warning(std::string("LocalBackend: The store's log stays beside it: ") + e.what());
    }
    db_.reset();
}

void LocalBackend::SetClock(std::function<std::int64_t()> nowMs) {
    worker_.Post([this, nowMs = std::move(nowMs)] { clock_ = nowMs; });
}

BackendError LocalBackend::StoreError(BackendError::Code code, const std::string& reason) const {
    BackendError error;
    error.httpCode = 503;
    error.httpStatus = "Service Unavailable";
    error.errorCode = code;
    error.errorMessage = reason;
    error.errorDetails.push_back({"store", {storePath_}});
    return error;
}

std::optional<BackendError> LocalBackend::StoreTrouble(const SqliteError& e) {
    if (e.IsFull()) return StoreError(BackendError::Code::STORE_FULL, e.what());
    if (e.IsUnusable()) return StoreError(BackendError::Code::STORE_UNUSABLE, e.what());
    if (!e.IsDamage()) return std::nullopt;
    // Closed before it moves, and kept whole with its log: whatever of it can still be read is
    // there for a repair, and the next start makes a new store in its place.
    db_.reset();
    BackendError error = StoreError(BackendError::Code::STORE_DAMAGED, e.what());
    std::string moveError;
    const std::optional<std::filesystem::path> aside =
        IsFilePath(storePath_) ? Files::MoveAside(storePath_, &moveError) : std::nullopt;
    if (aside) {
        for (const char* suffix : STORE_COMPANIONS) {
            std::error_code ec;
            if (!std::filesystem::exists(storePath_ + suffix, ec)) continue;
            std::filesystem::rename(storePath_ + suffix, aside->string() + suffix, ec);
            if (ec) engine::Log::Error("LocalBackend: Could not keep " + storePath_ + suffix + ": " + ec.message());
        }
        error.errorDetails.push_back({"keptAs", {aside->string()}});
        engine::Log::Error(std::string("LocalBackend: The store is damaged (") + e.what() + "); it was kept as " +
                           aside->string());
    } else {
        error.errorMessage += "; it could not be moved aside: " + moveError;
        engine::Log::Error(std::string("LocalBackend: The store is damaged (") + e.what() +
                           ") and could not be moved aside: " + moveError);
    }
    storeTrouble_ = error;
    return error;
}

std::string LocalBackend::DefaultStorePath() { return (DataFolder::Path() / "backend.sqlite3").string(); }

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
    worker_.PostGrouped([this, work = std::move(work), outcome, ticket, settings = AccountSettings::Current()] {
        settings_ = settings;
        const bool heldBefore = db_ && db_->GroupHoldsTransaction();
        try {
            if (!db_) {
                throw Failure(storeTrouble_.value_or(
                    StoreError(BackendError::Code::STORE_UNUSABLE, "the store is not available")));
            }
            outcome->result = work();
        } catch (const Failure& failure) {
            outcome->error = failure.error;
        } catch (const SqliteError& e) {
            engine::Log::Error(std::string("LocalBackend: ") + e.what());
            outcome->error = StoreTrouble(e).value_or(InternalError());
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("LocalBackend: ") + e.what());
            outcome->error = InternalError();
        }
        const bool heldAfter = db_ && db_->GroupHoldsTransaction();
        // A failure SQLite answers by rolling the whole transaction back (a full disk, a failing
        // one) takes what the calls before this one wrote with it.
        if (heldBefore && !heldAfter) FailHeldAnswers(outcome->result ? InternalError() : outcome->error);
        Answered(ticket, [outcome](const BackendError& error) {
            if (!outcome->result) return;
            outcome->result.reset();
            outcome->error = error;
        }, heldAfter);
    });
}

void LocalBackend::BeginCallGroup() {
    if (db_) db_->BeginGroup();
}

void LocalBackend::Answered(ReplyQueue::Ticket ticket, std::function<void(const BackendError&)> failDone,
                            bool wasInTransaction) {
    heldAnswers_.push_back({ticket, std::move(failDone), wasInTransaction});
}

void LocalBackend::FailHeldAnswers(const BackendError& error) {
    for (HeldAnswer& held : heldAnswers_) {
        if (held.dependsOnCommit) held.failDone(error);
        held.dependsOnCommit = false;
    }
}

void LocalBackend::EndCallGroup() {
    if (db_) {
        try {
            db_->EndGroup();
        } catch (const SqliteError& e) {
            engine::Log::Error(std::string("LocalBackend: ") + e.what());
            FailHeldAnswers(StoreTrouble(e).value_or(InternalError()));
        }
    }
    // Durable now (or failed): the answers go out in call order.
    for (const HeldAnswer& held : heldAnswers_) replies_.MarkReady(held.ticket);
    heldAnswers_.clear();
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
        // What the player keeps once this is written: his keys and their bytes, within the rules' caps.
        std::map<std::string, std::size_t> kept;
        SqliteStatement held = db_->Prepare("SELECT key, length(CAST(value AS BLOB)) FROM user_data WHERE account_id = ?1");
        held.Bind(1, account);
        while (held.Step()) kept[held.ColumnText(0)] = static_cast<std::size_t>(held.ColumnInt(1));
        for (const auto& [key, value] : request.data) kept[key] = value.size();
        std::size_t bytes = 0;
        for (const auto& [key, size] : kept) bytes += key.size() + size;
        const local_backend::ClaimRules& caps = local_backend::CLAIM_RULES;
        if (kept.size() > caps.maxDataKeys) {
            Fail(400, "Bad Request", BackendError::Code::INVALID_PARAMETERS,
                 "a player keeps at most " + std::to_string(caps.maxDataKeys) + " data keys");
        }
        if (bytes > caps.maxDataBytes) {
            Fail(400, "Bad Request", BackendError::Code::INVALID_PARAMETERS,
                 "a player keeps at most " + std::to_string(caps.maxDataBytes) + " bytes of data");
        }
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
            // Every call of the game shows the player playing: his time away starts after it. The
            // check-in, which measures the time away, moves it itself.
            if (name != "CheckIn") local_backend::MarkActive(context.store(), *session_, local_backend::ServerNowMs());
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
    } catch (const SqliteError& e) {
        // Trouble with the store is the call's failure, as for every other call, not the script's.
        if (IsStoreTrouble(e)) throw;
        engine::Log::Error("LocalBackend: " + name + " failed: " + e.what());
        result.error = ScriptError{"FunctionFailed", name + " failed on the server", "at " + name};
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
