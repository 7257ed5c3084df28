#include "platform/Sqlite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

#include "engine/Log.h"

namespace platform {

namespace {

// The store holds password hashes and session tickets: make the file (and so the journals SQLite
// creates beside it, which take the file's mode) readable by the user only before SQLite opens it.
void CreateOwnerOnly(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

// The write error the tests ask for, and SQLite's own system calls behind the ones put in place.
std::atomic<int> injectedWriteError{0};
using WriteCall = ssize_t (*)(int, const void*, size_t);
using PositionedWriteCall = ssize_t (*)(int, const void*, size_t, off_t);
WriteCall realWrite = nullptr;
PositionedWriteCall realPwrite = nullptr, realPwrite64 = nullptr;

ssize_t FailingWrite(int fd, const void* data, size_t size) {
    if (const int error = injectedWriteError.load()) {
        errno = error;
        return -1;
    }
    return realWrite(fd, data, size);
}
ssize_t FailingPwrite(int fd, const void* data, size_t size, off_t at) {
    if (const int error = injectedWriteError.load()) {
        errno = error;
        return -1;
    }
    return realPwrite(fd, data, size, at);
}
ssize_t FailingPwrite64(int fd, const void* data, size_t size, off_t at) {
    if (const int error = injectedWriteError.load()) {
        errno = error;
        return -1;
    }
    return realPwrite64(fd, data, size, at);
}

}  // namespace

bool SqliteError::IsDamage() const {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool SqliteError::IsFull() const {
    const int primary = code & 0xff;
    // A sync or a size change that finds no room is an I/O error with the system's ENOSPC.
    return primary == SQLITE_FULL || (primary == SQLITE_IOERR && (systemErrno == ENOSPC || systemErrno == EDQUOT));
}

bool SqliteError::IsUnusable() const {
    const int primary = code & 0xff;
    return !IsFull() && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
                         primary == SQLITE_PERM || primary == SQLITE_AUTH);
}

void SqliteDatabase::SetWriteErrorForTests(int errorNumber) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        realWrite = reinterpret_cast<WriteCall>(vfs->xGetSystemCall(vfs, "write"));
        realPwrite = reinterpret_cast<PositionedWriteCall>(vfs->xGetSystemCall(vfs, "pwrite"));
        realPwrite64 = reinterpret_cast<PositionedWriteCall>(vfs->xGetSystemCall(vfs, "pwrite64"));
        if (realWrite) vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(FailingWrite));
        if (realPwrite) vfs->xSetSystemCall(vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(FailingPwrite));
        if (realPwrite64) vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(FailingPwrite64));
    });
    injectedWriteError = errorNumber;
}

void SqliteDatabase::Fail(const std::string& message, int code) const {
    throw SqliteError(message, code, db_ ? sqlite3_system_errno(db_) : 0);
}

SqliteDatabase::SqliteDatabase(const std::string& path) {
    CreateOwnerOnly(path);
    const int code = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        const int systemErrno = db_ ? sqlite3_system_errno(db_) : 0;
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError("cannot open " + path + ": " + message, code, systemErrno);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another connection holding the file (a second game starting on the same store) is waited
    // for, rather than failing the call, or the opening, at once.
    sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
}

SqliteDatabase::~SqliteDatabase() {
    for (auto& [sql, statements] : kept_) {
        for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
}

void SqliteDatabase::Exec(const char* sql) {
    char* error = nullptr;
    if (const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &error); code != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        Fail(message, code);
    }
}

SqliteStatement SqliteDatabase::Prepare(const char* sql) { return SqliteStatement(*this, sql); }

void SqliteDatabase::Run(const char* sql) {
    SqliteStatement statement(*this, sql);
    for (;;) {
        const int code = sqlite3_step(statement.stmt_);
        if (code == SQLITE_DONE) return;
        if (code != SQLITE_ROW) Fail(sqlite3_errmsg(db_), code);
    }
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, const char* sql) : db_(db.handle()), owner_(&db) {
    const std::string_view text(sql);
    auto kept = db.kept_.find(text);
    if (kept == db.kept_.end()) kept = db.kept_.emplace(std::string(text), std::vector<sqlite3_stmt*>{}).first;
    keptWithSameText_ = &kept->second;
    if (!kept->second.empty()) {
        stmt_ = kept->second.back();
        kept->second.pop_back();
        --db.keptCount_;
        return;
    }
    Check(sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr), "prepare");
}

SqliteStatement::~SqliteStatement() {
    if (!stmt_) return;
    if (owner_ && owner_->keptCount_ < SqliteDatabase::KEPT_STATEMENTS) {
        // Reset, the statement holds no lock and reads nothing more; unbound, it keeps no value.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        keptWithSameText_->push_back(stmt_);
        ++owner_->keptCount_;
        return;
    }
    sqlite3_finalize(stmt_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      owner_(other.owner_),
      keptWithSameText_(other.keptWithSameText_) {}

void SqliteStatement::Check(int code, const char* what) const {
    if (code != SQLITE_OK) Fail(what, code);
}

void SqliteStatement::Fail(const char* what, int code) const {
    throw SqliteError(std::string(what) + ": " + sqlite3_errmsg(db_), code, sqlite3_system_errno(db_));
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value), "bind");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
    Check(sqlite3_bind_double(stmt_, index, value), "bind");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view value) {
    Check(sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    Check(sqlite3_bind_null(stmt_, index), "bind");
    return *this;
}

bool SqliteStatement::Step() {
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    Fail("step", code);
}

std::int64_t SqliteStatement::ColumnInt(int index) const { return sqlite3_column_int64(stmt_, index); }

double SqliteStatement::ColumnDouble(int index) const { return sqlite3_column_double(stmt_, index); }

std::string SqliteStatement::ColumnText(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))) : std::string();
}

bool SqliteStatement::ColumnIsNull(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

void SqliteDatabase::BeginGroup() {
    grouping_ = true;
    groupHolds_ = false;
}

bool SqliteDatabase::GroupHoldsTransaction() const { return groupHolds_ && sqlite3_get_autocommit(db_) == 0; }

void SqliteDatabase::EndGroup() {
    const bool holds = GroupHoldsTransaction();
    grouping_ = false;
    groupHolds_ = false;
    if (!holds) return;
    try {
        Run("COMMIT");
    } catch (const SqliteError&) {
        if (sqlite3_get_autocommit(db_) == 0) {
            try {
                Run("ROLLBACK");
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("LocalBackend: Rollback failed: ") + e.what());
            }
        }
        throw;
    }
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db) {
    if (db_.GroupHoldsTransaction()) {
        savepoint_ = true;
        db_.Run("SAVEPOINT dojo_call");
        return;
    }
    // IMMEDIATE takes the write lock at once, so a call never fails half-way for want of it.
    db_.Run("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    if (!open_) return;
    // A full disk, a failing one or memory running out can make SQLite roll the transaction back
    // itself: then there is nothing left to roll back.
    if (sqlite3_get_autocommit(db_.handle()) != 0) return;
    try {
        if (!savepoint_) {
            db_.Run("ROLLBACK");
        } else if (sqlite3_get_autocommit(db_.handle()) == 0) {
            // Only this call's part goes; what the group holds from the calls before stays.
            db_.Run("ROLLBACK TO dojo_call");
            db_.Run("RELEASE dojo_call");
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("LocalBackend: Rollback failed: ") + e.what());
    }
}

void SqliteTransaction::Commit() {
    if (savepoint_) {
        db_.Run("RELEASE dojo_call");
    } else if (db_.grouping_) {
        // Committed with the rest of the group, at its end.
        db_.groupHolds_ = true;
    } else {
        db_.Run("COMMIT");
    }
    open_ = false;
}

}  // namespace platform
