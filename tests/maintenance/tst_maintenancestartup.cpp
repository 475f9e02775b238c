// Maintenance asked for at the last exit, in a process of its own started as the program
// starts: the window before the main window, what it loads staying bound, and File, Exit
// ending the process without a word to the settings file.
#include <QFile>
#include <QSettings>
#include <QtTest>

#include "support/FixtureDatabase.h"
#include "support/TestHost.h"

class TestMaintenanceStartup : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QTemporaryDir folder_;

    QString settingsFile() const { return home_.path() + QStringLiteral("/config/Pellucor/Kestrine.conf"); }

    // Runs the host in the database folder until it ends; returns its log, one object a line.
    QList<QJsonObject> run(const QStringList& script, int* exitCode = nullptr)
    {
        const QString log = folder_.filePath(QStringLiteral("host.log"));
        QFile::remove(log);
        const int code = runHost(home_.path(), folder_.path(), log,
                                 QStringList {QStringLiteral("--no-splash"), QStringLiteral("--close")}
                                     + script);
        if (exitCode)
            *exitCode = code;
        return HostLog::read(log).lines;
    }

    static QStringList readable(const QList<QJsonObject>& log)
    {
        QStringList out;
        for (const QJsonObject& o : log) {
            const QString event = o.value("event").toString();
            const QString kind = o.value("kind").toString();
            if (event == QLatin1String("shown"))
                out << QStringLiteral("shown ") + o.value("window").toString();
            else if (kind == QLatin1String("message"))
                out << o.value("title").toString() + QStringLiteral(" | ") + o.value("text").toString();
            else if (event == QLatin1String("prompt"))
                out << kind + QStringLiteral(" | ") + o.value("title").toString();
            else if (event == QLatin1String("started"))
                out << QStringLiteral("bound %1, %2 records, %3")
                           .arg(o.value("database").toString())
                           .arg(o.value("records").toInt())
                           .arg(o.value("site").toString());
            else
                out << event;
        }
        return out;
    }

    QVariant stored(const QString& key) const
    {
        return QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("Settings/") + key);
    }

private slots:
    void init()
    {
        QFile::remove(settingsFile());
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/FirstStartDone"), QStringLiteral("True"));
        settings.setValue(QStringLiteral("Settings/RequestMaint"), QStringLiteral("True"));
        settings.sync();
        QFile::remove(folder_.filePath(QStringLiteral("Travik.mdb")));
        QFile::remove(folder_.filePath(QStringLiteral("Other.mdb")));
        fixture::write(folder_.filePath(QStringLiteral("Travik.mdb")), fixture::twelve());
        fixture::write(folder_.filePath(QStringLiteral("Other.mdb")),
                       {fixture::clear("Zed", "Zoo Tickets", "zed", "pw")});
    }

    void aDatabaseChosenInTheWindowStaysBound()
    {
        const QString other = folder_.filePath(QStringLiteral("Other.mdb"));
        const QList<QJsonObject> log = run({"--act", "cmd1", "--file", other});
        QCOMPARE(readable(log),
                 QStringList({"shown kestrine::frmDialogA", "Select Database | Please select the Database",
                              "open | Select Database", "Loading Database | Loading  " + other,
                              "shown kestrine::frmMainLogin", "bound " + other + ", 1 records, Zoo Tickets",
                              "ended"}));
        // The request stays for the next start; the window's close stored the switch.
        QCOMPARE(stored(QStringLiteral("RequestMaint")).toString(), QStringLiteral("True"));
        QCOMPARE(stored(QStringLiteral("ShowErrors")).toString(), QStringLiteral("False"));
    }

    void theCloseBoxLeavesTheDefaultToStartUp()
    {
        const QString travik = folder_.filePath(QStringLiteral("Travik.mdb"));
        const QList<QJsonObject> log = run({"--act", "close"});
        QCOMPARE(readable(log), QStringList({"shown kestrine::frmDialogA", "shown kestrine::frmMainLogin",
                                             "bound " + travik + ", 12 records, Amazon", "ended"}));
    }

    void exitEndsTheProgramAtOnceWithoutStoringTheSwitch()
    {
        int exitCode = -2;
        const QList<QJsonObject> log = run({"--act", "Label1", "--act", "mnuFileExit"}, &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(readable(log),
                 QStringList({"shown kestrine::frmDialogA", "Kestrine | Error Messages are turned on"}));
        QVERIFY(!stored(QStringLiteral("ShowErrors")).isValid());
        QVERIFY(!stored(QStringLiteral("MainLeft")).isValid());
    }
};

QTEST_GUILESS_MAIN(TestMaintenanceStartup)
#include "tst_maintenancestartup.moc"
