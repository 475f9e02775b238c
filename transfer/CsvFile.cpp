#include "transfer/CsvFile.h"

#include <QStringDecoder>
#include <csv.h>

#include "platform/Errors.h"

namespace kestrine {

namespace {

const QString kSource = QStringLiteral("Kestrine");

AppError badFile(const QString& text)
{
    return AppError(ErrInvalidArgument, kSource, text);
}

// What the parser's callbacks fill. A record begins on the line that was being fed when the
// previous record ended (or the first line), at its first byte that is not a line break.
struct Reader {
    CsvTable table;
    QStringList fields;
    bool haveHeader = false;
    bool betweenRecords = true;
    qint64 recordLine = 0;

    static void field(void* data, size_t length, void* self)
    {
        auto* r = static_cast<Reader*>(self);
        r->fields.append(QString::fromUtf8(static_cast<const char*>(data), qsizetype(length)));
    }

    static void recordEnd(int, void* self)
    {
        auto* r = static_cast<Reader*>(self);
        if (!r->haveHeader) {
            r->table.header = std::move(r->fields);
            r->haveHeader = true;
        } else {
            r->table.records.append({r->recordLine, std::move(r->fields)});
        }
        r->fields.clear();
        r->betweenRecords = true;
    }
};

// RFC 4180: spaces are part of a field, so the parser trims nothing.
int noSpaces(unsigned char)
{
    return 0;
}

bool onlyLineBreaks(QByteArrayView line)
{
    for (const char c : line)
        if (c != '\r' && c != '\n')
            return false;
    return true;
}

class Parser {
public:
    Parser()
    {
        if (csv_init(&p_, CSV_STRICT | CSV_STRICT_FINI) != 0)
            throw badFile(QStringLiteral("The CSV reader could not start: out of memory."));
        csv_set_space_func(&p_, noSpaces);
    }
    ~Parser() { csv_free(&p_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    bool parse(QByteArrayView bytes, Reader& reader)
    {
        return csv_parse(&p_, bytes.data(), size_t(bytes.size()), Reader::field, Reader::recordEnd, &reader)
               == size_t(bytes.size());
    }
    bool finish(Reader& reader) { return csv_fini(&p_, Reader::field, Reader::recordEnd, &reader) == 0; }
    bool outOfMemory() { return csv_error(&p_) == CSV_ENOMEM || csv_error(&p_) == CSV_ETOOBIG; }

private:
    csv_parser p_ {};
};

}  // namespace

CsvTable readCsv(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        throw badFile(QStringLiteral("The file is UTF-16 text. Save it as UTF-8 text and import it again."));

    Reader reader;
    Parser parser;
    qint64 line = 0;
    qsizetype start = 0;
    // Line by line, so that every record knows where it begins and an error where it is.
    while (start < bytes.size()) {
        ++line;
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView chunk = bytes.sliced(start, end - start);
        start = end;

        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(chunk);  // decoding happens on this conversion
        if (utf8.hasError())
            throw badFile(QStringLiteral("Line %1 of the file is not UTF-8 text. Save the file as UTF-8 "
                                         "text and import it again.")
                              .arg(line));
        if (reader.betweenRecords && !onlyLineBreaks(chunk)) {
            reader.betweenRecords = false;
            reader.recordLine = line;
        }
        if (!parser.parse(chunk, reader)) {
            if (parser.outOfMemory())
                throw badFile(QStringLiteral("The file is too large to read: out of memory."));
            throw badFile(
                QStringLiteral("The file is not valid CSV text: the quotes on line %1 do not pair up. "
                               "A field that holds a quote, a comma or a line break must be "
                               "quoted, and a quote inside it doubled.")
                    .arg(line));
        }
    }
    if (!parser.finish(reader))
        throw badFile(
            QStringLiteral("The file is not valid CSV text: the quoted field that begins on line %1 "
                           "is never closed.")
                .arg(reader.recordLine));
    if (!reader.haveHeader)
        throw badFile(QStringLiteral("The file is empty: it has not even a row of column names."));
    return std::move(reader.table);
}

QByteArray csvRecordText(const QStringList& fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.append(',');
        const QByteArray utf8 = fields[i].toUtf8();
        const qsizetype at = out.size();
        const size_t needed = csv_write(nullptr, 0, utf8.constData(), size_t(utf8.size()));
        out.resize(at + qsizetype(needed));
        csv_write(out.data() + at, needed, utf8.constData(), size_t(utf8.size()));
    }
    out.append("\r\n");
    return out;
}

}  // namespace kestrine
