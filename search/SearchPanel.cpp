/*
 * Drives a prefix search over the current record's recordset from three option buttons, a text box
 * and four find buttons. Choosing a field goes through enterSearchMode(), which puts the record in
 * Searching mode and opens the box and buttons; from then on typing runs FindFirst and the buttons
 * run findMatch(), both with a pattern from criteria() on the field searchedField() gives.
 * Choosing Browse closes those controls but leaves the record's mode alone. When the record itself
 * returns to Browse, endSearch() follows, unless resetAtLoad() made that change.
 */
#include "search/SearchPanel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include "shell/SharedValues.h"
#include "platform/Errors.h"
#include "platform/ForeColour.h"
#include "platform/Prompts.h"
#include "platform/db/FindCriteria.h"
#include "platform/db/Recordset.h"
#include "platform/widgets/StatusPanels.h"
#include "records/BrowseText.h"
#include "records/model/CurrentRecord.h"

namespace kestrine {

SearchPanel::SearchPanel(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                         CurrentRecord& record, const Widgets& widgets)
    : prompts_(prompts), errors_(errors), values_(values), record_(record), w_(widgets)
{
    const Widgets& ui = w_;
    // Uses toggled rather than clicked, so a setChecked() from code runs the handler as well;
    // endSearch() relies on that. An option being switched off also sends toggled, hence the test
    // of `on`.
    const auto onSelected = [this](QRadioButton* option, void (SearchPanel::*handler)()) {
        connect(option, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
    };
    onSelected(ui.optBrowse, &SearchPanel::optBrowse_Click);
    onSelected(ui.optSiteName, &SearchPanel::optSiteName_Click);
    onSelected(ui.optUserName, &SearchPanel::optUserName_Click);
    connect(ui.txtFindUserName, &QLineEdit::textChanged, this, [this] { txtFindUserName_Change(); });
    connect(ui.cmdBOF, &QAbstractButton::clicked, this, [this] { cmdBOF_Click(); });
    connect(ui.cmdEOF, &QAbstractButton::clicked, this, [this] { cmdEOF_Click(); });
    connect(ui.cmdFindNext, &QAbstractButton::clicked, this, [this] { cmdFindNext_Click(); });
    connect(ui.cmdFindPre, &QAbstractButton::clicked, this, [this] { cmdFindPre_Click(); });
    ui.txtFindUserName->installEventFilter(this);
    // Adding or editing in the middle of a search does not end it, since only a change to Browse
    // counts.
    connect(&record_, &CurrentRecord::modeChanged, this, [this](CurrentRecord::Mode mode) {
        if (mode == CurrentRecord::Mode::Browse && !settingMode_)
            endSearch();
    });

    // A bold frame caption must not make the controls inside it bold.
    for (QWidget* frame : {static_cast<QWidget*>(ui.Frame1), static_cast<QWidget*>(ui.Frame2)})
        for (QWidget* child : frame->findChildren<QWidget*>()) {
            // Setting the weight on the child itself fixes it there, so the bold that
            // setFramesSearching() later gives Frame2 is not inherited.
            QFont font = child->font();
            font.setBold(false);
            child->setFont(font);
        }
}

FindCriteria SearchPanel::criteria(const QString& field, const QString& text)
{
    // Typing "goo" gives "goo*"; an empty box gives "*".
    return FindCriteria::like(field, text + QLatin1Char('*'));
}

QString SearchPanel::searchedField() const
{
    if (w_.optUserName->isChecked())
        return QStringLiteral("UserName");
    if (w_.optSiteName->isChecked())
        return QStringLiteral("WebSiteName");
    return {};
}

void SearchPanel::enableFindButtons(bool on)
{
    const Widgets& ui = w_;
    for (QWidget* button : {static_cast<QWidget*>(ui.cmdBOF), static_cast<QWidget*>(ui.cmdEOF),
                            static_cast<QWidget*>(ui.cmdFindNext), static_cast<QWidget*>(ui.cmdFindPre)})
        button->setEnabled(on);
}

void SearchPanel::setFramesSearching(bool searching)
{
    const Widgets& ui = w_;
    QFont font = ui.Frame2->font();
    font.setBold(searching);
    ui.Frame2->setFont(font);
    const int colour = searching ? values_.colourRed : values_.colourBlack;
    setForeColour(ui.Frame2, colour);
    setForeColour(ui.Frame1, colour);
}

// The text in the box is left as it is, so switching between the two search fields runs no find
// until the user types or presses a find button.
void SearchPanel::enterSearchMode(const QString& findType, QRadioButton* chosen)
{
    trapCommon(errors_, [&] {
        const Widgets& ui = w_;
        FindType = findType;
        record_.setMode(CurrentRecord::Mode::Searching);
        enableFindButtons(true);
        // Browse mode disables this frame, and a box inside a disabled frame cannot take the
        // focus, so this has to come before setFocus().
        ui.Frame2->setEnabled(true);
        w_.status->setPanelText(1, FindType + ui.txtFindUserName->text());
        ui.txtFindUserName->setFocus();
        for (QRadioButton* option : {ui.optBrowse, ui.optSiteName, ui.optUserName})
            setForeColour(option, option == chosen ? values_.colourRed : values_.colourBlack);
        ui.lbldata1->setEnabled(false);
        emit navigationEnabled(false);
        setFramesSearching(true);
        ui.txtFindUserName->setReadOnly(false);
    });
    // Typing finds at once from here on, however many records there are.
    ignoreError([&] { record_.requireRecordset().prepareFinds(Recordset::fieldIndex(searchedField())); });
}

void SearchPanel::optSiteName_Click()
{
    enterSearchMode(QStringLiteral("Finding Sites that = "), w_.optSiteName);
}

void SearchPanel::optUserName_Click()
{
    enterSearchMode(QStringLiteral("Finding Users that = "), w_.optUserName);
}

void SearchPanel::optBrowse_Click()
{
    trapCommon(errors_, [&] {
        const Widgets& ui = w_;
        // The search itself goes on until the record navigator is pressed.
        setForeColour(ui.optSiteName, values_.colourBlack);
        setForeColour(ui.optUserName, values_.colourBlack);
        setForeColour(ui.optBrowse, values_.colourBlue.toInt());
        enableFindButtons(false);
        setFramesSearching(false);
        ui.lbldata1->setEnabled(true);
        emit navigationEnabled(true);
        ui.Frame2->setEnabled(false);
        // This can send textChanged, but with Browse chosen searchedField() is empty and the
        // handler returns without a find.
        ui.txtFindUserName->clear();
        ui.txtFindUserName->setReadOnly(true);
        w_.status->setPanelText(1, kBrowseText);
    });
}

void SearchPanel::txtFindUserName_Change()
{
    const QString field = searchedField();
    if (field.isEmpty())
        return;
    const Widgets& ui = w_;
    // Stays false if no recordset is attached, because the find and the NoMatch() step then both
    // fail: no message appears and the typed text is kept.
    bool noMatch = false;
    // Engine and control errors are skipped step by step while the user types: a find that
    // fails (an unfinished "[") leaves the last find's no-match standing.
    ignoreErrors({
        [&] { w_.status->setPanelText(1, FindType + ui.txtFindUserName->text()); },
        [&] { record_.requireRecordset().FindFirst(criteria(field, ui.txtFindUserName->text())); },
        [&] { noMatch = record_.requireRecordset().NoMatch(); },
    });
    if (!noMatch)
        return;
    // If "zz" has no match, the message is followed by clear(), whose nested run looks for "*".
    // Should that find nothing either, the message comes once more, but clearing an empty box
    // sends no textChanged, so the nesting ends there.
    ignoreErrors({
        [&] { prompts_.inform(QStringLiteral("No Records Found.")); },
        // Clearing runs this handler again at once, finding the first record with the field set.
        [&] { ui.txtFindUserName->clear(); },
        [&] { w_.status->setPanelText(1, QStringLiteral("Finding Records")); },
    });
}

void SearchPanel::txtFindUserName_Click()
{
    if (w_.optBrowse->isChecked())
        prompts_.inform(QStringLiteral("Please select your search option."));
}

void SearchPanel::txtFindUserName_GotFocus()
{
    QLineEdit* box = w_.txtFindUserName;
    // After the focus change has placed the cursor, so the selection sticks.
    QTimer::singleShot(0, box, [box] { box->selectAll(); });
}

void SearchPanel::enableDirection(bool towardEnd, bool on)
{
    const Widgets& ui = w_;
    (towardEnd ? ui.cmdFindNext : ui.cmdFindPre)->setEnabled(on);
    (towardEnd ? ui.cmdEOF : ui.cmdBOF)->setEnabled(on);
}

// Runs one find, then sets the buttons from its outcome. cmdFindNext passes towardEnd true and
// jump false: cmdFindPre and cmdBOF are enabled, and if NoMatch() is true cmdFindNext and cmdEOF
// are disabled and "Last Record" is shown. A find that throws leaves the buttons as they were,
// because they change only after it returns.
void SearchPanel::findMatch(void (Recordset::*find)(const FindCriteria&), bool towardEnd, bool jump)
{
    trapCommon(errors_, [&] {
        const QString field = searchedField();
        if (field.isEmpty())
            return;
        Recordset& rs = record_.requireRecordset();
        (rs.*find)(criteria(field, w_.txtFindUserName->text()));
        // Any step opens the way back; a jump to either end closes the way on, and so does a
        // step that found nothing more.
        enableDirection(!towardEnd, true);
        if (jump) {
            enableDirection(towardEnd, false);
        } else if (rs.NoMatch()) {
            enableDirection(towardEnd, false);
            prompts_.inform(towardEnd ? QStringLiteral("Last Record") : QStringLiteral("First Record"));
        }
    });
}

void SearchPanel::cmdBOF_Click()
{
    findMatch(&Recordset::FindFirst, false, true);
}
void SearchPanel::cmdEOF_Click()
{
    findMatch(&Recordset::FindLast, true, true);
}
void SearchPanel::cmdFindNext_Click()
{
    findMatch(&Recordset::FindNext, true, false);
}
void SearchPanel::cmdFindPre_Click()
{
    findMatch(&Recordset::FindPrevious, false, false);
}

void SearchPanel::resetAtLoad()
{
    const Widgets& ui = w_;
    ignoreErrors({
        [&] {
            // setMode() sends modeChanged before it returns; the flag keeps that from running
            // endSearch(), which would move the focus to the Browse option during the load.
            settingMode_ = true;
            record_.setMode(CurrentRecord::Mode::Browse);
            settingMode_ = false;
        },
        [&] { enableFindButtons(false); },
        [&] { ui.txtFindUserName->clear(); },
        [&] { w_.status->setPanelText(1, kBrowseText); },
        [&] {
            {
                // An option that is already checked sends no toggled, while a newly checked one
                // would run the handler. Blocking the signal and calling the handler directly
                // gives exactly one run in both cases.
                const QSignalBlocker quiet(ui.optBrowse);
                ui.optBrowse->setChecked(true);
            }
            optBrowse_Click();
        },
    });
}

void SearchPanel::endSearch()
{
    const Widgets& ui = w_;
    // Runs optBrowse_Click() through toggled if a search field was still chosen. If the user had
    // already gone back to Browse nothing is toggled, so the lines below reset the controls
    // themselves.
    ui.optBrowse->setChecked(true);
    ui.optBrowse->setFocus();
    enableFindButtons(false);
    setForeColour(ui.Frame2, values_.colourBlack);
    QFont font = ui.Frame2->font();
    font.setBold(false);
    ui.Frame2->setFont(font);
    ui.txtFindUserName->clear();
    w_.status->setPanelText(1, kBrowseText);
}

// Watches the box without consuming anything: the base class result lets the event go on to it. A
// filter sees mouse events even for a disabled widget, so the hint in txtFindUserName_Click() can
// appear while Browse mode has Frame2 disabled.
bool SearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == w_.txtFindUserName) {
        if (event->type() == QEvent::FocusIn)
            txtFindUserName_GotFocus();
        else if (event->type() == QEvent::MouseButtonRelease
                 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            txtFindUserName_Click();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrine
