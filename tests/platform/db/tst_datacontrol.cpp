// The data control on real boxes: what the boxes show after every move, what a typed change
// writes to the file when the control leaves the row, and the navigator's arrows.
#include "support/BadFiles.h"
#include "support/DbTestUtil.h"
#include "support/ErrorCapture.h"
#include "support/FileBytes.h"

#include "platform/db/DataControl.h"
#include "platform/db/DbErrors.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace kestrine;
using dbtest::Raw;

namespace {

// Every value carries the row number, so a text in the wrong box or from the wrong row shows up in
// a comparison. The order must be that of dbtest::fields(); fullRow(2)[1], for instance, is the
// WebSiteName "r2".
dbtest::Row fullRow(int i)
{
    const QString n = QString::number(i);
    return {"user" + n, "r" + n, "login" + n, "pw" + n, "http://r" + n, "type" + n, "comment " + n};
}

// The seven boxes of a record form, bound to their fields, and the control.
struct Form {
    // Parent of the boxes and the control, which are deleted with it; the pointers below own
    // nothing.
    QWidget window;
    // Indexed as in dbtest::fields(). Comments, at index 6, has its own widget and is not in this
    // array.
    QLineEdit* line[6] = {};
    QPlainTextEdit* comments = nullptr;
    DataControl* control = nullptr;

    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        const QStringList& f = dbtest::fields();
        for (int i = 0; i < 6; ++i) {
            line[i] = new QLineEdit(&window);
            layout->addWidget(line[i]);
        }
        comments = new QPlainTextEdit(&window);
        layout->addWidget(comments);
        control = new DataControl(&window);
        layout->addWidget(control);
        // Binding comes before any Refresh, so the first record already finds all seven boxes.
        for (int i = 0; i < 6; ++i)
            control->bind(line[i], f[i]);
        control->bind(comments, "Comments");
        window.show();
    }
    // Valid for the six single-line fields only; "Comments" would index past the array.
    QLineEdit* box(const QString& field) const { return line[dbtest::fields().indexOf(field)]; }
    QStringList texts() const
    {
        QStringList t;
        for (QLineEdit* l : line)
            t << l->text();
        return t << comments->toPlainText();
    }
    // Needs a bound control: recordset() is null after a failed Refresh or after close().
    Recordset& rs() const { return *control->recordset(); }
};

// What the boxes should show on a given row; -1 stands for no current record, seven empty texts.
// Null and empty strings compare equal here.
QStringList shown(int row)
{
    return row < 0 ? QStringList(7, QString()) : fullRow(row);
}

// Counts this process's descriptors that point at the file, by following the links in
// /proc/self/fd, so it works on Linux only. The path must exist and is made canonical first,
// because the links name the resolved file. A count of 0 proves that the engine has let go of it.
int openHandles(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    int n = 0;
    for (const QFileInfo& fd :
         QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        n += fd.symLinkTarget() == target;
    return n;
}

}  // namespace

// Tests look at the control from three sides: the texts in the boxes, the recordset's position and
// mode, and the table as a separate raw connection reads it. The last one shows what really
// reached the file, whatever the control believes.
class TestDataControl : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    // Creates a database with rows 0 to rows - 1 and returns its path. A name can be used once per
    // test: a second CREATE TABLE in the same file would abort the run.
    QString makeDb(int rows, const QString& name = QStringLiteral("data.mdb"))
    {
        QList<dbtest::Row> r;
        for (int i = 0; i < rows; ++i)
            r << fullRow(i);
        dbtest::createTable(dir_->filePath(name), r);
        return dir_->filePath(name);
    }
    // A form bound to a fresh data.mdb and standing on row 0, or on no record when rows is 0. The
    // properties are set first because Refresh is what opens the file with them.
    std::unique_ptr<Form> openForm(int rows)
    {
        auto form = std::make_unique<Form>();
        form->control->setDatabaseName(makeDb(rows));
        form->control->setRecordSource("Data");
        form->control->setRecordsetType(DataControl::kDynaset);
        form->control->Refresh();
        return form;
    }

private slots:
    // Runs before every test function and every data row. Replacing the old directory deletes it
    // with its files, so no row sees what another one wrote.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void refreshShowsFirstRow();
    void movesRefillBoxes_data();
    void movesRefillBoxes();
    void leavingWritesUnlockedChanges_data();
    void leavingWritesUnlockedChanges();
    void newRowBelongsToBoxes_data();
    void newRowBelongsToBoxes();
    void updateRecordWritesNow();
    void updateControlsDiscardsTyping();
    void arrowsStopAtFirstAndLast_data();
    void arrowsStopAtFirstAndLast();
    void mouseDownComesBeforeTheMove();
    void failedSaveOnLeaveKeepsTyping();
    void failedRefreshLeavesUnbound();
    void provenRefreshStillChecksTheTable_data();
    void provenRefreshStillChecksTheTable();
    void refreshClosesThePreviousFile();
};

void TestDataControl::refreshShowsFirstRow()
{
    const QString path = makeDb(0);
    // Five of the seven fields are left Null, to see that Null shows as an empty box.
    Raw(path).mustExec("INSERT INTO Data (WebSiteName, Comments) VALUES ('only', NULL)");
    Form form;
    // Refresh has to clear this text although the field behind it is Null; skipping Null fields
    // would leave it standing.
    form.box("UserName")->setText("stale");
    form.control->setDatabaseName(path);
    // No record source or recordset type was set on this form, so this also covers the control's
    // defaults.
    form.control->Refresh();
    QCOMPARE(form.texts(), (QStringList {"", "only", "", "", "", "", ""}));
    QCOMPARE(form.rs().RecordCount(), 1);

    // An empty table binds fine and shows empty boxes.
    form.control->setDatabaseName(makeDb(0, "empty.mdb"));
    form.control->Refresh();
    QCOMPARE(form.texts(), shown(-1));
    // BOF and EOF both true is the mark of a recordset without rows.
    QVERIFY(form.rs().BOF() && form.rs().EOF_());
}

void TestDataControl::movesRefillBoxes_data()
{
    QTest::addColumn<QString>("move");
    // Index of the row whose values the boxes must show after the move.
    QTest::addColumn<int>("row");  // -1: empty boxes
    QTest::newRow("next arrow") << "arrow" << 1;
    QTest::newRow("MoveNext") << "next" << 1;
    QTest::newRow("MoveLast") << "last" << 2;
    QTest::newRow("FindFirst") << "find" << 2;
    QTest::newRow("AddNew empties") << "add" << -1;
    QTest::newRow("CancelUpdate restores") << "cancel" << 0;
    QTest::newRow("Delete leaves no record") << "delete" << -1;
    QTest::newRow("past the end") << "eof" << -1;
}

void TestDataControl::movesRefillBoxes()
{
    QFETCH(QString, move);
    QFETCH(int, row);
    auto form = openForm(3);
    Recordset& rs = form->rs();
    // Preparation, done before the spies exist so that its signals are not counted: CancelUpdate
    // needs a pending AddNew, and the step past the end must start from the last row.
    if (move == "cancel")
        rs.AddNew();
    if (move == "eof")
        rs.MoveLast();
    QSignalSpy site(form->box("WebSiteName"), &QLineEdit::textChanged);
    QSignalSpy comments(form->comments, &QPlainTextEdit::textChanged);
    QSignalSpy reposition(form->control, &DataControl::Reposition);

    if (move == "arrow")
        QTest::mouseClick(form->control->nextButton(), Qt::LeftButton);
    if (move == "next")
        rs.MoveNext();
    if (move == "last")
        rs.MoveLast();
    // The stored name is "r2"; Like must match it without regard to case.
    if (move == "find")
        rs.FindFirst(u"[WebSiteName] Like 'R2'");
    if (move == "add")
        rs.AddNew();
    if (move == "cancel")
        rs.CancelUpdate();
    if (move == "delete")
        rs.Delete();
    if (move == "eof")
        rs.MoveNext();

    QCOMPARE(form->texts(), shown(row));
    QVERIFY(!site.isEmpty());
    // Only the last change counts, so a box may be cleared before it is filled, as long as it ends
    // on the right text.
    QCOMPARE(site.last().first().toString(), shown(row)[1]);
    QVERIFY(!comments.isEmpty());
    // One move gives exactly one Reposition, including those that end without a current record.
    QCOMPARE(reposition.size(), 1);
}

void TestDataControl::leavingWritesUnlockedChanges_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("typed");  // typed by the user, or put there by program code
    // Six ways to leave a row, each with a change that must be saved and one that must not. Typing
    // into a locked box is no case of its own, since a read-only box takes no keys.
    for (const char* leave : {"arrow", "next", "find", "add", "refresh", "close"}) {
        QTest::addRow("%s, typed into unlocked box", leave) << leave << "WebSiteAdd" << false << true;
        QTest::addRow("%s, set into locked box", leave) << leave << "WebSiteAdd" << true << false;
    }
    // Text set by program code is saved like typed text; the lock decides, not the origin of the
    // change.
    QTest::newRow("next, set into unlocked box") << "next"
                                                 << "WebSiteAdd" << false << false;
    QTest::newRow("next, typed into comments") << "next"
                                               << "Comments" << false << true;
    QTest::newRow("arrow, set into locked comments") << "arrow"
                                                     << "Comments" << true << false;
}

void TestDataControl::leavingWritesUnlockedChanges()
{
    QFETCH(QString, leave);
    QFETCH(QString, field);
    QFETCH(bool, locked);
    QFETCH(bool, typed);
    auto form = openForm(3);
    const QString path = form->control->DatabaseName();
    const int column = dbtest::fields().indexOf(field);
    const QString old = fullRow(0)[column];
    const QString changed = old + " typed";

    if (field == "Comments") {
        form->comments->setReadOnly(locked);
        if (typed) {
            // Keys are inserted at the cursor, so it goes to the end first; otherwise the result
            // would not be the old text followed by " typed".
            form->comments->moveCursor(QTextCursor::End);
            QTest::keyClicks(form->comments, " typed");
        } else {
            form->comments->setPlainText(changed);
        }
        QCOMPARE(form->comments->toPlainText(), changed);
    } else {
        QLineEdit* box = form->box(field);
        box->setReadOnly(locked);
        if (typed) {
            box->end(false);
            QTest::keyClicks(box, " typed");
        } else {
            box->setText(changed);
        }
        // Confirms that the box holds the change even when locked. An old value found in the file
        // later is then due to the lock and not to a text that never arrived.
        QCOMPARE(box->text(), changed);
    }
    QCOMPARE(dbtest::readTable(path)[0][column], old);  // nothing written while still on the row

    if (leave == "arrow")
        QTest::mouseClick(form->control->nextButton(), Qt::LeftButton);
    if (leave == "next")
        form->rs().MoveNext();
    if (leave == "find")
        form->rs().FindFirst(u"[WebSiteName] Like 'r2'");
    // AddNew leaves the row too, so the change to row 0 must be written before the boxes are
    // emptied for the new one.
    if (leave == "add")
        form->rs().AddNew();
    if (leave == "refresh")
        form->control->Refresh();
    if (leave == "close")
        form->control->close();

    QCOMPARE(dbtest::readTable(path)[0][column], locked ? old : changed);
    // Only that field of that row changed.
    QList<dbtest::Row> expected {fullRow(0), fullRow(1), fullRow(2)};
    if (!locked)
        expected[0][column] = changed;
    // Comparing the whole table also shows that a pending AddNew has put no fourth row into the
    // file.
    QCOMPARE(dbtest::readTable(path), expected);
    // And the boxes show what the new position holds, not the stale typing.
    if (leave == "refresh")
        QCOMPARE(form->texts(), expected[0]);
}

void TestDataControl::newRowBelongsToBoxes_data()
{
    QTest::addColumn<QString>("save");
    QTest::newRow("UpdateRecord") << "update";
    QTest::newRow("leaving by the arrow") << "arrow";
    QTest::newRow("leaving by MoveLast") << "last";
}

void TestDataControl::newRowBelongsToBoxes()
{
    QFETCH(QString, save);
    auto form = openForm(2);
    const QString path = form->control->DatabaseName();
    form->rs().AddNew();
    QCOMPARE(form->texts(), shown(-1));
    QTest::keyClicks(form->box("UserName"), "zoe");
    QTest::keyClicks(form->box("WebSiteName"), "new site");
    QTest::keyClicks(form->comments, "two");
    // Return inserts a line break in the multi-line box, which must reach the file as a single \n.
    QTest::keyClick(form->comments, Qt::Key_Return);
    QTest::keyClicks(form->comments, "lines");

    if (save == "update")
        form->control->UpdateRecord();
    if (save == "arrow")
        QTest::mouseClick(form->control->nextButton(), Qt::LeftButton);
    if (save == "last")
        form->rs().MoveLast();

    const QList<dbtest::Row> table = dbtest::readTable(path);
    QCOMPARE(table.size(), 3);
    // Rows are read in rowid order, so the new one comes last. Boxes left empty are expected as
    // null strings, but an empty text in the file would compare equal.
    QCOMPARE(table[2],
             (dbtest::Row {"zoe", "new site", QString(), QString(), QString(), QString(), "two\nlines"}));
    // Once the new row is saved, no add may stay pending, whichever way it was saved.
    QCOMPARE(form->rs().EditMode(), Recordset::Mode::None);
    QCOMPARE(form->rs().RecordCount(), 3);
    // UpdateRecord stays on the row that was current before AddNew; the moves went on.
    const int expectedRow = save == "update" ? 0 : save == "arrow" ? 1 : 2;
    // The arrow moves on from row 0, which was current before AddNew, and lands on row 1, "r1".
    // MoveLast goes to index 2, the row just added.
    QCOMPARE(form->box("WebSiteName")->text(),
             expectedRow == 2 ? QString("new site") : fullRow(expectedRow)[1]);
}

void TestDataControl::updateRecordWritesNow()
{
    auto form = openForm(2);
    const QString path = form->control->DatabaseName();
    form->box("Password")->setText("secret");  // as Save does, by program code
    form->control->UpdateRecord();
    QCOMPARE(dbtest::readTable(path)[0][3], QStringLiteral("secret"));
    // UpdateRecord finishes the edit it needed for writing and leaves the record out of edit mode.
    QCOMPARE(form->rs().EditMode(), Recordset::Mode::None);

    // With nothing changed, or only a locked box changed, there is nothing to write.
    const QByteArray before = fileBytes(path);
    // The first pass has no change at all, the second one only in a locked box. Both must end in
    // the error for nothing to write.
    for (bool lockedChange : {false, true}) {
        if (lockedChange) {
            form->box("UserName")->setReadOnly(true);
            form->box("UserName")->setText("ignored");
        }
        try {
            form->control->UpdateRecord();
            // Reached only if UpdateRecord returns normally; QFAIL then ends the test, and the
            // catch below is left to the expected error.
            QFAIL("UpdateRecord wrote without a change");
        } catch (const AppError& e) {
            QVERIFY(dberr::isNothingToWrite(e));
        }
    }
    // Identical bytes rule out even a write that stores the old values again.
    QCOMPARE(fileBytes(path), before);
}

void TestDataControl::updateControlsDiscardsTyping()
{
    auto form = openForm(2);
    const QString path = form->control->DatabaseName();
    QTest::keyClicks(form->box("WebSiteAdd"), "/typed");
    // Fills the boxes from the record again and drops the pending change. If only the text were
    // reset and the box still counted as changed, the MoveNext below could try to save.
    form->control->UpdateControls();
    QCOMPARE(form->box("WebSiteAdd")->text(), fullRow(0)[4]);
    form->rs().MoveNext();
    QCOMPARE(dbtest::readTable(path), (QList<dbtest::Row> {fullRow(0), fullRow(1)}));
}

void TestDataControl::arrowsStopAtFirstAndLast_data()
{
    QTest::addColumn<int>("rows");
    // Clicks separated by blanks, named by the sign on the arrow: > next, < previous, >| last, |<
    // first.
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<int>("row");  // -1: no row, empty boxes
    // Starting on row 0, five clicks give rows 1, 2, 2, 2, 2.
    QTest::newRow("next stops on the last") << 3 << "> > > > >" << 2;
    QTest::newRow("previous stops on the first") << 3 << "> < < <" << 0;
    QTest::newRow("last, then next") << 3 << ">| >" << 2;
    // Last goes to row 2, first back to row 0, and previous stays there.
    QTest::newRow("first, then previous") << 3 << ">| |< <" << 0;
    QTest::newRow("one row") << 1 << "> < >| |<" << 0;
    QTest::newRow("empty table") << 0 << "> < >| |<" << -1;
}

void TestDataControl::arrowsStopAtFirstAndLast()
{
    QFETCH(int, rows);
    QFETCH(QString, clicks);
    QFETCH(int, row);
    auto form = openForm(rows);
    QSignalSpy errors(form->control, &DataControl::errorOccurred);
    for (const QString& c : clicks.split(u' ')) {
        QToolButton* b = c == ">"    ? form->control->nextButton()
                         : c == "<"  ? form->control->previousButton()
                         : c == ">|" ? form->control->lastButton()
                                     : form->control->firstButton();
        QTest::mouseClick(b, Qt::LeftButton);
        // Checked after each click, because a step past the end that a later click undoes would
        // not show in the final position. An empty table has no record to stand on.
        QVERIFY(rows == 0 || form->rs().hasCurrentRecord());  // never BOF or EOF
    }
    QCOMPARE(form->texts(), shown(row));
    // AbsolutePosition is -1 without a current record, the same value the table uses for empty
    // boxes.
    QCOMPARE(form->rs().AbsolutePosition(), row);
    // Stopping at either end, or clicking on an empty table, is no error and must not be reported
    // as one.
    QCOMPARE(errors.size(), 0);
}

void TestDataControl::mouseDownComesBeforeTheMove()
{
    auto form = openForm(3);
    QList<QPair<int, int>> seen;  // button, position when the press arrived
    // Notes the position at the moment of the signal, which tells whether the press is announced
    // before or after the arrow moves the record.
    connect(form->control, &DataControl::mouseDown, form->control, [&](Qt::MouseButton b) {
        seen.append({int(b), form->rs().AbsolutePosition()});
    });
    QTest::mouseClick(form->control->nextButton(), Qt::LeftButton);
    QTest::mouseClick(form->control->lastButton(), Qt::LeftButton);
    // Sent to the control itself, not to an arrow: the press is announced, but no move follows.
    QTest::mousePress(form->control, Qt::RightButton, {}, QPoint(1, 1));
    // Next is pressed on row 0 and moves to 1, last is pressed on row 1 and moves to 2, and the
    // right button finds row 2. Announcing after the move would give 1, 2, 2.
    QCOMPARE(seen, (QList<QPair<int, int>> {{Qt::LeftButton, 0}, {Qt::LeftButton, 1}, {Qt::RightButton, 2}}));
    QCOMPARE(form->rs().AbsolutePosition(), 2);

    // Each arrow can be found by a screen reader.
    QSet<QString> names;
    for (QToolButton* b : {form->control->firstButton(), form->control->previousButton(),
                           form->control->nextButton(), form->control->lastButton()})
        names.insert(b->accessibleName());
    // Four different names are left only if no two arrows share one; the next check rules out an
    // empty name among them.
    QCOMPARE(names.size(), 4);
    QVERIFY(!names.contains(QString()));
}

void TestDataControl::failedSaveOnLeaveKeepsTyping()
{
    auto form = openForm(3);
    const QString path = form->control->DatabaseName();
    // Keeps the wait for the locked file short, so that the save below fails soon.
    form->control->database()->setBusyTimeout(20);
    QSignalSpy errors(form->control, &DataControl::errorOccurred);
    QTest::keyClick(form->box("WebSiteAdd"), Qt::Key_End);  // a reached record shows from the start
    QTest::keyClicks(form->box("WebSiteAdd"), "/typed");
    {
        // A second connection holds the file for the length of this block, so the save that the
        // arrow starts cannot get its lock.
        Raw locker(path);
        locker.mustExec("BEGIN EXCLUSIVE");
        QTest::mouseClick(form->control->nextButton(), Qt::LeftButton);
        // A click has no caller to catch an exception, so the failure arrives as a signal with the
        // error number as its first argument. The move is given up: position and typed text stay
        // as they were.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toInt(), dberr::Locked);
        QCOMPARE(form->rs().AbsolutePosition(), 0);
        QCOMPARE(form->box("WebSiteAdd")->text(), fullRow(0)[4] + "/typed");
        locker.mustExec("ROLLBACK");
    }
    // With the lock gone, the same click saves and moves on. This works only if the failed attempt
    // left the text marked as changed.
    QTest::mouseClick(form->control->nextButton(), Qt::LeftButton);
    QCOMPARE(form->rs().AbsolutePosition(), 1);
    QCOMPARE(dbtest::readTable(path)[0][4], fullRow(0)[4] + "/typed");
}

void TestDataControl::failedRefreshLeavesUnbound()
{
    auto form = openForm(2);
    const QString good = form->control->DatabaseName();
    QFile bad(dir_->filePath("bad.mdb"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("garbage that is not a database, long enough to have a header of a hundred bytes "
              "......................................................");
    // Closing flushes the buffered bytes, so that Refresh finds the whole content on disk.
    bad.close();

    // The first round starts from a bound control, the second from the unbound one that the first
    // failure left behind.
    for (const QString& path : {dir_->filePath("missing.mdb"), bad.fileName()}) {
        form->control->setDatabaseName(path);
        // Stays 0 if Refresh does not throw, which matches neither of the accepted numbers.
        int number = 0;
        try {
            form->control->Refresh();
        } catch (const AppError& e) {
            number = e.number;
        }
        QVERIFY(number == dberr::FileNotFound || number == dberr::UnrecognisedFormat);
        QVERIFY(form->control->recordset() == nullptr);
        QCOMPARE(form->texts(), shown(-1));
        // The earlier file must be closed even though the new one could not be opened; a control
        // that kept it could go on writing to the wrong file.
        QCOMPARE(openHandles(good), 0);
        QTest::mouseClick(form->control->nextButton(), Qt::LeftButton);  // unbound: nothing happens
        QCOMPARE(form->texts(), shown(-1));
    }
    // Unlike the arrows, which do nothing on an unbound control, a direct call to UpdateRecord
    // reports the closed object.
    try {
        form->control->UpdateRecord();
        QFAIL("UpdateRecord on an unbound control");
    } catch (const AppError& e) {
        QCOMPARE(e.number, dberr::ObjectClosed);
    }
}

// Open-and-bind proves a file before its refresh skips the quick check; the refresh itself must
// still refuse a file whose table Data is missing or incomplete.
void TestDataControl::provenRefreshStillChecksTheTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("no table Data") << "no table Data" << int(dberr::TableNotFound);
    QTest::newRow("Data is a view") << "Data is a view" << int(dberr::TableNotFound);
    QTest::newRow("field missing") << "field missing" << int(dberr::FieldNotFound);
}

void TestDataControl::provenRefreshStillChecksTheTable()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    // Starting from a bound form shows that the failure also removes the old recordset and empties
    // the boxes, which held row 0.
    auto form = openForm(2);
    const QString path = dir_->filePath("other.mdb");
    // The row's kind tells badfile::make which sort of file to build at this path.
    badfile::make(kind, path, dir_->path());
    form->control->setDatabaseName(path);
    QCOMPARE(errorNumber([&] { form->control->refreshProven(); }), error);
    QVERIFY(form->control->recordset() == nullptr);
    QCOMPARE(form->texts(), shown(-1));
}

void TestDataControl::refreshClosesThePreviousFile()
{
    auto form = openForm(2);
    const QString first = form->control->DatabaseName();
    // Without this check, the count of 0 further down would also pass if openHandles never found
    // anything.
    QVERIFY(openHandles(first) > 0);
    const QString second = dir_->filePath("second.mdb");
    // Row 7 shares no value with rows 0 and 1 of the first file, so the texts show which file the
    // boxes were filled from.
    dbtest::createTable(second, {fullRow(7)});
    form->control->setDatabaseName(second);
    form->control->Refresh();
    QCOMPARE(openHandles(first), 0);
    QCOMPARE(form->texts(), fullRow(7));
    // Closing releases the file, drops the recordset and empties the boxes, the same state that a
    // failed Refresh leaves.
    form->control->close();
    QCOMPARE(openHandles(second), 0);
    QVERIFY(form->control->recordset() == nullptr);
    QCOMPARE(form->texts(), shown(-1));
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestDataControl)
#include "tst_datacontrol.moc"
