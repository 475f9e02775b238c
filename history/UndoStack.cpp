/*
 * Keeps two lists of history row numbers, one to undo and one to redo, and carries out a step by
 * having the recordset revert the row on top. Such a step writes a history row of its own, whose
 * number goes on the other list, so undo and redo are the same operation with the lists exchanged.
 * The stack also listens to the recordset: a write that it did not make goes on the undo list and
 * empties the redo list. own_ and seen_ tell the two sorts of write apart.
 */
#include "history/UndoStack.h"

#include <QLocale>

#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"

namespace kestrine {

namespace {

// Counted from 0, as in the titles of fieldTitle.
constexpr int kWebSiteName = 1;

// The change a history row undoes when it was itself written by an undo: removing a record
// undoes its addition, bringing it back its deletion.
ChangeKind undoneBy(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Added: return ChangeKind::Deleted;
    case ChangeKind::Deleted: return ChangeKind::Added;
    case ChangeKind::Changed: break;
    }
    return ChangeKind::Changed;
}

}  // namespace

QString changeNoun(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Added: return QStringLiteral("addition");
    case ChangeKind::Deleted: return QStringLiteral("deletion");
    case ChangeKind::Changed: break;
    }
    return QStringLiteral("change");
}

QString changeName(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Added: return QStringLiteral("Added");
    case ChangeKind::Deleted: return QStringLiteral("Deleted");
    case ChangeKind::Changed: break;
    }
    return QStringLiteral("Changed");
}

QString fieldTitle(int field)
{
    // Indexed by field number, so the order must match the recordset's fields and there must be a
    // title for each of its kFieldCount fields.
    static const char* const titles[] = {"User Name",        "Web Site Name", "Login Name", "Password",
                                         "Web Site Address", "Type Site",     "Comments"};
    return field >= 0 && field < Recordset::kFieldCount ? QString::fromLatin1(titles[field]) : QString();
}

QString localTimeText(const QDateTime& at)
{
    return at.isValid() ? QLocale().toString(at.toLocalTime(), QLocale::ShortFormat) : QString();
}

// Expects the newest version first, so index - 1 is the change that replaced the chosen one. For
// rows 9, 7 and 4, choosing index 2 gives 7, because row 7 holds the record as row 4 left it. 0
// means that there is nothing to restore, as for the newest version.
qint64 restoreRowFor(const std::vector<RecordVersion>& versions, std::size_t index)
{
    if (index == 0 || index >= versions.size())
        return 0;
    const RecordVersion& chosen = versions[index];
    const RecordVersion& next = versions[index - 1];
    // The change that replaced it holds it as the version before; an addition holds nothing.
    if (chosen.current || chosen.kind == ChangeKind::Deleted || next.kind == ChangeKind::Added)
        return 0;
    return next.version;
}

UndoStack::UndoStack(QObject* parent) : QObject(parent) { }

UndoStack::~UndoStack()
{
    // Otherwise the recordset would go on calling a stack that no longer exists.
    if (followed_)
        followed_->removeListener(this);
}

QString UndoStack::siteNameOf(const RecordHistory& history, qint64 version)
{
    const QString before = history.fieldsBefore(version)[kWebSiteName].toString();
    if (!before.isEmpty())
        return before;
    // An addition replaced nothing: the record's versions know its name.
    for (const RecordVersion& v : history.versions(history.recordIdOf(version)))
        if (const QString name = v.fields[kWebSiteName].toString(); !name.isEmpty())
            return name;
    return {};
}

QString UndoStack::refusalText(bool undoing, ChangeKind kind, const QString& siteName, int errorNumber)
{
    // Any number but RecordDeleted reads as "changed"; take passes only the two refusals.
    const QString since = errorNumber == dberr::RecordDeleted ? QStringLiteral("deleted")
                                                              : QStringLiteral("changed");
    return QStringLiteral("The %1 of %2 cannot be %3: the record has been %4 since.\r\nNothing was changed.")
        .arg(changeNoun(kind), siteName, undoing ? QStringLiteral("undone") : QStringLiteral("redone"), since);
}

QString UndoStack::statusText(bool undoing, const Step& step)
{
    return QStringLiteral("%1: %2 of %3")
        .arg(undoing ? QStringLiteral("Undone") : QStringLiteral("Redone"), changeNoun(step.kind),
             step.siteName);
}

UndoStack::Step UndoStack::revert(Recordset& recordset, const Database& database, qint64 version,
                                  bool onlyIfUnchanged, ChangeKind kind)
{
    qint64 written = 0;
    // Set during the write because the recordset may call recordsetMoved from inside it, which
    // would otherwise list the stack's own row as a new change by the user.
    own_ = true;
    try {
        written = recordset.revertTo(version, onlyIfUnchanged);
    } catch (...) {
        // If own_ stayed set after a failure, later changes by the user would never reach the undo
        // list.
        own_ = false;
        seen_ = recordset.lastVersion();
        throw;
    }
    own_ = false;
    // Without this, the next move of the recordset would find an unknown row number and list it as
    // a user's change.
    seen_ = recordset.lastVersion();
    Step step;
    step.kind = kind;
    step.removed = !recordset.hasCurrentRecord();
    if (!step.removed)
        step.siteName = recordset.field(kWebSiteName).toString();
    else
        step.siteName = RecordHistory(database).fieldsBefore(written)[kWebSiteName].toString();
    // The row just written is what the next step in the other direction takes back.
    last_ = written;
    return step;
}

// Undoing with undo_ {4, 7} reverts row 7; if that writes row 8, undo_ is {4} and redo_ {8}.
// Redoing reverts 8, writes 9 and leaves undo_ {4, 9}. The lists change only after the write has
// succeeded.
UndoStack::Step UndoStack::take(Stack from, Recordset& recordset, const Database& database)
{
    std::vector<qint64>& source = from == Stack::Undo ? undo_ : redo_;
    std::vector<qint64>& target = from == Stack::Undo ? redo_ : undo_;
    if (source.empty())
        throw AppError(dberr::NothingToWrite, QStringLiteral("Kestrine"), QStringLiteral("Nothing to undo."));
    const qint64 version = source.back();
    const RecordHistory history(database);
    // A row on the redo list was written by an undo and has the opposite kind. Undoing an addition
    // writes a deletion, and undoneBy turns that back into "addition" for the message.
    const ChangeKind kind = from == Stack::Undo ? history.kindOf(version) : undoneBy(history.kindOf(version));
    const QString name = siteNameOf(history, version);
    try {
        Step step = revert(recordset, database, version, true, kind);
        source.pop_back();
        target.push_back(last_);
        emit changed();
        return step;
    } catch (const AppError& error) {
        if (error.number != dberr::RecordDeleted && error.number != dberr::ChangedSince)
            throw;
        // A refused step is dropped, so that it does not block the older ones beneath it. After
        // other errors both lists stay as they were and the step can be tried again.
        source.pop_back();
        emit changed();
        throw AppError(error.number, error.source, refusalText(from == Stack::Undo, kind, name, error.number));
    }
}

UndoStack::Step UndoStack::undo(Recordset& recordset, const Database& database)
{
    return take(Stack::Undo, recordset, database);
}

UndoStack::Step UndoStack::redo(Recordset& recordset, const Database& database)
{
    return take(Stack::Redo, recordset, database);
}

UndoStack::Step UndoStack::restore(Recordset& recordset, const Database& database, qint64 version)
{
    const RecordHistory history(database);
    // Passing false lets the restore go ahead although the record has changed since. The kind
    // given is provisional: the row that was written tells the real one on the next line.
    Step step = revert(recordset, database, version, false, ChangeKind::Changed);
    step.kind = history.kindOf(last_);
    undo_.push_back(last_);
    // A restore counts as a new change, so the steps undone earlier can no longer be redone.
    redo_.clear();
    emit changed();
    return step;
}

void UndoStack::clear()
{
    if (undo_.empty() && redo_.empty())
        return;
    undo_.clear();
    redo_.clear();
    emit changed();
}

void UndoStack::recordsetMoved(Recordset& recordset)
{
    if (&recordset != followed_) {
        if (followed_)
            followed_->removeListener(this);
        followed_ = &recordset;
        followed_->addListener(this);
        // Starts from the recordset's latest row, so that writes made before it was followed are
        // not offered for undo.
        seen_ = recordset.lastVersion();
        emit recordsetOpened();
        return;
    }
    const qint64 written = recordset.lastVersion();
    // Most calls are plain moves: with seen_ at 7, a last version of 7 means nothing was written,
    // while 8 goes on the undo list. 0 stands for no row at all.
    if (own_ || written == seen_ || written == 0)
        return;
    seen_ = written;
    undo_.push_back(written);
    redo_.clear();
    emit changed();
}

void UndoStack::recordsetGone(Recordset& recordset)
{
    // The end of a recordset that is not followed changes nothing. The lists are kept even when
    // the followed one goes; HistoryMenu::fileOpened clears them if a different file comes next.
    if (&recordset != followed_)
        return;
    followed_->removeListener(this);
    followed_ = nullptr;
}

}  // namespace kestrine
