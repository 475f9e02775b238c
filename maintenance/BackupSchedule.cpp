/*
 * Reads the backup schedule from the settings and works out when the next backup falls and whether
 * a reminder or exit prompt is due. Apart from the reading, these are plain functions of their
 * arguments: today's date is passed in, and the caller stores the results. Text that does not
 * convert gives an empty optional rather than an error.
 */
#include "maintenance/BackupSchedule.h"

#include <algorithm>
#include <limits>

#include "platform/TextConvert.h"
#include "shell/CRegSettings.h"

namespace kestrine {

BackupScheduleState readBackupSchedule(const CRegSettings& settings, const QDate& today)
{
    const auto get = [&settings](const QString& key) { return settings.GetSetting(kSettings, key); };
    BackupScheduleState schedule;
    if (const auto on = textToBoolean(get(QStringLiteral("BackupReminder"))))
        schedule.BackupReminderOn = *on;
    schedule.LastBackupDateStored = get(QStringLiteral("BackDate"));
    if (const auto last = fromShortDate(schedule.LastBackupDateStored, today))
        schedule.LastBackupDate = *last;
    // The display text is made from the parsed date, so it stays empty when the stored text is not
    // a date.
    if (schedule.LastBackupDate.isValid())
        schedule.LastBackupDateText = toDisplayDate(schedule.LastBackupDate);
    schedule.DaysBetweenBackupsText = get(QStringLiteral("DaysToBackUp"));
    if (const auto days = textToSmallInt(schedule.DaysBetweenBackupsText))
        schedule.DaysBetweenBackups = *days;
    if (const auto lead = textToSmallInt(get(QStringLiteral("ReminderDays"))))
        schedule.ReminderLeadDays = *lead;
    return schedule;
}

// Last backup on 1 March, every 7 days: the next is 8 March, which is 2 days away on 6 March and
// -2 on 10 March.
std::optional<NextBackup> nextBackup(const QDate& lastBackup, qint16 daysBetween, const QDate& today)
{
    if (!lastBackup.isValid())
        return std::nullopt;
    const QDate next = lastBackup.addDays(daysBetween);
    // A date centuries away is still simply far ahead or long overdue.
    const qint64 days = std::clamp<qint64>(today.daysTo(next), std::numeric_limits<qint16>::min(),
                                           std::numeric_limits<qint16>::max());
    // The cast relies on the clamp above: unclamped, 40000 days would wrap to -25536 and look
    // overdue.
    return NextBackup {toDisplayDate(next), static_cast<qint16>(days)};
}

bool isReminderDue(bool reminderOn, qint16 daysUntil, qint16 leadDays)
{
    return reminderOn && daysUntil <= leadDays;
}

bool isExitBackupDue(bool reminderOn, qint16 daysUntil)
{
    // The user's lead days play no part here: 1, 0 and negative counts are due, 2 is not.
    return reminderOn && daysUntil <= 1;
}

std::optional<qint16> scheduleOptionFor(const QString& storedDays)
{
    const auto number = textToNumber(storedDays);
    if (!number)
        return std::nullopt;
    // Compared as numbers, and only an exact match counts: 14 is offered, 5 gives nothing.
    for (const qint16 days : kScheduleDays)
        if (*number == days)
            return days;
    return std::nullopt;
}

std::optional<qint16> reminderLeadDays(const QString& typed)
{
    const auto days = textToSmallInt(typed);
    // The limits apply after rounding: 15.5 becomes 16 and is refused, while 14.5 becomes 14 and
    // is accepted.
    if (!days || *days < 1 || *days > 15)
        return std::nullopt;
    return days;
}

QString reminderText(const QString& nextBackupText)
{
    return QStringLiteral("Next scheduled back up is ") + nextBackupText;
}

QString lastBackupText(const QString& lastBackupText, const QString& nextBackupText)
{
    return QStringLiteral("Database last backed up on ") + lastBackupText
           + QStringLiteral("\r\nNext scheduled backup is on ") + nextBackupText;
}

}  // namespace kestrine
