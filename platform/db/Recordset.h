#pragma once
// A dynaset over table Data: the rowids of all rows in rowid order, read once when it opens,
// and a position that stands on one of them, before the first (BOF) or after the last (EOF).
// Values are read fresh from the file whenever the position changes; every Update and Delete
// is one committed transaction. Widget-free: a data control follows it through a listener.
#include <QString>
#include <QStringView>
#include <QVariant>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/db/KeySet.h"

struct sqlite3;

namespace kestrine {

namespace detail {
struct Connection;
class Statement;
}  // namespace detail

class Recordset;
class LikePattern;
struct FindCriteria;
class FindIndex;
class FindIndexBuild;

class RecordsetListener {
public:
    virtual ~RecordsetListener() = default;
    // Before the recordset leaves its row: moves, finds, AddNew, Close. A listener may write
    // through the recordset here (Edit/setField/Update); throwing stops the operation before
    // anything moved.
    virtual void recordsetLeaving(Recordset&) { }
    // After the position or the values on show may have changed: moves, finds, AddNew,
    // Update, CancelUpdate, Delete, Close.
    virtual void recordsetMoved(Recordset&) { }
    // Told by the recordset's owner just before it destroys the recordset: let go of it.
    virtual void recordsetGone(Recordset&) { }
};

class Recordset {
public:
    enum class Mode { None = 0, InProgress = 1, Add = 2 };
    static constexpr int kFieldCount = 7;

    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;
    ~Recordset();

    // Position. An empty set is both BOF and EOF. After Delete there is no current record
    // until the next move, and neither BOF nor EOF holds unless the set is now empty.
    // (EOF is a C macro, hence the underscore.)
    bool BOF() const;
    bool EOF_() const;
    bool hasCurrentRecord() const;
    int RecordCount() const;  // every row of the key set
    int AbsolutePosition() const;  // 0-based; -1 without a current record
    void setAbsolutePosition(int index);  // 3001 outside 0..RecordCount()-1
    qint64 rowId() const;  // the current row's rowid; 3021 without one
    // Makes the row with this rowid current, as a move does; false (nothing moves) when it is
    // not in the key set.
    bool seekRowId(qint64 rowid);

    // Each raises 3021 ("No current record.") where the engine would: MoveNext when EOF,
    // MovePrevious when BOF, MoveFirst/MoveLast on an empty set. A pending AddNew or Edit
    // is dropped by a move, as in the engine; a data control saves it first.
    void MoveFirst();
    void MovePrevious();
    void MoveNext();
    void MoveLast();

    // Editing. AddNew starts a new row and leaves the current row where it was; Edit copies
    // the current row for changing. Update writes either one in one committed transaction;
    // without either it raises dberr::NothingToWrite (3020). A write that fails (locked,
    // read-only, disk full) raises its error and keeps the pending row, so Update may be
    // retried. After AddNew+Update the new row joins the key set at its end.
    Mode EditMode() const { return mode_; }
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();  // 3020 when nothing is pending
    void Delete();  // the current row, in one transaction; then no current record

    // Fields by name (any letter case); an unknown name raises 3265. Null is an invalid
    // QVariant; writing an empty text writes Null. While AddNew or Edit is pending, field()
    // reads the pending values; otherwise the current row (3021 without one, 3167 when
    // someone else deleted it).
    static int fieldIndex(const QString& name);  // -1 when unknown
    QVariant field(const QString& name) const;
    QVariant field(int index) const;
    void setField(const QString& name, const QVariant& value);
    void setField(int index, const QVariant& value);

    // Finds take criteria of the form [Field] Like 'pattern' (see FindCriteria). On a match
    // the row becomes current; otherwise NoMatch() and the position stays. Next and
    // Previous start beside the current row; from BOF FindNext starts at the first row,
    // from EOF FindPrevious at the last.
    void FindFirst(QStringView criteria);
    void FindLast(QStringView criteria);
    void FindNext(QStringView criteria);
    void FindPrevious(QStringView criteria);
    // The same with the criteria as data (a field and a pattern, nothing to parse).
    void FindFirst(const FindCriteria& criteria);
    void FindLast(const FindCriteria& criteria);
    void FindNext(const FindCriteria& criteria);
    void FindPrevious(const FindCriteria& criteria);
    bool NoMatch() const { return noMatch_; }
    // Readies fast finds on one field for patterns such as the search box's "text*": the rows'
    // order by that field is read once, on a thread of its own, and kept in step with every
    // write from then on. It returns at once; until the read is done, finds read the file as
    // they do without it. Finds give the same results with or without it; a failure here only
    // leaves them slower.
    void prepareFinds(int fieldIndex) noexcept;
    // Whether the fast finds on the field are ready now; with `wait`, once they are (false only
    // when they cannot be had).
    bool findsReady(int fieldIndex, bool wait = false) noexcept;

    // Record identity and history (docs/FILE-FORMAT.md). Every Update and Delete writes the
    // version it replaces into the history in its own transaction.
    QString recordId() const;  // the current row's id; 3021 without one
    qint64 lastVersion() const;  // the history row the last write through this set wrote; 0 when none
    bool seekRecord(const QString& recordId);  // makes that record current; false when it is not in the set
    // Puts the record of history row `version` back as it was before that change: a change that
    // added it removes it again; otherwise the record gets that row's stored fields, brought back
    // with its id (and its old rowid when free) if it is deleted. One transaction with a history
    // row of its own, whose number it returns. Afterwards the record is current, or, when it was
    // removed, there is no current record as after Delete.
    // With `onlyIfUnchanged` (undo), the record must still be as that change left it: removed
    // since, it fails with dberr::RecordDeleted (3167), changed since with dberr::ChangedSince
    // (3197), and nothing is written.
    qint64 revertTo(qint64 version, bool onlyIfUnchanged);

    bool isOpen() const { return conn_ != nullptr; }
    void Close();

    void addListener(RecordsetListener* listener);
    void removeListener(RecordsetListener* listener);

private:
    friend class Database;
    explicit Recordset(std::shared_ptr<detail::Connection> conn);

    enum class FindFrom { First, Last, Next, Previous };
    void find(const FindCriteria& c, FindFrom from);
    int scan(int fieldIndex, const LikePattern& pattern, int start, bool forward);
    int scanUnsorted(int fieldIndex, const LikePattern& pattern, int start, bool forward);

    void ensureOpen() const;
    void requireCurrent() const;
    void moveTo(qsizetype index);
    void notifyLeaving();
    void notifyMoved();
    void discardPending();
    void loadRow() const;
    void appendKey(qint64 rowid);
    void writeTransaction(const QString& action, const std::function<void()>& body);
    detail::Statement& updateStatement(unsigned mask);
    detail::Statement& findStatement(int fieldIndex, bool forward);
    [[noreturn]] void throwEngine(int rc, const QString& action) const;

    std::shared_ptr<detail::Connection> conn_;
    sqlite3* db_ = nullptr;

    KeySet keys_;
    bool sorted_ = true;  // keys_ ascending, so finds can walk the table beside them
    qsizetype pos_ = -1;  // -1 BOF, keys_.size() EOF
    bool onDeleted_ = false;  // pos_ is then the row after the deleted one
    bool noMatch_ = false;

    Mode mode_ = Mode::None;
    std::array<QVariant, kFieldCount> buffer_;
    unsigned dirty_ = 0;
    qint64 editRowId_ = 0;
    qint64 lastVersion_ = 0;

    qsizetype positionOf(qint64 rowid) const;
    void rowJoined(qint64 rowid);
    void rowLeft(qint64 rowid);

    mutable std::array<QVariant, kFieldCount> row_;
    mutable bool rowLoaded_ = false;

    std::vector<RecordsetListener*> listeners_;

    enum class Stmt { Row, Insert, Delete, IdOfRow, RowOfId, Count };
    detail::Statement& statement(Stmt which) const;
    mutable std::array<std::unique_ptr<detail::Statement>, size_t(Stmt::Count)> stmts_;
    std::map<unsigned, std::unique_ptr<detail::Statement>> updateStmts_;
    std::array<std::unique_ptr<detail::Statement>, kFieldCount * 2> findStmts_;

    // Fast finds: an index for each field that prepareFinds asked for, built again when the file
    // changed under it; the key-set changes below keep it in step with our own writes. It is
    // built on a thread of its own, or here where that thread could not read the file.
    std::array<std::unique_ptr<FindIndex>, kFieldCount> indexes_;
    std::array<std::unique_ptr<FindIndexBuild>, kFieldCount> builds_;
    std::array<bool, kFieldCount> indexWanted_ {};
    std::array<bool, kFieldCount> buildHere_ {};
    FindIndex* usableIndex(int fieldIndex);
    void indexRowWritten(qsizetype position, unsigned fields);
    void indexRowErased(qsizetype position);
    void dropIndexes();
};

}  // namespace kestrine
