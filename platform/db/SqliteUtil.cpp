/*
 * Runs the engine's writes as single transactions and turns SQLite result codes into AppErrors.
 * writeTransaction calls the hooks, takes the write lock, runs the body and commits or rolls back,
 * with three statements cached on the Connection. Its own failures and those of preparing a
 * Statement go through sqliteError, which passes corruption on to damagedError. Closing has a
 * fixed order: statements first, then the wipe of an image in memory, then the handle.
 */
#include "platform/db/SqliteUtil.h"

#include "platform/db/DbErrors.h"

#include <QStringList>
#include <sodium.h>

namespace kestrine::detail {

// Defined here because Statement is still incomplete where the struct is declared, and its
// unique_ptr members need the full type.
Connection::Connection() = default;

// SQLite serves a deserialized database through its VFS named "memdb", so the name of the VFS
// behind "main" tells an image from a file. The handle must not be null; the destructor tests that
// first.
bool holdsImage(sqlite3* db)
{
    sqlite3_vfs* vfs = nullptr;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) == SQLITE_OK && vfs && vfs->zName
           && qstrcmp(vfs->zName, "memdb") == 0;
}

Connection::~Connection()
{
    // Members are destroyed only after this body, so without these resets the statements would
    // still be open at the close, and sqlite3_close_v2 would put off freeing the connection until
    // the last one was finalized.
    begin.reset();
    commit.reset();
    rollback.reset();
    for (auto& statement : historyStatements)
        statement.reset();
    // An image in memory (an encrypted file opened) is wiped before SQLite gives it back.
    if (db && holdsImage(db)) {
        sqlite3_int64 size = 0;
        // NOCOPY yields SQLite's own buffer; without it a copy would be wiped and the image itself
        // left as it was.
        unsigned char* image = sqlite3_serialize(db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
        if (image && size > 0)
            sodium_memzero(image, std::size_t(size));
    }
    sqlite3_close_v2(db);
}

void writeTransaction(Connection& conn, const QString& source, const QString& action,
                      const std::function<void()>& body)
{
    // The copy keeps the hooks alive and the loops valid even if the list on the connection
    // changes meanwhile. A hook that throws in beforeWrite leaves nothing to roll back, as no
    // transaction has begun.
    const auto hooks = conn.writeHooks;
    for (const auto& hook : hooks)
        hook->beforeWrite(conn);
    auto prepared = [&](std::unique_ptr<Statement>& slot, const char* sql) -> sqlite3_stmt* {
        if (!slot)
            slot = std::make_unique<Statement>(conn.db, sql, source);
        return slot->get();
    };
    // The result code is taken before the guard resets the statement, which leaves the cached
    // statement ready for the next write.
    auto stepOnce = [](sqlite3_stmt* st) {
        ResetGuard reset(st);
        return sqlite3_step(st);
    };
    // SQLite ends the transaction by itself after some errors, such as a full disk. Autocommit is
    // then on again, and a ROLLBACK would only fail.
    auto rollback = [&] {
        if (!sqlite3_get_autocommit(conn.db))
            stepOnce(prepared(conn.rollback, "ROLLBACK"));
    };
    // IMMEDIATE takes the write lock at once, so a lock held elsewhere fails here, before
    // anything was written, instead of halfway.
    int rc = stepOnce(prepared(conn.begin, "BEGIN IMMEDIATE"));
    if (rc != SQLITE_DONE)
        throw sqliteError(conn.db, rc, source, action, conn.path);
    try {
        body();
    } catch (...) {
        rollback();
        throw;
    }
    rc = stepOnce(prepared(conn.commit, "COMMIT"));
    if (rc != SQLITE_DONE) {
        // The error is built before the rollback, since running another statement replaces the
        // message that the connection holds.
        const AppError error = sqliteError(conn.db, rc, source, action, conn.path);
        rollback();
        throw error;
    }
    // The transaction is already committed here, so a hook that throws undoes nothing but keeps
    // the later hooks from running.
    for (const auto& hook : hooks)
        hook->afterCommit(conn);
}

AppError sqliteError(sqlite3* db, int rc, const QString& source, const QString& action, const QString& path)
{
    // The engine's own message says which of several causes it met ("database is locked",
    // "attempt to write a readonly database"); keep it after our sentence.
    // A handle that holds another result (the other end of a copy, or none: "not an error")
    // says nothing about this failure; the code's own text does.
    const bool holdsIt = db && (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff);
    const QString detail = QString::fromUtf8(holdsIt ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // The leading space belongs to the value, so that the sentences read well with and without a
    // path: "the database '/a.db' is read-only" or "the database is read-only".
    const QString file = path.isEmpty() ? QString() : QStringLiteral(" '%1'").arg(path);
    int number = dberr::EngineFailure;
    QString text;
    // The low byte is the primary code, so extended codes share its case: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        number = dberr::Locked;
        text = QStringLiteral("Could not %1; the database%2 is locked by another program. Try again later.")
                   .arg(action, file);
        break;
    case SQLITE_READONLY:
        number = dberr::ReadOnly;
        text = QStringLiteral("Could not %1; the database%2 is read-only.").arg(action, file);
        break;
    case SQLITE_FULL:
        number = dberr::DiskFull;
        text = QStringLiteral("Could not %1; there is not enough space on the disk.").arg(action);
        break;
    case SQLITE_IOERR:
        number = dberr::DiskError;
        text = QStringLiteral("Could not %1; a disk error occurred.").arg(action);
        break;
    case SQLITE_CORRUPT: return damagedError(source, path, detail);
    case SQLITE_NOTADB:
        number = dberr::UnrecognisedFormat;
        text = QStringLiteral("Unrecognized database format%1.").arg(file);
        break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        number = dberr::CannotOpen;
        text = QStringLiteral("Could not %1; the file%2 cannot be opened.").arg(action, file);
        break;
    case SQLITE_NOMEM:
        number = dberr::OutOfMemory;
        text = QStringLiteral("Out of memory.");
        break;
    default: text = QStringLiteral("Could not %1; the database engine failed.").arg(action); break;
    }
    return AppError(number, source, QStringLiteral("%1 (%2)").arg(text, detail));
}

AppError damagedError(const QString& source, const QString& path, const QString& detail)
{
    const QString file = path.isEmpty() ? QString() : QStringLiteral(" '%1'").arg(path);
    // The quick check lists its findings one a line under a "*** in database main ***"
    // heading; the first finding says enough.
    QString finding;
    // A one-line message passes through whole; a text that is empty or holds only headings leaves
    // the finding empty.
    for (const QString& line : detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("***"))) {
            finding = line.trimmed();
            break;
        }
    return AppError(dberr::Corrupt, source,
                    QStringLiteral("The database file%1 is damaged. Repair Database, on the maintenance "
                                   "window, can rebuild it from the records that can still be read. (%2)")
                        .arg(file, finding));
}

Statement::Statement(sqlite3* db, const char* sql, const QString& source)
{
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // A constructor that throws never gets its destructor run. After a failed prepare the
        // handle is null and finalizing does nothing, so the connection's message is still there
        // for sqliteError.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw sqliteError(db, rc, source, QStringLiteral("read the database"));
    }
}

void bindText(sqlite3_stmt* s, int index, const QString& text)
{
    if (text.isEmpty()) {
        sqlite3_bind_null(s, index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // The length is in bytes, not characters: "é" counts 2. SQLITE_TRANSIENT makes SQLite take its
    // own copy, which it needs because utf8 is gone when this function returns.
    sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* s, int column)
{
    // The text is fetched before its length, because fetching it may convert the value to UTF-8
    // and the byte count must be that of the converted text. Null gives a null QString, so an
    // empty text written by bindText comes back empty.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, column)) : QString();
}

}  // namespace kestrine::detail
