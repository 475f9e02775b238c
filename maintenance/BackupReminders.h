#pragma once
// The backup schedule's values at work: the next backup computation, the reminder at start-up,
// and the main window's three schedule items of the Database menu.
#include <QObject>

class QAction;
class QDate;
class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
class CRegSettings;
struct SharedValues;
struct BackupScheduleState;
class MainWindowStacking;

// Next backup date and days until it, into NextBackupText and DaysUntilBackup; false, and both
// as they were, when the last backup date is not a date.
bool computeNextBackup(BackupScheduleState& schedule, const QDate& today);
// Computes the next backup and, when it is near enough, says so; before any window is shown.
void startupBackupReminder(Prompts& prompts, const SharedValues& values, BackupScheduleState& schedule);

class BackupReminders : public QObject {
    Q_OBJECT
public:
    struct MenuItems {
        QAction* mnuBackupReminder;
        QAction* mnuChangeBackUpSet;
        QAction* mnuLastBackup;
    };
    // `mainWindow` leaves the top-most band, by `stacking`, while the schedule window is open.
    BackupReminders(Prompts& prompts, ErrorReporter& errors, CRegSettings& settings,
                    const SharedValues& values, BackupScheduleState& schedule, MainWindowStacking& stacking,
                    QWidget* mainWindow, MenuItems items);

    void mnuBackupReminder_Click();
    void mnuChangeBackUpSet_Click();
    void mnuLastBackup_Click();

signals:
    // A right click on a control of the schedule window that explains itself.
    void contextHelpRequested(QWidget* control);

private:
    Prompts& prompts_;
    ErrorReporter& errors_;
    CRegSettings& settings_;
    const SharedValues& values_;
    BackupScheduleState& schedule_;
    MainWindowStacking& stacking_;
    QWidget* mainWindow_;
    MenuItems items_;
};

}  // namespace kestrine
