#pragma once
// Internal to the record engine: the tables of record identity and history beside table Data
// (docs/FILE-FORMAT.md), set up when a file is opened for writing and written inside the
// transaction of each change. Every change of a record goes through the helpers here, so the
// engine, undo and the import record it the same way.
#include <QDateTime>
#include <QString>
#include <sqlite3.h>

namespace kestrine::detail {

struct Connection;

// The one form of every time in the history tables: UTC, ISO 8601 with milliseconds
// ("2026-12-31T17:30:52.123Z").
QString historyTime(const QDateTime& when);
QString historyTimeNow();
QDateTime parseHistoryTime(const QString& text);  // invalid when the text is not in that form

// A random 128-bit id in the text form of a version-4 UUID, lower case.
QString newRecordId();

// Which history tables a file holds and whether they are damaged; read inside the open's
// read transaction, where the quick check runs.
struct HistoryFound {
    bool identity = false;
    bool history = false;
    bool damaged = false;
};
// Whether the file has tables DataIdentity and DataHistory (answered from the loaded schema).
HistoryFound findHistoryTables(sqlite3* db);
// After the whole-file quick check found damage: true when table Data and its indexes pass it on
// their own and the damage lies in the history tables (`found.damaged` is then set).
bool damageOnlyInHistory(sqlite3* db, HistoryFound& found);

// For a file opened read-write: makes the history tables that are missing, gives every row of
// Data without an entry its identity, drops entries whose row is gone and gives a repeated id a
// new one, all in one transaction that never touches Data. Nothing is written when all is in
// order. Leaves conn.historyUsable and conn.historyLost set; a file that cannot be written to
// now (read-only, locked) opens with its changes unrecorded rather than not at all.
void prepareHistory(Connection& conn, const HistoryFound& found);

// Inside a write transaction. Each returns the number of the history row it wrote, 0 when the
// history is not in use.
// The row just inserted into Data: its identity, and an 'added' row.
qint64 historyRecordAdded(Connection& conn, qint64 rowid);
// The row just put back into Data for a deleted record: its identity under its old id, and an
// 'added' row.
qint64 historyRecordRestored(Connection& conn, qint64 rowid, const QString& recordId);
// Before the row is changed in Data: the version it replaces, as 'changed'. Afterwards call
// historyRecordChanged with that number, which brings the entry's change times up to date.
qint64 historyRecordChanging(Connection& conn, qint64 rowid);
void historyRecordChanged(Connection& conn, qint64 rowid, qint64 version);
// Before the row is deleted from Data: its last version, as 'deleted', and its entry goes.
qint64 historyRecordDeleting(Connection& conn, qint64 rowid);

}  // namespace kestrine::detail
