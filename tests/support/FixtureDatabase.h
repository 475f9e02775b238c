#pragma once
// Small database files for window tests, written and read with the raw SQLite API so that what
// the tests see on disk does not depend on the code under test.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <sqlite3.h>

#include "records/cipher/FieldCipher.h"

struct FixtureRecord {
    QVariant UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments;
};

namespace fixture {

inline const char* kFields[] = {"UserName", "WebSiteName", "LoginName", "Password",
                                "WebSiteAdd", "TypeSite", "Comments"};

inline void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        qFatal("fixture SQL failed: %s", error);
    }
}

// Records whose login name and password are given in clear text and stored enciphered.
inline FixtureRecord clear(const QString& user, const QString& site, const QString& login,
                           const QString& password, const QString& address = {},
                           const QString& type = {}, const QString& comments = {})
{
    const kestrine::FieldCipher cipher;
    const auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    return {orNull(user), orNull(site),
            orNull(cipher.EncryptField(cipher.keys().LoginNameKey, login)),
            orNull(cipher.EncryptField(cipher.keys().PasswordKey, password)),
            orNull(address), orNull(type), orNull(comments)};
}

inline void write(const QString& path, const QList<FixtureRecord>& records)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, "CREATE TABLE IF NOT EXISTS Data (UserName TEXT, WebSiteName TEXT, LoginName TEXT, "
             "Password TEXT, WebSiteAdd TEXT, TypeSite TEXT, Comments TEXT)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Data VALUES (?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (const FixtureRecord& r : records) {
        const QVariant values[] = {r.UserName, r.WebSiteName, r.LoginName, r.Password,
                                   r.WebSiteAdd, r.TypeSite, r.Comments};
        for (int i = 0; i < 7; ++i) {
            if (values[i].isNull())
                sqlite3_bind_null(insert, i + 1);
            else
                sqlite3_bind_text16(insert, i + 1, values[i].toString().utf16(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// Every row in rowid order; Null fields as invalid variants.
inline QList<FixtureRecord> read(const QString& path)
{
    QList<FixtureRecord> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, "
                           "TypeSite, Comments FROM Data ORDER BY rowid", -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        QVariant v[7];
        for (int i = 0; i < 7; ++i)
            if (sqlite3_column_type(select, i) != SQLITE_NULL)
                v[i] = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(select, i)));
        rows.append({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

// A record's seven fields in table order, and a whole table of them, for comparing files.
inline QVariantList fields(const FixtureRecord& r)
{
    return {r.UserName, r.WebSiteName, r.LoginName, r.Password, r.WebSiteAdd, r.TypeSite, r.Comments};
}

inline QList<QVariantList> table(const QList<FixtureRecord>& rows)
{
    QList<QVariantList> out;
    for (const FixtureRecord& r : rows)
        out << fields(r);
    return out;
}

// Twelve records: users Ann, Bob and abe; sites with distinct first letters, and O'Hare.
inline QList<FixtureRecord> twelve()
{
    return {
        clear("Ann", "Amazon", "ann.a", "pw01", "https://amazon.example", "Shop", "first"),
        clear("Bob", "Bank of Kestrel", "bob.b", "pw02", "https://bank.example", "Investment"),
        clear("abe", "Chess Club", "abe.c", "pw03", "https://chess.example", "Gaming"),
        clear("Ann", "Dairy News", "ann.d", "pw04"),
        clear("Bob", "Email Hub", "bob.e", "pw05", "", "Mail"),
        clear("Abby", "Forum Place", "abby.f", "pw06"),
        clear("Ann", "O'Hare Parking", "ann.o", "pw07"),
        clear("Bob", "Garden Shop", "bob.g", "pw08"),
        clear("Ann", "Hotel Lake", "ann.h", "pw09"),
        clear("Cy", "Island Air", "cy.i", "pw10"),
        clear("Bob", "Jazz Radio", "bob.j", "pw11"),
        clear("Ann", "Kite Store", "ann.k", "pw12", "", "", "last"),
    };
}

}  // namespace fixture
