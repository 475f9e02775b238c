// A compacted copy: SQLite's VACUUM INTO writes it beside the destination, which it then
// takes only when nothing has appeared under that name meanwhile.
#include <QFile>
#include <QFileInfo>

#include "maintenance/DatabaseFiles.h"
#include "maintenance/WorkFiles.h"
#include "maintenance/SqliteWork.h"
#include "platform/db/DbErrors.h"
#include "platform/db/SealedFile.h"

namespace kestrine {

namespace {

// An encrypted file is compacted in memory and written sealed under its own key: nothing clear
// reaches the disk. The copy opens with the same password.
void compactEncrypted(const QString& source, const QString& destination, ProgressPacer& pacer)
{
    const std::shared_ptr<const sealed::FileKey> key = sealed::rememberedKey(source);
    if (!key)
        throw sealed::passwordNeeded(source);
    const QByteArray bytes = sealed::compacted(source, *key);
    pacer.tick();
    TempBeside temp(destination);
    {
        QFile out(temp.path());
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            throw AppError(dberr::DiskError, kEngineSource,
                           QStringLiteral("Could not write '%1': %2.").arg(destination, out.errorString()));
    }
    temp.finish();
    temp.placeNew(destination);
    sealed::rememberKey(destination, key);
}

}  // namespace

void compactDatabaseFile(const QString& source, const QString& destination, const WorkProgress& progress)
{
    if (sealed::isSealedFile(source)) {
        const QFileInfo target(destination);
        if (target.exists() || target.isSymLink())
            throw AppError(dberr::DatabaseExists, kEngineSource,
                           QStringLiteral("Database '%1' already exists.").arg(destination));
        ProgressPacer pacer(progress);
        pacer.tick();
        compactEncrypted(source, destination, pacer);
        return;
    }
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
