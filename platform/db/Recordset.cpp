/*
 * Holds a list of rowids read at opening and a position in it, and reads, edits, deletes, restores
 * and searches rows of Data through that list. A move tells the listeners, drops pending edits,
 * sets the position and tells them again; values are read on demand into row_. AddNew or Edit
 * opens buffer_, setField fills it, and Update writes it in a transaction together with the
 * history. Finds use an in-memory index where one is ready and a scan in SQL otherwise, so changes
 * of keys_ have to be passed on to the indexes.
 */
#include "platform/db/Recordset.h"

#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/FindCriteria.h"
#include "platform/db/FindIndex.h"
#include "platform/db/HistoryStore.h"
#include "platform/db/SqliteUtil.h"

#include <algorithm>
#include <limits>

namespace kestrine {

using detail::ResetGuard;
using detail::Statement;

namespace {

const QString kSource = QStringLiteral("Recordset");
// Stands for the last row, whichever that is once the listeners have run; moveTo turns it into a
// real index.
constexpr qsizetype kLastRow = std::numeric_limits<qsizetype>::max();

AppError noCurrentRecord()
{
    return AppError(dberr::NoCurrentRecord, kSource, QStringLiteral("No current record."));
}

AppError nothingToWrite()
{
    return AppError(dberr::NothingToWrite, kSource,
                    QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
}

AppError recordDeleted()
{
    return AppError(
        dberr::RecordDeleted, kSource,
        QStringLiteral("Record is deleted: another program removed this record from the database."));
}

// The field list of a statement, from our own constant names only.
#define KESTRINE_DATA_FIELDS "UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments"
QByteArray columnList()
{
    return Database::fieldNames().join(QStringLiteral(", ")).toLatin1();
}

// Our Like matcher as an SQL function, so a find runs in one pass inside the engine and only
// matching rows come back. The compiled pattern travels as a bound pointer: the pattern text
// itself never reaches SQL. DIRECTONLY keeps a file's own triggers and views from calling it.
constexpr const char* kPatternPointerType = "kestrine.LikePattern";

// The pointer comes back only if it was bound under the same type name; otherwise it is null and
// the result is 0. A NULL column gives a null text and no match either. The text is fetched before
// its byte count, because the conversion to UTF-8 can change the count.
void likeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* pattern = static_cast<const LikePattern*>(sqlite3_value_pointer(argv[0], kPatternPointerType));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    sqlite3_result_int(ctx, pattern && text && pattern->matchesUtf8(text, sqlite3_value_bytes(argv[1])));
}

// Null and empty text both become an invalid variant; other values are kept as text, so the number
// 42 becomes "42".
QVariant normalised(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QString text = value.toString();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

}  // namespace

// Reads just the rowids, in ascending order; the values wait for loadRow. Rows that other programs
// add afterwards are not in keys_, and rows they delete stay in it until an operation meets them.
// An empty table gives position -1, with BOF and EOF_ both true.
Recordset::Recordset(std::shared_ptr<detail::Connection> conn) : conn_(std::move(conn)), db_(conn_->db)
{
    Statement keys(db_, "SELECT rowid FROM Data ORDER BY rowid", kSource);
    int rc;
    while ((rc = sqlite3_step(keys.get())) == SQLITE_ROW)
        keys_.push_back(sqlite3_column_int64(keys.get(), 0));
    if (rc != SQLITE_DONE)
        throwEngine(rc, QStringLiteral("read the records"));
    pos_ = keys_.empty() ? -1 : 0;

    if (!conn_->likeRegistered) {
        rc = sqlite3_create_function_v2(db_, "kestrine_like", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                        likeFunction, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throwEngine(rc, QStringLiteral("prepare the searches"));
        conn_->likeRegistered = true;
    }
}

Recordset::~Recordset() = default;

// Statements are prepared on first use: a data control refresh needs only the row read, and
// every prepare costs a parse.
Statement& Recordset::statement(Stmt which) const
{
    auto& slot = stmts_[size_t(which)];
    if (!slot) {
        const QByteArray cols = columnList();
        QByteArray sql;
        switch (which) {
        case Stmt::Row: sql = "SELECT " + cols + " FROM Data WHERE rowid = ?1"; break;
        case Stmt::Insert: sql = "INSERT INTO Data (" + cols + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"; break;
        case Stmt::Delete: sql = "DELETE FROM Data WHERE rowid = ?1"; break;
        case Stmt::IdOfRow: sql = "SELECT RecordId FROM DataIdentity WHERE RowId = ?1"; break;
        case Stmt::RowOfId: sql = "SELECT RowId FROM DataIdentity WHERE RecordId = ?1"; break;
        case Stmt::Count: break;
        }
        slot = std::make_unique<Statement>(db_, sql.constData(), kSource);
    }
    return *slot;
}

void Recordset::throwEngine(int rc, const QString& action) const
{
    throw detail::sqliteError(db_, rc, kSource, action, conn_ ? conn_->path : QString());
}

void Recordset::ensureOpen() const
{
    if (!conn_)
        throw AppError(dberr::ObjectClosed, kSource,
                       QStringLiteral("Object invalid or no longer set: the recordset is closed."));
}

// ---- position -------------------------------------------------------------------------

bool Recordset::BOF() const
{
    ensureOpen();
    // While a deleted row is the position and other rows remain, neither BOF nor EOF_ is true,
    // although pos_ may equal the number of keys.
    return keys_.empty() || (!onDeleted_ && pos_ < 0);
}

bool Recordset::EOF_() const
{
    ensureOpen();
    return keys_.empty() || (!onDeleted_ && pos_ >= qsizetype(keys_.size()));
}

bool Recordset::hasCurrentRecord() const
{
    return conn_ && !onDeleted_ && pos_ >= 0 && pos_ < qsizetype(keys_.size());
}

int Recordset::RecordCount() const
{
    ensureOpen();
    return int(keys_.size());
}

int Recordset::AbsolutePosition() const
{
    ensureOpen();
    return hasCurrentRecord() ? int(pos_) : -1;
}

qint64 Recordset::rowId() const
{
    requireCurrent();
    return keys_[pos_];
}

void Recordset::requireCurrent() const
{
    ensureOpen();
    if (!hasCurrentRecord())
        throw noCurrentRecord();
}

void Recordset::notifyLeaving()
{
    // Works on a copy, so a listener may add or remove listeners while it is called. One removed
    // during the round still gets its call and must live until the round ends.
    const auto listeners = listeners_;
    for (RecordsetListener* l : listeners)
        l->recordsetLeaving(*this);
}

void Recordset::notifyMoved()
{
    const auto listeners = listeners_;
    for (RecordsetListener* l : listeners)
        l->recordsetMoved(*this);
}

void Recordset::discardPending()
{
    mode_ = Mode::None;
    dirty_ = 0;
    buffer_.fill(QVariant());
}

void Recordset::moveTo(qsizetype index)
{
    // The order matters: listeners hear of the move while the old row and buffer_ are still in
    // place and can save them with Update, which would be too late after discardPending.
    notifyLeaving();
    discardPending();
    // A listener's save may have added a row at the end: a relative index still means what
    // the caller meant, and kLastRow is resolved only now so that MoveLast reaches it.
    if (index == kLastRow)
        index = qsizetype(keys_.size()) - 1;
    // The clamp lets the position reach one step beyond either end: with 3 rows it runs from -1
    // (BOF) to 3 (EOF).
    pos_ = std::clamp<qsizetype>(index, -1, qsizetype(keys_.size()));
    onDeleted_ = false;
    rowLoaded_ = false;
    notifyMoved();
}

void Recordset::setAbsolutePosition(int index)
{
    ensureOpen();
    if (index < 0 || index >= int(keys_.size()))
        throw AppError(dberr::InvalidArgument, kSource,
                       QStringLiteral("Invalid argument: there is no record at position %1.").arg(index));
    moveTo(index);
}

bool Recordset::seekRowId(qint64 rowid)
{
    ensureOpen();
    const qsizetype index = keys_.indexOf(rowid);
    if (index < 0)
        return false;
    moveTo(index);
    return true;
}

void Recordset::MoveFirst()
{
    ensureOpen();
    if (keys_.empty())
        throw noCurrentRecord();
    moveTo(0);
}

void Recordset::MoveLast()
{
    ensureOpen();
    if (keys_.empty())
        throw noCurrentRecord();
    moveTo(kLastRow);
}

void Recordset::MoveNext()
{
    if (EOF_())
        throw noCurrentRecord();
    // Delete leaves pos_ at the place of the erased key, where the following row now stands, so no
    // step is added. With keys 10, 20, 30 and 20 deleted, pos_ stays 1 and MoveNext lands on 30,
    // while MovePrevious goes to 0 and lands on 10.
    moveTo(onDeleted_ ? pos_ : pos_ + 1);
}

void Recordset::MovePrevious()
{
    if (BOF())
        throw noCurrentRecord();
    moveTo(pos_ - 1);
}

// ---- reading --------------------------------------------------------------------------

int Recordset::fieldIndex(const QString& name)
{
    const QStringList& names = Database::fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (name.compare(names[i], Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {
int checkedIndex(const QString& name)
{
    const int i = Recordset::fieldIndex(name);
    if (i < 0)
        throw itemNotFound(QStringLiteral("Recordset"), noSuchField(name));
    return i;
}
}  // namespace

// Fills row_ and keeps it until a move or a write clears rowLoaded_. The caller must have made
// sure that there is a current record, since pos_ is used unchecked. A row that another program
// deleted is still listed in keys_, so its absence shows up here as recordDeleted.
void Recordset::loadRow() const
{
    if (rowLoaded_)
        return;
    sqlite3_stmt* s = statement(Stmt::Row).get();
    ResetGuard reset(s);
    sqlite3_bind_int64(s, 1, keys_[pos_]);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE)
        throw recordDeleted();
    if (rc != SQLITE_ROW)
        throwEngine(rc, QStringLiteral("read the record"));
    for (int i = 0; i < kFieldCount; ++i)
        row_[i] = sqlite3_column_type(s, i) == SQLITE_NULL ? QVariant() : QVariant(detail::columnText(s, i));
    rowLoaded_ = true;
}

QVariant Recordset::field(const QString& name) const
{
    return field(checkedIndex(name));
}

QVariant Recordset::field(int index) const
{
    ensureOpen();
    if (index < 0 || index >= kFieldCount)
        throw itemNotFound(kSource);
    // During AddNew or Edit the buffer answers, so callers see the unsaved values, and in AddNew
    // no current record is needed.
    if (mode_ != Mode::None)
        return buffer_[index];
    requireCurrent();
    loadRow();
    return row_[index];
}

void Recordset::setField(const QString& name, const QVariant& value)
{
    setField(checkedIndex(name), value);
}

void Recordset::setField(int index, const QVariant& value)
{
    ensureOpen();
    if (index < 0 || index >= kFieldCount)
        throw itemNotFound(kSource);
    if (mode_ == Mode::None)
        throw nothingToWrite();
    buffer_[index] = normalised(value);
    // The bit makes Update write this field even if the new value equals the old one. In an edit,
    // fields without a bit stay out of the UPDATE, so a change another program made to them
    // survives.
    dirty_ |= 1u << index;
}

// ---- writing --------------------------------------------------------------------------

void Recordset::writeTransaction(const QString& action, const std::function<void()>& body)
{
    detail::writeTransaction(*conn_, kSource, action, body);
}

// Builds one UPDATE for a set of fields and keeps it under its mask. With fields 1 and 3 set (mask
// 10), field 1 becomes ?1, field 3 ?2 and the rowid ?3; Update binds in the same ascending order.
// The mask must not be 0, which would leave the SET list empty.
Statement& Recordset::updateStatement(unsigned mask)
{
    auto& slot = updateStmts_[mask];
    if (!slot) {
        QByteArray sql = "UPDATE Data SET ";
        int param = 0;
        for (int i = 0; i < kFieldCount; ++i)
            if (mask & (1u << i)) {
                if (param)
                    sql += ", ";
                sql += Database::fieldNames()[i].toLatin1() + " = ?" + QByteArray::number(++param);
            }
        sql += " WHERE rowid = ?" + QByteArray::number(++param);
        slot = std::make_unique<Statement>(db_, sql.constData(), kSource);
    }
    return *slot;
}

void Recordset::appendKey(qint64 rowid)
{
    // SQLite hands out max(rowid)+1, so a new row normally sorts last. If another program
    // deleted our last row, its rowid may come back: the stale entry then is this row.
    if (!keys_.empty() && rowid <= keys_.back()) {
        // Example: keys 1, 2, 5, where another program deleted row 5 and the insert was given 5
        // again. The old entry is removed and 5 is appended, so the number of keys stays 3, which
        // Update takes as the sign to drop the indexes.
        const qsizetype at = keys_.indexOf(rowid);
        if (at >= 0) {
            keys_.eraseAt(size_t(at));
            if (pos_ > at)
                --pos_;
        }
        // A rowid below the last key breaks the ascending order. From then on positionOf, scan and
        // rowJoined take their unsorted paths and usableIndex gives no index.
        if (!keys_.empty() && rowid < keys_.back())
            sorted_ = false;
    }
    keys_.push_back(rowid);
    // A position after the last row stays after the last row.
    if (!onDeleted_ && pos_ == qsizetype(keys_.size()) - 1)
        ++pos_;
}

void Recordset::AddNew()
{
    ensureOpen();
    notifyLeaving();
    discardPending();
    // pos_ is left alone, so after CancelUpdate the row that was current before is current again.
    mode_ = Mode::Add;
    notifyMoved();
}

void Recordset::Edit()
{
    requireCurrent();
    loadRow();
    buffer_ = row_;
    dirty_ = 0;
    editRowId_ = keys_[pos_];
    mode_ = Mode::InProgress;
}

// If the transaction throws, the code after it does not run: mode_, buffer_ and dirty_ stay as
// they were, so the caller can try again or call CancelUpdate. An Edit without a single setField
// writes nothing and just ends the edit.
void Recordset::Update()
{
    ensureOpen();
    const QString action = QStringLiteral("save the record");
    if (mode_ == Mode::None)
        throw nothingToWrite();
    if (mode_ == Mode::Add) {
        qint64 rowid = 0;
        qint64 version = 0;
        writeTransaction(action, [&] {
            sqlite3_stmt* s = statement(Stmt::Insert).get();
            ResetGuard reset(s);
            for (int i = 0; i < kFieldCount; ++i)
                detail::bindText(s, i + 1, buffer_[i].toString());
            const int rc = sqlite3_step(s);
            if (rc != SQLITE_DONE)
                throwEngine(rc, action);
            rowid = sqlite3_last_insert_rowid(db_);
            version = detail::historyRecordAdded(*conn_, rowid);
        });
        lastVersion_ = version;
        // One key more and an order that still ascends mean that the row was simply appended, so
        // the existing indexes can take it in. The mask passed for it has the bit of each field
        // set, because a new row is new to the index of whichever field.
        const size_t before = keys_.size();
        appendKey(rowid);
        if (keys_.size() == before + 1 && sorted_)
            indexRowWritten(qsizetype(keys_.size()) - 1, (1u << kFieldCount) - 1);
        else
            dropIndexes();  // the key set changed in the middle: built again when next used
    } else if (dirty_) {
        qint64 version = 0;
        writeTransaction(action, [&] {
            // The history is called on both sides of the UPDATE: first to open the change and
            // obtain its version number, then with that number once the row holds its new values.
            version = detail::historyRecordChanging(*conn_, editRowId_);
            sqlite3_stmt* s = updateStatement(dirty_).get();
            ResetGuard reset(s);
            int param = 0;
            for (int i = 0; i < kFieldCount; ++i)
                if (dirty_ & (1u << i))
                    detail::bindText(s, ++param, buffer_[i].toString());
            sqlite3_bind_int64(s, ++param, editRowId_);
            const int rc = sqlite3_step(s);
            if (rc != SQLITE_DONE)
                throwEngine(rc, action);
            if (sqlite3_changes(db_) == 0)
                throw recordDeleted();
            detail::historyRecordChanged(*conn_, editRowId_, version);
        });
        lastVersion_ = version;
        rowLoaded_ = false;
        const qsizetype edited = hasCurrentRecord() && keys_[size_t(pos_)] == editRowId_
                                     ? pos_
                                     : keys_.indexOf(editRowId_);
        if (edited >= 0)
            indexRowWritten(edited, dirty_);
        else
            dropIndexes();
    }
    discardPending();
    notifyMoved();
}

void Recordset::CancelUpdate()
{
    ensureOpen();
    if (mode_ == Mode::None)
        throw nothingToWrite();
    discardPending();
    notifyMoved();
}

// A row that another program already deleted does not stop the work here: gone is noted, the key
// is removed and the listeners are told. recordDeleted is thrown at the very end, when the stale
// entry has left the recordset.
void Recordset::Delete()
{
    requireCurrent();
    const qint64 rowid = keys_[pos_];
    bool gone = false;
    qint64 version = 0;
    writeTransaction(QStringLiteral("delete the record"), [&] {
        // Has to run while the row still exists, because the DELETE below takes its values away.
        version = detail::historyRecordDeleting(*conn_, rowid);
        sqlite3_stmt* s = statement(Stmt::Delete).get();
        ResetGuard reset(s);
        sqlite3_bind_int64(s, 1, rowid);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE)
            throwEngine(rc, QStringLiteral("delete the record"));
        gone = sqlite3_changes(db_) == 0;
    });
    lastVersion_ = version;
    keys_.eraseAt(size_t(pos_));
    indexRowErased(pos_);
    onDeleted_ = true;
    rowLoaded_ = false;
    discardPending();
    notifyMoved();
    if (gone)
        throw recordDeleted();
}

// ---- identity and history -------------------------------------------------------------

namespace {

AppError noSuchChange(qint64 version)
{
    return AppError(dberr::InvalidArgument, kSource,
                    QStringLiteral("Invalid argument: the history of this file has no change %1.").arg(version));
}

AppError changedSince()
{
    return AppError(dberr::ChangedSince, kSource,
                    QStringLiteral("The record was changed since; nothing was undone."));
}

// One row of a small query inside the engine's own transaction; false when there is none.
bool stepOne(sqlite3* db, sqlite3_stmt* s, const QString& path, const QString& action)
{
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        throw detail::sqliteError(db, rc, kSource, action, path);
    return false;
}

}  // namespace

QString Recordset::recordId() const
{
    requireCurrent();
    if (!conn_->historyUsable)
        return {};
    sqlite3_stmt* s = statement(Stmt::IdOfRow).get();
    ResetGuard reset(s);
    sqlite3_bind_int64(s, 1, keys_[pos_]);
    return stepOne(db_, s, conn_->path, QStringLiteral("read the record")) ? detail::columnText(s, 0)
                                                                           : QString();
}

qint64 Recordset::lastVersion() const
{
    return lastVersion_;
}

// The binary search relies on ascending keys; an unsorted list is searched one by one. lowerBound
// gives the place where the rowid would belong, so the key there has to be compared: with keys 10,
// 20, 30 the rowid 25 leads to place 2, which holds 30, and the result is -1.
qsizetype Recordset::positionOf(qint64 rowid) const
{
    if (!sorted_)
        return keys_.indexOf(rowid);
    const size_t at = keys_.lowerBound(rowid);
    return at < keys_.size() && keys_[at] == rowid ? qsizetype(at) : -1;
}

bool Recordset::seekRecord(const QString& recordId)
{
    ensureOpen();
    if (!conn_->historyUsable || recordId.isEmpty())
        return false;
    qsizetype at = -1;
    {
        // The inner block ends the use of the shared statement before moveTo calls the listeners,
        // who may run queries of their own.
        sqlite3_stmt* s = statement(Stmt::RowOfId).get();
        ResetGuard reset(s);
        detail::bindText(s, 1, recordId);
        if (stepOne(db_, s, conn_->path, QStringLiteral("find the record")))
            at = positionOf(sqlite3_column_int64(s, 0));
    }
    if (at < 0)
        return false;
    moveTo(at);
    return true;
}

// A row that is in the file again (or was added there by someone else) takes its place among
// the keys in rowid order; the fast finds follow a row that sorts last, and are built again for
// one in the middle.
void Recordset::rowJoined(qint64 rowid)
{
    // With keys 10 and 30 the rowid 20 goes to place 1; it is not the last, so the indexes are
    // dropped. The rowid 40 would go to place 2, the end, and would be added to them.
    if (sorted_) {
        const size_t at = keys_.lowerBound(rowid);
        keys_.insertAt(at, rowid);
        if (at + 1 == keys_.size())
            indexRowWritten(qsizetype(at), (1u << kFieldCount) - 1);
        else
            dropIndexes();
        pos_ = qsizetype(at);
    } else {
        keys_.push_back(rowid);
        dropIndexes();
        pos_ = qsizetype(keys_.size()) - 1;
    }
}

// Leaves the same state as Delete: pos_ at the gap and onDeleted_ set, so that MoveNext reaches
// the following row. For a rowid that is not among the keys, pos_ stays as it is.
void Recordset::rowLeft(qint64 rowid)
{
    const qsizetype at = positionOf(rowid);
    if (at >= 0) {
        keys_.eraseAt(size_t(at));
        indexRowErased(at);
        pos_ = at;
    }
    onDeleted_ = true;
}

// Undoes the change stored under version: an added record is deleted, an existing one gets back
// the values that the change replaced, and a missing one is inserted again with them. The undo is
// itself entered in the history as a new change, whose number is returned. With onlyIfUnchanged it
// refuses when the record has changed since. The keys, the position and the indexes are adjusted
// after the transaction, so an exception from inside it does not reach them.
qint64 Recordset::revertTo(qint64 version, bool onlyIfUnchanged)
{
    ensureOpen();
    const QString action = QStringLiteral("restore the record");
    if (!conn_->historyUsable)
        throw noSuchChange(version);
    // The listeners come before the checks, since they may save a pending edit. If that edit
    // belongs to this record, onlyIfUnchanged then sees it as a later change.
    notifyLeaving();
    discardPending();

    enum class Outcome { Removed, Changed, BroughtBack } outcome = Outcome::Changed;
    qint64 rowid = 0;
    qint64 made = 0;
    writeTransaction(action, [&] {
        const QString path = conn_->path;
        detail::Statement change(db_, "SELECT RecordId, Kind, RowId FROM DataHistory WHERE Version = ?1",
                                 kSource);
        sqlite3_bind_int64(change.get(), 1, version);
        if (!stepOne(db_, change.get(), path, action))
            throw noSuchChange(version);
        const QString recordId = detail::columnText(change.get(), 0);
        const QString kind = detail::columnText(change.get(), 1);
        const qint64 oldRowId = sqlite3_column_int64(change.get(), 2);
        sqlite3_reset(change.get());

        // Where the record is now: its entry, and its row in Data (an entry whose row another
        // program deleted no longer counts).
        bool exists = false;
        {
            detail::Statement where(db_,
                                    "SELECT i.RowId, EXISTS (SELECT 1 FROM Data WHERE rowid = i.RowId) "
                                    "FROM DataIdentity i WHERE i.RecordId = ?1",
                                    kSource);
            detail::bindText(where.get(), 1, recordId);
            if (stepOne(db_, where.get(), path, action)) {
                rowid = sqlite3_column_int64(where.get(), 0);
                exists = sqlite3_column_int(where.get(), 1) != 0;
            }
        }
        if (onlyIfUnchanged) {
            detail::Statement later(
                db_, "SELECT EXISTS (SELECT 1 FROM DataHistory WHERE RecordId = ?1 AND Version > ?2)", kSource);
            detail::bindText(later.get(), 1, recordId);
            sqlite3_bind_int64(later.get(), 2, version);
            const bool changedLater = stepOne(db_, later.get(), path, action)
                                      && sqlite3_column_int(later.get(), 0);
            // Undoing a deletion expects the record to be absent; undoing another change expects
            // it to be present. If versions 5 and 8 both changed a record and nothing followed,
            // undoing 5 is refused and undoing 8 goes ahead.
            if (kind == QLatin1String("deleted")) {
                if (exists || changedLater)
                    throw changedSince();
            } else if (!exists) {
                throw recordDeleted();
            } else if (changedLater) {
                throw changedSince();
            }
        }

        if (kind == QLatin1String("added")) {
            // Before it was added the record did not exist: it goes again.
            if (!exists)
                throw recordDeleted();
            made = detail::historyRecordDeleting(*conn_, rowid);
            sqlite3_stmt* s = statement(Stmt::Delete).get();
            ResetGuard reset(s);
            sqlite3_bind_int64(s, 1, rowid);
            const int rc = sqlite3_step(s);
            if (rc != SQLITE_DONE)
                throwEngine(rc, action);
            outcome = Outcome::Removed;
            return;
        }
        if (exists) {
            made = detail::historyRecordChanging(*conn_, rowid);
            detail::Statement update(db_,
                                     "UPDATE Data SET (" KESTRINE_DATA_FIELDS
                                     ") = (SELECT " KESTRINE_DATA_FIELDS
                                     " FROM DataHistory WHERE Version = ?2) WHERE rowid = ?1",
                                     kSource);
            sqlite3_bind_int64(update.get(), 1, rowid);
            sqlite3_bind_int64(update.get(), 2, version);
            const int rc = sqlite3_step(update.get());
            if (rc != SQLITE_DONE)
                throwEngine(rc, action);
            detail::historyRecordChanged(*conn_, rowid, made);
            outcome = Outcome::Changed;
            return;
        }
        // Brought back with its id, under its old rowid when no other row took it. An entry left
        // under that id (its row deleted by another program) gives way first.
        if (rowid != 0) {
            detail::Statement drop(db_, "DELETE FROM DataIdentity WHERE RecordId = ?1", kSource);
            detail::bindText(drop.get(), 1, recordId);
            stepOne(db_, drop.get(), path, action);
        }
        // With oldRowId 7 and no row 7 in Data the CASE gives 7. If 7 is taken, or oldRowId is not
        // above 0, it gives NULL and SQLite chooses the rowid itself, which is why the number is
        // read back afterwards.
        detail::Statement insert(
            db_,
            "INSERT INTO Data (rowid, " KESTRINE_DATA_FIELDS ") SELECT CASE WHEN ?2 > 0 AND "
            "NOT EXISTS (SELECT 1 FROM Data WHERE rowid = ?2) THEN ?2 END, " KESTRINE_DATA_FIELDS
            " FROM DataHistory WHERE Version = ?1",
            kSource);
        sqlite3_bind_int64(insert.get(), 1, version);
        sqlite3_bind_int64(insert.get(), 2, oldRowId);
        const int rc = sqlite3_step(insert.get());
        if (rc != SQLITE_DONE)
            throwEngine(rc, action);
        rowid = sqlite3_last_insert_rowid(db_);
        // The rowid may still carry the entry of a different record whose row another program
        // deleted. It has to go before historyRecordRestored ties this rowid to the restored id.
        detail::Statement stale(db_, "DELETE FROM DataIdentity WHERE RowId = ?1", kSource);
        sqlite3_bind_int64(stale.get(), 1, rowid);
        stepOne(db_, stale.get(), path, action);
        made = detail::historyRecordRestored(*conn_, rowid, recordId);
        outcome = Outcome::BroughtBack;
    });

    lastVersion_ = made;
    rowLoaded_ = false;
    if (outcome == Outcome::Removed) {
        rowLeft(rowid);
    } else {
        // The key may already be listed, because the row was overwritten in place or because it
        // came back under a rowid that keys_ still holds. Otherwise rowJoined finds its place and
        // sets the position.
        const qsizetype at = positionOf(rowid);
        if (at >= 0) {
            indexRowWritten(at, (1u << kFieldCount) - 1);
            pos_ = at;
        } else {
            rowJoined(rowid);
        }
        onDeleted_ = false;
    }
    notifyMoved();
    return made;
}

// ---- finds ----------------------------------------------------------------------------

// A criteria text is parsed before anything moves: a bad one changes nothing.
void Recordset::FindFirst(QStringView criteria)
{
    ensureOpen();
    find(FindCriteria::parse(criteria), FindFrom::First);
}
void Recordset::FindLast(QStringView criteria)
{
    ensureOpen();
    find(FindCriteria::parse(criteria), FindFrom::Last);
}
void Recordset::FindNext(QStringView criteria)
{
    ensureOpen();
    find(FindCriteria::parse(criteria), FindFrom::Next);
}
void Recordset::FindPrevious(QStringView criteria)
{
    ensureOpen();
    find(FindCriteria::parse(criteria), FindFrom::Previous);
}
void Recordset::FindFirst(const FindCriteria& criteria)
{
    find(criteria, FindFrom::First);
}
void Recordset::FindLast(const FindCriteria& criteria)
{
    find(criteria, FindFrom::Last);
}
void Recordset::FindNext(const FindCriteria& criteria)
{
    find(criteria, FindFrom::Next);
}
void Recordset::FindPrevious(const FindCriteria& criteria)
{
    find(criteria, FindFrom::Previous);
}

// A pattern of plain characters ending in one `*` can be answered by an index; other patterns go
// to scan. Without a match pos_ stays where it was and noMatch_ is set, but pending edits have
// been discarded, and the listeners are told either way.
void Recordset::find(const FindCriteria& c, FindFrom from)
{
    ensureOpen();
    if (c.fieldIndex < 0 || c.fieldIndex >= kFieldCount)
        (void)FindCriteria::like(c.fieldIndex, c.pattern.pattern());  // refuses it, as built by hand
    notifyLeaving();
    discardPending();

    const qsizetype n = qsizetype(keys_.size());
    qsizetype start = 0;
    bool forward = true;
    switch (from) {
    case FindFrom::First: start = 0; break;
    case FindFrom::Last:
        start = n - 1;
        forward = false;
        break;
    case FindFrom::Next:
        start = onDeleted_ ? pos_ : pos_ + 1;  // from BOF (-1) that is the first row
        break;
    case FindFrom::Previous:
        // Example with 5 rows: from EOF (5) the search starts at 4. On a deleted row with pos_ 2,
        // Next starts at 2, where the following row now stands, and Previous starts at 1.
        start = onDeleted_ ? pos_ - 1 : std::min(pos_, n) - 1;  // from EOF, the last row
        forward = false;
        break;
    }
    int hit = -1;
    bool valuesRead = false;
    if (start >= 0 && start < n) {
        const std::optional<std::string> prefix = c.pattern.foldedLiteralPrefix();
        FindIndex* index = prefix ? usableIndex(c.fieldIndex) : nullptr;
        if (index) {
            const qsizetype found = index->find(*prefix, start, forward, keys_);
            // The answer of an index that is no longer intact is not used; the index is dropped
            // and the scan below answers instead.
            if (index->intact())
                hit = int(found);
            else
                indexes_[size_t(c.fieldIndex)].reset();
        }
        if (!index || !indexes_[size_t(c.fieldIndex)]) {
            hit = scan(c.fieldIndex, c.pattern, int(start), forward);
            valuesRead = sorted_;  // scan() left the found row's values in row_
        }
    }
    noMatch_ = hit < 0;
    if (hit >= 0) {
        pos_ = hit;
        onDeleted_ = false;
        rowLoaded_ = valuesRead;
    }
    notifyMoved();
}

// Marks the field as wanted, without which usableIndex builds nothing for it, and sets the first
// build going. The mark lasts until Close.
void Recordset::prepareFinds(int fieldIndex) noexcept
{
    if (!conn_ || fieldIndex < 0 || fieldIndex >= kFieldCount)
        return;
    indexWanted_[size_t(fieldIndex)] = true;
    usableIndex(fieldIndex);
}

bool Recordset::findsReady(int fieldIndex, bool wait) noexcept
{
    if (!conn_ || fieldIndex < 0 || fieldIndex >= kFieldCount)
        return false;
    // A file that changes while every build reads it gets a few more tries, not an endless wait.
    for (int tries = 0;; ++tries) {
        if (usableIndex(fieldIndex))
            return true;
        FindIndexBuild* build = builds_[size_t(fieldIndex)].get();
        // With wait set there are up to three waits and four checks; without it there is a single
        // check. When no build is under way there is nothing to wait for, for instance because the
        // keys are not sorted.
        if (!wait || !build || tries == 3)
            return false;
        build->wait();
    }
}

// The index when it is ready; else null, and the build under way (or started now) readies it
// for a later find.
FindIndex* Recordset::usableIndex(int fieldIndex)
{
    auto& index = indexes_[size_t(fieldIndex)];
    auto& build = builds_[size_t(fieldIndex)];
    if (!indexWanted_[size_t(fieldIndex)] || !sorted_
        || keys_.size() >= std::numeric_limits<std::uint32_t>::max()) {
        index.reset();
        build.reset();
        return nullptr;
    }
    try {
        // Moves the field one stage on: an index that is no longer valid is dropped, a finished
        // build is taken over, and if there is still no index a new build starts. After a Failed
        // outcome buildHere_ stays set until Close, and the index is then built directly in this
        // call, over the recordset's own connection.
        if (index && !index->valid())
            index.reset();
        if (!index && build && build->finished()) {
            FindIndexBuild::Outcome outcome;
            index = build->take(db_, keys_, outcome);
            build.reset();
            if (outcome == FindIndexBuild::Outcome::Failed)
                buildHere_[size_t(fieldIndex)] = true;
        }
        if (!index && buildHere_[size_t(fieldIndex)])
            index = std::make_unique<FindIndex>(db_, fieldIndex, keys_);
        else if (!index && !build)
            build = std::make_unique<FindIndexBuild>(db_, conn_->path, fieldIndex, keys_);
        return index.get();
    } catch (...) {
        // Only slower: the finds read the file instead, and report what fails there.
        index.reset();
        return nullptr;
    }
}

// position is a place in keys_, which must already contain the row. An index whose field is not in
// the mask takes no new value but is still told of the write. One that throws or is no longer
// intact is dropped, and a later find has it built again.
void Recordset::indexRowWritten(qsizetype position, unsigned fields)
{
    for (int f = 0; f < kFieldCount; ++f) {
        auto& index = indexes_[size_t(f)];
        if (!index)
            continue;
        try {
            if (fields & (1u << f))
                index->insert(position, keys_);
            index->writtenByUs();
            if (!index->intact())
                index.reset();
        } catch (...) {
            index.reset();
        }
    }
}

// Both callers erase the key from keys_ first and pass the place it had.
void Recordset::indexRowErased(qsizetype position)
{
    for (auto& index : indexes_)
        if (index) {
            index->erase(position);
            index->writtenByUs();
        }
}

// indexWanted_ and buildHere_ keep their marks, so the next use of a wanted field builds anew.
void Recordset::dropIndexes()
{
    for (auto& index : indexes_)
        index.reset();
    for (auto& build : builds_)
        build.reset();
}

// There are two slots for a field, forward first: field 3 uses slot 6 forward and slot 7 backward.
// The rowid is column 0 of the result, so the fields begin at column 1.
Statement& Recordset::findStatement(int fieldIndex, bool forward)
{
    auto& slot = findStmts_[fieldIndex * 2 + (forward ? 0 : 1)];
    if (!slot) {
        const QByteArray name = Database::fieldNames()[fieldIndex].toLatin1();
        const QByteArray sql = "SELECT rowid, " + columnList() + " FROM Data WHERE "
                               + (forward ? "rowid >= ?1" : "rowid <= ?1") + " AND kestrine_like(?2, " + name
                               + ") ORDER BY rowid" + (forward ? "" : " DESC");
        slot = std::make_unique<Statement>(db_, sql.constData(), kSource);
    }
    return *slot;
}

// One pass over the table in rowid order from the starting row, the matching done inside the
// engine; the rows that come back are checked against the key set (both ascend by rowid), so
// rows added by others are stepped over and rows deleted by others never show. The match's
// values come with it, so showing the found row needs no second read.
int Recordset::scan(int fieldIndex, const LikePattern& pattern, int start, bool forward)
{
    if (!sorted_)
        return scanUnsorted(fieldIndex, pattern, start, forward);
    sqlite3_stmt* s = findStatement(fieldIndex, forward).get();
    ResetGuard reset(s);
    sqlite3_bind_int64(s, 1, keys_[start]);
    // No destructor is passed, so the pattern stays the caller's and has to live until the scan is
    // over.
    sqlite3_bind_pointer(s, 2, const_cast<LikePattern*>(&pattern), kPatternPointerType, nullptr);
    const qsizetype n = qsizetype(keys_.size());
    qsizetype j = start;
    int rc;
    // Example: keys 1, 3, 7 from place 0, and matching rows 2 and 7. For row 2, j stops at key 3,
    // which differs, so the row is skipped; for row 7, j moves to place 2, which is the result.
    // Running off the keys ends the search, because rows further on cannot be in the set.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const qint64 r = sqlite3_column_int64(s, 0);
        if (forward) {
            while (j < n && keys_[j] < r)
                ++j;
            if (j == n)
                return -1;
        } else {
            while (j >= 0 && keys_[j] > r)
                --j;
            if (j < 0)
                return -1;
        }
        if (keys_[j] != r)
            continue;
        for (int i = 0; i < kFieldCount; ++i)
            row_[i] = sqlite3_column_type(s, i + 1) == SQLITE_NULL ? QVariant()
                                                                   : QVariant(detail::columnText(s, i + 1));
        return int(j);
    }
    if (rc != SQLITE_DONE)
        throwEngine(rc, QStringLiteral("search the records"));
    return -1;
}

// The rare key set that no longer ascends: look each row up on its own.
int Recordset::scanUnsorted(int fieldIndex, const LikePattern& pattern, int start, bool forward)
{
    sqlite3_stmt* s = statement(Stmt::Row).get();
    for (qsizetype j = start; j >= 0 && j < qsizetype(keys_.size()); j += forward ? 1 : -1) {
        ResetGuard reset(s);
        sqlite3_bind_int64(s, 1, keys_[j]);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            continue;
        if (rc != SQLITE_ROW)
            throwEngine(rc, QStringLiteral("search the records"));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, fieldIndex));
        if (text && pattern.matchesUtf8(text, sqlite3_column_bytes(s, fieldIndex)))
            return int(j);
    }
    return -1;
}

// ---- lifetime -------------------------------------------------------------------------

void Recordset::Close()
{
    if (!conn_)
        return;
    // The listeners are told while the connection is still there, so they can still save. Builds,
    // indexes and statements then go before conn_ is released, because the connection may end with
    // it, and SQLite does not fully close a connection that has statements left.
    notifyLeaving();
    discardPending();
    dropIndexes();
    indexWanted_.fill(false);
    buildHere_.fill(false);
    for (auto& st : findStmts_)
        st.reset();
    updateStmts_.clear();
    for (auto& st : stmts_)
        st.reset();
    conn_.reset();
    db_ = nullptr;
    keys_.clear();
    pos_ = -1;
    notifyMoved();
}

// Adding the same listener twice has no further effect, so it is called once for an event. Just
// the pointer is kept; the listener must remove itself before it is destroyed.
void Recordset::addListener(RecordsetListener* listener)
{
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Recordset::removeListener(RecordsetListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

}  // namespace kestrine
