// A compacted copy: SQLite's VACUUM INTO writes it beside the destination, which it then
// takes only when nothing has appeared under that name meanwhile. History past its keeping
// goes from the copy before it takes the name; the copy is compacted once more when any went.
#include <QFileInfo>

#include "maintenance/DatabaseFiles.h"
#include "maintenance/HistoryRetention.h"
#include "maintenance/SqliteWork.h"
#include "maintenance/WorkFiles.h"
#include "platform/db/DbErrors.h"

namespace kestrine {

qint64 compactDatabaseFile(const QString& source, const QString& destination, const WorkProgress& progress,
                           const HistoryRetention& retention, const QDateTime& now)
{
    requireDatabaseFile(source);
    const QFileInfo target(destination);
    if (target.exists() || target.isSymLink())
        throw AppError(dberr::DatabaseExists, kEngineSource,
                       QStringLiteral("Database '%1' already exists.").arg(destination));

    ProgressPacer pacer(progress);
    pacer.tick();
    TempBeside temp(destination);
    {
        auto from = openForWork(source, true);
        const QString action = QStringLiteral("compact the database");
        detail::Statement vacuum(from->db, "VACUUM INTO ?1", kEngineSource);
        detail::bindText(vacuum.get(), 1, temp.path());  // a path is data, never SQL text
        pacer.attach(from->db);
        const int rc = sqlite3_step(vacuum.get());
        pacer.detach(from->db);
        if (rc != SQLITE_DONE)
            throw detail::sqliteError(from->db, rc, kEngineSource, action, source);
    }
    qint64 removed = 0;
    if (retention.on()) {
        auto copy = openForWork(temp.path(), false);
        const QString action = QStringLiteral("shorten the history");
        // The copy has no name yet; should this fail, it is never given one.
        execWork(copy->db, "PRAGMA journal_mode=OFF", action, temp.path());
        pacer.attach(copy->db);
        removed = applyHistoryRetention(copy->db, retention, now);
        if (removed > 0)
            execWork(copy->db, "VACUUM", action, temp.path());
        pacer.detach(copy->db);
    }
    temp.finish();
    temp.placeNew(destination);
    return removed;
}

}  // namespace kestrine
