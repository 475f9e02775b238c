// A database file replaced on disk while it is open, as a sync engine replaces it: the check
// that notices it, and a save afterwards that keeps both sides' changes in the file on disk.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "support/SyncFiles.h"
#include "sync/ChangedFile.h"

using namespace kestrine;
using syncfiles::File;

class tst_ChangedFile : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

    // The database with records a and b, and another machine's version of it with a changed,
    // put in its place the way a sync engine does: written beside it, then renamed over it.
    void makeFiles(const QString& db, const QString& other)
    {
        {
            File file(db);
            file.add("a", "Site A", "v0", 0);
            file.add("b", "Site B", "v0", 0);
        }
        QVERIFY(QFile::copy(db, other));
        File(other).change("a", "t1", 5);
    }
    static void replace(const QString& other, const QString& db)
    {
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(db).constData()) == 0);
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void checkTellsWhatHappened()
    {
        const QString db = path("check.mdb"), other = path("check-other.mdb");
        makeFiles(db, other);
        Database database = Database::open(db);
        auto guard = ChangedFileGuard::attach(database);
        QCOMPARE(guard->check(), ChangedFileGuard::Found::Same);
        File(db).change("b", "in place", 6);
        QCOMPARE(guard->check(), ChangedFileGuard::Found::WrittenInPlace);
        QCOMPARE(guard->check(), ChangedFileGuard::Found::Same);
        replace(other, db);
        QCOMPARE(guard->check(), ChangedFileGuard::Found::Replaced);
        QVERIFY(QFile::remove(db));
        QCOMPARE(guard->check(), ChangedFileGuard::Found::Gone);
    }

    // The save lands in the file on disk, and the other machine's change is kept beside it.
    void saveOntoReplacedFileKeepsBothSides()
    {
        const QString db = path("save.mdb"), other = path("save-other.mdb");
        makeFiles(db, other);
        Database database = Database::open(db);
        auto guard = ChangedFileGuard::attach(database);
        int merged = -1;
        guard->merged = [&](const MergeReport& report) { merged = report.changes(); };
        auto rs = database.openRecordset();
        rs->FindFirst(QStringLiteral("[WebSiteName] Like 'Site B'"));
        QVERIFY(!rs->NoMatch());

        replace(other, db);
        rs->Edit();
        rs->setField(QStringLiteral("Comments"), QStringLiteral("o1"));
        rs->Update();

        QCOMPARE(merged, 1);
        File result(db);
        QCOMPARE(result.comment("a"), QStringLiteral("t1"));
        QCOMPARE(result.comment("b"), QStringLiteral("o1"));
        QCOMPARE(result.history("a"), (QStringList {"added:", "changed:v0"}));
        // The file on disk is ours again: the next save needs no merge and lands there too.
        QCOMPARE(guard->check(), ChangedFileGuard::Found::Same);
        rs->Edit();
        rs->setField(QStringLiteral("Comments"), QStringLiteral("o2"));
        rs->Update();
        QCOMPARE(File(db).comment("b"), QStringLiteral("o2"));
    }

    // When the window becomes active, the replaced file is taken in without any save.
    void takeInWithoutASave()
    {
        const QString db = path("active.mdb"), other = path("active-other.mdb");
        makeFiles(db, other);
        Database database = Database::open(db);
        auto guard = ChangedFileGuard::attach(database);
        File(db).change("b", "o1", 6);
        QCOMPARE(guard->check(), ChangedFileGuard::Found::WrittenInPlace);
        replace(other, db);
        QCOMPARE(guard->takeInChanges(database).changes(), 1);
        File result(db);
        QCOMPARE(result.comment("a"), QStringLiteral("t1"));
        QCOMPARE(result.comment("b"), QStringLiteral("o1"));
        QCOMPARE(guard->takeInChanges(database).changes(), 0);
    }

    // A file on disk that holds all of ours already is followed, not answered with ours: putting
    // ours back would only make the sync engine send the same records round again.
    void fileHoldingAllOfOursIsReopened()
    {
        const QString db = path("follow.mdb"), other = path("follow-other.mdb");
        makeFiles(db, other);
        Database database = Database::open(db);
        auto guard = ChangedFileGuard::attach(database);
        const QByteArray theirs = [&] {
            QFile f(other);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        replace(other, db);
        bool reopen = false;
        const MergeReport incoming = guard->takeInChanges(database, &reopen);
        QVERIFY(reopen);
        QCOMPARE(incoming.count(MergeReport::Kind::Changed), 1);
        QFile onDisk(db);
        QVERIFY(onDisk.open(QIODevice::ReadOnly));
        QCOMPARE(onDisk.readAll(), theirs);
    }
};

QTEST_GUILESS_MAIN(tst_ChangedFile)
#include "tst_changedfile.moc"
