// Undo, redo and the two history windows through the real main window's Database menu: what
// lands in the file, what the status bar and the message boxes say, and when the items can be
// chosen.
#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "history/HistoryMenu.h"
#include "history/frmDeletedRecords.h"
#include "history/frmRecordHistory.h"
#include "platform/db/Database.h"
#include "records/cipher/FieldCipher.h"
#include "support/UiDrivers.h"
#include "support/MainWindowHarness.h"
#include "support/StoredRows.h"

using namespace kestrine;

namespace {

struct Started : MainWindowHarness {
    Started()
    {
        settings.store(QStringLiteral("Users"), QStringLiteral("UserOne"), QStringLiteral("Ann"));
        writeDatabase(fixture::twelve());
    }
    QList<QStringList> stored() const { return storedrows::data(dbPath()); }
    QString panel1() { return ui().status->panelText(1); }
    bool canUndo() { return ui().mnuUndo->isEnabled(); }
    bool canRedo() { return ui().mnuRedo->isEnabled(); }
};

QString cell(QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// To the first record by the record navigator's arrow, which a move from the menu leaves on.
void toFirst(Started& h)
{
    QTest::mouseClick(h.ui().Data1->firstButton(), Qt::LeftButton);
}

// One change through the window: "add" a record, "change" the password of the first one
// (Amazon) or "delete" the first one.
void makeChange(Started& h, const QString& change, const QString& password = QStringLiteral("n3w-Pass"))
{
    MainForm& ui = h.ui();
    if (change == QStringLiteral("add")) {
        ui.mnuAddNew->trigger();
        ui.cmbUsers->setCurrentIndex(ui.cmbUsers->findText(QStringLiteral("Ann")));
        typeInto(ui.txtWebName, QStringLiteral("Lantern Books"));
        typeInto(ui.txtLogEnter, QStringLiteral("ann.l"));
        typeInto(ui.Text1, QStringLiteral("pw13"));
        ui.mnuSave->trigger();
    } else if (change == QStringLiteral("change")) {
        toFirst(h);
        QTest::mouseClick(ui.txtWebName, Qt::LeftButton);
        ui.mnuEditRecords->trigger();
        typeInto(ui.Text1, password);
        ui.mnuSave->trigger();
    } else {
        toFirst(h);
        h.prompts.answerNext(Answer::Yes);
        ui.mnuDelete->trigger();
    }
}

}  // namespace

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void itemsAtTheEndOfTheDatabaseMenu();
    void undoAndRedoRestoreTheStoredBytes_data();
    void undoAndRedoRestoreTheStoredBytes();
    void itemsFollowTheStacksAndTheMode();
    void undoRefusedWhenTheRecordMovedOn_data();
    void undoRefusedWhenTheRecordMovedOn();
    void historyWindowListsTheVersionsAndRestoresOne();
    void deletedRecordsWindowFiltersAndRestores();
    void unreadableHistoryIsToldOncePerFile();
};

void TestHistory::itemsAtTheEndOfTheDatabaseMenu()
{
    Started h;
    startActive(h);
    MainForm& ui = h.ui();
    // After the menu's own items and a separator; only the health report comes after them.
    const QList<QAction*> items = ui.mnuDatabase->actions();
    const qsizetype first = items.indexOf(ui.mnuUndo) - 1;
    QVERIFY(first > 0);
    const QList<QAction*> ours = items.mid(first, 5);
    QCOMPARE(ours.size(), 5);
    QVERIFY(ours[0]->isSeparator());
    QCOMPARE(ours[1], ui.mnuUndo);
    QCOMPARE(ours[2], ui.mnuRedo);
    QCOMPARE(ours[3], ui.mnuRecordHistory);
    QCOMPARE(ours[4], ui.mnuDeletedRecords);
    QCOMPARE(ui.mnuUndo->text().remove(QLatin1Char('&')), QStringLiteral("Undo Last Change"));
    QCOMPARE(ui.mnuRedo->text().remove(QLatin1Char('&')), QStringLiteral("Redo Change"));
    QCOMPARE(ui.mnuRecordHistory->text().remove(QLatin1Char('&')), QStringLiteral("Record History..."));
    QCOMPARE(ui.mnuDeletedRecords->text().remove(QLatin1Char('&')), QStringLiteral("Deleted Records..."));
    QCOMPARE(ui.mnuUndo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(ui.mnuRedo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    QCOMPARE(ui.mnuRecordHistory->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    // The item before ours is still the maintenance submenu.
    QCOMPARE(items[first - 1]->menu(), ui.mnuDataMaint);
}

void TestHistory::undoAndRedoRestoreTheStoredBytes_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("undone");  // the first status panel after undo
    QTest::addColumn<QString>("shownAfterUndo");
    QTest::addColumn<QString>("shownAfterRedo");
    QTest::newRow("add") << "add"
                         << "addition of Lantern Books"
                         << "Kite Store"
                         << "Lantern Books";
    QTest::newRow("change") << "change"
                            << "change of Amazon"
                            << "Amazon"
                            << "Amazon";
    QTest::newRow("delete") << "delete"
                            << "deletion of Amazon"
                            << "Amazon"
                            << "Bank of Kestrel";
}

void TestHistory::undoAndRedoRestoreTheStoredBytes()
{
    QFETCH(QString, change);
    QFETCH(QString, undone);
    QFETCH(QString, shownAfterUndo);
    QFETCH(QString, shownAfterRedo);
    Started h;
    startActive(h);
    MainForm& ui = h.ui();
    const QList<QStringList> before = h.stored();
    makeChange(h, change);
    const QList<QStringList> after = h.stored();
    QVERIFY(after != before);

    ui.mnuUndo->trigger();
    QCOMPARE(h.stored(), before);
    QCOMPARE(h.panel1(), QStringLiteral("Undone: ") + undone);
    QCOMPARE(ui.txtWebName->text(), shownAfterUndo);

    ui.mnuRedo->trigger();
    QCOMPARE(h.stored(), after);
    QCOMPARE(h.panel1(), QStringLiteral("Redone: ") + undone);
    QCOMPARE(ui.txtWebName->text(), shownAfterRedo);

    // And back once more: a redone change is undone like any other.
    ui.mnuUndo->trigger();
    QCOMPARE(h.stored(), before);
}

void TestHistory::itemsFollowTheStacksAndTheMode()
{
    Started h;
    startActive(h);
    MainForm& ui = h.ui();
    QVERIFY(!h.canUndo());
    QVERIFY(!h.canRedo());
    QVERIFY(ui.mnuRecordHistory->isEnabled());
    QVERIFY(ui.mnuDeletedRecords->isEnabled());

    makeChange(h, QStringLiteral("change"));
    QVERIFY(h.canUndo());
    QVERIFY(!h.canRedo());
    // The shortcut works from the window, as the menu item does.
    pressKeyInWindow(h.window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(h.panel1(), QStringLiteral("Undone: change of Amazon"));
    QVERIFY(!h.canUndo());
    QVERIFY(h.canRedo());

    // While a record is edited nothing is undone, nor is a history window opened.
    ui.mnuEditRecords->trigger();
    QVERIFY(!h.canUndo());
    QVERIFY(!h.canRedo());
    QVERIFY(!ui.mnuRecordHistory->isEnabled());
    QVERIFY(!ui.mnuDeletedRecords->isEnabled());
    ui.mnuCancel->trigger();
    QVERIFY(h.canRedo());
    QVERIFY(ui.mnuRecordHistory->isEnabled());

    // A new change clears what could be redone.
    makeChange(h, QStringLiteral("change"), QStringLiteral("other-Pass"));
    QVERIFY(h.canUndo());
    QVERIFY(!h.canRedo());
    const QList<QStringList> changed = h.stored();
    pressKeyInWindow(h.window.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(h.stored(), changed);

    // An address typed while browsing is the box's to undo until the move that writes it; then
    // it is a change like the others.
    toFirst(h);
    typeInto(ui.txtWebSiteAdd, QStringLiteral("https://typed.example"));
    QVERIFY(!h.canUndo());
    QVERIFY(!ui.mnuRecordHistory->isEnabled());
    QTest::mouseClick(ui.Data1->nextButton(), Qt::LeftButton);
    QVERIFY(h.stored() != changed);
    QVERIFY(h.canUndo());
    ui.mnuUndo->trigger();
    QCOMPARE(h.stored(), changed);
    QCOMPARE(h.panel1(), QStringLiteral("Undone: change of Amazon"));
}

void TestHistory::undoRefusedWhenTheRecordMovedOn_data()
{
    QTest::addColumn<bool>("deleteIt");  // what another copy of Kestrine did to the record meanwhile
    QTest::addColumn<QString>("text");
    QTest::newRow("changed")
        << false
        << "The change of Amazon cannot be undone: the record has been changed since.\r\n"
           "Nothing was changed.";
    QTest::newRow("deleted")
        << true
        << "The change of Amazon cannot be undone: the record has been deleted since.\r\n"
           "Nothing was changed.";
}

void TestHistory::undoRefusedWhenTheRecordMovedOn()
{
    QFETCH(bool, deleteIt);
    QFETCH(QString, text);
    Started h;
    startActive(h);
    makeChange(h, QStringLiteral("change"));
    {
        Database other = Database::open(h.dbPath());
        const std::unique_ptr<Recordset> rs = other.openRecordset();
        rs->FindFirst(u"[WebSiteName] Like 'Amazon'");
        QVERIFY(!rs->NoMatch());
        if (deleteIt) {
            rs->Delete();
        } else {
            rs->Edit();
            rs->setField(QStringLiteral("Comments"), QStringLiteral("changed elsewhere"));
            rs->Update();
        }
    }
    const QList<QStringList> before = h.stored();
    h.prompts.clear();

    h.ui().mnuUndo->trigger();

    QCOMPARE(h.stored(), before);
    QCOMPARE(h.prompts.records.size(), 1);
    QCOMPARE(h.prompts.lastMessage().text, text);
    QCOMPARE(h.prompts.lastMessage().title, QStringLiteral("Kestrine"));
    QCOMPARE(h.prompts.lastMessage().icon, Icon::Exclamation);
    // That change can never be undone now: the item says so by being off.
    QVERIFY(!h.canUndo());
}

void TestHistory::historyWindowListsTheVersionsAndRestoresOne()
{
    Started h;
    startActive(h);
    MainForm& ui = h.ui();
    const QList<QStringList> original = h.stored();
    makeChange(h, QStringLiteral("change"), QStringLiteral("pwA2"));
    makeChange(h, QStringLiteral("change"), QStringLiteral("pwA3"));
    const QList<QStringList> newest = h.stored();
    toFirst(h);
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Amazon"));

    bool shown = false;
    whenModal<frmRecordHistory>([&](frmRecordHistory& window) {
        // A failed check leaves the window: it must not wait for a click that never comes.
        const auto closeAtEnd = qScopeGuard([&] {
            if (window.isVisible())
                window.reject();
        });
        shown = true;
        QCOMPARE(window.windowTitle(), QStringLiteral("Record History"));
        auto* table = child<QTableWidget>(&window, "tblVersions");
        QCOMPARE(table->rowCount(), 3);
        // Newest first: the current version, the one before it, the record as it was first.
        QCOMPARE(cell(table, 0, 1), QStringLiteral("Changed (current)"));
        QCOMPARE(cell(table, 0, 2), QStringLiteral("Password"));
        QCOMPARE(cell(table, 1, 1), QStringLiteral("Changed"));
        QCOMPARE(cell(table, 1, 2), QStringLiteral("Password"));
        // The record as it was before the history knew it: no time, no change.
        QCOMPARE(cell(table, 2, 0), QString());
        QCOMPARE(cell(table, 2, 1), QStringLiteral("Earliest known"));
        QCOMPARE(cell(table, 2, 2), QString());
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(cell(table, row, 4), QStringLiteral("Amazon"));
            QCOMPARE(cell(table, row, 5), QStringLiteral("ann.a"));  // deciphered
            QCOMPARE(cell(table, row, 6), frmRecordHistory::maskedPassword());
        }
        // The time of the change that made the current version, in local time.
        const rawsql::Connection file(h.dbPath(), SQLITE_OPEN_READONLY);
        const QDateTime at = QDateTime::fromString(
            file.value(QStringLiteral("SELECT At FROM DataHistory ORDER BY Version DESC LIMIT 1")),
            Qt::ISODateWithMs);
        QVERIFY(at.isValid());
        QCOMPARE(cell(table, 0, 0), QLocale().toString(at.toLocalTime(), QLocale::ShortFormat));
        auto* reveal = child<QCheckBox>(&window, "chkShowPasswords");
        QTest::mouseClick(reveal, Qt::LeftButton);
        QCOMPARE(cell(table, 0, 6), QStringLiteral("pwA3"));
        QCOMPARE(cell(table, 1, 6), QStringLiteral("pwA2"));
        QCOMPARE(cell(table, 2, 6), QStringLiteral("pw01"));
        // The current version is there already.
        auto* restore = child<QPushButton>(&window, "cmdRestore");
        table->selectRow(0);
        QVERIFY(!restore->isEnabled());
        table->selectRow(2);
        QVERIFY(restore->isEnabled());
        QTest::mouseClick(restore, Qt::LeftButton);
    });
    ui.mnuRecordHistory->trigger();
    QVERIFY(shown);

    // The first version is the current one again, shown, and the restore can be undone.
    QCOMPARE(h.stored(), original);
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Amazon"));
    QCOMPARE(ui.Text2->text(), QStringLiteral("pw01"));
    QVERIFY(h.canUndo());
    QVERIFY(!h.canRedo());
    ui.mnuUndo->trigger();
    QCOMPARE(h.stored(), newest);
    QCOMPARE(h.panel1(), QStringLiteral("Undone: change of Amazon"));
}

void TestHistory::deletedRecordsWindowFiltersAndRestores()
{
    Started h;
    startActive(h);
    MainForm& ui = h.ui();
    const QList<QStringList> original = h.stored();
    const QString amazonId = storedrows::recordId(h.dbPath(), 1);
    QVERIFY(!amazonId.isEmpty());
    makeChange(h, QStringLiteral("delete"));  // Amazon
    makeChange(h, QStringLiteral("delete"));  // Bank of Kestrel, first now
    QCOMPARE(h.stored().size(), 10);
    const QList<QStringList> deleted = h.stored();

    bool shown = false;
    whenModal<frmDeletedRecords>([&](frmDeletedRecords& window) {
        // A failed check leaves the window: it must not wait for a click that never comes.
        const auto closeAtEnd = qScopeGuard([&] {
            if (window.isVisible())
                window.reject();
        });
        shown = true;
        QCOMPARE(window.windowTitle(), QStringLiteral("Deleted Records"));
        auto* table = child<QTableWidget>(&window, "tblDeleted");
        auto* filter = child<QLineEdit>(&window, "txtFilter");
        auto* restore = child<QPushButton>(&window, "cmdRestore");
        QCOMPARE(window.focusWidget(), filter);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(cell(table, 0, 1), QStringLiteral("Bank of Kestrel"));  // newest first
        QCOMPARE(cell(table, 1, 1), QStringLiteral("Amazon"));
        pressKeys(filter, QStringLiteral("am"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(cell(table, 0, 1), QStringLiteral("Amazon"));
        QCOMPARE(cell(table, 0, 2), QStringLiteral("Ann"));
        QCOMPARE(cell(table, 0, 3), QStringLiteral("ann.a"));  // deciphered
        pressKeys(filter, QStringLiteral("x"));
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(!restore->isEnabled());
        QTest::keyClick(filter, Qt::Key_Backspace);
        QCOMPARE(table->rowCount(), 1);
        QVERIFY(restore->isEnabled());
        QTest::mouseClick(restore, Qt::LeftButton);
    });
    ui.mnuDeletedRecords->trigger();
    QVERIFY(shown);

    // Amazon is back as it was, under its id and its old rowid, and shown.
    QList<QStringList> expected = original;
    expected.removeAt(1);  // Bank of Kestrel stays deleted
    QCOMPARE(h.stored(), expected);
    QCOMPARE(storedrows::recordId(h.dbPath(), 1), amazonId);
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Amazon"));
    // Bringing it back is undone like any change.
    ui.mnuUndo->trigger();
    QCOMPARE(h.stored(), deleted);
}

void TestHistory::unreadableHistoryIsToldOncePerFile()
{
    Started h;
    {
        // A history table of the right name that is not one.
        const rawsql::Connection file(h.dbPath());
        file.mustExec(QStringLiteral("CREATE TABLE DataHistory (Nonsense)"));
    }
    startActive(h);
    QCoreApplication::processEvents();
    QCOMPARE(h.prompts.records.size(), 1);
    QCOMPARE(
        h.prompts.lastMessage().text,
        QStringLiteral("The history of this database could not be read. The records work as before; Repair "
                       "Database, on the maintenance window, rebuilds what it can of it."));
    QCOMPARE(h.prompts.lastMessage().title, QStringLiteral("Kestrine"));
    QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("Amazon"));

    // The same file opened again is not told of twice; its records still change.
    h.window->openAndBind(h.dbPath());
    QCoreApplication::processEvents();
    QCOMPARE(h.prompts.records.size(), 1);
    makeChange(h, QStringLiteral("change"));
    QCOMPARE(h.rows().first().Password.toString(),
             FieldCipher().EncryptField(FieldCipher().keys().PasswordKey, QStringLiteral("n3w-Pass")));
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
