// A database file between two real Syncthing instances on the loopback interface. Runs only with
// `make test-sync` (Syncthing installed by `scripts/install-deps sync`); skipped, saying why, when
// Syncthing cannot start here.
//
// One pair serves every test of this file: the first connection takes some 20 s, a later change
// arrives in a second or two. Each test keeps to files of its own name in the shared folder.
//
// Adding a test with Kestrine's merge (edits on both sides, a change of the same record on both
// at once): add a private slot in the marked place below. Open the engine on
// pair_->folder(SyncthingPair::A) and pair_->folder(SyncthingPair::B) as two machines would,
// edit (for a change of the same record on both at once: pair_->separate(), edit both sides,
// pair_->rejoin(), as changesOnBothSidesWhileApartLeaveAConflictedCopy does), then let the folder settle with
// settle() (it rescans both sides and waits until they are in sync; Syncthing's conflicted copies appear
// beside the database then), run the engine's merge on each side and settle() again before comparing the
// records of both files. Link the engine's library in tests/sync/CMakeLists.txt.
#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "support/FileBytes.h"
#include "support/RawSqlite.h"
#include "support/SyncFiles.h"
#include "support/SyncthingPair.h"
#include "sync/ChangedFile.h"
#include "sync/ConflictedCopies.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Waits until `path` holds `bytes`, letting the event loop run; the time it took, or -1.
qint64 waitForBytes(const QString& path, const QByteArray& bytes, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (std::chrono::milliseconds(clock.elapsed()) < timeout) {
        if (fileBytes(path) == bytes)
            return clock.elapsed();
        QEventLoop loop;
        QTimer::singleShot(50ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return -1;
}

// Files a sync engine made of `name` in `folder` because both sides changed it.
QStringList conflictedCopies(const QString& folder, const QString& name)
{
    const QString base = QFileInfo(name).completeBaseName();
    return QDir(folder).entryList({base + QStringLiteral(".sync-conflict-*")}, QDir::Files | QDir::Hidden);
}

// One machine's Kestrine: the database open with its guard, as the main window holds it.
struct Machine {
    QString path;
    std::unique_ptr<kestrine::Database> db;
    std::shared_ptr<kestrine::ChangedFileGuard> guard;

    void open()
    {
        guard.reset();
        db = std::make_unique<kestrine::Database>(kestrine::Database::open(path));
        guard = kestrine::ChangedFileGuard::attach(*db);
    }
    // What the main window does when it becomes active or its folder changes.
    void takeIn()
    {
        bool reopen = false;
        guard->takeInChanges(*db, &reopen);
        if (reopen)
            open();
        kestrine::mergeConflictedCopies(*db);
    }
    // An edit as the engine writes it, through its write path (so the guard runs first): the new
    // comment, the change time and the replaced version in the history, in one transaction.
    void change(const QString& id, const QString& comment)
    {
        const QString at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        db->write(QStringLiteral("Test"), QStringLiteral("change a record"), [&](sqlite3* h) {
            const QString sql = QStringLiteral(
                                    "INSERT INTO DataHistory (RecordId, At, Kind, RowId, UserName, "
                                    "WebSiteName, LoginName, Password, "
                                    "WebSiteAdd, TypeSite, Comments) SELECT i.RecordId, '%1', 'changed', "
                                    "d.rowid, d.UserName, "
                                    "d.WebSiteName, d.LoginName, d.Password, d.WebSiteAdd, d.TypeSite, "
                                    "d.Comments FROM Data d JOIN "
                                    "DataIdentity i ON i.RowId = d.rowid WHERE i.RecordId = '%2';"
                                    "UPDATE Data SET Comments = '%3' WHERE rowid = (SELECT RowId FROM "
                                    "DataIdentity WHERE RecordId = "
                                    "'%2');"
                                    "UPDATE DataIdentity SET Changed = '%1' WHERE RecordId = '%2';")
                                    .arg(at, id, comment);
            if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                throw kestrine::AppError(1, QStringLiteral("Test"), QString::fromUtf8(sqlite3_errmsg(h)));
        });
    }
};

// A file's records as "id=comment", sorted.
QStringList records(const QString& path)
{
    syncfiles::File file(path);
    QStringList out = file.list(QStringLiteral("SELECT i.RecordId || '=' || ifnull(d.Comments, '') FROM Data "
                                               "d JOIN DataIdentity i ON i.RowId = d.rowid"));
    out.sort();
    return out;
}

}  // namespace

class TestSyncthing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void plainDatabaseFileTravelsBothWays();
    void changesOnBothSidesWhileApartLeaveAConflictedCopy();

    // Tests with Kestrine's merge between the two sides go here.
    void kestrineMergesEditsMadeOnBothSides();

private:
    // Rescans both sides and waits until the shared folder is in sync.
    void settle();

    std::unique_ptr<SyncthingPair> pair_;
};

void TestSyncthing::initTestCase()
{
    pair_ = std::make_unique<SyncthingPair>();
    QElapsedTimer clock;
    clock.start();
    if (!pair_->start(60s)) {
        if (pair_->unavailable())
            QSKIP(qPrintable(QStringLiteral("Syncthing cannot run here: ") + pair_->whyNot()));
        QFAIL(qPrintable(pair_->whyNot()));
    }
    qInfo("Syncthing pair up in %lld ms; connected %lld ms after both started",
          static_cast<long long>(clock.elapsed()), static_cast<long long>(pair_->connectTime().count()));
}

void TestSyncthing::cleanupTestCase()
{
    pair_.reset();
}

void TestSyncthing::settle()
{
    QVERIFY2(pair_->rescan(), qPrintable(pair_->whyNot()));
    QVERIFY2(pair_->waitUntilInSync(30s), qPrintable(pair_->whyNot()));
}

// A database written on one side arrives on the other byte for byte, through the watcher alone;
// a change made there comes back the same way, and no side sees a conflict.
void TestSyncthing::plainDatabaseFileTravelsBothWays()
{
    const QString name = QStringLiteral("Travik.mdb");
    const QString onA = pair_->folder(SyncthingPair::A) + QLatin1Char('/') + name;
    const QString onB = pair_->folder(SyncthingPair::B) + QLatin1Char('/') + name;
    const QList<QVariantList> rows {
        {QStringLiteral("ann"), QStringLiteral("Example Bank"), QStringLiteral("x1"), QStringLiteral("x2"),
         QStringLiteral("https://bank.example"), QStringLiteral("Bank"), QVariant()},
        {QStringLiteral("bob"), QStringLiteral("Mail"), QStringLiteral("y1"), QStringLiteral("y2"),
         QStringLiteral("https://mail.example"), QVariant(), QStringLiteral("work")},
    };

    rawsql::writeData(onA, rows);
    const QByteArray written = fileBytes(onA);
    QVERIFY(!written.isEmpty());
    const qint64 there = waitForBytes(onB, written, 30s);
    QVERIFY2(there >= 0, qPrintable(QStringLiteral("%1 did not arrive on B").arg(name)));
    qInfo("a new file on A arrived on B in %lld ms", static_cast<long long>(there));
    settle();
    QCOMPARE(fileBytes(onB), written);
    QCOMPARE(rawsql::readData(onB).size(), 2);
    QCOMPARE(rawsql::readData(onB).at(0).at(1), QStringLiteral("Example Bank"));

    {
        rawsql::Connection onSideB(onB);
        onSideB.mustExec(QStringLiteral("UPDATE Data SET Comments = 'changed on B' WHERE rowid = 1"));
    }
    const QByteArray changed = fileBytes(onB);
    QVERIFY(changed != written);
    const qint64 back = waitForBytes(onA, changed, 30s);
    QVERIFY2(back >= 0, qPrintable(QStringLiteral("the change of %1 on B did not arrive on A").arg(name)));
    qInfo("a change on B arrived on A in %lld ms", static_cast<long long>(back));
    settle();
    QCOMPARE(fileBytes(onA), changed);
    QCOMPARE(rawsql::readData(onA).at(0).at(6), QStringLiteral("changed on B"));
    QCOMPARE(conflictedCopies(pair_->folder(SyncthingPair::A), name), QStringList());
    QCOMPARE(conflictedCopies(pair_->folder(SyncthingPair::B), name), QStringList());
}

// Two machines that change the same file while apart: once together, both hold the same file
// and the same conflicted copy beside it, one of the two changes in each. This is what Kestrine's
// merge meets after a simultaneous change.
void TestSyncthing::changesOnBothSidesWhileApartLeaveAConflictedCopy()
{
    const QString name = QStringLiteral("Apart.mdb");
    const QString folderA = pair_->folder(SyncthingPair::A);
    const QString folderB = pair_->folder(SyncthingPair::B);
    rawsql::writeData(folderA + QLatin1Char('/') + name,
                      {{QStringLiteral("ann"), QStringLiteral("Shop"), QStringLiteral("z1"),
                        QStringLiteral("z2"), QVariant(), QVariant(), QVariant()}});
    settle();
    QCOMPARE(fileBytes(folderB + QLatin1Char('/') + name), fileBytes(folderA + QLatin1Char('/') + name));

    QVERIFY2(pair_->separate(), qPrintable(pair_->whyNot()));
    QByteArray edited[2];
    const QString folders[2] = {folderA, folderB};
    for (int s = 0; s < 2; ++s) {
        rawsql::Connection side(folders[s] + QLatin1Char('/') + name);
        side.mustExec(QStringLiteral("UPDATE Data SET Comments = 'changed on %1' WHERE rowid = 1")
                          .arg(s == 0 ? QLatin1Char('A') : QLatin1Char('B')));
    }
    for (int s = 0; s < 2; ++s)
        edited[s] = fileBytes(folders[s] + QLatin1Char('/') + name);
    QVERIFY(edited[0] != edited[1]);
    QVERIFY2(pair_->rejoin(), qPrintable(pair_->whyNot()));
    settle();

    const QStringList copies = conflictedCopies(folderA, name);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(conflictedCopies(folderB, name), copies);
    const QByteArray kept = fileBytes(folderA + QLatin1Char('/') + name);
    const QByteArray copy = fileBytes(folderA + QLatin1Char('/') + copies.first());
    QCOMPARE(fileBytes(folderB + QLatin1Char('/') + name), kept);
    QCOMPARE(fileBytes(folderB + QLatin1Char('/') + copies.first()), copy);
    QVERIFY((kept == edited[0] && copy == edited[1]) || (kept == edited[1] && copy == edited[0]));
}

// Two machines edit the database while apart, one record on each and the same record on both;
// once together, Kestrine on each side takes in what the engine brought until both files hold
// the same records, each edit current or in the history, and no conflicted copy is left.
void TestSyncthing::kestrineMergesEditsMadeOnBothSides()
{
    const QString name = QStringLiteral("Shared.mdb");
    Machine a {pair_->folder(SyncthingPair::A) + QLatin1Char('/') + name, {}, {}};
    Machine b {pair_->folder(SyncthingPair::B) + QLatin1Char('/') + name, {}, {}};
    {
        syncfiles::File file(a.path);
        file.add(QStringLiteral("r1"), QStringLiteral("Site 1"), QStringLiteral("v0"), 0);
        file.add(QStringLiteral("r2"), QStringLiteral("Site 2"), QStringLiteral("v0"), 0);
        file.add(QStringLiteral("r3"), QStringLiteral("Site 3"), QStringLiteral("v0"), 0);
    }
    settle();
    QCOMPARE(records(b.path), records(a.path));
    a.open();
    b.open();

    QVERIFY2(pair_->separate(), qPrintable(pair_->whyNot()));
    a.change(QStringLiteral("r1"), QStringLiteral("a1"));
    b.change(QStringLiteral("r2"), QStringLiteral("b1"));
    a.change(QStringLiteral("r3"), QStringLiteral("a3"));
    b.change(QStringLiteral("r3"), QStringLiteral("b3"));
    QVERIFY2(pair_->rejoin(), qPrintable(pair_->whyNot()));
    settle();

    int rounds = 0;
    for (; rounds < 8; ++rounds) {
        a.takeIn();
        b.takeIn();
        settle();
        const bool copiesLeft = !kestrine::findConflictedCopies(a.path).isEmpty()
                                || !kestrine::findConflictedCopies(b.path).isEmpty();
        if (!copiesLeft && records(a.path) == records(b.path)
            && a.guard->check() == kestrine::ChangedFileGuard::Found::Same
            && b.guard->check() == kestrine::ChangedFileGuard::Found::Same)
            break;
    }
    qInfo("both sides agree after %d rounds of taking in", rounds + 1);
    const QStringList onA = records(a.path);
    QCOMPARE(records(b.path), onA);
    QVERIFY2(onA.contains(QStringLiteral("r1=a1")), qPrintable(onA.join(' ')));
    QVERIFY2(onA.contains(QStringLiteral("r2=b1")), qPrintable(onA.join(' ')));
    QVERIFY2(onA.contains(QStringLiteral("r3=a3")) || onA.contains(QStringLiteral("r3=b3")),
             qPrintable(onA.join(' ')));
    QCOMPARE(kestrine::findConflictedCopies(a.path), QStringList());
    QCOMPARE(kestrine::findConflictedCopies(b.path), QStringList());
    // The edit of r3 that is not current is in its history, on both sides.
    const QString other = onA.contains(QStringLiteral("r3=a3")) ? QStringLiteral("b3") : QStringLiteral("a3");
    for (const QString& path : {a.path, b.path}) {
        QStringList versions;
        for (const QString& row : syncfiles::File(path).history(QStringLiteral("r3")))
            versions << row.section(QLatin1Char(':'), 1);
        QVERIFY2(versions.contains(other), qPrintable(path + QStringLiteral(": ") + versions.join(' ')));
    }
}

QTEST_GUILESS_MAIN(TestSyncthing)
#include "tst_syncthing.moc"
