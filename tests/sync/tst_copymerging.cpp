// Merging copies from the real main window: the Database menu's "Merge Another Copy..." with its
// preview and result, "Show Changes", and the conflicted copies a sync engine leaves beside the
// database, taken in at start-up and when they appear, then moved into "Merged copies".
#include <QtTest>

#include <QDir>
#include <QMenu>

#include "platform/widgets/StatusPanels.h"
#include "records/cipher/FieldCipher.h"
#include "support/UiDrivers.h"
#include "support/MainWindowHarness.h"
#include "support/SyncFiles.h"
#include "sync/ConflictedCopies.h"

using namespace kestrine;
using syncfiles::File;

namespace {

// A record of the test, its login name and password enciphered as the window reads them.
void add(File& file, const QString& id, const QString& site, int minute)
{
    const FieldCipher cipher;
    file.add(id, site, "v0", minute, cipher.EncryptField(cipher.keys().LoginNameKey, "login-" + id),
             cipher.EncryptField(cipher.keys().PasswordKey, "pass-" + id));
}

// The database of the test: two records, the way the engine keeps them with ids and history.
void writeBase(const QString& path)
{
    File file(path);
    add(file, "a", "Site A", 0);
    add(file, "b", "Site B", 0);
}

// A copy of the database with one record added, one changed and one deleted.
void writeChangedCopy(const QString& base, const QString& copy)
{
    QFile::remove(copy);
    if (!QFile::copy(base, copy))
        qFatal("cannot copy %s", qPrintable(base));
    File file(copy);
    add(file, "c", "Site C", 1);
    file.change("a", "t1", 2);
    file.remove("b", 3);
}

struct Started : MainWindowHarness {
    // `beside`: conflicted copies to leave next to the database before the start.
    explicit Started(const QStringList& beside = {})
    {
        settings.store(QStringLiteral("Users"), QStringLiteral("UserOne"), QStringLiteral("Ann"));
        writeBase(dbPath());
        const QString copy = file(QStringLiteral("changed.mdb"));
        writeChangedCopy(dbPath(), copy);
        for (const QString& name : beside)
            QFile::copy(copy, file(name));
        start();
    }
    QString file(const QString& name) const { return folder.filePath(name); }
    QString panel1() const { return child<StatusPanels>(window.get(), "StatusBar1")->panelText(1); }
    QAction* action(const char* name) const { return child<QAction>(window.get(), name); }
};

const QStringList kConflictedNames {
    QStringLiteral("Travik.sync-conflict-20261231-173052-ABCDEF7.mdb"),
    QStringLiteral("Travik (conflicted copy 2026-12-31 173052).mdb"),
    QStringLiteral("Travik (Ann's conflicted copy 2026-12-31).mdb"),
};

}  // namespace

class TestCopyMerging : public QObject {
    Q_OBJECT
private slots:
    void itemsAtTheEndOfTheMaintenanceMenu()
    {
        Started h;
        QVERIFY(h.window);
        const QList<QAction*> items = child<QMenu>(h.window.get(), "mnuDataMaint")->actions();
        QVERIFY(items.size() >= 3);
        QVERIFY(items[items.size() - 3]->isSeparator());
        QCOMPARE(items[items.size() - 2]->text(), QStringLiteral("&Merge Another Copy..."));
        QCOMPARE(items.last()->text(), QStringLiteral("Show &Changes"));
        QVERIFY(!items.last()->isEnabled());
    }

    void mergeShowsThePreviewThenTheResult()
    {
        Started h;
        QVERIFY(h.window);
        const QString copy = h.file(QStringLiteral("changed.mdb"));
        h.prompts.answerNextFile(copy);
        h.prompts.answerNext(Answer::Yes);
        h.prompts.clear();
        h.action("mnuMergeCopy")->trigger();

        QCOMPARE(h.prompts.messageTexts(),
                 QStringList {
                     QStringLiteral("Merging %1 into the open database will add 1 record, change 1 record "
                                    "and delete 1 record.\r\n\r\nMerge it now?")
                         .arg(copy)});
        QCOMPARE(h.panel1(), QStringLiteral("Merged 3 changes from another copy"));
        File result(h.dbPath());
        QCOMPARE(result.comment("a"), QStringLiteral("t1"));
        QVERIFY(result.comment("b").isNull());
        QCOMPARE(result.comment("c"), QStringLiteral("v0"));
        QCOMPARE(result.history("a"), (QStringList {"added:", "changed:v0"}));

        QVERIFY(h.action("mnuShowChanges")->isEnabled());
        h.prompts.clear();
        h.action("mnuShowChanges")->trigger();
        QCOMPARE(h.prompts.messageTexts(),
                 QStringList {QStringLiteral("Merged 3 changes from another copy:\r\n"
                                             "Added: Site C (from changed.mdb)\r\n"
                                             "Changed: Site A (from changed.mdb)\r\n"
                                             "Deleted: Site B (from changed.mdb)")});
    }

    void answeringNoWritesNothing()
    {
        Started h;
        QVERIFY(h.window);
        h.prompts.answerNextFile(h.file(QStringLiteral("changed.mdb")));
        h.prompts.answerNext(Answer::No);
        h.action("mnuMergeCopy")->trigger();
        File result(h.dbPath());
        QCOMPARE(result.comment("a"), QStringLiteral("v0"));
        QCOMPARE(result.comment("b"), QStringLiteral("v0"));
        QCOMPARE(result.count("Data"), 2);
        QVERIFY(!h.action("mnuShowChanges")->isEnabled());
    }

    void conflictedCopyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("conflicted");
        for (const QString& name : kConflictedNames)
            QTest::newRow(qPrintable(name)) << name << true;
        QTest::newRow("file manager's copy") << "Travik (1).mdb" << false;
        QTest::newRow("another database") << "Other.sync-conflict-20261231-173052-ABCDEF7.mdb" << false;
        QTest::newRow("backup") << "Travik backup.mdb" << false;
    }
    void conflictedCopyNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, conflicted);
        QCOMPARE(isConflictedCopy(QStringLiteral("Travik.mdb"), name), conflicted);
    }

    // Each naming found at start-up is merged and moved into "Merged copies"; "(1)" stays.
    void conflictedCopiesAtStartUp()
    {
        Started h(kConflictedNames + QStringList {QStringLiteral("Travik (1).mdb")});
        QVERIFY(h.window);
        const QDir merged(h.file(QStringLiteral("Merged copies")));
        QTRY_COMPARE(merged.entryList(QDir::Files, QDir::Name).size(), kConflictedNames.size());
        QStringList expected = kConflictedNames;
        expected.sort();
        QCOMPARE(merged.entryList(QDir::Files, QDir::Name), expected);
        for (const QString& name : kConflictedNames)
            QVERIFY(!QFile::exists(h.file(name)));
        QVERIFY(QFile::exists(h.file(QStringLiteral("Travik (1).mdb"))));
        QCOMPARE(QFileInfo(merged.path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());

        File result(h.dbPath());
        QCOMPARE(result.comment("a"), QStringLiteral("t1"));
        QVERIFY(result.comment("b").isNull());
        QCOMPARE(result.comment("c"), QStringLiteral("v0"));
        QCOMPARE(result.count("Data"), 2);
        // The first copy brought the changes; the others held nothing new.
        QCOMPARE(h.panel1(), QStringLiteral("Merged 3 changes from another copy"));
    }

    // A sync engine puts the other machine's version in the database's place: its records are
    // taken in, ours stay, and the file on disk holds both.
    void fileReplacedWhileOpen()
    {
        Started h;
        QVERIFY(h.window);
        const QString other = h.file(QStringLiteral(".Travik.mdb.syncthing.tmp"));
        QVERIFY(QFile::copy(h.file(QStringLiteral("changed.mdb")), other));
        {
            File mine(h.dbPath());
            add(mine, "d", "Site D", 4);
        }
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(h.dbPath()).constData()) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(h.panel1(), QStringLiteral("Merged 3 changes from another copy"), 10000);
        File result(h.dbPath());
        QCOMPARE(result.comment("a"), QStringLiteral("t1"));
        QVERIFY(result.comment("b").isNull());
        QCOMPARE(result.comment("c"), QStringLiteral("v0"));
        QCOMPARE(result.comment("d"), QStringLiteral("v0"));
    }

    // A conflicted copy that is not a database stays where it is, and is told of once.
    void unreadableCopyStaysAndIsToldOnce()
    {
        MainWindowHarness h;
        h.settings.store(QStringLiteral("Users"), QStringLiteral("UserOne"), QStringLiteral("Ann"));
        writeBase(h.dbPath());
        const QString bad = h.folder.filePath(kConflictedNames[1]);
        {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        }
        h.start();
        QVERIFY(h.window);
        QTRY_COMPARE(h.prompts.records.size(), 1);
        QVERIFY2(h.prompts.messageTexts().first().startsWith(
                     QStringLiteral(
                         "These conflicted copies beside the database could not be merged; they are left "
                         "where they are:\r\n%1: ")
                         .arg(kConflictedNames[1])),
                 qPrintable(h.prompts.messageTexts().first()));
        QVERIFY(QFile::exists(bad));
        // The folder changes again: no second message.
        QFile other(h.folder.filePath(QStringLiteral("note.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QTest::qWait(1200);
        QCOMPARE(h.prompts.records.size(), 1);
        QVERIFY(QFile::exists(bad));
    }

    // A copy that appears while the database is open is taken in as well.
    void conflictedCopyWhileOpen()
    {
        Started h;
        QVERIFY(h.window);
        QTest::qWait(50);
        QVERIFY(QFile::copy(h.file(QStringLiteral("changed.mdb")), h.file(kConflictedNames[0])));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(h.file(QStringLiteral("Merged copies/")) + kConflictedNames[0]),
                                 10000);
        QVERIFY(!QFile::exists(h.file(kConflictedNames[0])));
        File result(h.dbPath());
        QCOMPARE(result.comment("a"), QStringLiteral("t1"));
        QCOMPARE(h.panel1(), QStringLiteral("Merged 3 changes from another copy"));
    }
};

QTEST_MAIN(TestCopyMerging)
#include "tst_copymerging.moc"
