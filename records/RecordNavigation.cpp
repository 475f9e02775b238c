#include "records/RecordNavigation.h"

#include <QAction>

#include "platform/Errors.h"
#include "platform/MainWindowShell.h"
#include "platform/Prompts.h"
#include "platform/db/Recordset.h"
#include "platform/widgets/KeyedToolbar.h"
#include "platform/widgets/StatusPanels.h"
#include "records/model/CurrentRecord.h"

namespace kestrine {

RecordNavigation::RecordNavigation(Prompts& prompts, ErrorReporter& errors, CurrentRecord& record,
                                   const Widgets& widgets, MainWindowShell& shell)
    : prompts_(prompts), errors_(errors), w_(widgets), record_(record), shell_(shell)
{ }

Recordset& RecordNavigation::recordset() const
{
    return record_.requireRecordset();
}

void RecordNavigation::showRecordCount()
{
    w_.status->setPanelText(1, QStringLiteral("Number of records:  ")
                                   + QString::number(recordset().RecordCount()));
}

void RecordNavigation::enableFirstAndPrevious(bool on, Switches switches)
{
    w_.toolbar->button(QStringLiteral("BOF"))->setEnabled(on);
    w_.toolbar->button(QStringLiteral("Previous"))->setEnabled(on);
    if (switches == Switches::MenuAndToolbar) {
        w_.mnuBOF->setEnabled(on);
        w_.mnuPreviousRecord->setEnabled(on);
    }
}

void RecordNavigation::enableNextAndLast(bool on, Switches switches)
{
    w_.toolbar->button(QStringLiteral("Next"))->setEnabled(on);
    w_.toolbar->button(QStringLiteral("EOF"))->setEnabled(on);
    if (switches == Switches::MenuAndToolbar) {
        w_.mnuNextRecord->setEnabled(on);
        w_.mnuEOF->setEnabled(on);
    }
}

void RecordNavigation::enableAll(bool on)
{
    enableFirstAndPrevious(on, Switches::MenuAndToolbar);
    enableNextAndLast(on, Switches::MenuAndToolbar);
}

QList<QAction*> RecordNavigation::commands() const
{
    KeyedToolbar& bar = *w_.toolbar;
    return {w_.mnuBOF,
            w_.mnuPreviousRecord,
            w_.mnuNextRecord,
            w_.mnuEOF,
            bar.button(QStringLiteral("BOF")),
            bar.button(QStringLiteral("Previous")),
            bar.button(QStringLiteral("Next")),
            bar.button(QStringLiteral("EOF"))};
}

void RecordNavigation::holdWhileEditing()
{
    if (held_)
        return;
    held_ = true;
    enabledBeforeHold_.clear();
    for (QAction* command : commands()) {
        enabledBeforeHold_.append(command->isEnabled());
        command->setEnabled(false);
    }
}

void RecordNavigation::releaseAfterEditing()
{
    if (!held_)
        return;
    held_ = false;
    const QList<QAction*> all = commands();
    for (qsizetype i = 0; i < all.size() && i < enabledBeforeHold_.size(); ++i)
        all[i]->setEnabled(enabledBeforeHold_[i]);
}

// Every step ignores its own failure, so an empty or unbound table still sets the switches.
void RecordNavigation::moveFirst(Switches switches)
{
    if (held_)
        return;
    ignoreErrors({
        [&] { recordset().MoveFirst(); },
        [&] { enableNextAndLast(true, switches); },
        [&] { enableFirstAndPrevious(false, switches); },
    });
}

void RecordNavigation::moveLast(Switches switches)
{
    if (held_)
        return;
    ignoreErrors({
        [&] { recordset().MoveLast(); },
        [&] { enableNextAndLast(false, switches); },
        [&] { enableFirstAndPrevious(true, switches); },
    });
}

void RecordNavigation::moveNext(Switches switches)
{
    step(true, switches);
}
void RecordNavigation::movePrevious(Switches switches)
{
    step(false, switches);
}

// Next and Previous mirror each other. A step off the end leaves no current record; only the
// step after it comes back to the end record and says so.
void RecordNavigation::step(bool towardEnd, Switches switches)
{
    if (held_)
        return;
    const auto enableBehind = [&](bool on) {
        towardEnd ? enableFirstAndPrevious(on, switches) : enableNextAndLast(on, switches);
    };
    const auto enableAhead = [&](bool on) {
        towardEnd ? enableNextAndLast(on, switches) : enableFirstAndPrevious(on, switches);
    };
    ignoreError([&] { enableBehind(true); });
    bool pastTheEnd = false;
    ignoreError([&] { pastTheEnd = towardEnd ? recordset().EOF_() : recordset().BOF(); });
    if (!pastTheEnd) {
        ignoreError([&] { towardEnd ? recordset().MoveNext() : recordset().MovePrevious(); });
        return;
    }
    ignoreErrors({
        [&] { enableAhead(false); },
        [&] { towardEnd ? recordset().MoveLast() : recordset().MoveFirst(); },
        [&] {
            prompts_.inform(towardEnd ? QStringLiteral("Last Record in Database")
                                      : QStringLiteral("Beginning of Database"));
        },
    });
}

void RecordNavigation::countedMove(const std::function<void()>& move)
{
    if (held_)
        return;
    ignoreError([&] { showRecordCount(); });
    move();
}

void RecordNavigation::mnuBOF_Click()
{
    countedMove([this] { moveFirst(Switches::MenuAndToolbar); });
}
void RecordNavigation::mnuPreviousRecord_Click()
{
    countedMove([this] { movePrevious(Switches::MenuAndToolbar); });
}
void RecordNavigation::mnuNextRecord_Click()
{
    countedMove([this] { moveNext(Switches::MenuAndToolbar); });
}
void RecordNavigation::mnuEOF_Click()
{
    countedMove([this] { moveLast(Switches::MenuAndToolbar); });
}

void RecordNavigation::Data1_MouseDown(Qt::MouseButton button)
{
    trapCommon(errors_, [&] {
        if (button == Qt::RightButton)
            shell_.showContextHelp(w_.navigator);
        showRecordCount();
        if (record_.searching())
            record_.setMode(CurrentRecord::Mode::Browse);  // ends it; the search panel follows
    });
}

}  // namespace kestrine
