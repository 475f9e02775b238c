// Backup, compaction and repair of real files, without windows: what lands on disk, and that a
// failure leaves every file as it was.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <random>
#include <sqlite3.h>

#include "maintenance/DatabaseFiles.h"
#include "platform/PrivateFile.h"
#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/SealedFile.h"
#include "support/DbTestUtil.h"
#include "support/ErrorCapture.h"
#include "support/FileBytes.h"
#include "support/FixtureDatabase.h"
#include "support/HistoryFixture.h"
#include "support/NumberedDatabase.h"

using namespace kestrine;

namespace {

// Every row of Data by rowid, read with the raw API.
QMap<qint64, QVariantList> rowsById(const QString& path)
{
    // The map is keyed by rowid and holds the seven other columns in the order of the SELECT. A
    // file that cannot be read gives an empty map, not an error.
    QMap<qint64, QVariantList> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT rowid, UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments "
        "FROM Data ORDER BY rowid",
        -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        QVariantList v;
        // Column 0 is the rowid, used as the key below. A NULL becomes an invalid QVariant, so a
        // copy that turned NULL into empty text would not compare equal.
        for (int i = 1; i <= 7; ++i)
            v << (sqlite3_column_type(s, i) == SQLITE_NULL
                      ? QVariant()
                      : QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)))));
        rows.insert(sqlite3_column_int64(s, 0), v);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// Gives "ok" for a sound file, otherwise the first problem SQLite reports. If the check cannot
// even start, the SQLite error text comes back, so a failed comparison shows the cause.
QString integrity(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK
        && sqlite3_step(s) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    else
        result = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return result;
}

// Hidden and system files are listed too, so a leftover temporary or journal file shows up in the
// comparisons. Subfolders are not listed, and sorting by name lets the tests compare whole lists.
QStringList folderEntries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The new files that the whole-file work makes, in a folder holding a database "Travik.mdb" of
// 400 records that its user made readable by others; returns the new file.
QString makeNewFile(const QString& work, const QTemporaryDir& dir)
{
    const QString source = dir.filePath(QStringLiteral("Travik.mdb"));
    const QString copy = dir.filePath(QStringLiteral("Copy.mdb"));
    if (work == QLatin1String("create")) {
        Database::createEmpty(copy);
    } else if (work == QLatin1String("backup")) {
        backupDatabaseFile(source, copy);
    } else if (work == QLatin1String("backup over")) {
        // The same call as for a plain backup: what differs is the older copy that
        // prepareNewFileFolder has already put at the destination.
        backupDatabaseFile(source, copy);
    } else if (work == QLatin1String("compact")) {
        compactDatabaseFile(source, copy);
    } else {
        // Repair writes a new file only when it finds damage, so one leaf is spoilt first. The
        // result takes the place of the source, which is why the source path is returned here and
        // not the copy.
        fixture::damagePage(source, fixture::leafPages(source)[3].page);
        repairDatabaseFile(source);
        return source;
    }
    return copy;
}

// Must run before makeNewFile with the same work name, since it writes the source that the backup,
// compaction and repair read. The source gets mode 0644, so a new file that merely took over its
// mode would be noticed.
void prepareNewFileFolder(const QString& work, const QTemporaryDir& dir)
{
    const QString source = dir.filePath(QStringLiteral("Travik.mdb"));
    fixture::writeNumbered(source, 400);
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (work == QLatin1String("backup over")) {
        const QString older = dir.filePath(QStringLiteral("Copy.mdb"));
        // The older copy need not be a database; it only has to exist with the wider mode, so that
        // a backup keeping the mode of the file it replaces would fail the owner-only test.
        writeFileBytes(older, "an older backup");
        QFile::setPermissions(older,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

// Shared by the two tests of new files. The texts are the keys that makeNewFile and
// prepareNewFileFolder compare against; a key that makeNewFile does not know falls into its repair
// branch.
void newFileRows()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("created database") << QStringLiteral("create");
    QTest::newRow("backup") << QStringLiteral("backup");
    QTest::newRow("backup over an older copy") << QStringLiteral("backup over");
    QTest::newRow("compacted copy") << QStringLiteral("compact");
    QTest::newRow("repaired file") << QStringLiteral("repair");
}

}  // namespace

// Each test works in a temporary folder of its own, so the folder listings can be exact. Failures
// are checked through errorNumber, which turns the error thrown by a call into a number to
// compare.
class TestDatabaseFiles : public QObject {
    Q_OBJECT

private slots:
    // Backup, compaction and repair of an encrypted file write nothing clear: each result is
    // encrypted with the same password and holds every record.
    void encryptedFileBackupCompactRepair()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Travik.mdb"));
        QList<dbtest::Row> rows;
        for (int i = 0; i < 400; ++i)
            rows << dbtest::row(QStringLiteral("sealed-site-%1").arg(i));
        dbtest::createTable(path, rows);
        const QString password = QStringLiteral("backup pass phrase");
        // The lower cost applies only while this key is made. It is a setting outside the test, so
        // it is cleared straight afterwards and does not carry over into the tests that follow.
        sealed::setCostForTests(sealed::KeyCost {1, 64 * 1024});
        const auto key = sealed::FileKey::fresh(SecretBytes::fromText(password));
        sealed::setCostForTests(std::nullopt);
        // Encrypting does not remember the key for this path. The PasswordNeeded checks further
        // down depend on that.
        sealed::encryptInPlace(path, *key);
        const QByteArray before = fileBytes(path);

        // A failed QVERIFY or QCOMPARE in here leaves only the lambda: the failure is recorded,
        // but the test itself goes on after the call.
        const auto readable = [&](const QString& file) {
            const QByteArray bytes = fileBytes(file);
            QVERIFY(bytes.startsWith("KestrineSealedDB"));
            QVERIFY(!bytes.contains("sealed-site-"));
            QVERIFY(!bytes.contains("SQLite format 3"));
            // It opens with the password alone, and into the same records.
            sealed::forgetKey(file);
            // Database::open takes no password, so the key has to be remembered under the file's
            // path first. It is derived again from the password and the file, which shows that the
            // copy can be opened without the original key object.
            sealed::rememberKey(file, sealed::unlockFile(file, SecretBytes::fromText(password)));
            Database db = Database::open(file, Database::Access::ReadOnly);
            // Forgotten as soon as the file is open, so the steps after this one do not find a key
            // left behind by the check.
            sealed::forgetKey(file);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db.handle(), "SELECT count(*), min(WebSiteName) FROM Data", -1, &st, nullptr);
            QCOMPARE(sqlite3_step(st), SQLITE_ROW);
            QCOMPARE(sqlite3_column_int(st, 0), 400);
            // The smallest name in text order is the one numbered 0. With the count of 400 it
            // shows that the decrypted records are the ones written above.
            QCOMPARE(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                     QStringLiteral("sealed-site-0"));
            sqlite3_finalize(st);
        };

        // No key is remembered for the source at this point, so the backup has to succeed without
        // the password, unlike compaction and repair below.
        const QString copy = dir.filePath(QStringLiteral("Backup.mdb"));
        backupDatabaseFile(path, copy);
        readable(copy);

        // Compaction and repair need the file's key: without it they say so and write nothing.
        const QString compact = dir.filePath(QStringLiteral("Compact.mdb"));
        QCOMPARE(errorNumber([&] { compactDatabaseFile(path, compact); }), dberr::PasswordNeeded);
        QCOMPARE(errorNumber([&] { (void)repairDatabaseFile(path); }), dberr::PasswordNeeded);
        QVERIFY(!QFile::exists(compact));
        // Has to come after the two PasswordNeeded checks, which would find a key otherwise. It
        // stays remembered through the damage test below, so the error there is about the file and
        // not about a missing password.
        sealed::rememberKey(path, key);
        compactDatabaseFile(path, compact);
        readable(compact);
        // Repairing a sound encrypted file must not write it again: even with the key at hand, the
        // bytes stay the same.
        QCOMPARE(repairDatabaseFile(path).damaged, false);
        QCOMPARE(fileBytes(path), before);

        // A changed byte in the clear header, which holds the key's salt, is beyond repair: it is
        // named, and the file is left as it is. (A changed part is repaired from the parts before it.)
        QByteArray changed = before;
        // Flipping one bit with XOR makes sure the byte differs, whatever it was. Offset 40 lies
        // past the 16 bytes of the opening mark, so the file still counts as an encrypted database
        // and is not refused as an unknown format.
        changed[40] = char(changed[40] ^ 0x10);
        writeFileBytes(path, changed);
        QCOMPARE(errorNumber([&] { (void)repairDatabaseFile(path); }), dberr::Corrupt);
        QCOMPARE(fileBytes(path), changed);
        // Remembered keys outlive the test's own objects, so the last one is dropped by hand; the
        // keys of the two copies were dropped by the lambda.
        sealed::forgetKey(path);
    }

    // Under the usual umask, every new file holds logins for its owner alone, whatever the mode
    // of the file it copies or replaces.
    void newFilesAreTheOwnersAlone_data() { newFileRows(); }
    void newFilesAreTheOwnersAlone()
    {
        QFETCH(QString, work);
        QTemporaryDir dir;
        prepareNewFileFolder(work, dir);
        // A umask of 022 turns the usual 0666 of a new file into 0644. Set explicitly, it makes
        // sure that 0600 comes from the code under test and not from a stricter umask where the
        // test runs.
        const UmaskScope usual(022);
        const QString made = makeNewFile(work, dir);
        QCOMPARE(fileMode(made), 0600);
        if (work == QLatin1String("repair"))  // the damaged original is the user's file, kept as it was
            QCOMPARE(fileMode(dir.filePath(QStringLiteral("Travik (damaged).mdb"))), 0644);
    }

    // While a new file is written it has no name in the folder, so a program killed meanwhile
    // leaves nothing behind.
    void newFilesHaveNoNameUntilWhole_data() { newFileRows(); }
    void newFilesHaveNoNameUntilWhole()
    {
        QFETCH(QString, work);
        QTemporaryDir dir;
        prepareNewFileFolder(work, dir);
        QStringList seen;
        // The callback lists the folder at the moment a new file is given its name. If it runs
        // more than once, the last listing is kept.
        watchNaming([&](const QString&) { seen = folderEntries(dir); });
        makeNewFile(work, dir);
        // The callback refers to local variables of this slot, so it must be taken away before
        // they are gone.
        watchNaming({});
        // The folder holds at least the source from the preparation, so an empty list can only
        // mean that the callback did not run and the loop below would check nothing.
        QVERIFY(!seen.isEmpty());
        for (const QString& name : seen)
            QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    }

    void backupOfAnOpenDatabaseHoldsEveryRow()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Travik.mdb"));
        fixture::writeNumbered(source, 40);
        // The object lives until the end of the slot, so the source is still open while the backup
        // runs and while both files are read.
        auto open = Database::openWithRecordset(source);  // held open as the data control holds it
        const QString copy = dir.filePath(QStringLiteral("Travik0315.mdb"));
        backupDatabaseFile(source, copy);
        QCOMPARE(rowsById(copy), rowsById(source));
        // Two files that could not be read would also compare equal, as empty maps; the count
        // rules that out.
        QCOMPARE(rowsById(copy).size(), 40);
        // Fails the test by an exception if the copy cannot be opened. The temporary object is
        // closed at once, so the listing below also shows that opening left no extra file.
        Database::open(copy);
        QCOMPARE(folderEntries(dir),
                 QStringList({QStringLiteral("Travik.mdb"), QStringLiteral("Travik0315.mdb")}));
    }

    void backupReplacesAnExistingFileOnlyWhenWhole()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Travik.mdb"));
        fixture::writeNumbered(source, 6000);  // several steps of the online backup
        const QString copy = dir.filePath(QStringLiteral("Old.mdb"));
        writeFileBytes(copy, "an older backup");

        // Interrupted after its first step (the first progress call comes after it): the old file stays, nothing is left beside it.
        int calls = 0;
        // Throwing from the progress callback is the way to stop a backup. The error has to reach
        // the caller with its own number, after the unfinished copy has been dropped.
        QCOMPARE(errorNumber([&] {
                     backupDatabaseFile(source, copy, [&] {
                         if (++calls == 1)
                             throw AppError(ErrCancelled, QStringLiteral("test"),
                                            QStringLiteral("interrupted"));
                     });
                 }),
                 int(ErrCancelled));
        QCOMPARE(fileBytes(copy), QByteArray("an older backup"));
        QCOMPARE(folderEntries(dir), QStringList({QStringLiteral("Old.mdb"), QStringLiteral("Travik.mdb")}));

        // Starts the count again for a run that is allowed to finish. The check for at least one
        // call confirms that the callback really is used during such a backup.
        calls = 0;
        backupDatabaseFile(source, copy, [&] { ++calls; });
        QVERIFY(calls >= 1);
        QCOMPARE(rowsById(copy).size(), 6000);
        QCOMPARE(folderEntries(dir), QStringList({QStringLiteral("Old.mdb"), QStringLiteral("Travik.mdb")}));
    }

    void backupOfAFileThatIsNotADatabaseCopiesItsBytes()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("notes.mdb"));
        // 27 bytes repeated 50000 times make 1,350,000 bytes, enough to show a copy that stops
        // after its first block.
        const QByteArray text = QByteArray("plain text, not a database\n").repeated(50000);
        writeFileBytes(source, text);
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        backupDatabaseFile(source, copy);
        QCOMPARE(fileBytes(copy), text);
    }

    void backupFailuresLeaveTheDestination_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("number");
        QTest::newRow("missing source") << QStringLiteral("nothing.mdb") << dberr::FileNotFound;
        QTest::newRow("a folder") << QStringLiteral("folder") << dberr::CannotOpen;
        // Source and destination are the same path here. The backup has to notice this before it
        // replaces the destination, which is also its only source.
        QTest::newRow("onto itself") << QStringLiteral("Copy.mdb") << kFileInUse;
        // Found damaged only while copying: the older backup may be the last good copy.
        QTest::newRow("a damaged database") << QStringLiteral("Damaged.mdb") << dberr::Corrupt;
    }

    void backupFailuresLeaveTheDestination()
    {
        QFETCH(QString, source);
        QFETCH(int, number);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("folder"));
        const QString copy = dir.filePath(QStringLiteral("Copy.mdb"));
        // The destination is a real database, because the row that copies onto itself uses it as
        // the source and the damaged row takes its header from it.
        fixture::writeNumbered(copy, 3);
        const QByteArray before = fileBytes(copy);
        // The first 100 bytes are the whole SQLite file header. The file is therefore recognised
        // as a database and ends in Corrupt, where a file without that header would simply be
        // copied byte by byte.
        if (source == QLatin1String("Damaged.mdb"))
            writeFileBytes(dir.filePath(source), before.left(100));  // the header and nothing else
        // Listed only after the damaged source has been written, so that file is part of the
        // expected state.
        const QStringList entries = folderEntries(dir);
        QCOMPARE(errorNumber([&] { backupDatabaseFile(dir.filePath(source), copy); }), number);
        QCOMPARE(fileBytes(copy), before);
        QCOMPARE(folderEntries(dir), entries);
    }

    void compactionWritesASmallerCopyWithEveryRow()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Travik.mdb"));
        fixture::writeNumbered(source, 3000);
        // Keeps one record in three, 1000 of 3000. Deleting alone does not shorten the file, which
        // gives compaction something to gain. The temporary connection ends with this statement,
        // before the bytes are read for comparison.
        rawsql::Connection(source).mustExec(QStringLiteral("DELETE FROM Data WHERE rowid % 3 <> 0"));
        const QByteArray sourceBytes = fileBytes(source);

        const QString compacted = dir.filePath(QStringLiteral("CTravik.mdb"));
        compactDatabaseFile(source, compacted);
        // Compares the values in rowid order but not the rowids themselves; the test of ids and
        // history below compares those as well.
        QCOMPARE(rowsById(compacted).values(), rowsById(source).values());
        QCOMPARE(rowsById(compacted).size(), 1000);
        // A third of the records is left, so less than half the size leaves room for the pages
        // that do not shrink in proportion.
        QVERIFY(QFileInfo(compacted).size() < QFileInfo(source).size() / 2);
        QCOMPARE(fileBytes(source), sourceBytes);
        Database::open(compacted);
        QCOMPARE(folderEntries(dir),
                 QStringList({QStringLiteral("CTravik.mdb"), QStringLiteral("Travik.mdb")}));
    }

    // A backup or compacted copy, once opened as the program opens its database (which is how
    // a copy is restored), holds every record with its id and every history row.
    void idsAndHistorySurviveBackupCompactionAndRestore_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("backup") << QStringLiteral("backup");
        QTest::newRow("backup while the file is open") << QStringLiteral("backup open");
        QTest::newRow("compaction") << QStringLiteral("compact");
    }

    void idsAndHistorySurviveBackupCompactionAndRestore()
    {
        QFETCH(QString, work);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Travik.mdb"));
        fixture::writeNumbered(source, 300);
        fixture::writeIdentities(source);
        fixture::writeChanges(source, 300, 3);
        const QList<QStringList> identities = fixture::readIdentities(source);
        const QList<QStringList> history = fixture::readHistory(source);
        QCOMPARE(identities.size(), 300);
        // Asking for 3 changes gives each record 4 versions, its first one included: 300 * 4 =
        // 1200.
        QCOMPARE(history.size(), 1200);

        const QString copy = dir.filePath(QStringLiteral("Copy.mdb"));
        // Kept in an optional so that the source is held open for one row of the table only, and
        // can be released before the copy is examined.
        std::optional<Database::WithRecordset> held;  // as the data control holds the file it shows
        if (work == QLatin1String("backup open"))
            held.emplace(Database::openWithRecordset(source));
        if (work == QLatin1String("compact"))
            QCOMPARE(compactDatabaseFile(source, copy), qint64(0));  // no retention: nothing goes
        else
            backupDatabaseFile(source, copy);
        held.reset();
        {
            // Opened the way the program does it, then closed at the end of this block. The
            // comparisons come afterwards, so they also catch a record, id or history row changed
            // by the opening itself.
            auto restored = Database::openWithRecordset(copy);
        }
        QCOMPARE(rowsById(copy), rowsById(source));
        QCOMPARE(fixture::readIdentities(copy), identities);
        QCOMPARE(fixture::readHistory(copy), history);
        QCOMPARE(integrity(copy), QStringLiteral("ok"));
    }

    // Versions 1 to 15: five rounds (days 0 to 4 from 1 January 2024) of records 1, 2 and 3, in
    // that order (version = 3 * round + record); 16 and 17 are two more of record 1 on days 5
    // and 6. Now is the start of day 7.
    void retentionRemovesExactlyTheVersionsItShould_data()
    {
        // A limit of 0 is switched off. With both limits set, a version has to satisfy both to
        // stay.
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("versions");
        QTest::addColumn<QList<int>>("kept");
        const QList<int> all {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
        QTest::newRow("off") << 0 << 0 << all;
        // Three days back from the start of day 7 is the start of day 4. Round 4 holds versions 3
        // * 4 + 1 to 3 * 4 + 3, that is 13 to 15, and 16 and 17 are later still.
        QTest::newRow("days: three") << 3 << 0 << QList<int> {13, 14, 15, 16, 17};
        QTest::newRow("days: longer than the history") << 30 << 0 << all;
        // Counted for each record, newest first: record 1 keeps 16 and 17, record 2 keeps 11 and
        // 14, record 3 keeps 12 and 15. Version 13 goes although it is newer than 11, because
        // record 1 has two newer ones.
        QTest::newRow("versions: two a record") << 0 << 2 << QList<int> {11, 12, 14, 15, 16, 17};
        // Record 1 has the most versions: five from the rounds and two extra make 7. A limit equal
        // to that removes nothing.
        QTest::newRow("versions: more than any record has") << 0 << 7 << all;
        // Five days alone would keep 7 to 17; the limit of two a record then decides.
        QTest::newRow("both, versions the stricter") << 5 << 2 << QList<int> {11, 12, 14, 15, 16, 17};
        // Three a record alone would keep 8, 9 and 11 to 17 without 10; the age limit then removes
        // 8, 9, 11 and 12.
        QTest::newRow("both, days the stricter") << 3 << 3 << QList<int> {13, 14, 15, 16, 17};
    }

    void retentionRemovesExactlyTheVersionsItShould()
    {
        QFETCH(int, days);
        QFETCH(int, versions);
        QFETCH(QList<int>, kept);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Travik.mdb"));
        fixture::writeNumbered(source, 3);
        fixture::writeIdentities(source);
        fixture::writeChanges(source, 3, 4);
        // With day 0 on 1 January, these two dates are days 5 and 6. Both belong to record 1,
        // which gives it more versions than the others and lets the two limits produce different
        // results.
        fixture::writeHistory(source, {{fixture::recordIdFor(1),
                                        QStringLiteral("2024-01-06T09:00:00.000Z"),
                                        QStringLiteral("changed"),
                                        1,
                                        {QStringLiteral("User 1")}},
                                       {fixture::recordIdFor(1),
                                        QStringLiteral("2024-01-07T09:00:00.000Z"),
                                        QStringLiteral("changed"),
                                        1,
                                        {QStringLiteral("User 1")}}});
        const QList<QStringList> history = fixture::readHistory(source);
        QCOMPARE(history.size(), 17);
        const QByteArray sourceBytes = fileBytes(source);

        const QString compacted = dir.filePath(QStringLiteral("CTravik.mdb"));
        // The present time is passed in, so the outcome does not depend on the day the test runs.
        // The start of 8 January is day 7.
        const qint64 removed = compactDatabaseFile(source, compacted, {}, HistoryRetention {days, versions},
                                                   QDateTime(QDate(2024, 1, 8), QTime(0, 0), Qt::UTC));
        // Compaction returns how many history rows it left out: with 5 versions kept, 17 - 5 = 12.
        QCOMPARE(removed, qint64(17 - kept.size()));
        QList<QStringList> expected;
        // Versions are numbered from 1 in the order readHistory returns them, so version 13 is at
        // index 12.
        for (int version : kept)
            expected << history[version - 1];
        QCOMPARE(fixture::readHistory(compacted), expected);
        QCOMPARE(fileBytes(source), sourceBytes);  // never on the file the user works in
        QCOMPARE(rowsById(compacted), rowsById(source));
        QCOMPARE(fixture::readIdentities(compacted), fixture::readIdentities(source));
        QCOMPARE(integrity(compacted), QStringLiteral("ok"));
        const rawsql::Connection copy(compacted, SQLITE_OPEN_READONLY);
        // Rows deleted from an already finished copy would leave free pages behind; a count of 0
        // shows that the removal did not cost the copy its compactness.
        QCOMPARE(copy.value(QStringLiteral("PRAGMA freelist_count")), QStringLiteral("0"));  // still compact
        QCOMPARE(folderEntries(dir),
                 QStringList({QStringLiteral("CTravik.mdb"), QStringLiteral("Travik.mdb")}));
    }

    void compactionFailuresLeaveEveryFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("number");
        // Compaction refuses a destination that exists, whereas a backup replaces it.
        QTest::newRow("destination exists")
            << QStringLiteral("Travik.mdb") << QStringLiteral("Taken.mdb") << dberr::DatabaseExists;
        // The source counts as an existing destination here, so the number differs from that of a
        // backup onto itself.
        QTest::newRow("onto the source itself")
            << QStringLiteral("Travik.mdb") << QStringLiteral("Travik.mdb") << dberr::DatabaseExists;
        // A backup would copy these bytes as they are. Compaction has to read the tables, so it
        // reports the format.
        QTest::newRow("not a database")
            << QStringLiteral("Taken.mdb") << QStringLiteral("New.mdb") << dberr::UnrecognisedFormat;
        QTest::newRow("missing source")
            << QStringLiteral("nothing.mdb") << QStringLiteral("New.mdb") << dberr::FileNotFound;
    }

    void compactionFailuresLeaveEveryFile()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(int, number);
        QTemporaryDir dir;
        fixture::writeNumbered(dir.filePath(QStringLiteral("Travik.mdb")), 20);
        writeFileBytes(dir.filePath(QStringLiteral("Taken.mdb")), "someone else's file");
        const QStringList before = folderEntries(dir);
        const QByteArray database = fileBytes(dir.filePath(QStringLiteral("Travik.mdb")));
        QCOMPARE(errorNumber([&] { compactDatabaseFile(dir.filePath(source), dir.filePath(destination)); }),
                 number);
        // Catches both a lost file and a New.mdb left behind by an attempt that failed.
        QCOMPARE(folderEntries(dir), before);
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("Taken.mdb"))), QByteArray("someone else's file"));
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("Travik.mdb"))), database);
    }

    void repairOfAWholeFileChangesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Travik.mdb"));
        fixture::writeNumbered(path, 50);
        const QByteArray before = fileBytes(path);
        const RepairReport report = repairDatabaseFile(path);
        QVERIFY(!report.damaged);
        QCOMPARE(fileBytes(path), before);
        // A sound file gets no damaged copy beside it either.
        QCOMPARE(folderEntries(dir), QStringList({QStringLiteral("Travik.mdb")}));
    }

    // Pages given by their place among the leaves of table Data: 0 the first, -1 the last.
    void repairRebuildsFromEveryReadableRow_data()
    {
        QTest::addColumn<QList<int>>("leaves");
        QTest::addColumn<bool>("counted");  // whether the damaged file still tells how many rows it held
        QTest::newRow("one page in the middle") << QList<int> {5} << true;
        QTest::newRow("the first page") << QList<int> {0} << true;
        // With the last leaf gone the report gives -1 for the earlier number of rows, meaning that
        // it is not known, while the number kept is still exact.
        QTest::newRow("the last page") << QList<int> {-1} << false;
        QTest::newRow("two pages apart") << QList<int> {2, 8} << true;
    }

    void repairRebuildsFromEveryReadableRow()
    {
        QFETCH(QList<int>, leaves);
        QFETCH(bool, counted);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Travik.mdb"));
        fixture::writeNumbered(path, 400);
        const QMap<qint64, QVariantList> original = rowsById(path);
        const QList<fixture::LeafPage> pages = fixture::leafPages(path);
        // More than 10 leaves make sure that place 8 exists and is not the last one, which has its
        // own row with another expectation.
        QVERIFY(pages.size() > 10);
        int lost = 0;
        for (int leaf : leaves) {
            // A negative place counts from the end: -1 with 12 leaves is index 11. The page list
            // was read before the damage, so the number of rows on each page is still known when
            // the page is gone.
            const fixture::LeafPage& page = pages[leaf < 0 ? pages.size() + leaf : leaf];
            fixture::damagePage(path, page.page);
            lost += page.rows;
        }
        // Confirms that the damage can be seen at all; otherwise the repair would have nothing to
        // do and the test would prove little.
        QVERIFY(integrity(path) != QStringLiteral("ok"));
        const QByteArray damaged = fileBytes(path);

        const RepairReport report = repairDatabaseFile(path);
        QVERIFY(report.damaged);
        QCOMPARE(report.rowsKept, qint64(400 - lost));
        QCOMPARE(report.rowsBefore, counted ? qint64(400) : qint64(-1));
        QCOMPARE(report.damagedCopy, dir.filePath(QStringLiteral("Travik (damaged).mdb")));
        QCOMPARE(fileBytes(report.damagedCopy), damaged);
        QCOMPARE(integrity(path), QStringLiteral("ok"));
        // Written in order: no larger than the original, with no free pages.
        const rawsql::Connection before(report.damagedCopy, SQLITE_OPEN_READONLY);
        const rawsql::Connection repaired(path, SQLITE_OPEN_READONLY);
        QVERIFY2(repaired.value(QStringLiteral("PRAGMA page_count")).toInt()
                     <= before.value(QStringLiteral("PRAGMA page_count")).toInt(),
                 qPrintable(repaired.value(QStringLiteral("PRAGMA page_count"))));
        QCOMPARE(repaired.value(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
        const QMap<qint64, QVariantList> rebuilt = rowsById(path);
        QCOMPARE(rebuilt.size(), 400 - lost);
        // Each row is looked up by its rowid in the original. A rowid that was not there gives an
        // empty list, so an invented row fails as surely as a changed one.
        for (auto it = rebuilt.cbegin(); it != rebuilt.cend(); ++it)
            QCOMPARE(it.value(), original.value(it.key()));
        Database::open(path);
        QCOMPARE(folderEntries(dir),
                 QStringList({QStringLiteral("Travik (damaged).mdb"), QStringLiteral("Travik.mdb")}));
    }

    // Damage that SQLite cannot read past: the leaf pages below a damaged inner page, and
    // the intact cells of a partly overwritten page, are read from the file itself.
    void repairReadsWhatTheTreeNoLongerReaches_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("randomBytes");
        QTest::addColumn<int>("atLeast");
        // Pages are 4096 bytes long, so this overwrites page 2 exactly. An inner page holds
        // pointers to other pages and no records, which is why all 400 rows are still expected.
        QTest::newRow("the root page") << qint64(4096) << 4096 << false << 400;
        // Page 3 starts at byte 8192. Writing from 8200 spares its 8-byte header but destroys the
        // list of cell positions after it, so the surviving records have to be found without that
        // list. At most 40 of the 400 may be lost.
        QTest::newRow("600 bytes into the first leaf") << qint64(8200) << 600 << false << 360;
        // Random bytes can look like the start of a record by chance, which fixed filler does not
        // test. The comparison with the original rows at the end catches a record made up in this
        // way.
        QTest::newRow("random bytes into the first leaf") << qint64(8300) << 900 << true << 360;
    }

    void repairReadsWhatTheTreeNoLongerReaches()
    {
        QFETCH(qint64, offset);
        QFETCH(int, length);
        QFETCH(bool, randomBytes);
        QFETCH(int, atLeast);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Travik.mdb"));
        fixture::writeNumbered(path, 400);
        const QMap<qint64, QVariantList> original = rowsById(path);
        QByteArray junk(length, '\x5a');
        if (randomBytes) {
            // A fixed seed gives the same bytes on each run, so a failure can be repeated.
            std::mt19937 rng(14);
            for (char& c : junk)
                c = char(rng());
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(offset);
        f.write(junk);
        // The file object lives on to the end of the slot, so it is closed by hand; otherwise the
        // junk might still sit in its buffer when the repair reads the file.
        f.close();

        const RepairReport report = repairDatabaseFile(path);
        QVERIFY(report.damaged);
        QVERIFY2(report.rowsKept >= atLeast, QByteArray::number(report.rowsKept));
        QCOMPARE(integrity(path), QStringLiteral("ok"));
        const QMap<qint64, QVariantList> rebuilt = rowsById(path);
        QCOMPARE(rebuilt.size(), int(report.rowsKept));
        for (auto it = rebuilt.cbegin(); it != rebuilt.cend(); ++it)
            QCOMPARE(it.value(), original.value(it.key()));  // nothing made up from damaged bytes
    }

    // A file with ids and history, one page of one table damaged: each table keeps every row
    // still readable, and an id whose record did not come back goes with it.
    void repairCarriesIdsAndHistory_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("root");  // its inner root page rather than one of its leaves
        QTest::newRow("a leaf of Data") << QStringLiteral("Data") << false;
        // The root is expected to be an inner page without rows of its own, so losing it must cost
        // no rows at all.
        QTest::newRow("the root of Data") << QStringLiteral("Data") << true;
        QTest::newRow("a leaf of the ids") << QStringLiteral("DataIdentity") << false;
        QTest::newRow("a leaf of the history") << QStringLiteral("DataHistory") << false;
        QTest::newRow("the root of the history") << QStringLiteral("DataHistory") << true;
    }

    void repairCarriesIdsAndHistory()
    {
        QFETCH(QString, table);
        QFETCH(bool, root);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Travik.mdb"));
        fixture::writeNumbered(path, 400);
        fixture::writeIdentities(path);
        fixture::writeChanges(path, 400, 2);
        const QMap<qint64, QVariantList> data = rowsById(path);
        const QList<QStringList> identities = fixture::readIdentities(path);
        const QList<QStringList> history = fixture::readHistory(path);
        QCOMPARE(history.size(), 1200);

        const QList<fixture::LeafPage> leaves = fixture::leafPages(path, table);
        // With more than 4 leaves, the middle one chosen below has neighbours on both sides, so
        // rows before and after the gap have to be found.
        QVERIFY(leaves.size() > 4);
        const int lost = root ? 0 : leaves[leaves.size() / 2].rows;
        fixture::damagePage(path, root ? fixture::rootPage(path, table) : leaves[leaves.size() / 2].page);
        QVERIFY(integrity(path) != QStringLiteral("ok"));

        const RepairReport report = repairDatabaseFile(path);
        QVERIFY(report.damaged);
        QCOMPARE(integrity(path), QStringLiteral("ok"));
        const QMap<qint64, QVariantList> rebuilt = rowsById(path);
        // Only damage to Data itself may cost records; damage to the ids or the history must leave
        // all 400.
        QCOMPARE(rebuilt.size(), 400 - (table == QLatin1String("Data") ? lost : 0));
        QCOMPARE(report.rowsKept, qint64(rebuilt.size()));
        for (auto it = rebuilt.cbegin(); it != rebuilt.cend(); ++it)
            QCOMPARE(it.value(), data.value(it.key()));

        // An id belongs to the record whose rowid is in its first column. Losing a leaf of Data
        // therefore shortens this list too, although the id table itself is undamaged.
        QList<QStringList> idsOfKeptRows;
        for (const QStringList& id : identities)
            if (rebuilt.contains(id[0].toLongLong()))
                idsOfKeptRows << id;
        const QList<QStringList> ids = fixture::readIdentities(path);
        QCOMPARE(ids.size(), idsOfKeptRows.size() - (table == QLatin1String("DataIdentity") ? lost : 0));
        for (const QStringList& id : ids)
            QVERIFY2(idsOfKeptRows.contains(id), qPrintable(id.join(QLatin1Char(' '))));

        const QList<QStringList> versions = fixture::readHistory(path);
        // History follows another rule than the ids: the versions of a record that did not come
        // back are kept, so damage to Data still leaves all 1200.
        QCOMPARE(versions.size(), 1200 - (table == QLatin1String("DataHistory") ? lost : 0));
        // The first column is the version's number, counted from 1, so each row found is compared
        // with its own original even when rows before it are missing.
        for (const QStringList& version : versions)
            QCOMPARE(version, history[version[0].toInt() - 1]);

        // The ids stay unique, and the history is found by record as before.
        const rawsql::Connection repaired(path);
        // Indexes hold no data of their own that repair must save, but they have to exist again in
        // the rebuilt file, exactly these two.
        QCOMPARE(repaired.value(
                     QStringLiteral("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_schema "
                                    "WHERE type = 'index' ORDER BY name)")),
                 QStringLiteral("DataHistoryRecord DataIdentityRecordId"));
        // No record has the number 9999, so the insert can only break the rule that a record id
        // occurs once. The plain exec returns the SQLite result code, which is what is compared
        // here.
        QCOMPARE(repaired.exec(QStringLiteral("INSERT INTO DataIdentity VALUES (9999, '%1', 'x', 'x', 'x')")
                                   .arg(ids.first()[1])),
                 SQLITE_CONSTRAINT);
    }

    void deletedRecordsStayDeleted()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Travik.mdb"));
        fixture::writeNumbered(path, 2000);
        {
            const rawsql::Connection raw(path);
            // With secure_delete on, SQLite would overwrite the deleted rows with zeros and there
            // would be nothing for a careless repair to bring back.
            raw.mustExec(QStringLiteral("PRAGMA secure_delete=OFF"));  // freed pages keep their old rows
            // Both ends are included, so 1001 records go and 999 stay. The connection closes with
            // this block, before the file is read again.
            raw.mustExec(QStringLiteral("DELETE FROM Data WHERE rowid BETWEEN 500 AND 1500"));
        }
        const QMap<qint64, QVariantList> remaining = rowsById(path);
        // Listed after the deletion, so the page damaged next is still part of the table and not
        // one of the freed pages.
        const QList<fixture::LeafPage> pages = fixture::leafPages(path);
        fixture::damagePage(path, pages[pages.size() / 2].page);

        const RepairReport report = repairDatabaseFile(path);
        QCOMPARE(report.rowsKept, qint64(remaining.size() - pages[pages.size() / 2].rows));
        const QMap<qint64, QVariantList> rebuilt = rowsById(path);
        // Repair searches the file for rows the tree no longer reaches, and freed pages still hold
        // deleted ones. A rowid missing from the remaining records means that such a page was
        // taken for a live one.
        for (auto it = rebuilt.cbegin(); it != rebuilt.cend(); ++it)
            QVERIFY2(remaining.contains(it.key()), QByteArray::number(it.key()));
    }

    void aSecondDamagedCopyTakesTheNextName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Travik.mdb"));
        // Occupies the first name for a damaged copy. Repair has to choose another name and must
        // not overwrite the earlier copy, which may hold rows found nowhere else.
        writeFileBytes(dir.filePath(QStringLiteral("Travik (damaged).mdb")), "the first one");
        fixture::writeNumbered(path, 400);
        fixture::damagePage(path, fixture::leafPages(path)[3].page);
        const RepairReport report = repairDatabaseFile(path);
        QCOMPARE(report.damagedCopy, dir.filePath(QStringLiteral("Travik (damaged 2).mdb")));
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("Travik (damaged).mdb"))),
                 QByteArray("the first one"));
    }

    void repairFailuresLeaveTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("damagedPage");
        QTest::addColumn<int>("number");
        QTest::newRow("not a database") << QByteArray("just some text") << 0 << dberr::UnrecognisedFormat;
        // SQLite itself accepts a file of zero bytes as an empty database, but repair has to
        // refuse it.
        QTest::newRow("an empty file") << QByteArray() << 0 << dberr::UnrecognisedFormat;
        // The page number only selects the branch that damages the file; the bytes overwritten
        // there are fixed and belong to page 1.
        QTest::newRow("the schema page damaged") << QByteArray() << 1 << dberr::Corrupt;
    }

    void repairFailuresLeaveTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, damagedPage);
        QFETCH(int, number);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Travik.mdb"));
        if (damagedPage) {
            fixture::writeNumbered(path, 400);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(100);  // the header stays; the schema table's page goes
            // 100 + 3996 = 4096, the end of page 1. The pages with records are untouched, but
            // without the schema nothing tells which table they belong to, so the repair must give
            // up. The file is closed at the end of this block, before its bytes are read.
            f.write(QByteArray(3996, '\x5a'));
        } else {
            writeFileBytes(path, content);
        }
        const QByteArray before = fileBytes(path);
        QCOMPARE(errorNumber([&] { repairDatabaseFile(path); }), number);
        QCOMPARE(fileBytes(path), before);
        // A repair that gives up must not leave a damaged copy or a half-built file behind either.
        QCOMPARE(folderEntries(dir), QStringList({QStringLiteral("Travik.mdb")}));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
