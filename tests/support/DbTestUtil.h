#pragma once
// Files for the record engine's tests, on the raw SQLite layer: rows as seven texts, a null
// QString standing for Null.
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "support/RawSqlite.h"

namespace dbtest {

using Raw = rawsql::Connection;
using Row = QStringList;

inline const QStringList& fields()
{
    return rawsql::dataFields();
}

inline Row row(const QString& site, const QString& user = QStringLiteral("ann"))
{
    return {user,
            site,
            QStringLiteral("L-") + site,
            QStringLiteral("P-") + site,
            QStringLiteral("http://") + site,
            QStringLiteral("Mail"),
            QString()};
}

inline void createTable(const QString& path, const QList<Row>& rows)
{
    QList<QVariantList> values;
    for (const Row& r : rows) {
        QVariantList v;
        for (int i = 0; i < 7; ++i)
            v << (r.value(i).isNull() ? QVariant() : QVariant(r[i]));
        values << v;
    }
    rawsql::writeData(path, values);
}

// Table Data as it is in the file, in rowid order, seven fields a row.
inline QList<Row> readTable(const QString& path)
{
    return rawsql::readData(path);
}

inline QStringList column(const QString& path, const QString& field)
{
    QStringList out;
    for (const Row& r : readTable(path))
        out << r[fields().indexOf(field)];
    return out;
}

}  // namespace dbtest
