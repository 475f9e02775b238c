#pragma once
// Record identities and history written with plain SQL, in the tables docs/FILE-FORMAT.md sets
// down, so that a test of the files' history does not depend on the engine that keeps it; and
// both tables read back as texts for comparing files.
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "support/RawSqlite.h"

namespace fixture {

inline const char* const kIdentityTable = "CREATE TABLE IF NOT EXISTS DataIdentity (\n"
                                          "    RowId INTEGER PRIMARY KEY,\n"
                                          "    RecordId TEXT NOT NULL,\n"
                                          "    Created TEXT NOT NULL,\n"
                                          "    Changed TEXT NOT NULL,\n"
                                          "    PasswordChanged TEXT NOT NULL\n"
                                          ");\n"
                                          "CREATE UNIQUE INDEX IF NOT EXISTS DataIdentityRecordId ON "
                                          "DataIdentity (RecordId);";
inline const char* const kHistoryTable =
    "CREATE TABLE IF NOT EXISTS DataHistory (\n"
    "    Version INTEGER PRIMARY KEY,\n"
    "    RecordId TEXT NOT NULL,\n"
    "    At TEXT NOT NULL,\n"
    "    Kind TEXT NOT NULL,\n"
    "    RowId INTEGER,\n"
    "    UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, "
    "Comments\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS DataHistoryRecord ON DataHistory "
    "(RecordId, Version);";

// A fixed id per rowid, in the UUID text form: 00000000-0000-4000-8000-00000000002a for 42.
inline QString recordIdFor(qint64 rowid)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(rowid, 12, 16, QLatin1Char('0'));
}

// Creates both tables when they are missing.
inline void createHistoryTables(const QString& path)
{
    const rawsql::Connection raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    raw.mustExec(QString::fromLatin1(kIdentityTable));
    raw.mustExec(QString::fromLatin1(kHistoryTable));
}

// Gives every row of Data an identity entry with recordIdFor(rowid) and `at` as all three times.
inline void writeIdentities(const QString& path,
                            const QString& at = QStringLiteral("2024-01-01T00:00:00.000Z"))
{
    createHistoryTables(path);
    const rawsql::Connection raw(path);
    raw.mustExec(QStringLiteral("BEGIN"));
    for (const QStringList& row : raw.rows(QStringLiteral("SELECT rowid FROM Data ORDER BY rowid")))
        raw.mustExec(QStringLiteral("INSERT INTO DataIdentity VALUES (%1, '%2', '%3', '%3', '%3')")
                         .arg(row[0], recordIdFor(row[0].toLongLong()), at));
    raw.mustExec(QStringLiteral("COMMIT"));
}

struct HistoryRow {
    QString recordId;
    QString at;  // 2024-01-01T00:00:00.000Z
    QString kind;  // added, changed, deleted
    qint64 rowId = 0;
    QVariantList fields;  // the seven replaced values; empty for all Null
};

// Appends the rows in the order given (so with ascending versions), in one transaction.
inline void writeHistory(const QString& path, const QList<HistoryRow>& rows)
{
    createHistoryTables(path);
    const rawsql::Connection raw(path);
    raw.mustExec(QStringLiteral("BEGIN"));
    sqlite3_stmt* insert = raw.mustPrepare(QStringLiteral(
        "INSERT INTO DataHistory (RecordId, At, Kind, RowId, UserName, WebSiteName, LoginName, "
        "Password, WebSiteAdd, TypeSite, Comments) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    for (const HistoryRow& row : rows) {
        raw.mustBind(insert, 1, row.recordId);
        raw.mustBind(insert, 2, row.at);
        raw.mustBind(insert, 3, row.kind);
        sqlite3_bind_int64(insert, 4, row.rowId);
        for (int i = 0; i < 7; ++i)
            raw.mustBind(insert, 5 + i, i < row.fields.size() ? row.fields[i] : QVariant());
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("raw insert failed: %s", sqlite3_errmsg(raw.db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    raw.mustExec(QStringLiteral("COMMIT"));
}

// For each of the first `records` rows of Data (rowids 1, 2, ...) an `added` row and then
// `changes` `changed` rows, a day apart from `firstDay` on (ISO date); the replaced values are
// the record's own fields with "(version n)" behind the site's name.
inline void writeChanges(const QString& path, int records, int changes,
                         const QString& firstDay = QStringLiteral("2024-01-01"))
{
    QList<HistoryRow> rows;
    const QDate first = QDate::fromString(firstDay, Qt::ISODate);
    const auto at = [&](int day, int record) {
        return first.addDays(day).toString(Qt::ISODate)
               + QStringLiteral("T10:00:%1.000Z").arg(record % 60, 2, 10, QLatin1Char('0'));
    };
    for (int v = 0; v <= changes; ++v)
        for (int r = 1; r <= records; ++r) {
            HistoryRow row {
                recordIdFor(r), at(v, r), v == 0 ? QStringLiteral("added") : QStringLiteral("changed"), r, {}};
            if (v > 0)
                row.fields = {QStringLiteral("User %1").arg(r),
                              QStringLiteral("Site %1 (version %2)").arg(r).arg(v),
                              QStringLiteral("login"),
                              QStringLiteral("pass"),
                              QVariant(),
                              QStringLiteral("Mail"),
                              QVariant()};
            rows << row;
        }
    writeHistory(path, rows);
}

// Both tables as they are in the file, in key order; Null as a null QString.
inline QList<QStringList> readIdentities(const QString& path)
{
    const rawsql::Connection raw(path, SQLITE_OPEN_READONLY);
    return raw.rows(QStringLiteral(
        "SELECT RowId, RecordId, Created, Changed, PasswordChanged FROM DataIdentity ORDER BY RowId"));
}

inline QList<QStringList> readHistory(const QString& path)
{
    const rawsql::Connection raw(path, SQLITE_OPEN_READONLY);
    return raw.rows(
        QStringLiteral("SELECT Version, RecordId, At, Kind, RowId, UserName, WebSiteName, LoginName, "
                       "Password, WebSiteAdd, TypeSite, Comments FROM DataHistory ORDER BY Version"));
}

}  // namespace fixture
