/*
 * Adds the undo, redo and history items to the Database menu and carries them out on the data
 * control's recordset. Signals from the undo stack and the current record decide which items are
 * enabled, and each handler checks its own conditions again before it acts. The change itself is
 * made by the undo stack; showAfter then settles the window on a record. When another recordset is
 * opened, a queued call empties the stack if the file is a different one and gives the notice of
 * an unreadable history.
 */
#include "history/HistoryMenu.h"

#include <QAction>
#include <QMenu>

#include "history/frmDeletedRecords.h"
#include "history/frmRecordHistory.h"
#include "platform/Errors.h"
#include "platform/MainWindowStacking.h"
#include "platform/Prompts.h"
#include "platform/db/DataControl.h"
#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/widgets/StatusPanels.h"
#include "records/RecordNavigation.h"
#include "records/model/CurrentRecord.h"
#include "shell/SharedValues.h"

namespace kestrine {

namespace {

QAction* addItem(QMenu* menu, const char* name, const QString& text, const QKeySequence& shortcut = {})
{
    QAction* item = menu->addAction(text);
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(shortcut);
    // Disabled until updateItems finds a recordset to work on.
    item->setEnabled(false);
    return item;
}

}  // namespace

HistoryMenu::HistoryMenu(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                         const CipherKeys& keys, MainWindowStacking& stacking, const Widgets& widgets,
                         CurrentRecord& record, RecordNavigation& navigation)
    : prompts_(prompts), errors_(errors), values_(values), keys_(keys), stacking_(stacking), w_(widgets),
      record_(record), navigation_(navigation)
{
    QMenu* menu = w_.mnuDatabase;
    menu->addSeparator();
    mnuUndo_ = addItem(menu, "mnuUndo", QStringLiteral("Und&o Last Change"),
                       QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo_ = addItem(menu, "mnuRedo", QStringLiteral("&Redo Change"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    mnuRecordHistory_ = addItem(menu, "mnuRecordHistory", QStringLiteral("Record &History..."),
                                QKeySequence(Qt::CTRL | Qt::Key_H));
    mnuDeletedRecords_ = addItem(menu, "mnuDeletedRecords", QStringLiteral("Dele&ted Records..."));
    connect(mnuUndo_, &QAction::triggered, this, [this] { mnuUndo_Click(); });
    connect(mnuRedo_, &QAction::triggered, this, [this] { mnuRedo_Click(); });
    connect(mnuRecordHistory_, &QAction::triggered, this, [this] { mnuRecordHistory_Click(); });
    connect(mnuDeletedRecords_, &QAction::triggered, this, [this] { mnuDeletedRecords_Click(); });

    connect(&stack_, &UndoStack::changed, this, [this] { updateItems(); });
    // The file is looked at once the opening is done: the data control has it by then.
    connect(
        &stack_, &UndoStack::recordsetOpened, this, [this] { fileOpened(); }, Qt::QueuedConnection);
    connect(&record_, &CurrentRecord::recordChanged, this, [this] { updateItems(); });
    connect(&record_, &CurrentRecord::valueChanged, this, [this] { updateItems(); });
    connect(&record_, &CurrentRecord::modeChanged, this, [this] { updateItems(); });
    // Comes after the connections, so that whatever the stack signals from here on is heard.
    w_.Data1->follow(&stack_);
}

HistoryMenu::~HistoryMenu()
{
    // stack_ is destroyed after this body has run; the data control must have let go of it by
    // then.
    w_.Data1->unfollow(&stack_);
}

QString HistoryMenu::historyUnreadableText()
{
    return QStringLiteral(
        "The history of this database could not be read. The records work as before; Repair "
        "Database, on the maintenance window, rebuilds what it can of it.");
}

void HistoryMenu::warn(const QString& text)
{
    prompts_.warn(text, values_.productName);
}

// Undo and redo while browsing only, and not over values typed into the record and not yet
// written: Ctrl+Z then stays the box's own undo of the typing.
void HistoryMenu::updateItems()
{
    const bool bound = w_.Data1->recordset() != nullptr;
    // The two history windows need no more than this from the edit state, while undo and redo also
    // need browse mode. Deleted Records does not ask for a current record, so it stays available
    // in a file whose records have all been deleted.
    const bool settled = bound && !record_.entering() && !record_.changed();
    const bool browsing = settled && record_.mode() == CurrentRecord::Mode::Browse;
    mnuUndo_->setEnabled(browsing && stack_.canUndo());
    mnuRedo_->setEnabled(browsing && stack_.canRedo());
    mnuRecordHistory_->setEnabled(settled && record_.position() == CurrentRecord::Position::OnRecord);
    mnuDeletedRecords_->setEnabled(settled);
}

void HistoryMenu::fileOpened()
{
    // The call was queued, so the recordset that caused it may be gone again by now.
    const Database* db = w_.Data1->recordset() ? w_.Data1->database() : nullptr;
    if (!db)
        return;
    const QString name = db->name();
    // Opening the same file again keeps its undo and redo steps, because their row numbers still
    // hold.
    if (name != file_) {
        // History rows are numbered within their own file.
        stack_.clear();
        file_ = name;
    }
    updateItems();
    if (told_.contains(name))
        return;
    // Starts as true so that a check which ends in an error is not taken for an unreadable
    // history.
    bool usable = true;
    ignoreError([&] { usable = RecordHistory(*db).usable(); });
    if (!usable) {
        // Noted before the message appears, so that an opening handled while it is up does not
        // bring the same notice twice.
        told_.insert(name);
        warn(historyUnreadableText());
    }
}

void HistoryMenu::mnuUndo_Click()
{
    step(true);
}

void HistoryMenu::mnuRedo_Click()
{
    step(false);
}

// Shared by undo and redo. The conditions of updateItems are tested again because the click
// handlers are public and can be called whatever state the menu items are in.
void HistoryMenu::step(bool undoing)
{
    trapCommon(errors_, [&] {
        Recordset* rs = w_.Data1->recordset();
        if (!rs || record_.mode() != CurrentRecord::Mode::Browse || record_.changed()
            || !(undoing ? stack_.canUndo() : stack_.canRedo()))
            return;
        UndoStack::Step done;
        try {
            done = undoing ? stack_.undo(*rs, *w_.Data1->database()) : stack_.redo(*rs, *w_.Data1->database());
        } catch (const AppError& error) {
            // These two numbers are the stack's refusals: the record was deleted or changed since.
            // Their description is already worded for the user, and the stack has dropped the
            // step. Other errors go on to trapCommon.
            if (error.number != dberr::RecordDeleted && error.number != dberr::ChangedSince)
                throw;
            warn(error.description);
            return;
        }
        showAfter(done);
        w_.status->setPanelText(1, UndoStack::statusText(undoing, done));
    });
}

// The record put back is the one shown; a record taken away leaves the window where a delete
// would.
void HistoryMenu::showAfter(const UndoStack::Step& step)
{
    Recordset& rs = *w_.Data1->recordset();
    // With records A, B and C, taking away B moves on to C; taking away C runs past the end, so
    // MoveLast shows B. When no record is left there is nowhere to move.
    if (step.removed && rs.RecordCount() > 0) {
        rs.MoveNext();
        if (rs.EOF_())
            rs.MoveLast();
    }
    // A step can bring a record back into an empty file, so navigation is turned on again here.
    if (rs.RecordCount() > 0)
        navigation_.enableAll(true);
    updateItems();
}

void HistoryMenu::mnuRecordHistory_Click()
{
    trapCommon(errors_, [&] {
        Recordset* rs = w_.Data1->recordset();
        // The versions are looked up by the current record's id, so there has to be one. Typed
        // values not yet written also stop the command, as a restore would go over them.
        if (!rs || !rs->hasCurrentRecord() || record_.entering() || record_.changed())
            return;
        const Database& db = *w_.Data1->database();
        const RecordHistory history(db);
        if (!history.usable()) {
            warn(historyUnreadableText());
            return;
        }
        const QString name = record_.value(CurrentRecord::WebSiteName);
        qint64 row = 0;
        {
            // The block ends before the restore, so the history window is destroyed first and the
            // main window's stacking is given back next, before the record on show changes.
            // Leaving by Cancel runs the same two destructors. Only the chosen row number is
            // carried out of the block.
            const MainWindowStacking::WhileOwnWindowOpen away(stacking_);
            frmRecordHistory window(history.versions(rs->recordId()), keys_, name, w_.window);
            if (window.exec() != QDialog::Accepted)
                return;
            row = window.chosenRow();
        }
        showAfter(stack_.restore(*rs, db, row));
    });
}

void HistoryMenu::mnuDeletedRecords_Click()
{
    trapCommon(errors_, [&] {
        Recordset* rs = w_.Data1->recordset();
        // Unlike mnuRecordHistory_Click, this asks for no current record: bringing a deleted one
        // back must also work when the file is empty.
        if (!rs || record_.entering() || record_.changed())
            return;
        const Database& db = *w_.Data1->database();
        const RecordHistory history(db);
        if (!history.usable()) {
            warn(historyUnreadableText());
            return;
        }
        qint64 row = 0;
        {
            // Scoped as in mnuRecordHistory_Click, so that window and stacking are dealt with
            // before the restore.
            const MainWindowStacking::WhileOwnWindowOpen away(stacking_);
            frmDeletedRecords window(history.deletedRecords(), keys_, w_.window);
            if (window.exec() != QDialog::Accepted)
                return;
            row = window.chosenRow();
        }
        showAfter(stack_.restore(*rs, db, row));
    });
}

}  // namespace kestrine
