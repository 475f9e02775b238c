#pragma once
// CSV text as RFC 4180 has it (commas, quoted fields, doubled quotes, line breaks inside quotes),
// read and written through libcsv. Text is UTF-8; a byte order mark before it is allowed.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

namespace kestrine {

struct CsvRecord {
    qint64 line = 0;  // the line of the file where the record begins, counted from 1
    QStringList fields;
};

struct CsvTable {
    QStringList header;  // the first record: the names of the columns
    QList<CsvRecord> records;  // every record after it; blank lines are not records
};

// Throws AppError (number 5) with a sentence for the user when the text is not UTF-8, when its
// quotes do not pair up (the line is named), or when it holds no record at all. Spaces around
// an unquoted field belong to it, as the RFC says.
CsvTable readCsv(QByteArrayView bytes);

// One record: every field quoted, quotes doubled, ended by CR LF.
QByteArray csvRecordText(const QStringList& fields);

}  // namespace kestrine
