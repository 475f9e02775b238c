#pragma once
// Database files of numbered records, and their damage: the leaf pages of table Data found
// through SQLite's page statistics, and a page overwritten.
#include <QFile>
#include <QtTest>

#include "support/FixtureDatabase.h"
#include "support/RawSqlite.h"

namespace fixture {

// A file of `count` records, "User 1", "Site number 1" and so on.
inline void writeNumbered(const QString& path, int count)
{
    QList<FixtureRecord> rows;
    for (int i = 1; i <= count; ++i)
        rows << fixture::clear(QStringLiteral("User %1").arg(i), QStringLiteral("Site number %1").arg(i),
                               QStringLiteral("login%1").arg(i), QStringLiteral("pass%1").arg(i),
                               QStringLiteral("https://site%1.example").arg(i), QStringLiteral("Mail"),
                               QStringLiteral("Comment text for record %1").arg(i));
    fixture::write(path, rows);
}

struct LeafPage {
    int page;
    int rows;
};

// The leaf pages of a table (Data unless told) in key order, with the rows each one holds.
inline QList<LeafPage> leafPages(const QString& path, const QString& table = QStringLiteral("Data"))
{
    QList<LeafPage> pages;
    const rawsql::Connection raw(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* s = raw.mustPrepare(QStringLiteral(
        "SELECT pageno, ncell FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' ORDER BY path"));
    raw.mustBind(s, 1, table);
    while (sqlite3_step(s) == SQLITE_ROW)
        pages << LeafPage {sqlite3_column_int(s, 0), sqlite3_column_int(s, 1)};
    sqlite3_finalize(s);
    return pages;
}

// The page a table's b-tree starts at.
inline int rootPage(const QString& path, const QString& table)
{
    const rawsql::Connection raw(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* s = raw.mustPrepare(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = ?1"));
    raw.mustBind(s, 1, table);
    const int page = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    sqlite3_finalize(s);
    return page;
}

inline void damagePage(const QString& path, int page)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(qint64(page - 1) * 4096));
    f.write(QByteArray(4096, '\x5a'));
}

}  // namespace fixture
