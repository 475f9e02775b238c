#pragma once
// The undo and redo of the run: history row numbers of the changes made through the main
// window's recordset. Undo of row h puts the record back as it was before h (only while the
// record is still as h left it); the row that undo wrote goes on the redo stack, and redo is the
// undo of that row. Nothing here rewrites history: every step is a change with a row of its own.
// Widget-free: it follows the recordset as one of its listeners.
#include <QObject>
#include <QString>
#include <vector>

#include "platform/db/RecordHistory.h"
#include "platform/db/Recordset.h"

namespace kestrine {

class Database;

// "change", "addition" or "deletion": what a change of that kind is called in a sentence.
QString changeNoun(ChangeKind kind);
// "Changed", "Added" or "Deleted", as a list of versions names it.
QString changeName(ChangeKind kind);
// The names of the record's seven fields as the user knows them, in table Data's order.
QString fieldTitle(int field);

// The history row whose undoing brings back version `index` of `versions` (newest first, as
// RecordHistory::versions gives them): the row of the change that replaced it. 0 when that
// version cannot be restored (it is the current one, the entry that says the record went, or
// the change after it is not known).
qint64 restoreRowFor(const std::vector<RecordVersion>& versions, std::size_t index);

// When a change was made, in local time and the locale's short date and time; empty when unknown.
QString localTimeText(const QDateTime& at);

class UndoStack : public QObject, public RecordsetListener {
    Q_OBJECT
public:
    explicit UndoStack(QObject* parent = nullptr);
    ~UndoStack() override;

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    const std::vector<qint64>& undoRows() const { return undo_; }
    const std::vector<qint64>& redoRows() const { return redo_; }

    // What a step did: the kind of the user's change it undid or redid, and the name of the
    // site of the record (as it now stands, or as it was when it went).
    struct Step {
        ChangeKind kind = ChangeKind::Changed;
        QString siteName;
        bool removed = false;  // the record is gone: the recordset has no current record
    };

    // Both write through `recordset`, the main window's, over `database`. When the record was
    // removed or changed since, they write nothing, drop the step (it can never be taken) and
    // throw the engine's error (dberr::RecordDeleted or dberr::ChangedSince) with refusalText as
    // its description, for the user.
    Step undo(Recordset& recordset, const Database& database);
    Step redo(Recordset& recordset, const Database& database);
    // Makes a new current version of a record from history row `version` (restore from a
    // history window): a change like any other, so it goes on the undo stack.
    Step restore(Recordset& recordset, const Database& database, qint64 version);

    // The refusal of a step that cannot be taken, for its message box.
    static QString refusalText(bool undoing, ChangeKind kind, const QString& siteName, int errorNumber);
    // The first status panel's text after a step: "Undone: change of Amazon".
    static QString statusText(bool undoing, const Step& step);
    // The name of the site of the record that history row `version` belongs to: the newest one
    // its history knows.
    static QString siteNameOf(const RecordHistory& history, qint64 version);

    // Another file: nothing of the last one can be undone here.
    void clear();

    // Recordset listener: a write through the recordset followed is a new change (it clears the
    // redo stack); another recordset, handed on by its owner this way, is followed from then on
    // and starts from its own last write.
    void recordsetMoved(Recordset& recordset) override;
    void recordsetGone(Recordset& recordset) override;

signals:
    // Something can be undone or redone that could not, or the other way round.
    void changed();
    // The recordset followed is a new one: the file may be another.
    void recordsetOpened();

private:
    enum class Stack { Undo, Redo };
    Step revert(Recordset& recordset, const Database& database, qint64 version, bool onlyIfUnchanged,
                ChangeKind kind);
    Step take(Stack from, Recordset& recordset, const Database& database);

    std::vector<qint64> undo_;
    std::vector<qint64> redo_;
    Recordset* followed_ = nullptr;
    qint64 last_ = 0;  // the row the last revert of ours wrote
    qint64 seen_ = 0;  // the recordset's last write that this stack has taken into account
    bool own_ = false;  // a write of ours is under way: not a new change of the user
};

}  // namespace kestrine
