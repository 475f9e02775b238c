#pragma once
// The raw SQLite API for fixtures and for reading back what landed on disk, so that what a test
// or a benchmark sees does not depend on the code under test. Every call's return code is
// checked; a failing one stops the run loudly.
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <sqlite3.h>

namespace rawsql {

// Table Data's seven fields, in table order.
inline const QStringList& dataFields()
{
    static const QStringList f {"UserName",   "WebSiteName", "LoginName", "Password",
                                "WebSiteAdd", "TypeSite",    "Comments"};
    return f;
}

// For code that holds its own handle, such as the benchmarks' bulk writers.
inline void mustExec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("raw SQL failed: %s: %s", sql, error ? error : sqlite3_errmsg(db));
}

class Connection {
public:
    explicit Connection(const QString& path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK)
            qFatal("raw open of %s failed: %s", qPrintable(path), sqlite3_errmsg(db));
        // A program under test may be writing the file at this moment (its open sets up the
        // history tables): wait for its lock as any reader would, rather than fail at once.
        sqlite3_busy_timeout(db, 5000);
    }
    ~Connection() { sqlite3_close_v2(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The return code, for tests that expect a statement to fail.
    int exec(const QString& sql) const
    {
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    void mustExec(const QString& sql) const
    {
        if (exec(sql) != SQLITE_OK)
            qFatal("raw SQL failed: %s: %s", qPrintable(sql), sqlite3_errmsg(db));
    }
    sqlite3_stmt* mustPrepare(const QString& sql) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            qFatal("raw prepare failed: %s: %s", qPrintable(sql), sqlite3_errmsg(db));
        return s;
    }
    void mustBind(sqlite3_stmt* s, int index, const QVariant& value) const
    {
        const QByteArray text = value.toString().toUtf8();
        const int rc = value.isNull()
                           ? sqlite3_bind_null(s, index)
                           : sqlite3_bind_text(s, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            qFatal("raw bind failed: %s", sqlite3_errmsg(db));
    }
    // All rows of a query as texts; Null as a null QString.
    QList<QStringList> rows(const QString& sql) const
    {
        QList<QStringList> out;
        sqlite3_stmt* s = mustPrepare(sql);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                row << (t ? QString::fromUtf8(t, sqlite3_column_bytes(s, i)) : QString());
            }
            out << row;
        }
        if (rc != SQLITE_DONE)
            qFatal("raw query failed: %s: %s", qPrintable(sql), sqlite3_errmsg(db));
        sqlite3_finalize(s);
        return out;
    }
    QString value(const QString& sql) const
    {
        const auto r = rows(sql);
        return r.isEmpty() || r.first().isEmpty() ? QString() : r.first().first();
    }

    sqlite3* db = nullptr;
};

// Writes the rows into table Data, created when the file or the table is missing, in one
// transaction. A row holds the seven fields in table order; a null variant is stored as Null.
inline void writeData(const QString& path, const QList<QVariantList>& rows)
{
    Connection raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    raw.mustExec("CREATE TABLE IF NOT EXISTS Data (UserName TEXT, WebSiteName TEXT, LoginName TEXT, "
                 "Password TEXT, WebSiteAdd TEXT, TypeSite TEXT, Comments TEXT)");
    raw.mustExec("BEGIN");
    sqlite3_stmt* insert = raw.mustPrepare("INSERT INTO Data VALUES (?,?,?,?,?,?,?)");
    for (const QVariantList& row : rows) {
        if (row.size() != 7)
            qFatal("a row of table Data has seven fields, not %d", int(row.size()));
        for (int i = 0; i < 7; ++i)
            raw.mustBind(insert, i + 1, row[i]);
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("raw insert failed: %s", sqlite3_errmsg(raw.db));
        if (sqlite3_reset(insert) != SQLITE_OK)
            qFatal("raw reset failed: %s", sqlite3_errmsg(raw.db));
    }
    sqlite3_finalize(insert);
    raw.mustExec("COMMIT");
}

// Table Data as it is in the file, in rowid order, seven fields a row; Null as a null QString.
inline QList<QStringList> readData(const QString& path)
{
    Connection raw(path, SQLITE_OPEN_READONLY);
    return raw.rows("SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments "
                    "FROM Data ORDER BY rowid");
}

}  // namespace rawsql
