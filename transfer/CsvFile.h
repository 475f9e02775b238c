#pragma once
// CSV text as RFC 4180 has it (commas, quoted fields, doubled quotes, line breaks inside quotes),
// read and written through libcsv. Text is UTF-8; a byte order mark before it is allowed.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

namespace kestrine {

struct CsvRecord {
    qint64 line = 0;  // the line of the file where the record begins, counted from 1
    QStringList fields;
};

struct CsvTable {
    QStringList header;  // the first record: the names of the columns
    QList<CsvRecord> records;  // every record after it; blank lines are not records
};

// Reads CSV text a piece at a time and hands on each record, the header first, as soon as it
// ends: no more than a line and a record of the text are held at once, however long it is.
// Blank lines are not records. Throws AppError (number 5) with a sentence for the user when the
// text is not UTF-8, when its quotes do not pair up (the line is named), or, at the finish, when
// it holds no record at all. Spaces around an unquoted field belong to it, as the RFC says. An
// exception from the sink leaves the reader, which is then of no further use.
class CsvReader {
public:
    using Sink = std::function<void(CsvRecord&& record)>;
    explicit CsvReader(Sink sink);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    void feed(QByteArrayView bytes);  // the next bytes, cut anywhere
    void finish();  // the end of the text

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole text at once: the header and every record after it.
CsvTable readCsv(QByteArrayView bytes);

// Reads the file at `path` a piece at a time through a CsvReader. Throws AppError (number 5)
// when the file cannot be opened or read, and as CsvReader does.
void readCsvFile(const QString& path, const CsvReader::Sink& sink);

// One record: every field quoted, quotes doubled, ended by CR LF.
QByteArray csvRecordText(const QStringList& fields);

}  // namespace kestrine
