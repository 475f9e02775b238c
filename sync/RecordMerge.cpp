/*
 * Merges the records and history of another copy of the database into ours, or works out what such
 * a merge would do. readSide() loads each file into a Side in memory, the Planner compares the two
 * and produces an ordered list of operations with a report, and applyOps() writes that list to our
 * connection. A preview stops after the planning; the other file is only read in both cases.
 * Records are matched by their id, or by equal stored fields where the other side has none. Of two
 * versions the one changed later wins, and a deletion wins only over a version that the deleting
 * side had seen.
 */
#include "sync/RecordMerge.h"

#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteUtil.h"
#include "sync/SealedCopy.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUuid>
#include <array>
#include <future>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>

namespace kestrine {

int MergeReport::count(Kind kind) const
{
    int n = 0;
    for (const Item& item : items)
        n += item.kind == kind ? 1 : 0;
    return n;
}

namespace {

const QString kSource = QStringLiteral("Merge");
// The seven columns from UserName to Comments. The SELECT, INSERT and UPDATE statements below name
// them in this same order, which a Fields relies on, and kSiteField is the place of WebSiteName in
// it.
constexpr int kFields = 7;
constexpr int kSiteField = 1;

// A record's seven stored values exactly as SQLite holds them: each one's type, and their bytes
// one after the other (Null has none), so a record costs one allocation and compares at once.
struct Fields {
    // Integers and floats are kept here as decimal text, text and blobs as their raw bytes.
    QByteArray bytes;
    // Field i takes the bytes from starts[i] up to starts[i + 1]; the extra entry closes the last
    // field. If the first three values are "Ann", Null and "bob", the array begins 0, 3, 3, 6.
    std::array<int, kFields + 1> starts {};
    // Keeps apart values whose bytes are equal: Null and empty text both have none, and the
    // integer 5 and the text "5" share theirs.
    std::array<signed char, kFields> types {SQLITE_NULL, SQLITE_NULL, SQLITE_NULL, SQLITE_NULL,
                                            SQLITE_NULL, SQLITE_NULL, SQLITE_NULL};
    bool operator==(const Fields& o) const
    {
        return types == o.types && starts == o.starts && bytes == o.bytes;
    }
    QByteArray field(int i) const
    {
        return bytes.mid(starts[size_t(i)], starts[size_t(i) + 1] - starts[size_t(i)]);
    }
};

// Packs the fields into one byte string for use in a hash set. Types and starts come first and
// have a fixed size, so "ab" followed by "c" cannot give the same key as "a" followed by "bc". The
// numbers are in the machine's own byte order, so a key is good within the running program and not
// for storing.
QByteArray fieldsKey(const Fields& f)
{
    QByteArray key(reinterpret_cast<const char*>(f.types.data()), kFields);
    key.append(reinterpret_cast<const char*>(f.starts.data()), int(sizeof f.starts));
    key += f.bytes;
    return key;
}

QString siteOf(const Fields& f)
{
    return f.types[kSiteField] == SQLITE_NULL ? QString() : QString::fromUtf8(f.field(kSiteField));
}

struct Record {
    qint64 rowId = 0;
    // The times are compared as bytes, which gives the order in time as long as they are written
    // in the form now() uses.
    QByteArray recordId, created, changed, passwordChanged;
    Fields fields;
};

struct HistoryRow {
    QByteArray recordId, at, kind;
    // Empty where the stored RowId is Null.
    std::optional<qint64> rowId;
    Fields fields;
};

// One side's history, by record: every row's kind and fields (to know what it has seen) and
// its newest row.
struct RecordHistoryIndex {
    int newest = -1;  // index into the side's rows
    // Indexes rather than pointers, because the vector they refer to still grows while the history
    // is read.
    std::vector<int> rows;  // in version order
};

// One file as read into memory. A row of Data ends up either in `records` or in `anonymous`, and
// byId gives a record's index in `records`.
struct Side {
    std::vector<Record> records;  // with an identity
    std::vector<Fields> anonymous;  // rows of Data without one (an older file)
    QHash<QByteArray, int> byId;
    std::vector<HistoryRow> history;
    QHash<QByteArray, RecordHistoryIndex> historyOf;
};

// Whether the side's history of the record holds a row of this kind and these fields (any
// kind but "added" when `kind` is null: a version the record had).
bool holds(const Side& side, const RecordHistoryIndex* index, const QByteArray* kind, const Fields& fields)
{
    if (!index)
        return false;
    for (int i : index->rows) {
        const HistoryRow& h = side.history[size_t(i)];
        // An "added" row is written by the planner with empty fields, so it says nothing about a
        // version the record had and is passed over when any version is asked for.
        if ((kind ? h.kind == *kind : h.kind != "added") && h.fields == fields)
            return true;
    }
    return false;
}

// Takes the file's name from the connection that failed, so the error names our file or the other
// one, whichever it was.
[[noreturn]] void fail(sqlite3* db, int rc, const QString& action)
{
    throw detail::sqliteError(db, rc, kSource, action, QString::fromUtf8(sqlite3_db_filename(db, "main")));
}

class Stmt {
public:
    // When preparing fails the constructor throws and the destructor does not run; SQLite leaves
    // no statement behind in that case, so nothing leaks.
    Stmt(sqlite3* db, const char* sql) : db_(db)
    {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
        if (rc != SQLITE_OK)
            fail(db, rc, QStringLiteral("merge the copy"));
    }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    sqlite3_stmt* get() const { return s_; }
    // True while there is a row to read, false at the end; any other result is thrown as an error.
    bool step()
    {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail(db_, rc, QStringLiteral("merge the copy"));
        return false;
    }
    // For statements used over and over without reading rows. Clearing the bindings means that a
    // parameter not bound the next time is Null, not the value of the row before.
    void run()
    {
        step();
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    void text(int i, const QByteArray& t)
    {
        // SQLite is told to make its own copy, because callers pass temporaries such as newId()
        // that are gone before the statement runs.
        sqlite3_bind_text(s_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    // The way back from columnFields(): each value is bound with the type it was read with,
    // numbers being parsed from their decimal text, so a Null stays Null and a blob does not
    // become text.
    void fields(int first, const Fields& f)
    {
        for (int i = 0; i < kFields; ++i) {
            const int index = first + i;
            const QByteArray v = f.field(i);
            switch (f.types[size_t(i)]) {
            case SQLITE_NULL: sqlite3_bind_null(s_, index); break;
            case SQLITE_INTEGER: sqlite3_bind_int64(s_, index, v.toLongLong()); break;
            case SQLITE_FLOAT: sqlite3_bind_double(s_, index, v.toDouble()); break;
            case SQLITE_BLOB:
                sqlite3_bind_blob(s_, index, v.constData(), int(v.size()), SQLITE_TRANSIENT);
                break;
            default: text(index, v); break;
            }
        }
    }
    // Null and empty text both come back as empty bytes. Where the difference matters the caller
    // looks at the column's type first, as readSide() does for RecordId and RowId.
    QByteArray columnBytes(int c) const
    {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, c));
        const int n = sqlite3_column_bytes(s_, c);
        return p ? QByteArray(p, n) : QByteArray("");
    }
    Fields columnFields(int first) const
    {
        Fields f;
        int size = 0;
        for (int i = 0; i < kFields; ++i)
            size += sqlite3_column_bytes(s_, first + i);
        f.bytes.reserve(size);
        for (int i = 0; i < kFields; ++i) {
            const int c = first + i;
            const int type = sqlite3_column_type(s_, c);
            f.types[size_t(i)] = static_cast<signed char>(type);
            f.starts[size_t(i)] = int(f.bytes.size());
            switch (type) {
            case SQLITE_NULL: break;
            case SQLITE_INTEGER: f.bytes += QByteArray::number(sqlite3_column_int64(s_, c)); break;
            // Seventeen significant digits are enough to get the same double back when fields()
            // parses the text.
            case SQLITE_FLOAT: f.bytes += QByteArray::number(sqlite3_column_double(s_, c), 'g', 17); break;
            default: {
                const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, c));
                f.bytes.append(p, sqlite3_column_bytes(s_, c));
                break;
            }
            }
        }
        // Closes the last field; without it field() could not tell where Comments ends.
        f.starts[kFields] = int(f.bytes.size());
        return f;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

// With no column named, the call answers just whether the table exists, without reading any row.
bool hasTable(sqlite3* db, const char* name)
{
    return sqlite3_table_column_metadata(db, "main", name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
           == SQLITE_OK;
}

void exec(sqlite3* db, const char* sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(db, rc, QStringLiteral("merge the copy"));
}

// UTC with milliseconds in a fixed layout, so that comparing two of these as bytes compares the
// times. planRecord() decides by this which version is the later one.
QByteArray now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1();
}

// Lower case and without braces, so that one id has one spelling; ids are compared byte by byte.
QByteArray newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toLatin1();
}

// The identity and history tables as the file format writes them, and an identity for every
// row of Data that has none (all three times the time of this open); entries of rows that are
// gone are removed and a second entry with a taken id gets a new one.
void ensureIdentity(sqlite3* db)
{
    exec(db, "CREATE TABLE IF NOT EXISTS DataIdentity (RowId INTEGER PRIMARY KEY, RecordId TEXT NOT NULL, "
             "Created TEXT NOT NULL, Changed TEXT NOT NULL, PasswordChanged TEXT NOT NULL)");
    // Ties a record id to a single row: inserting a second entry with the same id fails, and the
    // merge with it.
    exec(db, "CREATE UNIQUE INDEX IF NOT EXISTS DataIdentityRecordId ON DataIdentity (RecordId)");
    // Version is left out when rows are inserted, so SQLite numbers them upwards, and reading them
    // by Version gives back the order in which they were written.
    exec(db,
         "CREATE TABLE IF NOT EXISTS DataHistory (Version INTEGER PRIMARY KEY, RecordId TEXT NOT NULL, "
         "At TEXT NOT NULL, Kind TEXT NOT NULL, RowId INTEGER, UserName, WebSiteName, LoginName, Password, "
         "WebSiteAdd, TypeSite, Comments)");
    exec(db, "CREATE INDEX IF NOT EXISTS DataHistoryRecord ON DataHistory (RecordId, Version)");
    // An entry left behind would otherwise pass its identity on to whichever row took that rowid
    // later.
    exec(db, "DELETE FROM DataIdentity WHERE RowId NOT IN (SELECT rowid FROM Data)");
    std::vector<qint64> missing;
    {
        // The rowids are collected first and the statement is finished at the end of this block,
        // so the inserts below do not change a table that is still being scanned.
        Stmt s(db, "SELECT rowid FROM Data WHERE rowid NOT IN (SELECT RowId FROM DataIdentity)");
        while (s.step())
            missing.push_back(sqlite3_column_int64(s.get(), 0));
    }
    if (missing.empty())
        return;
    // Taken once, so all the rows given an identity in this call carry the same time.
    const QByteArray at = now();
    Stmt insert(db, "INSERT INTO DataIdentity (RowId, RecordId, Created, Changed, PasswordChanged) "
                    "VALUES (?, ?, ?, ?, ?)");
    for (qint64 rowId : missing) {
        sqlite3_bind_int64(insert.get(), 1, rowId);
        insert.text(2, newId());
        insert.text(3, at);
        insert.text(4, at);
        insert.text(5, at);
        insert.run();
    }
}

Side readSide(sqlite3* db)
{
    Side side;
    {
        // The count serves only to reserve space before the rows are read.
        Stmt count(db, "SELECT count(*) FROM Data");
        if (count.step()) {
            const qsizetype n = qsizetype(sqlite3_column_int64(count.get(), 0));
            side.records.reserve(size_t(n));
            side.byId.reserve(n);
            side.historyOf.reserve(n);
        }
    }
    const bool identity = hasTable(db, "DataIdentity");
    if (identity) {
        // The outer join keeps rows of Data that have no identity; their RecordId comes out Null.
        // Columns 0 to 3 are the identity, 4 is the rowid and the fields start at 5.
        Stmt s(db, "SELECT i.RecordId, i.Created, i.Changed, i.PasswordChanged, d.rowid, d.UserName, "
                   "d.WebSiteName, d.LoginName, d.Password, d.WebSiteAdd, d.TypeSite, d.Comments "
                   "FROM Data d LEFT JOIN DataIdentity i ON i.RowId = d.rowid");
        while (s.step()) {
            if (sqlite3_column_type(s.get(), 0) == SQLITE_NULL) {
                side.anonymous.push_back(s.columnFields(5));
                continue;
            }
            Record r;
            r.recordId = s.columnBytes(0);
            r.created = s.columnBytes(1);
            r.changed = s.columnBytes(2);
            r.passwordChanged = s.columnBytes(3);
            r.rowId = sqlite3_column_int64(s.get(), 4);
            r.fields = s.columnFields(5);
            // Should an id turn up twice, the first row keeps it and the later one is matched by
            // its fields alone, so byId stays unambiguous.
            if (!side.byId.contains(r.recordId)) {
                side.byId.insert(r.recordId, int(side.records.size()));
                side.records.push_back(std::move(r));
            } else
                side.anonymous.push_back(r.fields);
        }
    } else {
        Stmt s(db,
               "SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments FROM Data");
        while (s.step())
            side.anonymous.push_back(s.columnFields(0));
    }
    if (hasTable(db, "DataHistory")) {
        // The order by Version is what makes the last row read for a record its newest one.
        Stmt s(db,
               "SELECT RecordId, At, Kind, RowId, UserName, WebSiteName, LoginName, Password, WebSiteAdd, "
               "TypeSite, Comments FROM DataHistory ORDER BY Version");
        while (s.step()) {
            HistoryRow h;
            h.recordId = s.columnBytes(0);
            h.at = s.columnBytes(1);
            h.kind = s.columnBytes(2);
            if (sqlite3_column_type(s.get(), 3) != SQLITE_NULL)
                h.rowId = sqlite3_column_int64(s.get(), 3);
            h.fields = s.columnFields(4);
            RecordHistoryIndex& index = side.historyOf[h.recordId];
            // The row is pushed below, so the present size is the index it will get.
            index.newest = int(side.history.size());
            index.rows.push_back(index.newest);
            side.history.push_back(std::move(h));
        }
    }
    return side;
}

// What the merge writes into ours, in order.
struct Op {
    // The type says which half is filled: `row` for History, `record` for the others. For Replace
    // and Delete the record's rowId is the row in our file.
    enum class Type { History, Add, Replace, Delete } type;
    HistoryRow row;  // History: the row; Add/Replace: the record's id and times in `record`
    Record record;
};

// Works in memory and writes nothing, which is why a preview and a real merge can share it. It
// keeps references to both sides, so they must outlive it. The order of `ops` matters, as
// applyOps() carries them out one after the other.
class Planner {
public:
    Planner(Side& ours, Side& theirs) : ours_(ours), theirs_(theirs) { }

    void plan()
    {
        // Every record the other side knows, each once: its records, then those only its
        // history knows (deleted there).
        for (const Record& r : theirs_.records)
            planRecord(r.recordId);
        // Ids already planned as records are left out here. An id of ours that the other side
        // knows neither as a record nor in its history is not planned at all, so that record stays
        // as it is.
        for (auto it = theirs_.historyOf.cbegin(); it != theirs_.historyOf.cend(); ++it)
            if (!theirs_.byId.contains(it.key()))
                planRecord(it.key());

        // Records of the other side that carry no id are the same record as any of ours with
        // equal stored fields; only the rest are new.
        if (theirs_.anonymous.empty())
            return;
        QSet<QByteArray> allOurs;
        for (const Record& r : ours_.records)
            allOurs.insert(fieldsKey(r.fields));
        // In a preview our rows may still lack an identity, because none is given out then, and
        // they have to count as ours too.
        for (const Fields& f : ours_.anonymous)
            allOurs.insert(fieldsKey(f));
        for (const Fields& f : theirs_.anonymous) {
            const QByteArray key = fieldsKey(f);
            if (allOurs.contains(key))
                continue;
            // From here on these fields count as present, so two equal rows without an id in the
            // other file are added once.
            allOurs.insert(key);
            // rowId stays 0, which makes applyOps() leave the choice of the row to SQLite.
            Record r;
            r.recordId = newId();
            r.created = r.changed = r.passwordChanged = now_;
            r.fields = f;
            add(r, /*withAddedRow=*/true);
        }
    }

    std::vector<Op> ops;
    MergeReport report;

private:
    // Null when there is no history for the id. The pointer stays good during planning because the
    // planner does not alter the hash.
    const RecordHistoryIndex* ourHistory(const QByteArray& id) const
    {
        const auto it = ours_.historyOf.constFind(id);
        return it == ours_.historyOf.cend() ? nullptr : &it.value();
    }
    const RecordHistoryIndex* theirHistory(const QByteArray& id) const
    {
        const auto it = theirs_.historyOf.constFind(id);
        return it == theirs_.historyOf.cend() ? nullptr : &it.value();
    }

    void history(const QByteArray& id, const char* kind, const Fields& fields, const QByteArray& at,
                 std::optional<qint64> rowId)
    {
        Op op {Op::Type::History, {id, at, kind, rowId, fields}, {}};
        // Kind and fields are remembered here so that the later checks for the same record see the
        // rows planned so far, and not just those already stored.
        lastKind_ = kind;
        lastFields_ = fields;
        ops.push_back(std::move(op));
    }

    // planRecord() passes false for `withAddedRow`, since its closing check writes the "added" row
    // where the history needs one. Rows without an id do not go through planRecord() and ask for
    // it here.
    void add(const Record& r, bool withAddedRow)
    {
        ops.push_back({Op::Type::Add, {}, r});
        report.items.push_back({MergeReport::Kind::Added, QString::fromLatin1(r.recordId), siteOf(r.fields)});
        if (withAddedRow)
            history(r.recordId, "added", Fields {}, r.changed, std::nullopt);
    }

    // The fields of our records the other side has no id for, read once when first needed.
    const QSet<QByteArray>& oursOnly()
    {
        if (!oursOnly_) {
            oursOnly_.emplace();
            for (const Record& r : ours_.records)
                if (!theirs_.byId.contains(r.recordId))
                    oursOnly_->insert(fieldsKey(r.fields));
        }
        return *oursOnly_;
    }

    // Plans one id in three steps: the other side's history rows that ours lacks are joined, the
    // record's own fate is decided from who has it, and a last row is written where the history
    // would not agree with the outcome.
    void planRecord(const QByteArray& id)
    {
        const int ourIndex = ours_.byId.value(id, -1);
        const int theirIndex = theirs_.byId.value(id, -1);
        const Record* mine = ourIndex < 0 ? nullptr : &ours_.records[size_t(ourIndex)];
        const Record* other = theirIndex < 0 ? nullptr : &theirs_.records[size_t(theirIndex)];
        const RecordHistoryIndex* myHistory = ourHistory(id);
        const RecordHistoryIndex* otherHistory = theirHistory(id);

        // The newest history row of ours for the record, as it will be after the other side's
        // rows join: kind and fields.
        lastKind_.clear();
        if (myHistory && myHistory->newest >= 0) {
            lastKind_ = ours_.history[myHistory->newest].kind;
            lastFields_ = ours_.history[myHistory->newest].fields;
        }
        if (otherHistory)
            for (int index : otherHistory->rows) {
                const HistoryRow& h = theirs_.history[index];
                // Rows are the same if kind and fields agree; the time is not compared. This is
                // what keeps a second merge of the same copy from adding its history again.
                if (holds(ours_, myHistory, &h.kind, h.fields))
                    continue;
                // The joined rows keep the time and rowid they had in the other file.
                history(h.recordId, h.kind.constData(), h.fields, h.at, h.rowId);
            }

        bool present = mine != nullptr;
        if (mine && other) {
            if (!(mine->fields == other->fields)) {
                // The later change wins. On equal times ours stays, because the comparison is
                // strict.
                if (other->changed > mine->changed) {
                    // A "changed" row holds the version that was replaced. If ours is still at A
                    // and the other side went from A to B, its "changed" row with A has just been
                    // joined, so no second one is written. If ours had moved on to C, a row with C
                    // is added and our version stays in the history.
                    ops.push_back({Op::Type::Replace, {}, *other});
                    // The same record can stand on another row in the other file, so the update
                    // must aim at our rowid.
                    ops.back().record.rowId = mine->rowId;
                    report.items.push_back(
                        {MergeReport::Kind::Changed, QString::fromLatin1(id), siteOf(other->fields)});
                    // The version ours replaces is already the newest in the history when
                    // the other side changed it from there.
                    if (lastKind_ != "changed" || !(lastFields_ == mine->fields))
                        history(id, "changed", mine->fields, other->changed, mine->rowId);
                } else {
                    const bool known = holds(ours_, myHistory, nullptr, other->fields)
                                       || (lastKind_ != "added" && lastFields_ == other->fields);
                    if (!known)
                        history(id, "changed", other->fields, mine->changed, mine->rowId);
                }
            }
        } else if (mine && !other) {
            // Deleted there: the deletion wins only when the other side had seen our version.
            const bool deletedThere = otherHistory && otherHistory->newest >= 0
                                      && theirs_.history[otherHistory->newest].kind == "deleted";
            // Say the record was deleted there at version A. If ours is still A, it is deleted
            // here as well. If ours was edited to B, their history does not hold B, so the record
            // stays and the closing check writes an "added" row after the joined "deleted" one.
            if (deletedThere && holds(theirs_, otherHistory, nullptr, mine->fields)) {
                ops.push_back({Op::Type::Delete, {}, *mine});
                report.items.push_back(
                    {MergeReport::Kind::Deleted, QString::fromLatin1(id), siteOf(mine->fields)});
                present = false;
                // The other side's own "deleted" row with these fields may have been joined above
                // and then serves for ours too.
                if (lastKind_ != "deleted" || !(lastFields_ == mine->fields))
                    history(id, "deleted", mine->fields, now_, mine->rowId);
            }
        } else if (!mine && other) {
            const bool deletedHere = myHistory && myHistory->newest >= 0
                                     && ours_.history[myHistory->newest].kind == "deleted";
            if (deletedHere && holds(ours_, myHistory, nullptr, other->fields)) {
                // Deleted here and unchanged there since: it stays deleted.
            } else if (!deletedHere && oursOnly().contains(fieldsKey(other->fields))) {
                // The same record under an id given separately to each copy.
            } else {
                // Reached when the record is new to us, or was deleted here but holds a version
                // there that our history does not know. In the second case the edit wins over the
                // deletion and the record comes back.
                Record r = *other;
                // A record that comes back is to stand on the row it had here, if the history
                // recorded one; otherwise the other file's rowid is tried. applyOps() picks
                // another row when that one is taken.
                r.rowId = deletedHere && ours_.history[myHistory->newest].rowId
                              ? *ours_.history[myHistory->newest].rowId
                              : other->rowId;
                add(r, false);
                present = true;
            }
        }

        // The newest history row must agree with the record's state: a record that is there
        // was not last deleted, and one that is gone was.
        if (lastKind_.isEmpty()) {
            // Neither side has history for the id. A record new here gets its first row, dated
            // with its creation on the other side; one we already had gets none.
            if (present && !mine)
                history(id, "added", Fields {}, other->created, std::nullopt);
        } else if (present && lastKind_ == "deleted") {
            // Happens when a record outlives a deletion on one side, because the other had edited
            // it.
            history(id, "added", Fields {}, now_, std::nullopt);
        } else if (!present && lastKind_ != "deleted" && (mine || myHistory || otherHistory)) {
            // An "added" row has no fields to pass on, so the other side's record supplies them
            // where there is one; otherwise the last version in the history is used.
            history(id, "deleted", lastKind_ == "added" && other ? other->fields : lastFields_, now_,
                    std::nullopt);
        }
    }

    Side& ours_;
    Side& theirs_;
    // One time for the whole plan, so rows written by the same merge do not differ by
    // milliseconds.
    const QByteArray now_ = now();
    QByteArray lastKind_;
    Fields lastFields_;
    std::optional<QSet<QByteArray>> oursOnly_;
};

// Carries out the plan in its given order, with each statement prepared once and used again for
// every operation of its sort. Any failure is thrown out of the loop, leaving it to the caller's
// write to deal with what was done before.
void applyOps(sqlite3* db, const std::vector<Op>& ops)
{
    Stmt history(db, "INSERT INTO DataHistory (RecordId, At, Kind, RowId, UserName, WebSiteName, LoginName, "
                     "Password, WebSiteAdd, TypeSite, Comments) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Stmt rowFree(db, "SELECT 1 FROM Data WHERE rowid = ?");
    Stmt insertWithRow(db, "INSERT INTO Data (rowid, UserName, WebSiteName, LoginName, Password, WebSiteAdd, "
                           "TypeSite, Comments) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    Stmt insert(db, "INSERT INTO Data (UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, "
                    "Comments) VALUES (?, ?, ?, ?, ?, ?, ?)");
    Stmt identity(db, "INSERT INTO DataIdentity (RowId, RecordId, Created, Changed, PasswordChanged) "
                      "VALUES (?, ?, ?, ?, ?)");
    Stmt update(db,
                "UPDATE Data SET UserName = ?, WebSiteName = ?, LoginName = ?, Password = ?, WebSiteAdd = ?, "
                "TypeSite = ?, Comments = ? WHERE rowid = ?");
    Stmt updateIdentity(db, "UPDATE DataIdentity SET Changed = ?, PasswordChanged = ? WHERE RowId = ?");
    Stmt remove(db, "DELETE FROM Data WHERE rowid = ?");
    Stmt removeIdentity(db, "DELETE FROM DataIdentity WHERE RowId = ?");

    // The rowid each record id stands on after the ops so far, for the history rows after them.
    std::unordered_map<QByteArray, qint64> placed;
    for (const Op& op : ops) {
        switch (op.type) {
        case Op::Type::History: {
            const HistoryRow& h = op.row;
            history.text(1, h.recordId);
            history.text(2, h.at);
            history.text(3, h.kind);
            const auto it = placed.find(h.recordId);
            // An "added" row names the row the record was really put on, even if it brought a
            // rowid of its own. Other kinds keep the rowid recorded with them, then fall back on
            // the placed one, then on Null. An Add has to come before its "added" row for this to
            // work.
            if (h.kind == "added" && it != placed.end())
                sqlite3_bind_int64(history.get(), 4, it->second);
            else if (h.rowId)
                sqlite3_bind_int64(history.get(), 4, *h.rowId);
            else if (it != placed.end())
                sqlite3_bind_int64(history.get(), 4, it->second);
            else
                sqlite3_bind_null(history.get(), 4);
            history.fields(5, h.fields);
            history.run();
            break;
        }
        case Op::Type::Add: {
            const Record& r = op.record;
            sqlite3_bind_int64(rowFree.get(), 1, r.rowId);
            const bool taken = rowFree.step();
            // step() was called directly and not through run(), so the statement must be reset by
            // hand before it can be bound for the next record.
            sqlite3_reset(rowFree.get());
            // The wanted rowid is used if it is free and above 0. A record wanting row 12 while
            // ours has another record there is inserted without a rowid, and SQLite chooses one.
            if (!taken && r.rowId > 0) {
                sqlite3_bind_int64(insertWithRow.get(), 1, r.rowId);
                insertWithRow.fields(2, r.fields);
                insertWithRow.run();
            } else {
                insert.fields(1, r.fields);
                insert.run();
            }
            // Must be read before the identity is inserted, because that insert sets the last
            // rowid too.
            const qint64 rowId = sqlite3_last_insert_rowid(db);
            placed[r.recordId] = rowId;
            sqlite3_bind_int64(identity.get(), 1, rowId);
            identity.text(2, r.recordId);
            identity.text(3, r.created);
            identity.text(4, r.changed);
            identity.text(5, r.passwordChanged);
            identity.run();
            break;
        }
        case Op::Type::Replace: {
            const Record& r = op.record;
            update.fields(1, r.fields);
            sqlite3_bind_int64(update.get(), 8, r.rowId);
            update.run();
            // Created is left alone: the record is the same one, so just the times that go with
            // the new version are taken over.
            updateIdentity.text(1, r.changed);
            updateIdentity.text(2, r.passwordChanged);
            sqlite3_bind_int64(updateIdentity.get(), 3, r.rowId);
            updateIdentity.run();
            break;
        }
        case Op::Type::Delete:
            sqlite3_bind_int64(remove.get(), 1, op.record.rowId);
            remove.run();
            // The identity goes together with the row, so that no entry is left for a rowid SQLite
            // may hand out again.
            sqlite3_bind_int64(removeIdentity.get(), 1, op.record.rowId);
            removeIdentity.run();
            break;
        }
    }
}

}  // namespace

namespace detail {

MergeReport mergeConnections(sqlite3* ours, sqlite3* theirs, bool apply)
{
    // Comes before our side is read, so that rows without an identity have one by then and are
    // read as records. A preview leaves the file untouched and compares such rows by their fields.
    if (apply)
        ensureIdentity(ours);
    // The two files are read side by side, each connection by one thread only.
    auto otherRead = std::async(std::launch::async, [theirs] { return readSide(theirs); });
    // If this throws, the future's destructor waits for the other thread, so `theirs` is no longer
    // in use when the caller cleans up. An error in the other thread comes out at get() below.
    Side mine = readSide(ours);
    Side other = otherRead.get();
    Planner planner(mine, other);
    planner.plan();
    // History rows are counted apart from the report's items, in a preview as well.
    for (const Op& op : planner.ops)
        planner.report.historyRows += op.type == Op::Type::History ? 1 : 0;
    // An empty plan prepares no statements and inserts nothing.
    if (apply && !planner.ops.empty()) {
        if (!hasTable(ours, "DataHistory"))
            ensureIdentity(ours);
        applyOps(ours, planner.ops);
    }
    return planner.report;
}

}  // namespace detail

namespace {

Database openOther(Database& ours, const QString& path)
{
    CopyOpener opener(ours.name());
    return opener.open(path);
}

// Reads of the other file run in one read transaction, so a sync engine writing it meanwhile
// cannot give us half of its change.
struct ReadTransaction {
    explicit ReadTransaction(sqlite3* db) : db_(db) { exec(db_, "BEGIN"); }
    // The result is ignored, since a destructor that runs while an error is on its way must not
    // throw another.
    ~ReadTransaction() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }
    sqlite3* db_;
};

}  // namespace

MergeReport previewMerge(Database& ours, Database& other)
{
    // The other file is read whole, once: mapped, its pages need no copy through a small cache.
    sqlite3_exec(other.handle(), "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    // Both files are held at one state while they are compared. SQLite refuses a BEGIN inside a
    // transaction, so neither connection may be in one when this is called; both end on return,
    // and mergeCopy() can then start its own.
    ReadTransaction readOurs(ours.handle());
    ReadTransaction readOther(other.handle());
    return detail::mergeConnections(ours.handle(), other.handle(), false);
}

MergeReport previewMerge(Database& ours, const QString& otherPath)
{
    Database other = openOther(ours, otherPath);
    return previewMerge(ours, other);
}

MergeReport mergeCopy(Database& ours, Database& other)
{
    // The result is not checked: the setting affects speed, and the merge works without it.
    sqlite3_exec(other.handle(), "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    MergeReport report;
    ours.write(kSource, QStringLiteral("merge the copy"), [&](sqlite3* db) {
        // Lasts for the whole merge, so the other side's records and history are read from the
        // same state of its file. It ends before ours.write() returns.
        ReadTransaction readOther(other.handle());
        report = detail::mergeConnections(db, other.handle(), true);
    });
    return report;
}

MergeReport mergeCopy(Database& ours, const QString& otherPath)
{
    // The copy is opened for this one merge and closed again on return. A caller that wants a
    // preview first opens it once and uses the overloads that take a Database.
    Database other = openOther(ours, otherPath);
    return mergeCopy(ours, other);
}

}  // namespace kestrine
