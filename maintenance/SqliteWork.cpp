/*
 * Opens raw SQLite connections for whole-file work, runs statements on them and paces progress
 * calls. A connection from openForWork goes to execWork, and a ProgressPacer attached to it is
 * ticked by SQLite while a statement runs. Failures of opening or running are thrown as errors
 * built from the connection's handle.
 */
#include "maintenance/SqliteWork.h"

#include <QFile>

#include "platform/db/DbErrors.h"
#include "platform/db/NewFileVfs.h"

namespace kestrine {

std::unique_ptr<detail::Connection> openForWork(const QString& path, bool readOnly)
{
    auto conn = std::make_unique<detail::Connection>();
    conn->path = path;
    conn->readOnly = readOnly;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    // Through the VFS that also reaches a new file without a name, the copy being written.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &conn->db, flags, detail::newFileVfs());
    if (rc != SQLITE_OK)
        throw detail::sqliteError(conn->db, rc, kEngineSource, QStringLiteral("open the database"), path);
    sqlite3_extended_result_codes(conn->db, 1);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_busy_timeout(conn->db, 2000);
    return conn;
}

void execWork(sqlite3* db, const char* sql, const QString& action, const QString& path)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // Freed before the throw, or a failing statement would leak it; sqlite3_free accepts the null
    // left by success.
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        throw detail::sqliteError(db, rc, kEngineSource, action, path);
}

ProgressPacer::ProgressPacer(const WorkProgress& progress) : progress_(progress) { }

void ProgressPacer::tick()
{
    if (!progress_)
        return;
    // started_ lets the first tick through while since_ has not been started. After a call at 0
    // ms, a tick at 24 ms returns and one at 25 ms reports.
    if (started_ && since_.elapsed() < 25)
        return;
    started_ = true;
    progress_();
    // Restarted after the callback, so its own running time does not count towards the 25 ms.
    since_.restart();
}

void ProgressPacer::attach(sqlite3* db)
{
    if (!progress_)
        return;
    // SQLite keeps the bare pointer to this pacer, so detach must run before the pacer goes away
    // if the connection lives on.
    sqlite3_progress_handler(
        db, 2000,
        [](void* self) {
            static_cast<ProgressPacer*>(self)->tick();
            // Any other value would make SQLite interrupt the running statement.
            return 0;
        },
        this);
}

void ProgressPacer::detach(sqlite3* db)
{
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
}

}  // namespace kestrine
