#include "records/RecordNavigation.h"

#include "app/AppState.h"
#include "app/MainWindowParts.h"
#include "platform/Errors.h"
#include "platform/ForeColour.h"
#include "platform/Prompts.h"
#include "platform/db/DataControl.h"
#include "platform/db/Recordset.h"
#include "platform/widgets/KeyedToolbar.h"
#include "platform/widgets/StatusPanels.h"
#include <QAction>
#include <QFont>

namespace kestrine {

RecordNavigation::RecordNavigation(MainWindowParts& parts) : p_(parts) {}

Recordset& RecordNavigation::recordset() const
{
    Recordset* rs = p_.ui->Data1->recordset();
    if (!rs)
        throw AppError(91, QStringLiteral("Kestrine"),
                       QStringLiteral("No database is open."));
    return *rs;
}

void RecordNavigation::showRecordCount()
{
    p_.status->setPanelText(1, QStringLiteral("Number of records:  ")
                                   + QString::number(recordset().RecordCount()));
}

void RecordNavigation::enableFirstAndPrevious(bool on, Switches switches)
{
    p_.toolbar->button(QStringLiteral("BOF"))->setEnabled(on);
    p_.toolbar->button(QStringLiteral("Previous"))->setEnabled(on);
    if (switches == Switches::MenuAndToolbar) {
        p_.ui->mnuBOF->setEnabled(on);
        p_.ui->mnuPreviousRecord->setEnabled(on);
    }
}

void RecordNavigation::enableNextAndLast(bool on, Switches switches)
{
    p_.toolbar->button(QStringLiteral("Next"))->setEnabled(on);
    p_.toolbar->button(QStringLiteral("EOF"))->setEnabled(on);
    if (switches == Switches::MenuAndToolbar) {
        p_.ui->mnuNextRecord->setEnabled(on);
        p_.ui->mnuEOF->setEnabled(on);
    }
}

void RecordNavigation::enableAll(bool on)
{
    enableFirstAndPrevious(on, Switches::MenuAndToolbar);
    enableNextAndLast(on, Switches::MenuAndToolbar);
}

QList<QAction*> RecordNavigation::commands() const
{
    const Ui::frmMainLogin& ui = *p_.ui;
    KeyedToolbar& bar = *p_.toolbar;
    return {ui.mnuBOF, ui.mnuPreviousRecord, ui.mnuNextRecord, ui.mnuEOF,
            bar.button(QStringLiteral("BOF")), bar.button(QStringLiteral("Previous")),
            bar.button(QStringLiteral("Next")), bar.button(QStringLiteral("EOF"))};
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

void RecordNavigation::moveNext(Switches switches) { step(true, switches); }
void RecordNavigation::movePrevious(Switches switches) { step(false, switches); }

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
            p_.state->prompts.inform(towardEnd ? QStringLiteral("Last Record in Database")
                                               : QStringLiteral("Beginning of Database"));
        },
    });
}

void RecordNavigation::mnuBOF_Click()
{
    if (held_)
        return;
    ignoreError([&] { showRecordCount(); });
    moveFirst(Switches::MenuAndToolbar);
}

void RecordNavigation::mnuPreviousRecord_Click()
{
    if (held_)
        return;
    ignoreError([&] { showRecordCount(); });
    movePrevious(Switches::MenuAndToolbar);
}

void RecordNavigation::mnuNextRecord_Click()
{
    if (held_)
        return;
    ignoreError([&] { showRecordCount(); });
    moveNext(Switches::MenuAndToolbar);
}

void RecordNavigation::mnuEOF_Click()
{
    if (held_)
        return;
    ignoreError([&] { showRecordCount(); });
    moveLast(Switches::MenuAndToolbar);
}

void RecordNavigation::Data1_MouseDown(Qt::MouseButton button)
{
    trapCommon(p_.state->errors, [&] {
        if (button == Qt::RightButton)
            p_.shell->showContextHelp(p_.ui->Data1);
        showRecordCount();
        if (p_.state->Searching)
            endSearch();
    });
}

// A press on the navigator during a search forces Browse mode.
void RecordNavigation::endSearch()
{
    Ui::frmMainLogin& ui = *p_.ui;
    p_.state->Searching = false;
    ui.optBrowse->setChecked(true);
    ui.optBrowse->setFocus();
    for (QWidget* button : {static_cast<QWidget*>(ui.cmdBOF), static_cast<QWidget*>(ui.cmdEOF),
                            static_cast<QWidget*>(ui.cmdFindNext), static_cast<QWidget*>(ui.cmdFindPre)})
        button->setEnabled(false);
    setForeColour(ui.Frame2, p_.state->colourBlack);
    QFont font = ui.Frame2->font();
    font.setBold(false);
    ui.Frame2->setFont(font);
    ui.txtFindUserName->clear();
    p_.status->setPanelText(1, kBrowseText);
}

}  // namespace kestrine
