// Import and export from the real main window's Database menu: the preview, the progress and
// its cancel, the export's warning, and what lands in the database and the CSV file.
#include <QtTest>

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/widgets/StatusPanels.h"
#include "records/cipher/FieldCipher.h"
#include "support/UiDrivers.h"
#include "support/FileBytes.h"
#include "support/MainWindowHarness.h"
#include "transfer/CsvFile.h"
#include "transfer/RecordTransfer.h"

using namespace kestrine;

namespace {

// Settings section that Started fills with the user names; the keys inside it are Started's
// slotKeys.
const QString kUsers = QStringLiteral("Users");

// Finds a menu action by its object name, so that a test can trigger it without opening the menu.
QAction* action(MainWindowHarness& h, const char* name)
{
    return child<QAction>(h.window.get(), name);
}

// Text of panel 1 of the main window's status bar, where the record count is shown.
QString panel1(MainWindowHarness& h)
{
    return child<StatusPanels>(h.window.get(), "StatusBar1")->panelText(1);
}

// Runs `act` on the first shown modal window that `wanted` accepts, polling on every turn of
// the event loop (an import writes between two turns). The poll ends with `owner` at the latest.
void onModal(QObject* owner, const std::function<bool(QWidget*)>& wanted,
             const std::function<void(QWidget*)>& act)
{
    // The timer is a child of `owner`, so a poll whose window never turns up is deleted along with
    // it and cannot run on into a later test.
    auto* poll = new QTimer(owner);
    poll->setInterval(0);
    // `wanted` and `act` are captured by copy because onModal returns long before they run. What
    // the callers' own lambdas capture by reference must still live when the modal window opens.
    QObject::connect(poll, &QTimer::timeout, [poll, wanted, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && wanted(modal)) {
            // Stopping comes before `act`, since `act` may click buttons or let events run, and a
            // live timer would then fire again and call it a second time. deleteLater is needed
            // because this lambda belongs to the timer's connection: deleting the timer here would
            // destroy the lambda while it is running.
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
}

// Must be called before the import is triggered, because trigger() returns only after the preview
// has been dealt with. If no preview opens, `act` never runs and its checks are skipped silently,
// so a test that depends on them sets a variable inside `act` and checks it afterwards.
void onPreview(QObject* owner, const std::function<void(QWidget*)>& act)
{
    onModal(
        owner, [](QWidget* w) { return w->objectName() == QStringLiteral("frmImportPreview"); }, act);
}

// A cell without an item gives an empty string, so a missing cell shows up as a failed comparison
// and not as a crash on a null pointer.
QString tableCell(QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// Returns the path so that the call can stand directly inside answerNextFile(). The file is
// closed, and its buffer flushed, when `file` goes out of scope on return, before the program
// under test opens it.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too. qFatal ends the whole run: QFAIL is no choice here,
    // as it returns without a value and this function has to return one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The folder comes from the environment at run time, so KESTRINE_TEST_FIXTURES must be set when
// the test is started by hand.
QByteArray fixtureFile(const QString& name)
{
    return fileBytes(qEnvironmentVariable("KESTRINE_TEST_FIXTURES") + QStringLiteral("/fixtures/") + name);
}

// A harness whose main window is already running on a given database and user list. The defaults
// are the twelve fixture records and the users Ann and Bob; the tests' expected counts and names
// build on them.
struct Started : MainWindowHarness {
    explicit Started(const QList<FixtureRecord>& records = fixture::twelve(),
                     const QStringList& users = {"Ann", "Bob"})
    {
        // There are three keys, so `users` may hold at most three names; a fourth would read past
        // the array. With {"Ann", "Bob"}, UserOne becomes Ann, UserTwo becomes Bob and UserThree
        // is not stored. An empty list stores nothing.
        static const char* slotKeys[] = {"UserOne", "UserTwo", "UserThree"};
        for (qsizetype i = 0; i < users.size(); ++i)
            settings.store(kUsers, QString::fromLatin1(slotKeys[i]), users[i]);
        // The user list and the database have to be in place before start(), which brings up the
        // window that works on them.
        writeDatabase(records);
        start();
    }
    // Builds a path inside the harness's own folder; it does not create the file.
    QString file(const QString& name) const { return folder.filePath(name); }
};

}  // namespace

// Each test builds its own Started, so no records, settings or prompts carry over from one to the
// next. The usual order is to queue the answers for the prompts, arm onPreview if a preview is
// expected, trigger the action, and then check messages and rows.
class TestRecordTransfer : public QObject {
    Q_OBJECT
private slots:
    void itemsAtTheEndOfTheMaintenanceMenu();
    void importShowsThePreviewThenTheRecords();
    void previewCancelWritesNothing();
    void longValuesAreCutShortInThePreview();
    void previewStartsWithTheFirstUserOfTheList();
    void progressCancelWritesNothing();
    void filesThatCannotBeImportedAreExplained();
    void importNeedsAUserWhenTheFileNamesNone();
    void nothingMovesWhileARecordIsEdited();
    void previewControlsHaveNames();
    void exportWarnsFirst();
    void exportWritesAFileOnlyTheOwnerReads();
    void exportNeverOverwritesTheOpenDatabase();
    // Qt Test pairs this with the slot of the same name without `_data` and runs that slot once
    // for each row added here. Renaming one means renaming the other.
    void exportNeverOverwritesTheOpenDatabaseUnderAnotherName_data();
    void exportNeverOverwritesTheOpenDatabaseUnderAnotherName();
};

void TestRecordTransfer::itemsAtTheEndOfTheMaintenanceMenu()
{
    Started h;
    // The two stand together after a separator; items added later follow a separator of their own.
    const QList<QAction*> items = child<QMenu>(h.window.get(), "mnuDataMaint")->actions();
    const qsizetype import = items.indexOf(action(h, "mnuImportRecords"));
    // indexOf gives -1 for an action that is not in the menu, so `import >= 1` covers both that
    // case and an item with nothing before it. Together the two conditions keep the indexes import
    // - 1 and import + 1 within the list.
    QVERIFY(import >= 1 && import + 1 < items.size());
    QVERIFY(items[import - 1]->isSeparator());
    QCOMPARE(items[import]->text(), QStringLiteral("&Import Records..."));
    QCOMPARE(items[import + 1], action(h, "mnuExportRecords"));
    QCOMPARE(items[import + 1]->text(), QStringLiteral("&Export Records..."));
    // Export is either the last item, in which case import + 2 equals the size, or a separator
    // follows it. The size test comes first so that the index is never out of range.
    QVERIFY(import + 2 == items.size() || items[import + 2]->isSeparator());
}

void TestRecordTransfer::importShowsThePreviewThenTheRecords()
{
    Started h;
    const QString csv = writeFile(h.file(QStringLiteral("chrome.csv")),
                                  fixtureFile(QStringLiteral("chrome.csv")));
    h.prompts.answerNextFile(csv);

    bool previewed = false;
    onPreview(h.window.get(), [&](QWidget* preview) {
        previewed = true;
        QCOMPARE(preview->windowTitle(), QStringLiteral("Import Records"));
        QCOMPARE(child<QLabel>(preview, "lblLayout")->text(),
                 QStringLiteral("The columns are those of a Chrome, Chromium or Edge export. The file holds "
                                "2 rows: 2 to import, 0 to skip."));
        auto* mapping = child<QTableWidget>(preview, "tblMapping");
        // Each mapping row is joined into one string, "field <- source", so a single comparison
        // covers the number of rows, their order and their content.
        QStringList from;
        for (int row = 0; row < mapping->rowCount(); ++row)
            from << tableCell(mapping, row, 0) + QStringLiteral(" <- ") + tableCell(mapping, row, 1);
        QCOMPARE(from, (QStringList {
                           QStringLiteral("User Name <- (the user chosen below)"),
                           QStringLiteral("Web Site Name <- \u201Cname\u201D"),
                           QStringLiteral("Login Name <- \u201Cusername\u201D"),
                           QStringLiteral("Password <- \u201Cpassword\u201D"),
                           QStringLiteral("Web Site Address <- \u201Curl\u201D"),
                           QStringLiteral("Type Site <- (none: left empty)"),
                           QStringLiteral("Comments <- \u201Cnote\u201D"),
                       }));
        auto* rows = child<QTableWidget>(preview, "tblPreview");
        QCOMPARE(rows->rowCount(), 2);
        // The preview's columns follow the order of the mapping rows above: 0 is the user, 1 the
        // site name, 2 the login name, 3 the password and 6 the comments.
        QCOMPARE(tableCell(rows, 0, 1), QStringLiteral("accounts.example.com"));
        QCOMPARE(tableCell(rows, 0, 2), QStringLiteral("ann@example.com"));
        QCOMPARE(tableCell(rows, 0, 3), QString(8, QChar(0x2022)));  // the password stays hidden
        QCOMPARE(tableCell(rows, 1, 6), QStringLiteral("Gift card on file"));
        QVERIFY(!child<QListWidget>(preview, "lstSkipped")->isVisible());

        // The list's first name comes first; the user picks another.
        auto* users = child<QComboBox>(preview, "cboUser");
        QCOMPARE(users->currentText(), QStringLiteral("Ann"));
        // If Bob were not in the list, findText would give -1 and the selection would be cleared.
        // The next check would catch that; it also shows that the preview's user column follows
        // the choice at once.
        users->setCurrentIndex(users->findText(QStringLiteral("Bob")));
        QCOMPARE(tableCell(rows, 0, 0), QStringLiteral("Bob"));
        QTest::mouseClick(child<QPushButton>(preview, "cmdImport"), Qt::LeftButton);
    });
    action(h, "mnuImportRecords")->trigger();

    QVERIFY(previewed);
    // The prompts are recorded in the order they appear: the file dialog is first, the closing
    // message last.
    QCOMPARE(h.prompts.records.first().file.title, QStringLiteral("Import Records"));
    QCOMPARE(h.prompts.lastMessage().text, QStringLiteral("2 records imported, 0 skipped."));
    QCOMPARE(h.prompts.lastMessage().title, QStringLiteral("Kestrine"));
    const QList<FixtureRecord> rows = h.rows();
    // The fixture's 12 records plus the 2 of the file. Imported records come after the existing
    // ones, so they are at indexes 12 and 13.
    QCOMPARE(rows.size(), 14);
    const FieldCipher cipher;
    QCOMPARE(rows[12].UserName.toString(), QStringLiteral("Bob"));
    QCOMPARE(rows[13].WebSiteName.toString(), QStringLiteral("shop.example"));
    // The password in the database is enciphered, so it has to be deciphered with the password key
    // before it can be compared with the clear text of the file.
    QCOMPARE(cipher.DecryptField(cipher.keys().PasswordKey, rows[13].Password.toString()),
             QStringLiteral("s3cret"));
    // The record set is read afresh and shown from its first record.
    QCOMPARE(panel1(h), QStringLiteral("Number of records:  14"));
    QCOMPARE(child<QLineEdit>(h.window.get(), "txtWebName")->text(), QStringLiteral("Amazon"));
    // Moves to the last record, which is the second one imported. Despite its name,
    // txtLogEncrypted shows the login name in readable form.
    action(h, "mnuEOF")->trigger();
    QCOMPARE(child<QLineEdit>(h.window.get(), "txtWebName")->text(), QStringLiteral("shop.example"));
    QCOMPARE(child<QLineEdit>(h.window.get(), "txtLogEncrypted")->text(), QStringLiteral("ann.shop"));
}

void TestRecordTransfer::previewCancelWritesNothing()
{
    Started h;
    h.prompts.answerNextFile(
        writeFile(h.file(QStringLiteral("f.csv")), fixtureFile(QStringLiteral("firefox.csv"))));
    onPreview(h.window.get(), [](QWidget* preview) {
        QTest::mouseClick(child<QPushButton>(preview, "cmdCancel"), Qt::LeftButton);
    });
    action(h, "mnuImportRecords")->trigger();
    // Compares the records themselves with the fixture; progressCancelWritesNothing goes further
    // and compares the bytes of the database file.
    QCOMPARE(fixture::table(h.rows()), fixture::table(fixture::twelve()));
    QCOMPARE(h.prompts.records.size(), 1);  // the file dialog, and no message after it
}

void TestRecordTransfer::longValuesAreCutShortInThePreview()
{
    Started h;
    // The phrase has 33 characters with its trailing space; eight copies make 264, and trimming
    // the last space leaves 263, far wider than the column is meant to be.
    const QString site = QStringLiteral("A site whose name goes on and on ").repeated(8).trimmed();
    const QString note = QStringLiteral("First line\nsecond line");
    // The note contains a line break, so it is written in quotes: without them the CSV record
    // would end in the middle of the note.
    h.prompts.answerNextFile(
        writeFile(h.file(QStringLiteral("long.csv")), "name,url,username,password,note\r\n" + site.toUtf8()
                                                          + ",https://long.example,long.login,long-pw,\""
                                                          + note.toUtf8() + "\"\r\n"));
    bool previewed = false;
    onPreview(h.window.get(), [&](QWidget* preview) {
        previewed = true;
        auto* rows = child<QTableWidget>(preview, "tblPreview");
        // The item keeps the full text; only its display is cut short. The tool tip therefore
        // offers the whole value.
        QCOMPARE(rows->item(0, 1)->text(), site);
        QCOMPARE(rows->item(0, 1)->toolTip(), site);
        // The login name and the password are in sight without scrolling sideways.
        for (int column : {2, 3})
            QVERIFY2(rows->columnViewportPosition(column) + rows->columnWidth(column)
                         <= rows->viewport()->width(),
                     qPrintable(QStringLiteral("column %1 ends at %2 of %3")
                                    .arg(column)
                                    .arg(rows->columnViewportPosition(column) + rows->columnWidth(column))
                                    .arg(rows->viewport()->width())));
        // A column narrower than its text, together with eliding on the right, is what makes the
        // cell end in an ellipsis.
        QVERIFY(rows->columnWidth(1) < rows->fontMetrics().horizontalAdvance(site));
        QCOMPARE(rows->textElideMode(), Qt::ElideRight);
        QCOMPARE(rows->item(0, 6)->toolTip(), note);
        QTest::mouseClick(child<QPushButton>(preview, "cmdCancel"), Qt::LeftButton);
    });
    action(h, "mnuImportRecords")->trigger();
    QVERIFY(previewed);
}

// Not the user of the record shown: that one is there by chance, and records imported under
// the wrong name are easily missed.
void TestRecordTransfer::previewStartsWithTheFirstUserOfTheList()
{
    // The users are spelled out although they equal the defaults, because the test depends on
    // them: Ann has to be first in the list while the record shown belongs to Bob.
    Started h(fixture::twelve(), {"Ann", "Bob"});
    action(h, "mnuNextRecord")->trigger();
    QCOMPARE(child<QLineEdit>(h.window.get(), "txtUserName")->text(), QStringLiteral("Bob"));
    h.prompts.answerNextFile(
        writeFile(h.file(QStringLiteral("c.csv")), fixtureFile(QStringLiteral("chrome.csv"))));
    QString chosen;
    onPreview(h.window.get(), [&](QWidget* preview) {
        // The choice is left as the preview offers it and is checked after the import, together
        // with the names that reached the database.
        chosen = child<QComboBox>(preview, "cboUser")->currentText();
        QTest::mouseClick(child<QPushButton>(preview, "cmdImport"), Qt::LeftButton);
    });
    action(h, "mnuImportRecords")->trigger();
    QCOMPARE(chosen, QStringLiteral("Ann"));
    QCOMPARE(h.prompts.lastMessage().text, QStringLiteral("2 records imported, 0 skipped."));
    const QList<FixtureRecord> rows = h.rows();
    QCOMPARE(rows[12].UserName.toString(), QStringLiteral("Ann"));
    QCOMPARE(rows[13].UserName.toString(), QStringLiteral("Ann"));
}

void TestRecordTransfer::progressCancelWritesNothing()
{
    Started h;
    // The size is derived from RecordTransfer's own constant and lies 200 rows above it, so the
    // import still brings up its progress window if that constant is changed.
    const qsizetype rows = RecordTransfer::kProgressRows + 200;
    QByteArray csv("name,url,username,password\r\n");
    for (qsizetype i = 0; i < rows; ++i)
        csv += QStringLiteral("Site %1,https://site%1.example,user%1,pw%1\r\n").arg(i).toUtf8();
    h.prompts.answerNextFile(writeFile(h.file(QStringLiteral("big.csv")), csv));
    // Read after the window has started, so anything done to the file at start-up is not mistaken
    // for a write by the import.
    const QByteArray before = fileBytes(h.dbPath());

    bool cancelled = false;
    onPreview(h.window.get(), [&](QWidget* preview) {
        // This second poll is armed before the import button is clicked, because the progress
        // window appears only while the import is running. It belongs to the main window and not
        // to the preview, so it does not end when the preview goes away.
        onModal(
            h.window.get(), [](QWidget* w) { return qobject_cast<QProgressDialog*>(w) != nullptr; },
            [&](QWidget* progress) {
                QCOMPARE(progress->windowTitle(), QStringLiteral("Import Records"));
                cancelled = true;
                // The button is looked up by type, as a QProgressDialog normally holds just one
                // push button, the one that cancels.
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
            });
        QTest::mouseClick(child<QPushButton>(preview, "cmdImport"), Qt::LeftButton);
    });
    action(h, "mnuImportRecords")->trigger();

    QVERIFY(cancelled);
    QCOMPARE(h.prompts.lastMessage().text,
             QStringLiteral("The import was cancelled. No records were written."));
    // Equal bytes show more than an equal number of records: not even a partial or undone write
    // has left a trace in the file.
    QCOMPARE(fileBytes(h.dbPath()), before);
    QCOMPARE(h.rows().size(), 12);
}

void TestRecordTransfer::filesThatCannotBeImportedAreExplained()
{
    // No preview handler is armed in this test: for both files the message appears in place of the
    // preview.
    Started h;
    const QString path = writeFile(h.file(QStringLiteral("odd.csv")), "Site;Login;Secret\r\nx;y;z\r\n");
    h.prompts.answerNextFile(path);
    action(h, "mnuImportRecords")->trigger();
    const MessageRequest& box = h.prompts.lastMessage();
    QCOMPARE(box.text,
             QStringLiteral("The file %1 cannot be imported.\r\n"
                            "The columns of this file are not a layout Kestrine knows:\r\n"
                            "\u201CSite;Login;Secret\u201D\r\n\r\n"
                            "Kestrine reads the CSV exports of Kestrine; Chrome, Chromium or Edge; "
                            "Firefox; Bitwarden; KeePassXC; Safari; 1Password; LastPass, with their "
                            "first row of column names as those programs write it.")
                 .arg(path));
    QCOMPARE(box.icon, Icon::Exclamation);

    // This file is never created, so opening it fails and the message has to give the reason.
    const QString missing = h.file(QStringLiteral("gone.csv"));
    h.prompts.answerNextFile(missing);
    action(h, "mnuImportRecords")->trigger();
    QCOMPARE(
        h.prompts.lastMessage().text,
        QStringLiteral("The file %1 cannot be imported.\r\nIt cannot be read: No such file or directory.")
            .arg(missing));
    QCOMPARE(h.rows().size(), 12);
}

void TestRecordTransfer::importNeedsAUserWhenTheFileNamesNone()
{
    // With an empty list, Started stores no user at all, so there is nobody to offer for a file
    // without a user column.
    Started h(fixture::twelve(), {});
    h.prompts.answerNextFile(
        writeFile(h.file(QStringLiteral("c.csv")), fixtureFile(QStringLiteral("chrome.csv"))));
    // The refusal comes before any preview, which is why onPreview is armed only for the second
    // file.
    action(h, "mnuImportRecords")->trigger();
    QCOMPARE(h.prompts.lastMessage().text,
             QStringLiteral("The records of this file need a user name, and the user list is empty.\r\n"
                            "Please add your name with \"Add/Review User List\" first."));

    // Our own export names its users: no list needed.
    h.prompts.answerNextFile(
        writeFile(h.file(QStringLiteral("k.csv")), fixtureFile(QStringLiteral("kestrine.csv"))));
    onPreview(h.window.get(), [](QWidget* preview) {
        // The file gives a user for its record, so the choice of a user is hidden, and the Bob
        // checked below can only have come from the file.
        QVERIFY(!child<QComboBox>(preview, "cboUser")->isVisible());
        QTest::mouseClick(child<QPushButton>(preview, "cmdImport"), Qt::LeftButton);
    });
    action(h, "mnuImportRecords")->trigger();
    QCOMPARE(h.prompts.lastMessage().text, QStringLiteral("1 record imported, 0 skipped."));
    QCOMPARE(h.rows().constLast().UserName.toString(), QStringLiteral("Bob"));
}

void TestRecordTransfer::nothingMovesWhileARecordIsEdited()
{
    Started h;
    action(h, "mnuEditRecords")->trigger();
    // Triggering a disabled action does nothing, so the message also shows that the menu items
    // stay enabled during an edit and explain the refusal.
    action(h, "mnuImportRecords")->trigger();
    QCOMPARE(h.prompts.lastMessage().text,
             QStringLiteral("Please save or cancel the record you are editing before you import records."));
    action(h, "mnuExportRecords")->trigger();
    QCOMPARE(h.prompts.lastMessage().text,
             QStringLiteral("Please save or cancel the record you are editing before you export records."));
    // Goes through every prompt of the test, not just the last: a file dialog shown before the
    // refusal would be found here.
    for (const ScriptedPrompts::Record& r : h.prompts.records)
        QCOMPARE(r.kind, ScriptedPrompts::Record::Message);  // no file was asked for
}

void TestRecordTransfer::previewControlsHaveNames()
{
    Started h;
    h.prompts.answerNextFile(
        writeFile(h.file(QStringLiteral("b.csv")), fixtureFile(QStringLiteral("bitwarden.csv"))
                                                       + "Broken,,login,Bad,,,0,,u\xF0\x9F\x98\x80,pw,\n"));
    onPreview(h.window.get(), [](QWidget* preview) {
        QCOMPARE(child<QListWidget>(preview, "lstSkipped")->item(0)->text(),
                 QStringLiteral("Line 4 (Bad): the login name cannot be enciphered. The character "
                                "\u201C\U0001F600\u201D cannot be stored: it is not in the Windows-1252 "
                                "character set."));
        QCOMPARE(child<QLabel>(preview, "lblIgnored")->text(),
                 QStringLiteral("Not imported, as Kestrine has no field for them: \u201Cfavorite\u201D, "
                                "\u201Ctype\u201D, \u201Creprompt\u201D."));
        // Walks through all child widgets, including those that Qt creates inside the tables and
        // lists, but checks only the ones that are visible and can take the focus, as these are
        // what a screen reader user reaches with the keyboard.
        for (QWidget* w : preview->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus)
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            // A widget without an accessibility interface fails as well; the object name tells
            // which widget it was.
            QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
        }
        QTest::mouseClick(child<QPushButton>(preview, "cmdCancel"), Qt::LeftButton);
    });
    action(h, "mnuImportRecords")->trigger();
}

void TestRecordTransfer::exportWarnsFirst()
{
    Started h;
    h.prompts.answerNext(Answer::No);
    action(h, "mnuExportRecords")->trigger();
    // One prompt in all: after the answer No, neither a file dialog nor a closing message follows.
    QCOMPARE(h.prompts.records.size(), 1);
    const MessageRequest& box = h.prompts.lastMessage();
    QCOMPARE(
        box.text,
        QStringLiteral("The exported file will hold every login name and password in clear text, not "
                       "enciphered: anyone who can read the file can read them all.\r\n\r\n"
                       "Kestrine makes the file readable only by you. Keep it in a safe place, and delete it "
                       "when you no longer need it.\r\n\r\n"
                       "Export all records?"));
    QCOMPARE(box.title, QStringLiteral("Kestrine"));
    QCOMPARE(box.buttons, Buttons::YesNo);
    QCOMPARE(box.icon, Icon::Exclamation);
    // No is the default, so pressing Enter without reading the warning exports nothing.
    QCOMPARE(box.defaultButton, Answer::No);
}

void TestRecordTransfer::exportWritesAFileOnlyTheOwnerReads()
{
    Started h;
    // The export asks its question before it asks for the file, so records[0] is the warning,
    // records[1] the file dialog, and the last one the result.
    h.prompts.answerNext(Answer::Yes);
    // The name is given without an extension to show that the export adds one: "my logins" becomes
    // "my logins.csv".
    const QString chosen = h.file(QStringLiteral("my logins"));
    h.prompts.answerNextFile(chosen);
    action(h, "mnuExportRecords")->trigger();

    const QString path = chosen + QStringLiteral(".csv");
    QCOMPARE(h.prompts.records[1].file.title, QStringLiteral("Export Records"));
    QCOMPARE(h.prompts.lastMessage().text,
             QStringLiteral("12 records exported to %1.\r\nOnly you can read the file.").arg(path));
    struct stat st { };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask keeps the nine permission bits and drops the file type; 0600 means that the owner
    // can read and write and nobody else has access. The cast gives both sides of QCOMPARE the
    // same type.
    QCOMPARE(int(st.st_mode & 0777), 0600);
    const CsvTable table = readCsv(fileBytes(path));
    QCOMPARE(table.header, (QStringList {"UserName", "WebSiteName", "LoginName", "Password", "WebSiteAdd",
                                         "TypeSite", "Comments"}));
    QCOMPARE(table.records.size(), 12);
    // Index 6 is the seventh record. Its password is in clear text, the apostrophe is unchanged,
    // and empty values are kept as empty fields, so the record has seven fields to match the seven
    // column names.
    QCOMPARE(table.records[6].fields, (QStringList {"Ann", "O'Hare Parking", "ann.o", "pw07", "", "", ""}));
}

void TestRecordTransfer::exportNeverOverwritesTheOpenDatabase()
{
    Started h;
    const QByteArray before = fileBytes(h.dbPath());
    h.prompts.answerNext(Answer::Yes);
    // The database's own path is chosen here. The message is expected to repeat it exactly,
    // without an added ".csv".
    h.prompts.answerNextFile(h.dbPath());
    action(h, "mnuExportRecords")->trigger();
    QCOMPARE(
        h.prompts.lastMessage().text,
        QStringLiteral("The records cannot be exported into %1: it is the database now open.").arg(h.dbPath()));
    QCOMPARE(fileBytes(h.dbPath()), before);
}

// The text in quotes labels the row in the test output; the value after << goes to `how`, which
// selects the branch in the test.
void TestRecordTransfer::exportNeverOverwritesTheOpenDatabaseUnderAnotherName_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a second name of the file") << "hard link";
    QTest::newRow("a symbolic link") << "symbolic link";
    QTest::newRow("a path through another folder") << "path";
}

void TestRecordTransfer::exportNeverOverwritesTheOpenDatabaseUnderAnotherName()
{
    QFETCH(QString, how);
    Started h;
    const QByteArray before = fileBytes(h.dbPath());
    QString other = h.file(QStringLiteral("logins.csv"));
    // All three ways lead to the same file under a path that differs from dbPath(), so comparing
    // the two paths as text would not reveal that it is the open database.
    if (how == QLatin1String("hard link"))
        QCOMPARE(::link(QFile::encodeName(h.dbPath()).constData(), QFile::encodeName(other).constData()), 0);
    else if (how == QLatin1String("symbolic link"))
        QVERIFY(QFile::link(h.dbPath(), other));
    else
        other = h.file(QStringLiteral("sub/../") + QFileInfo(h.dbPath()).fileName());
    // "sub/../" can be followed only if the folder sub exists, so it must be created before the
    // export. The two link cases do not need it, and it does them no harm.
    QVERIFY(QDir().mkpath(h.file(QStringLiteral("sub"))));

    h.prompts.answerNext(Answer::Yes);
    h.prompts.answerNextFile(other);
    action(h, "mnuExportRecords")->trigger();
    // The message names the path as the user chose it, not the database path it leads to.
    QCOMPARE(h.prompts.lastMessage().text,
             QStringLiteral("The records cannot be exported into %1: it is the database now open.").arg(other));
    QCOMPARE(fileBytes(h.dbPath()), before);
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRecordTransfer)
#include "tst_recordtransfer.moc"
