// Record identity and history in the file: the tables set up at open, a history row with every
// add, change and delete holding the replaced version's very bytes, putting a record back from
// its history, mending the identity table, and a damaged or missing history.
#include "support/DbTestUtil.h"
#include "support/ErrorCapture.h"
#include "support/FileBytes.h"

#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/RecordHistory.h"
#include "platform/db/Recordset.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kestrine;
using dbtest::Raw;

namespace {

// The stored form of a row's seven fields, type and bytes: Null, an empty text and a text all
// read differently.
QString storedBytes(const Raw& raw, const QString& table, const QString& where)
{
    // Each field becomes type:hex, so 'two  ' reads text:74776F2020, an empty text reads text: and
    // a Null reads null:. SQLite's hex() of a Null is an empty string, so typeof is what keeps the
    // last two apart, and a single Null field cannot turn the whole concatenation into Null.
    QStringList parts;
    for (const QString& f : dbtest::fields())
        parts << QStringLiteral("typeof(%1) || ':' || hex(%1)").arg(f);
    // The seven parts come back as one string parted by bars, so a plain string compare covers the
    // row. DataHistory has columns of the same names as Data, which lets the tests put the same
    // call to either table. The condition has to pick out one row.
    return raw.value(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(parts.join(" || '|' || "), table, where));
}

// Reads through a connection opened for this one call, so it counts what has been committed to the
// file and not what the engine holds in memory.
int count(const QString& path, const QString& sql)
{
    return Raw(path).value(sql).toInt();
}

// The lower-case text form of a random (version 4) UUID: the third group must begin with 4 and the
// fourth with 8, 9, a or b. The anchors reject anything before or after it.
const QRegularExpression& uuidForm()
{
    static const QRegularExpression re(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return re;
}

// UTC time with exactly three fraction digits, as in 2000-01-01T00:00:00.000Z. The fixed width
// makes text order the same as time order. Only the shape is checked, not the ranges of month or
// hour.
const QRegularExpression& timeForm()
{
    static const QRegularExpression re(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    return re;
}

}  // namespace

// Each test drives the engine through Database and Recordset and then judges the result through
// Raw, straight from the file, so a mistake in the engine's own reading cannot hide one in its
// writing.
class TestRecordHistory : public QObject {
    Q_OBJECT

private:
    // Owns the folder all of a test's files live in. Replacing or destroying it removes the folder
    // with its contents.
    std::unique_ptr<QTemporaryDir> dir_;
    // Three rows written by another tool, the second with an empty text, a Null and a text the
    // engine would not write itself (trailing blanks).
    QString makeDb()
    {
        // The rows get rowids 1, 2 and 3, and the tests below name them by these numbers.
        const QString path = dir_->filePath(QStringLiteral("data.mdb"));
        dbtest::createTable(path, {dbtest::row("a"), dbtest::row("b"), dbtest::row("c")});
        // Done in SQL since the recordset could not produce this row: setField turns an empty text
        // into Null. Row 2 is therefore the one that shows whether history keeps the stored bytes
        // or only what the engine would have written.
        Raw(path).mustExec(
            "UPDATE Data SET TypeSite = '', Comments = 'two  ', WebSiteAdd = NULL WHERE rowid = 2");
        return path;
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no case sees
    // a file left by another.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void openSetsUpIdentityWithoutTouchingData();
    void readOnlyOpenCreatesNothing();
    void historyRowWithEveryWrite_data();
    void historyRowWithEveryWrite();
    void revertRestoresStoredBytes_data();
    void revertRestoresStoredBytes();
    void undoRefusesWhenChangedSince_data();
    void undoRefusesWhenChangedSince();
    void identityMendedOnOpen();
    void versionsAndDeletedRecords();
    void damagedHistoryStillOpens();
    void missingHistoryMadeAnew();
};

void TestRecordHistory::openSetsUpIdentityWithoutTouchingData()
{
    const QString path = makeDb();
    const QList<dbtest::Row> before = dbtest::readTable(path);
    // Kept beside the table contents because it also shows the storage type, so an empty text
    // quietly turned into Null would be noticed.
    const QString second = storedBytes(Raw(path), "Data", "rowid = 2");
    {
        // The inner scope ends the engine's connection before the file is read again.
        auto db = Database::open(path);
        QVERIFY(db.historyUsable());
    }
    QCOMPARE(dbtest::readTable(path), before);
    QCOMPARE(storedBytes(Raw(path), "Data", "rowid = 2"), second);
    const auto entries = Raw(path).rows(
        "SELECT RowId, RecordId, Created, Changed, PasswordChanged FROM DataIdentity "
        "ORDER BY RowId");
    QCOMPARE(entries.size(), 3);
    QSet<QString> ids;
    // Rows are ordered by RowId, so index 0 belongs to rowid 1. For a row first met at open
    // nothing earlier is known, so its three times are all the same stamp.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(entries[i][0], QString::number(i + 1));
        QVERIFY2(uuidForm().match(entries[i][1]).hasMatch(), qPrintable(entries[i][1]));
        ids << entries[i][1];
        QVERIFY2(timeForm().match(entries[i][2]).hasMatch(), qPrintable(entries[i][2]));
        QCOMPARE(entries[i][3], entries[i][2]);
        QCOMPARE(entries[i][4], entries[i][2]);
    }
    // The set drops duplicates, so a size of three proves that the ids differ.
    QCOMPARE(ids.size(), 3);
    // Giving out ids is not a change of a record and leaves no history row.
    QCOMPARE(count(path, "SELECT count(*) FROM DataHistory"), 0);

    // A row another tool adds later gets its id at the next open, its fields as they were; the
    // ids already given stay.
    Raw(path).mustExec("INSERT INTO Data (WebSiteName, Password) VALUES ('foreign', 'x ')");
    // The insert names no rowid, so SQLite gives one more than the largest, here 4. The trailing
    // blank in 'x ' is there to show that the open does not tidy it away.
    const QString foreign = storedBytes(Raw(path), "Data", "rowid = 4");
    {
        auto opened = Database::openWithRecordset(path);
        QCOMPARE(opened.recordset->RecordCount(), 4);
        opened.recordset->MoveLast();
        QVERIFY(uuidForm().match(opened.recordset->recordId()).hasMatch());
    }
    QCOMPARE(storedBytes(Raw(path), "Data", "rowid = 4"), foreign);
    QCOMPARE(count(path, "SELECT count(*) FROM DataIdentity"), 4);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(
            Raw(path).value(QStringLiteral("SELECT RecordId FROM DataIdentity WHERE RowId = %1").arg(i + 1)),
            entries[i][1]);
}

void TestRecordHistory::readOnlyOpenCreatesNothing()
{
    const QString path = makeDb();
    // The whole file is compared, not just its tables, so even a touched header would show.
    const QByteArray before = fileBytes(path);
    for (const auto integrity : {Database::Integrity::Checked, Database::Integrity::Unchecked}) {
        auto db = Database::open(path, Database::Access::ReadOnly, integrity);
        // The tables of identity and history do not exist yet and a read-only open may not make
        // them, so history has to report itself unusable instead of failing.
        QVERIFY(!RecordHistory(db).usable());
    }
    QCOMPARE(fileBytes(path), before);
}

void TestRecordHistory::historyRowWithEveryWrite_data()
{
    // op selects the write to perform, kind is the text expected in the Kind column. Both sorts of
    // edit are stored as "changed"; they differ only in what happens to PasswordChanged.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("kind");
    QTest::newRow("add") << "add"
                         << "added";
    QTest::newRow("change") << "change"
                            << "changed";
    QTest::newRow("change of the password") << "password"
                                            << "changed";
    QTest::newRow("delete") << "delete"
                            << "deleted";
}

// One write goes through the recordset, then the single history row it left is checked against the
// bytes, id and times noted beforehand.
void TestRecordHistory::historyRowWithEveryWrite()
{
    QFETCH(QString, op);
    QFETCH(QString, kind);
    const QString path = makeDb();
    auto db = Database::open(path);
    auto rs = db.openRecordset();
    rs->MoveNext();  // the row with the odd values
    // Read before the write, because after a delete there is no current record to ask.
    const QString id = rs->recordId();
    const QString replaced = storedBytes(Raw(path), "Data", "rowid = 2");
    // A stamp far in the past. Those set at open could fall in the same millisecond as the write,
    // and then an updated time could not be told from one left alone.
    const QString old = QStringLiteral("2000-01-01T00:00:00.000Z");
    Raw(path).mustExec(
        QStringLiteral("UPDATE DataIdentity SET Changed = '%1', PasswordChanged = '%1'").arg(old));

    if (op == "add") {
        rs->AddNew();
        rs->setField("WebSiteName", "new");
        rs->Update();
    } else if (op == "delete") {
        rs->Delete();
    } else {
        rs->Edit();
        rs->setField(op == "password" ? "Password" : "Comments", "typed");
        rs->Update();
    }

    // Columns by index in what follows: 0 Version, 1 RecordId, 2 At, 3 Kind, 4 RowId.
    const auto rows = Raw(path).rows("SELECT Version, RecordId, At, Kind, RowId FROM DataHistory");
    QCOMPARE(rows.size(), 1);
    // lastVersion is the key of the history row just written, which is what a caller later hands
    // to revertTo.
    QCOMPARE(rs->lastVersion(), rows[0][0].toLongLong());
    QCOMPARE(rows[0][3], kind);
    QVERIFY(timeForm().match(rows[0][2]).hasMatch());
    const QString version = QStringLiteral("Version = %1").arg(rows[0][0]);
    if (op == "add") {
        // Three rows exist, so the new one gets rowid 4.
        QCOMPARE(rows[0][4], QStringLiteral("4"));
        // An added record replaced nothing, so its history row holds Null in all seven fields.
        QCOMPARE(storedBytes(Raw(path), "DataHistory", version),
                 QStringLiteral("null:|null:|null:|null:|null:|null:|null:"));
        const auto entry = Raw(path).rows(
            "SELECT RecordId, Created, Changed, PasswordChanged FROM DataIdentity "
            "WHERE RowId = 4");
        QCOMPARE(entry.size(), 1);
        QCOMPARE(entry[0][0], rows[0][1]);
        QVERIFY(uuidForm().match(entry[0][0]).hasMatch());
        // Identity and history must carry the same id and the same moment: the three times equal
        // the history row's At to the millisecond.
        QCOMPARE(entry[0], (QStringList {rows[0][1], rows[0][2], rows[0][2], rows[0][2]}));
        return;
    }
    QCOMPARE(rows[0][1], id);
    QCOMPARE(rows[0][4], QStringLiteral("2"));
    // The replaced version byte for byte, Null and the empty text included.
    QCOMPARE(storedBytes(Raw(path), "DataHistory", version), replaced);
    if (op == "delete") {
        // The entry goes with the row, so from here on the id lives only in the history. That is
        // enough for bringing the record back under it.
        QCOMPARE(count(path, "SELECT count(*) FROM DataIdentity WHERE RowId = 2"), 0);
        return;
    }
    const auto entry = Raw(path).rows("SELECT Changed, PasswordChanged FROM DataIdentity WHERE RowId = 2");
    QCOMPARE(entry[0][0], rows[0][2]);
    // PasswordChanged moves only with the password; after an edit of Comments it still shows the
    // stamp from 2000.
    QCOMPARE(entry[0][1], op == "password" ? rows[0][2] : old);
}

void TestRecordHistory::revertRestoresStoredBytes_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("undo of an add") << "add";
    QTest::newRow("undo of a change") << "change";
    QTest::newRow("undo of a delete") << "delete";
}

void TestRecordHistory::revertRestoresStoredBytes()
{
    QFETCH(QString, op);
    const QString path = makeDb();
    auto opened = Database::openWithRecordset(path);
    Recordset& rs = *opened.recordset;
    // Moves to row 2, whose empty text, Null and trailing blanks could not be restored by typing
    // the values in again.
    rs.MoveNext();
    const QString id = rs.recordId();
    const QString before = storedBytes(Raw(path), "Data", "rowid = 2");
    const QList<dbtest::Row> table = dbtest::readTable(path);

    if (op == "add") {
        rs.AddNew();
        rs.setField("WebSiteName", "new");
        rs.Update();
    } else if (op == "change") {
        rs.Edit();
        // The two fields overwritten are the empty text and the Null, the pair a careless restore
        // would merge into one.
        rs.setField("TypeSite", "typed");
        rs.setField("WebSiteAdd", "typed");
        rs.Update();
    } else {
        rs.Delete();
    }
    // Has to be read before revertTo, which is a write of its own and moves lastVersion on.
    const qint64 change = rs.lastVersion();
    // With true the call refuses if the record has changed after that version, as
    // undoRefusesWhenChangedSince shows. Here nothing came between, so it goes through.
    const qint64 undo = rs.revertTo(change, true);
    // An undo adds a history row and never removes one, so its version is larger than that of the
    // change it takes back.
    QVERIFY(undo > change);
    QCOMPARE(rs.lastVersion(), undo);
    QCOMPARE(dbtest::readTable(path), table);
    QCOMPARE(storedBytes(Raw(path), "Data", "rowid = 2"), before);
    QCOMPARE(rs.RecordCount(), 3);
    const QString undoKind = Raw(path).value(
        QStringLiteral("SELECT Kind FROM DataHistory WHERE Version = %1").arg(undo));
    // Undoing an add deletes the added row. AddNew had left row 2 current, but revertTo ends on
    // the record it worked on, and since that one is gone there is no current record.
    if (op == "add") {
        QCOMPARE(undoKind, QStringLiteral("deleted"));
        QVERIFY(!rs.hasCurrentRecord());
        QCOMPARE(count(path, "SELECT count(*) FROM DataIdentity"), 3);
        return;
    }
    // The record is back under its id and its rowid, current, in its place among the others.
    QCOMPARE(undoKind, op == "delete" ? QStringLiteral("added") : QStringLiteral("changed"));
    // After an undone delete the row returns at rowid 2, not appended as 4. AbsolutePosition
    // counts from 0, so position 1 is the second record.
    QCOMPARE(rs.rowId(), qint64(2));
    QCOMPARE(rs.AbsolutePosition(), 1);
    QCOMPARE(rs.recordId(), id);
    QCOMPARE(Raw(path).value("SELECT RecordId FROM DataIdentity WHERE RowId = 2"), id);
    // The step to "c" shows that the restored key sits in order in the recordset's own list, not
    // just in the file.
    rs.MoveNext();
    QCOMPARE(rs.field("WebSiteName").toString(), QStringLiteral("c"));
    // Undone in turn: the change is made again.
    QVERIFY(rs.seekRecord(id));
    rs.revertTo(undo, true);
    // Taking back the undo of a delete deletes the row again, leaving 2; after an undone change
    // all 3 remain.
    QCOMPARE(rs.RecordCount(), op == "delete" ? 2 : 3);
    if (op == "change")
        QCOMPARE(Raw(path).value("SELECT TypeSite || WebSiteAdd FROM Data WHERE rowid = 2"),
                 QStringLiteral("typedtyped"));
}

void TestRecordHistory::undoRefusesWhenChangedSince_data()
{
    QTest::addColumn<QString>("since");
    QTest::addColumn<int>("error");
    // A later edit and a later delete give different errors, so a caller can tell the user which
    // one stands in the way.
    QTest::newRow("changed again") << "change" << dberr::ChangedSince;
    QTest::newRow("deleted since") << "delete" << dberr::RecordDeleted;
    QTest::newRow("deleted by another program") << "foreign delete" << dberr::RecordDeleted;
}

void TestRecordHistory::undoRefusesWhenChangedSince()
{
    QFETCH(QString, since);
    QFETCH(int, error);
    const QString path = makeDb();
    auto opened = Database::openWithRecordset(path);
    Recordset& rs = *opened.recordset;
    // The recordset opens on its first record, rowid 1, which is also the row the foreign delete
    // removes.
    rs.Edit();
    rs.setField("Comments", "first");
    rs.Update();
    const qint64 change = rs.lastVersion();
    if (since == "change") {
        rs.Edit();
        rs.setField("Comments", "second");
        rs.Update();
    } else if (since == "delete") {
        rs.Delete();
    } else {
        // This delete bypasses the engine and leaves no history row, so the refusal must come from
        // looking at the table itself.
        Raw(path).mustExec("DELETE FROM Data WHERE rowid = 1");
    }
    // Taken after the later change, so the compare below covers the refused undo alone.
    const QByteArray bytes = fileBytes(path);
    QCOMPARE(errorNumber([&] { rs.revertTo(change, true); }), error);
    QCOMPARE(fileBytes(path), bytes);
}

void TestRecordHistory::identityMendedOnOpen()
{
    const QString path = makeDb();
    // This first open creates the identity entries that are spoiled next.
    Database::open(path).close();
    const QList<dbtest::Row> table = dbtest::readTable(path);
    {
        Raw raw(path);
        // A copy made by another tool: no unique index, an id given twice, an entry of a row gone.
        raw.mustExec("DROP INDEX DataIdentityRecordId");
        // Needs the index dropped above, else the duplicate id would be rejected. Row 3 now
        // carries the id of row 1.
        raw.mustExec("UPDATE DataIdentity SET RecordId = (SELECT RecordId FROM DataIdentity WHERE RowId = 1) "
                     "WHERE RowId = 3");
        // Data has no rowid 99, so this entry belongs to no record.
        raw.mustExec("INSERT INTO DataIdentity VALUES (99, 'gone', 'x', 'x', 'x')");
    }
    const QString first = Raw(path).value("SELECT RecordId FROM DataIdentity WHERE RowId = 1");
    Database::open(path).close();
    QCOMPARE(dbtest::readTable(path), table);
    // One string checks two things: 99 has been dropped, and each of the rows 1 to 3 still has
    // exactly one entry.
    QCOMPARE(
        Raw(path).value("SELECT group_concat(RowId) FROM (SELECT RowId FROM DataIdentity ORDER BY RowId)"),
        QStringLiteral("1,2,3"));
    // Of the two rows sharing an id, row 1 keeps it and row 3 gets a new one, so history stored
    // under that id still leads to a record.
    QCOMPARE(Raw(path).value("SELECT RecordId FROM DataIdentity WHERE RowId = 1"), first);
    QCOMPARE(count(path, "SELECT count(DISTINCT RecordId) FROM DataIdentity"), 3);
    QVERIFY(uuidForm().match(Raw(path).value("SELECT RecordId FROM DataIdentity WHERE RowId = 3")).hasMatch());
    // The unique index is back too, so SQLite itself refuses the next duplicate.
    QCOMPARE(count(path, "SELECT count(*) FROM sqlite_master WHERE name = 'DataIdentityRecordId'"), 1);
}

void TestRecordHistory::versionsAndDeletedRecords()
{
    const QString path = makeDb();
    auto opened = Database::openWithRecordset(path);
    Recordset& rs = *opened.recordset;
    rs.AddNew();
    rs.setField("WebSiteName", "new");
    rs.setField("Password", "p1");
    rs.Update();
    const qint64 added = rs.lastVersion();
    // Update after AddNew leaves the current row where it was, so the new record has to be moved
    // to.
    rs.MoveLast();
    const QString id = rs.recordId();
    rs.Edit();
    rs.setField("Password", "p2");
    rs.Update();
    const qint64 changed = rs.lastVersion();

    RecordHistory history(opened.database);
    QVERIFY(history.usable());
    std::vector<RecordVersion> v = history.versions(id);
    // Newest first: index 0 is the change, index 1 the add.
    QCOMPARE(v.size(), size_t(2));
    QCOMPARE(v[0].version, changed);
    QCOMPARE(v[0].kind, ChangeKind::Changed);
    QVERIFY(v[0].current);
    QCOMPARE(v[0].fields[3].toString(), QStringLiteral("p2"));
    // changedFields has one bit for each field, by its position: Password is field 3, so 1u << 3
    // is 8. The add below filled WebSiteName (1) and Password (3), giving 2 + 8 = 10.
    QCOMPARE(v[0].changedFields, 1u << 3);
    QCOMPARE(v[1].version, added);
    QCOMPARE(v[1].kind, ChangeKind::Added);
    QVERIFY(!v[1].current);
    QCOMPARE(v[1].changedFields, (1u << 1) | (1u << 3));
    QVERIFY(v[1].at.isValid() && v[1].at.timeSpec() == Qt::UTC);
    QCOMPARE(history.recordIdOf(changed), id);
    QCOMPARE(history.kindOf(changed), ChangeKind::Changed);
    // A history row holds what the change replaced, so the fields before the change to p2 read p1.
    QCOMPARE(history.fieldsBefore(changed)[3].toString(), QStringLiteral("p1"));

    rs.Delete();
    const std::vector<DeletedRecord> deleted = history.deletedRecords();
    QCOMPARE(deleted.size(), size_t(1));
    QCOMPARE(deleted[0].recordId, id);
    // The entry carries the version of the delete itself, which is what revertTo needs below.
    QCOMPARE(deleted[0].version, rs.lastVersion());
    QCOMPARE(deleted[0].fields[3].toString(), QStringLiteral("p2"));
    v = history.versions(id);
    QCOMPARE(v.size(), size_t(3));
    QCOMPARE(v[0].kind, ChangeKind::Deleted);
    // What was the current version a moment ago is now at index 1 and no longer current.
    QVERIFY(!v[1].current);
    // Brought back, it is no longer among the deleted.
    rs.revertTo(deleted[0].version, false);
    QCOMPARE(rs.recordId(), id);
    QVERIFY(history.deletedRecords().empty());
    // Added, changed, deleted and added again: bringing the record back is one more version.
    QCOMPARE(history.versions(id).size(), size_t(4));

    // A record the history has not seen change is its current row alone.
    rs.MoveFirst();
    v = history.versions(rs.recordId());
    // No history row exists for it, so the single entry is made from the live row and has version
    // 0, a number that names no history row.
    QCOMPARE(v.size(), size_t(1));
    QVERIFY(v[0].current);
    QCOMPARE(v[0].version, qint64(0));
}

// One of the history's pages overwritten: the records open and take changes, without history.
void TestRecordHistory::damagedHistoryStillOpens()
{
    const QString path = makeDb();
    {
        auto opened = Database::openWithRecordset(path);
        for (int i = 0; i < 200; ++i) {
            opened.recordset->Edit();
            // The letter runs a to z and starts over, so each value differs from the one before
            // and each of the 200 updates has something to record.
            opened.recordset->setField("Comments", QString(40, QChar(u'a' + i % 26)));
            opened.recordset->Update();
        }
    }
    const int page = Raw(path).value("SELECT rootpage FROM sqlite_master WHERE name = 'DataHistory'").toInt();
    const int pageSize = Raw(path).value("PRAGMA page_size").toInt();
    // Page 1 holds the SQLite file header and the schema; overwriting it would damage the whole
    // file and not just the history.
    QVERIFY(page > 1);
    QByteArray bytes = fileBytes(path);
    // SQLite numbers pages from 1, so page 3 of 4096 bytes starts at offset 8192. The filler is
    // computed, not random, so a failure repeats: its first bytes are 13 and 151.
    for (int i = 0; i < pageSize; ++i)
        bytes[qsizetype(page - 1) * pageSize + i] = char((i * 7919 + 13) % 251);
    writeFileBytes(path, bytes);
    const QList<dbtest::Row> table = dbtest::readTable(path);

    auto opened = Database::openWithRecordset(path);
    QVERIFY(!opened.database.historyUsable());
    RecordHistory history(opened.database);
    QVERIFY(!history.usable());
    // With history unusable the query gives an empty list and does not throw, even for a record
    // that had versions.
    QVERIFY(history.versions(opened.recordset->recordId()).empty());
    opened.recordset->MoveNext();
    opened.recordset->Edit();
    opened.recordset->setField("WebSiteName", "saved");
    opened.recordset->Update();
    // The save itself succeeds; 0 says that no history row was written for it.
    QCOMPARE(opened.recordset->lastVersion(), qint64(0));
    QList<dbtest::Row> expected = table;
    // Second row, field 1, which is WebSiteName.
    expected[1][1] = QStringLiteral("saved");
    QCOMPARE(dbtest::readTable(path), expected);
}

void TestRecordHistory::missingHistoryMadeAnew()
{
    const QString path = makeDb();
    Database::open(path).close();
    Raw(path).mustExec("DROP TABLE DataHistory");
    auto opened = Database::openWithRecordset(path);
    // Told once, and from now on recorded again.
    QVERIFY(!opened.database.historyUsable());
    // The two answers differ on purpose: historyUsable tells what the open found, while
    // RecordHistory sees the table that open has just made.
    QVERIFY(RecordHistory(opened.database).usable());
    QCOMPARE(count(path, "SELECT count(*) FROM DataHistory"), 0);
    opened.recordset->Delete();
    QCOMPARE(count(path, "SELECT count(*) FROM DataHistory WHERE Kind = 'deleted'"), 1);
    // The new table is good for more than recording: the delete can be undone from it.
    opened.recordset->revertTo(opened.recordset->lastVersion(), true);
    QCOMPARE(opened.recordset->RecordCount(), 3);
}

// Supplies a main with a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestRecordHistory)
#include "tst_recordhistory.moc"
