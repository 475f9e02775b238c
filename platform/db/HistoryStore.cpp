#include "platform/db/HistoryStore.h"

#include "platform/Sodium.h"
#include "platform/db/DbErrors.h"
#include "platform/db/SqliteUtil.h"

#include <QTimeZone>
#include <QFileInfo>
#include <QMutex>
#include <QHash>
#include <sodium.h>

namespace kestrine::detail {

namespace {

const QString kSource = QStringLiteral("Database");

// The seven fields, from our own constant names only.
#define KESTRINE_FIELDS "UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments"

constexpr const char* kCreateIdentity =
    "CREATE TABLE IF NOT EXISTS DataIdentity (RowId INTEGER PRIMARY KEY, RecordId TEXT NOT NULL, "
    "Created TEXT NOT NULL, Changed TEXT NOT NULL, PasswordChanged TEXT NOT NULL)";
constexpr const char* kCreateHistory =
    "CREATE TABLE IF NOT EXISTS DataHistory (Version INTEGER PRIMARY KEY, RecordId TEXT NOT NULL, "
    "At TEXT NOT NULL, Kind TEXT NOT NULL, RowId INTEGER, " KESTRINE_FIELDS ")";
constexpr const char* kCreateIdentityIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS DataIdentityRecordId ON DataIdentity (RecordId)";
constexpr const char* kCreateHistoryIndex =
    "CREATE INDEX IF NOT EXISTS DataHistoryRecord ON DataHistory (RecordId, Version)";

const char* const kIdentityColumns[] = {"RowId", "RecordId", "Created", "Changed", "PasswordChanged"};
const char* const kHistoryColumns[] = {"Version",  "RecordId",   "At",          "Kind",
                                       "RowId",    "UserName",   "WebSiteName", "LoginName",
                                       "Password", "WebSiteAdd", "TypeSite",    "Comments"};

// The statements of the write path, in Connection::historyStatements.
enum Slot {
    NewIdentity,
    AddedRow,
    ReplacedRow,
    EnsureIdentity,
    TouchIdentity,
    DropIdentity,
    FirstTime,
    SlotCount
};
static_assert(SlotCount <= std::tuple_size_v<decltype(Connection::historyStatements)>);

const char* slotSql(Slot slot)
{
    switch (slot) {
    case NewIdentity:
        return "INSERT INTO DataIdentity (RowId, RecordId, Created, Changed, PasswordChanged) "
               "VALUES (?1, ?2, ?3, ?4, ?4)";
    case AddedRow: return "INSERT INTO DataHistory (RecordId, At, Kind, RowId) VALUES (?2, ?3, 'added', ?1)";
    case ReplacedRow:
        // The stored values are copied inside the engine, so the history holds Data's very bytes.
        return "INSERT INTO DataHistory (RecordId, At, Kind, RowId, " KESTRINE_FIELDS ") "
               "SELECT i.RecordId, ?2, ?3, d.rowid, d.UserName, d.WebSiteName, d.LoginName, d.Password, "
               "d.WebSiteAdd, d.TypeSite, d.Comments FROM Data d JOIN DataIdentity i ON i.RowId = d.rowid "
               "WHERE d.rowid = ?1";
    case EnsureIdentity:
        return "INSERT OR IGNORE INTO DataIdentity (RowId, RecordId, Created, Changed, PasswordChanged) "
               "SELECT rowid, kestrine_new_id(), ?2, ?2, ?2 FROM Data WHERE rowid = ?1";
    case TouchIdentity:
        // The change's own time, as its history row (number ?2) has it.
        return "UPDATE DataIdentity SET Changed = (SELECT At FROM DataHistory WHERE Version = ?2), "
               "PasswordChanged = CASE WHEN (SELECT Password FROM Data WHERE rowid = ?1) IS NOT "
               "(SELECT Password FROM DataHistory WHERE Version = ?2) "
               "THEN (SELECT At FROM DataHistory WHERE Version = ?2) ELSE PasswordChanged END "
               "WHERE RowId = ?1";
    case DropIdentity: return "DELETE FROM DataIdentity WHERE RowId = ?1";
    case FirstTime: return "SELECT At FROM DataHistory WHERE RecordId = ?1 ORDER BY Version LIMIT 1";
    case SlotCount: break;
    }
    return nullptr;
}

sqlite3_stmt* statement(Connection& conn, Slot slot)
{
    auto& held = conn.historyStatements[size_t(slot)];
    if (!held)
        held = std::make_unique<Statement>(conn.db, slotSql(slot), kSource);
    return held->get();
}

void bindUtf8(sqlite3_stmt* s, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A history table found damaged in the middle of a write: the change goes on unrecorded, as
// it would had the damage been seen at open; any other failure fails the write.
bool stepped(Connection& conn, sqlite3_stmt* s, const QString& source, const QString& action)
{
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    if ((rc & 0xff) == SQLITE_CORRUPT && !sqlite3_get_autocommit(conn.db)) {
        conn.historyUsable = false;
        conn.historyLost = true;
        return false;
    }
    throw sqliteError(conn.db, rc, source, action, conn.path);
}

const QString kSaveAction = QStringLiteral("save the record");

// The file's header as the connection's own file handle reads it: the file change counter
// (offset 24) and the user version (offset 60), both four bytes, big-endian. SQLite adds one to
// the counter with every commit, whoever makes it; -1 when the header cannot be read.
struct HeaderMarks {
    qint64 counter = -1;
    quint32 userVersion = 0;
};

HeaderMarks headerMarks(sqlite3* db)
{
    HeaderMarks marks;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return marks;
    unsigned char b[64];
    if (file->pMethods->xRead(file, b, sizeof b, 0) != SQLITE_OK)
        return marks;
    auto be32 = [&](int at) {
        return quint32(b[at]) << 24 | quint32(b[at + 1]) << 16 | quint32(b[at + 2]) << 8 | quint32(b[at + 3]);
    };
    marks.counter = be32(24);
    marks.userVersion = be32(60);
    return marks;
}

// Proving at open that every row has its entry walks both tables, which costs a quarter of the
// open again. So a commit of ours that leaves them in step, made on a file that was in step
// before it, writes into the header's user version the change counter that this commit gives
// the file. At the next open, a user version equal to the counter says that nobody wrote the
// file since; any other program's write moves the counter on and the open walks the tables.
void markConsistent(Connection& conn)
{
    const HeaderMarks marks = headerMarks(conn.db);
    if (marks.counter < 0 || conn.historyConsistentAt != marks.counter)
        return;  // unknown, or already marked in this transaction (then it is counter + 1)
    const qint64 next = (marks.counter + 1) & 0xffffffff;
    const QByteArray sql = "PRAGMA user_version = " + QByteArray::number(qint32(quint32(next)));
    if (sqlite3_exec(conn.db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        conn.historyConsistentAt = next;
}

void newIdFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QByteArray id = newRecordId().toLatin1();
    sqlite3_result_text(ctx, id.constData(), int(id.size()), SQLITE_TRANSIENT);
}

void exec(Connection& conn, const char* sql, const QString& action)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(conn.db, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        throw sqliteError(conn.db, rc, kSource, action, conn.path);
}

bool tableHas(sqlite3* db, const char* table, const char* const* columns, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const int rc = sqlite3_table_column_metadata(db, "main", table, columns[i], nullptr, nullptr, nullptr,
                                                     nullptr, nullptr);
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

bool tableExists(sqlite3* db, const char* table)
{
    return sqlite3_table_column_metadata(db, "main", table, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
           == SQLITE_OK;
}

// The verdict of the quick check of one table and its indexes; false also when the check
// itself fails on the damage.
bool tablePasses(sqlite3* db, const char* table)
{
    const QByteArray sql = QByteArray("PRAGMA quick_check(") + table + ")";
    sqlite3_stmt* raw = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &raw, nullptr) == SQLITE_OK
        && sqlite3_step(raw) == SQLITE_ROW) {
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        ok = verdict && qstrcmp(verdict, "ok") == 0;
    }
    sqlite3_finalize(raw);
    return ok;
}

bool indexExists(sqlite3* db, const char* name)
{
    sqlite3_stmt* raw = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?1", -1, &raw,
                           nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(raw, 1, name, -1, SQLITE_STATIC);
        found = sqlite3_step(raw) == SQLITE_ROW;
    }
    sqlite3_finalize(raw);
    return found;
}

// Whether every row of Data has an entry and every entry a row: both tables walked once side
// by side in rowid order, which costs far less than looking each row up.
bool entriesMatchRows(Connection& conn, qint64& counter)
{
    const QString action = QStringLiteral("open the database");
    Statement rows(conn.db, "SELECT rowid FROM Data ORDER BY rowid", kSource);
    Statement entries(conn.db, "SELECT RowId FROM DataIdentity ORDER BY RowId", kSource);
    exec(conn, "BEGIN", action);
    bool match = true;
    int rc = SQLITE_ROW;
    for (;;) {
        const int a = sqlite3_step(rows.get());
        const int b = sqlite3_step(entries.get());
        if (a == SQLITE_DONE && b == SQLITE_DONE)
            break;
        if (a != SQLITE_ROW || b != SQLITE_ROW) {
            rc = a != SQLITE_ROW && a != SQLITE_DONE ? a : b;
            match = false;
            break;
        }
        if (sqlite3_column_int64(rows.get(), 0) != sqlite3_column_int64(entries.get(), 0)) {
            match = false;
            break;
        }
    }
    // The counter of what was read, while the read transaction still holds the file.
    counter = headerMarks(conn.db).counter;
    sqlite3_reset(rows.get());
    sqlite3_reset(entries.get());
    exec(conn, "COMMIT", action);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw sqliteError(conn.db, rc, kSource, action, conn.path);
    return match;
}

void mend(Connection& conn, bool uniqueIndexMissing)
{
    const QString action = QStringLiteral("prepare the record history");
    exec(conn, kCreateIdentity, action);
    exec(conn, kCreateHistory, action);
    exec(conn, "DELETE FROM DataIdentity WHERE NOT EXISTS (SELECT 1 FROM Data WHERE Data.rowid = DataIdentity.RowId)",
         action);
    // Without its unique index an id can have been given twice (a copy made by another tool):
    // the oldest entry keeps it.
    if (uniqueIndexMissing)
        exec(conn,
             "UPDATE DataIdentity SET RecordId = kestrine_new_id() WHERE RowId IN (SELECT RowId FROM "
             "(SELECT RowId, row_number() OVER (PARTITION BY RecordId ORDER BY RowId) AS n FROM "
             "DataIdentity) WHERE n > 1)",
             action);
    exec(conn, kCreateIdentityIndex, action);
    exec(conn, kCreateHistoryIndex, action);
    Statement assign(conn.db,
                     "INSERT INTO DataIdentity (RowId, RecordId, Created, Changed, PasswordChanged) "
                     "SELECT rowid, kestrine_new_id(), ?1, ?1, ?1 FROM Data WHERE NOT EXISTS "
                     "(SELECT 1 FROM DataIdentity WHERE DataIdentity.RowId = Data.rowid)",
                     kSource);
    bindUtf8(assign.get(), 1, historyTimeNow());
    const int rc = sqlite3_step(assign.get());
    if (rc != SQLITE_DONE)
        throw sqliteError(conn.db, rc, kSource, action, conn.path);
}

qint64 insertedVersion(Connection& conn)
{
    return sqlite3_changes(conn.db) > 0 ? sqlite3_last_insert_rowid(conn.db) : 0;
}

// The version a change replaces, as a row of kind `kind`; the row is given its identity first
// when it has none (a row another program added while the file was open).
qint64 replacedRow(Connection& conn, qint64 rowid, const char* kind, const QString& at, const QString& source,
                   const QString& action)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3_stmt* s = statement(conn, ReplacedRow);
        ResetGuard reset(s);
        sqlite3_bind_int64(s, 1, rowid);
        bindUtf8(s, 2, at);
        sqlite3_bind_text(s, 3, kind, -1, SQLITE_STATIC);
        if (!stepped(conn, s, source, action))
            return 0;
        if (const qint64 version = insertedVersion(conn))
            return version;
        if (attempt == 0) {
            sqlite3_stmt* e = statement(conn, EnsureIdentity);
            ResetGuard resetEnsure(e);
            sqlite3_bind_int64(e, 1, rowid);
            bindUtf8(e, 2, at);
            if (!stepped(conn, e, source, action) || sqlite3_changes(conn.db) == 0)
                return 0;  // the row is gone: the write itself says so
        }
    }
    return 0;
}

}  // namespace

QString historyTime(const QDateTime& when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString historyTimeNow()
{
    return historyTime(QDateTime::currentDateTimeUtc());
}

// Read by hand: the history window reads a time for every version, and the general parser
// costs tens of microseconds a time.
QDateTime parseHistoryTime(const QString& text)
{
    // yyyy-MM-ddTHH:mm:ss.zzzZ
    static constexpr char shape[] = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (text.size() != qsizetype(sizeof shape - 1))
        return {};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (shape[i] == 'd' ? !(c >= u'0' && c <= u'9') : c != QLatin1Char(shape[i]))
            return {};
    }
    auto number = [&](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i)
            n = n * 10 + (text.at(i).unicode() - u'0');
        return n;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

QString newRecordId()
{
    if (!sodiumReady())
        throw AppError(
            dberr::EngineFailure, kSource,
            QStringLiteral("Could not make a record id; the random number source failed to start."));
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    b[6] = (b[6] & 0x0f) | 0x40;  // version 4
    b[8] = (b[8] & 0x3f) | 0x80;  // the RFC 4122 variant
    static const char hex[] = "0123456789abcdef";
    QString id;
    id.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += QLatin1Char('-');
        id += QLatin1Char(hex[b[i] >> 4]);
        id += QLatin1Char(hex[b[i] & 0x0f]);
    }
    return id;
}

HistoryFound findHistoryTables(sqlite3* db)
{
    HistoryFound found;
    const HeaderMarks marks = headerMarks(db);
    found.changeCounter = marks.counter;
    found.inStep = marks.counter >= 0 && quint32(marks.counter) == marks.userVersion;
    found.identity = tableExists(db, "DataIdentity");
    found.history = tableExists(db, "DataHistory");
    // A table of that name laid out otherwise cannot take our rows: treated as damaged.
    if ((found.identity && !tableHas(db, "DataIdentity", kIdentityColumns, std::size(kIdentityColumns)))
        || (found.history && !tableHas(db, "DataHistory", kHistoryColumns, std::size(kHistoryColumns))))
        found.damaged = true;
    return found;
}

bool damageOnlyInHistory(sqlite3* db, HistoryFound& found)
{
    if (!found.identity && !found.history)
        return false;
    if (!tablePasses(db, "Data"))
        return false;
    const bool damaged = (found.identity && !tablePasses(db, "DataIdentity"))
                         || (found.history && !tablePasses(db, "DataHistory"));
    found.damaged = found.damaged || damaged;
    return damaged;
}

namespace {
QMutex& verdictMutex()
{
    static QMutex mutex;
    return mutex;
}
QHash<QString, HistoryVerdict>& verdicts()
{
    static QHash<QString, HistoryVerdict> byFile;
    return byFile;
}
}  // namespace

void rememberHistoryVerdict(const QString& path, const HistoryVerdict& verdict)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&verdictMutex());
    if (verdict.damaged || verdict.lost)
        verdicts().insert(key, verdict);
    else
        verdicts().remove(key);
}

HistoryVerdict rememberedHistoryVerdict(const QString& path)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&verdictMutex());
    return verdicts().value(key);
}

void prepareHistory(Connection& conn, const HistoryFound& found)
{
    conn.historyUsable = false;
    conn.historyLost = false;
    sqlite3_create_function_v2(conn.db, "kestrine_new_id", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                               newIdFunction, nullptr, nullptr, nullptr);
    if (found.damaged) {
        conn.historyLost = true;
        return;
    }
    // Neither table: a file from before the history, set up silently. One of them alone: what
    // the other held is gone, which the user is told.
    conn.historyLost = found.identity != found.history;
    try {
        bool uniqueIndexMissing = false;
        bool write = !found.identity || !found.history;
        if (!write) {
            uniqueIndexMissing = !indexExists(conn.db, "DataIdentityRecordId");
            write = uniqueIndexMissing || !indexExists(conn.db, "DataHistoryRecord");
        }
        if (!write && !found.inStep) {
            qint64 counter = -1;
            write = !entriesMatchRows(conn, counter);
            if (!write)
                conn.historyConsistentAt = counter;
        } else if (!write) {
            conn.historyConsistentAt = found.changeCounter;
        }
        if (write)
            writeTransaction(conn, kSource, QStringLiteral("prepare the record history"), [&] {
                mend(conn, uniqueIndexMissing);
                conn.historyConsistentAt = headerMarks(conn.db).counter;
                markConsistent(conn);
            });
        conn.historyUsable = true;
    } catch (const AppError& e) {
        if (e.number == dberr::Corrupt) {
            conn.historyLost = true;
            return;
        }
        // Not writable just now (read-only, locked, full): the records open all the same; tables
        // already there still record what changes.
        conn.historyUsable = found.identity && found.history;
    }
}

namespace {

// The identity of a row that joins Data and the history row that says it was added, with no
// version replaced. 0 when the history could not take them (the record is written all the same).
qint64 identityAndAddedRow(Connection& conn, qint64 rowid, const QString& recordId, const QString& created,
                           const QString& at, const QString& source, const QString& action)
{
    {
        sqlite3_stmt* s = statement(conn, NewIdentity);
        ResetGuard reset(s);
        sqlite3_bind_int64(s, 1, rowid);
        bindUtf8(s, 2, recordId);
        bindUtf8(s, 3, created);
        bindUtf8(s, 4, at);
        if (!stepped(conn, s, source, action))
            return 0;
    }
    sqlite3_stmt* s = statement(conn, AddedRow);
    ResetGuard reset(s);
    sqlite3_bind_int64(s, 1, rowid);
    bindUtf8(s, 2, recordId);
    bindUtf8(s, 3, at);
    if (!stepped(conn, s, source, action))
        return 0;
    const qint64 version = insertedVersion(conn);
    markConsistent(conn);
    return version;
}

}  // namespace

qint64 historyRecordAdded(Connection& conn, qint64 rowid, const QString& source)
{
    if (!conn.historyUsable || conn.readOnly)
        return 0;
    const QString at = historyTimeNow();
    return identityAndAddedRow(conn, rowid, newRecordId(), at, at, source, kSaveAction);
}

qint64 historyRecordRestored(Connection& conn, qint64 rowid, const QString& recordId, const QString& source)
{
    if (!conn.historyUsable || conn.readOnly)
        return 0;
    const QString action = QStringLiteral("restore the record");
    const QString at = historyTimeNow();
    QString created = at;
    {
        sqlite3_stmt* s = statement(conn, FirstTime);
        ResetGuard reset(s);
        bindUtf8(s, 1, recordId);
        if (!stepped(conn, s, source, action))
            return 0;
        if (sqlite3_data_count(s) > 0)
            created = columnText(s, 0);
    }
    return identityAndAddedRow(conn, rowid, recordId, created, at, source, action);
}

qint64 historyRecordChanging(Connection& conn, qint64 rowid, const QString& source)
{
    if (!conn.historyUsable || conn.readOnly)
        return 0;
    return replacedRow(conn, rowid, "changed", historyTimeNow(), source, kSaveAction);
}

void historyRecordChanged(Connection& conn, qint64 rowid, qint64 version, const QString& source)
{
    if (!conn.historyUsable || conn.readOnly || version == 0)
        return;
    sqlite3_stmt* s = statement(conn, TouchIdentity);
    ResetGuard reset(s);
    sqlite3_bind_int64(s, 1, rowid);
    sqlite3_bind_int64(s, 2, version);
    if (stepped(conn, s, source, kSaveAction))
        markConsistent(conn);
}

qint64 historyRecordDeleting(Connection& conn, qint64 rowid, const QString& source)
{
    if (!conn.historyUsable || conn.readOnly)
        return 0;
    const QString action = QStringLiteral("delete the record");
    const qint64 version = replacedRow(conn, rowid, "deleted", historyTimeNow(), source, action);
    if (version == 0 || !conn.historyUsable)
        return version;
    sqlite3_stmt* s = statement(conn, DropIdentity);
    ResetGuard reset(s);
    sqlite3_bind_int64(s, 1, rowid);
    if (stepped(conn, s, source, action))
        markConsistent(conn);
    return version;
}

}  // namespace kestrine::detail
