// The backup schedule window, the start-up reminder, the Database menu's schedule items and the
// exit prompt, on real windows, with what lands in the settings file.
#include <QtTest>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "shell/ProgramValues.h"
#include "app/StartupSeams.h"
#include "maintenance/BackupSchedule.h"
#include "maintenance/frmDays.h"
#include "platform/TextConvert.h"
#include "platform/WindowStacking.h"
#include "support/DialogForms.h"
#include "support/MainWindowHarness.h"

using namespace kestrine;

namespace {

const QString kRejected = QStringLiteral("Number of days must be between 1 and 15");

// The settings and program-wide values of one run, without the main window.
struct Run {
    SettingsSandbox settings;
    ScriptedPrompts prompts;
    AppState state {prompts};
    BackupScheduleState schedule;

    Run()
    {
        state.settings.setCompany(QStringLiteral("Pellucor"));
        state.settings.setAppName(QStringLiteral("Kestrine"));
    }
    void store(const QString& key, const QString& value) const { settings.store(kSettings, key, value); }
    QVariant stored(const QString& key) const { return settings.stored(kSettings, key); }
    QByteArray file() const
    {
        QFile f(settings.filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The start-up steps up to the reminder, as the program runs them, on `today`.
    void startOn(const QDate& today)
    {
        initProgramValues(state, QStringLiteral("/tmp"), today);
        writeFirstStartValues(state.settings, today);
        readSettings(state.settings, state);
        schedule = readBackupSchedule(state.settings, state.today);
        ProgramSeams().backupReminder(state, schedule);
    }
};

// The date as an older version wrote it: the user's short date format with a two-digit year.
QString twoDigitYearDate(const QDate& date)
{
    QString format = shortDateFormat();
    format.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    return date.toString(format);
}

bool showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

std::unique_ptr<frmDays> loadWindow(Run& run)
{
    auto window = std::make_unique<frmDays>(run.state.prompts, run.state.settings, run.state, run.schedule);
    window->Form_Load();
    return window;
}

// A click on the option's round button, where a click always lands on it.
void choose(QRadioButton* option)
{
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus(Qt::TabFocusReason);
    box->clear();
    QTest::keyClicks(box, text);
}

// Acts on the next modal window once it is up.
void onNextModal(const std::function<void(QWidget*)>& act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
}

// The real start-up answer for the reminder step; the other steps stay the test's defaults.
struct ReminderSeams : StartupSeams {
    void backupReminder(AppState& state, BackupScheduleState& schedule) override
    {
        ProgramSeams().backupReminder(state, schedule);
    }
};

}  // namespace

class TestScheduleWindow : public QObject {
    Q_OBJECT
private slots:
    void startupReminder_data()
    {
        QTest::addColumn<QString>("backDate");  // empty: only the first-start values are stored
        QTest::addColumn<QString>("daysToBackUp");
        QTest::addColumn<QString>("reminderDays");
        QTest::addColumn<QString>("reminderOn");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("nextText");
        QTest::addColumn<int>("daysUntil");
        QTest::addColumn<bool>("box");
        const QDate march1(2026, 3, 1);
        const QString last = toShortDate(march1);
        QTest::newRow("lead 3, next in 3 days") << last << "7"
                                                << "3"
                                                << "True" << QDate(2026, 3, 5) << "03/08/2026" << 3 << true;
        QTest::newRow("lead 3, next in 4 days") << last << "7"
                                                << "3"
                                                << "True" << QDate(2026, 3, 4) << "03/08/2026" << 4 << false;
        QTest::newRow("overdue") << last << "7"
                                 << "3"
                                 << "True" << QDate(2026, 3, 12) << "03/08/2026" << -4 << true;
        QTest::newRow("reminders off") << last << "7"
                                       << "3"
                                       << "False" << QDate(2026, 3, 5) << "03/08/2026" << 3 << false;
        QTest::newRow("lead days stored as a word")
            << last << "7"
            << "soon"
            << "True" << QDate(2026, 3, 5) << "03/08/2026" << 3 << false;
        QTest::newRow("older two-digit year") << twoDigitYearDate(march1) << "7"
                                              << "3"
                                              << "True" << QDate(2026, 3, 5) << "03/08/2026" << 3 << true;
        QTest::newRow("nothing stored yet") << ""
                                            << ""
                                            << ""
                                            << "" << march1 << "03/01/2026" << 0 << false;
        QTest::newRow("nothing stored yet, reminders on") << ""
                                                          << ""
                                                          << ""
                                                          << "True" << march1 << "03/01/2026" << 0 << true;
        QTest::newRow("unreadable date") << "someday"
                                         << "7"
                                         << "3"
                                         << "True" << QDate(2026, 3, 5) << "" << 0 << false;
    }
    void startupReminder()
    {
        QFETCH(QString, backDate);
        QFETCH(QString, daysToBackUp);
        QFETCH(QString, reminderDays);
        QFETCH(QString, reminderOn);
        QFETCH(QDate, today);
        QFETCH(QString, nextText);
        QFETCH(int, daysUntil);
        QFETCH(bool, box);
        Run run;
        const QList<std::pair<QString, QString>> values = {{"BackDate", backDate},
                                                           {"DaysToBackUp", daysToBackUp},
                                                           {"ReminderDays", reminderDays},
                                                           {"BackupReminder", reminderOn}};
        for (const auto& [key, value] : values)
            if (!value.isEmpty())
                run.store(key, value);
        if (!backDate.isEmpty())
            run.store("FirstStartDone", "True");
        run.startOn(today);

        QCOMPARE(run.schedule.NextBackupText, nextText);
        QCOMPARE(int(run.schedule.DaysUntilBackup), daysUntil);
        if (!box) {
            QVERIFY(run.prompts.records.isEmpty());
            return;
        }
        QCOMPARE(run.prompts.messageTexts(), QStringList {"Next scheduled back up is " + nextText});
        const MessageRequest& shown = run.prompts.lastMessage();
        QCOMPARE(shown.title, QStringLiteral("Kestrine"));
        QCOMPARE(shown.buttons, Buttons::Ok);
        QCOMPARE(shown.icon, Icon::Information);
    }

    void windowTextsOrderAndNames()
    {
        Run run;
        auto w = loadWindow(run);
        QVERIFY(showActive(w.get()));
        const DaysForm ui(*w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Kestrine"));
        QCOMPARE(ui.Label1->text(),
                 QStringLiteral("Please select the number of days between scheduled backups"));
        QCOMPARE(ui.Frame1->title(), QStringLiteral("Days Between Backups"));
        QCOMPARE(ui.Label2->text(),
                 QStringLiteral("Number of days prior to next backup to  display reminder message.")
                     + QString(28, u' ') + QStringLiteral("Must be between 1 and 15"));
        QCOMPARE(ui.cmdSave->text(), QStringLiteral("&Save"));
        QCOMPARE(ui.cmdCancel->text(), QStringLiteral("&Cancel"));
        QVERIFY(!w->Shape1()->isVisible());

        // The hint wraps onto a second line of its own.
        const int lines = ui.Label2->heightForWidth(ui.Label2->width())
                          / ui.Label2->fontMetrics().lineSpacing();
        QCOMPARE(lines, 2);

        // Tab order: the six options from Daily on (Tab enters the group at its chosen option,
        // the arrow keys move within it), then the box, Save and Cancel.
        QStringList order;
        QWidget* widget = w->optdays(1);
        for (int i = 0; i < 9; ++i) {
            order << widget->objectName();
            do
                widget = widget->nextInFocusChain();
            while (widget->focusPolicy() == Qt::NoFocus);
        }
        QCOMPARE(order, QStringList({"optdays_1", "optdays_2", "optdays_7", "optdays_10", "optdays_14",
                                     "optdays_30", "txtReminderDays", "cmdSave", "cmdCancel"}));
        QStringList captions;
        for (const qint16 days : kScheduleDays)
            captions << w->optdays(days)->text();
        QCOMPARE(captions, QStringList({"&Daily", "&2 Days", "&7 Days", "&10 Days", "1&4 Days", "&30 Days"}));

        // Every control has a name a screen reader can say; the box is named by its label.
        for (QWidget* control : w->findChildren<QWidget*>()) {
            if (!(control->focusPolicy() & Qt::TabFocus))
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(ui.txtReminderDays)->text(QAccessible::Name),
                 ui.Label2->text().simplified());
    }

    void loadSelectsTheStoredOption_data()
    {
        QTest::addColumn<QString>("daysToBackUp");
        QTest::addColumn<QString>("reminderDays");
        QTest::addColumn<int>("checked");  // 0: none
        QTest::addColumn<int>("daysBetween");  // in memory after the load
        QTest::addColumn<QString>("box");
        // In memory before the load: 5 days between backups, 4 lead days.
        QTest::newRow("7 days") << "7"
                                << "3" << 7 << 7 << "3";
        QTest::newRow("daily") << "1"
                               << "1" << 1 << 1 << "1";
        QTest::newRow("30 days") << "30"
                                 << "15" << 30 << 30 << "15";
        QTest::newRow("nothing stored") << ""
                                        << "" << 0 << 5 << "4";
        QTest::newRow("not offered, lead a word") << "3"
                                                  << "soon" << 0 << 5 << "4";
        QTest::newRow("lead stored with a fraction") << "14"
                                                     << "2.5" << 14 << 14 << "2";
    }
    void loadSelectsTheStoredOption()
    {
        QFETCH(QString, daysToBackUp);
        QFETCH(QString, reminderDays);
        QFETCH(int, checked);
        QFETCH(int, daysBetween);
        QFETCH(QString, box);
        Run run;
        if (!daysToBackUp.isEmpty())
            run.store("DaysToBackUp", daysToBackUp);
        if (!reminderDays.isEmpty())
            run.store("ReminderDays", reminderDays);
        run.schedule.DaysBetweenBackups = 5;
        run.schedule.ReminderLeadDays = 4;
        auto w = loadWindow(run);
        for (const qint16 days : kScheduleDays)
            QCOMPARE(w->optdays(days)->isChecked(), days == checked);
        QCOMPARE(int(run.schedule.DaysBetweenBackups), daysBetween);
        QCOMPARE(DaysForm(*w).txtReminderDays->text(), box);
    }

    void entryCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("boxAfter");
        QTest::addColumn<bool>("rejected");
        QTest::newRow("empty becomes 1") << ""
                                         << "1" << false;
        QTest::newRow("16") << "16"
                            << "" << true;
        QTest::newRow("0") << "0"
                           << "" << true;
        QTest::newRow("a word") << "soon"
                                << "" << true;
        QTest::newRow("1.5 rounds to 2") << "1.5"
                                         << "1.5" << false;
        QTest::newRow("15") << "15"
                            << "15" << false;
        QTest::newRow("15.5 rounds to 16") << "15.5"
                                           << "" << true;
    }
    void entryCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, boxAfter);
        QFETCH(bool, rejected);
        Run run;
        auto w = loadWindow(run);
        QVERIFY(showActive(w.get()));
        QLineEdit* box = DaysForm(*w).txtReminderDays;
        typeInto(box, typed);
        QTest::keyClick(box, Qt::Key_Tab);

        QCOMPARE(box->text(), boxAfter);
        QCOMPARE(w->Shape1()->isVisible(), rejected);
        if (!rejected) {
            QVERIFY(run.prompts.records.isEmpty());
            QVERIFY(DaysForm(*w).cmdSave->hasFocus());
            return;
        }
        QCOMPARE(run.prompts.messageTexts(), QStringList {kRejected});
        const MessageRequest& shown = run.prompts.lastMessage();
        QCOMPARE(shown.title, QStringLiteral("Kestrine"));
        QCOMPARE(shown.buttons, Buttons::Ok);
        QCOMPARE(shown.icon, Icon::Critical);
        QVERIFY(box->hasFocus());

        // The red frame lies round the box and stays after a good entry, until the window closes.
        QWidget* cell = box->parentWidget();
        QVERIFY(w->Shape1()->geometry().contains(box->geometry()));
        const QImage seen = cell->grab().toImage();
        QCOMPARE(seen.pixelColor(w->Shape1()->x() + 1, cell->height() / 2), QColor(255, 0, 0));
        typeInto(box, QStringLiteral("5"));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(run.prompts.records.size(), 1);
        QVERIFY(w->Shape1()->isVisible());
    }

    void saveWritesTheChoiceAndTheTypedText()
    {
        Run run;
        const QDate today = QDate::currentDate();
        const QDate last = today.addDays(-3);
        run.store("BackDate", toShortDate(last));
        run.store("DaysToBackUp", "7");
        run.store("ReminderDays", "3");
        run.store("FirstStartDone", "True");
        run.startOn(today);
        QCOMPARE(run.schedule.NextBackupText, toDisplayDate(last.addDays(7)));

        auto w = loadWindow(run);
        QVERIFY(showActive(w.get()));
        QVERIFY(w->optdays(7)->isChecked());
        choose(w->optdays(14));
        QCOMPARE(int(run.schedule.DaysBetweenBackups), 14);  // at once, before any Save
        QCOMPARE(run.stored("DaysToBackUp").toString(), QStringLiteral("7"));
        typeInto(DaysForm(*w).txtReminderDays, QStringLiteral("1.5"));
        QTest::mouseClick(DaysForm(*w).cmdSave, Qt::LeftButton);

        QVERIFY(run.prompts.records.isEmpty());
        QCOMPARE(run.stored("DaysToBackUp").toString(), QStringLiteral("14"));
        QCOMPARE(run.stored("ReminderDays").toString(), QStringLiteral("1.5"));  // as typed
        QCOMPARE(int(run.schedule.ReminderLeadDays), 3);  // read again at the next opening
        QCOMPARE(run.schedule.NextBackupText, toDisplayDate(last.addDays(14)));
        QCOMPARE(int(run.schedule.DaysUntilBackup), 11);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));

        // The next opening shows what was saved.
        auto again = loadWindow(run);
        QVERIFY(again->optdays(14)->isChecked());
        QCOMPARE(DaysForm(*again).txtReminderDays->text(), QStringLiteral("2"));
    }

    void saveByShortcutWaitsForACorrectedEntry()
    {
        Run run;
        auto w = loadWindow(run);
        QVERIFY(showActive(w.get()));
        choose(w->optdays(2));
        QCOMPARE(int(run.schedule.DaysBetweenBackups), 2);
        QLineEdit* box = DaysForm(*w).txtReminderDays;
        typeInto(box, QStringLiteral("16"));
        QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(run.prompts.messageTexts(), QStringList {kRejected});
        QTest::qWait(200);  // the shortcut's animated click has come and gone
        QVERIFY(w->isVisible());
        QCOMPARE(int(run.schedule.DaysBetweenBackups), 2);
        QVERIFY(!run.stored("DaysToBackUp").isValid());
        QVERIFY(!run.stored("ReminderDays").isValid());

        typeInto(box, QStringLiteral("5"));
        QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(run.stored("DaysToBackUp").toString(), QStringLiteral("2"));
        QCOMPARE(run.stored("ReminderDays").toString(), QStringLiteral("5"));
    }

    // After a rejected entry the box is empty with the focus in it; Save then takes "1" for it
    // whether it is clicked or pressed from the keyboard.
    void saveAfterARejectedEntry_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("Alt+S") << "Alt+S";
        QTest::newRow("Enter") << "Enter";
    }
    void saveAfterARejectedEntry()
    {
        QFETCH(QString, how);
        Run run;
        auto w = loadWindow(run);
        QVERIFY(showActive(w.get()));
        choose(w->optdays(7));
        QLineEdit* box = DaysForm(*w).txtReminderDays;
        typeInto(box, QStringLiteral("0"));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(run.prompts.messageTexts(), QStringList {kRejected});
        QVERIFY(box->hasFocus());
        QVERIFY(box->text().isEmpty());

        if (how == "mouse")
            QTest::mouseClick(DaysForm(*w).cmdSave, Qt::LeftButton);
        else if (how == "Alt+S")
            QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
        else
            QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(run.prompts.messageTexts(), QStringList {kRejected});
        QCOMPARE(run.stored("DaysToBackUp").toString(), QStringLiteral("7"));
        QCOMPARE(run.stored("ReminderDays").toString(), QStringLiteral("1"));
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("close box") << "close box";
    }
    void cancelWritesNothing()
    {
        QFETCH(QString, how);
        Run run;
        run.store("BackDate", toShortDate(QDate(2026, 3, 1)));
        run.store("DaysToBackUp", "0");
        run.store("FirstStartDone", "True");
        run.startOn(QDate(2026, 3, 1));
        const QByteArray before = run.file();

        auto w = loadWindow(run);
        QVERIFY(showActive(w.get()));
        choose(w->optdays(30));
        QCOMPARE(int(run.schedule.DaysBetweenBackups), 30);
        typeInto(DaysForm(*w).txtReminderDays, QStringLiteral("9"));
        if (how == "Cancel")
            QTest::mouseClick(DaysForm(*w).cmdCancel, Qt::LeftButton);
        else if (how == "Escape")
            QTest::keyClick(DaysForm(*w).txtReminderDays, Qt::Key_Escape);
        else
            w->close();

        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(run.file(), before);
        QCOMPARE(run.schedule.NextBackupText, QStringLiteral("03/01/2026"));
        // The cancelled choice is gone, so a later Save cannot write it unseen.
        QCOMPARE(int(run.schedule.DaysBetweenBackups), 0);
        auto again = loadWindow(run);
        for (const qint16 days : kScheduleDays)
            QVERIFY(!again->optdays(days)->isChecked());
        QVERIFY(again->isHidden());
        QVERIFY(showActive(again.get()));
        QTest::mouseClick(DaysForm(*again).cmdSave, Qt::LeftButton);
        QCOMPARE(run.stored("DaysToBackUp").toString(), QStringLiteral("0"));
    }

    void rightClickAsksForHelp()
    {
        Run run;
        auto w = loadWindow(run);
        QVERIFY(showActive(w.get()));
        QSignalSpy asked(w.get(), &frmDays::contextHelpRequested);
        QGroupBox* frame = DaysForm(*w).Frame1;
        const QPoint frameEdge(frame->width() - 3, frame->height() - 3);
        QTest::mouseClick(frame, Qt::LeftButton, {}, frameEdge);
        QCOMPARE(asked.size(), 0);
        QTest::mouseClick(frame, Qt::RightButton, {}, frameEdge);
        QTest::mouseClick(DaysForm(*w).txtReminderDays, Qt::RightButton);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0][0].value<QWidget*>(), frame);
        QCOMPARE(asked[1][0].value<QWidget*>(), static_cast<QWidget*>(DaysForm(*w).txtReminderDays));
        QVERIFY(!QApplication::activePopupWidget());
    }

    void scheduleWindowLeavesTheMainWindowOutOfTheBandUntilClosed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Save") << "Save";
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
    }
    void scheduleWindowLeavesTheMainWindowOutOfTheBandUntilClosed()
    {
        QFETCH(QString, how);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        startActive(h);
        QVERIFY(isTopmost(h.window.get()));
        bool opened = false;
        bool outOfBand = false;
        onNextModal([&](QWidget* modal) {
            auto* days = qobject_cast<frmDays*>(modal);
            if (!days)
                return;
            opened = days->windowTitle() == QLatin1String("Kestrine");
            outOfBand = !isTopmost(h.window.get());
            if (how == "Save")
                QTest::mouseClick(DaysForm(*days).cmdSave, Qt::LeftButton);
            else if (how == "Cancel")
                QTest::mouseClick(DaysForm(*days).cmdCancel, Qt::LeftButton);
            else
                QTest::keyClick(days, Qt::Key_Escape);
        });
        QTest::keyClick(h.window.get(), Qt::Key_F3, Qt::ControlModifier);  // Change Back up Settings
        QVERIFY(opened);
        QVERIFY(outOfBand);
        QVERIFY(isTopmost(h.window.get()));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The last backup date as stored, in the user's own short date form, whether or not this
    // run can read it as a date.
    void lastBackedUpOn_data()
    {
        // LAST: the last backup two days ago in the user's short date form, LAST2 with a
        // two-digit year as older versions stored it.
        QTest::addColumn<QString>("stored");
        QTest::newRow("four-digit year") << "LAST";
        QTest::newRow("older two-digit year") << "LAST2";
        QTest::newRow("a German date") << "28.12.2026";
        QTest::newRow("not a date") << "someday";
    }
    void lastBackedUpOn()
    {
        QFETCH(QString, stored);
        MainWindowHarness h;
        ReminderSeams seams;
        h.customSeams = &seams;
        h.writeDatabase(fixture::twelve());
        const QDate last = QDate::currentDate().addDays(-2);
        const bool ours = stored.startsWith(QLatin1String("LAST"));
        if (ours)
            stored = stored == QLatin1String("LAST") ? toShortDate(last) : twoDigitYearDate(last);
        h.settings.store(kSettings, kFirstStartMarker, "True");
        h.settings.store(kSettings, "BackDate", stored);
        h.settings.store(kSettings, "DaysToBackUp", "10");
        h.start();
        h.ui().mnuLastBackup->trigger();
        // The date is shown as stored, whether or not this run reads it as a date.
        const QString next = ours ? last.addDays(10).toString("MM/dd/yyyy")
                                  : h.values.backupSchedule.NextBackupText;
        QCOMPARE(h.prompts.messageTexts(), QStringList {"Database last backed up on " + stored
                                                        + "\r\nNext scheduled backup is on " + next});
        const MessageRequest& shown = h.prompts.lastMessage();
        QCOMPARE(shown.title, QStringLiteral("Kestrine"));
        QCOMPARE(shown.icon, Icon::Information);
        QCOMPARE(shown.buttons, Buttons::Ok);
    }

    void backupReminderItem_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("stored");
        QTest::newRow("once turns reminders off") << 1 << "False";
        QTest::newRow("twice leaves them on") << 2 << "True";
    }
    void backupReminderItem()
    {
        QFETCH(int, clicks);
        QFETCH(QString, stored);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.settings.store(kSettings, "BackupReminder", "True");
        h.start();
        QAction* item = h.ui().mnuBackupReminder;
        QVERIFY(item->isChecked());
        for (int i = 0; i < clicks; ++i)
            item->trigger();
        const bool on = stored == QLatin1String("True");
        QCOMPARE(item->isChecked(), on);
        QCOMPARE(h.values.backupSchedule.BackupReminderOn, on);
        h.prompts.answerNext(Answer::No);
        h.window->close();
        QCOMPARE(h.settings.stored(kSettings, "BackupReminder").toString(), stored);
    }

    void exitPromptComesOnlyWhenDue_data()
    {
        QTest::addColumn<int>("daysAgo");  // the last backup; 7 days between backups
        QTest::addColumn<QString>("reminderOn");
        QTest::addColumn<bool>("asks");
        QTest::newRow("two days before the date: not yet") << 5 << "True" << false;
        QTest::newRow("the day before the date") << 6 << "True" << true;
        QTest::newRow("on the date") << 7 << "True" << true;
        QTest::newRow("three days overdue") << 10 << "True" << true;
        QTest::newRow("overdue, reminders off") << 10 << "False" << false;
    }
    void exitPromptComesOnlyWhenDue()
    {
        QFETCH(int, daysAgo);
        QFETCH(QString, reminderOn);
        QFETCH(bool, asks);
        MainWindowHarness h;
        ReminderSeams seams;
        h.customSeams = &seams;
        h.writeDatabase(fixture::twelve());
        const QDate last = QDate::currentDate().addDays(-daysAgo);
        h.settings.store(kSettings, kFirstStartMarker, "True");
        h.settings.store(kSettings, "BackDate", toShortDate(last));
        h.settings.store(kSettings, "DaysToBackUp", "7");
        h.settings.store(kSettings, "ReminderDays", "1");
        h.settings.store(kSettings, "BackupReminder", reminderOn);
        h.start();
        h.prompts.clear();  // the start-up reminder is tested on its own
        h.window->close();
        if (!asks) {
            QVERIFY(h.prompts.records.isEmpty());
            return;
        }
        QCOMPARE(h.prompts.messageTexts(),
                 QStringList({"Do you want to Backup your Database before closing?\r\n\r\n"
                              "Your database was last backed up on "
                                  + last.toString("MM/dd/yyyy") + "\r\nNext scheduled backup is on "
                                  + last.addDays(7).toString("MM/dd/yyyy")
                                  + "\r\n\r\nPress Yes to Start Backup\r\n\r\nor press No to Exit.",
                              "Please remember to back up soon"}));
        QCOMPARE(h.prompts.records[0].message.title, QStringLiteral("Back up Database?"));
    }
};

QTEST_MAIN(TestScheduleWindow)
#include "tst_schedulewindow.moc"
