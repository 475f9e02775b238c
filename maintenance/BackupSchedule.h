#pragma once
// The backup schedule's arithmetic: the next scheduled backup and the days left until it, when
// the start-up reminder and the exit prompt are due, and the reminder lead days that are allowed;
// and the schedule's values for the run with their reading from the settings.
#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace kestrine {

class CRegSettings;

// The backup schedule for the run, owned by the schedule: read from the settings at start-up,
// changed by the schedule window and the reminder item, shown by the maintenance window, the
// Last Backup item and the exit prompt.
struct BackupScheduleState {
    bool BackupReminderOn = false;
    QDate LastBackupDate;
    QString LastBackupDateText;  // "mm/dd/yyyy"
    QString LastBackupDateStored;  // BackDate as stored (the user's short date form), readable or not
    qint16 DaysBetweenBackups = 0;
    QString DaysBetweenBackupsText;
    qint16 ReminderLeadDays = 0;

    // As the schedule computes them at start-up and after each change
    QString NextBackupText;
    qint16 DaysUntilBackup = 0;
};

// The schedule as the settings keep it; a value that does not convert keeps its default. An older
// BackDate with a two-digit year is placed in the hundred years around `today`.
BackupScheduleState readBackupSchedule(const CRegSettings& settings, const QDate& today);

// The day counts the schedule window offers, in its order.
inline constexpr std::array<qint16, 6> kScheduleDays {1, 2, 7, 10, 14, 30};

struct NextBackup {
    QString text;  // "mm/dd/yyyy"
    qint16 daysUntil;  // 0 on the day itself, negative when overdue
};

// The backup `daysBetween` days after `lastBackup`, counted from `today`; nothing when the last
// backup date is not a date.
std::optional<NextBackup> nextBackup(const QDate& lastBackup, qint16 daysBetween, const QDate& today);

// The start-up reminder: the next backup is `leadDays` away or nearer, or overdue.
bool isReminderDue(bool reminderOn, qint16 daysUntil, qint16 leadDays);
// The backup offered at exit: from the day before the scheduled date on.
bool isExitBackupDue(bool reminderOn, qint16 daysUntil);

// The offered day count that equals a stored DaysToBackUp text, if one does.
std::optional<qint16> scheduleOptionFor(const QString& storedDays);

// Reminder lead days as typed: the nearest whole number (halves to the even one) when it is
// from 1 to 15; nothing for any other text.
std::optional<qint16> reminderLeadDays(const QString& typed);

// The start-up reminder, the "Last Backed-up On" box, and the box for a rejected entry.
QString reminderText(const QString& nextBackupText);
QString lastBackupText(const QString& lastBackupText, const QString& nextBackupText);
inline const QString kReminderDaysRejected = QStringLiteral("Number of days must be between 1 and 15");

}  // namespace kestrine
