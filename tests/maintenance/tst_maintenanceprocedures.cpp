// The database procedures on a real main window with real files: the boxes and dialogs in the
// order the user meets them, what is bound afterwards and what lands on disk.
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <unistd.h>

#include "app/StartupSeams.h"
#include "maintenance/DatabaseMaintenance.h"
#include "maintenance/frmDialogA.h"
#include "platform/TextConvert.h"
#include "platform/db/DataControl.h"
#include "support/BadFiles.h"
#include "support/FullDisk.h"
#include "support/FileBytes.h"
#include "support/HistoryFixture.h"
#include "support/MainWindowHarness.h"
#include "support/PromptTranscript.h"
#include "support/NumberedDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/SealedFile.h"
#include "security/frmFilePassword.h"

#include <QLineEdit>
#include <QPushButton>

using namespace kestrine;

namespace {

// The shared tail of the cancel boxes, put behind "Backup", "Database Compaction", "Database
// Repair" or "Action", hence the leading space. The doubled backslashes are meant: the transcript
// shows a line break as the visible characters \r\n.
const QString kLoadDefaultOrAnother = QStringLiteral(
    " canceled, Click Yes to load Default Database\\r\\n\\r\\nor No to load another Database. | YesNo "
    "Information");

QString bound(MainWindowHarness& h)
{
    return h.ui().Data1->DatabaseName();
}
// No recordset gives -1, which keeps "nothing is bound" apart from an empty table with its count
// of 0.
int records(MainWindowHarness& h)
{
    return h.ui().Data1->recordset() ? h.ui().Data1->recordset()->RecordCount() : -1;
}

// A started program on 15 March with the twelve records as its default database and a
// second database of one record beside it.
struct Program {
    // The starting point shared by the tests that need a running main window: files on disk, a
    // fixed day and an empty transcript. A test queues its answers first and then calls a
    // procedure, because the boxes are answered while that call is still running.
    MainWindowHarness h;
    QString other;
    DatabaseMaintenance& maintenance() { return h.window->maintenance(); }

    explicit Program(StartupSeams* seams = nullptr)
    {
        h.writeDatabase(fixture::twelve());
        other = h.folder.filePath(QStringLiteral("Other.mdb"));
        fixture::write(other, {fixture::clear("Zed", "Zoo Tickets", "zed", "pw")});
        // The seams and the day are set before h.start(), so that the program starts with them.
        // The seams are held by pointer and stay the caller's: they must live at least until
        // start-up is done.
        h.customSeams = seams;
        h.today = QDate(2023, 3, 15);
        h.start();
        // Drops whatever start-up showed, so that shown() begins with the first box of the
        // procedure under test.
        h.prompts.clear();
    }
    void files(const QStringList& paths)
    {
        // Paths are queued apart from the box answers and used up in order, one for each file
        // dialog, open and save alike. An empty path stands for Cancel.
        for (const QString& p : paths)
            h.prompts.answerNextFile(p);
    }
    void answers(const QList<Answer>& list)
    {
        // One answer goes to each message box in turn, including boxes that offer nothing but Ok.
        // When the queue is empty a box gets its agreeing answer, so a test may leave the list out
        // or stop it early: the compaction that queues nothing still passes its Yes/No question.
        for (Answer a : list)
            h.prompts.answerNext(a);
    }
    QStringList shown() const { return transcript(h.prompts); }
};

}  // namespace

// Slots build their own program with its own folder, so no files or bindings pass from one to the
// next. The usual order of checks is the transcript first, since a wrong box explains whatever
// follows, then the binding, the settings and the files.
class TestMaintenanceProcedures : public QObject {
    Q_OBJECT

private slots:
    void backupOfTheBoundDatabaseOnTheFifteenthOfMarch_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("Yes loads the default") << Answer::Yes;
        QTest::newRow("No opens a different one") << Answer::No;
    }

    void backupOfTheBoundDatabaseOnTheFifteenthOfMarch()
    {
        QFETCH(Answer, answer);
        Program p;
        // A record saved through the bound data control just before: the copy must hold it.
        Recordset* rs = p.h.ui().Data1->recordset();
        rs->AddNew();
        rs->setField(QStringLiteral("WebSiteName"), QStringLiteral("Saved Just Now"));
        rs->Update();
        rs->MoveLast();  // a rebinding shows the first record again
        QCOMPARE(p.h.ui().txtWebName->text(), QStringLiteral("Saved Just Now"));
        const QString copy = p.h.folder.filePath(QStringLiteral("Travik0315.mdb"));
        // The third path serves the No row, where Different Database opens its own dialog. In the
        // Yes row it stays in the queue, as does the third answer below.
        p.files({p.h.dbPath(), copy, p.other});
        p.answers({Answer::Ok, answer, Answer::Ok});
        const QString lastBackupBefore = p.h.values.backupSchedule.LastBackupDateText;

        // Two decisions are under test together: what the copy contains and what is bound
        // afterwards. The Yes row must end on the first record of the default file again, though
        // the page stood on the new thirteenth record when the call began.
        p.maintenance().BackupDatabase();

        QStringList expected {"Backup Database | This will Backup your database files | Ok Information",
                              "open | Select the file to Backup", "save | Backup Database File - Save As",
                              "Backup Complete | Database " + p.h.dbPath()
                                  + "\\r\\n\\r\\n Backed Up As \\r\\n\\r\\n" + copy
                                  + "\\r\\n\\r\\nClick Yes to continue loading with Default Database "
                                    "or\\r\\nNo to open a different "
                                    "Database. | YesNo Information"};
        // The No branch goes on into Different Database. Its selection box takes the last queued
        // Ok; the loading box finds the queue empty.
        if (answer == Answer::No)
            expected << "Select Database | Please select the Database | OkCancel NoIcon"
                     << "open | Select Database"
                     << "Loading Database | Loading  " + p.other + " | Ok Information";
        QCOMPARE(p.shown(), expected);
        const QList<FileRequest> dialogs = fileRequests(p.h.prompts);
        QCOMPARE(dialogs[0].filter, QStringLiteral("(*.mdb)|*.mdb"));
        QCOMPARE(dialogs[0].fileName, QStringLiteral("Travik.mdb"));
        QCOMPARE(dialogs[0].initialFolder, p.h.folder.path());
        QVERIFY(dialogs[0].mustExist);
        QCOMPARE(dialogs[1].filter, QStringLiteral("(*.mdb)|*.mdb"));
        // The suggested name carries month and day of the program's own date, 15 March here, which
        // gives 0315.
        QCOMPARE(dialogs[1].fileName, QStringLiteral("Travik0315.mdb"));
        QCOMPARE(dialogs[1].initialFolder, p.h.folder.path());
        QVERIFY(dialogs[1].overwritePrompt);

        // The twelve fixture records and the one saved just before: the copy is read back from
        // disk, so a save still held elsewhere would show up as a count of 12.
        QCOMPARE(fixture::read(copy).size(), 13);
        QCOMPARE(fixture::read(copy).last().WebSiteName.toString(), QStringLiteral("Saved Just Now"));
        // The stored date is compared with the system's date, not with the 15 March given to the
        // harness, which the suggested file name uses.
        QCOMPARE(p.h.settings.stored(kSettings, QStringLiteral("BackDate")).toString(),
                 toShortDate(QDate::currentDate()));
        // The setting on disk changes, but the schedule loaded at start-up keeps its old text for
        // the rest of this run.
        QCOMPARE(p.h.values.backupSchedule.LastBackupDateText, lastBackupBefore);
        QCOMPARE(bound(p.h), answer == Answer::Yes ? p.h.dbPath() : p.other);
        QCOMPARE(p.h.ui().txtWebName->text(),
                 answer == Answer::Yes ? QStringLiteral("Amazon") : QStringLiteral("Zoo Tickets"));
        // The mark follows the choice: set when a file other than the default was loaded through
        // Different Database, and clear after the default was loaded.
        QCOMPARE(p.h.state.OtherDatabaseLoaded, answer == Answer::No);
    }

    // Cancel at one of the file dialogs of backup, compaction and repair; then Yes loads the
    // default database and No runs Different Database (cancelled at its first box here).
    void aCancelledDialogOffersTheDefault_data()
    {
        // Rows are made before a Program and its folder exist, so paths are written as
        // placeholders: SOURCE among the files and DEFAULT in the expected texts both become the
        // path of the default database when the row runs.
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("expected");
        // False means that Other.mdb, which the test binds before the procedure runs, is still
        // bound at the end.
        QTest::addColumn<bool>("defaultBound");

        const QStringList backupStart {
            "Backup Database | This will Backup your database files | Ok Information",
            "open | Select the file to Backup"};
        const QString backupCanceled = "Back-up Canceled | Backup" + kLoadDefaultOrAnother;
        // What Different Database shows when its first box is cancelled. It stands at the end of
        // the No rows, whose last queued answer is that Cancel.
        const QStringList chooseNone {"Select Database | Please select the Database | OkCancel NoIcon",
                                      "Loading default | Loading default database. | Ok Information"};
        QTest::newRow("backup source, Yes")
            << "backup" << QStringList {} << QList<Answer> {Answer::Ok, Answer::Yes}
            << backupStart + QStringList {backupCanceled} << true;
        // The source has been chosen and the cancel falls on the save dialog, so the transcript
        // has one more dialog than in the row above. The answers go to the opening box, the Yes/No
        // question and the selection box, in that order.
        QTest::newRow("backup destination, No")
            << "backup" << QStringList {"SOURCE"} << QList<Answer> {Answer::Ok, Answer::No, Answer::Cancel}
            << backupStart + QStringList {"save | Backup Database File - Save As", backupCanceled} + chooseNone
            << false;

        const QStringList compactStart {
            "Compact Database | Are you sure you want to Compact\\r\\nthis Database? | YesNo Question",
            "File Name | The database file's name is Travik.mdb | Ok Information",
            "open | Select the file to Compact"};
        const QString compactCanceled = "Database Compaction Canceled | Database Compaction"
                                        + kLoadDefaultOrAnother;
        QTest::newRow("compaction source, Yes")
            << "compact" << QStringList {} << QList<Answer> {Answer::Yes, Answer::Ok, Answer::Yes}
            << compactStart + QStringList {compactCanceled} << true;
        // Four boxes take the four answers: the question, the file name, the cancel box with No,
        // and the selection box with Cancel. The open dialog between them uses up a path, not an
        // answer.
        QTest::newRow("compaction source, No")
            << "compact" << QStringList {}
            << QList<Answer> {Answer::Yes, Answer::Ok, Answer::No, Answer::Cancel}
            << compactStart + QStringList {compactCanceled} + chooseNone << false;
        QTest::newRow("compaction destination, Yes")
            << "compact" << QStringList {"SOURCE"} << QList<Answer> {Answer::Yes, Answer::Ok, Answer::Yes}
            << compactStart + QStringList {"save | Compacted Database File - Save As", compactCanceled}
            << true;

        // The file name box of the repair gives the full path of the default database, while that
        // of the compaction says Travik.mdb; hence the placeholder in this list and none in the
        // other.
        const QStringList repairStart {
            "Repair Database | Are you sure you want to Repair\\r\\nthis Database? | YesNo Question",
            "File Name | The database file's name is DEFAULT | Ok Information",
            "open | Select the file to Repair"};
        const QString repairCanceled = "Database Repair Canceled | Database Repair" + kLoadDefaultOrAnother;
        QTest::newRow("repair, Yes") << "repair" << QStringList {}
                                     << QList<Answer> {Answer::Yes, Answer::Ok, Answer::Yes}
                                     << repairStart + QStringList {repairCanceled} << true;
        QTest::newRow("repair, No") << "repair" << QStringList {}
                                    << QList<Answer> {Answer::Yes, Answer::Ok, Answer::No, Answer::Cancel}
                                    << repairStart + QStringList {repairCanceled} + chooseNone << false;
    }

    void aCancelledDialogOffersTheDefault()
    {
        QFETCH(QString, procedure);
        QFETCH(QStringList, files);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, expected);
        QFETCH(bool, defaultBound);
        Program p;
        // Binding the other file first makes the two outcomes differ: after Yes the binding has to
        // move to the default, after No it has to stay where it is.
        p.h.window->openAndBind(p.other);
        // The files of the row come first and the empty path after them, so the cancel falls on
        // the dialog that follows the last chosen file. For "backup destination, No" the queue is
        // the default database and then the cancel: open succeeds, save is cancelled.
        for (const QString& f : files)
            p.h.prompts.answerNextFile(f == QLatin1String("SOURCE") ? p.h.dbPath() : f);
        p.h.prompts.answerNextFile(QString());  // the cancel
        p.answers(answers);
        if (procedure == QLatin1String("backup"))
            p.maintenance().BackupDatabase();
        else if (procedure == QLatin1String("compact"))
            p.maintenance().CompactDatabase();
        else
            p.maintenance().RepairDatabase();
        // Works on the fetched list in place, and must come after Program has been built, because
        // the default path lies in its temporary folder.
        expected.replaceInStrings(QStringLiteral("DEFAULT"), p.h.dbPath());
        QCOMPARE(p.shown(), expected);
        QCOMPARE(bound(p.h), defaultBound ? p.h.dbPath() : p.other);
        // CTravik.mdb is the name the compaction suggests. A cancel at either of its dialogs must
        // leave no such file behind, not even an empty one.
        QVERIFY(!QFileInfo::exists(p.h.folder.filePath(QStringLiteral("CTravik.mdb"))));
    }

    void compactionThenChoosingTheCompactedFile()
    {
        Program p;
        const QString compacted = p.h.folder.filePath(QStringLiteral("CTravik.mdb"));
        // Three dialogs, three paths: the source, the destination, and then the file to open in
        // Different Database, which follows a finished compaction. No box answers are queued, so
        // the boxes get the agreeing answer.
        p.files({p.h.dbPath(), compacted, compacted});
        p.maintenance().CompactDatabase();
        QCOMPARE(
            p.shown(),
            QStringList(
                {"Compact Database | Are you sure you want to Compact\\r\\nthis Database? | YesNo Question",
                 "File Name | The database file's name is Travik.mdb | Ok Information",
                 "open | Select the file to Compact", "save | Compacted Database File - Save As",
                 "Database Compaction Complete | Database " + p.h.dbPath() + "\\r\\n\\r\\n Compacted to \\r\\n\\r\\n"
                     + compacted + "\\r\\n\\r\\nPlease select the Database to open | Ok Information",
                 "Select Database | Please select the Database | OkCancel NoIcon", "open | Select Database",
                 "Loading Database | Loading  " + compacted + " | Ok Information"}));
        const QList<FileRequest> dialogs = fileRequests(p.h.prompts);
        QCOMPARE(dialogs[1].fileName, QStringLiteral("CTravik.mdb"));
        QCOMPARE(dialogs[1].filter, QStringLiteral("(*.mdb)|*.mdb"));
        // Unlike the backup, the compaction asks its dialogs neither for an existing source nor
        // for a warning before overwriting. A destination that exists is turned down later by the
        // engine, as the test with error 3204 shows.
        QVERIFY(!dialogs[0].mustExist && !dialogs[1].overwritePrompt);
        QCOMPARE(bound(p.h), compacted);
        // Compares the records themselves and not the bytes, since a compacted file may be laid
        // out differently from its source.
        QCOMPARE(fixture::table(fixture::read(compacted)), fixture::table(fixture::twelve()));
        QVERIFY(p.h.state.OtherDatabaseLoaded);
    }

    // The compaction's box tells what the history's keeping took; without it the box is as it
    // always was. A setting that is not a count is no keeping at all.
    void compactionSaysHowManyOldVersionsWentFromTheHistory_data()
    {
        // A null text means that the setting is not stored at all, which differs from a stored
        // "0". Both lead to a box without the extra sentence, and so do texts that are no count.
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("versions");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<int>("historyLeft");
        QTest::newRow("not set") << QString() << QString() << QString() << 25;
        QTest::newRow("set to 0") << "0"
                                  << "0" << QString() << 25;
        QTest::newRow("not counts") << "a week"
                                    << "-3" << QString() << 25;
        // A keeping that is in force but finds nothing to remove still says so, which tells it
        // apart from no keeping. 9999 days reach back more than 27 years, well past the versions
        // of 2024.
        QTest::newRow("nothing old enough")
            << "9999" << QString() << "No old versions were removed from the history.\\r\\n\\r\\n"
            << 25;
        // The history holds 12 * 2 + 1 = 25 versions. Keeping 2 of each record takes one from the
        // first record, which has three, and leaves 24.
        QTest::newRow("one") << QString() << "2"
                             << "1 old version was removed from the history.\\r\\n\\r\\n"
                             << 24;
        // Keeping 1 takes two versions from the first record and one from each of the other
        // eleven: 2 + 11 = 13 go and 12 stay, one for each record.
        QTest::newRow("thirteen") << QString() << "1"
                                  << "13 old versions were removed from the history.\\r\\n\\r\\n"
                                  << 12;
        QTest::newRow("a day: all of 2024 goes")
            << "1" << QString() << "25 old versions were removed from the history.\\r\\n\\r\\n"
            << 0;
    }

    void compactionSaysHowManyOldVersionsWentFromTheHistory()
    {
        QFETCH(QString, days);
        QFETCH(QString, versions);
        QFETCH(QString, sentence);
        QFETCH(int, historyLeft);
        Program p;
        // Twelve records with two versions each in 2024, and a third one of the first record.
        const QString source = p.h.folder.filePath(QStringLiteral("History.mdb"));
        fixture::write(source, fixture::twelve());
        fixture::writeIdentities(source);
        fixture::writeChanges(source, 12, 1);
        // The third version of the first record is what makes the rows for 2 and for 1 kept
        // version differ; with two versions everywhere, keeping 2 would remove nothing.
        fixture::writeHistory(source, {{fixture::recordIdFor(1), QStringLiteral("2024-02-01T08:00:00.000Z"),
                                        QStringLiteral("changed"), 1, fixture::fields(fixture::twelve()[0])}});
        // Asks for null and not for empty, so that a row can leave the setting out altogether
        // instead of storing an empty text.
        if (!days.isNull())
            p.h.settings.store(kSettings, QStringLiteral("HistoryKeepDays"), days);
        if (!versions.isNull())
            p.h.settings.store(kSettings, QStringLiteral("HistoryKeepVersions"), versions);
        const QString compacted = p.h.folder.filePath(QStringLiteral("CTravik.mdb"));
        p.files({source, compacted, compacted});
        p.maintenance().CompactDatabase();
        // The fifth entry is the completion box, after the question, the file name and the two
        // dialogs. value() gives an empty text if the list is shorter, so a missing box fails the
        // comparison instead of reading past the end.
        QCOMPARE(p.shown().value(4), "Database Compaction Complete | Database " + source
                                         + "\\r\\n\\r\\n Compacted to \\r\\n\\r\\n" + compacted + "\\r\\n\\r\\n"
                                         + sentence + "Please select the Database to open | Ok Information");
        QCOMPARE(fixture::readHistory(compacted).size(), historyLeft);
        // The old versions are left out of the compacted copy; the source keeps its 25.
        QCOMPARE(fixture::readHistory(source).size(), 25);
        QCOMPARE(fixture::table(fixture::read(compacted)), fixture::table(fixture::twelve()));
    }

    void compactionOntoAnExistingFileSaysWhyThenLandsInDifferentDatabase()
    {
        Program p;
        p.h.state.ErrorMessagesOn = false;  // even so: the user must not believe a compacted copy exists
        const QByteArray before = fileBytes(p.other);
        p.files({p.h.dbPath(), p.other});
        // The four answers go to the question, the file name box, the error box and the selection
        // box. With the error box missing, its Ok would move on to the selection box and the run
        // would take another course.
        p.answers({Answer::Yes, Answer::Ok, Answer::Ok, Answer::Cancel});
        p.maintenance().CompactDatabase();
        QCOMPARE(
            p.shown(),
            QStringList(
                {"Compact Database | Are you sure you want to Compact\\r\\nthis Database? | YesNo Question",
                 "File Name | The database file's name is Travik.mdb | Ok Information",
                 "open | Select the file to Compact", "save | Compacted Database File - Save As",
                 "Error  | Error #   3204 was generated by DBEngine\\rDatabase '" + p.other
                     + "' already exists. | Ok NoIcon",
                 "Select Database | Please select the Database | OkCancel NoIcon",
                 "Loading default | Loading default database. | Ok Information"}));
        // The refusal must come before the existing file is touched, so it is compared byte for
        // byte with its state before the call.
        QCOMPARE(fileBytes(p.other), before);
        QCOMPARE(bound(p.h), p.h.dbPath());
    }

    // A backup that writes nothing says why, whatever the error switch says, and then goes on
    // as before: from the main menu that is all, from the maintenance window Different Database.
    void aFailedBackupSaysWhy_data()
    {
        QTest::addColumn<bool>("mainMenu");
        QTest::addColumn<QString>("folder");  // MISSING: a folder that does not exist
        QTest::newRow("main menu, a missing folder") << true << "MISSING";
        QTest::newRow("main menu, a read-only folder") << true << "READONLY";
        QTest::newRow("maintenance window, a missing folder") << false << "MISSING";
    }

    void aFailedBackupSaysWhy()
    {
        QFETCH(bool, mainMenu);
        QFETCH(QString, folder);
        Program p;
        p.h.state.ErrorMessagesOn = false;
        const QString where = p.h.folder.filePath(folder == QLatin1String("MISSING") ? "Missing" : "Locked");
        if (folder == QLatin1String("READONLY")) {
            // The superuser may write regardless of permission bits, so the backup would succeed
            // and the row would prove nothing.
            if (::geteuid() == 0)
                QSKIP("a folder's permissions do not stop the superuser");
            QVERIFY(QDir().mkdir(where));
            // Reading and entering stay allowed while creating files does not, so the failure
            // comes from writing the copy and the reason reads "Permission denied".
            QVERIFY(QFile::setPermissions(where, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        const QString copy = where + QStringLiteral("/Travik0315.mdb");
        const QString settingsBefore = p.h.settings.stored(kSettings, QStringLiteral("BackDate")).toString();
        p.files({p.h.dbPath(), copy});
        // From the main menu two boxes come up, the opening one and the error, and the Cancel
        // stays unused. From the maintenance window the Cancel answers the selection box of
        // Different Database.
        p.answers({Answer::Ok, Answer::Ok, Answer::Cancel});
        if (mainMenu)
            p.h.ui().mnuBackup->trigger();
        else
            p.maintenance().BackupDatabase();
        // The system's own text for the failed write, which the message carries after the path.
        const QString reason = folder == QLatin1String("MISSING") ? "No such file or directory"
                                                                  : "Permission denied";
        QStringList expected {
            mainMenu ? "Backup Database | This will Backup your database files | OkCancel NoIcon"
                     : "Backup Database | This will Backup your database files | Ok Information",
            "open | Select the file to Backup", "save | Backup Database File - Save As",
            "Error  | Error #   3051 was generated by DBEngine\\rCould not write in the folder of '" + copy
                + "': " + reason + ". | Ok NoIcon"};
        if (!mainMenu)
            expected << "Select Database | Please select the Database | OkCancel NoIcon"
                     << "Loading default | Loading default database. | Ok Information";
        QCOMPARE(p.shown(), expected);
        QVERIFY(!QFileInfo::exists(copy));
        // A backup that wrote nothing must not count as one: the stored date of the last backup
        // stays what it was, absent included, since an absent value reads as an empty text on both
        // sides.
        QCOMPARE(p.h.settings.stored(kSettings, QStringLiteral("BackDate")).toString(), settingsBefore);
        // The folder gets its write permission back before Program and its folder go out of scope.
        if (folder == QLatin1String("READONLY"))
            QFile::setPermissions(where,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void answeringNoToTheQuestionShowsTheWindowAgain_data()
    {
        QTest::addColumn<bool>("repair");
        QTest::newRow("compaction") << false;
        QTest::newRow("repair") << true;
    }

    void answeringNoToTheQuestionShowsTheWindowAgain()
    {
        QFETCH(bool, repair);
        Program p;
        p.answers({Answer::No});
        bool shownAgain = false;
        // Registered before the call, because the window comes up inside it. If it does not come,
        // shownAgain stays false and the check below fails.
        whenModal<frmDialogA>([&](frmDialogA& w) {
            shownAgain = true;
            w.close();
        });
        repair ? p.maintenance().RepairDatabase() : p.maintenance().CompactDatabase();
        QVERIFY(shownAgain);
        // The question is the sole box: after No neither a file name nor a dialog may follow.
        QCOMPARE(p.shown().size(), 1);
    }

    // What the repair says: the plain word only when nothing was lost; otherwise how many records
    // came back of how many, and where the damaged original was kept.
    void repairSaysWhatItRecovered_data()
    {
        QTest::addColumn<int>("leaf");  // the leaf page of table Data damaged; 0: none, -1: the last
        QTest::newRow("a whole file") << 0;
        QTest::newRow("one page in the middle") << 6;
        QTest::newRow("the last page") << -1;
    }

    void repairSaysWhatItRecovered()
    {
        QFETCH(int, leaf);
        Program p;
        const QString damaged = p.h.folder.filePath(QStringLiteral("Damaged.mdb"));
        const QString kept = p.h.folder.filePath(QStringLiteral("Damaged (damaged).mdb"));
        fixture::writeNumbered(damaged, 400);
        // The pages are listed while the file is still whole, since the row count of the page to
        // be damaged is needed for the expected numbers.
        const QList<fixture::LeafPage> pages = fixture::leafPages(damaged);
        int lost = 0;
        if (leaf) {
            // Positive numbers count from 1, so 6 picks pages[5]; -1 picks the last page. The zero
            // row skips the block and leaves lost at 0.
            const fixture::LeafPage page = pages[leaf < 0 ? pages.size() - 1 : leaf - 1];
            fixture::damagePage(damaged, page.page);
            lost = page.rows;
        }
        // Taken after the damage was done: the file kept beside the repaired one has to match the
        // damaged state, not the state before it.
        const QByteArray damagedBytes = fileBytes(damaged);
        // The same path twice: once as the file to repair, which is replaced under its own name
        // without a save dialog, and once as the file to open afterwards.
        p.files({damaged, damaged});
        p.maintenance().RepairDatabase();
        QString result;
        if (leaf == 0)
            result = " sucessful.\\r\\n\\r\\nPlease select the Database to open | Ok Information";
        else
            result = (leaf > 0
                          ? QString(" recovered %1 of 400 records.").arg(400 - lost)
                          : QString(" recovered %1 records. Some records may be lost: the damage hides how "
                                    "many the file held.")
                                .arg(400 - lost))
                     + "\\r\\n\\r\\nThe damaged original was kept as\\r\\n" + kept
                     + "\\r\\n\\r\\nPlease select the Database to open | Ok Exclamation";
        QCOMPARE(
            p.shown(),
            QStringList(
                {"Repair Database | Are you sure you want to Repair\\r\\nthis Database? | YesNo Question",
                 "File Name | The database file's name is " + p.h.dbPath() + " | Ok Information",
                 "open | Select the file to Repair", "Database Repair Complete | Repair of " + damaged + result,
                 "Select Database | Please select the Database | OkCancel NoIcon", "open | Select Database",
                 "Loading Database | Loading  " + damaged + " | Ok Information"}));
        QCOMPARE(fileRequests(p.h.prompts)[0].filter, QStringLiteral("Database Files: .mdb|*.mdb"));
        QCOMPARE(bound(p.h), damaged);
        QCOMPARE(records(p.h), 400 - lost);
        // The second file appears when something was damaged. A whole file must leave no
        // "(damaged)" copy behind, which would suggest a loss that did not happen.
        if (leaf)
            QCOMPARE(fileBytes(kept), damagedBytes);
        else
            QVERIFY(!QFileInfo::exists(kept));
    }

    // An encrypted file with a changed byte in a late part: the parts before it open, and the
    // records of their pages are kept; the result is encrypted under the same password, the
    // damaged original kept beside it as it was, and no file holds a record in clear.
    void repairOfAnEncryptedFileKeepsTheRecordsOfItsGoodParts_data()
    {
        QTest::addColumn<bool>("longComment");  // the last record's comment fills the last parts
        QTest::newRow("the last part holds a long comment") << true;
        QTest::newRow("the last part holds the last records") << false;
    }
    void repairOfAnEncryptedFileKeepsTheRecordsOfItsGoodParts()
    {
        QFETCH(bool, longComment);
        Program p;
        const QString damaged = p.h.folder.filePath(QStringLiteral("Sealed.mdb"));
        const QString kept = p.h.folder.filePath(QStringLiteral("Sealed (damaged).mdb"));
        fixture::writeNumbered(damaged, 2000);
        if (longComment) {
            const rawsql::Connection raw(damaged, SQLITE_OPEN_READWRITE);
            // A text of 100000 characters does not fit a page of 4096 bytes, so SQLite moves it to
            // overflow pages. Being longer than one part of 64 KiB and written last, it puts the
            // damage into the comment and not into a page of records.
            raw.mustExec(QStringLiteral("UPDATE Data SET Comments = '%1' WHERE rowid = 2000")
                             .arg(QString(100000, QLatin1Char('c'))));
        }
        // The pages of the parts before the last one are what opens (parts of 64 KiB).
        constexpr qint64 kPart = 64 * 1024;
        const qint64 clearSize = QFileInfo(damaged).size();
        // Counts the pages in the parts before the last one. Taking 1 off matters when the size is
        // a multiple of a part: 131072 bytes are two parts, 131071 / 65536 = 1, so 16 pages stay
        // readable; without it both parts would count. For 200000 bytes the result is 3 parts, or
        // 48 pages.
        const qint64 readablePages = (clearSize - 1) / kPart * kPart / 4096;
        int expected = 0;
        for (const fixture::LeafPage& page : fixture::leafPages(damaged))
            if (page.page <= readablePages)
                expected += page.rows;
        if (longComment) {
            // Every record's page opens: only the long comment's own pages are lost.
            QCOMPARE(expected, 2000);
            // The row of record 2000 is on a page that opens, but its comment is not, and a record
            // without its whole content is not counted as recovered.
            expected = 1999;
        }
        // Guards the fixture itself: if the damage hit nothing, or took half of the records, the
        // comparisons below would no longer test a partial recovery.
        QVERIFY(expected > 1000 && expected < 2000);

        const QString password = QStringLiteral("the sealed file's phrase");
        // A low key cost keeps the test quick. It is put back straight after the encryption,
        // because the setting is shared and would otherwise reach later tests.
        sealed::setCostForTests(sealed::KeyCost {1, 64 * 1024});
        sealed::encryptInPlace(damaged, *sealed::FileKey::fresh(SecretBytes::fromText(password)));
        sealed::setCostForTests(std::nullopt);
        QByteArray bytes = fileBytes(damaged);
        // Flips a single bit 100 bytes before the end, inside the last part. One changed bit is
        // enough for that part to be refused, while the parts before it still open.
        bytes[bytes.size() - 100] = char(bytes[bytes.size() - 100] ^ 0x01);
        writeFileBytes(damaged, bytes);

        p.files({damaged, damaged});
        int asked = 0;
        QTimer timer;
        // The password window comes up inside RepairDatabase, which does not return until it has
        // been answered. The timer runs in the window's own event loop and fills it in; at other
        // times the cast gives null, or the window is not visible yet, and the tick does nothing.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* w = qobject_cast<frmFilePassword*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            ++asked;
            QTest::keyClicks(w->txtPassword, password);
            w->cmdOK->click();
        });
        timer.start(10);
        p.maintenance().RepairDatabase();
        timer.stop();
        // One question for the whole course: the repair and the opening that follows it both go by
        // the password typed once.
        QCOMPARE(asked, 1);
        // The two rows differ in what the damage hides. With the long comment the total is known,
        // so the text says 1999 of 2000; with the last records gone it tells what was recovered
        // and leaves the total open.
        const QString result =
            (longComment ? QString(" recovered %1 of 2000 records.").arg(expected)
                         : QString(" recovered %1 records. Some records may be lost: the damage hides how "
                                   "many the file held.")
                               .arg(expected))
            + "\\r\\n\\r\\nThe damaged original was kept as\\r\\n" + kept
            + "\\r\\n\\r\\nPlease select the Database to open | Ok Exclamation";
        QCOMPARE(
            p.shown(),
            QStringList(
                {"Repair Database | Are you sure you want to Repair\\r\\nthis Database? | YesNo Question",
                 "File Name | The database file's name is " + p.h.dbPath() + " | Ok Information",
                 "open | Select the file to Repair", "Database Repair Complete | Repair of " + damaged + result,
                 "Select Database | Please select the Database | OkCancel NoIcon", "open | Select Database",
                 "Loading Database | Loading  " + damaged + " | Ok Information"}));
        QCOMPARE(bound(p.h), damaged);
        QCOMPARE(records(p.h), expected);
        // The kept original is the encrypted file with its changed bit, byte for byte, and not a
        // decrypted copy of it.
        QCOMPARE(fileBytes(kept), bytes);

        // The repaired file opens with the same password alone, and holds nothing in clear.
        p.h.ui().Data1->close();
        // The key remembered from the repair is dropped first, so that the unlocking has nothing
        // to go by but the password. The new key is then remembered for the path, because
        // Database::open is given no password.
        sealed::forgetKey(damaged);
        sealed::rememberKey(damaged, sealed::unlockFile(damaged, SecretBytes::fromText(password)));
        {
            Database db = Database::open(damaged, Database::Access::ReadOnly);
            sqlite3_stmt* st = nullptr;
            QCOMPARE(sqlite3_prepare_v2(db.handle(),
                                        "SELECT count(*), max(WebSiteName = 'Site number 1') FROM Data", -1,
                                        &st, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_step(st), SQLITE_ROW);
            QCOMPARE(sqlite3_column_int(st, 0), expected);
            QCOMPARE(sqlite3_column_int(st, 1), 1);
            // Finalized before the block ends, since an SQLite connection does not close properly
            // while a statement on it is still open.
            sqlite3_finalize(st);
        }
        // The key store is shared by the whole test process, so the key is taken out again once
        // the file has been read.
        sealed::forgetKey(damaged);
        // Hidden files are listed too, so that a temporary file left over from the repair would be
        // found and searched like the others.
        const QFileInfoList files = QDir(p.h.folder.path()).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& file : files)
            if (file.fileName().startsWith(QLatin1String("Sealed")))
                QVERIFY2(!fileBytes(file.filePath()).contains("Site number"), qPrintable(file.fileName()));
        // Exactly the repaired file and the kept original may remain: no journal, no working copy.
        QCOMPARE(QDir(p.h.folder.path()).entryList({QStringLiteral("Sealed*")}, QDir::Files | QDir::Hidden),
                 (QStringList {QStringLiteral("Sealed (damaged).mdb"), QStringLiteral("Sealed.mdb")}));
    }

    void aFileThatIsNotADatabaseStartsDifferentDatabaseOver()
    {
        Program p;
        const QString notes = p.h.folder.filePath(QStringLiteral("notes.mdb"));
        {
            // The inner block closes the file, which also writes out its buffer, before the
            // program opens it.
            QFile f(notes);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        }
        // Error messages are on, yet the transcript below holds no error box: a refused file leads
        // straight back to the selection box.
        p.h.state.ErrorMessagesOn = true;
        p.files({notes});
        // The Ok leads to the dialog that returns the text file; the Cancel answers the selection
        // box when it comes up for the second time and ends the round with the default database.
        p.answers({Answer::Ok, Answer::Cancel});
        p.maintenance().DifferentDatabase();
        QCOMPARE(p.shown(), QStringList({"Select Database | Please select the Database | OkCancel NoIcon",
                                         "open | Select Database",
                                         "Select Database | Please select the Database | OkCancel NoIcon",
                                         "Loading default | Loading default database. | Ok Information"}));
        QCOMPARE(fileBytes(notes), QByteArray("not a database"));
        QCOMPARE(bound(p.h), p.h.dbPath());
        QCOMPARE(p.h.ui().txtWebName->text(), QStringLiteral("Amazon"));
        QVERIFY(!p.h.state.OtherDatabaseLoaded);
    }

    void differentDatabaseLoadsTheChosenFileOrOffersTheDefaultOnCancel()
    {
        Program p;
        // The empty path cancels the first dialog. The No to the question that follows starts the
        // procedure over, and the second dialog then gets a real file.
        p.files({QString(), p.other});
        p.answers({Answer::Ok, Answer::No, Answer::Ok});
        p.maintenance().DifferentDatabase();
        QCOMPARE(p.shown(),
                 QStringList({"Select Database | Please select the Database | OkCancel NoIcon",
                              "open | Select Database", "Action Canceled | Action" + kLoadDefaultOrAnother,
                              "Select Database | Please select the Database | OkCancel NoIcon",
                              "open | Select Database",
                              "Loading Database | Loading  " + p.other + " | Ok Information"}));
        QCOMPARE(bound(p.h), p.other);
        QCOMPARE(p.h.ui().txtWebName->text(), QStringLiteral("Zoo Tickets"));
        // Set because the file loaded is not the default one; compare
        // changeDefaultStoresAndLoadsTheChosenFile, where the same file becomes the default and
        // the mark stays clear.
        QVERIFY(p.h.state.OtherDatabaseLoaded);
    }

    void changeDefaultStoresAndLoadsTheChosenFile()
    {
        Program p;
        p.files({p.other});
        p.maintenance().ChangeDefault();
        QCOMPARE(p.shown(), QStringList({"Select Database | Please select the Database | OkCancel NoIcon",
                                         "open | Select Database",
                                         "Loading Database | Loading  " + p.other + " | Ok Information"}));
        // Three places have to agree after the change: the stored setting for later starts, the
        // path in the running program, and the file that is bound.
        QCOMPARE(p.h.settings.stored(kSettings, QStringLiteral("DefaultDataFile")).toString(), p.other);
        QCOMPARE(p.h.state.DefaultDatabasePath, p.other);
        QCOMPARE(bound(p.h), p.other);
        QVERIFY(!p.h.state.OtherDatabaseLoaded);
    }

    void mainMenuBackUpLeavesTheBindingAlone()
    {
        Program p;
        const QString copy = p.h.folder.filePath(QStringLiteral("Travik0315.mdb"));
        p.files({p.h.dbPath(), copy});
        p.h.ui().mnuBackup->trigger();
        // The box at the end offers Ok alone. From this menu the backup neither asks what to load
        // next nor binds anything, so the page still shows the first record of the same file.
        QCOMPARE(p.shown(),
                 QStringList({"Backup Database | This will Backup your database files | OkCancel NoIcon",
                              "open | Select the file to Backup", "save | Backup Database File - Save As",
                              "Backup Complete | Database " + p.h.dbPath()
                                  + "\\r\\n\\r\\n Backed Up As \\r\\n\\r\\n" + copy + " | Ok Information"}));
        QCOMPARE(fixture::table(fixture::read(copy)), fixture::table(fixture::twelve()));
        QCOMPARE(bound(p.h), p.h.dbPath());
        QCOMPARE(p.h.ui().txtWebName->text(), QStringLiteral("Amazon"));
    }

    // A damaged source is said so before anything is written. No backs it up as it is, beside
    // the older backup, which stays; Yes repairs it first; Cancel stops.
    void backUpOfADamagedDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        // Yes and Cancel are tried with the overwritten page alone, a file of 400 numbered records
        // whose loss can be counted; the No rows go through the five kinds of damage.
        QTest::addColumn<Answer>("answer");
        for (const char* kind :
             {"header only", "truncated", "damaged page", "damaged schema", "a page overwritten"})
            QTest::addRow("%s, back it up as it is", kind) << kind << Answer::No;
        QTest::newRow("a page overwritten, repair first") << "a page overwritten" << Answer::Yes;
        QTest::newRow("a page overwritten, cancel") << "a page overwritten" << Answer::Cancel;
    }

    void backUpOfADamagedDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(Answer, answer);
        Program p;
        const QString source = p.h.folder.filePath(QStringLiteral("Broken.mdb"));
        int lost = 0;
        if (kind == QLatin1String("a page overwritten")) {
            fixture::writeNumbered(source, 400);
            // The rows of the sixth leaf page are what the repair cannot bring back. Their number
            // is read before the damage, while the page is still whole.
            const fixture::LeafPage page = fixture::leafPages(source)[5];
            fixture::damagePage(source, page.page);
            lost = page.rows;
        } else {
            QTemporaryDir scratch;
            badfile::make(kind, source, scratch.path());
        }
        const QByteArray damagedBytes = fileBytes(source);
        const QString older = p.h.folder.filePath(QStringLiteral("Travik0315.mdb"));
        // A whole backup of five records already stands under the name chosen in the save dialog.
        // It is there to show whether a damaged copy would take its place.
        fixture::writeNumbered(older, 5);
        const QByteArray olderBytes = fileBytes(older);
        const QString beside = p.h.folder.filePath(QStringLiteral("Travik0315 (damaged).mdb"));
        // An old date that no backup of today could produce, so a change of the setting cannot go
        // unnoticed.
        p.h.settings.store(kSettings, QStringLiteral("BackDate"), QStringLiteral("01/01/2020"));
        p.files({source, older});
        // The second answer meets the damage question, the row's real choice. The two Oks behind
        // it cover the longest course, with its repair box and completion box; shorter courses
        // leave one unused.
        p.answers({Answer::Ok, answer, Answer::Ok, Answer::Ok});
        p.h.ui().mnuBackup->trigger();

        QStringList expected {
            "Backup Database | This will Backup your database files | OkCancel NoIcon",
            "open | Select the file to Backup",
            "Backup Database | The database " + source
                + " is damaged.\\r\\n\\r\\nA backup of it would be damaged too.\\r\\n\\r\\nClick Yes to "
                  "repair "
                  "it first, No to back it up as it is,\\r\\nor Cancel to stop the backup. | YesNoCancel "
                  "Exclamation"};
        if (answer == Answer::Cancel) {
            expected << "Back-up Canceled | Backup canceled | Ok Information";
        } else if (answer == Answer::Yes) {
            // The same repair report as in the maintenance window, but without the request to
            // select a database, because here the backup goes on with its save dialog.
            expected << "Database Repair Complete | Repair of " + source
                            + QString(" recovered %1 of 400 records.").arg(400 - lost)
                            + "\\r\\n\\r\\nThe damaged original was kept as\\r\\n"
                            + p.h.folder.filePath(QStringLiteral("Broken (damaged).mdb")) + " | Ok Exclamation"
                     << "save | Backup Database File - Save As"
                     << "Backup Complete | Database " + source + "\\r\\n\\r\\n Backed Up As \\r\\n\\r\\n"
                            + older + " | Ok Information";
        } else {
            expected << "save | Backup Database File - Save As"
                     << "Backup Complete | Database " + source + "\\r\\n\\r\\n Backed Up As \\r\\n\\r\\n"
                            + beside + "\\r\\n\\r\\nThe older backup " + older + " was kept. | Ok Information";
        }
        QCOMPARE(p.shown(), expected);

        if (answer == Answer::Yes) {
            // The rebuilt file is whole, so its copy may replace the older backup.
            QCOMPARE(fixture::read(older).size(), 400 - lost);
            QCOMPARE(p.h.settings.stored(kSettings, QStringLiteral("BackDate")).toString(),
                     toShortDate(QDate::currentDate()));
            QVERIFY(!QFileInfo::exists(beside));
            // What follows holds for No and Cancel, where the older backup and the stored date
            // must be as they were.
            return;
        }
        QCOMPARE(fileBytes(older), olderBytes);
        QCOMPARE(QFileInfo::exists(beside), answer == Answer::No);
        // For the other kinds of damage the bytes of the copy are not compared, just its
        // existence.
        if (kind == QLatin1String("header only") || kind == QLatin1String("truncated"))
            QCOMPARE(fileBytes(beside), damagedBytes);  // unreadable as a database: copied byte for byte
        QCOMPARE(fileBytes(source), damagedBytes);
        // A damaged copy is no backup to count the schedule from.
        QCOMPARE(p.h.settings.stored(kSettings, QStringLiteral("BackDate")).toString(),
                 QStringLiteral("01/01/2020"));
        QCOMPARE(bound(p.h), p.h.dbPath());
    }

    void aBackupOntoAFullDiskSaysSo()
    {
        Program p;
        p.h.state.ErrorMessagesOn = true;
        const QString source = p.h.folder.filePath(QStringLiteral("Large.mdb"));
        fixture::writeNumbered(source, 3000);
        const QString copy = p.h.folder.filePath(QStringLiteral("Travik0315.mdb"));
        p.files({source, copy});
        {
            // The limit lasts for this block alone. The source is written before it, since 3000
            // records are meant to need more room than the 100000 bytes left to the copy.
            const FullDisk full(100000);
            p.h.ui().mnuBackup->trigger();
        }
        // Opening box, two dialogs and the error: checked before the fourth entry is read by its
        // index.
        QCOMPARE(p.shown().size(), 4);
        QCOMPARE(
            p.shown()[3],
            QStringLiteral(
                "Error  | Error #   3026 was generated by DBEngine\\rCould not back up the "
                "database; there is not enough space on the disk. (database or disk is full) | Ok NoIcon"));
        QVERIFY(!QFileInfo::exists(copy));
        // A copy that broke off must leave neither the finished name nor a partly written .part
        // file in the folder.
        QCOMPARE(badfile::entries(p.h.folder.path()).filter(QStringLiteral(".part")), QStringList());
    }

    void mainMenuCancelsReportTheCancelWhenMessagesAreOn_data()
    {
        QTest::addColumn<bool>("messagesOn");
        QTest::addColumn<bool>("backup");
        QTest::newRow("Back Up, messages on") << true << true;
        QTest::newRow("Back Up, messages off") << false << true;
        QTest::newRow("Change Default Database, messages on") << true << false;
    }

    void mainMenuCancelsReportTheCancelWhenMessagesAreOn()
    {
        QFETCH(bool, messagesOn);
        QFETCH(bool, backup);
        Program p;
        p.h.state.ErrorMessagesOn = messagesOn;
        QStringList expected;
        if (backup) {
            // The backup gets a source and is cancelled at the save dialog; the change of the
            // default is cancelled at its one dialog. Both then show their own cancel box.
            p.files({p.h.dbPath(), QString()});
            p.h.ui().mnuBackup->trigger();
            expected << "Backup Database | This will Backup your database files | OkCancel NoIcon"
                     << "open | Select the file to Backup"
                     << "save | Backup Database File - Save As"
                     << "Back-up Canceled | Backup canceled | Ok Information";
        } else {
            p.files({QString()});
            p.h.ui().mnuChangeDefaultData->trigger();
            expected << "Select Database | Please select Default Database | OkCancel NoIcon"
                     << "open | Select Database"
                     << "Kestrine | Action canceled | Ok Information";
        }
        // The report of error 32755 comes on top of the cancel box and depends on the switch. The
        // cancel box itself is shown either way.
        if (messagesOn)
            expected << "Error  | Error #   32755 was generated by CommonDialog\\rCancel was selected. | Ok "
                        "NoIcon";
        QCOMPARE(p.shown(), expected);
    }

    void mainMenuChangeDefaultTakesEffectAtTheNextStart()
    {
        Program p;
        p.files({p.other});
        p.h.ui().mnuChangeDefaultData->trigger();
        // Display Default already names the new file in the same run, although the old one is
        // still bound: the choice is stored at once and the loading waits for the next start.
        p.h.ui().mnuDisplayDefaultData->trigger();
        QCOMPARE(p.shown(),
                 QStringList({"Select Database | Please select Default Database | OkCancel NoIcon",
                              "open | Select Database",
                              "Kestrine | Your new default database is\\r\\n\\r\\n" + p.other
                                  + "\\r\\n\\r\\nThis will take effect the next time\\r\\nyou start Kestrine"
                                    " | Ok Information",
                              "Kestrine | Current Default Database is\\r\\n" + p.other + " | Ok Information"}));
        QCOMPARE(p.h.settings.stored(kSettings, QStringLiteral("DefaultDataFile")).toString(), p.other);
        QCOMPARE(bound(p.h), p.h.dbPath());
    }

    // An encrypted file asks for its password before it can be the default: a wrong one is named
    // and asked again, the right one leaves its key for the opens that follow; Cancel stores
    // nothing.
    void mainMenuChangeDefaultAsksForAnEncryptedFilesPassword()
    {
        // The first round cancels the password window, the second types a wrong password and then
        // the right one. Both build a new Program, so the second does not start from the settings
        // of the first.
        for (const bool give : {false, true}) {
            Program p;
            const QString password = QStringLiteral("the other file's phrase");
            sealed::setCostForTests(sealed::KeyCost {1, 64 * 1024});
            sealed::encryptInPlace(p.other, *sealed::FileKey::fresh(SecretBytes::fromText(password)));
            sealed::setCostForTests(std::nullopt);
            p.files({p.other});
            // The passwords still to be typed. An empty list makes the timer press Cancel, which
            // serves the first round and also ends the second one if the window should come up a
            // third time; the count of 2 would then fail instead of the test hanging.
            QStringList typed = give ? QStringList {QStringLiteral("wrong"), password} : QStringList {};
            int asked = 0;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] {
                // The window is modal and runs inside trigger(), so it is answered from a timer,
                // as in the repair of an encrypted file.
                auto* w = qobject_cast<frmFilePassword*>(QApplication::activeModalWidget());
                if (!w || !w->isVisible())
                    return;
                ++asked;
                if (typed.isEmpty()) {
                    w->cmdCancel->click();
                    return;
                }
                QTest::keyClicks(w->txtPassword, typed.takeFirst());
                w->cmdOK->click();
            });
            timer.start(10);
            p.h.ui().mnuChangeDefaultData->trigger();
            timer.stop();
            QCOMPARE(asked, give ? 2 : 1);
            const QStringList shown = p.shown();
            if (give) {
                // The wrong attempt must be reported once, and the message must name the file by
                // its path.
                QCOMPARE(
                    shown
                        .filter(QStringLiteral("Not a valid password: the database file '%1' was encrypted "
                                               "with another password.")
                                    .arg(p.other))
                        .size(),
                    1);
                QCOMPARE(p.h.settings.stored(kSettings, QStringLiteral("DefaultDataFile")).toString(), p.other);
                QVERIFY(sealed::rememberedKey(p.other));
                // Remembered keys are kept by path outside Program, so this one is removed by hand
                // before the test ends.
                sealed::forgetKey(p.other);
            } else {
                // After Cancel neither a setting nor a key may point to the file: the choice is
                // stored after the password has proved right, not before.
                QVERIFY(!p.h.settings.stored(kSettings, QStringLiteral("DefaultDataFile"))
                             .toString()
                             .contains(QStringLiteral("Other.mdb")));
                QVERIFY(!sealed::rememberedKey(p.other));
            }
        }
    }

    // The default opens only at the next start: a file that would not open then is refused now,
    // with the reason, and nothing is stored.
    void mainMenuChangeDefaultRefusesAFileThatIsNotADatabaseOfOurs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");  // BAD stands for the file's path
        QTest::newRow("a text file") << "short text"
                                     << "Unrecognized database format 'BAD': it is not a database file.";
        QTest::newRow("another program's database") << "no table Data"
                                                    << "The database 'BAD' has no table 'Data'.";
        QTest::newRow("a field missing")
            << "field missing"
            << "Item not found in this collection: table 'Data' of 'BAD' has no field 'Password'.";
        // An empty reason marks the row whose message ends in a finding that depends on the
        // damage; the test then compares the beginning and the end of the text and leaves out the
        // middle.
        QTest::newRow("a damaged database") << "damaged page"
                                            << "";
    }

    void mainMenuChangeDefaultRefusesAFileThatIsNotADatabaseOfOurs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Program p;
        p.h.state.ErrorMessagesOn = true;  // the refusal is the one box; no error report follows
        const QString bad = p.h.folder.filePath(QStringLiteral("Bad.mdb"));
        QTemporaryDir scratch;
        badfile::make(kind, bad, scratch.path());
        // Taken before the program looks at the file, to show below that checking a candidate does
        // not alter it.
        const QByteArray before = badfile::snapshot(bad);
        p.files({bad});
        p.h.ui().mnuChangeDefaultData->trigger();
        const QStringList shown = p.shown();
        // Selection box, dialog and refusal, and nothing more, though error messages are switched
        // on.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.mid(0, 2),
                 QStringList({"Select Database | Please select Default Database | OkCancel NoIcon",
                              "open | Select Database"}));
        const QString start = "Kestrine | This file cannot be your default database:\\r\\n\\r\\n" + bad
                              + "\\r\\n\\r\\n";
        const QString end = "\\r\\n\\r\\nYour default database is still\\r\\n\\r\\n" + p.h.dbPath()
                            + " | Ok Exclamation";
        if (reason.isEmpty()) {  // the damage's own finding follows the sentence
            QVERIFY2(shown[2].startsWith(start + "The database file '" + bad + "' is damaged. Repair Database"),
                     qPrintable(shown[2]));
            QVERIFY2(shown[2].endsWith(end), qPrintable(shown[2]));
        } else {
            // The placeholder is replaced in a copy of the reason, since replace() changes the
            // text it is called on.
            QCOMPARE(shown[2], start + QString(reason).replace(QStringLiteral("BAD"), bad) + end);
        }
        // The setting must be absent and not merely different, as nothing has stored a default
        // path in this fresh program.
        QVERIFY(!p.h.settings.stored(kSettings, QStringLiteral("DefaultDataFile")).isValid());
        QCOMPARE(p.h.state.DefaultDatabasePath, p.h.dbPath());
        QCOMPARE(badfile::snapshot(bad), before);
        QCOMPARE(bound(p.h), p.h.dbPath());
    }

    void requestMaintenanceFlipsItsMarkAndTheCloseStoresIt_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("stored");
        QTest::newRow("once") << 1 << "True";
        // Two clicks bring the mark back to its first state, but the close still writes "False"
        // and does not leave the setting out.
        QTest::newRow("twice") << 2 << "False";
    }

    void requestMaintenanceFlipsItsMarkAndTheCloseStoresIt()
    {
        QFETCH(int, clicks);
        QFETCH(QString, stored);
        Program p;
        QVERIFY(!p.h.ui().mnuRequestMaintaince->isChecked());
        // trigger() does what a click on the menu item does, including the flip of its check mark;
        // that it starts unchecked was verified above, so one click stores "True".
        for (int i = 0; i < clicks; ++i)
            p.h.ui().mnuRequestMaintaince->trigger();
        QVERIFY(p.shown().isEmpty());
        p.h.window->close();
        QCOMPARE(p.h.settings.stored(kSettings, QStringLiteral("RequestMaint")).toString(), stored);
    }

    void aBackupOverTheOpenDatabaseIsRefused()
    {
        Program p;
        p.h.state.ErrorMessagesOn = true;
        const QByteArray before = fileBytes(p.h.dbPath());
        // The source is the other file and the destination is the database in use. Both dialogs
        // accept this, so the refusal has to come from the backup itself.
        p.files({p.other, p.h.dbPath()});
        p.h.ui().mnuBackup->trigger();
        QCOMPARE(p.shown().size(), 4);
        // The beginning is enough here: it fixes the number, the source of the error and the
        // reason's first words.
        QVERIFY(p.shown().last().startsWith(
            QStringLiteral("Error  | Error #   3045 was generated by Kestrine\\rCould not use '")));
        QCOMPARE(fileBytes(p.h.dbPath()), before);
        // Unchanged bytes alone would not show that the open connection still works. Moving to the
        // last record makes the bound recordset read again.
        p.h.ui().Data1->recordset()->MoveLast();
        QCOMPARE(p.h.ui().txtWebName->text(), QStringLiteral("Kite Store"));
    }

    void maintCancelReportsAMissingDefaultWhenMessagesAreOn()
    {
        Program p;
        p.h.state.ErrorMessagesOn = true;
        // The path is changed after start-up, so a good file is bound while the default that
        // MaintCancel wants to load does not exist.
        p.h.state.DefaultDatabasePath = p.h.folder.filePath(QStringLiteral("Gone.mdb"));
        p.maintenance().MaintCancel();
        QCOMPARE(p.shown().size(), 1);
        QVERIFY(p.shown()[0].startsWith(QStringLiteral("Error  | Error #   3024 was generated by ")));
        QCOMPARE(bound(p.h), p.h.dbPath());
        // SQLite creates a missing file when it is opened in its usual way; the attempt to load
        // the default must not leave an empty database under that name.
        QVERIFY(!QFileInfo::exists(p.h.state.DefaultDatabasePath));
    }

    void longWorkShowsTheHourglassAndKeepsProcessingEvents()
    {
        Program p;
        // Replaces the one-record file with 2000 records, so that the compaction has some work to
        // do.
        fixture::writeNumbered(p.other, 2000);
        const QString compacted = p.h.folder.filePath(QStringLiteral("CTravik.mdb"));
        p.files({p.other, compacted});
        p.answers({Answer::Yes, Answer::Ok, Answer::Ok, Answer::Cancel});
        bool ranDuringWork = false;
        Qt::CursorShape shape = Qt::ArrowCursor;
        // A timer of 0 fires as soon as events are processed. That it runs at all shows that the
        // work lets events through, and the cursor it sees is the one shown at that moment. Had it
        // fired outside the work, the shape would be the arrow and the check would fail.
        QTimer::singleShot(0, [&] {
            ranDuringWork = true;
            shape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        });
        p.maintenance().CompactDatabase();
        QVERIFY(ranDuringWork);
        QCOMPARE(shape, Qt::WaitCursor);
        // The hourglass has to be taken off again on the way out, or it would stay over the whole
        // application.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(QFileInfo::exists(compacted));
    }

    // Start-up with maintenance asked for: the window comes before the main window, and what
    // it loads stays bound.
    void requestedMaintenanceComesFirstAtStartUp_data()
    {
        // A control's object name, or "close" for the window's close box. The test decides from it
        // whether to close the window, click a button or trigger a menu item.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("otherBound");
        QTest::newRow("Different Database") << "cmd1" << true;
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("Change Default cancelled") << "mnuChangeDefault" << false;
    }

    void requestedMaintenanceComesFirstAtStartUp()
    {
        QFETCH(QString, action);
        QFETCH(bool, otherBound);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        const QString other = h.folder.filePath(QStringLiteral("Other.mdb"));
        fixture::write(other, {fixture::clear("Zed", "Zoo Tickets", "zed", "pw")});
        h.settings.store(kSettings, QStringLiteral("FirstStartDone"), QStringLiteral("True"));
        h.settings.store(kSettings, QStringLiteral("RequestMaint"), QStringLiteral("True"));
        // Used by the Different Database row. The other two rows end before a file dialog opens
        // and leave it in the queue.
        h.prompts.answerNextFile(other);
        if (action == QLatin1String("mnuChangeDefault"))
            h.prompts.answerNext(Answer::Cancel);
        // Becomes true when the maintenance window comes up and no main window is visible at that
        // moment. If the maintenance window does not come at all it stays false, so one check
        // covers both failures.
        bool mainHiddenMeanwhile = false;
        // Registered before h.start(), because start-up itself shows the window and waits for it
        // to go.
        whenModal<frmDialogA>([&](frmDialogA& w) {
            mainHiddenMeanwhile = true;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->inherits("kestrine::frmMainLogin") && top->isVisible())
                    mainHiddenMeanwhile = false;
            if (action == QLatin1String("close"))
                w.close();
            else if (action == QLatin1String("cmd1"))
                w.findChild<QPushButton*>(QStringLiteral("cmd1"))->click();
            else
                w.findChild<QAction*>(action)->trigger();
        });
        ProgramWithoutSplash seams;
        h.customSeams = &seams;
        h.start();
        QVERIFY(mainHiddenMeanwhile);
        QVERIFY(h.window && h.window->isVisible());
        // The file loaded from the maintenance window must survive the rest of start-up: binding
        // the default afterwards as usual would undo the user's choice.
        QCOMPARE(bound(h), otherBound ? other : h.dbPath());
        QCOMPARE(h.ui().txtWebName->text(),
                 otherBound ? QStringLiteral("Zoo Tickets") : QStringLiteral("Amazon"));
        // Carrying out the request does not use it up. The mark is still set, and the close stores
        // "True" again, so the next start asks for maintenance as well until the user clears it.
        QVERIFY(h.ui().mnuRequestMaintaince->isChecked());
        if (action == QLatin1String("mnuChangeDefault"))
            QCOMPARE(transcript(h.prompts),
                     QStringList({"Select Database | Please select the Database | OkCancel NoIcon",
                                  "No Database Selected | No Database will be loaded. | Ok Critical"}));
        h.window->close();
        QCOMPARE(h.settings.stored(kSettings, QStringLiteral("RequestMaint")).toString(),
                 QStringLiteral("True"));
    }
};

QTEST_MAIN(TestMaintenanceProcedures)
#include "tst_maintenanceprocedures.moc"
