#pragma once
// Internal to the record engine: thin RAII wrappers over the SQLite C API and the one place
// where SQLite result codes become AppErrors.
#include "platform/Errors.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace kestrine::detail {

struct Connection;

// Told of every write transaction on a connection. beforeWrite runs before the write lock is
// taken (a file changed on disk can be dealt with first; throwing stops the write); afterCommit
// runs once the transaction committed (a copy of the file kept elsewhere can follow it;
// throwing reports the write as failed, though it is committed in the connection).
class WriteHooks {
public:
    virtual ~WriteHooks() = default;
    virtual void beforeWrite(Connection&) { }
    virtual void afterCommit(Connection&) { }
};

class Statement;

// One open SQLite connection, shared by a Database and the recordsets opened from it so that
// closing either one never leaves the other with a dangling handle.
struct Connection {
    sqlite3* db = nullptr;
    QString path;
    bool readOnly = false;
    bool likeRegistered = false;  // the find function, registered once per connection
    std::vector<std::shared_ptr<WriteHooks>> writeHooks;
    // BEGIN IMMEDIATE, COMMIT and ROLLBACK, prepared on the first write.
    std::unique_ptr<Statement> begin, commit, rollback;
    // Record identity and history (HistoryStore.h): whether changes are recorded and the
    // history can be read, whether at open it could not be read (damaged, or missing and made
    // anew), and the statements that write it, prepared on first use.
    bool historyUsable = false;
    bool historyLost = false;
    // The file change counter at which every row of Data was known to have its identity entry
    // and no entry was left over; -1 when not known.
    qint64 historyConsistentAt = -1;
    std::array<std::unique_ptr<Statement>, 10> historyStatements;
    Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();
};

// Whether the connection's main database is an image in memory (sqlite3_deserialize) rather
// than a file; such an image is wiped as its connection closes.
bool holdsImage(sqlite3* db);

// Every write of the engine: `body` runs inside one IMMEDIATE transaction that commits when it
// returns and rolls back when it throws; the connection's write hooks run around it. `action`
// says what was being done, for an error's text.
void writeTransaction(Connection& conn, const QString& source, const QString& action,
                      const std::function<void()>& body);

// The engine error for a SQLite result code. `action` says what was being done, for the text.
AppError sqliteError(sqlite3* db, int rc, const QString& source, const QString& action,
                     const QString& path = {});

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql, const QString& source);
    Statement(Statement&& o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)) { }
    Statement& operator=(Statement&& o) noexcept
    {
        std::swap(stmt_, o.stmt_);
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement when the scope ends, so no read transaction outlives its use.
class ResetGuard {
public:
    explicit ResetGuard(sqlite3_stmt* s) : s_(s) { }
    ~ResetGuard()
    {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    ResetGuard(const ResetGuard&) = delete;
    ResetGuard& operator=(const ResetGuard&) = delete;

private:
    sqlite3_stmt* s_;
};

// The one report of a damaged file (3049), whether the quick check at open or a later read
// found the damage; `detail` is the engine's own finding.
AppError damagedError(const QString& source, const QString& path, const QString& detail);

// Binds a text as UTF-8; an empty or invalid value binds Null.
void bindText(sqlite3_stmt* s, int index, const QString& text);
QString columnText(sqlite3_stmt* s, int column);

}  // namespace kestrine::detail
