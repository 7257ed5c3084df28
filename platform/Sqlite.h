#pragma once
// A thin layer over SQLite for the local backend. Values reach SQL only as bound parameters;
// Exec is for the fixed statements the program itself writes (schema, transactions).
// Failures throw SqliteError; the backend turns them into failed calls.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SqliteError : std::runtime_error {
    // code: SQLite's extended result code (0 for a fault the program found itself); systemErrno:
    // the system's error number behind an I/O failure, when SQLite knows it.
    explicit SqliteError(const std::string& message, int code = 0, int systemErrno = 0)
        : std::runtime_error(message), code(code), systemErrno(systemErrno) {}

    // The file is no store, or its content is damaged.
    bool IsDamage() const;
    // The disk (or the space the user may take on it) is full.
    bool IsFull() const;
    // The file cannot be read, written or opened at all (permissions, a failing disk).
    bool IsUnusable() const;

    int code = 0;
    int systemErrno = 0;
};

class SqliteStatement;

class SqliteDatabase {
public:
    // How long a statement waits for another connection's lock before it fails.
    static constexpr int BUSY_TIMEOUT_MS = 5000;

    // Opens or creates the database at the path; ":memory:" keeps it in memory. Throws SqliteError.
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs fixed SQL written in the program, never text from outside.
    void Exec(const char* sql);
    // A statement of the program's SQL. A statement given back is kept, reset and unbound, for
    // the next Prepare of the same text (up to KEPT_STATEMENTS of them), so the calls that run the
    // same SQL again and again do not compile it each time.
    SqliteStatement Prepare(const char* sql);
    static constexpr std::size_t KEPT_STATEMENTS = 64;

    sqlite3* handle() const { return db_; }

    // While a group is open, a transaction opened outside any other keeps its commit for the
    // group's end, and one opened while it is held is a savepoint inside it: the transactions of
    // the calls that arrive together are committed, and synced, once. Statements outside any
    // transaction still commit one by one.
    void BeginGroup();
    // Commits what the group holds. Throws SqliteError when the commit fails, after rolling it
    // back. Nothing the group holds is answered as done before this returns.
    void EndGroup();
    // True while the group holds a transaction for its end (a failure inside a statement may have
    // made SQLite roll it back: then false).
    bool GroupHoldsTransaction() const;

    // Tests only: every write SQLite makes to any file fails with this error number (ENOSPC: a
    // full disk), in every connection of the process; 0 lets writes through again.
    static void SetWriteErrorForTests(int errorNumber);

private:
    [[noreturn]] void Fail(const std::string& message, int code) const;
    // Runs one fixed statement with a kept statement (a transaction's begin, savepoint or end).
    void Run(const char* sql);

    friend class SqliteTransaction;
    friend class SqliteStatement;
    sqlite3* db_ = nullptr;
    bool grouping_ = false;
    bool groupHolds_ = false;
    // The kept statements by their text, and how many there are.
    std::map<std::string, std::vector<sqlite3_stmt*>, std::less<>> kept_;
    std::size_t keptCount_ = 0;
};

class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;

    // Parameters are numbered from 1, as in SQL.
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, double value);
    SqliteStatement& Bind(int index, std::string_view value);
    SqliteStatement& BindNull(int index);

    // Advances to the next row; false when there are no more (or the statement was not a query).
    bool Step();

    // Columns of the current row, numbered from 0.
    std::int64_t ColumnInt(int index) const;
    double ColumnDouble(int index) const;
    std::string ColumnText(int index) const;
    bool ColumnIsNull(int index) const;

private:
    friend class SqliteDatabase;
    void Check(int code, const char* what) const;
    [[noreturn]] void Fail(const char* what, int code) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    // Where the statement goes back to when done with.
    SqliteDatabase* owner_ = nullptr;
    std::vector<sqlite3_stmt*>* keptWithSameText_ = nullptr;
};

// One transaction: begun on construction, rolled back on destruction unless committed, so a
// step that fails half-way leaves nothing behind. Inside a group's transaction it is a savepoint
// of it (SqliteDatabase::BeginGroup).
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void Commit();
    SqliteDatabase& database() { return db_; }

private:
    SqliteDatabase& db_;
    bool open_ = true;
    bool savepoint_ = false;
};

}  // namespace platform
