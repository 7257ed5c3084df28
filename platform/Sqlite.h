#pragma once
// A thin layer over SQLite for the local backend. Values reach SQL only as bound parameters;
// Exec is for the fixed statements the program itself writes (schema, transactions).
// Failures throw SqliteError; the backend turns them into failed calls.
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

struct SqliteError : std::runtime_error {
    using std::runtime_error::runtime_error;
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
    SqliteStatement Prepare(const char* sql);

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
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
    void Check(int code, const char* what) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// One transaction: begun on construction, rolled back on destruction unless committed, so a
// step that fails half-way leaves nothing behind.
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
};

}  // namespace platform
