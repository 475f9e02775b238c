// Repair: SQLite's integrity check decides whether there is anything to do; a damaged file is
// rebuilt from every row of table Data that can still be read. SQLite reads from both ends of
// the rowid range towards the damage, then into the unread middle by halves, so that one bad
// page costs only the rows on it; then the leaf pages that a damaged inner page hid from it are
// read directly.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>
#include <optional>
#include <unordered_set>

#include "maintenance/DatabaseFiles.h"
#include "maintenance/LeafPages.h"
#include "maintenance/SqliteWork.h"
#include "maintenance/WorkFiles.h"
#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/SealedFile.h"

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

struct TableShape {
    QString createSql;  // as the damaged file's schema holds it
    qint64 rootPage = 0;  // where its b-tree starts
    QStringList columns;
    // Its leaf pages can be told from all others: Data is the file's one table, and its rows
    // are keyed by rowid alone (no column stands for it).
    bool pagesOwnedAlone = false;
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

TableShape readShape(sqlite3* db, const QString& path)
{
    TableShape shape;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT sql, rootpage FROM sqlite_schema WHERE type = 'table' AND lower(name) = 'data'", -1, &raw,
        nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
        shape.createSql = detail::columnText(raw, 0);
        shape.rootPage = sqlite3_column_int64(raw, 1);
    }
    sqlite3_finalize(raw);
    if (isDamage(rc))
        throw beyondRepair(path);
    if (shape.createSql.isEmpty())
        throw AppError(dberr::TableNotFound, kEngineSource,
                       QStringLiteral("The database '%1' has no table 'Data'.").arg(path));

    rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('Data')", -1, &raw, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
            shape.columns << detail::columnText(raw, 0);
    sqlite3_finalize(raw);
    if (rc != SQLITE_DONE || shape.columns.isEmpty())
        throw beyondRepair(path);
    shape.pagesOwnedAlone = count(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'") == 1
                            && count(db, "SELECT count(*) FROM pragma_table_info('Data') WHERE pk > 0") == 0;
    return shape;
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
    const QByteArray plain = QStringLiteral("CREATE TABLE Data (%1)").arg(quotedList(shape.columns)).toUtf8();
    execWork(db, plain.constData(), QStringLiteral("rebuild the database"), path);
}

// Rows come in from both ends of the table, then from the pages read directly; written
// straight into table Data in that order they would leave its pages half full. They gather in
// a table of the connection's own (in memory, without types, so every value stays as read)
// and go into Data in rowid order once all are in.
void createSalvaged(sqlite3* db, const QStringList& columns, const QString& path)
{
    const QByteArray sql = QStringLiteral("CREATE TEMP TABLE Salvaged (%1)").arg(quotedList(columns)).toUtf8();
    execWork(db, sql.constData(), QStringLiteral("rebuild the database"), path);
}

// Returns the rows that table Data took; a damaged value the table refuses is lost.
qint64 keepInOrder(sqlite3* db, const QStringList& columns, const QString& path)
{
    const QString list = quotedList(columns);
    const QByteArray sql = QStringLiteral("INSERT OR IGNORE INTO main.Data (rowid, %1) SELECT rowid, %1 FROM "
                                          "temp.Salvaged ORDER BY rowid; DROP TABLE temp.Salvaged")
                               .arg(list)
                               .toUtf8();
    execWork(db, sql.constData(), QStringLiteral("rebuild the database"), path);
    return count(db, "SELECT count(*) FROM main.Data");
}

class Salvage {
public:
    Salvage(sqlite3* from, sqlite3* to, const QStringList& columns, ProgressPacer& pacer)
        : from_(from), to_(to), pacer_(pacer)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?%1").arg(i + 2);
        const QString names = quotedList(columns);
        const QString select =
            QStringLiteral("SELECT rowid, %1 FROM main.Data WHERE rowid >= ?1 AND rowid <= ?2 ORDER BY rowid")
                .arg(names);
        forward_ = Statement(from, select.toUtf8().constData(), kEngineSource);
        backward_ = Statement(from, (select + QStringLiteral(" DESC")).toUtf8().constData(), kEngineSource);
        const QString insert = QStringLiteral("INSERT INTO temp.Salvaged (rowid, %1) VALUES (?1, %2)")
                                   .arg(names, marks.join(QStringLiteral(", ")));
        insert_ = Statement(to, insert.toUtf8().constData(), kEngineSource);
        columnCount_ = int(columns.size());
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
        for (int i = 0; i < row.values.size(); ++i) {
            const QVariant& v = row.values[i];
            const int at = i + 2;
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

RepairReport repairDatabaseFile(const QString& path, const WorkProgress& progress)
{
    if (sealed::isSealedFile(path)) {
        // An encrypted file is checked as a whole: every part must authenticate and its image
        // pass the quick check; what is wrong is named, and the file is left as it is.
        if (!sealed::rememberedKey(path))
            throw sealed::passwordNeeded(path);
        (void)Database::open(path, Database::Access::ReadOnly);
        return {};
    }
    requireDatabaseFile(path);
    ProgressPacer pacer(progress);
    pacer.tick();
    RepairReport report;
    auto from = openForWork(path, true);
    if (checkWhole(from->db, pacer, path))
        return report;
    report.damaged = true;
    const TableShape shape = readShape(from->db, path);

    TempBeside temp(path);
    {
        auto to = openForWork(temp.path(), false);
        const QString action = QStringLiteral("rebuild the database");
        // The new file is flushed whole before it takes the name; no journal is needed meanwhile.
        execWork(to->db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA temp_store=MEMORY; BEGIN",
                 action, temp.path());
        createTable(to->db, shape, temp.path());
        createSalvaged(to->db, shape.columns, temp.path());
        execWork(from->db, "BEGIN", QStringLiteral("read the damaged database"), path);
        Salvage salvage(from->db, to->db, shape.columns, pacer);
        salvage.run();
        if (shape.pagesOwnedAlone)
            readLeafRows(
                path, int(shape.columns.size()), [&](const LeafRow& row) { salvage.keep(row); },
                [&] { pacer.tick(); });
        pacer.attach(to->db);
        report.rowsKept = keepInOrder(to->db, shape.columns, temp.path());
        pacer.detach(to->db);
        execWork(to->db, "COMMIT", action, temp.path());
    }
    if (const auto held = countTableRows(path, shape.rootPage))
        report.rowsBefore = std::max(*held, report.rowsKept);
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
