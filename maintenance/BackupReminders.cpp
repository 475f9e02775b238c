/*
 * Puts the schedule's arithmetic to use in the start-up reminder and in three menu items. All of
 * it works on one BackupScheduleState held by reference: computeNextBackup fills in the next date
 * and the days left, which the reminder and the Last Backup box then show. The menu handlers run
 * their work inside trapCommon with the shared error reporter.
 */
#include "maintenance/BackupReminders.h"

#include <QAction>
#include <QDate>
#include <QWidget>

#include "shell/SharedValues.h"
#include "maintenance/BackupSchedule.h"
#include "maintenance/frmDays.h"
#include "platform/Errors.h"
#include "platform/MenuItems.h"
#include "platform/Prompts.h"
#include "platform/MainWindowStacking.h"

namespace kestrine {

bool computeNextBackup(BackupScheduleState& schedule, const QDate& today)
{
    const auto next = nextBackup(schedule.LastBackupDate, schedule.DaysBetweenBackups, today);
    if (!next)
        return false;
    schedule.NextBackupText = next->text;
    schedule.DaysUntilBackup = next->daysUntil;
    return true;
}

void startupBackupReminder(Prompts& prompts, const SharedValues& values, BackupScheduleState& schedule)
{
    // A valid date in the shared values takes the place of the system clock.
    const QDate today = values.today.isValid() ? values.today : QDate::currentDate();
    if (!computeNextBackup(schedule, today))
        return;
    // With 3 lead days the reminder appears at 3 days left, and at -2 (overdue), but not at 4.
    if (isReminderDue(schedule.BackupReminderOn, schedule.DaysUntilBackup, schedule.ReminderLeadDays))
        prompts.inform(reminderText(schedule.NextBackupText), values.productName);
}

// The references and pointers are kept, not owned, so what they refer to must outlive this object.
BackupReminders::BackupReminders(Prompts& prompts, ErrorReporter& errors, CRegSettings& settings,
                                 const SharedValues& values, BackupScheduleState& schedule,
                                 MainWindowStacking& stacking, QWidget* mainWindow, MenuItems items)
    : prompts_(prompts), errors_(errors), settings_(settings), values_(values), schedule_(schedule),
      stacking_(stacking), mainWindow_(mainWindow), items_(items)
{
    onCheckItem(items_.mnuBackupReminder, this, [this] { mnuBackupReminder_Click(); });
    connect(items_.mnuChangeBackUpSet, &QAction::triggered, this, [this] { mnuChangeBackUpSet_Click(); });
    connect(items_.mnuLastBackup, &QAction::triggered, this, [this] { mnuLastBackup_Click(); });
}

void BackupReminders::mnuBackupReminder_Click()
{
    trapCommon(errors_, [&] {
        QAction* item = items_.mnuBackupReminder;
        // The handler flips the check mark itself and copies the result to the schedule, so the
        // two agree afterwards.
        const bool on = !item->isChecked();
        item->setChecked(on);
        schedule_.BackupReminderOn = on;
    });
}

void BackupReminders::mnuLastBackup_Click()
{
    trapCommon(errors_, [&] {
        // As stored, in the user's own date form: a value that is not a date still shows its text.
        prompts_.inform(lastBackupText(schedule_.LastBackupDateStored, schedule_.NextBackupText),
                        values_.productName);
    });
}

void BackupReminders::mnuChangeBackUpSet_Click()
{
    trapCommon(errors_, [&] {
        stacking_.ownWindowOpens();
        frmDays window(prompts_, settings_, values_, schedule_, mainWindow_);
        // Both connections are made before exec(), which returns only when the window has closed;
        // a later one to finished would miss the close and leave the stacking unrestored.
        connect(&window, &frmDays::contextHelpRequested, this, &BackupReminders::contextHelpRequested);
        // Save and Cancel (and Escape and the close box, which cancel) put the main window back.
        connect(&window, &QDialog::finished, this, [this] { stacking_.ownWindowCloses(); });
        window.Form_Load();
        window.exec();
    });
}

}  // namespace kestrine
