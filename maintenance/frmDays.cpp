#include "maintenance/frmDays.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QFrame>
#include <QRadioButton>
#include <QTimer>

#include "shell/CRegSettings.h"
#include "shell/SharedValues.h"
#include "maintenance/BackupReminders.h"
#include "maintenance/BackupSchedule.h"
#include "platform/ContextHelpPress.h"
#include "platform/Prompts.h"
#include "platform/TextConvert.h"
#include "ui_frmDays.h"

namespace kestrine {

frmDays::frmDays(Prompts& prompts, CRegSettings& settings, const SharedValues& values,
                 BackupScheduleState& schedule, QWidget* parent)
    : QDialog(parent), prompts_(prompts), settings_(settings), values_(values), schedule_(schedule),
      ui_(std::make_unique<Ui::frmDays>())
{
    ui_->setupUi(this);

    optdays_ = new QButtonGroup(this);
    for (const qint16 days : kScheduleDays)
        optdays_->addButton(findChild<QRadioButton*>(QStringLiteral("optdays_%1").arg(days)), days);
    connect(optdays_, &QButtonGroup::idToggled, this, [this](int days, bool checked) {
        if (checked)
            optdays_Click(days);
    });

    // The red frame lies round the box, under it, and never takes a click.
    shape1_ = new QFrame(ui_->reminderCell);
    shape1_->setObjectName(QStringLiteral("Shape1"));
    shape1_->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 2px solid rgb(255, 0, 0); }"));
    shape1_->setAttribute(Qt::WA_TransparentForMouseEvents);
    shape1_->setAccessibleName(QStringLiteral("Entry rejected"));
    shape1_->lower();
    shape1_->hide();
    ui_->reminderCell->installEventFilter(this);

    // The label is as wide as its sentence, so the hint after the run of blanks wraps onto a
    // second line of its own.
    const QString label = ui_->Label2->text();
    const QString sentence = label.section(QStringLiteral("   "), 0, 0);
    ui_->Label2->setFixedWidth(ui_->Label2->fontMetrics().horizontalAdvance(sentence) + 6);
    ui_->txtReminderDays->setAccessibleName(label.simplified());

    ui_->txtReminderDays->installEventFilter(this);
    connect(ui_->txtReminderDays, &QLineEdit::textEdited, this, [this] { entryRejected_ = false; });
    // The right button explains these instead of opening the box's own menu or moving the focus.
    auto* rightPress = new ContextHelpPress(this);
    rightPress->watch({ui_->Frame1, ui_->txtReminderDays});
    connect(rightPress, &ContextHelpPress::requested, this, &frmDays::contextHelpRequested);
    connect(ui_->cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(ui_->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

frmDays::~frmDays() = default;

QRadioButton* frmDays::optdays(int index) const
{
    return qobject_cast<QRadioButton*>(optdays_->button(index));
}

void frmDays::Form_Load()
{
    setWindowTitle(values_.productName);
    shape1_->hide();
    const CRegSettings& settings = settings_;
    const QString storedDays = settings.GetSetting(kSettings, QStringLiteral("DaysToBackUp"));
    if (const auto lead = textToSmallInt(settings.GetSetting(kSettings, QStringLiteral("ReminderDays"))))
        schedule_.ReminderLeadDays = *lead;
    ui_->txtReminderDays->setText(QString::number(schedule_.ReminderLeadDays));
    if (const auto days = scheduleOptionFor(storedDays))
        optdays(*days)->setChecked(true);  // runs its click step
    daysAtOpening_ = schedule_.DaysBetweenBackups;
}

void frmDays::optdays_Click(int index)
{
    schedule_.DaysBetweenBackups = static_cast<qint16>(index);
}

void frmDays::txtReminderDays_GotFocus()
{
    // After the click that brought the focus has placed the cursor.
    QTimer::singleShot(0, ui_->txtReminderDays, [box = ui_->txtReminderDays] { box->selectAll(); });
}

bool frmDays::txtReminderDays_LostFocus()
{
    QLineEdit* box = ui_->txtReminderDays;
    if (box->text().isEmpty())
        box->setText(QStringLiteral("1"));
    entryRejected_ = !reminderLeadDays(box->text());
    if (!entryRejected_)
        return true;
    MessageRequest rejected;
    rejected.text = kReminderDaysRejected;
    rejected.title = values_.productName;
    rejected.buttons = Buttons::Ok;
    rejected.icon = Icon::Critical;
    prompts_.message(rejected);
    box->clear();
    box->setFocus(Qt::OtherFocusReason);
    shape1_->show();
    box->setAccessibleDescription(kReminderDaysRejected);
    return false;
}

void frmDays::cmdSave_Click()
{
    // The click whose press took the focus out of the box and so had the entry rejected waits
    // for the corrected entry; a Save pressed without leaving the box checks it first.
    if (entryRejected_)
        return;
    if (ui_->txtReminderDays->hasFocus() && !txtReminderDays_LostFocus())
        return;
    settings_.SaveSetting(kSettings, QStringLiteral("DaysToBackUp"),
                          QString::number(schedule_.DaysBetweenBackups));
    settings_.SaveSetting(kSettings, QStringLiteral("ReminderDays"), ui_->txtReminderDays->text());
    computeNextBackup(schedule_, QDate::currentDate());
    done(Accepted);
}

void frmDays::cmdCancel_Click()
{
    // A choice the user cancelled must not be written by a later Save.
    schedule_.DaysBetweenBackups = daysAtOpening_;
    done(Rejected);
}

void frmDays::reject()
{
    cmdCancel_Click();
}

void frmDays::done(int result)
{
    closing_ = true;
    QDialog::done(result);
}

bool frmDays::eventFilter(QObject* watched, QEvent* event)
{
    QLineEdit* box = ui_->txtReminderDays;
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == ui_->reminderCell)
            shape1_->setGeometry(ui_->reminderCell->rect());
        break;
    case QEvent::FocusIn:
        if (watched == box)
            txtReminderDays_GotFocus();
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // A key is a new request, not the rest of the click that had the entry rejected: Alt+S
        // and Enter then check the box and save as a click on Save does.
        if (watched == box)
            entryRejected_ = false;
        break;
    case QEvent::FocusOut:
        if (watched == box && !closing_ && isVisible()) {
            // Another window coming to the front (the message box itself) or a popup is not
            // leaving the box.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                txtReminderDays_LostFocus();
        }
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace kestrine
