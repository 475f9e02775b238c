#pragma once
// Files for the record engine's tests, written and read back with the raw SQLite API so that
// what a test sees on disk does not depend on the code under test.
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtTest>
#include <sqlite3.h>

namespace dbtest {

inline const QStringList& fields()
{
    static const QStringList f{"UserName", "WebSiteName", "LoginName", "Password",
                               "WebSiteAdd", "TypeSite", "Comments"};
    return f;
}

// One raw connection; every call fails the test loudly rather than quietly going on.
class Raw {
public:
    explicit Raw(const QString& path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK)
            qFatal("raw open failed: %s", sqlite3_errmsg(db));
    }
    ~Raw() { sqlite3_close_v2(db); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    int exec(const QString& sql) const
    {
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    void mustExec(const QString& sql) const
    {
        if (exec(sql) != SQLITE_OK)
            qFatal("raw SQL failed: %s: %s", qPrintable(sql), sqlite3_errmsg(db));
    }
    // All rows of a query as texts; Null as a null QString.
    QList<QStringList> rows(const QString& sql) const
    {
        QList<QStringList> out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            qFatal("raw prepare failed: %s: %s", qPrintable(sql), sqlite3_errmsg(db));
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                row << (t ? QString::fromUtf8(t, sqlite3_column_bytes(s, i)) : QString());
            }
            out << row;
        }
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

// A row given as seven values; a null QString stands for Null.
using Row = QStringList;

inline Row row(const QString& site, const QString& user = QStringLiteral("ann"))
{
    return {user, site, QStringLiteral("L-") + site, QStringLiteral("P-") + site,
            QStringLiteral("http://") + site, QStringLiteral("Mail"), QString()};
}

inline void createTable(const QString& path, const QList<Row>& rows)
{
    Raw raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    raw.mustExec("CREATE TABLE Data (UserName TEXT, WebSiteName TEXT, LoginName TEXT, Password TEXT, "
                 "WebSiteAdd TEXT, TypeSite TEXT, Comments TEXT)");
    raw.mustExec("BEGIN");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw.db, "INSERT INTO Data VALUES (?,?,?,?,?,?,?)", -1, &s, nullptr);
    for (const Row& r : rows) {
        for (int i = 0; i < 7; ++i) {
            if (r.value(i).isNull())
                sqlite3_bind_null(s, i + 1);
            else
                sqlite3_bind_text(s, i + 1, r[i].toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        if (sqlite3_step(s) != SQLITE_DONE)
            qFatal("raw insert failed: %s", sqlite3_errmsg(raw.db));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    raw.mustExec("COMMIT");
}

// Table Data as it is in the file, in rowid order, seven fields a row.
inline QList<Row> readTable(const QString& path)
{
    Raw raw(path, SQLITE_OPEN_READONLY);
    return raw.rows("SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments "
                    "FROM Data ORDER BY rowid");
}

inline QStringList column(const QString& path, const QString& field)
{
    QStringList out;
    for (const Row& r : readTable(path))
        out << r[fields().indexOf(field)];
    return out;
}

inline QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace dbtest
