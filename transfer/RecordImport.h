#pragma once
// Importing login records from a CSV file: the rows are turned into records and checked first
// (so a preview can show what will happen), then written in one transaction that a cancel or a
// failure rolls back whole. The file is read twice, a row at a time, once for each: no more than
// one row of it is in memory at once, and of the rows before only a keyed hash.
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "records/cipher/FieldCipher.h"
#include "transfer/CsvFile.h"
#include "transfer/RecordDigest.h"
#include "transfer/RecordLayouts.h"

namespace kestrine {

class Database;

// A row that is not imported, and why.
struct SkippedRow {
    qint64 line = 0;  // where the row begins in the file
    QString site;  // its site name or address, so the user can find it
    QString reason;  // a sentence, starting in lower case
    QString text() const;  // "Line 7 (example.com): the row is empty."
};

struct ImportRow {
    qint64 line = 0;
    std::array<QString, kRecordFieldCount> clear;  // the seven fields as the user reads them
    std::array<QString, kRecordFieldCount> stored;  // the same with login name and password enciphered
};

struct ImportPlan {
    static constexpr qsizetype kFirstRows = 5;  // the rows kept for a preview

    QString path;  // the file, read again for the writing
    ColumnMapping mapping;
    QList<ImportRow> firstRows;  // the first rows to be written, at most kFirstRows
    qsizetype rowCount = 0;  // how many rows are to be written
    QList<SkippedRow> skipped;  // refused already: empty, wrong field count, repeated, not encipherable
    // Without a UserName column every record takes the user name chosen for the import.
    bool needsUserName() const { return !mapping.has(ColumnRole::UserName); }

    // What the writing checks the file against, so that it writes only what was planned.
    std::shared_ptr<const RecordHasher> hasher;
    RecordDigest contents;
    CipherKeys keys;
};

// Reads the file at `path`, maps its header (AppError when no layout fits) and turns every row
// into a record or a reason. Throws AppError as readCsvFile does.
ImportPlan planImport(const QString& path, const FieldCipher& cipher);

struct ImportResult {
    qsizetype imported = 0;
    QList<SkippedRow> skipped;  // the plan's and the records already in the database, by line
    bool cancelled = false;  // then nothing was written
};

// Called now and then while rows are written; returning false cancels the import.
using ImportProgress = std::function<bool(qsizetype done, qsizetype total)>;

// Reads the plan's file again and writes its rows in one transaction. `userName` fills UserName
// when the file has no such column. A row equal in all seven stored fields to a record already
// in the database is skipped. A failed write rolls back and throws the engine's AppError, a file
// that no longer holds what was planned an AppError of its own (number 5); nothing of the file is
// then stored.
ImportResult importRecords(Database& database, const ImportPlan& plan, const QString& userName,
                           const ImportProgress& progress = {});

// "12 records imported, 2 skipped." and, when rows were skipped, each reason on a line of its
// own (at most `listed`, then how many more).
QString importSummary(const ImportResult& result, qsizetype listed = 20);

// The site name a record without one gets from its address: the host, without "www.".
QString siteNameFromAddress(const QString& address);

}  // namespace kestrine
