/*
 * Reads CSV text through libcsv and hands each record to a sink, and turns a list of fields back
 * into one CSV line. Bytes arrive in pieces of whatever size; feed() cuts them into lines,
 * takeLine() checks a line's encoding and parses it, the libcsv callbacks gather fields and
 * finished records in the Collector, and hand() passes those on once the parser has returned.
 * finish() has to follow the last feed(), since it deals with a last line without a line break and
 * with a quote left open. Malformed or unreadable input is thrown as an AppError.
 */
#include "transfer/CsvFile.h"

#include <QFile>
#include <QStringDecoder>
#include <csv.h>

#include "platform/Errors.h"

namespace kestrine {

namespace {

const QString kSource = QStringLiteral("Kestrine");
// What a file is read in: large enough that reading costs little, small beside any file.
constexpr qsizetype kReadBytes = 64 * 1024;

AppError badFile(const QString& text)
{
    return AppError(ErrInvalidArgument, kSource, text);
}

// What the parser's callbacks fill. A record begins on the line that was being fed when the
// previous record ended (or the first line), at its first byte that is not a line break. Ended
// records wait here until the parser returns: the sink is C++ that may throw, and libcsv's C
// frames must not be unwound.
struct Collector {
    QStringList fields;
    QList<CsvRecord> ended;
    bool haveHeader = false;
    bool betweenRecords = true;
    qint64 recordLine = 0;

    // The data is not a terminated string, so the length is passed on. takeLine() has already
    // refused bytes that are not UTF-8, so the conversion replaces nothing.
    static void field(void* data, size_t length, void* self)
    {
        auto* c = static_cast<Collector*>(self);
        c->fields.append(QString::fromUtf8(static_cast<const char*>(data), qsizetype(length)));
    }

    static void recordEnd(int, void* self)
    {
        auto* c = static_cast<Collector*>(self);
        c->ended.append({c->recordLine, std::move(c->fields)});
        // A moved-from list has no promised content, so it is emptied for the next record.
        c->fields.clear();
        c->haveHeader = true;
        c->betweenRecords = true;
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
        // Strict mode makes misplaced quotes an error, and the second flag does the same for a
        // quote still open at the end.
        if (csv_init(&p_, CSV_STRICT | CSV_STRICT_FINI) != 0)
            throw badFile(QStringLiteral("The CSV reader could not start: out of memory."));
        csv_set_space_func(&p_, noSpaces);
    }
    ~Parser() { csv_free(&p_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    bool parse(QByteArrayView bytes, Collector& collector)
    {
        return csv_parse(&p_, bytes.data(), size_t(bytes.size()), Collector::field, Collector::recordEnd,
                         &collector)
               == size_t(bytes.size());
    }
    bool finish(Collector& collector)
    {
        return csv_fini(&p_, Collector::field, Collector::recordEnd, &collector) == 0;
    }
    bool outOfMemory() { return csv_error(&p_) == CSV_ENOMEM || csv_error(&p_) == CSV_ETOOBIG; }

private:
    csv_parser p_ {};
};

}  // namespace

struct CsvReader::State {
    Sink sink;
    Parser parser;
    Collector collector;
    QByteArray pending;  // the start of a line whose end has not come yet
    qint64 line = 0;
    bool started = false;

    void hand()
    {
        // Swapped out first, so if the sink throws, the collector does not keep records that were
        // already passed on.
        QList<CsvRecord> ended;
        ended.swap(collector.ended);
        for (CsvRecord& record : ended)
            sink(std::move(record));
    }

    // Line by line, so that every record knows where it begins and an error where it is.
    void takeLine(QByteArrayView chunk)
    {
        if (!started) {
            started = true;
            // The chunk is the whole first line, so the mark cannot be split between two calls of
            // feed().
            if (chunk.startsWith("\xEF\xBB\xBF"))
                chunk = chunk.sliced(3);
            else if (chunk.startsWith("\xFF\xFE") || chunk.startsWith("\xFE\xFF"))
                throw badFile(
                    QStringLiteral("The file is UTF-16 text. Save it as UTF-8 text and import it again."));
        }
        ++line;
        // Each line is checked on its own. A line break byte never occurs inside a UTF-8 sequence,
        // so cutting there splits no character.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(chunk);  // decoding happens on this conversion
        if (utf8.hasError())
            throw badFile(QStringLiteral("Line %1 of the file is not UTF-8 text. Save the file as UTF-8 "
                                         "text and import it again.")
                              .arg(line));
        if (collector.betweenRecords && !onlyLineBreaks(chunk)) {
            collector.betweenRecords = false;
            collector.recordLine = line;
        }
        if (!parser.parse(chunk, collector)) {
            if (parser.outOfMemory())
                throw badFile(QStringLiteral("The file is too large to read: out of memory."));
            throw badFile(
                QStringLiteral("The file is not valid CSV text: the quotes on line %1 do not pair up. "
                               "A field that holds a quote, a comma or a line break must be "
                               "quoted, and a quote inside it doubled.")
                    .arg(line));
        }
        // Records go out line by line, so a sink may already hold some when a later line throws.
        hand();
    }
};

CsvReader::CsvReader(Sink sink) : state_(std::make_unique<State>())
{
    state_->sink = std::move(sink);
}

CsvReader::~CsvReader() = default;

void CsvReader::feed(QByteArrayView bytes)
{
    State& s = *state_;
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        if (end < 0) {
            // Feeding "a,b\nc," and then "d\n" takes "a,b\n" at once, keeps "c," here and then
            // takes "c,d\n" as one line.
            s.pending.append(bytes);
            return;
        }
        const QByteArrayView rest = bytes.sliced(0, end + 1);
        bytes = bytes.sliced(end + 1);
        if (s.pending.isEmpty()) {
            s.takeLine(rest);
        } else {
            s.pending.append(rest);
            const QByteArray whole = std::exchange(s.pending, QByteArray());
            s.takeLine(whole);
        }
    }
}

void CsvReader::finish()
{
    State& s = *state_;
    if (!s.pending.isEmpty()) {
        const QByteArray last = std::exchange(s.pending, QByteArray());
        s.takeLine(last);
    }
    if (!s.parser.finish(s.collector))
        throw badFile(
            QStringLiteral("The file is not valid CSV text: the quoted field that begins on line %1 "
                           "is never closed.")
                .arg(s.collector.recordLine));
    s.hand();
    if (!s.collector.haveHeader)
        throw badFile(QStringLiteral("The file is empty: it has not even a row of column names."));
}

CsvTable readCsv(QByteArrayView bytes)
{
    CsvTable table;
    bool header = true;
    CsvReader reader([&](CsvRecord&& record) {
        // exchange() yields true for the first record alone, which becomes the header.
        if (std::exchange(header, false))
            table.header = std::move(record.fields);
        else
            table.records.append(std::move(record));
    });
    reader.feed(bytes);
    reader.finish();
    return table;
}

// The sink gets the header too, as its first record; unlike in readCsv(), nothing separates it.
void readCsvFile(const QString& path, const CsvReader::Sink& sink)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw badFile(QStringLiteral("The file cannot be read: %1.").arg(file.errorString()));
    CsvReader reader(sink);
    QByteArray buffer(kReadBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            throw badFile(QStringLiteral("The file cannot be read: %1.").arg(file.errorString()));
        if (got == 0)
            break;
        // feed() copies an unfinished line, so the buffer can be filled again.
        reader.feed(QByteArrayView(buffer.constData(), got));
    }
    reader.finish();
}

QByteArray csvRecordText(const QStringList& fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.append(',');
        const QByteArray utf8 = fields[i].toUtf8();
        const qsizetype at = out.size();
        // The first call just measures, counting the outer quotes and doubled inner ones: b"c
        // needs 6 bytes and is written as "b""c".
        const size_t needed = csv_write(nullptr, 0, utf8.constData(), size_t(utf8.size()));
        out.resize(at + qsizetype(needed));
        csv_write(out.data() + at, needed, utf8.constData(), size_t(utf8.size()));
    }
    out.append("\r\n");
    return out;
}

}  // namespace kestrine
