// The merge of two copies of a file, on real files: which version of each record is current
// afterwards, what its history holds, what the report says, and that merging again does nothing.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/db/Database.h"
#include "platform/db/SealedFile.h"
#include "support/FileBytes.h"
#include "support/SealedCopies.h"
#include "support/SyncFiles.h"
#include "sync/RecordMerge.h"
#include "sync/SealedCopy.h"

using namespace kestrine;
using syncfiles::File;

// Writes small database files, merges one into another through an open Database, then reads the
// result back from disk through a separate File. Two-sided tests start as copies of one base, so
// both sides share record ids and history before they are edited apart. Setup handles are closed
// by inner scopes before a file is copied, sealed or compared byte by byte. The tests share one
// temporary folder, so every test and data row needs file names of its own. The encrypted tests
// also register a key for our path before opening it and forget it afterwards.
class tst_RecordMerge : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object and deletes the folder with all its files at the end, so no
    // test cleans up after itself.
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

    // One side's edit of record x: "" none, "add:<comment>@<minute>", "change:<comment>@<minute>",
    // "delete@<minute>".
    static void edit(File& file, const QString& what)
    {
        // Leaves the file exactly as copied from the base, which is how a row says that this side
        // did nothing.
        if (what.isEmpty())
            return;
        // The second cut is for "delete@5", which has no colon: the first section returns it whole
        // and the second leaves "delete". For "change:t1@6" the first cut already gives "change".
        const QString verb = what.section(QLatin1Char(':'), 0, 0).section(QLatin1Char('@'), 0, 0);
        // "change:t1@6" gives "t1@6", then "t1". The comment ends at the first '@', so a test
        // comment must not contain one. For a delete this is empty and goes unused.
        const QString comment = what.section(QLatin1Char(':'), 1).section(QLatin1Char('@'), 0, 0);
        // "change:t1@6" gives 6. The minutes decide which side is later, so they matter between
        // the two sides of a row; the base records are written at minute 0.
        const int minute = what.section(QLatin1Char('@'), 1).toInt();
        if (verb == QLatin1String("add"))
            file.add(QStringLiteral("x"), QStringLiteral("Site X"), comment, minute);
        else if (verb == QLatin1String("change"))
            file.change(QStringLiteral("x"), comment, minute);
        else
            file.remove(QStringLiteral("x"), minute);
    }

    // Joins the items in the order the report holds them, so a comparison with this text also pins
    // that order. An empty report gives an empty string.
    static QString reportText(const MergeReport& report)
    {
        QStringList out;
        for (const auto& item : report.items) {
            const char* kind = item.kind == MergeReport::Kind::Added     ? "added"
                               : item.kind == MergeReport::Kind::Changed ? "changed"
                                                                         : "deleted";
            out << QStringLiteral("%1 %2").arg(QLatin1String(kind), item.siteName);
        }
        return out.join(QStringLiteral(", "));
    }

private slots:
    // A failure here makes Qt Test skip the remaining test functions, so none of them runs without
    // a folder.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Two encrypted copies under one password merge, whether the copy kept the database's salt
    // (a copy of the same file) or was encrypted on its own; only the latter asks the password.
    void encryptedPairMerges_data()
    {
        QTest::addColumn<bool>("ownSalt");
        QTest::newRow("same key") << false;
        QTest::newRow("own salt") << true;
    }
    // Seals both files only after the plain edits are done, since the test's File writes them
    // unencrypted. The count of password requests then tells the two rows apart: a copy sealed
    // with the remembered key opens silently, one with its own key has to ask.
    void encryptedPairMerges()
    {
        QFETCH(bool, ownSalt);
        sealedcopies::CheapKeys cheap;
        const QString password = QStringLiteral("one phrase for both");
        // Each row gets its own files; with a shared name the second row would find those of the
        // first.
        const QString tag = ownSalt ? QStringLiteral("sealed-own") : QStringLiteral("sealed-same");
        const QString ours = path(tag + ".mdb"), theirs = path(tag + "-copy.mdb");
        {
            File file(ours);
            file.add("a", "Site A", "v0", 0);
            file.add("b", "Site B", "v0", 0);
        }
        // Copied after both records are written, so "a" has the same id on both sides and the
        // later edit counts as a change to it, not as a new record.
        QVERIFY(QFile::copy(ours, theirs));
        {
            File t(theirs);
            t.change("a", "t1", 5);
            t.add("c", "Site C", "t1", 6);
        }
        const auto key = sealed::FileKey::fresh(SecretBytes::fromText(password));
        sealedcopies::seal(ours, *key);
        // The same password goes into a second fresh key for the "own salt" row; the other row
        // reuses the very key that sealed our file.
        sealedcopies::seal(theirs, ownSalt ? *sealed::FileKey::fresh(SecretBytes::fromText(password)) : *key);
        // Must come before the open below, which is given no password.
        sealed::rememberKey(ours, key);
        // Taken after sealing, so the later comparison is between encrypted bytes and shows that
        // the merge did not rewrite the copy.
        const QByteArray theirBytes = fileBytes(theirs);

        int asked = 0;
        MergeReport report;
        {
            Database db = Database::open(ours);
            CopyOpener opener(ours, [&](const QString& copy) {
                ++asked;
                // QCOMPARE returns without a value when it fails, which does not compile in a
                // lambda that returns SecretBytes. The inner void lambda takes that return; the
                // failure is still recorded.
                [&] { QCOMPARE(copy, theirs); }();
                return SecretBytes::fromText(password);
            });
            Database other = opener.open(theirs);
            report = mergeCopy(db, other);
        }
        // Done once both databases are closed. The result is then read back with the password
        // itself, so the check does not lean on the remembered key.
        sealed::forgetKey(ours);
        QCOMPARE(asked, ownSalt ? 1 : 0);
        // "b" is equal on both sides and so is not reported.
        QCOMPARE(reportText(report), QStringLiteral("changed Site A, added Site C"));
        QVERIFY(sealed::isSealedFile(ours));
        QCOMPARE(fileBytes(theirs), theirBytes);
        File result(sealedcopies::readBack(ours, password, path(tag + "-clear.mdb")));
        QCOMPARE(result.comment("a"), QStringLiteral("t1"));
        QCOMPARE(result.comment("b"), QStringLiteral("v0"));
        QCOMPARE(result.comment("c"), QStringLiteral("t1"));
        // A history row carries the version it replaced: "added:" replaced nothing, and
        // "changed:v0" keeps the comment that t1 took over from.
        QCOMPARE(result.history("a"), (QStringList {"added:", "changed:v0"}));
        QCOMPARE(result.history("c"), (QStringList {"added:"}));
    }

    // A copy encrypted under another password is named and refused; neither file changes.
    void encryptedCopyUnderAnotherPasswordIsRefused()
    {
        sealedcopies::CheapKeys cheap;
        const QString password = QStringLiteral("ours");
        const QString ours = path("refused.mdb"), theirs = path("refused-copy.mdb");
        {
            File file(ours);
            file.add("a", "Site A", "v0", 0);
        }
        QVERIFY(QFile::copy(ours, theirs));
        // The temporary File is gone at the end of this statement, so the copy is closed before it
        // is sealed.
        File(theirs).change("a", "t1", 5);
        const auto key = sealed::FileKey::fresh(SecretBytes::fromText(password));
        sealedcopies::seal(ours, *key);
        sealedcopies::seal(theirs, *sealed::FileKey::fresh(SecretBytes::fromText(QStringLiteral("another"))));
        sealed::rememberKey(ours, key);
        const QByteArray ourBytes = fileBytes(ours), theirBytes = fileBytes(theirs);
        {
            Database db = Database::open(ours);
            // Answers with our own password, which is the wrong one for this copy, so the refusal
            // comes from trying it and not from a missing answer.
            CopyOpener opener(ours, [&](const QString&) { return SecretBytes::fromText(password); });
            try {
                Database other = opener.open(theirs);
                mergeCopy(db, other);
                QFAIL("the copy under another password was merged");
            } catch (const AppError& error) {
                QCOMPARE(
                    error.description,
                    QStringLiteral("The file '%1' could not be opened with the password of the open "
                                   "database: it was encrypted with another password. Nothing was merged "
                                   "from it.")
                        .arg(theirs));
            }
            // Through the path as well, without anyone to ask.
            bool refused = false;
            // Only an AppError with this number counts as the refusal; one with another number
            // leaves the flag false and fails the check after it.
            try {
                mergeCopy(db, theirs);
            } catch (const AppError& error) {
                refused = error.number == 3031;
            }
            QVERIFY(refused);
        }
        sealed::forgetKey(ours);
        // Compared after the scope has closed our database, so anything written on closing would
        // show as well.
        QCOMPARE(fileBytes(ours), ourBytes);
        QCOMPARE(fileBytes(theirs), theirBytes);
    }

    void mergeCases_data()
    {
        // False leaves x out of the common base, so a row can let one side add it. True starts
        // both sides with x at v0, minute 0.
        QTest::addColumn<bool>("inBase");
        QTest::addColumn<QString>("ours");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("current");  // x's comment afterwards; null: x is gone
        QTest::addColumn<QStringList>("kept");  // comments that must be current or in x's history
        QTest::addColumn<QString>("report");

        // Null and not merely empty, because mergeCases tests isNull() to tell a deleted record
        // from a present one.
        const QString gone;
        QTest::newRow("added there") << false << ""
                                     << "add:t1@5"
                                     << "t1" << QStringList {} << "added Site X";
        // The report tells what the merge did to our file, so edits that only we made give an
        // empty one.
        QTest::newRow("added here") << false << "add:o1@5"
                                    << ""
                                    << "o1" << QStringList {} << "";
        QTest::newRow("changed there") << true << ""
                                       << "change:t1@5"
                                       << "t1" << QStringList {"v0"} << "changed Site X";
        QTest::newRow("changed here") << true << "change:o1@5"
                                      << ""
                                      << "o1" << QStringList {"v0"} << "";
        // The later edit wins: t1 at minute 6 beats o1 at 5, and o1 moves into the history.
        QTest::newRow("changed on both, there later") << true << "change:o1@5"
                                                      << "change:t1@6"
                                                      << "t1" << QStringList {"v0", "o1"} << "changed Site X";
        // Our o1 at 7 stays current and nothing is reported, yet the losing t1 must still reach
        // our history.
        QTest::newRow("changed on both, here later") << true << "change:o1@7"
                                                     << "change:t1@6"
                                                     << "o1" << QStringList {"v0", "t1"} << "";
        QTest::newRow("deleted there, unchanged here")
            << true << ""
            << "delete@5" << gone << QStringList {"v0"} << "deleted Site X";
        // A deletion competes by time like any edit: the change at 6 outlives the deletion at 5.
        QTest::newRow("deleted there, changed here") << true << "change:o1@6"
                                                     << "delete@5"
                                                     << "o1" << QStringList {"v0"} << "";
        QTest::newRow("deleted here, unchanged there") << true << "delete@5"
                                                       << "" << gone << QStringList {"v0"} << "";
        // The record comes back because the change at 6 is later than our deletion at 5. It is
        // reported as added, since our file no longer held it.
        QTest::newRow("deleted here, changed there") << true << "delete@5"
                                                     << "change:t1@6"
                                                     << "t1" << QStringList {"v0"} << "added Site X";
        QTest::newRow("deleted on both") << true << "delete@5"
                                         << "delete@6" << gone << QStringList {"v0"} << "";
        // Equal content is no change even though the other side's is a minute later, so nothing is
        // reported.
        QTest::newRow("same change on both") << true << "change:s@5"
                                             << "change:s@6"
                                             << "s" << QStringList {"v0"} << "";
    }

    // Plays one row: builds the base, copies it twice, edits each copy, merges theirs into ours
    // and checks the record, its history and the report. It then merges once more to show that
    // nothing is left to do.
    void mergeCases()
    {
        QFETCH(bool, inBase);
        QFETCH(QString, ours);
        QFETCH(QString, theirs);
        QFETCH(QString, current);
        QFETCH(QStringList, kept);
        QFETCH(QString, report);

        // Turns the row's name into a file name of its own: "changed on both, there later" becomes
        // "changed_on_both__there_later".
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').replace(',', '_');
        const QString base = path(tag + "-base.mdb"), oursPath = path(tag + "-ours.mdb"),
                      theirsPath = path(tag + "-theirs.mdb");
        {
            File file(base);
            // A bystander that neither side edits; it must still be v0 after the merge.
            file.add("a", "Site A", "v0", 0);
            if (inBase)
                file.add("x", "Site X", "v0", 0);
        }
        QVERIFY(QFile::copy(base, oursPath));
        QVERIFY(QFile::copy(base, theirsPath));
        {
            File o(oursPath);
            edit(o, ours);
            File t(theirsPath);
            edit(t, theirs);
        }
        const QByteArray theirBytes = [&] {
            QFile f(theirsPath);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        Database db = Database::open(oursPath);
        const MergeReport first = mergeCopy(db, theirsPath);
        QCOMPARE(reportText(first), report);

        File result(oursPath);
        QCOMPARE(result.comment("x"), current);
        QCOMPARE(result.comment("a"), QStringLiteral("v0"));
        QStringList versions;
        // Drops the kind and keeps the comment: "changed:v0" gives "v0". A comment that is current
        // and was never replaced does not appear here.
        for (const QString& row : result.history("x"))
            versions << row.section(QLatin1Char(':'), 1);
        for (const QString& comment : kept)
            QVERIFY2(versions.contains(comment), qPrintable(comment + " missing from " + versions.join(' ')));
        // The newest history row agrees with the record's state.
        const QString newest = result.history("x").value(result.history("x").size() - 1);
        // Both sides are true only when x is gone and has a history, as in "deleted there,
        // unchanged here". On an empty list value() returns an empty string instead of failing.
        QCOMPARE(newest.startsWith(QLatin1String("deleted")),
                 current.isNull() && !result.history("x").isEmpty());

        // The other copy is left as it was, and merging it again changes nothing.
        QFile other(theirsPath);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), theirBytes);
        // Counted between the two merges, so a second merge that wrote duplicate history rows
        // would be caught even if its report claimed no changes.
        const int historyRows = result.count("DataHistory");
        const int records = result.count("Data");
        const MergeReport second = mergeCopy(db, theirsPath);
        QCOMPARE(second.changes(), 0);
        QCOMPARE(result.count("DataHistory"), historyRows);
        QCOMPARE(result.count("Data"), records);
        QCOMPARE(result.comment("x"), current);
    }

    // The preview says what the merge will do and writes nothing.
    void previewWritesNothing()
    {
        const QString base = path("preview-base.mdb"), oursPath = path("preview-ours.mdb"),
                      theirsPath = path("preview-theirs.mdb");
        {
            File file(base);
            file.add("a", "Site A", "v0", 0);
            file.add("b", "Site B", "v0", 0);
        }
        QVERIFY(QFile::copy(base, oursPath));
        QVERIFY(QFile::copy(base, theirsPath));
        {
            File t(theirsPath);
            // One edit of each kind, so each count in the preview must be exactly 1.
            t.add("c", "Site C", "v0", 1);
            t.change("a", "t1", 2);
            t.remove("b", 3);
        }
        Database db = Database::open(oursPath);
        const MergeReport preview = previewMerge(db, theirsPath);
        QCOMPARE(preview.count(MergeReport::Kind::Added), 1);
        QCOMPARE(preview.count(MergeReport::Kind::Changed), 1);
        QCOMPARE(preview.count(MergeReport::Kind::Deleted), 1);
        File result(oursPath);
        QCOMPARE(result.count("Data"), 2);
        // This check settles it: a real merge would also leave two records, with c added and b
        // deleted, but would have set a to t1.
        QCOMPARE(result.comment("a"), QStringLiteral("v0"));
    }

    // An older copy without identities: its records equal to ours are the same records, the
    // rest come in as new ones with ids of their own.
    void olderCopyWithoutIdentity()
    {
        const QString oursPath = path("older-ours.mdb"), theirsPath = path("older-theirs.mdb");
        {
            File o(oursPath);
            o.add("a", "Site A", "v0", 0);
            // A raw connection creates this file with the Data table alone, so there are no ids or
            // history for the merge to match by.
            rawsql::Connection t(theirsPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            t.mustExec("CREATE TABLE Data (UserName TEXT, WebSiteName TEXT, LoginName TEXT, Password TEXT, "
                       "WebSiteAdd TEXT, TypeSite TEXT, Comments TEXT)");
            // The same values as our record "a", so it must be recognised by content; Site B below
            // has no equal and comes in as new.
            t.mustExec(QStringLiteral("INSERT INTO Data VALUES (%1)").arg(File::values("Site A", "v0")));
            t.mustExec(QStringLiteral("INSERT INTO Data VALUES (%1)").arg(File::values("Site B", "v0")));
        }
        Database db = Database::open(oursPath);
        QCOMPARE(reportText(mergeCopy(db, theirsPath)), QStringLiteral("added Site B"));
        // Site B now has an equal in our file, so the copy that still lacks ids brings nothing the
        // second time.
        QCOMPARE(mergeCopy(db, theirsPath).changes(), 0);
        File result(oursPath);
        QCOMPARE(result.count("Data"), 2);
        QCOMPARE(result.count("DataIdentity"), 2);
        // One row from adding "a" in the setup, one for Site B when it was merged in; a matched
        // record gets no second row.
        QCOMPARE(result.one("SELECT count(*) FROM DataHistory WHERE Kind = 'added'").toInt(), 2);
    }
};

// Runs on a QCoreApplication, as nothing here needs a display.
QTEST_GUILESS_MAIN(tst_RecordMerge)
#include "tst_recordmerge.moc"
