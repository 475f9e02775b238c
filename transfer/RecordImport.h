#pragma once
// Importing login records from a CSV file: the rows are turned into records and checked first
// (so a preview can show what will happen), then written in one transaction that a cancel or a
// failure rolls back whole.
#include <QList>
#include <QString>
#include <array>
#include <functional>

#include "transfer/CsvFile.h"
#include "transfer/RecordLayouts.h"

namespace kestrine {

class Database;
class FieldCipher;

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
    ColumnMapping mapping;
    QList<ImportRow> rows;  // ready to be written
    QList<SkippedRow> skipped;  // refused already: wrong field count, empty, not encipherable
    // Without a UserName column every record takes the user name chosen for the import.
    bool needsUserName() const { return !mapping.has(ColumnRole::UserName); }
};

// Maps the header (AppError when no layout fits) and turns every row into a record or a reason.
ImportPlan planImport(const CsvTable& table, const FieldCipher& cipher);

struct ImportResult {
    qsizetype imported = 0;
    QList<SkippedRow> skipped;  // the plan's and the records already in the database, by line
    bool cancelled = false;  // then nothing was written
};

// Called now and then while rows are written; returning false cancels the import.
using ImportProgress = std::function<bool(qsizetype done, qsizetype total)>;

// Writes the plan's rows in one transaction. `userName` fills UserName when the file has no such
// column. A row equal in all seven stored fields to a record already in the database is skipped.
// A failed write rolls back and throws the engine's AppError; nothing of the file is then stored.
ImportResult importRecords(Database& database, const ImportPlan& plan, const QString& userName,
                           const ImportProgress& progress = {});

// "12 records imported, 2 skipped." and, when rows were skipped, each reason on a line of its
// own (at most `listed`, then how many more).
QString importSummary(const ImportResult& result, qsizetype listed = 20);

// The site name a record without one gets from its address: the host, without "www.".
QString siteNameFromAddress(const QString& address);

}  // namespace kestrine
