// The database file and the dynaset over table Data: opening, the position rules, editing
// with what lands in the file, finds, failed writes and a killed process.
#include "support/DbTestUtil.h"
#include "support/FileBytes.h"
#include "support/ErrorCapture.h"
#include "support/BadFiles.h"

#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/FindCriteria.h"
#include "platform/db/Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrine;
using dbtest::Raw;

namespace {

// Counts from 0 while rowids count from 1: r0 is the row with rowid 1.
QString site(int i)
{
    return QStringLiteral("r%1").arg(i);
}

// Runs one recordset step named by a letter: First, Previous, Next, Last, Delete.
void step(Recordset& rs, QChar op)
{
    // toLatin1 gives 0 for a character outside Latin-1, so that too ends in the default case,
    // where qFatal aborts the run and a mistyped table entry cannot pass unnoticed.
    switch (op.toLatin1()) {
    case 'F': rs.MoveFirst(); break;
    case 'P': rs.MovePrevious(); break;
    case 'N': rs.MoveNext(); break;
    case 'L': rs.MoveLast(); break;
    case 'D': rs.Delete(); break;
    default: qFatal("unknown step");
    }
}

void steps(Recordset& rs, const QString& sequence)
{
    // An empty sequence gives no parts and so no steps; the recordset stays as opened.
    for (const QString& op : sequence.split(u' ', Qt::SkipEmptyParts))
        step(rs, op.at(0));
}

// "BOF", "EOF", "BOF+EOF", "none" (no current record, neither end) or the current row's
// value in `field`.
QString positionOf(const Recordset& rs, const QString& field = QStringLiteral("WebSiteName"))
{
    // The order of the tests matters: an empty set is at both ends at once, so that pair has to be
    // asked for before either end alone.
    if (rs.hasCurrentRecord())
        return rs.field(field).toString();
    if (rs.BOF() && rs.EOF_())
        return QStringLiteral("BOF+EOF");
    if (rs.BOF())
        return QStringLiteral("BOF");
    if (rs.EOF_())
        return QStringLiteral("EOF");
    // Reached after a delete, when the position lies between two rows and at neither end.
    return QStringLiteral("none");
}

// Helpers run in a child copy of this test program.
int childUpdate(const char* path)
{
    // Runs until killed. It makes one add and one edit, reports them, and then keeps the database
    // open.
    auto db = Database::open(QString::fromLocal8Bit(path));
    auto rs = db.openRecordset();
    // Update after AddNew leaves the first row current, so the Edit that follows changes r0 and
    // not the row just added.
    rs->AddNew();
    rs->setField("WebSiteName", "crash-added");
    rs->Update();
    rs->Edit();
    rs->setField("WebSiteName", "crash-edited");
    rs->Update();
    // The parent waits for this word. Output to a pipe is buffered and this process never exits
    // normally, so without the flush the word would not arrive.
    fputs("saved\n", stdout);
    fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

int openAsNobody(const char* path)
{
    // The group is given up first, since a process that has dropped its root user id may no longer
    // change its group. Run by any other user, the function keeps the identity it has.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        return 2;
    // errorNumber gives 0 when nothing was thrown, so an open that works prints 0.
    const int number = errorNumber([&] { (void)Database::open(QString::fromLocal8Bit(path)); });
    printf("%d\n", number);
    // The exit code says only that the attempt was made; its outcome is the printed number. Exit
    // code 2 above means the privileges could not be dropped.
    return 0;
}

}  // namespace

// The tests act through Database and Recordset and check through Raw or the file's bytes, so that
// what the engine reports and what the file holds are judged apart.
class TestRecordset : public QObject {
    Q_OBJECT

private:
    // Holds every file of one test; init replaces it, and the old folder is deleted with its
    // contents.
    std::unique_ptr<QTemporaryDir> dir_;
    QString file(const QString& name) const { return dir_->filePath(name); }
    // makeDb(3) gives r0, r1 and r2 at rowids 1 to 3, with the name in WebSiteName; makeDb(0)
    // gives the table without rows. The second argument allows several files in one test.
    QString makeDb(int rows, const QString& name = QStringLiteral("data.mdb"))
    {
        QList<dbtest::Row> r;
        for (int i = 0; i < rows; ++i)
            r << dbtest::row(site(i));
        dbtest::createTable(file(name), r);
        return file(name);
    }

private slots:
    // Runs before each data row as well, so the directory listings below start from an empty
    // folder.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void badFilesFailAndStayAsTheyWere_data();
    void badFilesFailAndStayAsTheyWere();
    void damageIsReportedAsDamage();
    void unreadableFileFails();
    void extraFieldsAreAllowed();
    void createEmptyMakesTableData();
    void journalLeavesOneFile();
    void savesReachTheDiskBeforeTheyReturn();

    void positionRules_data();
    void positionRules();
    void rowidOrderIsRecordOrder();

    void addNewAppendsRow();
    void editWritesChangedFields();
    void cancelUpdateWritesNothing_data();
    void cancelUpdateWritesNothing();
    void deleteRemovesRow();
    void nothingToWrite_data();
    void nothingToWrite();
    void unknownFieldNames();
    void textRoundTripsAsUtf8();
    void rowDeletedByAnotherProgram();

    void finds_data();
    void finds();
    void findsByData_data();
    void findsByData();
    void criteriaAsDataRefused();
    void findsReadTheFileNow();
    void hostileCriteriaChangeNothing_data();
    void hostileCriteriaChangeNothing();

    void failedWriteKeepsPending_data();
    void failedWriteKeepsPending();
    void killedAfterUpdateKeepsRow();
};

// ---- opening --------------------------------------------------------------------------

void TestRecordset::badFilesFailAndStayAsTheyWere_data()
{
    // The rows come from the shared list in badfile, so a kind added there is tested here without
    // another edit.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    for (const badfile::Kind& k : badfile::kinds())
        QTest::newRow(k.name) << QString::fromLatin1(k.name) << k.error;
}

void TestRecordset::badFilesFailAndStayAsTheyWere()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    // A folder apart from dir_, so whatever make leaves in it stays out of the listing compared at
    // the end.
    QTemporaryDir scratch;
    const QString path = file("bad.mdb");
    badfile::make(kind, path, scratch.path());
    const QByteArray before = badfile::snapshot(path);
    const QStringList entriesBefore = badfile::entries(dir_->path());

    // The same error is expected for both kinds of access: a file that cannot be used does not
    // become acceptable by asking only to read it.
    for (const auto access : {Database::Access::ReadWrite, Database::Access::ReadOnly}) {
        // Opening a FIFO that has no writer can block for good. The watchdog is started ahead of
        // the open so that such a case ends as a failure and not as a hung run.
        badfile::FifoWatchdog watchdog(path);
        try {
            (void)Database::open(path, access);
            QFAIL("a bad file opened");
        } catch (const AppError& e) {
            QCOMPARE(e.number, error);
            QCOMPARE(e.source, QStringLiteral("Database"));
            // The message has to give the user something to go by: the path of the file, or the
            // name of the table.
            QVERIFY2(e.description.contains(path) || e.description.contains("Data"), qPrintable(e.description));
        }
        watchdog.stop();
        QVERIFY2(!watchdog.fired, "the open waited on the FIFO");
        // The data control opens the same way.
        QCOMPARE(errorNumber([&] { (void)Database::openWithRecordset(path); }), error);
    }
    // Taken once after all the attempts, so it covers reading and writing opens and the one with a
    // recordset together.
    QCOMPARE(badfile::snapshot(path), before);
    // No journal or other file appeared beside it.
    QCOMPARE(badfile::entries(dir_->path()), entriesBefore);
}

void TestRecordset::damageIsReportedAsDamage()
{
    const QString path = file("damaged.mdb");
    badfile::make(QStringLiteral("damaged page"), path, dir_->path());
    try {
        (void)Database::open(path);
        QFAIL("a damaged file opened");
    } catch (const AppError& e) {
        QCOMPARE(e.number, dberr::Corrupt);
        // Only the beginning is compared. After the opening bracket comes a detail that depends on
        // the damage.
        const QString expected = QStringLiteral(
                                     "The database file '%1' is damaged. Repair Database, on the "
                                     "maintenance window, can rebuild it from the records that can "
                                     "still be read. (")
                                     .arg(path);
        QVERIFY2(e.description.startsWith(expected), qPrintable(e.description));
    }
    // A rebuild opens it unchecked, read-only, and reads what it can.
    Database raw = Database::open(path, Database::Access::ReadOnly, Database::Integrity::Unchecked);
    // A handle is all that is asked for here: an unchecked open has not looked at the pages, so it
    // promises nothing about reading them.
    QVERIFY(raw.handle());
}

void TestRecordset::unreadableFileFails()
{
    // Root reads anything, so as root the open is tried by a child that gives up root first.
    const QString readable = makeDb(1, "readable.mdb");
    // Two files in the same folder: one anybody may read, as a control, and one nobody may.
    const QString locked = makeDb(1, "locked.mdb");
    // QTemporaryDir makes its folder for the owner alone. Without read and execute rights for
    // others the child could reach neither file, and the test would measure the folder instead of
    // the file.
    QVERIFY(QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                                                    | QFile::ExeGroup));
    QFile::setPermissions(readable, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
    // Mode 0 takes away the owner's rights too, so the direct open further down fails for an
    // ordinary user.
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
    const QByteArray before = fileBytes(locked);

    // Starts this same program with the switch that main hands to openAsNobody, and returns the
    // error number it prints. A non-zero exit code gives a text that equals no number.
    auto openInChild = [](const QString& path) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {"--open-as-nobody", path});
        p.waitForFinished(30000);
        return p.exitCode() == 0 ? QString::fromLatin1(p.readAllStandardOutput()).trimmed()
                                 : QString("child failed");
    };
    // The control file goes first: if the child cannot open even that one, a failure on the locked
    // file would prove nothing, so the test is skipped.
    if (geteuid() == 0) {
        if (openInChild(readable) != "0")
            QSKIP("the temporary folder is not reachable by an unprivileged user");
        QCOMPARE(openInChild(locked), QString::number(dberr::CannotOpen));
    } else {
        QCOMPARE(errorNumber([&] { (void)Database::open(locked); }), dberr::CannotOpen);
    }
    QCOMPARE(fileBytes(locked), before);
}

void TestRecordset::extraFieldsAreAllowed()
{
    const QString path = file("extra.mdb");
    // The seven fields stand in another order and another letter case, between an ID column and an
    // Extra one, so the engine must find them by name regardless of case and not by position.
    Raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
        .mustExec("CREATE TABLE Data (ID INTEGER PRIMARY KEY, comments TEXT, typesite TEXT, webSITEadd TEXT, "
                  "password TEXT, loginname TEXT, websitename TEXT, username TEXT, Extra TEXT DEFAULT 'x');"
                  "INSERT INTO Data (websitename) VALUES ('one')");
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    QCOMPARE(rs->field("WebSiteName").toString(), QStringLiteral("one"));
    // The new row ends with Extra = 'x'. SQLite applies a default only to a column the INSERT
    // leaves out, so this shows that the engine names just its own fields.
    rs->AddNew();
    rs->setField("WebSiteName", "two");
    rs->Update();
    QCOMPARE(Raw(path).rows("SELECT websitename, Extra FROM Data ORDER BY rowid"),
             (QList<QStringList> {{"one", "x"}, {"two", "x"}}));
}

void TestRecordset::createEmptyMakesTableData()
{
    const QString path = file("new.mdb");
    Database::createEmpty(path);
    // The order is part of the check: the row indexes used in these tests, such as 3 for Password
    // and 6 for Comments, follow it.
    QCOMPARE(Raw(path).rows("SELECT name, type FROM pragma_table_info('Data')"),
             (QList<QStringList> {{"UserName", "TEXT"},
                                  {"WebSiteName", "TEXT"},
                                  {"LoginName", "TEXT"},
                                  {"Password", "TEXT"},
                                  {"WebSiteAdd", "TEXT"},
                                  {"TypeSite", "TEXT"},
                                  {"Comments", "TEXT"}}));
    // Creating the file leaves no journal behind.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList {"new.mdb"});
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    QCOMPARE(rs->RecordCount(), 0);
    QVERIFY(rs->BOF() && rs->EOF_());

    // An existing file is never replaced.
    const QString other = makeDb(2, "other.mdb");
    const QByteArray before = fileBytes(other);
    // Refused with its own error, and the bytes below show that the refusal came before anything
    // was written.
    QCOMPARE(errorNumber([&] { Database::createEmpty(other); }), dberr::DatabaseExists);
    QCOMPARE(fileBytes(other), before);
}

void TestRecordset::journalLeavesOneFile()
{
    // Even a file someone left in WAL mode ends as one self-contained file after our writes.
    const QString path = makeDb(2);
    // WAL mode is recorded in the file itself, so it outlasts this connection and is what the
    // engine meets at its open.
    Raw(path).mustExec("PRAGMA journal_mode=WAL");
    {
        auto db = Database::open(path);
        auto rs = db.openRecordset();
        rs->Edit();
        rs->setField("Comments", "kept");
        rs->Update();
        // Checked while the database is still open, when WAL mode would show its -wal and -shm
        // files beside it.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList {"data.mdb"});
    }
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList {"data.mdb"});
    // A plain copy of the file alone carries the write.
    QVERIFY(QFile::copy(path, file("copy.mdb")));
    QCOMPARE(dbtest::column(file("copy.mdb"), "Comments").first(), QStringLiteral("kept"));
    // A new connection reads the mode from the file, so the change away from WAL was stored and
    // not just made for the engine's own connection.
    QCOMPARE(Raw(path).value("PRAGMA journal_mode"), QStringLiteral("delete"));
}

void TestRecordset::savesReachTheDiskBeforeTheyReturn()
{
    // A file a sync engine carries off right after a save must hold it: the engine's connection
    // syncs the journal, the file and the folder (EXTRA) before a commit returns.
    const QString path = makeDb(2);
    auto db = Database::open(path);
    sqlite3_stmt* s = nullptr;
    // Asked through the engine's own handle, because synchronous belongs to a connection and Raw
    // would report its own setting.
    QCOMPARE(sqlite3_prepare_v2(db.handle(), "PRAGMA synchronous", -1, &s, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(s), SQLITE_ROW);
    // 3 is SQLite's number for EXTRA; FULL, which leaves out the sync of the folder after the
    // journal is deleted, is 2.
    QCOMPARE(sqlite3_column_int(s, 0), 3);
    // A statement left open would keep its read transaction and could get in the way of the writes
    // that follow.
    sqlite3_finalize(s);
    auto rs = db.openRecordset();
    rs->Edit();
    rs->setField("Comments", "durable");
    rs->Update();
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList {"data.mdb"});
    QCOMPARE(dbtest::column(path, "Comments").first(), QStringLiteral("durable"));
}

// ---- position -------------------------------------------------------------------------

void TestRecordset::positionRules_data()
{
    // moves is a row of letters for step, carried out from the first record, where a recordset
    // opens.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<int>("error");  // raised by the last move, or 0
    QTest::addColumn<QString>("position");

    const int none = 0;
    const int nc = dberr::NoCurrentRecord;
    auto add = [](const char* name, int rows, const char* moves, int error, const char* position) {
        QTest::newRow(name) << rows << QString(moves) << error << QString(position);
    };
    // An empty set is at both ends from the start, each move raises, and the position stays as it
    // was.
    add("empty: opened", 0, "", none, "BOF+EOF");
    add("empty: first", 0, "F", nc, "BOF+EOF");
    add("empty: last", 0, "L", nc, "BOF+EOF");
    add("empty: next", 0, "N", nc, "BOF+EOF");
    add("empty: previous", 0, "P", nc, "BOF+EOF");

    add("one: opened on it", 1, "", none, "r0");
    // Going one step past an end is allowed and gives EOF or BOF; only a further step in the same
    // direction raises, and it leaves the position there.
    add("one: next passes the end", 1, "N", none, "EOF");
    add("one: next at EOF", 1, "N N", nc, "EOF");
    add("one: previous passes the start", 1, "P", none, "BOF");
    add("one: previous at BOF", 1, "P P", nc, "BOF");
    add("one: back from EOF", 1, "N P", none, "r0");
    add("one: back from BOF", 1, "P N", none, "r0");
    add("one: first from EOF", 1, "N F", none, "r0");
    add("one: last from BOF", 1, "P L", none, "r0");

    add("three: opened on first", 3, "", none, "r0");
    add("three: next", 3, "N", none, "r1");
    add("three: next next", 3, "N N", none, "r2");
    add("three: next past last", 3, "N N N", none, "EOF");
    // L stands on r2, the first N reaches EOF and the second raises.
    add("three: next at EOF", 3, "L N N", nc, "EOF");
    add("three: previous from EOF", 3, "L N P", none, "r2");
    add("three: previous from first", 3, "P", none, "BOF");
    add("three: next from BOF", 3, "P N", none, "r0");
    // From r2 the moves reach r1, r0 and BOF; the fourth P raises.
    add("three: previous at BOF", 3, "L P P P P", nc, "BOF");
    add("three: last", 3, "F L", none, "r2");
    add("three: first from EOF", 3, "N N N F", none, "r0");
    add("three: last from BOF", 3, "P L", none, "r2");

    // After a delete the position is a gap, neither a row nor an end. Next and previous leave it
    // towards the neighbours: with r1 deleted they reach r2 and r0.
    add("delete: no current record", 3, "N D", none, "none");
    add("delete: next goes to the following row", 3, "N D N", none, "r2");
    add("delete: previous goes to the row before", 3, "N D P", none, "r0");
    add("delete last: next is EOF", 3, "L D N", none, "EOF");
    add("delete first: previous is BOF", 3, "D P", none, "BOF");
    add("delete last: previous", 3, "L D P", none, "r1");
    // In the gap there is nothing to delete, so the second D raises and the gap remains.
    add("delete twice", 3, "N D D", nc, "none");
    add("delete at BOF", 3, "P D", nc, "BOF");
    // With no row left there is no gap either: the set is empty and behaves like one opened empty.
    add("delete the only row", 1, "D", none, "BOF+EOF");
    add("delete the only row, then next", 1, "D N", nc, "BOF+EOF");
    add("delete the only row, then first", 1, "D F", nc, "BOF+EOF");
}

void TestRecordset::positionRules()
{
    QFETCH(int, rows);
    QFETCH(QString, moves);
    QFETCH(int, error);
    QFETCH(QString, position);

    const QString path = makeDb(rows);
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    const QStringList ops = moves.split(u' ', Qt::SkipEmptyParts);
    int deleted = 0;
    for (int i = 0; i < ops.size(); ++i) {
        // Each move is run by itself so that its error can be tied to its place in the sequence.
        const int raised = errorNumber([&] { step(*rs, ops[i].at(0)); });
        // A delete that raised removed nothing and must not lower the expected count.
        if (raised == 0 && ops[i] == "D")
            ++deleted;
        // Only the last move may raise; an error in an earlier one fails the test at once and is
        // not mistaken for the expected one.
        QCOMPARE(raised, i == ops.size() - 1 ? error : 0);
    }
    QCOMPARE(positionOf(*rs), position);
    // The recordset's count and the rows in the file have to agree, which catches a delete that
    // reached only one of them.
    QCOMPARE(rs->RecordCount(), rows - deleted);
    QCOMPARE(dbtest::readTable(path).size(), rows - deleted);
    // Every position without a record, be it an end or a gap, has the same rules: position -1, and
    // neither reading nor editing allowed.
    if (!rs->hasCurrentRecord()) {
        QCOMPARE(rs->AbsolutePosition(), -1);
        QCOMPARE(errorNumber([&] { (void)rs->field("WebSiteName"); }), dberr::NoCurrentRecord);
        QCOMPARE(errorNumber([&] { rs->Edit(); }), dberr::NoCurrentRecord);
    }
}

void TestRecordset::rowidOrderIsRecordOrder()
{
    const QString path = file("order.mdb");
    dbtest::createTable(path, {});
    // Inserted in the order 5, 2, 9, so insertion order and rowid order differ and only the latter
    // gives two, five, nine.
    Raw(path).mustExec("INSERT INTO Data (rowid, WebSiteName) VALUES (5, 'five'), (2, 'two'), (9, 'nine')");
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    rs->AddNew();
    rs->setField("WebSiteName", "added");
    rs->Update();
    QStringList seen;
    QList<qint64> ids;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        seen << rs->field("WebSiteName").toString();
        ids << rs->rowId();
    }
    QCOMPARE(seen, (QStringList {"two", "five", "nine", "added"}));
    // The added row gets one more than the largest rowid, 10, and so comes last; the gaps at 3 and
    // 4 are not filled.
    QCOMPARE(ids, (QList<qint64> {2, 5, 9, 10}));
}

// ---- editing --------------------------------------------------------------------------

void TestRecordset::addNewAppendsRow()
{
    const QString path = makeDb(2);
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    // Away from the first row, so that staying on the current row can be told from going back to
    // the start.
    rs->MoveNext();
    rs->AddNew();
    QCOMPARE(rs->EditMode(), Recordset::Mode::Add);
    QCOMPARE(rs->AbsolutePosition(), 1);  // the current row stays
    QCOMPARE(rs->field("WebSiteName"), QVariant());  // but the fields are the new row's
    rs->setField("UserName", "zoe");
    rs->setField("WebSiteName", "new site");
    rs->setField("Password", "");  // empty text is Null
    rs->Update();

    QCOMPARE(rs->EditMode(), Recordset::Mode::None);
    QCOMPARE(rs->RecordCount(), 3);
    // After Update the fields are those of the current row again, r1, and not of the row just
    // added.
    QCOMPARE(rs->field("WebSiteName").toString(), QStringLiteral("r1"));
    const QList<dbtest::Row> table = dbtest::readTable(path);
    QCOMPARE(table.size(), 3);
    // Fields never set read as null strings, and so does Password, which was given an empty text.
    QCOMPARE(table[2],
             (dbtest::Row {"zoe", "new site", QString(), QString(), QString(), QString(), QString()}));
    // Asks for the storage type, since an empty text and a Null could look alike once read into
    // strings: one field was set to an empty text, the other never set, and both must be Null.
    QCOMPARE(Raw(path).value("SELECT typeof(Password) || typeof(Comments) FROM Data WHERE rowid = 3"),
             QStringLiteral("nullnull"));
    rs->MoveLast();
    QCOMPARE(rs->field("UserName").toString(), QStringLiteral("zoe"));
    QCOMPARE(rs->rowId(), 3);
}

void TestRecordset::editWritesChangedFields()
{
    const QString path = makeDb(3);
    const QList<dbtest::Row> before = dbtest::readTable(path);
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    // The middle row is edited, so a change that strayed to a neighbour would show in the full
    // compare at the end.
    rs->MoveNext();
    rs->Edit();
    QCOMPARE(rs->EditMode(), Recordset::Mode::InProgress);
    rs->setField("Password", "p2");
    rs->setField("WebSiteAdd", "");
    // During an edit the fields read back what is pending, before anything is in the file.
    QCOMPARE(rs->field("Password").toString(), QStringLiteral("p2"));
    rs->Update();
    QCOMPARE(rs->EditMode(), Recordset::Mode::None);
    QCOMPARE(rs->field("Password").toString(), QStringLiteral("p2"));

    // The expected table is the old one with two cells replaced, Password (3) and WebSiteAdd (4)
    // of the second row, so the compare also proves that every other cell was left alone.
    QList<dbtest::Row> expected = before;
    expected[1][3] = "p2";
    expected[1][4] = QString();
    QCOMPARE(dbtest::readTable(path), expected);
}

void TestRecordset::cancelUpdateWritesNothing_data()
{
    QTest::addColumn<bool>("adding");
    QTest::newRow("edit") << false;
    QTest::newRow("add new") << true;
}

void TestRecordset::cancelUpdateWritesNothing()
{
    QFETCH(bool, adding);
    const QString path = makeDb(2);
    auto db = Database::open(path);
    // Taken once the open has set up the file's history tables.
    const QByteArray before = fileBytes(path);
    auto rs = db.openRecordset();
    // Both ways of starting a pending row have to be undone by the same CancelUpdate.
    adding ? rs->AddNew() : rs->Edit();
    rs->setField("WebSiteName", "changed");
    rs->CancelUpdate();
    QCOMPARE(rs->EditMode(), Recordset::Mode::None);
    // Reads r0 in both cases: the edit's text is dropped, and after an add the fields return to
    // the current row.
    QCOMPARE(rs->field("WebSiteName").toString(), QStringLiteral("r0"));
    QCOMPARE(rs->RecordCount(), 2);
    QCOMPARE(fileBytes(path), before);
}

void TestRecordset::deleteRemovesRow()
{
    const QString path = makeDb(3);
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    rs->MoveNext();
    rs->Delete();
    QCOMPARE(rs->RecordCount(), 2);
    // Read through another connection, so the delete has been committed and is not merely dropped
    // from the recordset's list.
    QCOMPARE(dbtest::column(path, "WebSiteName"), (QStringList {"r0", "r2"}));
    // The file is free again at once: another program can write.
    QCOMPARE(Raw(path).exec("BEGIN EXCLUSIVE; COMMIT"), SQLITE_OK);
}

void TestRecordset::nothingToWrite_data()
{
    // The words are carried out in turn by the loop in the test. Each sequence ends with nothing
    // pending, though by another road: none begun, saved, cancelled, or dropped by a move.
    QTest::addColumn<QString>("before");
    QTest::newRow("fresh") << "";
    QTest::newRow("after an update") << "edit update";
    QTest::newRow("after a cancel") << "add cancel";
    QTest::newRow("after a move dropped the edit") << "edit move";
}

void TestRecordset::nothingToWrite()
{
    QFETCH(QString, before);
    const QString path = makeDb(2);
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    for (const QString& op : before.split(u' ', Qt::SkipEmptyParts)) {
        if (op == "edit")
            rs->Edit();
        if (op == "add")
            rs->AddNew();
        if (op == "update")
            rs->Update();
        if (op == "cancel")
            rs->CancelUpdate();
        if (op == "move")
            rs->MoveNext();
    }
    // Taken after the sequence, because "edit update" writes to the file and only the refused
    // calls are to be compared.
    const QByteArray bytes = fileBytes(path);
    try {
        rs->Update();
        QFAIL("Update without a pending row succeeded");
    } catch (const AppError& e) {
        // Callers use this test to tell the harmless case from a real failure, so it has to
        // recognise exactly this error.
        QVERIFY(dberr::isNothingToWrite(e));
        QCOMPARE(e.description, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    }
    QCOMPARE(errorNumber([&] { rs->CancelUpdate(); }), dberr::NothingToWrite);
    // setField too needs a row begun by AddNew or Edit; without one it would have nowhere to put
    // the value.
    QCOMPARE(errorNumber([&] { rs->setField("WebSiteName", "x"); }), dberr::NothingToWrite);
    QCOMPARE(fileBytes(path), bytes);
}

void TestRecordset::unknownFieldNames()
{
    const QString path = makeDb(1);
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    QCOMPARE(rs->field("websitename").toString(), QStringLiteral("r0"));  // any letter case
    // rowid is a column SQLite would accept, so a name passed straight into SQL would work; it has
    // to be refused as it is not one of the seven fields.
    for (const char* name : {"Nope", "rowid", ""}) {
        QCOMPARE(errorNumber([&] { (void)rs->field(name); }), dberr::FieldNotFound);
        // Without the Edit, setField would raise NothingToWrite and the name would never be put to
        // the test.
        rs->Edit();
        QCOMPARE(errorNumber([&] { rs->setField(name, "x"); }), dberr::FieldNotFound);
        rs->CancelUpdate();
    }
}

void TestRecordset::textRoundTripsAsUtf8()
{
    const QString path = makeDb(1);
    // Covers two-, three- and four-byte UTF-8, the last needing a surrogate pair in a QString,
    // along with an apostrophe and a control character.
    const QString text = QString::fromUtf8("Zoë's Café — 日本 🐦 ÿ\x01");
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    rs->Edit();
    rs->setField("Comments", text);
    rs->Update();
    QCOMPARE(dbtest::column(path, "Comments").first(), text);
    // The move makes the recordset leave the edited row and come to it anew, so the second compare
    // is not of the text still pending.
    rs->MoveFirst();
    QCOMPARE(rs->field("Comments").toString(), text);
}

void TestRecordset::rowDeletedByAnotherProgram()
{
    const QString path = makeDb(3);
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    rs->MoveLast();
    rs->Edit();
    rs->setField("Comments", "mine");
    Raw other(path);
    // Removes the row being edited and the one before it, while the recordset still lists the keys
    // of all three.
    other.mustExec("DELETE FROM Data WHERE WebSiteName IN ('r1', 'r2')");

    QCOMPARE(errorNumber([&] { rs->Update(); }), dberr::RecordDeleted);
    // The edit stays pending after the failure, so what was typed is not lost.
    QCOMPARE(rs->EditMode(), Recordset::Mode::InProgress);
    // Moves go by the list of keys, so stepping onto the deleted r1 raises nothing; the error
    // comes when its fields are wanted.
    rs->MovePrevious();
    QCOMPARE(errorNumber([&] { (void)rs->field("WebSiteName"); }), dberr::RecordDeleted);
    QCOMPARE(errorNumber([&] { rs->Edit(); }), dberr::RecordDeleted);
    QCOMPARE(errorNumber([&] { rs->Delete(); }), dberr::RecordDeleted);
    // The deleted rows do not spoil the recordset: a row that still exists can be reached and read
    // as before.
    rs->MoveFirst();
    QCOMPARE(rs->field("WebSiteName").toString(), QStringLiteral("r0"));
    QCOMPARE(dbtest::column(path, "WebSiteName"), QStringList {"r0"});
}

// ---- finds ----------------------------------------------------------------------------

namespace {
// TypeSite names each row; WebSiteName and UserName are what the finds look at.
QString makeFindDb(const QString& path)
{
    // Index i is the row named ti. The names mix letter cases, and t3 is Null, t2 has an
    // apostrophe, t5 a digit and t7 a literal star, one for each special case in finds_data.
    const QStringList sites {"Amazon", "amazon.de", "O'Hare Airport", QString(),
                             "eBay",   "Bank #1",   "AMAZON Prime",   "a*b literal"};
    QList<dbtest::Row> rows;
    for (int i = 0; i < sites.size(); ++i)
        rows << dbtest::Row {i == 4 ? "Bob" : "ann",       sites[i], "l", "p", "a",
                             QStringLiteral("t%1").arg(i), "c"};
    dbtest::createTable(path, rows);
    return path;
}
}  // namespace

void TestRecordset::finds_data()
{
    // setup places the recordset before the find, with the letters that steps understands.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("expected");  // TypeSite of the row found, or nomatch:<position>

    // Matches t0, t1 and t6, since Like disregards letter case; most cases below are walks among
    // these three.
    const QString am = "[WebSiteName] Like 'am*'";
    auto add = [](const char* name, const char* setup, const char* op, const QString& c, const char* e) {
        QTest::newRow(name) << QString(setup) << QString(op) << c << QString(e);
    };
    // The two moves first stand on t2: FindFirst searches from the beginning wherever the current
    // row is.
    add("first", "N N", "first", am, "t0");
    add("next from the first row", "", "next", am, "t1");
    // From t1 the search passes t2, the Null t3, t4 and t5 before it stops at t6.
    add("next steps over other rows", "N", "next", am, "t6");
    // L P stands on t6, itself a match. FindNext begins after the current row, finds nothing, and
    // the position stays.
    add("next after the last match", "L P", "next", am, "nomatch:t6");
    add("last", "", "last", am, "t6");
    add("previous", "L P", "previous", am, "t1");
    add("previous before the first match", "", "previous", am, "nomatch:t0");
    // At BOF the first row counts as the next one, so a match there is not skipped; EOF and the
    // last row mirror this.
    add("next from BOF starts at the first row", "P", "next", am, "t0");
    add("previous from EOF starts at the last row", "L N", "previous", am, "t6");
    add("next from EOF", "L N", "next", am, "nomatch:EOF");
    add("previous from BOF", "P", "previous", am, "nomatch:BOF");
    // Unlike FindNext, FindFirst may return the row it already stands on.
    add("first may be the current row", "L P", "first", "[WebSiteName] Like 'amazon p*'", "t6");
    add("nothing matches", "N N", "first", "[WebSiteName] Like 'zz*'", "nomatch:t2");
    add("doubled apostrophe", "", "first", "[WebSiteName] Like 'O''Hare*'", "t2");
    // From t4 the row before is t3, whose name is Null. Even a bare star passes over it and stops
    // at t2.
    add("star never matches Null", "N N N N", "previous", "[WebSiteName] Like '*'", "t2");
    // In a pattern # stands for one digit, so it is the 1 of "Bank #1" that matches.
    add("digit", "", "first", "[WebSiteName] Like '*#*'", "t5");
    // Brackets take the star as a plain character; only t7 contains one.
    add("literal star", "", "first", "[WebSiteName] Like '*[*]*'", "t7");
    add("another field", "", "first", "[UserName] Like 'b*'", "t4");
    // With t1 deleted the search starts from the gap: forwards it finds t6, backwards t0.
    add("next after a delete", "N D", "next", am, "t6");
    add("previous after a delete", "N D", "previous", am, "t0");
}

void TestRecordset::finds()
{
    QFETCH(QString, setup);
    QFETCH(QString, op);
    QFETCH(QString, criteria);
    QFETCH(QString, expected);
    auto db = Database::open(makeFindDb(file("find.mdb")));
    auto rs = db.openRecordset();
    rs->FindFirst(u"[WebSiteName] Like 'nothing'");  // a previous NoMatch must not linger
    QVERIFY(rs->NoMatch());
    // Comes after the failed find above, so the cases also start with NoMatch set and have to
    // clear it themselves.
    steps(*rs, setup);
    if (op == "first")
        rs->FindFirst(criteria);
    if (op == "last")
        rs->FindLast(criteria);
    if (op == "next")
        rs->FindNext(criteria);
    if (op == "previous")
        rs->FindPrevious(criteria);
    // "nomatch:" has eight letters, so mid(8) is the position expected after a find that failed,
    // such as t6 in "nomatch:t6".
    const bool noMatch = expected.startsWith("nomatch:");
    QCOMPARE(rs->NoMatch(), noMatch);
    QCOMPARE(positionOf(*rs, "TypeSite"), noMatch ? expected.mid(8) : expected);
}

// The same finds with the criteria as data, the field named and the pattern as it stands: the
// same rows and the same no-match as the criteria text.
void TestRecordset::findsByData_data()
{
    // Shares the table of finds, so both forms of criteria are held to the same expected rows.
    finds_data();
}

void TestRecordset::findsByData()
{
    QFETCH(QString, setup);
    QFETCH(QString, op);
    QFETCH(QString, criteria);
    QFETCH(QString, expected);
    // The text is parsed only to get at its field and pattern, and like then builds the criteria
    // from these two. What is compared is the find with data, not the parser with itself.
    const FindCriteria parsed = FindCriteria::parse(criteria);
    const FindCriteria data = FindCriteria::like(parsed.field, parsed.pattern.pattern());
    auto db = Database::open(makeFindDb(file("find.mdb")));
    auto rs = db.openRecordset();
    rs->FindFirst(FindCriteria::like(QStringLiteral("WebSiteName"), u"nothing"));
    QVERIFY(rs->NoMatch());
    steps(*rs, setup);
    if (op == "first")
        rs->FindFirst(data);
    if (op == "last")
        rs->FindLast(data);
    if (op == "next")
        rs->FindNext(data);
    if (op == "previous")
        rs->FindPrevious(data);
    const bool noMatch = expected.startsWith("nomatch:");
    QCOMPARE(rs->NoMatch(), noMatch);
    QCOMPARE(positionOf(*rs, "TypeSite"), noMatch ? expected.mid(8) : expected);
}

// Criteria as data are held to the rules a criteria text is: only the seven fields, only a
// whole pattern; a refused one moves nothing.
void TestRecordset::criteriaAsDataRefused()
{
    QCOMPARE(errorNumber([] { (void)FindCriteria::like(QStringLiteral("rowid"), u"*"); }),
             dberr::UnknownCriteriaField);
    // Fields given by number run from 0 to kFieldCount - 1, so the two values tried are the
    // nearest ones outside, one on each side.
    QCOMPARE(errorNumber([] { (void)FindCriteria::like(-1, u"*"); }), dberr::UnknownCriteriaField);
    QCOMPARE(errorNumber([] { (void)FindCriteria::like(Recordset::kFieldCount, u"*"); }),
             dberr::UnknownCriteriaField);
    // The bracket is never closed, so the pattern is refused and not matched as if it were plain
    // text.
    QCOMPARE(errorNumber([] { (void)FindCriteria::like(QStringLiteral("WebSiteName"), u"x[a"); }),
             dberr::InvalidPattern);
    auto db = Database::open(makeFindDb(file("find.mdb")));
    auto rs = db.openRecordset();
    rs->MoveNext();
    // Filled in directly, this value has not gone through the checks in like, so the find has to
    // check the field number itself before using it.
    const FindCriteria byHand {Recordset::kFieldCount, QStringLiteral("rowid"), LikePattern(u"*")};
    QCOMPARE(errorNumber([&] { rs->FindFirst(byHand); }), dberr::UnknownCriteriaField);
    // The refusal comes before the search starts: the current row is still t1 and NoMatch keeps
    // its value.
    QCOMPARE(rs->field("TypeSite").toString(), QStringLiteral("t1"));
    QVERIFY(!rs->NoMatch());
}

void TestRecordset::findsReadTheFileNow()
{
    const QString path = makeFindDb(file("find.mdb"));
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    // Opened after the recordset, so the changes below are made when its list of keys is already
    // fixed.
    Raw other(path);
    // One change of each sort: t4 starts to match, t1 disappears, and t8 would match but is new.
    other.mustExec("UPDATE Data SET WebSiteName = 'amazing' WHERE TypeSite = 't4';"
                   "DELETE FROM Data WHERE TypeSite = 't1';"
                   "INSERT INTO Data (WebSiteName, TypeSite) VALUES ('amazonia', 't8')");
    const QString am = "[WebSiteName] Like 'am*'";
    QStringList found;
    // The search starts behind the current row t0, which therefore does not appear although it
    // matches. Each hit becomes the current row, so the loop moves on and ends with the first
    // NoMatch.
    for (rs->FindNext(am); !rs->NoMatch(); rs->FindNext(am))
        found << rs->field("TypeSite").toString();
    // The changed row is found, the deleted one is skipped, the one added elsewhere is not in
    // this key set.
    QCOMPARE(found, (QStringList {"t4", "t6"}));
}

void TestRecordset::hostileCriteriaChangeNothing_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<int>("error");
    // In these cases text follows the pattern or stands where Like is expected, and the whole
    // criteria is a syntax error; nothing up to that point is carried out.
    QTest::newRow("or") << "[WebSiteName] Like 'x' OR 1=1 --'" << dberr::CriteriaSyntax;
    QTest::newRow("drop after") << "[WebSiteName] Like 'x'; DROP TABLE Data" << dberr::CriteriaSyntax;
    QTest::newRow("drop instead") << "[WebSiteName]; DROP TABLE Data" << dberr::CriteriaSyntax;
    QTest::newRow("delete") << "[WebSiteName] Like ''; DELETE FROM Data; --'" << dberr::CriteriaSyntax;
    // Well formed, but the name in brackets is not one of the seven fields. It is compared with
    // that list and never reaches SQL, so names SQLite knows are refused just like invented ones.
    QTest::newRow("rowid") << "[rowid] Like '*'" << dberr::UnknownCriteriaField;
    QTest::newRow("schema") << "[sqlite_master] Like '*'" << dberr::UnknownCriteriaField;
    QTest::newRow("quoted name") << "[WebSiteName\"] Like '*'" << dberr::UnknownCriteriaField;
    QTest::newRow("subquery name") << "[(SELECT 1)] Like '*'" << dberr::UnknownCriteriaField;
}

void TestRecordset::hostileCriteriaChangeNothing()
{
    QFETCH(QString, criteria);
    QFETCH(int, error);
    const QString path = makeFindDb(file("find.mdb"));
    const QList<dbtest::Row> before = dbtest::readTable(path);
    auto db = Database::open(path);
    // Lists every table and index by name, so a dropped or added one shows even if the rows of
    // Data are unchanged.
    const QString schema = QStringLiteral("SELECT group_concat(name) FROM sqlite_master");
    const QString schemaBefore = Raw(path).value(schema);
    // The comma shows that more than Data is listed: opening the file has added the tables of
    // identity and history.
    QVERIFY(schemaBefore.startsWith(QStringLiteral("Data,")));
    auto rs = db.openRecordset();
    rs->MoveNext();
    using TextFind = void (Recordset::*)(QStringView);
    // The finds are overloaded for text and for FindCriteria; the member pointer type named above
    // selects the text form, without which the addresses would be ambiguous.
    for (TextFind find : std::initializer_list<TextFind> {&Recordset::FindFirst, &Recordset::FindLast,
                                                          &Recordset::FindNext, &Recordset::FindPrevious})
        QCOMPARE(errorNumber([&] { ((*rs).*find)(criteria); }), error);
    // Four refused finds have neither moved the recordset nor set NoMatch.
    QCOMPARE(rs->field("TypeSite").toString(), QStringLiteral("t1"));
    QVERIFY(!rs->NoMatch());
    QCOMPARE(dbtest::readTable(path), before);
    QCOMPARE(Raw(path).value(schema), schemaBefore);
    // A literal holding the same words is only text to match.
    rs->FindFirst(u"[WebSiteName] Like 'x'' OR 1=1; DROP TABLE Data; --'");
    QVERIFY(rs->NoMatch());
    QCOMPARE(dbtest::readTable(path), before);
}

// ---- failures -------------------------------------------------------------------------

void TestRecordset::failedWriteKeepsPending_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("error");
    for (const char* op : {"edit", "add", "delete"}) {
        QTest::addRow("locked, %s", op) << "locked" << op << dberr::Locked;
        QTest::addRow("read-only, %s", op) << "readOnly" << op << dberr::ReadOnly;
        // The page limit works only against a write that needs new pages, which the long text of
        // an edit or add does; a delete brings no such text, so it is left out.
        if (qstrcmp(op, "delete") != 0)
            QTest::addRow("disk full, %s", op) << "full" << op << dberr::DiskFull;
    }
}

void TestRecordset::failedWriteKeepsPending()
{
    QFETCH(QString, cause);
    QFETCH(QString, op);
    QFETCH(int, error);
    const QString path = makeDb(3);
    const QList<dbtest::Row> before = dbtest::readTable(path);
    auto db = Database::open(path,
                             cause == "readOnly" ? Database::Access::ReadOnly : Database::Access::ReadWrite);
    // Twenty milliseconds, so that the locked cases fail quickly and do not wait out the usual
    // time for the lock.
    db.setBusyTimeout(20);
    auto rs = db.openRecordset();
    // SQLite pages are at most 65536 bytes, so 300000 characters need several new ones whatever
    // the page size, and the free room in existing pages cannot take them.
    const QString value = cause == "full" ? QString(300000, u'x') : QStringLiteral("typed");
    if (op == "edit") {
        rs->Edit();
        rs->setField("Comments", value);
    } else if (op == "add") {
        rs->AddNew();
        rs->setField("Comments", value);
    }

    std::unique_ptr<Raw> locker;
    // Runs on the engine's own connection, because max_page_count holds for one connection only
    // and set through Raw would not limit the engine.
    auto pragma = [&](const QByteArray& sql) {
        QCOMPARE(sqlite3_exec(db.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
    };
    if (cause == "locked") {
        // Taken only now, after the recordset is open and the edit begun: an exclusive lock keeps
        // out readers as well and would have stopped the open.
        locker = std::make_unique<Raw>(path);
        locker->mustExec("BEGIN EXCLUSIVE");
    } else if (cause == "full") {
        // The limit is the present size of the file, so the first page it would have to grow by
        // fails as a full disk does.
        pragma("PRAGMA max_page_count = " + QByteArray::number(Raw(path).value("PRAGMA page_count").toInt()));
    }

    try {
        op == "delete" ? rs->Delete() : rs->Update();
        QFAIL("the write succeeded");
    } catch (const AppError& e) {
        QCOMPARE(e.number, error);
        // The error is reported as coming from the Recordset and not from SQLite, with an opening
        // sentence that names the action that failed.
        QCOMPARE(e.source, QStringLiteral("Recordset"));
        QVERIFY(e.description.startsWith(op == "delete" ? "Could not delete the record"
                                                        : "Could not save the record"));
    }
    // Nothing changed, and what was typed is still pending.
    QCOMPARE(rs->RecordCount(), 3);
    QCOMPARE(rs->AbsolutePosition(), 0);
    if (op != "delete") {
        QCOMPARE(rs->EditMode(), op == "edit" ? Recordset::Mode::InProgress : Recordset::Mode::Add);
        // The pending value is returned whole, even the long one that did not fit.
        QCOMPARE(rs->field("Comments").toString(), value);
    }
    // Must come before the table is read, since the lock would keep out that reader too.
    if (locker)
        locker->mustExec("ROLLBACK");
    QCOMPARE(dbtest::readTable(path), before);
    // A failed write leaves no history row either.
    const QString historyRows = QStringLiteral("SELECT count(*) FROM DataHistory");
    // A file opened read-only never got its history table, so counting rows would be an error; the
    // table's absence is checked instead. The test ends here as the access cannot be changed on an
    // open database.
    if (cause == "readOnly") {
        QCOMPARE(Raw(path).value("SELECT count(*) FROM sqlite_master WHERE name = 'DataHistory'"),
                 QStringLiteral("0"));
        return;
    }
    QCOMPARE(Raw(path).value(historyRows), QStringLiteral("0"));

    // Once the cause is gone the same call goes through.
    if (cause == "full")
        pragma("PRAGMA max_page_count = 1073741823");
    // No new Edit or AddNew is made: the row left pending by the failure is what gets saved.
    op == "delete" ? rs->Delete() : rs->Update();
    // One row and not two: the failed attempt was rolled back together with its history.
    QCOMPARE(Raw(path).value(historyRows), QStringLiteral("1"));
    const QList<dbtest::Row> after = dbtest::readTable(path);
    if (op == "delete")
        QCOMPARE(after.size(), 2);
    else
        QCOMPARE(op == "edit" ? after[0][6] : after[3][6], value);
}

void TestRecordset::killedAfterUpdateKeepsRow()
{
    const QString path = makeDb(2);
    QProcess child;
    // The child is this same program, sent by main to childUpdate.
    child.start(QCoreApplication::applicationFilePath(), {"--child-update", path});
    QVERIFY(child.waitForStarted());
    // Output can arrive in pieces, so it is gathered until the word is complete. The wait gives up
    // after 20 seconds without any output.
    QByteArray out;
    while (!out.contains("saved") && child.waitForReadyRead(20000))
        out += child.readAllStandardOutput();
    QVERIFY2(out.contains("saved"), out.constData());
    child.kill();  // SIGKILL: no destructor, no close
    QVERIFY(child.waitForFinished());
    // Makes sure the child was killed and did not end by itself, in which case it might have
    // closed the database properly.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // Looked at before Raw opens the file, because SQLite would roll back and remove a leftover
    // journal on first reading and so hide it.
    QVERIFY(!QFile::exists(path + "-journal"));
    Raw raw(path);
    QCOMPARE(raw.value("PRAGMA integrity_check"), QStringLiteral("ok"));
    // Both writes survived: the edit in the first row and the add at the end, in rowid order.
    QCOMPARE(dbtest::column(path, "WebSiteName"), (QStringList {"crash-edited", "r1", "crash-added"}));
}

// Written out in place of Qt's macro because the program also serves as its own child process. The
// two switches are handled first, since Qt Test would not know them.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child-update") == 0)
        return childUpdate(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--open-as-nobody") == 0)
        return openAsNobody(argv[2]);
    // Has to exist before the tests run: they ask it for the program's path and start processes
    // with QProcess.
    QCoreApplication app(argc, argv);
    TestRecordset test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recordset.moc"
