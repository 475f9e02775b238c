/*
 * Rebuilds the past of records from the table DataHistory, whose rows hold the values that a
 * change replaced. versions combines those rows with the record's present row into a list of
 * states, deletedRecords lists what is gone, and three lookups answer for a single version number.
 * The queries run on the database's own connection and pass their step results through readOn. It
 * treats damage as the end of the data and clears historyUsable, after which the methods return
 * empty or default answers.
 */
#include "platform/db/RecordHistory.h"

#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/HistoryStore.h"
#include "platform/db/SqliteUtil.h"

namespace kestrine {

using detail::Statement;

namespace {

const QString kSource = QStringLiteral("RecordHistory");

#define KESTRINE_HISTORY_FIELDS "UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments"

// Text other than the two known words reads as Changed, so an unexpected value gives no error.
ChangeKind kindFrom(const QString& text)
{
    if (text == QLatin1String("added"))
        return ChangeKind::Added;
    if (text == QLatin1String("deleted"))
        return ChangeKind::Deleted;
    return ChangeKind::Changed;
}

// first is the column where the seven fields begin, so a query may select columns of its own ahead
// of them. The order is that of KESTRINE_HISTORY_FIELDS, which makes i the bit number used in
// changedFields. A NULL column leaves its variant invalid.
StoredFields fieldsAt(sqlite3_stmt* s, int first)
{
    StoredFields f;
    for (int i = 0; i < int(f.size()); ++i)
        if (sqlite3_column_type(s, first + i) != SQLITE_NULL)
            f[size_t(i)] = detail::columnText(s, first + i);
    return f;
}

// Null and an empty text count as different; two Nulls count as equal.
bool sameValue(const QVariant& a, const QVariant& b)
{
    return a.isValid() == b.isValid() && (!a.isValid() || a.toString() == b.toString());
}

// If the first and the fourth value differ, the result is 1 + 8 = 9.
unsigned differences(const StoredFields& before, const StoredFields& after)
{
    unsigned bits = 0;
    for (size_t i = 0; i < before.size(); ++i)
        if (!sameValue(before[i], after[i]))
            bits |= 1u << i;
    return bits;
}

struct Row {
    qint64 version = 0;
    QDateTime at;
    ChangeKind kind = ChangeKind::Changed;
    StoredFields replaced;
};

}  // namespace

RecordHistory::RecordHistory(const Database& database) : conn_(database.conn_) { }
RecordHistory::~RecordHistory() = default;

bool RecordHistory::usable() const
{
    return conn_ && conn_->historyUsable;
}

// Reads that meet damage in the history tables: what could be read is shown, and the history
// counts as unusable from then on; any other failure is the engine's error.
namespace {
bool readOn(detail::Connection& conn, int rc, const QString& action)
{
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Extended result codes carry the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB)
    // masks to 11, which is SQLITE_CORRUPT.
    if ((rc & 0xff) == SQLITE_CORRUPT) {
        conn.historyUsable = false;
        return false;
    }
    throw detail::sqliteError(conn.db, rc, kSource, action, conn.path);
}
}  // namespace

std::vector<RecordVersion> RecordHistory::versions(const QString& recordId) const
{
    std::vector<RecordVersion> out;
    if (!usable() || recordId.isEmpty())
        return out;
    const QString action = QStringLiteral("read the record history");
    sqlite3* db = conn_->db;
    // One read transaction for the history and the record's row, so both tell of one moment.
    sqlite3_exec(db, "SAVEPOINT history_read", nullptr, nullptr, nullptr);
    std::vector<Row> rows;  // oldest first
    bool hasCurrent = false;
    StoredFields current;
    try {
        {
            Statement s(db,
                        "SELECT Version, At, Kind, " KESTRINE_HISTORY_FIELDS
                        " FROM DataHistory WHERE RecordId = ?1 ORDER BY Version",
                        kSource);
            detail::bindText(s.get(), 1, recordId);
            while (readOn(*conn_, sqlite3_step(s.get()), action))
                rows.push_back({sqlite3_column_int64(s.get(), 0),
                                detail::parseHistoryTime(detail::columnText(s.get(), 1)),
                                kindFrom(detail::columnText(s.get(), 2)), fieldsAt(s.get(), 3)});
        }
        Statement s(db,
                    "SELECT " KESTRINE_HISTORY_FIELDS
                    " FROM DataIdentity i JOIN Data d ON d.rowid = i.RowId WHERE i.RecordId = ?1",
                    kSource);
        detail::bindText(s.get(), 1, recordId);
        if (readOn(*conn_, sqlite3_step(s.get()), action)) {
            hasCurrent = true;
            current = fieldsAt(s.get(), 0);
        }
    } catch (...) {
        // The savepoint is released on failure as well; otherwise the connection would keep its
        // read transaction open. The statements are already destroyed here, since they belong to
        // the try block.
        sqlite3_exec(db, "RELEASE history_read", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_exec(db, "RELEASE history_read", nullptr, nullptr, nullptr);

    // The version change k made is the one change k+1 replaced; the newest change's is the row
    // in Data. A history that starts with a change, not an add, begins with a version made
    // before the history knew the record.
    std::vector<RecordVersion> chronological;
    if (!rows.empty() && rows.front().kind != ChangeKind::Added) {
        RecordVersion v;
        v.fields = rows.front().replaced;
        chronological.push_back(v);
    }
    // Example: versions 1 (added), 4 and 9 (changed), where 4 replaced A, 9 replaced B and Data
    // now holds C. Entry 1 gets A, entry 4 gets B, and entry 9 gets C and is marked current.
    for (size_t k = 0; k < rows.size(); ++k) {
        RecordVersion v;
        v.version = rows[k].version;
        v.at = rows[k].at;
        v.kind = rows[k].kind;
        // A deletion makes no values of its own, so its entry shows what the row held when it
        // went. If the last change is not a deletion and Data has no row, the fields stay Null.
        if (v.kind == ChangeKind::Deleted)
            v.fields = rows[k].replaced;
        else if (k + 1 < rows.size())
            v.fields = rows[k + 1].replaced;
        else if (hasCurrent) {
            v.fields = current;
            v.current = true;
        }
        chronological.push_back(v);
    }
    if (rows.empty() && hasCurrent) {
        RecordVersion v;
        v.fields = current;
        v.current = true;
        chronological.push_back(v);
    }
    // The comparison needs the oldest version first, so the list is reversed only afterwards. The
    // oldest is compared with seven Nulls, which marks its filled fields as changed.
    StoredFields before;
    for (RecordVersion& v : chronological) {
        v.changedFields = differences(before, v.fields);
        before = v.fields;
    }
    out.assign(chronological.rbegin(), chronological.rend());
    return out;
}

// A record counts as deleted when its newest history row is a deletion and no identity entry holds
// its id. One that was brought back is therefore left out, and one deleted twice appears once,
// with its latest deletion.
std::vector<DeletedRecord> RecordHistory::deletedRecords() const
{
    std::vector<DeletedRecord> out;
    if (!usable())
        return out;
    Statement s(conn_->db,
                "SELECT h.RecordId, h.Version, h.At, " KESTRINE_HISTORY_FIELDS
                " FROM DataHistory h WHERE h.Kind = 'deleted' "
                "AND h.Version = (SELECT max(Version) FROM DataHistory WHERE RecordId = h.RecordId) "
                "AND NOT EXISTS (SELECT 1 FROM DataIdentity WHERE RecordId = h.RecordId) "
                "ORDER BY h.Version DESC",
                kSource);
    while (readOn(*conn_, sqlite3_step(s.get()), QStringLiteral("read the deleted records"))) {
        DeletedRecord d;
        d.recordId = detail::columnText(s.get(), 0);
        d.version = sqlite3_column_int64(s.get(), 1);
        d.deletedAt = detail::parseHistoryTime(detail::columnText(s.get(), 2));
        d.fields = fieldsAt(s.get(), 3);
        out.push_back(std::move(d));
    }
    return out;
}

QString RecordHistory::recordIdOf(qint64 version) const
{
    if (!usable())
        return {};
    Statement s(conn_->db, "SELECT RecordId FROM DataHistory WHERE Version = ?1", kSource);
    sqlite3_bind_int64(s.get(), 1, version);
    return readOn(*conn_, sqlite3_step(s.get()), QStringLiteral("read the record history"))
               ? detail::columnText(s.get(), 0)
               : QString();
}

// A number the history does not hold reads as a change with nothing before it.
ChangeKind RecordHistory::kindOf(qint64 version) const
{
    if (!usable())
        return ChangeKind::Changed;
    Statement s(conn_->db, "SELECT Kind FROM DataHistory WHERE Version = ?1", kSource);
    sqlite3_bind_int64(s.get(), 1, version);
    return readOn(*conn_, sqlite3_step(s.get()), QStringLiteral("read the record history"))
               ? kindFrom(detail::columnText(s.get(), 0))
               : ChangeKind::Changed;
}

// An unknown version and an unusable history both give seven Nulls, which the caller cannot tell
// from a stored version with empty fields.
StoredFields RecordHistory::fieldsBefore(qint64 version) const
{
    if (!usable())
        return {};
    Statement s(conn_->db, "SELECT " KESTRINE_HISTORY_FIELDS " FROM DataHistory WHERE Version = ?1", kSource);
    sqlite3_bind_int64(s.get(), 1, version);
    return readOn(*conn_, sqlite3_step(s.get()), QStringLiteral("read the record history"))
               ? fieldsAt(s.get(), 0)
               : StoredFields {};
}

}  // namespace kestrine
