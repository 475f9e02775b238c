#pragma once
// Database files with record identity and history (docs/FILE-FORMAT.md), written and read on the
// raw SQLite layer the way the record engine keeps them: every add, change and delete a row of
// DataHistory, so tests of merging can build two copies that went apart and read what landed.
#include <QString>
#include <QStringList>
#include <QVariant>

#include "support/RawSqlite.h"

namespace syncfiles {

inline void createTables(const rawsql::Connection& c)
{
    c.mustExec(
        "CREATE TABLE IF NOT EXISTS Data (UserName TEXT, WebSiteName TEXT, LoginName TEXT, Password TEXT, "
        "WebSiteAdd TEXT, TypeSite TEXT, Comments TEXT)");
    c.mustExec("CREATE TABLE IF NOT EXISTS DataIdentity (RowId INTEGER PRIMARY KEY, RecordId TEXT NOT NULL, "
               "Created TEXT NOT NULL, Changed TEXT NOT NULL, PasswordChanged TEXT NOT NULL)");
    c.mustExec("CREATE UNIQUE INDEX IF NOT EXISTS DataIdentityRecordId ON DataIdentity (RecordId)");
    c.mustExec(
        "CREATE TABLE IF NOT EXISTS DataHistory (Version INTEGER PRIMARY KEY, RecordId TEXT NOT NULL, "
        "At TEXT NOT NULL, Kind TEXT NOT NULL, RowId INTEGER, UserName, WebSiteName, LoginName, Password, "
        "WebSiteAdd, TypeSite, Comments)");
    c.mustExec("CREATE INDEX IF NOT EXISTS DataHistoryRecord ON DataHistory (RecordId, Version)");
}

// A time of the test's own: minute `m` of a fixed day, in the file's form.
inline QString at(int m)
{
    return QStringLiteral("2026-06-01T10:%1:00.000Z").arg(m, 2, 10, QLatin1Char('0'));
}

inline QString quoted(const QString& s)
{
    return s.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(QString(s).replace("'", "''"));
}

// One copy of the file. A record's seven fields are made from its site name and a comment that
// tells its versions apart.
class File {
public:
    explicit File(const QString& path) : c_(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
    {
        c_.mustExec("PRAGMA journal_mode=DELETE");
        createTables(c_);
    }
    const rawsql::Connection& raw() const { return c_; }

    // The stored login name and password default to texts made from the site name; a window
    // test gives them enciphered, as the main window reads them.
    static QString values(const QString& site, const QString& comment, const QString& login = {},
                          const QString& password = {})
    {
        const QString plain = QString(site).replace("'", "''");
        return QStringLiteral("'ann', %1, %2, %3, 'http://%4', 'Mail', %5")
            .arg(quoted(site), login.isEmpty() ? QStringLiteral("'L-%1'").arg(plain) : quoted(login),
                 password.isEmpty() ? QStringLiteral("'P-%1'").arg(plain) : quoted(password), plain,
                 quoted(comment));
    }
    void add(const QString& id, const QString& site, const QString& comment, int minute,
             const QString& login = {}, const QString& password = {})
    {
        c_.mustExec(QStringLiteral("INSERT INTO Data VALUES (%1)").arg(values(site, comment, login, password)));
        c_.mustExec(
            QStringLiteral("INSERT INTO DataIdentity VALUES (last_insert_rowid(), '%1', '%2', '%2', '%2')")
                .arg(id, at(minute)));
        c_.mustExec(
            QStringLiteral("INSERT INTO DataHistory (RecordId, At, Kind, RowId) SELECT RecordId, Created, "
                           "'added', RowId FROM DataIdentity WHERE RecordId = '%1'")
                .arg(id));
    }
    void change(const QString& id, const QString& comment, int minute)
    {
        history(id, "changed", minute);
        c_.mustExec(
            QStringLiteral("UPDATE Data SET Comments = %1 WHERE rowid = (SELECT RowId FROM DataIdentity "
                           "WHERE RecordId = '%2')")
                .arg(quoted(comment), id));
        c_.mustExec(
            QStringLiteral("UPDATE DataIdentity SET Changed = '%1' WHERE RecordId = '%2'").arg(at(minute), id));
    }
    void remove(const QString& id, int minute)
    {
        history(id, "deleted", minute);
        c_.mustExec(
            QStringLiteral("DELETE FROM Data WHERE rowid = (SELECT RowId FROM DataIdentity WHERE RecordId = "
                           "'%1')")
                .arg(id));
        c_.mustExec(QStringLiteral("DELETE FROM DataIdentity WHERE RecordId = '%1'").arg(id));
    }

    // The record's current comment, or a null text when it is not in Data; "<none>" for Null.
    QString comment(const QString& id) const
    {
        return one(
            QStringLiteral(
                "SELECT ifnull(d.Comments, '<none>') FROM Data d JOIN DataIdentity i ON i.RowId = d.rowid "
                "WHERE i.RecordId = '%1'")
                .arg(id));
    }
    // The record's history rows, oldest first, as "kind:comment".
    QStringList history(const QString& id) const
    {
        return list(
            QStringLiteral("SELECT Kind || ':' || ifnull(Comments, '') FROM DataHistory WHERE RecordId = "
                           "'%1' ORDER BY Version")
                .arg(id));
    }
    int count(const QString& table) const
    {
        return one(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }

    QString one(const QString& sql) const
    {
        const QStringList all = list(sql);
        return all.isEmpty() ? QString() : all.first();
    }
    QStringList list(const QString& sql) const
    {
        QStringList out;
        sqlite3_stmt* s = c_.mustPrepare(sql);
        while (sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return out;
    }

private:
    void history(const QString& id, const char* kind, int minute)
    {
        c_.mustExec(QStringLiteral(
                        "INSERT INTO DataHistory (RecordId, At, Kind, RowId, UserName, WebSiteName, "
                        "LoginName, Password, WebSiteAdd, TypeSite, Comments) SELECT i.RecordId, '%1', "
                        "'%2', d.rowid, d.UserName, d.WebSiteName, d.LoginName, d.Password, d.WebSiteAdd, "
                        "d.TypeSite, d.Comments FROM Data d JOIN DataIdentity i ON i.RowId = d.rowid WHERE "
                        "i.RecordId = '%3'")
                        .arg(at(minute), QLatin1String(kind), id));
    }
    rawsql::Connection c_;
};

}  // namespace syncfiles
