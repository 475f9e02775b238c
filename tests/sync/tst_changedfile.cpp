// A database file replaced on disk while it is open, as a sync engine replaces it: the check
// that notices it, and a save afterwards that keeps both sides' changes in the file on disk.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SealedFile.h"
#include "support/FileBytes.h"
#include "support/SealedCopies.h"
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

    // An encrypted database lives in memory: our own sealed writes are the file as we know it,
    // and any other change of the file on disk, renamed over it or written in place, is a
    // version to merge.
    void checkOfAnEncryptedFile()
    {
        sealedcopies::CheapKeys cheap;
        const QString db = path("sealed-check.mdb"), other = path("sealed-check-other.mdb");
        makeFiles(db, other);
        const auto key = sealed::FileKey::fresh(SecretBytes::fromText(QStringLiteral("pass")));
        sealedcopies::seal(db, *key);
        sealedcopies::seal(other, *key);
        sealed::rememberKey(db, key);
        {
            Database database = Database::open(db);
            auto guard = ChangedFileGuard::attach(database);
            QCOMPARE(guard->check(), ChangedFileGuard::Found::Same);
            auto rs = database.openRecordset();
            rs->Edit();
            rs->setField(QStringLiteral("Comments"), QStringLiteral("o1"));
            rs->Update();
            QCOMPARE(guard->check(), ChangedFileGuard::Found::Same);
            // The same size, inode and time, another sealing: only the header tells.
            const QByteArray ours = fileBytes(db);
            const qint64 modified = stampOf(db).modifiedNs;
            QByteArray resealed = ours;
            resealed[80] = char(resealed[80] ^ 1);
            writeFileBytes(db, resealed);
            QFile file(db);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(modified / 1000000),
                                     QFileDevice::FileModificationTime));
            file.close();
            QCOMPARE(guard->check(), ChangedFileGuard::Found::Replaced);
            writeFileBytes(db, ours);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(modified / 1000000),
                                     QFileDevice::FileModificationTime));
            file.close();
            replace(other, db);
            QCOMPARE(guard->check(), ChangedFileGuard::Found::Replaced);
        }
        sealed::forgetKey(db);
    }

    // A save onto an encrypted file that another machine's version replaced: both sides' changes
    // are in the file, sealed again under the same password.
    void saveOntoReplacedEncryptedFileKeepsBothSides()
    {
        sealedcopies::CheapKeys cheap;
        const QString password = QStringLiteral("pass");
        const QString db = path("sealed-save.mdb"), other = path("sealed-save-other.mdb");
        makeFiles(db, other);
        const auto key = sealed::FileKey::fresh(SecretBytes::fromText(password));
        sealedcopies::seal(db, *key);
        sealedcopies::seal(other, *key);
        sealed::rememberKey(db, key);
        int merged = -1;
        {
            Database database = Database::open(db);
            auto guard = ChangedFileGuard::attach(database);
            guard->merged = [&](const MergeReport& report) { merged = report.changes(); };
            auto rs = database.openRecordset();
            rs->FindFirst(QStringLiteral("[WebSiteName] Like 'Site B'"));
            QVERIFY(!rs->NoMatch());

            replace(other, db);
            rs->Edit();
            rs->setField(QStringLiteral("Comments"), QStringLiteral("o1"));
            rs->Update();
            QCOMPARE(guard->check(), ChangedFileGuard::Found::Same);
        }
        sealed::forgetKey(db);
        QCOMPARE(merged, 1);
        QVERIFY(sealed::isSealedFile(db));
        QVERIFY(
            QDir(dir_.path()).entryList({QStringLiteral(".*incoming*")}, QDir::Files | QDir::Hidden).isEmpty());
        File result(sealedcopies::readBack(db, password, path("sealed-save-clear.mdb")));
        QCOMPARE(result.comment("a"), QStringLiteral("t1"));
        QCOMPARE(result.comment("b"), QStringLiteral("o1"));
        QCOMPARE(result.history("a"), (QStringList {"added:", "changed:v0"}));
        QCOMPARE(result.history("b"), (QStringList {"added:", "changed:v0"}));
    }

    // One that the other machine encrypted under another password is not opened, and the save
    // writes nothing over it.
    void saveOntoEncryptedFileUnderAnotherPasswordWritesNothing()
    {
        sealedcopies::CheapKeys cheap;
        const QString db = path("sealed-refused.mdb"), other = path("sealed-refused-other.mdb");
        makeFiles(db, other);
        const auto key = sealed::FileKey::fresh(SecretBytes::fromText(QStringLiteral("pass")));
        sealedcopies::seal(db, *key);
        sealedcopies::seal(other, *sealed::FileKey::fresh(SecretBytes::fromText(QStringLiteral("another"))));
        const QByteArray theirBytes = fileBytes(other);
        sealed::rememberKey(db, key);
        {
            Database database = Database::open(db);
            auto guard = ChangedFileGuard::attach(database);
            guard->askPassword = [](const QString&) { return SecretBytes::fromText(QStringLiteral("pass")); };
            auto rs = database.openRecordset();
            replace(other, db);
            rs->Edit();
            rs->setField(QStringLiteral("Comments"), QStringLiteral("o1"));
            QString told;
            try {
                rs->Update();
            } catch (const AppError& error) {
                told = error.description;
            }
            QCOMPARE(told,
                     QStringLiteral("The file '%1' could not be opened with the password of the open "
                                    "database: it was encrypted with another password. Nothing was merged "
                                    "from it.")
                         .arg(db));
        }
        sealed::forgetKey(db);
        QCOMPARE(fileBytes(db), theirBytes);
    }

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
