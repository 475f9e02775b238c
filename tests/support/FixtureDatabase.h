#pragma once
// Small database files for window tests: records with their login name and password given in
// clear text, written and read through the raw SQLite layer.
#include <QString>
#include <QStringList>
#include <QVariant>

#include "records/cipher/FieldCipher.h"
#include "support/RawSqlite.h"

struct FixtureRecord {
    QVariant UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments;
};

namespace fixture {

// Records whose login name and password are given in clear text and stored enciphered.
inline FixtureRecord clear(const QString& user, const QString& site, const QString& login,
                           const QString& password, const QString& address = {}, const QString& type = {},
                           const QString& comments = {})
{
    const kestrine::FieldCipher cipher;
    const auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    return {orNull(user),
            orNull(site),
            orNull(cipher.EncryptField(cipher.keys().LoginNameKey, login)),
            orNull(cipher.EncryptField(cipher.keys().PasswordKey, password)),
            orNull(address),
            orNull(type),
            orNull(comments)};
}

// A record's seven fields in table order, and a whole table of them, for comparing files.
inline QVariantList fields(const FixtureRecord& r)
{
    return {r.UserName, r.WebSiteName, r.LoginName, r.Password, r.WebSiteAdd, r.TypeSite, r.Comments};
}

inline void write(const QString& path, const QList<FixtureRecord>& records)
{
    QList<QVariantList> rows;
    for (const FixtureRecord& r : records)
        rows << fields(r);
    rawsql::writeData(path, rows);
}

// Every row in rowid order; Null fields as invalid variants.
inline QList<FixtureRecord> read(const QString& path)
{
    QList<FixtureRecord> rows;
    for (const QStringList& t : rawsql::readData(path)) {
        QVariant v[7];
        for (int i = 0; i < 7; ++i)
            if (!t[i].isNull())
                v[i] = t[i];
        rows.append({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    }
    return rows;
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
