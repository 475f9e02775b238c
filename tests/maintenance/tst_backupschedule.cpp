// The backup schedule's arithmetic, without any window.
#include <QtTest>

#include "maintenance/BackupSchedule.h"

using namespace kestrine;

namespace {
// 99999 lies beyond the 16-bit range, which ends at 32767, so it cannot be taken for a day count
// held in a qint16.
constexpr int kNone = 99999;  // "nothing" in the tables below
}

// QtTest runs a slot once for each row added by the slot of the same name ending in _data, so a
// new case needs only a new row.
class TestBackupSchedule : public QObject {
    Q_OBJECT
private slots:
    void nextBackupAndExitPrompt_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("daysBetween");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("nextText");
        QTest::addColumn<int>("daysUntil");
        QTest::addColumn<bool>("exitDue");
        const QDate march1(2026, 3, 1);
        // The exit prompt starts one day before the backup falls due: on 6 March 2 days are left,
        // which is too early; on 7 March 1 day is left, which is due.
        QTest::newRow("7 days, on 03/06") << march1 << 7 << QDate(2026, 3, 6) << "03/08/2026" << 2 << false;
        QTest::newRow("7 days, on 03/07") << march1 << 7 << QDate(2026, 3, 7) << "03/08/2026" << 1 << true;
        QTest::newRow("7 days, on the day") << march1 << 7 << QDate(2026, 3, 8) << "03/08/2026" << 0 << true;
        // A missed date is not moved on: it stays 8 March and the days turn negative, 8 - 10 = -2.
        QTest::newRow("7 days, on 03/10") << march1 << 7 << QDate(2026, 3, 10) << "03/08/2026" << -2 << true;
        QTest::newRow("nothing stored yet: the last backup itself")
            << march1 << 0 << march1 << "03/01/2026" << 0 << true;
        QTest::newRow("across the year end")
            << QDate(2026, 12, 28) << 7 << QDate(2026, 12, 30) << "01/04/2027" << 5 << false;
        QTest::newRow("across a leap day")
            << QDate(2028, 2, 25) << 7 << QDate(2028, 2, 25) << "03/03/2028" << 7 << false;
        QTest::newRow("30 days") << QDate(2026, 1, 31) << 30 << QDate(2026, 1, 31) << "03/02/2026" << 30
                                 << false;
        // From 2 January 1900 to 1 March 2026 is 46079 days. Cut to 16 bits, -46079 would wrap to
        // 19457, a backup far in the future, so the result stops at -32768.
        QTest::newRow("a century overdue stays overdue")
            << QDate(1900, 1, 1) << 1 << QDate(2026, 3, 1) << "01/02/1900" << -32768 << true;
    }
    void nextBackupAndExitPrompt()
    {
        QFETCH(QDate, last);
        QFETCH(int, daysBetween);
        QFETCH(QDate, today);
        QFETCH(QString, nextText);
        QFETCH(int, daysUntil);
        QFETCH(bool, exitDue);
        const auto next = nextBackup(last, qint16(daysBetween), today);
        // QVERIFY leaves the slot when it fails, so the lines below do not read an empty result.
        QVERIFY(next);
        QCOMPARE(next->text, nextText);
        QCOMPARE(int(next->daysUntil), daysUntil);
        QCOMPARE(isExitBackupDue(true, next->daysUntil), exitDue);
        QVERIFY(!isExitBackupDue(false, next->daysUntil));
    }

    void unreadableLastBackupGivesNothing() { QVERIFY(!nextBackup(QDate(), 7, QDate(2026, 3, 1))); }

    void startupReminder_data()
    {
        QTest::addColumn<bool>("reminderOn");
        QTest::addColumn<int>("daysUntil");
        QTest::addColumn<int>("leadDays");
        QTest::addColumn<bool>("due");
        // The lead is inclusive: 3 days left with a lead of 3 is due, 4 days left is not.
        QTest::newRow("lead 3, next in 3 days") << true << 3 << 3 << true;
        QTest::newRow("lead 3, next in 4 days") << true << 4 << 3 << false;
        QTest::newRow("overdue") << true << -5 << 3 << true;
        QTest::newRow("nothing stored: lead 0, on the day") << true << 0 << 0 << true;
        QTest::newRow("reminders off") << false << 0 << 3 << false;
    }
    void startupReminder()
    {
        QFETCH(bool, reminderOn);
        QFETCH(int, daysUntil);
        QFETCH(int, leadDays);
        QFETCH(bool, due);
        QCOMPARE(isReminderDue(reminderOn, qint16(daysUntil), qint16(leadDays)), due);
    }

    void reminderLeadDays_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("days");
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("15") << "15" << 15;
        QTest::newRow("16") << "16" << kNone;
        QTest::newRow("0") << "0" << kNone;
        QTest::newRow("negative") << "-3" << kNone;
        QTest::newRow("a word") << "soon" << kNone;
        QTest::newRow("empty") << "" << kNone;
        // Halves round to the even neighbour, and the range of 1 to 15 applies to the rounded
        // number: 14.5 becomes 14 and passes, 15.5 becomes 16 and is refused.
        QTest::newRow("1.5 to even 2") << "1.5" << 2;
        QTest::newRow("2.5 to even 2") << "2.5" << 2;
        QTest::newRow("0.5 to even 0") << "0.5" << kNone;
        QTest::newRow("14.5 to even 14") << "14.5" << 14;
        QTest::newRow("15.5 to even 16") << "15.5" << kNone;
        QTest::newRow("blanks round it") << " 7 " << 7;
        QTest::newRow("beyond 16 bits") << "40000" << kNone;
    }
    void reminderLeadDays()
    {
        QFETCH(QString, typed);
        QFETCH(int, days);
        // The namespace is needed: inside the class the plain name finds this slot, not the
        // function under test.
        const auto value = kestrine::reminderLeadDays(typed);
        QCOMPARE(value ? int(*value) : kNone, days);
    }

    void scheduleOption_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("option");
        // The accepted values come from kScheduleDays itself, so an option added there is tested
        // without a new row here.
        for (const qint16 days : kScheduleDays)
            QTest::addRow("%d", int(days)) << QString::number(days) << int(days);
        QTest::newRow("nothing stored") << "" << kNone;
        QTest::newRow("0") << "0" << kNone;
        QTest::newRow("not offered") << "5" << kNone;
        // Unlike the typed reminder days, a stored schedule is neither rounded nor cut to a whole
        // number.
        QTest::newRow("a fraction is not 7") << "7.5" << kNone;
        QTest::newRow("a word") << "week" << kNone;
    }
    void scheduleOption()
    {
        QFETCH(QString, stored);
        QFETCH(int, option);
        const auto value = scheduleOptionFor(stored);
        QCOMPARE(value ? int(*value) : kNone, option);
    }
};

QTEST_GUILESS_MAIN(TestBackupSchedule)
#include "tst_backupschedule.moc"
