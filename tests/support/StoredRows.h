#pragma once
// What table Data and the record identity hold on disk, byte for byte, read through the raw
// SQLite API: for tests that check a change was taken back exactly.
#include <QList>
#include <QString>
#include <QStringList>

#include "support/RawSqlite.h"

namespace storedrows {

// Every row of table Data in rowid order: its rowid, then each field's type and bytes in hex,
// so that Null, an empty text and a text of the same letters in another encoding all differ.
inline QList<QStringList> data(const QString& path)
{
    QStringList columns {QStringLiteral("rowid")};
    for (const QString& field : rawsql::dataFields())
        columns << QStringLiteral("typeof(%1)").arg(field) << QStringLiteral("hex(%1)").arg(field);
    const rawsql::Connection db(path, SQLITE_OPEN_READONLY);
    return db.rows(QStringLiteral("SELECT %1 FROM Data ORDER BY rowid").arg(columns.join(QStringLiteral(", "))));
}

// The record id of the row of Data with that rowid; empty when it has none.
inline QString recordId(const QString& path, qint64 rowid)
{
    const rawsql::Connection db(path, SQLITE_OPEN_READONLY);
    const QList<QStringList> rows = db.rows(
        QStringLiteral("SELECT RecordId FROM DataIdentity WHERE RowId = %1").arg(rowid));
    return rows.isEmpty() ? QString() : rows.first().first();
}

// The rowid of the (first) row of Data whose site name is `site`; 0 when there is none.
inline qint64 rowidOf(const QString& path, const QString& site)
{
    const rawsql::Connection db(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* s = db.mustPrepare(
        QStringLiteral("SELECT rowid FROM Data WHERE WebSiteName = ?1 ORDER BY rowid"));
    db.mustBind(s, 1, site);
    const qint64 rowid = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return rowid;
}

}  // namespace storedrows
