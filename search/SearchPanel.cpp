#include "search/SearchPanel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include "app/AppState.h"
#include "app/MainWindowParts.h"
#include "platform/Errors.h"
#include "platform/ForeColour.h"
#include "platform/Prompts.h"
#include "platform/db/DataControl.h"
#include "platform/db/Recordset.h"
#include "platform/widgets/StatusPanels.h"
#include "records/RecordNavigation.h"

namespace kestrine {

SearchPanel::SearchPanel(MainWindowParts& parts) : p_(parts)
{
    Ui::frmMainLogin& ui = *p_.ui;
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

    // A bold frame caption must not make the controls inside it bold.
    for (QWidget* frame : {static_cast<QWidget*>(ui.Frame1), static_cast<QWidget*>(ui.Frame2)})
        for (QWidget* child : frame->findChildren<QWidget*>()) {
            QFont font = child->font();
            font.setBold(false);
            child->setFont(font);
        }
}

QString SearchPanel::criteria(const QString& field, const QString& text)
{
    QString pattern = text;
    pattern.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('[') + field + QLatin1String("] Like '") + pattern + QLatin1String("*'");
}

QString SearchPanel::searchedField() const
{
    if (p_.ui->optUserName->isChecked())
        return QStringLiteral("UserName");
    if (p_.ui->optSiteName->isChecked())
        return QStringLiteral("WebSiteName");
    return {};
}

void SearchPanel::enableFindButtons(bool on)
{
    Ui::frmMainLogin& ui = *p_.ui;
    for (QWidget* button : {static_cast<QWidget*>(ui.cmdBOF), static_cast<QWidget*>(ui.cmdEOF),
                            static_cast<QWidget*>(ui.cmdFindNext), static_cast<QWidget*>(ui.cmdFindPre)})
        button->setEnabled(on);
}

void SearchPanel::setFramesSearching(bool searching)
{
    Ui::frmMainLogin& ui = *p_.ui;
    QFont font = ui.Frame2->font();
    font.setBold(searching);
    ui.Frame2->setFont(font);
    const int colour = searching ? p_.state->colourRed : p_.state->colourBlack;
    setForeColour(ui.Frame2, colour);
    setForeColour(ui.Frame1, colour);
}

void SearchPanel::enterSearchMode(const QString& findType, QRadioButton* chosen)
{
    trapCommon(p_.state->errors, [&] {
        Ui::frmMainLogin& ui = *p_.ui;
        FindType = findType;
        p_.state->Searching = true;
        enableFindButtons(true);
        ui.Data1->setEnabled(false);
        ui.Frame2->setEnabled(true);
        p_.status->setPanelText(1, FindType + ui.txtFindUserName->text());
        ui.txtFindUserName->setFocus();
        for (QRadioButton* option : {ui.optBrowse, ui.optSiteName, ui.optUserName})
            setForeColour(option, option == chosen ? p_.state->colourRed : p_.state->colourBlack);
        ui.lbldata1->setEnabled(false);
        p_.navigation->enableAll(false);
        setFramesSearching(true);
        ui.txtFindUserName->setReadOnly(false);
    });
}

void SearchPanel::optSiteName_Click()
{
    enterSearchMode(QStringLiteral("Finding Sites that = "), p_.ui->optSiteName);
}

void SearchPanel::optUserName_Click()
{
    enterSearchMode(QStringLiteral("Finding Users that = "), p_.ui->optUserName);
}

void SearchPanel::optBrowse_Click()
{
    trapCommon(p_.state->errors, [&] {
        Ui::frmMainLogin& ui = *p_.ui;
        ui.Data1->setEnabled(true);
        setForeColour(ui.optSiteName, p_.state->colourBlack);
        setForeColour(ui.optUserName, p_.state->colourBlack);
        setForeColour(ui.optBrowse, p_.state->colourBlue.toInt());
        enableFindButtons(false);
        setFramesSearching(false);
        ui.lbldata1->setEnabled(true);
        p_.navigation->enableAll(true);
        ui.Frame2->setEnabled(false);
        ui.txtFindUserName->clear();
        ui.txtFindUserName->setReadOnly(true);
        p_.status->setPanelText(1, kBrowseText);
    });
}

void SearchPanel::txtFindUserName_Change()
{
    const QString field = searchedField();
    if (field.isEmpty())
        return;
    Ui::frmMainLogin& ui = *p_.ui;
    bool noMatch = false;
    // Engine and control errors are skipped step by step while the user types: a find that
    // fails (an unfinished "[") leaves the last find's no-match standing.
    ignoreErrors({
        [&] { p_.status->setPanelText(1, FindType + ui.txtFindUserName->text()); },
        [&] { p_.navigation->recordset().FindFirst(criteria(field, ui.txtFindUserName->text())); },
        [&] { noMatch = p_.navigation->recordset().NoMatch(); },
    });
    if (!noMatch)
        return;
    ignoreErrors({
        [&] { p_.state->prompts.inform(QStringLiteral("No Records Found.")); },
        // Clearing runs this handler again at once, finding the first record with the field set.
        [&] { ui.txtFindUserName->clear(); },
        [&] { p_.status->setPanelText(1, QStringLiteral("Finding Records")); },
    });
}

void SearchPanel::txtFindUserName_Click()
{
    if (p_.ui->optBrowse->isChecked())
        p_.state->prompts.inform(QStringLiteral("Please select your search option."));
}

void SearchPanel::txtFindUserName_GotFocus()
{
    QLineEdit* box = p_.ui->txtFindUserName;
    // After the focus change has placed the cursor, so the selection sticks.
    QTimer::singleShot(0, box, [box] { box->selectAll(); });
}

void SearchPanel::enableDirection(bool towardEnd, bool on)
{
    Ui::frmMainLogin& ui = *p_.ui;
    (towardEnd ? ui.cmdFindNext : ui.cmdFindPre)->setEnabled(on);
    (towardEnd ? ui.cmdEOF : ui.cmdBOF)->setEnabled(on);
}

void SearchPanel::findMatch(void (Recordset::*find)(QStringView), bool towardEnd, bool jump)
{
    trapCommon(p_.state->errors, [&] {
        const QString field = searchedField();
        if (field.isEmpty())
            return;
        Recordset& rs = p_.navigation->recordset();
        (rs.*find)(criteria(field, p_.ui->txtFindUserName->text()));
        // Any step opens the way back; a jump to either end closes the way on, and so does a
        // step that found nothing more.
        enableDirection(!towardEnd, true);
        if (jump) {
            enableDirection(towardEnd, false);
        } else if (rs.NoMatch()) {
            enableDirection(towardEnd, false);
            p_.state->prompts.inform(towardEnd ? QStringLiteral("Last Record") : QStringLiteral("First Record"));
        }
    });
}

void SearchPanel::cmdBOF_Click() { findMatch(&Recordset::FindFirst, false, true); }
void SearchPanel::cmdEOF_Click() { findMatch(&Recordset::FindLast, true, true); }
void SearchPanel::cmdFindNext_Click() { findMatch(&Recordset::FindNext, true, false); }
void SearchPanel::cmdFindPre_Click() { findMatch(&Recordset::FindPrevious, false, false); }

void SearchPanel::resetAtLoad()
{
    Ui::frmMainLogin& ui = *p_.ui;
    ignoreErrors({
        [&] { p_.state->Searching = false; },
        [&] { enableFindButtons(false); },
        [&] { ui.txtFindUserName->clear(); },
        [&] { p_.status->setPanelText(1, kBrowseText); },
        [&] {
            {
                const QSignalBlocker quiet(ui.optBrowse);
                ui.optBrowse->setChecked(true);
            }
            optBrowse_Click();
        },
    });
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == p_.ui->txtFindUserName) {
        if (event->type() == QEvent::FocusIn)
            txtFindUserName_GotFocus();
        else if (event->type() == QEvent::MouseButtonRelease
                 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            txtFindUserName_Click();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrine
