// The whole program started as a user would: real processes, a real settings file and database.
// The processes run the test host as the shipped program, with its boxes logged to a file.
#include <QFile>
#include <QtTest>
#include <csignal>

#include "support/FileBytes.h"
#include "support/FixtureDatabase.h"
#include "support/TestHost.h"

class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

    QProcess* launch(const QString& folder, const QString& promptLog)
    {
        auto* process = new QProcess(this);
        startHost(*process, home_.path(), folder, promptLog, {});
        return process;
    }

    static QList<QJsonObject> prompts(const QString& log) { return HostLog::read(log).prompts(); }

    // The first copy is up once its lock and its default database exist.
    static bool waitUntilRunning(const QString& folder)
    {
        return QTest::qWaitFor([&] { return QFile::exists(folder + QStringLiteral("/Travik.mdb")); }, 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        QFile::setPermissions(home_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::umask(022);  // the usual one, which lets others read new files; the copies inherit it
    }

    void secondCopyIsRefusedAndACrashedCopyDoesNotBlock()
    {
        QTemporaryDir folder;
        const QString firstLog = folder.path() + QStringLiteral("/first.log");
        const QString secondLog = folder.path() + QStringLiteral("/second.log");
        QProcess* first = launch(folder.path(), firstLog);
        QVERIFY(first->waitForStarted());
        QVERIFY(waitUntilRunning(folder.path()));
        const QByteArray settingsBefore = [&] {
            QFile f(home_.path() + QStringLiteral("/config/Pellucor/Kestrine.conf"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        QProcess* second = launch(folder.path(), secondLog);
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 0);
        const QList<QJsonObject> shown = prompts(secondLog);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].value("text").toString(),
                 QStringLiteral("Program is already running!\r\nOnly 1 copy is permitted to run at a time."));
        QCOMPARE(shown[0].value("title").toString(), QStringLiteral("Kestrine"));
        QCOMPARE(first->state(), QProcess::Running);
        QFile settings(home_.path() + QStringLiteral("/config/Pellucor/Kestrine.conf"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), settingsBefore);

        // A copy that dies leaves its lock behind; the next start is not refused.
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(10000));
        const QString thirdLog = folder.path() + QStringLiteral("/third.log");
        QProcess* third = launch(folder.path(), thirdLog);
        QVERIFY(third->waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(third->state(), QProcess::Running);
        QVERIFY(prompts(thirdLog).isEmpty());
        third->terminate();
        third->waitForFinished(10000);
    }

    void firstStartCreatesTheDefaultDatabaseAndWritesDefaults()
    {
        QTemporaryDir folder;
        QProcess* run = launch(folder.path(), folder.path() + QStringLiteral("/p.log"));
        QVERIFY(waitUntilRunning(folder.path()));
        QVERIFY(fixture::read(folder.path() + QStringLiteral("/Travik.mdb")).isEmpty());
        QSettings stored(home_.path() + QStringLiteral("/config/Pellucor/Kestrine.conf"), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("Settings/SixCharacters")).toString(), QStringLiteral("True"));
        // Both hold secrets: only their owner can read them.
        QCOMPARE(fileMode(folder.path() + QStringLiteral("/Travik.mdb")), 0600);
        QCOMPARE(fileMode(home_.path() + QStringLiteral("/config/Pellucor/Kestrine.conf")), 0600);
        QCOMPARE(fileMode(home_.path() + QStringLiteral("/config/Pellucor")), 0700);
        run->terminate();
        QVERIFY(run->waitForFinished(10000));
    }

    // What an earlier run, killed while it wrote a copy or an export, left beside the database
    // is removed at the next start: our own temporary names only, and only from before the run.
    void staleTemporaryFilesGoAtStart()
    {
        QTemporaryDir folder;
        const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
        const auto place = [&](const QString& name, const QDateTime& changed) {
            const QString path = folder.filePath(name);
            writeFileBytes(path, "left behind");
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
        };
        place(QStringLiteral(".Travik.mdb.Ab3xYz.part"), yesterday);
        place(QStringLiteral(".Travik.mdb.Ab3xYz.part-journal"), yesterday);
        place(QStringLiteral(".export.csv.Qw12Er"), yesterday);
        place(QStringLiteral(".bashrc.Ab3xYz"), yesterday);  // another program's name
        place(QStringLiteral("notes.part"), yesterday);
        // Ours, but written after this run began: perhaps still being written.
        place(QStringLiteral(".Backup.mdb.Zz9Zz9.part"), QDateTime::currentDateTime().addSecs(3600));

        QProcess* run = launch(folder.path(), folder.path() + QStringLiteral("/p.log"));
        QVERIFY(waitUntilRunning(folder.path()));  // the database is opened after the sweep
        // The open may be writing the database's history tables just now: its journal is not
        // left behind, it is in flight.
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        left.removeAll(QStringLiteral("Travik.mdb-journal"));
        QCOMPARE(left, (QStringList {".Backup.mdb.Zz9Zz9.part", ".bashrc.Ab3xYz", "Travik.mdb", "notes.part"}));
        run->terminate();
        QVERIFY(run->waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
