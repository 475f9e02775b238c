// A backup copy: SQLite's online backup of a database, a byte copy of anything else; either
// way written beside the destination and renamed over it when whole.
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "maintenance/DatabaseFiles.h"
#include "maintenance/WorkFiles.h"
#include "maintenance/SqliteWork.h"
#include "platform/SameFile.h"
#include "platform/db/DbErrors.h"

namespace kestrine {

namespace {

// Pages copied between two progress calls: about 1 MB with the usual page size.
constexpr int kPagesPerStep = 256;
// How long a source that another program is writing may hold the backup up.
constexpr int kBusyRetries = 200;

// Returns false when the source turned out not to be readable as a database (a damaged
// header), so that the caller copies its bytes instead.
bool onlineBackup(const QString& source, const QString& temp, ProgressPacer& pacer)
{
    auto from = openForWork(source, true);
    auto to = openForWork(temp, false);
    sqlite3_backup* backup = sqlite3_backup_init(to->db, "main", from->db, "main");
    if (!backup)
        throw detail::sqliteError(to->db, sqlite3_errcode(to->db), kEngineSource,
                                  QStringLiteral("back up the database"), source);
    int rc = SQLITE_OK;
    int busy = 0;
    for (;;) {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        pacer.tick();
        if (rc == SQLITE_OK)
            continue;
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++busy <= kBusyRetries) {
            QThread::msleep(10);
            continue;
        }
        break;
    }
    sqlite3_backup_finish(backup);
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return false;
    // The copy reports its failures on the connection it writes to.
    if (rc != SQLITE_DONE)
        throw detail::sqliteError(to->db, rc, kEngineSource, QStringLiteral("back up the database"), source);
    // Closing commits nothing more; a close that fails leaves the copy in doubt.
    sqlite3* db = std::exchange(to->db, nullptr);
    if (sqlite3_close(db) != SQLITE_OK) {
        to->db = db;
        throw AppError(dberr::DiskError, kEngineSource,
                       QStringLiteral("Could not finish the copy of '%1'.").arg(source));
    }
    return true;
}

void byteCopy(const QString& source, const QString& temp, ProgressPacer& pacer)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(dberr::CannotOpen, kEngineSource,
                       QStringLiteral("Could not open the file '%1': %2.").arg(source, in.errorString()));
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(dberr::CannotOpen, kEngineSource,
                       QStringLiteral("Could not write '%1': %2.").arg(temp, out.errorString()));
    QByteArray chunk;
    for (;;) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                throw AppError(dberr::DiskError, kEngineSource,
                               QStringLiteral("Could not read '%1': %2.").arg(source, in.errorString()));
            break;
        }
        if (out.write(chunk) != chunk.size())
            throw AppError(out.error() == QFileDevice::ResourceError ? dberr::DiskFull : dberr::DiskError,
                           kEngineSource,
                           QStringLiteral("Could not write the copy: %1.").arg(out.errorString()));
        pacer.tick();
    }
    if (!out.flush())
        throw AppError(dberr::DiskError, kEngineSource,
                       QStringLiteral("Could not write the copy: %1.").arg(out.errorString()));
}

}  // namespace

void backupDatabaseFile(const QString& source, const QString& destination, const WorkProgress& progress)
{
    requireRegularFile(source);
    if (sameFile(source, destination))
        throw AppError(
            kFileInUse, kEngineSource,
            QStringLiteral("Could not back up '%1' onto itself; choose another name for the copy.").arg(source));
    ProgressPacer pacer(progress);
    TempBeside temp(destination);
    const bool database = fileKind(source) == FileKind::Database;
    const bool copied = database && onlineBackup(source, temp.path(), pacer);
    if (!copied)
        byteCopy(source, temp.path(), pacer);
    temp.finish();
    // An older backup may be the last good copy there is.
    if (database && !copied && (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()))
        throw AppError(
            dberr::Corrupt, kEngineSource,
            QStringLiteral("Could not back up '%1' over '%2': the database is damaged, and the older "
                           "backup was kept.")
                .arg(source, destination));
    temp.replace(destination);
}

bool isDamagedDatabase(const QString& path, const WorkProgress& progress)
{
    if (fileKind(path) != FileKind::Database)
        return false;
    ProgressPacer pacer(progress);
    pacer.tick();
    auto db = openForWork(path, true);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db->db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
    if (rc == SQLITE_OK) {
        pacer.attach(db->db);
        rc = sqlite3_step(raw);
        pacer.detach(db->db);
    }
    const bool whole = rc == SQLITE_ROW && sqlite3_column_text(raw, 0)
                       && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)), "ok") == 0;
    sqlite3_finalize(raw);
    const int primary = rc & 0xff;
    if (rc == SQLITE_ROW || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return !whole;
    throw detail::sqliteError(db->db, rc, kEngineSource, QStringLiteral("check the database"), path);
}

}  // namespace kestrine
