// CSV text read and written as RFC 4180 has it, through libcsv.
#include <QtTest>

#include "platform/Errors.h"
#include "transfer/CsvFile.h"

using namespace kestrine;

namespace {

using Rows = QList<QStringList>;

// Drops the line numbers, so tables are compared by field text alone; the lines have checks of
// their own.
Rows recordsOf(const CsvTable& table)
{
    Rows rows;
    for (const CsvRecord& r : table.records)
        rows << r.fields;
    return rows;
}

// The text fed to a reader in pieces of `piece` bytes.
CsvTable readInPieces(const QByteArray& bytes, qsizetype piece)
{
    CsvTable table;
    bool header = true;
    // std::exchange returns the old flag and clears it, so the first record delivered becomes the
    // header and later ones are appended. The lambda fills the table by reference, so the table is
    // complete only once finish() has returned.
    CsvReader reader([&](CsvRecord&& record) {
        if (std::exchange(header, false))
            table.header = record.fields;
        else
            table.records.append(record);
    });
    // The last piece may be short, and the min keeps sliced() inside the bytes: 7 bytes in pieces
    // of 3 go in as 3, 3 and 1. Empty input skips the loop and goes straight to finish().
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
    // Until this call the reader cannot know that the text has ended, so a last record without a
    // line break or a quote left open is settled here.
    reader.finish();
    return table;
}

// Returns an empty string when nothing is thrown, so a refusal that does not happen shows up as a
// wrong message.
QString errorInPiecesOf(const QByteArray& bytes, qsizetype piece)
{
    try {
        readInPieces(bytes, piece);
    } catch (const AppError& e) {
        return e.description;
    }
    return {};
}

QString errorOf(const QByteArray& bytes)
{
    try {
        readCsv(bytes);
    } catch (const AppError& e) {
        return e.description;
    }
    return {};
}

}  // namespace

class TestCsvFile : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void recordsKnowTheirLines();
    void readsInPieces_data();
    void readsInPieces();
    void refuses_data();
    void refuses();
    // Runs on the same rows as refuses(), so a message must not depend on where the bytes are cut.
    void refusesInPieces_data() { refuses_data(); }
    void refusesInPieces();
    void writtenFieldsReadBack();
    void writesEveryFieldQuoted();
};

void TestCsvFile::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<Rows>("records");

    const QStringList ab {"a", "b"};
    QTest::newRow("plain, LF") << QByteArray("a,b\n1,2\n") << ab << Rows {{"1", "2"}};
    QTest::newRow("CRLF, no final break") << QByteArray("a,b\r\n1,2") << ab << Rows {{"1", "2"}};
    QTest::newRow("quoted comma") << QByteArray("a,b\n\"x,y\",z\n") << ab << Rows {{"x,y", "z"}};
    QTest::newRow("doubled quotes") << QByteArray("a,b\n\"say \"\"hi\"\"\",\"\"\"\"\n") << ab
                                    << Rows {{"say \"hi\"", "\""}};
    QTest::newRow("line breaks inside quotes")
        << QByteArray("a,b\r\n\"one\r\ntwo\",\"x\ny\"\r\n") << ab << Rows {{"one\r\ntwo", "x\ny"}};
    // The literal is split because a hex escape takes in the hex digits that follow it: the "a"
    // would be read as part of \xBF.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "a,b\n1,2\n")
                                     << ab << Rows {{"1", "2"}};
    QTest::newRow("spaces belong to the field")
        << QByteArray("a,b\n 1 ,\" 2 \"\n") << ab << Rows {{" 1 ", " 2 "}};
    // The second record has three fields under a header of two. The reader hands it over as it
    // stands and leaves the count to its caller.
    QTest::newRow("empty fields and trailing comma")
        << QByteArray("a,b\n,\n\"\",x,\n") << ab << Rows {{"", ""}, {"", "x", ""}};
    QTest::newRow("blank lines are no records")
        << QByteArray("a,b\n\n1,2\r\n\r\n3,4\n\n") << ab << Rows {{"1", "2"}, {"3", "4"}};
    QTest::newRow("UTF-8") << QByteArray("a,b\nZo\xC3\xAB,\xE6\x9D\xB1\xE4\xBA\xAC\n") << ab
                           << Rows {{QStringLiteral("Zo\u00EB"), QStringLiteral("\u6771\u4EAC")}};
    QTest::newRow("header only") << QByteArray("a,b\r\n") << ab << Rows {};
}

void TestCsvFile::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, header);
    QFETCH(Rows, records);
    const CsvTable table = readCsv(bytes);
    QCOMPARE(table.header, header);
    QCOMPARE(recordsOf(table), records);
}

void TestCsvFile::recordsKnowTheirLines()
{
    const CsvTable table = readCsv("h\r\none\r\n\"two\r\nlines\"\r\n\r\nfour\r\n\"five,\n\"\"\"\nsix");
    QList<qint64> lines;
    for (const CsvRecord& r : table.records)
        lines << r.line;
    QCOMPARE(lines, (QList<qint64> {2, 3, 6, 7, 9}));
}

void TestCsvFile::readsInPieces_data()
{
    // Declares the columns as well as the shared rows, so it has to run before the row added
    // below.
    reads_data();
    QTest::newRow("records over several lines")
        << QByteArray("h\r\none\r\n\"two\r\nlines\"\r\n\r\nfour\r\n\"five,\n\"\"\"\nsix") << QStringList {"h"}
        << Rows {{"one"}, {"two\r\nlines"}, {"four"}, {"five,\n\""}, {"six"}};
}

// A file is read a piece at a time: wherever the pieces are cut, the records and their lines are
// the same.
void TestCsvFile::readsInPieces()
{
    QFETCH(QByteArray, bytes);
    // The one-shot reading is the yardstick here, which is why the expected columns are not
    // fetched.
    const CsvTable whole = readCsv(bytes);
    // Pieces of one byte cut through each CRLF, doubled quote and multi-byte character; the
    // largest piece is the whole text in one feed.
    for (qsizetype piece = 1; piece <= std::max<qsizetype>(1, bytes.size()); ++piece) {
        const CsvTable pieces = readInPieces(bytes, piece);
        QCOMPARE(pieces.header, whole.header);
        QCOMPARE(recordsOf(pieces), recordsOf(whole));
        // The comparison above ends the test on a mismatch, so both lists have the same length
        // here and the index stays in range.
        for (qsizetype i = 0; i < whole.records.size(); ++i)
            QCOMPARE(pieces.records[i].line, whole.records[i].line);
    }
}

void TestCsvFile::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << "The file is empty: it has not even a row of column names.";
    // The mark and the blank line after it are no record, so there is still no header.
    QTest::newRow("only a byte order mark")
        << QByteArray("\xEF\xBB\xBF\r\n") << "The file is empty: it has not even a row of column names.";
    QTest::newRow("quote inside an unquoted field")
        << QByteArray("a,b\n1,2\nab\"c,d\n")
        << "The file is not valid CSV text: the quotes on line 3 do not pair up. A field that holds a quote, "
           "a comma or a line break must be quoted, and a quote inside it doubled.";
    QTest::newRow("text after a closing quote")
        << QByteArray("a,b\n\"x\"y,1\n")
        << "The file is not valid CSV text: the quotes on line 2 do not pair up. A field that holds a quote, "
           "a comma or a line break must be quoted, and a quote inside it doubled.";
    QTest::newRow("quote never closed")
        << QByteArray("a,b\n1,2\n3,\"open\nstill open\n")
        << "The file is not valid CSV text: the quoted field that begins on line 3 is never closed.";
    // \xEB announces a multi-byte UTF-8 character, but a comma follows where a continuation byte
    // must stand.
    QTest::newRow("Latin-1 bytes")
        << QByteArray("a,b\nok,ok\nZo\xEB,1\n")
        << "Line 3 of the file is not UTF-8 text. Save the file as UTF-8 text and import it again.";
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                          "a\0,\0b\0",
                                          8)
                            << "The file is UTF-16 text. Save it as UTF-8 text and import it again.";
}

void TestCsvFile::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(errorOf(bytes), message);
}

void TestCsvFile::refusesInPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // With one byte at a time even the two bytes of the UTF-16 mark arrive in separate feeds.
    for (qsizetype piece : {1, 2, 3, 5})
        QCOMPARE(errorInPiecesOf(bytes, piece), message);
}

void TestCsvFile::writtenFieldsReadBack()
{
    const QStringList header {"one", "two", "three", "four"};
    // The last field is a null string. It reads back as empty, and Qt compares the two as equal.
    const QStringList fields {QStringLiteral("a,b \"c\""), QStringLiteral("line\r\nbreak\nand\rmore"),
                              QStringLiteral(" Zo\u00EB \u6771\u4EAC \U0001F600 "), QString()};
    // Each record text brings its own line break, so joining two of them makes a whole file.
    const CsvTable table = readCsv(csvRecordText(header) + csvRecordText(fields));
    QCOMPARE(table.header, header);
    QCOMPARE(recordsOf(table), Rows {fields});
}

void TestCsvFile::writesEveryFieldQuoted()
{
    // Even a field that needs no quotes gets them, the empty one included, and the record ends in
    // CRLF.
    QCOMPARE(csvRecordText({"a", "say \"hi\"", ""}), QByteArray("\"a\",\"say \"\"hi\"\"\",\"\"\r\n"));
}

QTEST_GUILESS_MAIN(TestCsvFile)
#include "tst_csvfile.moc"
