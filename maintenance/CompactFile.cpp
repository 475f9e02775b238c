// A compacted copy: SQLite's VACUUM INTO writes it beside the destination, which it then
// takes only when nothing has appeared under that name meanwhile.
#include <QFileInfo>

#include "maintenance/DatabaseFiles.h"
#include "maintenance/WorkFiles.h"
#include "maintenance/SqliteWork.h"
#include "platform/db/DbErrors.h"

namespace kestrine {

void compactDatabaseFile(const QString& source, const QString& destination, const WorkProgress& progress)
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
    temp.finish();
    temp.placeNew(destination);
}

}  // namespace kestrine
