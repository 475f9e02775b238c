// First-start defaults and the start-up read of every setting.
#include <QtTest>

#include "shell/AppState.h"
#include "shell/ProgramValues.h"
#include "maintenance/BackupSchedule.h"
#include "security/masterpassword/MasterPasswordStore.h"
#include "support/ScriptedPrompts.h"
#include "passgen/PasswordGenerator.h"
#include "platform/TextConvert.h"
#include "records/ToolbarCommands.h"
#include "support/SettingsSandbox.h"

using namespace kestrine;

// Checks how stored settings turn into the values the program runs with. The tests that need
// settings put a sandbox in place first, then name the settings object, store text under some
// keys, run the start-up read and compare. Where a start folder or a date matters, the program
// values are set before the read. Some results land in the state object, while the view size,
// password choices, backup schedule and master password are read from the same settings by
// functions of their own.
class TestStartupValues : public QObject {
    Q_OBJECT

    static void name(CRegSettings& s)
    {
        s.setCompany(QStringLiteral("Pellucor"));
        s.setAppName(QStringLiteral("Kestrine"));
    }

private slots:
    void versionText() { QCOMPARE(buildVersionText(1, 1, 0), QStringLiteral("1.1.0     October 1999")); }

    void programValues()
    {
        ScriptedPrompts prompts;
        AppState state(prompts);
        initProgramValues(state, QStringLiteral("/home/ann"), QDate(2026, 3, 7));
        QCOMPARE(state.BackupStamp, QStringLiteral("0307"));
        // The stamp above is the month and then the day, two digits each and no year: 7 March
        // gives 0307.
        QCOMPARE(state.StartDirectory, QStringLiteral("/home/ann"));
        QCOMPARE(state.colourBlue, QStringLiteral("16711680"));
    }

    void firstStartWritesTheTenValuesOnce()
    {
        SettingsSandbox sandbox;
        CRegSettings s;
        name(s);
        const QDate today(2026, 12, 31);
        QVERIFY(writeFirstStartValues(s, today));
        const QStringList expected = {"AutoGenPass=1",       "BackDate=" + toShortDate(today),
                                      "BothPass=False",      "FourCharacters=False",
                                      "LetterPass=False",    "NumberPass=False",
                                      "RequestMaint=False",  "SixCharacters=True",
                                      "TenCharacters=False", "TwelveCharacters=False"};
        for (const QString& pair : expected) {
            // The pair splits at its first equals sign. Section 0 is the key and the rest is the
            // value, so "BackDate=12/31/2026" gives BackDate and 12/31/2026.
            const QString key = pair.section('=', 0, 0);
            QCOMPARE(sandbox.stored(kSettings, key).toString(), pair.section('=', 1));
        }
        QCOMPARE(fromShortDate(sandbox.stored(kSettings, "BackDate").toString()), today);

        // The user changes a value; a later start writes nothing again.
        sandbox.store(kSettings, "SixCharacters", "False");
        // The next day's date is passed so that a second write would show: BackDate would move on
        // by a day and SixCharacters would go back to True.
        QVERIFY(!writeFirstStartValues(s, today.addDays(1)));
        QCOMPARE(sandbox.stored(kSettings, "SixCharacters").toString(), QStringLiteral("False"));
        QCOMPARE(sandbox.stored(kSettings, "BackDate").toString(), toShortDate(today));
    }

    void cleanMachineReadsDefaults()
    {
        SettingsSandbox sandbox;
        ScriptedPrompts prompts;
        AppState state(prompts);
        name(state.settings);
        // The program values come first because they set the date stored as BackDate and the start
        // folder that the default database path is built from. The read comes last, as it needs
        // both.
        initProgramValues(state, QStringLiteral("/home/ann"), QDate(2026, 12, 31));
        writeFirstStartValues(state.settings, state.today);
        readSettings(state.settings, state);
        // WinSize is not among the ten values written at first start, so 2 is what a missing key
        // gives. Stored text that is no number gives 0 instead, as the table below shows.
        QCOMPARE(ToolbarCommands::storedViewSize(state.settings), qint16(2));
        QCOMPARE(state.ErrorMessagesOn, false);
        QCOMPARE(PasswordGenerator::readChoices(state.settings).AutoGenerate, true);
        QCOMPARE(state.ClearClipboardSeconds, qint16(30));
        QCOMPARE(PasswordGenerator::readChoices(state.settings).SixCharacters, QStringLiteral("True"));
        const BackupScheduleState schedule = readBackupSchedule(state.settings, state.today);
        QCOMPARE(schedule.LastBackupDate, QDate(2026, 12, 31));
        QCOMPARE(schedule.LastBackupDateText, QStringLiteral("12/31/2026"));
        QCOMPARE(state.DefaultDatabasePath, QStringLiteral("/home/ann/Travik.mdb"));
        QVERIFY(readMasterPasswordState(state.settings).stored.isEmpty());
    }

    void readsThatDoNotConvertKeepTheValueBefore_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");  // the resulting program-wide value as text

        // A WinSize that does not convert gives 0. The value has to fit a qint16, which ends at
        // 32767, so 40000 counts as unreadable too. Halves go to the even neighbour: 1.5 and 2.5
        // both become 2.
        QTest::newRow("WinSize abc") << "WinSize"
                                     << "abc"
                                     << "0";
        QTest::newRow("WinSize 1") << "WinSize"
                                   << "1"
                                   << "1";
        QTest::newRow("WinSize 1.5 rounds to even") << "WinSize"
                                                    << "1.5"
                                                    << "2";
        QTest::newRow("WinSize 2.5 rounds to even") << "WinSize"
                                                    << "2.5"
                                                    << "2";
        QTest::newRow("WinSize too large") << "WinSize"
                                           << "40000"
                                           << "0";
        // Case does not matter in a flag, and -1 counts as true just as 1 does. A word such as yes
        // does not convert and leaves the flag false.
        QTest::newRow("ShowErrors true lower case") << "ShowErrors"
                                                    << "true"
                                                    << "true";
        QTest::newRow("ShowErrors yes") << "ShowErrors"
                                        << "yes"
                                        << "false";
        QTest::newRow("ShowErrors -1") << "ShowErrors"
                                       << "-1"
                                       << "true";
        QTest::newRow("AutoGenPass 0") << "AutoGenPass"
                                       << "0"
                                       << "false";
        QTest::newRow("AutoGenPass maybe") << "AutoGenPass"
                                           << "maybe"
                                           << "false";
        // BothPass is kept as text, not as a flag. TRUE comes back in the one spelling True, and
        // yes, which does not convert, leaves it empty.
        QTest::newRow("BothPass yes") << "BothPass"
                                      << "yes"
                                      << "";
        QTest::newRow("BothPass TRUE") << "BothPass"
                                       << "TRUE"
                                       << "True";
        QTest::newRow("DaysToBackUp 7") << "DaysToBackUp"
                                        << "7"
                                        << "7";
        QTest::newRow("DaysToBackUp x") << "DaysToBackUp"
                                        << "x"
                                        << "0";
        QTest::newRow("BackDate not a date") << "BackDate"
                                             << "someday"
                                             << "";
        // Not a value before but the default, 30, whenever the text is no usable number.
        QTest::newRow("ClearClipboardSeconds 12") << "ClearClipboardSeconds"
                                                  << "12"
                                                  << "12";
        QTest::newRow("ClearClipboardSeconds 0 turns it off") << "ClearClipboardSeconds"
                                                              << "0"
                                                              << "0";
        QTest::newRow("ClearClipboardSeconds 7.5 rounds to even") << "ClearClipboardSeconds"
                                                                  << "7.5"
                                                                  << "8";
        QTest::newRow("ClearClipboardSeconds soon") << "ClearClipboardSeconds"
                                                    << "soon"
                                                    << "30";
        QTest::newRow("ClearClipboardSeconds empty") << "ClearClipboardSeconds"
                                                     << ""
                                                     << "30";
        // A number out of range falls back to 30, not to 0 as WinSize does: -5 is below zero and
        // 40000 is above what a qint16 holds. Zero itself must stay valid, since it turns the
        // clearing off.
        QTest::newRow("ClearClipboardSeconds negative") << "ClearClipboardSeconds"
                                                        << "-5"
                                                        << "30";
        QTest::newRow("ClearClipboardSeconds too large") << "ClearClipboardSeconds"
                                                         << "40000"
                                                         << "30";
    }

    void readsThatDoNotConvertKeepTheValueBefore()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        SettingsSandbox sandbox;
        sandbox.store(kSettings, key, stored);
        ScriptedPrompts prompts;
        AppState state(prompts);
        name(state.settings);
        // No first-start values are written here, so the row's key is the one setting stored and
        // the others are read as missing.
        readSettings(state.settings, state);
        const PasswordGenerator::Choices generator = PasswordGenerator::readChoices(state.settings);
        const BackupScheduleState schedule = readBackupSchedule(state.settings, state.today);
        // The results become text so that numbers, flags and dates can share one expected column.
        // A key used in the table needs an entry here, because a lookup that finds none gives an
        // empty string.
        const QMap<QString, QString> actual = {
            {"WinSize", QString::number(ToolbarCommands::storedViewSize(state.settings))},
            {"ShowErrors", state.ErrorMessagesOn ? "true" : "false"},
            {"AutoGenPass", generator.AutoGenerate ? "true" : "false"},
            {"BothPass", generator.BothPass},
            {"DaysToBackUp", QString::number(schedule.DaysBetweenBackups)},
            {"BackDate", schedule.LastBackupDateText},
            {"ClearClipboardSeconds", QString::number(state.ClearClipboardSeconds)},
        };
        QCOMPARE(actual.value(key), expected);
    }

    void requestMaintIsKeptAsReadForItsUse_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("opens");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("True") << "True" << true;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("False") << "False" << false;
    }

    void requestMaintIsKeptAsReadForItsUse()
    {
        QFETCH(QString, stored);
        QFETCH(bool, opens);
        SettingsSandbox sandbox;
        sandbox.store(kSettings, "RequestMaint", stored);
        ScriptedPrompts prompts;
        AppState state(prompts);
        name(state.settings);
        readSettings(state.settings, state);
        // The state keeps the stored text, and the conversion happens here. For yes it gives no
        // value, which value_or turns into false; true and True both convert.
        QCOMPARE(textToBoolean(state.MaintenanceRequested).value_or(false), opens);
    }

    void defaultDatabasePath_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("expected");
        const QString sep = QDir::separator();
        QTest::newRow("unset") << QString() << "/home/ann"
                               << "/home/ann" + sep + "Travik.mdb";
        // The separator is added even when the start folder already ends in one, so "/" gives
        // "//Travik.mdb" where the separator is a slash.
        QTest::newRow("root keeps both separators") << QString() << "/"
                                                    << "/" + sep + "Travik.mdb";
        QTest::newRow("configured") << "/data/logins.mdb"
                                    << "/home/ann"
                                    << "/data/logins.mdb";
    }

    void defaultDatabasePath()
    {
        QFETCH(QString, configured);
        QFETCH(QString, start);
        QFETCH(QString, expected);
        SettingsSandbox sandbox;
        if (!configured.isEmpty())
            sandbox.store(kSettings, "DefaultDataFile", configured);
        ScriptedPrompts prompts;
        AppState state(prompts);
        name(state.settings);
        // The start folder must be in the state before the read, which joins it with Travik.mdb
        // when no path is configured. A configured path is taken as it stands.
        initProgramValues(state, start, QDate(2026, 1, 2));
        readSettings(state.settings, state);
        QCOMPARE(state.DefaultDatabasePath, expected);
    }

    void usersAreReadIntoTheirSlots()
    {
        SettingsSandbox sandbox;
        sandbox.store(kUsers, userSlotKey(0), "Ann");
        // Slot 1 has no stored name. The read must leave it empty and keep Cy in slot 2, because a
        // user is known by the index and later names do not move up.
        sandbox.store(kUsers, userSlotKey(2), "Cy");
        ScriptedPrompts prompts;
        AppState state(prompts);
        name(state.settings);
        readSettings(state.settings, state);
        QCOMPARE(state.UserNames[0], QStringLiteral("Ann"));
        QCOMPARE(state.UserNames[1], QString());
        QCOMPARE(state.UserNames[2], QStringLiteral("Cy"));
    }
};

QTEST_GUILESS_MAIN(TestStartupValues)
#include "tst_startupvalues.moc"
