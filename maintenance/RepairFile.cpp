// Repair: SQLite's integrity check decides whether there is anything to do; a damaged file is
// rebuilt from every row of table Data that can still be read, and with it every readable row of
// the records' identities and history. SQLite reads each table from both ends of the rowid range
// towards the damage, then into the unread middle by halves, so that one bad page costs only the
// rows on it; then the leaf pages that a damaged inner page hid from it are read directly.
#include <QDir>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>
#include <memory>
#include <vector>
#include <optional>
#include <unordered_set>

#include "maintenance/DatabaseFiles.h"
#include "maintenance/LeafPages.h"
#include "maintenance/SqliteWork.h"
#include "maintenance/WorkFiles.h"
#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/SealedFile.h"

#include <sqlite3.h>

namespace kestrine {

namespace {

using detail::Statement;

// Reads tried in the unread middle before the rest is given up for lost. Dense rowids need a
// few per lost row; the limit only matters for damage spread over a huge range of rowids.
constexpr qint64 kReadBudget = 200000;

bool isDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

AppError beyondRepair(const QString& path)
{
    return AppError(
        dberr::Corrupt, kEngineSource,
        QStringLiteral("The database file '%1' is damaged beyond repair: its table 'Data' cannot be read.")
            .arg(path));
}

// True when the integrity check finds the file whole.
bool checkWhole(sqlite3* db, ProgressPacer& pacer, const QString& path)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &raw, nullptr);
    if (rc == SQLITE_OK) {
        pacer.attach(db);
        rc = sqlite3_step(raw);
        pacer.detach(db);
    }
    bool whole = false;
    if (rc == SQLITE_ROW)
        whole = sqlite3_column_text(raw, 0)
                && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)), "ok") == 0;
    sqlite3_finalize(raw);
    if (rc == SQLITE_ROW)
        return whole;
    if (isDamage(rc))
        return false;
    throw detail::sqliteError(db, rc, kEngineSource, QStringLiteral("check the database"), path);
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))
           + QLatin1Char('"');
}

// The columns as a list for SQL text: "a", "b", ...
QString quotedList(const QStringList& columns)
{
    QStringList names;
    for (const QString& c : columns)
        names << quoted(c);
    return names.join(QStringLiteral(", "));
}

// The tables beside Data that a repair carries over (docs/FILE-FORMAT.md). Any other table is
// left behind, as it always was.
const char* const kSideTables[] = {"DataIdentity", "DataHistory"};

struct TableShape {
    QString name;  // as the damaged file's schema spells it
    QString createSql;  // as the damaged file's schema holds it
    qint64 rootPage = 0;  // where its b-tree starts
    QStringList allColumns;  // in table order
    int alias = -1;  // the column that stands for the rowid (INTEGER PRIMARY KEY), if any
    QStringList columns;  // all but the alias, which is carried as the rowid
    QString key;  // how SQL names its rowid: the alias, or a name no column has taken
    // Its leaf pages can be told from all others: Data is the file's one table, or its others are
    // the side tables, whose rows have other numbers of values; and its rows are keyed by rowid
    // alone (no column stands for it).
    bool pagesOwnedAlone = false;

    // Whether a row read off a leaf page has this table's shape exactly.
    bool fits(const LeafRow& row) const
    {
        return row.values.size() == allColumns.size() && (alias < 0 || !row.values[alias].isValid());
    }
};

qint64 count(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) == SQLITE_OK && sqlite3_step(raw) == SQLITE_ROW)
        n = sqlite3_column_int64(raw, 0);
    sqlite3_finalize(raw);
    return n;
}

enum class ShapeRead { Found, Missing, Damaged };

ShapeRead readTableShape(sqlite3* db, const QString& name, TableShape& shape)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT name, sql, rootpage FROM sqlite_schema WHERE type = 'table' AND lower(name) = lower(?1)",
        -1, &raw, nullptr);
    if (rc == SQLITE_OK) {
        detail::bindText(raw, 1, name);
        if ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            shape.name = detail::columnText(raw, 0);
            shape.createSql = detail::columnText(raw, 1);
            shape.rootPage = sqlite3_column_int64(raw, 2);
        }
    }
    sqlite3_finalize(raw);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return ShapeRead::Damaged;
    if (shape.createSql.isEmpty())
        return ShapeRead::Missing;

    int keys = 0;
    int integerKey = -1;
    rc = sqlite3_prepare_v2(db, "SELECT name, upper(type), pk FROM pragma_table_info(?1)", -1, &raw, nullptr);
    if (rc == SQLITE_OK) {
        detail::bindText(raw, 1, shape.name);
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            if (sqlite3_column_int(raw, 2) > 0) {
                ++keys;
                if (detail::columnText(raw, 1) == QLatin1String("INTEGER"))
                    integerKey = int(shape.allColumns.size());
            }
            shape.allColumns << detail::columnText(raw, 0);
        }
    }
    sqlite3_finalize(raw);
    if (rc != SQLITE_DONE || shape.allColumns.isEmpty())
        return ShapeRead::Damaged;
    shape.alias = keys == 1 ? integerKey : -1;
    for (int i = 0; i < shape.allColumns.size(); ++i)
        if (i != shape.alias)
            shape.columns << shape.allColumns[i];
    if (keys > 0 && shape.alias < 0)
        return ShapeRead::Damaged;  // keyed by more than its rowid: not a table of ours to rebuild
    if (shape.alias >= 0)
        shape.key = quoted(shape.allColumns[shape.alias]);
    for (const char* name : {"rowid", "_rowid_", "oid"})
        if (shape.key.isEmpty() && !shape.allColumns.contains(QLatin1String(name), Qt::CaseInsensitive))
            shape.key = QLatin1String(name);
    return shape.key.isEmpty() ? ShapeRead::Damaged : ShapeRead::Found;
}

TableShape readShape(sqlite3* db, const QString& path)
{
    TableShape shape;
    switch (readTableShape(db, QStringLiteral("Data"), shape)) {
    case ShapeRead::Found: break;
    case ShapeRead::Missing:
        throw AppError(dberr::TableNotFound, kEngineSource,
                       QStringLiteral("The database '%1' has no table 'Data'.").arg(path));
    case ShapeRead::Damaged: throw beyondRepair(path);
    }
    return shape;
}

// The side tables whose definition can still be read; one that cannot is lost, not the repair.
QList<TableShape> readSideShapes(sqlite3* db)
{
    QList<TableShape> sides;
    for (const char* name : kSideTables) {
        TableShape shape;
        if (readTableShape(db, QString::fromLatin1(name), shape) == ShapeRead::Found)
            sides << shape;
    }
    return sides;
}

void decideOwnership(sqlite3* db, TableShape& data, const QList<TableShape>& sides)
{
    bool alone = data.alias < 0 && data.allColumns.size() == data.columns.size()
                 && count(db, "SELECT count(*) FROM pragma_table_info('Data') WHERE pk > 0") == 0
                 && count(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'") == 1 + sides.size();
    for (const TableShape& side : sides)
        alone = alone && side.alias >= 0 && side.allColumns.size() != data.allColumns.size();
    data.pagesOwnedAlone = alone;
}

// The rebuilt table keeps the original definition when that is one plain CREATE TABLE
// statement; otherwise it gets the same columns without types.
void createTable(sqlite3* db, const TableShape& shape, const QString& path)
{
    const QString sql = shape.createSql.trimmed();
    if (sql.startsWith(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive)) {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, &tail);
        const bool single = rc == SQLITE_OK && raw && QByteArray(tail).trimmed().isEmpty();
        if (single)
            rc = sqlite3_step(raw);
        sqlite3_finalize(raw);
        if (single && rc == SQLITE_DONE)
            return;
    }
    QStringList columns;
    for (int i = 0; i < shape.allColumns.size(); ++i)
        columns << quoted(shape.allColumns[i])
                       + (i == shape.alias ? QStringLiteral(" INTEGER PRIMARY KEY") : QString());
    const QByteArray plain = QStringLiteral("CREATE TABLE %1 (%2)")
                                 .arg(quoted(shape.name), columns.join(QStringLiteral(", ")))
                                 .toUtf8();
    execWork(db, plain.constData(), QStringLiteral("rebuild the database"), path);
}

// The indexes of a side table as the damaged file defines them, made before its rows go in, so
// that a row the unique id index refuses (an id damage made twice) is left out. An index whose
// definition is damaged is not the repair's loss: the engine finds its rows without it.
void createIndexes(sqlite3* from, sqlite3* to, const TableShape& shape)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(from,
                           "SELECT sql FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL AND "
                           "lower(tbl_name) = lower(?1)",
                           -1, &raw, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(raw);
        return;
    }
    detail::bindText(raw, 1, shape.name);
    QStringList statements;
    while (sqlite3_step(raw) == SQLITE_ROW)
        statements << detail::columnText(raw, 0).trimmed();
    sqlite3_finalize(raw);
    static const QRegularExpression createIndex(QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s"),
                                                QRegularExpression::CaseInsensitiveOption);
    for (const QString& sql : statements) {
        if (!createIndex.match(sql).hasMatch())
            continue;
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* index = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(to, utf8.constData(), int(utf8.size()), &index, &tail) == SQLITE_OK && index
            && QByteArray(tail).trimmed().isEmpty())
            sqlite3_step(index);
        sqlite3_finalize(index);
    }
}

// Rows come in from both ends of the table, then from the pages read directly; written
// straight into table Data in that order they would leave its pages half full. They gather in
// a table of the connection's own (in memory, without types, so every value stays as read)
// and go into Data in rowid order once all are in.
QString salvagedName(const TableShape& shape)
{
    return quoted(QStringLiteral("Salvaged ") + shape.name);
}

// Its key has a name of its own: a column of the table may be called RowId.
const QString kSalvagedKey = QStringLiteral("\"Salvaged Key\"");

void createSalvaged(sqlite3* db, const TableShape& shape, const QString& path)
{
    const QByteArray sql = QStringLiteral("CREATE TEMP TABLE %1 (%2 INTEGER PRIMARY KEY, %3)")
                               .arg(salvagedName(shape), kSalvagedKey, quotedList(shape.columns))
                               .toUtf8();
    execWork(db, sql.constData(), QStringLiteral("rebuild the database"), path);
}

// Moves the gathered rows into their table; a damaged value the table refuses is lost. `only`
// narrows them by a condition on the rowid.
void keepInOrder(sqlite3* db, const TableShape& shape, const QString& path, const QString& only = {})
{
    const QString list = quotedList(shape.columns);
    const QByteArray sql = QStringLiteral("INSERT OR IGNORE INTO main.%1 (%5, %2) SELECT %6, %2 FROM "
                                          "temp.%3 %4 ORDER BY %6; DROP TABLE temp.%3")
                               .arg(quoted(shape.name), list, salvagedName(shape), only, shape.key, kSalvagedKey)
                               .toUtf8();
    execWork(db, sql.constData(), QStringLiteral("rebuild the database"), path);
}

class Salvage {
public:
    Salvage(sqlite3* from, sqlite3* to, const TableShape& shape, ProgressPacer& pacer)
        : from_(from), to_(to), pacer_(pacer), alias_(shape.alias)
    {
        QStringList marks;
        for (int i = 0; i < shape.columns.size(); ++i)
            marks << QStringLiteral("?%1").arg(i + 2);
        const QString names = quotedList(shape.columns);
        const QString select = QStringLiteral(
                                   "SELECT %3, %1 FROM main.%2 WHERE %3 >= ?1 AND %3 <= ?2 ORDER BY %3")
                                   .arg(names, quoted(shape.name), shape.key);
        forward_ = Statement(from, select.toUtf8().constData(), kEngineSource);
        backward_ = Statement(from, (select + QStringLiteral(" DESC")).toUtf8().constData(), kEngineSource);
        const QString insert = QStringLiteral("INSERT INTO temp.%1 (%4, %2) VALUES (?1, %3)")
                                   .arg(salvagedName(shape), names, marks.join(QStringLiteral(", ")),
                                        kSalvagedKey);
        insert_ = Statement(to, insert.toUtf8().constData(), kEngineSource);
        columnCount_ = int(shape.columns.size());
    }

    void run() { range(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()); }

    // A row found on a leaf page that the b-tree no longer reaches.
    void keep(const LeafRow& row)
    {
        if (keptIds_.count(row.rowid))
            return;
        detail::ResetGuard reset(insert_.get());
        sqlite3_stmt* s = insert_.get();
        sqlite3_bind_int64(s, 1, row.rowid);
        int at = 1;
        for (int i = 0; i < row.values.size(); ++i) {
            if (i == alias_)
                continue;  // stored as Null: the rowid stands for it
            const QVariant& v = row.values[i];
            ++at;
            switch (v.typeId()) {
            case QMetaType::LongLong: sqlite3_bind_int64(s, at, v.toLongLong()); break;
            case QMetaType::Double: sqlite3_bind_double(s, at, v.toDouble()); break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                sqlite3_bind_blob(s, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QString: {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(s, at, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            default: sqlite3_bind_null(s, at); break;
            }
        }
        finishInsert(row.rowid);
    }

private:
    // Reads [lo, hi] in the statement's order until the end (true) or the first row that
    // cannot be read (false); `last` is the rowid of the last row read.
    bool scan(const Statement& s, qint64 lo, qint64 hi, std::optional<qint64>& last)
    {
        --budget_;
        detail::ResetGuard reset(s.get());
        sqlite3_bind_int64(s.get(), 1, lo);
        sqlite3_bind_int64(s.get(), 2, hi);
        for (;;) {
            const int rc = sqlite3_step(s.get());
            if (rc == SQLITE_DONE)
                return true;
            if (rc != SQLITE_ROW) {
                if (isDamage(rc))
                    return false;
                throw detail::sqliteError(from_, rc, kEngineSource,
                                          QStringLiteral("read the damaged database"));
            }
            keep(s.get());
            last = sqlite3_column_int64(s.get(), 0);
            pacer_.tick();
        }
    }

    void keep(sqlite3_stmt* row)
    {
        detail::ResetGuard reset(insert_.get());
        for (int i = 0; i <= columnCount_; ++i)
            sqlite3_bind_value(insert_.get(), i + 1, sqlite3_column_value(row, i));
        finishInsert(sqlite3_column_int64(row, 0));
    }

    void finishInsert(qint64 rowid)
    {
        const int rc = sqlite3_step(insert_.get());
        if (rc == SQLITE_DONE) {
            ++kept_;
            keptIds_.insert(rowid);
        } else if ((rc & 0xff) != SQLITE_CONSTRAINT) {  // a damaged value the table refuses is lost
            throw detail::sqliteError(to_, rc, kEngineSource, QStringLiteral("rebuild the database"));
        }
    }

    void range(qint64 lo, qint64 hi)
    {
        if (lo > hi || budget_ <= 0)
            return;
        std::optional<qint64> last;
        if (scan(forward_, lo, hi, last))
            return;
        if (last && *last == hi)
            return;
        const qint64 next = last ? *last + 1 : lo;  // reading from here fails
        std::optional<qint64> first;
        if (scan(backward_, next, hi, first))
            return;
        const qint64 top = first ? *first - 1 : hi;  // and reading down from here
        if (top <= next)
            return;  // the one rowid between is the unreadable row
        const qint64 mid = next + qint64((quint64(top) - quint64(next)) / 2);
        range(next, mid);
        range(mid + 1, top);
    }

    sqlite3* from_;
    sqlite3* to_;
    ProgressPacer& pacer_;
    int alias_;
    Statement forward_, backward_, insert_;
    int columnCount_ = 0;
    qint64 kept_ = 0;
    std::unordered_set<qint64> keptIds_;
    qint64 budget_ = kReadBudget;
};

// Side files of the original belong to it; left beside the rebuilt file, a journal would be
// played back into it, so the rebuilt file takes the name only once they have all moved.
void moveSideFiles(const QString& path, const QString& damaged)
{
    for (const char* ending : {"-journal", "-wal", "-shm"}) {
        const QString side = path + QLatin1String(ending);
        if (QFileInfo::exists(side) && !QFile::rename(side, damaged + QLatin1String(ending)))
            throw AppError(dberr::CannotOpen, kEngineSource,
                           QStringLiteral("Could not move '%1' beside the damaged copy.").arg(side));
    }
}

}  // namespace

QString damagedCopyName(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    for (int n = 1;; ++n) {
        const QString name = stem
                             + (n == 1 ? QStringLiteral(" (damaged)") : QStringLiteral(" (damaged %1)").arg(n))
                             + suffix;
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return QDir::toNativeSeparators(name);
    }
}

namespace {

// Where the rows that SQLite cannot reach are read from: the file's pages, or its image in memory.
struct PageSource {
    std::function<bool(int columns, const std::function<void(const LeafRow&)>& row,
                       const std::function<void()>& progress)>
        leafRows;
    std::function<std::optional<qint64>(qint64 rootPage)> tableRows;
};

// Rebuilds into the empty database `to` every row of `from` that can still be read, committed;
// says how many rows were kept and how many the damaged file held.
void rebuildInto(sqlite3* from, sqlite3* to, const QString& path, const QString& toName, ProgressPacer& pacer,
                 const PageSource& pages, RepairReport& report)
{
    TableShape shape = readShape(from, path);
    const QList<TableShape> sides = readSideShapes(from);
    decideOwnership(from, shape, sides);

    const QString action = QStringLiteral("rebuild the database");
    // The new file is flushed whole before it takes the name; no journal is needed meanwhile.
    execWork(to, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA temp_store=MEMORY; BEGIN", action,
             toName);
    createTable(to, shape, toName);
    createSalvaged(to, shape, toName);
    for (const TableShape& side : sides) {
        createTable(to, side, toName);
        createIndexes(from, to, side);
        createSalvaged(to, side, toName);
    }
    execWork(from, "BEGIN", QStringLiteral("read the damaged database"), path);
    Salvage salvage(from, to, shape, pacer);
    salvage.run();
    std::vector<std::unique_ptr<Salvage>> sideSalvage;
    for (const TableShape& side : sides) {
        sideSalvage.push_back(std::make_unique<Salvage>(from, to, side, pacer));
        sideSalvage.back()->run();
    }
    if (shape.pagesOwnedAlone) {
        int columns = int(shape.allColumns.size());
        for (const TableShape& side : sides)
            columns = std::max(columns, int(side.allColumns.size()));
        pages.leafRows(
            columns,
            [&](const LeafRow& row) {
                for (int i = 0; i < sides.size(); ++i)
                    if (sides[i].fits(row))
                        return sideSalvage[i]->keep(row);
                if (row.values.size() <= shape.allColumns.size())
                    salvage.keep(row);
            },
            [&] { pacer.tick(); });
    }
    pacer.attach(to);
    keepInOrder(to, shape, toName);
    report.rowsKept = count(to, "SELECT count(*) FROM main.Data");
    for (const TableShape& side : sides)
        // An identity belongs to its row of Data: without the row it names nothing.
        keepInOrder(to, side, toName,
                    side.name.compare(QLatin1String("DataIdentity"), Qt::CaseInsensitive) == 0
                        ? QStringLiteral("WHERE %1 IN (SELECT %2 FROM main.%3)")
                              .arg(kSalvagedKey, shape.key, quoted(shape.name))
                        : QString());
    pacer.detach(to);
    execWork(to, "COMMIT", action, toName);
    if (const auto held = pages.tableRows(shape.rootPage))
        report.rowsBefore = std::max(*held, report.rowsKept);
}

// A connection on an image in memory that SQLite owns from here on (nothing: an empty one).
std::unique_ptr<detail::Connection> openImage(sealed::Image image, bool readOnly, const QString& path)
{
    auto conn = std::make_unique<detail::Connection>();
    int rc = sqlite3_open_v2(":memory:", &conn->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_deserialize(conn->db, "main", image.data, image.size, image.size,
                                 SQLITE_DESERIALIZE_FREEONCLOSE
                                     | (readOnly ? SQLITE_DESERIALIZE_READONLY : SQLITE_DESERIALIZE_RESIZEABLE));
    else
        sqlite3_free(image.data);
    if (rc != SQLITE_OK)
        throw detail::sqliteError(conn->db, rc, kEngineSource, QStringLiteral("open the database"), path);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    return conn;
}

// An encrypted file is repaired in memory: the parts that still open give the start of its
// image, whose readable pages are rebuilt as a plain file's are; the result is sealed under
// the same key. The damaged original is kept beside it, sealed as it was.
RepairReport repairSealedFile(const QString& path, const WorkProgress& progress)
{
    const std::shared_ptr<const sealed::FileKey> key = sealed::rememberedKey(path);
    if (!key)
        throw sealed::passwordNeeded(path);
    QByteArray bytes;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(dberr::CannotOpen, kEngineSource,
                           QStringLiteral("Could not open the file '%1': %2.").arg(path, file.errorString()));
        bytes = file.readAll();
    }
    ProgressPacer pacer(progress);
    pacer.tick();
    const sealed::Readable readable = sealed::openReadable(*key, bytes, path);
    const unsigned char* image = readable.image.data;
    const qint64 imageSize = readable.image.size;
    auto from = openImage(readable.image, true, path);  // wiped and freed as it closes
    if (readable.readable < 100)  // not even the file's header opened
        throw beyondRepair(path);
    RepairReport report;
    if (readable.whole() && checkWhole(from->db, pacer, path))
        return report;
    report.damaged = true;

    auto to = openImage({}, false, path);
    const PageSource pages {
        [&](int columns, const std::function<void(const LeafRow&)>& row, const std::function<void()>& tick) {
            return readLeafRows(image, imageSize, columns, row, tick);
        },
        [&](qint64 rootPage) { return countTableRows(image, imageSize, rootPage); },
    };
    rebuildInto(from->db, to->db, path, path, pacer, pages, report);
    from.reset();

    sqlite3_int64 size = 0;
    const unsigned char* rebuilt = sqlite3_serialize(to->db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (!rebuilt)
        throw AppError(dberr::OutOfMemory, kEngineSource, QStringLiteral("Out of memory."));
    report.damagedCopy = damagedCopyName(path);
    keepUnder(path, report.damagedCopy);
    try {
        sealed::writeFile(path, *key, rebuilt, std::size_t(size));
    } catch (...) {
        QFile::remove(report.damagedCopy);
        throw;
    }
    return report;
}

}  // namespace

RepairReport repairDatabaseFile(const QString& path, const WorkProgress& progress)
{
    if (sealed::isSealedFile(path))
        return repairSealedFile(path, progress);
    requireDatabaseFile(path);
    ProgressPacer pacer(progress);
    pacer.tick();
    RepairReport report;
    auto from = openForWork(path, true);
    if (checkWhole(from->db, pacer, path))
        return report;
    report.damaged = true;

    TempBeside temp(path);
    {
        auto to = openForWork(temp.path(), false);
        const PageSource pages {
            [&](int columns, const std::function<void(const LeafRow&)>& row,
                const std::function<void()>& tick) { return readLeafRows(path, columns, row, tick); },
            [&](qint64 rootPage) { return countTableRows(path, rootPage); },
        };
        rebuildInto(from->db, to->db, path, temp.path(), pacer, pages, report);
    }
    from.reset();
    temp.finish();
    report.damagedCopy = damagedCopyName(path);
    keepUnder(path, report.damagedCopy);
    try {
        moveSideFiles(path, report.damagedCopy);
    } catch (...) {
        // Back as it was: the original under its own name only.
        if (QFileInfo::exists(path))
            QFile::remove(report.damagedCopy);
        else
            QFile::rename(report.damagedCopy, path);
        throw;
    }
    temp.replace(path);
    return report;
}

}  // namespace kestrine
