#pragma once
// Whole-file work on database files: backup, compaction and repair. No window is involved;
// long work calls `progress` now and then so that the caller can keep its windows painted.
// Every operation leaves every file whole whatever fails: new files are written beside their
// destination and take its name only when complete.
#include <QDateTime>
#include <QString>
#include <functional>

#include "maintenance/HistoryRetention.h"

namespace kestrine {

using WorkProgress = std::function<void()>;

// The component named in the errors of this work.
inline const QString kEngineSource = QStringLiteral("DBEngine");
// A file that this program holds open cannot be replaced or rebuilt under it.
inline constexpr int kFileInUse = 3045;

// Copies `source` over `destination` as one consistent snapshot: through SQLite's online
// backup when the source is a database (also while this program has it open), byte for byte
// otherwise. An existing destination is replaced only once the copy is complete, and never by
// the copy of a database found damaged while copying (3049).
void backupDatabaseFile(const QString& source, const QString& destination, const WorkProgress& progress = {});

// Whether `path` is a database file that SQLite's quick check finds damaged. A file that is not
// a database at all is not damaged in this sense; it is copied byte for byte.
bool isDamagedDatabase(const QString& path, const WorkProgress& progress = {});

// Writes a compacted copy of the database `source` to the new file `destination`, without the
// history rows that `retention` no longer keeps at `now`; `source` itself is never changed.
// Returns how many history rows the copy lost. Fails with 3204 when `destination` exists, 3343
// when `source` is not a database.
qint64 compactDatabaseFile(const QString& source, const QString& destination,
                           const WorkProgress& progress = {}, const HistoryRetention& retention = {},
                           const QDateTime& now = QDateTime::currentDateTimeUtc());

struct RepairReport {
    bool damaged = false;  // false: the check found the file whole and nothing was changed
    qint64 rowsKept = 0;  // rows of table Data read back into the rebuilt file
    // Rows the damaged file held, as far as its pages still tell; -1 when the damage hides how
    // many (the last page of the table, or its first page of all, is unreadable).
    qint64 rowsBefore = -1;
    QString damagedCopy;  // where the damaged original now lies
};

// Checks a database file and, when it is damaged, rebuilds it from every row of table Data
// that can still be read; the damaged original is kept beside it under a name that says so.
// Fails with 3343 for a file that is not a database, 3049 when not even the table can be read.
RepairReport repairDatabaseFile(const QString& path, const WorkProgress& progress = {});

// The name the damaged original of `path` is kept under: "Travik (damaged).mdb", then
// "Travik (damaged 2).mdb" and so on, the first one that is free.
QString damagedCopyName(const QString& path);

}  // namespace kestrine
