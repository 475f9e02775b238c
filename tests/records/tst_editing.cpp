// Adding, editing, saving, cancelling and deleting records on the real main window, with what
// lands in the database file read back through raw SQLite.
#include <QtTest>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextBlock>
#include <functional>
#include <sqlite3.h>

#include "platform/db/DataControl.h"
#include "platform/db/Database.h"
#include "platform/widgets/KeyedToolbar.h"
#include "platform/widgets/PlainTextBox.h"
#include "platform/widgets/StatusPanels.h"
#include "platform/widgets/StrengthMeter.h"
#include "platform/WindowStacking.h"
#include "records/cipher/FieldCipher.h"
#include "support/MainWindowHarness.h"

using namespace kestrine;

namespace {

using fixture::fields;
using fixture::table;

// The program on the records with the names in its user list, its window active.
void startWithUsers(MainWindowHarness& h, const QStringList& users,
                    const QList<FixtureRecord>& records = fixture::twelve())
{
    // Names fill the slots from 0 upwards. Settings and database both have to be in place before
    // `startActive`, since the program reads them as it starts.
    for (int i = 0; i < users.size(); ++i)
        h.settings.store(kUsers, userSlotKey(i), users[i]);
    h.writeDatabase(records);
    startActive(h);
}

// Opens the combo's list and clicks the name, as a user picks it.
void pickUser(QComboBox* combo, const QString& name)
{
    // `findText` gives -1 for a name that is not listed. The check reports the missing name
    // instead of letting the click go to an invalid row.
    const int row = combo->findText(name);
    QVERIFY2(row >= 0, qPrintable(name));
    // A widget only gets the keyboard focus while its window is active, and the focus matters here
    // because leaving the combo later has effects of its own.
    QApplication::setActiveWindow(combo->window());
    combo->setFocus(Qt::MouseFocusReason);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // The list is a separate popup window. Its item positions can be relied on only once it is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    // `visualRect` answers in viewport coordinates, which is why the click goes to the viewport
    // and not to the list itself.
    const QRect item = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QVERIFY(!list->window()->isVisible());
    QCOMPARE(combo->currentText(), name);
}

// Checks the whole window in browse state. User name, login name and password each have two
// widgets, one for showing and one for entry, and exactly one of each pair may be visible.
// `isVisible` also needs the window itself to be shown, so call this only after `startActive`.
void verifyBrowseState(MainWindowHarness& h)
{
    MainForm& ui = h.ui();
    QVERIFY(ui.txtUserName->isVisible());
    QVERIFY(!ui.cmbUsers->isVisible());
    QVERIFY(ui.txtLogEncrypted->isVisible());
    QVERIFY(ui.Text2->isVisible());
    QVERIFY(!ui.txtLogEnter->isVisible());
    QVERIFY(!ui.Text1->isVisible());
    // The entry boxes must be emptied as well as hidden, so that a typed login name or password
    // does not stay behind in them.
    QVERIFY(ui.txtLogEnter->text().isEmpty());
    QVERIFY(ui.Text1->text().isEmpty());
    QVERIFY(ui.Data1->isVisible());
    QVERIFY(ui.Frame1->isVisible());
    QVERIFY(ui.Frame2->isVisible());
    QVERIFY(!ui.cmdRequestPass->isVisible());
    QVERIFY(ui.mnufile->isEnabled());
    // The address and comments boxes are left out on purpose of this read-only group: they take
    // typing while browsing, as `browsingTakesOnlyAddressAndComments` shows.
    QVERIFY(ui.txtWebName->isReadOnly());
    QVERIFY(ui.txtTypeSite->isReadOnly());
    QVERIFY(ui.txtUserName->isReadOnly());
}

// The counterpart of `verifyBrowseState`: each pair of widgets is swapped, the record control and
// the two frames are hidden, and the file menu is off. It holds for adding and editing alike; the
// two differ in the status panel's text.
void verifyEditState(MainWindowHarness& h)
{
    MainForm& ui = h.ui();
    QVERIFY(!ui.txtUserName->isVisible());
    QVERIFY(ui.cmbUsers->isVisible());
    QVERIFY(!ui.txtLogEncrypted->isVisible());
    QVERIFY(!ui.Text2->isVisible());
    QVERIFY(ui.txtLogEnter->isVisible());
    QVERIFY(ui.Text1->isVisible());
    QVERIFY(!ui.Data1->isVisible());
    QVERIFY(!ui.Frame1->isVisible());
    QVERIFY(!ui.Frame2->isVisible());
    QVERIFY(ui.cmdRequestPass->isVisible());
    // With the menu off, its commands cannot be reached during an entry.
    QVERIFY(!ui.mnufile->isEnabled());
    QVERIFY(!ui.txtWebName->isReadOnly());
    QVERIFY(!ui.txtTypeSite->isReadOnly());
}

void verifyMessage(const MessageRequest& shown, const QString& text, const QString& title, Icon icon,
                   Buttons buttons = Buttons::Ok)
{
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.title, title);
    QCOMPARE(shown.icon, icon);
    QCOMPARE(shown.buttons, buttons);
}

// Another program holding the write lock on the database file until released.
struct FileLock {
    // Null means that no lock is held. `held()` relies on this, and so does `release()` when it is
    // called twice.
    sqlite3* db = nullptr;
    explicit FileLock(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        // An exclusive transaction keeps other connections from writing without changing any data.
        // If it cannot start, the handle is closed and `held()` answers false, so a test must
        // check `held()` before it counts on the lock.
        if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            release();
    }
    bool held() const { return db != nullptr; }
    void release()
    {
        // Makes a second call harmless: tests release the lock early to read the file, and the
        // destructor then calls this again.
        if (!db)
            return;
        // Ending the transaction gives up the lock. Nothing was written in it, so there is nothing
        // to lose by rolling back.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }
    ~FileLock() { release(); }
};

// The file marked immutable, so even root cannot write it; cleared again at the end.
struct ImmutableFile {
    QString path;
    // True only if the attribute was really set; the test skips itself otherwise, and the
    // destructor then leaves the file alone.
    bool set = false;
    explicit ImmutableFile(QString file) : path(std::move(file))
    {
        // `execute` returns the exit code, or a negative value if the program could not be
        // started. Anything but 0 counts as not set, which covers a missing tool, missing rights
        // and a file system without this attribute.
        set = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    }
    // An immutable file cannot be deleted either, so the attribute has to go before the file is
    // cleaned up. Declare this object after the harness so that it is destroyed first.
    ~ImmutableFile()
    {
        if (set)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    }
};

}  // namespace

// Every test builds its own harness, so no settings, files or prompts carry over. A slot ending in
// `_data` supplies the rows for the test of the same name, which then runs once per row.
class TestEditing : public QObject {
    Q_OBJECT

private slots:
    // Each test closes its main window at the end. Without this, closing the last window would ask
    // the application to quit while further tests still have to run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void addRecordEndToEnd();
    void editAndSaveWritesBack_data();
    void editAndSaveWritesBack();
    void cancelDiscards_data();
    void cancelDiscards();
    void deleteRefusedAtTwoOrFewer_data();
    void deleteRefusedAtTwoOrFewer();
    void deleteAsks_data();
    void deleteAsks();
    void addNewNeedsFirstUser_data();
    void addNewNeedsFirstUser();
    void saveWithoutUserName_data();
    void saveWithoutUserName();
    void failedWriteKeepsEditState_data();
    void failedWriteKeepsEditState();
    void unencipherableTextIsRefused_data();
    void unencipherableTextIsRefused();
    void cancelAfterFailedWrite_data();
    void cancelAfterFailedWrite();
    void failedDeleteIsReported();
    void addNewWithoutADatabase();
    void browsingTakesOnlyAddressAndComments_data();
    void browsingTakesOnlyAddressAndComments();
    void passingThroughTheComboKeepsTheLoginName();
    void noMoveWhileEditing_data();
    void noMoveWhileEditing();
    void deleteWhileEditingEndsTheEdit_data();
    void deleteWhileEditingEndsTheEdit();
    void longFieldsSurviveEditAndSave();
    void longUserNameSurvivesEditAndSave();
    void strengthMeterFollowsThePassword_data();
    void strengthMeterFollowsThePassword();
};

void TestEditing::addRecordEndToEnd()
{
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve());
    startActive(h);
    MainForm& ui = h.ui();
    // Snapshot of the twelve rows in stored form, compared later to show that adding a record
    // touches none of them.
    const QList<QVariantList> before = table(h.rows());

    // A first start has no names: enter one in the list window.
    ui.mnuAddUser->trigger();
    QWidget* users = shownWindow("kestrine::frmAddUser");
    QVERIFY(users);
    QCOMPARE(users->windowTitle(), QStringLiteral("Add New User Form"));
    typeInto(users->findChild<QLineEdit*>(QStringLiteral("txtUser1")), QStringLiteral("Dana"));
    QTest::mouseClick(users->findChild<QPushButton*>(QStringLiteral("cmdAddUser")), Qt::LeftButton);
    QVERIFY(!users->isVisible());
    // All eight slots are written, the unused ones as empty strings. `isValid` tells an empty
    // entry from a missing one, which a comparison of the text alone would not.
    for (int slot = 0; slot < 8; ++slot) {
        const QVariant stored = h.settings.stored(kUsers, userSlotKey(slot));
        QVERIFY2(stored.isValid(), qPrintable(userSlotKey(slot)));
        QCOMPARE(stored.toString(), slot == 0 ? QStringLiteral("Dana") : QString());
    }
    // The empty slots do not become blank lines in the combo.
    QCOMPARE(comboItems(ui.cmbUsers), QStringList {QStringLiteral("Dana")});

    clickToolbar(h, QStringLiteral("newrecord"));
    verifyEditState(h);
    QCOMPARE(h.ui().status->panelText(1), QStringLiteral("Adding New Record"));
    // No name is chosen in advance; saving before one is picked is covered by
    // `saveWithoutUserName`.
    QVERIFY(ui.cmbUsers->currentText().isEmpty());
    QVERIFY(ui.txtWebName->text().isEmpty());

    const QString site = QStringLiteral("Lantern Books");
    const QString login = QStringLiteral("dana.lantern");
    const QString password = QStringLiteral("Tr0ub4dor&3");
    const QString address = QStringLiteral("https://lantern.example");
    // The name is picked first because leaving the combo puts it into the login box; the login
    // typed afterwards replaces it.
    pickUser(ui.cmbUsers, QStringLiteral("Dana"));
    typeInto(ui.txtWebName, site);
    typeInto(ui.txtLogEnter, login);
    typeInto(ui.Text1, password);
    typeInto(ui.txtWebSiteAdd, address);
    clickToolbar(h, QStringLiteral("save"));

    const QList<FixtureRecord> rows = h.rows();
    QCOMPARE(rows.size(), 13);
    QCOMPARE(table(rows.mid(0, 12)), before);
    const FixtureRecord& added = rows.last();
    QCOMPARE(added.UserName, QVariant(QStringLiteral("Dana")));
    QCOMPARE(added.WebSiteName, QVariant(site));
    QCOMPARE(added.WebSiteAdd, QVariant(address));
    // Boxes that were never touched are stored without a value, not as empty text.
    QVERIFY(!added.TypeSite.isValid());
    QVERIFY(!added.Comments.isValid());
    const FieldCipher cipher;
    const QString storedLogin = added.LoginName.toString();
    const QString storedPassword = added.Password.toString();
    QVERIFY(storedLogin != login);
    QVERIFY(storedPassword != password);
    // Enciphering changes the characters but keeps the length, here 12 for the login name and 11
    // for the password.
    QCOMPARE(storedLogin.size(), login.size());
    QCOMPARE(storedPassword.size(), password.size());
    // Login name and password are enciphered under different keys, so each has to be deciphered
    // with its own.
    QCOMPARE(cipher.DecryptField(cipher.keys().LoginNameKey, storedLogin), login);
    QCOMPARE(cipher.DecryptField(cipher.keys().PasswordKey, storedPassword), password);

    // Back to browsing, on the new (last) record, shown deciphered.
    verifyBrowseState(h);
    QCOMPARE(h.ui().status->panelText(1), QString());
    QCOMPARE(ui.txtUserName->text(), QStringLiteral("Dana"));
    QCOMPARE(ui.txtWebName->text(), site);
    QCOMPARE(ui.txtLogEncrypted->text(), login);
    QCOMPARE(ui.Text2->text(), password);
    QCOMPARE(ui.txtWebSiteAdd->text(), address);
    QVERIFY(h.prompts.records.isEmpty());
}

void TestEditing::strengthMeterFollowsThePassword_data()
{
    QTest::addColumn<QString>("command");  // how the entry starts
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("word");
    QTest::newRow("edit, a common word") << "editrecord"
                                         << "Lantern Books"
                                         << "password"
                                         << "Very weak";
    QTest::newRow("edit, long and random") << "editrecord"
                                           << "Lantern Books"
                                           << "x7#Qm!2vLp9@zR4w"
                                           << "Very strong";
    // This row and the next use the same password and differ only in the site name. That isolates
    // the effect of the record's own names: "Strong" beside "Lantern Books", "Very weak" beside
    // "Kestrine Bank".
    QTest::newRow("add, another site's name") << "newrecord"
                                              << "Lantern Books"
                                              << "kestrinebank"
                                              << "Strong";
    QTest::newRow("add, the site's own name") << "newrecord"
                                              << "Kestrine Bank"
                                              << "kestrinebank"
                                              << "Very weak";
}

// The meter beside the password shows the word as the password is typed, counts the record's own
// names as easy guesses, and is gone while browsing.
void TestEditing::strengthMeterFollowsThePassword()
{
    QFETCH(QString, command);
    QFETCH(QString, site);
    QFETCH(QString, password);
    QFETCH(QString, word);
    MainWindowHarness h;
    startWithUsers(h, {QStringLiteral("Dana")});
    MainForm& ui = h.ui();
    // Looked up by object name. The meter exists from the start and is only hidden while browsing.
    auto* meter = h.window->findChild<StrengthMeter*>(QStringLiteral("pwdStrength"));
    QVERIFY(meter);
    QVERIFY(!meter->isVisible());

    clickToolbar(h, command);
    verifyEditState(h);
    QVERIFY(meter->isVisible());
    // A new record has no user name yet, whereas an edited one already shows its own.
    if (command == QLatin1String("newrecord"))
        pickUser(ui.cmbUsers, QStringLiteral("Dana"));
    ui.txtWebName->clear();
    // The site name goes in before the password, so it is already known as an easy guess when the
    // password is rated.
    typeInto(ui.txtWebName, site);
    ui.Text1->clear();
    // When editing, the box held the stored password. Emptying it must leave no word behind, or an
    // old rating would stand beside an empty box.
    QCOMPARE(meter->word(), QString());
    typeInto(ui.Text1, password);
    // The label is searched for by type, so this checks the text the user sees and not just what
    // `word()` returns.
    auto* shown = meter->findChild<QLabel*>();
    QVERIFY(shown);
    QCOMPARE(shown->text(), word);
    QVERIFY(shown->isVisible());
    QCOMPARE(meter->accessibleName(), QStringLiteral("Password strength"));
    const QString guesses = meter->toolTip();
    // The number depends on the estimate, so only its form is checked. Plain and exponent notation
    // both pass, for example "About 3 guesses" or "About 1.5e+10 guesses".
    QVERIFY2(QRegularExpression(QStringLiteral("^About [0-9.e+]+ guess(es)?$")).match(guesses).hasMatch(),
             qPrintable(guesses));
    // The description joins word and tooltip, so a screen reader gets the same information as
    // someone who sees the meter.
    QCOMPARE(meter->accessibleDescription(), word + QStringLiteral(": ") + guesses);

    clickToolbar(h, QStringLiteral("cancel"));
    verifyBrowseState(h);
    QVERIFY(!meter->isVisible());
    // Cancelling must clear the rating as well as hide it, so the next entry does not start with
    // the last one's word.
    QCOMPARE(meter->word(), QString());
}

void TestEditing::editAndSaveWritesBack_data()
{
    QTest::addColumn<QString>("newPassword");  // empty: saved without changes
    QTest::newRow("no changes") << QString();
    QTest::newRow("new password") << QStringLiteral("n3w-Pass");
}

void TestEditing::editAndSaveWritesBack()
{
    QFETCH(QString, newPassword);
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve());
    startActive(h);
    MainForm& ui = h.ui();
    // Starts as the file's present content and is changed only where the save should change it.
    // The comparison at the end therefore also catches writes to other rows or columns.
    QList<QVariantList> expected = table(h.rows());
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Amazon"));
    // The user was reading the site name; the focus is not in the user-name box that Edit hides
    // (from there it would move into the combo, and leaving the combo copies the user name).
    QTest::mouseClick(ui.txtWebName, Qt::LeftButton);
    QVERIFY(ui.txtWebName->hasFocus());

    ui.mnuEditRecords->trigger();
    verifyEditState(h);
    QCOMPARE(h.ui().status->panelText(1), QStringLiteral("Editing Record"));
    // The entry widgets are filled from the current record, with login name and password already
    // deciphered.
    QCOMPARE(ui.cmbUsers->currentText(), QStringLiteral("Ann"));
    QCOMPARE(ui.txtLogEnter->text(), QStringLiteral("ann.a"));
    QCOMPARE(ui.Text1->text(), QStringLiteral("pw01"));

    if (!newPassword.isEmpty()) {
        typeInto(ui.Text1, newPassword);
        const FieldCipher cipher;
        // Columns follow the order user name, site name, login name, password, address, type of
        // site, comments, so 3 is the password. The comparison works because the same key and text
        // give the same enciphered text each time.
        expected[0][3] = cipher.EncryptField(cipher.keys().PasswordKey, newPassword);
    }
    ui.mnuSave->trigger();

    // In the "no changes" row everything is enciphered again or left alone, and the file must be
    // identical either way.
    QCOMPARE(table(h.rows()), expected);
    verifyBrowseState(h);
    QCOMPARE(h.ui().status->panelText(1), QString());
    // The last record is current.
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Kite Store"));
    // The first record was edited, but a save ends on the last one, so these values come from
    // record 12 and not from the one just saved.
    QCOMPARE(ui.txtLogEncrypted->text(), QStringLiteral("ann.k"));
    QCOMPARE(ui.Text2->text(), QStringLiteral("pw12"));
    QVERIFY(h.prompts.records.isEmpty());
}

void TestEditing::cancelDiscards_data()
{
    QTest::addColumn<QString>("command");  // how editing starts
    QTest::addColumn<QString>("cancelBy");
    // Add and edit are both cancelled because they undo different things: one drops a record that
    // was never stored, the other restores the values of one that was.
    QTest::newRow("add new, toolbar cancel") << QStringLiteral("newrecord") << QStringLiteral("toolbar");
    QTest::newRow("add new, menu cancel") << QStringLiteral("newrecord") << QStringLiteral("menu");
    QTest::newRow("edit, toolbar cancel") << QStringLiteral("editrecord") << QStringLiteral("toolbar");
}

void TestEditing::cancelDiscards()
{
    QFETCH(QString, command);
    QFETCH(QString, cancelBy);
    MainWindowHarness h;
    startWithUsers(h, {QStringLiteral("Ann")});
    MainForm& ui = h.ui();
    const QList<QVariantList> before = table(h.rows());

    clickToolbar(h, command);
    verifyEditState(h);
    // When editing, the record already belongs to Ann, so this changes nothing there; when adding
    // it makes the entry complete enough to be saved.
    pickUser(ui.cmbUsers, QStringLiteral("Ann"));
    typeInto(ui.txtWebName, QStringLiteral("Never Saved"));
    typeInto(ui.txtLogEnter, QStringLiteral("nobody"));
    typeInto(ui.Text1, QStringLiteral("nothing"));
    if (cancelBy == QLatin1String("menu"))
        ui.mnuCancel->trigger();
    else
        clickToolbar(h, QStringLiteral("cancel"));

    verifyBrowseState(h);
    QCOMPARE(h.ui().status->panelText(1), QString());
    // After a cancelled add, too, the window returns to the record it showed before, the first
    // one.
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Amazon"));
    QCOMPARE(ui.txtLogEncrypted->text(), QStringLiteral("ann.a"));
    QCOMPARE(table(h.rows()), before);
    clickToolbar(h, QStringLiteral("EOF"));
    // The panel counts 12 and not 13, so the cancelled record does not linger in the recordset.
    // The move to the end would also have written anything still pending.
    QCOMPARE(h.ui().status->panelText(1), QStringLiteral("Number of records:  12"));
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Kite Store"));
    QVERIFY(h.prompts.records.isEmpty());
}

void TestEditing::deleteRefusedAtTwoOrFewer_data()
{
    QTest::addColumn<int>("count");
    // Two is the highest count at which deleting is refused; `deleteAsks` covers three, the lowest
    // at which it is allowed.
    QTest::newRow("two records") << 2;
    QTest::newRow("one record") << 1;
}

void TestEditing::deleteRefusedAtTwoOrFewer()
{
    QFETCH(int, count);
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve().mid(0, count));
    startActive(h);
    const QList<QVariantList> before = table(h.rows());

    clickToolbar(h, QStringLiteral("deleterecord"));

    // One message only: the refusal comes instead of the question, so the user is never asked to
    // confirm something that cannot happen.
    QCOMPARE(h.prompts.records.size(), 1);
    verifyMessage(h.prompts.lastMessage(),
                  QStringLiteral("Unable to delete when there\r\nare 2 records or less.\r\n"
                                 "You must add additional records\r\nbefore deleting these."),
                  QStringLiteral("Delete Note"), Icon::Exclamation);
    QCOMPARE(table(h.rows()), before);
    QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("Amazon"));
}

void TestEditing::deleteAsks_data()
{
    QTest::addColumn<bool>("onLast");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QStringList>("sitesLeft");
    QTest::addColumn<QString>("currentSite");
    const QString a = QStringLiteral("Amazon"), b = QStringLiteral("Bank of Kestrel"),
                  c = QStringLiteral("Chess Club");
    // Deleting the first of three makes the following record current. Deleting the last has no
    // following record, so the one before it is shown; both cases end on the same site.
    QTest::newRow("first, yes") << false << true << QStringList {b, c} << b;
    QTest::newRow("first, no") << false << false << QStringList {a, b, c} << a;
    QTest::newRow("last, yes: the new last is current") << true << true << QStringList {a, b} << b;
}

void TestEditing::deleteAsks()
{
    QFETCH(bool, onLast);
    QFETCH(bool, answerYes);
    QFETCH(QStringList, sitesLeft);
    QFETCH(QString, currentSite);
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve().mid(0, 3));
    startActive(h);
    if (onLast)
        h.ui().mnuEOF->trigger();
    // Drops whatever was recorded while starting and moving, so the count below belongs to the
    // delete alone.
    h.prompts.clear();
    // The answer has to be queued beforehand, because the question is asked and answered inside
    // `trigger()`.
    h.prompts.answerNext(answerYes ? Answer::Yes : Answer::No);

    h.ui().mnuDelete->trigger();

    QCOMPARE(h.prompts.records.size(), 1);
    const MessageRequest& asked = h.prompts.lastMessage();
    verifyMessage(asked, QStringLiteral("Are you sure you want to delete\r\nthis record?"),
                  QStringLiteral("Travik"), Icon::Question, Buttons::YesNo);
    // With No as the default, a hasty Enter keeps the record.
    QCOMPARE(asked.defaultButton, Answer::No);
    QStringList sites;
    for (const FixtureRecord& r : h.rows())
        sites << r.WebSiteName.toString();
    QCOMPARE(sites, sitesLeft);
    QCOMPARE(h.ui().txtWebName->text(), currentSite);
}

void TestEditing::addNewNeedsFirstUser_data()
{
    // The second row shows that the first slot decides. A name in box 3 fills the combo, yet
    // adding is still refused.
    QTest::addColumn<QString>("thirdBox");  // a name typed into box 3 only, or nothing
    QTest::newRow("all slots empty") << QString();
    QTest::newRow("a name in box 3 only") << QStringLiteral("Cy");
}

void TestEditing::addNewNeedsFirstUser()
{
    QFETCH(QString, thirdBox);
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve());
    startActive(h);
    MainForm& ui = h.ui();
    const QList<QVariantList> before = table(h.rows());
    if (!thirdBox.isEmpty()) {
        ui.mnuAddUser->trigger();
        QWidget* users = shownWindow("kestrine::frmAddUser");
        QVERIFY(users);
        typeInto(users->findChild<QLineEdit*>(QStringLiteral("txtUser3")), thirdBox);
        QTest::mouseClick(users->findChild<QPushButton*>(QStringLiteral("cmdAddUser")), Qt::LeftButton);
        QVERIFY(!users->isVisible());
        // The combo is not empty here, so the refusal below cannot come from an empty list.
        QCOMPARE(comboItems(ui.cmbUsers), QStringList {thirdBox});
    }
    // Establishes the starting point for the check after the command: the main window normally
    // stays above others.
    QVERIFY(isTopmost(h.window.get()));

    ui.mnuAddNew->trigger();

    QCOMPARE(h.prompts.records.size(), 1);
    verifyMessage(h.prompts.lastMessage(), QStringLiteral("You need to enter User information"),
                  QStringLiteral("Information required"), Icon::Information);
    QWidget* users = shownWindow("kestrine::frmAddUser");
    QVERIFY(users);
    // The main window gives up its place on top while the user list is open, or it could cover the
    // window the user is sent to.
    QVERIFY(!isTopmost(h.window.get()));
    // The list opens again with what was stored, so the name in box 3 is not lost.
    QCOMPARE(users->findChild<QLineEdit*>(QStringLiteral("txtUser3"))->text(), thirdBox);
    verifyBrowseState(h);
    QCOMPARE(h.ui().status->panelText(1), QString());
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Amazon"));

    // No record was started: a save afterwards writes nothing.
    ui.mnuSave->trigger();
    // The save after the refused add leaves all twelve rows alone and appends none.
    QCOMPARE(table(h.rows()), before);
}

void TestEditing::saveWithoutUserName_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<bool>("fromToolbar");
    QTest::newRow("browsing, toolbar") << false << true;
    QTest::newRow("browsing, menu") << false << false;
    // While adding, the combo is still empty at this point, and the save is turned down with the
    // same message as when nothing is being edited at all.
    QTest::newRow("adding before a user is chosen, toolbar") << true << true;
}

void TestEditing::saveWithoutUserName()
{
    QFETCH(bool, adding);
    QFETCH(bool, fromToolbar);
    MainWindowHarness h;
    startWithUsers(h, {QStringLiteral("Ann")});
    MainForm& ui = h.ui();
    const QList<QVariantList> before = table(h.rows());
    if (adding) {
        ui.mnuAddNew->trigger();
        // Something is typed so that the test can show it survives the refused save.
        typeInto(ui.txtWebName, QStringLiteral("Half Typed"));
    }

    if (fromToolbar)
        clickToolbar(h, QStringLiteral("save"));
    else
        ui.mnuSave->trigger();

    QCOMPARE(h.prompts.records.size(), 1);
    verifyMessage(h.prompts.lastMessage(), QStringLiteral("You must enter new data or edit first"),
                  QStringLiteral("Kestrine"), Icon::Information);
    QCOMPARE(table(h.rows()), before);
    if (adding) {
        // The refusal does not end the entry: the user can pick a name and save again without
        // retyping.
        verifyEditState(h);
        QCOMPARE(h.ui().status->panelText(1), QStringLiteral("Adding New Record"));
        QCOMPARE(ui.txtWebName->text(), QStringLiteral("Half Typed"));
    } else {
        // While browsing, the refusal leaves the window as it was, with the first record's values
        // still deciphered.
        verifyBrowseState(h);
        QCOMPARE(ui.txtUserName->text(), QStringLiteral("Ann"));
        QCOMPARE(ui.txtLogEncrypted->text(), QStringLiteral("ann.a"));
        QCOMPARE(ui.Text2->text(), QStringLiteral("pw01"));
    }
}

void TestEditing::failedWriteKeepsEditState_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("cause");
    // Each reason is the last part of the message. The test puts the fixed text, the path and the
    // closing quote in front of it, so the rows start with a space.
    QTest::addColumn<QString>("reason");  // after the database's path
    QTest::newRow("new record, file locked by another program")
        << QStringLiteral("newrecord") << QStringLiteral("locked")
        << QStringLiteral(" is locked by another program. Try again later. (database is locked)");
    QTest::newRow("edited record, file locked by another program")
        << QStringLiteral("editrecord") << QStringLiteral("locked")
        << QStringLiteral(" is locked by another program. Try again later. (database is locked)");
    QTest::newRow("new record, read-only file")
        << QStringLiteral("newrecord") << QStringLiteral("read-only")
        << QStringLiteral(" is read-only. (attempt to write a readonly database)");
}

void TestEditing::failedWriteKeepsEditState()
{
    QFETCH(QString, command);
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    MainWindowHarness h;
    h.settings.store(kUsers, userSlotKey(0), QStringLiteral("Ann"));
    h.settings.store(kUsers, userSlotKey(1), QStringLiteral("Bob"));
    h.writeDatabase(fixture::twelve());
    const QList<QVariantList> before = table(h.rows());
    // Destroyed before `h`, since it is declared later, so the attribute is cleared while the file
    // still exists.
    std::unique_ptr<ImmutableFile> immutable;
    if (cause == QLatin1String("read-only")) {
        // Set before the program starts, so that it opens the file when writing is already
        // impossible. The lock further down is taken only after the record has been shown and
        // typed over.
        immutable = std::make_unique<ImmutableFile>(h.dbPath());
        // Setting the attribute needs special rights, so where it cannot be set this row is
        // skipped and not counted as failed.
        if (!immutable->set)
            QSKIP("chattr +i is not available here");
    }
    startActive(h);
    MainForm& ui = h.ui();

    clickToolbar(h, command);
    pickUser(ui.cmbUsers, QStringLiteral("Bob"));
    typeInto(ui.txtWebName, QStringLiteral("Typed Site"));
    typeInto(ui.txtLogEnter, QStringLiteral("typed.login"));
    typeInto(ui.Text1, QStringLiteral("typed-pw"));
    typeInto(ui.txtComments, QStringLiteral("typed note"));

    std::unique_ptr<FileLock> lock;
    if (cause == QLatin1String("locked")) {
        // A short busy timeout makes the save give up quickly instead of waiting for a lock that
        // this test holds throughout.
        ui.Data1->database()->setBusyTimeout(20);
        lock = std::make_unique<FileLock>(h.dbPath());
        // Without the lock the save would succeed, and the checks below would fail for a
        // misleading reason.
        QVERIFY(lock->held());
    }
    h.prompts.clear();
    clickToolbar(h, QStringLiteral("save"));

    QCOMPARE(h.prompts.records.size(), 1);
    verifyMessage(
        h.prompts.lastMessage(),
        QStringLiteral("The record could not be saved.\r\nCould not save the record; the database '")
            + h.dbPath() + QLatin1Char('\'') + reason,
        QStringLiteral("Kestrine"), Icon::Exclamation);
    // A failed write keeps the entry open with every typed value in place, including the password,
    // so nothing has to be typed twice.
    verifyEditState(h);
    QCOMPARE(ui.cmbUsers->currentText(), QStringLiteral("Bob"));
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Typed Site"));
    QCOMPARE(ui.txtLogEnter->text(), QStringLiteral("typed.login"));
    QCOMPARE(ui.Text1->text(), QStringLiteral("typed-pw"));
    QCOMPARE(ui.txtComments->toPlainText(), QStringLiteral("typed note"));
    // Must come before the rows are read, because an exclusive lock can keep readers out as well.
    if (lock)
        lock->release();
    QCOMPARE(table(h.rows()), before);

    // The read-only file stays that way until the end of the test, so only the locked rows can go
    // on to a successful second save.
    if (cause != QLatin1String("locked"))
        return;
    // Once the other program lets go, saving again writes what was typed.
    h.prompts.clear();
    clickToolbar(h, QStringLiteral("save"));
    QVERIFY(h.prompts.records.isEmpty());
    verifyBrowseState(h);
    const QList<FixtureRecord> rows = h.rows();
    // A new record is appended at the end, while the edited one is the first, which was current at
    // the start.
    const FixtureRecord& saved = command == QLatin1String("newrecord") ? rows.last() : rows.first();
    // 13 rows after adding and 12 after editing: the failed attempt left no half-written or
    // duplicate row behind.
    QCOMPARE(rows.size(), command == QLatin1String("newrecord") ? 13 : 12);
    QCOMPARE(saved.UserName, QVariant(QStringLiteral("Bob")));
    QCOMPARE(saved.WebSiteName, QVariant(QStringLiteral("Typed Site")));
    QCOMPARE(saved.Comments, QVariant(QStringLiteral("typed note")));
    const FieldCipher cipher;
    // Deciphered before comparing, which shows that the second attempt enciphered the typed texts
    // properly.
    QCOMPARE(cipher.DecryptField(cipher.keys().LoginNameKey, saved.LoginName.toString()),
             QStringLiteral("typed.login"));
    QCOMPARE(cipher.DecryptField(cipher.keys().PasswordKey, saved.Password.toString()),
             QStringLiteral("typed-pw"));
}

void TestEditing::unencipherableTextIsRefused_data()
{
    QTest::addColumn<bool>("errorMessagesOn");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // One character over the limit of 254 that the message names.
    const QString longPassword(255, QLatin1Char('x'));
    const QString tooLong = QStringLiteral(
        "The password cannot be saved: The text is too long to be stored: it has 255 characters "
        "and at most 254 fit.\r\nPlease change it and save again.");
    // The escapes are curly quotes around a capital omega. The message names the offending
    // character, so the user knows what to change.
    const QString omega = QStringLiteral(
        "The login name cannot be saved: The character \u201C\u03A9\u201D cannot be stored: it is "
        "not in the Windows-1252 character set.\r\nPlease change it and save again.");
    // Every case runs with the error-message setting off and on and expects the same text: the
    // refusal must be shown whatever that setting says.
    QTest::newRow("255-character password, messages off")
        << false << QStringLiteral("ann.z") << longPassword << tooLong;
    QTest::newRow("255-character password, messages on")
        << true << QStringLiteral("ann.z") << longPassword << tooLong;
    QTest::newRow("login name with a character outside Windows-1252, messages off")
        << false << QStringLiteral("ann\u03A9") << QStringLiteral("pw") << omega;
    QTest::newRow("login name with a character outside Windows-1252, messages on")
        << true << QStringLiteral("ann\u03A9") << QStringLiteral("pw") << omega;
}

void TestEditing::unencipherableTextIsRefused()
{
    QFETCH(bool, errorMessagesOn);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, message);
    MainWindowHarness h;
    h.settings.store(kUsers, userSlotKey(0), QStringLiteral("Ann"));
    h.settings.store(kSettings, QStringLiteral("ShowErrors"),
                     errorMessagesOn ? QStringLiteral("True") : QStringLiteral("False"));
    h.writeDatabase(fixture::twelve());
    startActive(h);
    // Confirms that the stored "True" or "False" reached the running program. Otherwise the on and
    // off rows could silently test the same thing.
    QCOMPARE(h.state.ErrorMessagesOn, errorMessagesOn);
    MainForm& ui = h.ui();
    const QList<QVariantList> before = table(h.rows());

    ui.mnuAddNew->trigger();
    pickUser(ui.cmbUsers, QStringLiteral("Ann"));
    typeInto(ui.txtWebName, QStringLiteral("Zither Hall"));
    typeInto(ui.txtLogEnter, login);
    typeInto(ui.Text1, password);
    ui.mnuSave->trigger();

    QCOMPARE(h.prompts.records.size(), 1);
    verifyMessage(h.prompts.lastMessage(), message, QStringLiteral("Kestrine"), Icon::Exclamation);
    // The text is refused before anything is written, so no row appears with some of its fields
    // missing.
    QCOMPARE(table(h.rows()), before);
    verifyEditState(h);
    QCOMPARE(h.ui().status->panelText(1), QString());
    QCOMPARE(ui.cmbUsers->currentText(), QStringLiteral("Ann"));
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Zither Hall"));
    QCOMPARE(ui.txtLogEnter->text(), login);
    // The rejected text stays in its box unshortened, so the user can correct it.
    QCOMPARE(ui.Text1->text(), password);

    // The record is still pending: with the texts put right it is saved.
    typeInto(ui.txtLogEnter, QStringLiteral("ann.z"));
    typeInto(ui.Text1, QStringLiteral("pw"));
    ui.mnuSave->trigger();
    // Still the one message from the first attempt, so the second save went through without a
    // prompt.
    QCOMPARE(h.prompts.records.size(), 1);
    const QList<FixtureRecord> rows = h.rows();
    QCOMPARE(rows.size(), 13);
    QCOMPARE(rows.last().WebSiteName, QVariant(QStringLiteral("Zither Hall")));
    verifyBrowseState(h);
}

void TestEditing::cancelAfterFailedWrite_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("new record") << QStringLiteral("newrecord");
    QTest::newRow("edited record") << QStringLiteral("editrecord");
}

void TestEditing::cancelAfterFailedWrite()
{
    QFETCH(QString, command);
    MainWindowHarness h;
    // The record on screen is the first one, whose values have to come back after the cancel.
    startWithUsers(h, {QStringLiteral("Ann")});
    MainForm& ui = h.ui();
    const QList<QVariantList> before = table(h.rows());
    clickToolbar(h, command);
    pickUser(ui.cmbUsers, QStringLiteral("Ann"));
    typeInto(ui.txtWebName, QStringLiteral("Typed Site"));
    typeInto(ui.txtLogEnter, QStringLiteral("typed.login"));
    ui.Data1->database()->setBusyTimeout(20);
    {
        // The block limits the lock to the failed save. At its end the destructor releases the
        // file for the moves, the save and the reads that follow.
        FileLock lock(h.dbPath());
        QVERIFY(lock.held());
        clickToolbar(h, QStringLiteral("save"));
        // The message shows that the save really failed; otherwise the cancel below would have
        // nothing left to discard.
        QCOMPARE(h.prompts.records.size(), 1);
    }

    // Giving up on the change throws it away, on screen and for good.
    clickToolbar(h, QStringLiteral("cancel"));
    verifyBrowseState(h);
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Amazon"));
    QCOMPARE(ui.txtLogEncrypted->text(), QStringLiteral("ann.a"));
    // Moving away and back loads the record again. A move also writes pending values, so a change
    // that was only hidden on screen would show up here or in the file.
    clickToolbar(h, QStringLiteral("Next"));
    clickToolbar(h, QStringLiteral("Previous"));
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Amazon"));
    clickToolbar(h, QStringLiteral("save"));
    // The last save found nothing to write: the values typed before the failure never reach the
    // file, even though it is free again.
    QCOMPARE(table(h.rows()), before);
}

void TestEditing::failedDeleteIsReported()
{
    MainWindowHarness h;
    // Three records, because with two or fewer the delete would be refused before it came to a
    // write.
    h.writeDatabase(fixture::twelve().mid(0, 3));
    startActive(h);
    const QList<QVariantList> before = table(h.rows());
    h.ui().Data1->database()->setBusyTimeout(20);
    FileLock lock(h.dbPath());
    QVERIFY(lock.held());
    h.prompts.answerNext(Answer::Yes);

    clickToolbar(h, QStringLiteral("deleterecord"));

    // Two prompts: first the question, answered with Yes, then the report of the failure.
    QCOMPARE(h.prompts.records.size(), 2);
    verifyMessage(
        h.prompts.lastMessage(),
        QStringLiteral("Could not delete the record; the database '") + h.dbPath()
            + QStringLiteral("' is locked by another program. Try again later. (database is locked)"),
        QStringLiteral("Travik"), Icon::None);
    // Released by hand so the rows can be read; the destructor then finds nothing left to do.
    lock.release();
    QCOMPARE(table(h.rows()), before);
    // The record that could not be deleted is still the current one.
    QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("Amazon"));
}

void TestEditing::addNewWithoutADatabase()
{
    MainWindowHarness h;
    // With a first user stored, the request for user information does not get in the way, and the
    // command reaches the missing database.
    h.settings.store(kUsers, userSlotKey(0), QStringLiteral("Ann"));
    {
        // Takes the place of `writeDatabase`. The text lacks the header by which SQLite knows its
        // files, and the block closes the file before the program opens it.
        QFile damaged(h.dbPath());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("this is not a database file");
    }
    startActive(h);
    // No recordset is the state this test is about: the window is up, but there are no records
    // behind it.
    QVERIFY(!h.ui().Data1->recordset());

    h.ui().mnuAddNew->trigger();

    // The failure is told, and the command goes on: edit state, but no record to save.
    QCOMPARE(h.prompts.records.size(), 1);
    verifyMessage(h.prompts.lastMessage(), QStringLiteral("No database is open.Dbaddnew"),
                  QStringLiteral("Travik"), Icon::None);
    verifyEditState(h);
    QCOMPARE(h.ui().status->panelText(1), QStringLiteral("Adding New Record"));
}

void TestEditing::browsingTakesOnlyAddressAndComments_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("takesTyping");
    // These two are the boxes a move between records writes directly, so typing in them needs no
    // edit state. The other five belong to the read-only side of the window.
    QTest::newRow("address") << QStringLiteral("txtWebSiteAdd") << true;
    QTest::newRow("comments") << QStringLiteral("txtComments") << true;
    QTest::newRow("site name") << QStringLiteral("txtWebName") << false;
    QTest::newRow("type of site") << QStringLiteral("txtTypeSite") << false;
    QTest::newRow("user name") << QStringLiteral("txtUserName") << false;
    QTest::newRow("login name") << QStringLiteral("txtLogEncrypted") << false;
    QTest::newRow("password") << QStringLiteral("Text2") << false;
}

void TestEditing::browsingTakesOnlyAddressAndComments()
{
    QFETCH(QString, box);
    QFETCH(bool, takesTyping);
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve());
    startActive(h);
    QWidget* target = h.window->findChild<QWidget*>(box);
    QVERIFY(target);
    // Reads the box whichever of the two kinds it is. The second cast is unchecked, so a new row
    // must name a line edit or a plain text edit.
    const auto text = [target] {
        if (auto* line = qobject_cast<QLineEdit*>(target))
            return line->text();
        return static_cast<QPlainTextEdit*>(target)->toPlainText();
    };
    const QString before = text();

    typeInto(target, QStringLiteral("zz"));

    // `typeInto` replaces the content, so a box that takes typing holds just "zz" afterwards, and
    // a read-only one keeps its old text.
    QCOMPARE(text(), takesTyping ? QStringLiteral("zz") : before);
}

void TestEditing::passingThroughTheComboKeepsTheLoginName()
{
    MainWindowHarness h;
    startWithUsers(h, {QStringLiteral("Ann"), QStringLiteral("Bob")});
    MainForm& ui = h.ui();
    QList<QVariantList> expected = table(h.rows());
    // The user was reading the user name; Edit hides that box and the focus lands in the combo.
    QTest::mouseClick(ui.txtUserName, Qt::LeftButton);
    ui.mnuEditRecords->trigger();
    // Sets up the case under test: the combo has the focus without the user having chosen anything
    // in it.
    QVERIFY(ui.cmbUsers->hasFocus());

    QTest::mouseClick(ui.txtComments->viewport(), Qt::LeftButton);
    QVERIFY(ui.txtComments->hasFocus());
    // Leaving the combo must not overwrite the login name with "Ann", because no name was picked.
    QCOMPARE(ui.txtLogEnter->text(), QStringLiteral("ann.a"));
    // The keys go to the comments box, which has the focus, so the shortcut has to reach the
    // window's Save from there.
    QTest::keyClick(ui.txtComments, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(table(h.rows()), expected);
    verifyBrowseState(h);

    // Picking a name and leaving still fills the login box; passing through again keeps what
    // was typed there since.
    ui.mnuBOF->trigger();
    // The save above left the last record current, so the first one was made current again before
    // this second edit.
    ui.mnuEditRecords->trigger();
    pickUser(ui.cmbUsers, QStringLiteral("Bob"));
    // Typing here takes the focus out of the combo, and that leaving copies the picked name into
    // the login box. The site name itself stays "Amazon".
    typeInto(ui.txtWebName, QStringLiteral("Amazon"));
    QCOMPARE(ui.txtLogEnter->text(), QStringLiteral("Bob"));
    typeInto(ui.txtLogEnter, QStringLiteral("bob.amazon"));
    // Second pass through the combo, this time without picking, so the login name typed since then
    // has to stay.
    ui.cmbUsers->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(ui.txtComments->viewport(), Qt::LeftButton);
    QCOMPARE(ui.txtLogEnter->text(), QStringLiteral("bob.amazon"));
    ui.mnuSave->trigger();
    const FieldCipher cipher;
    // Only columns 0 and 2, user name and login name, differ from the start; the password is saved
    // again unchanged.
    expected[0][0] = QStringLiteral("Bob");
    expected[0][2] = cipher.EncryptField(cipher.keys().LoginNameKey, QStringLiteral("bob.amazon"));
    QCOMPARE(table(h.rows()), expected);
}

void TestEditing::noMoveWhileEditing_data()
{
    QTest::addColumn<QString>("command");  // how editing starts
    QTest::addColumn<QString>("move");  // key name, "toolbar:<key>" or "menu:<item>"
    // Ctrl+F10 and Ctrl+F12 reach the window's own keys; Ctrl+F8 and Ctrl+F11 are menu shortcuts.
    for (const char* move :
         {"F8", "F9", "F11", "F12", "Ctrl+F8", "Ctrl+F10", "Ctrl+F11", "Ctrl+F12", "toolbar:BOF",
          "toolbar:Previous", "toolbar:Next", "toolbar:EOF", "menu:mnuPreviousRecord", "menu:mnuEOF"})
        QTest::addRow("editing, %s", move) << QStringLiteral("editrecord") << QString::fromLatin1(move);
    // A smaller set is enough for adding: one plain key, one menu shortcut, one toolbar button and
    // one menu item.
    for (const char* move : {"F11", "Ctrl+F8", "toolbar:Next", "menu:mnuBOF"})
        QTest::addRow("adding, %s", move) << QStringLiteral("newrecord") << QString::fromLatin1(move);
}

void TestEditing::noMoveWhileEditing()
{
    QFETCH(QString, command);
    QFETCH(QString, move);
    MainWindowHarness h;
    startWithUsers(h, {QStringLiteral("Ann")});
    MainForm& ui = h.ui();
    QList<QVariantList> expected = table(h.rows());
    ui.mnuNextRecord->trigger();  // on record 2, all four ways of moving are on
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Bank of Kestrel"));
    // Records both switches as a pair of digits, "11" when both are on, so that one comparison at
    // the end shows whether the entry restored them.
    const QString switchesBefore = QStringLiteral("%1%2")
                                       .arg(ui.mnuNextRecord->isEnabled())
                                       .arg(h.ui().toolbar->button(QStringLiteral("Next"))->isEnabled());

    // Takes the focus away from the user-name box, so that Edit does not move it into the combo.
    QTest::mouseClick(ui.txtWebName, Qt::LeftButton);
    clickToolbar(h, command);
    if (command == QLatin1String("newrecord"))
        pickUser(ui.cmbUsers, QStringLiteral("Ann"));
    typeInto(ui.txtWebName, QStringLiteral("Typed Site"));
    typeInto(ui.txtLogEnter, QStringLiteral("typed.login"));
    typeInto(ui.Text1, QStringLiteral("typed-pw"));

    if (move.startsWith(QLatin1String("toolbar:"))) {
        // "toolbar:" has eight characters, so "toolbar:Next" leaves the button key "Next".
        QAction* button = h.ui().toolbar->button(move.mid(8));
        QVERIFY(!button->isEnabled());
        // Clicked although it is disabled, to show that the click has no effect and not just that
        // the button looks grey.
        clickToolbar(h, move.mid(8));
    } else if (move.startsWith(QLatin1String("menu:"))) {
        // "menu:" has five characters; the rest is the object name of the menu item.
        QAction* item = h.window->findChild<QAction*>(move.mid(5));
        QVERIFY(!item->isEnabled());
        // Triggering a disabled action does nothing, so this checks the same rule for menu items.
        item->trigger();
    } else {
        // Splits a name such as "Ctrl+F8" into key F8 and modifier Control. The key goes to the
        // password box, where the user was typing.
        const QKeySequence key(move);
        QTest::keyClick(ui.Text1, Qt::Key(key[0].key()), key[0].keyboardModifiers());
    }

    verifyEditState(h);
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Typed Site"));
    // A move would write pending values, so an unchanged file shows that the move was stopped
    // before that step.
    QCOMPARE(table(h.rows()), expected);  // nothing written by a move
    // The save has to land on the record where the entry began. If the blocked move had shifted
    // the position, a neighbouring row would be overwritten.
    ui.mnuSave->trigger();
    QVERIFY(h.prompts.records.isEmpty());
    const FieldCipher cipher;
    // `expected[1]` is the second record, current since the move at the start. It keeps its user
    // name, address, type and comments when edited.
    QVariantList typed = expected[1];
    typed[1] = QStringLiteral("Typed Site");
    typed[2] = cipher.EncryptField(cipher.keys().LoginNameKey, QStringLiteral("typed.login"));
    typed[3] = cipher.EncryptField(cipher.keys().PasswordKey, QStringLiteral("typed-pw"));
    if (command == QLatin1String("newrecord")) {
        // A new record takes nothing over from the second one: only the picked user and the three
        // typed values are set, and the last three columns have no value.
        typed = QVariantList {QStringLiteral("Ann"), typed[1], typed[2], typed[3], {}, {}, {}};
        expected.append(typed);
    } else {
        expected[1] = typed;
    }
    QCOMPARE(table(h.rows()), expected);
    // Back in browse state the ways of moving are as they were.
    verifyBrowseState(h);
    // Read the same way as before the entry, so "11" must come back as "11".
    QCOMPARE(QStringLiteral("%1%2")
                 .arg(ui.mnuNextRecord->isEnabled())
                 .arg(h.ui().toolbar->button(QStringLiteral("Next"))->isEnabled()),
             switchesBefore);
}

void TestEditing::deleteWhileEditingEndsTheEdit_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("editing") << QStringLiteral("editrecord");
    QTest::newRow("adding") << QStringLiteral("newrecord");
}

void TestEditing::deleteWhileEditingEndsTheEdit()
{
    QFETCH(QString, command);
    MainWindowHarness h;
    // Four records leave three after the delete, so the refusal at two or fewer stays out of this
    // test.
    startWithUsers(h, {QStringLiteral("Ann")}, fixture::twelve().mid(0, 4));
    MainForm& ui = h.ui();
    QList<QVariantList> expected = table(h.rows());
    QTest::mouseClick(ui.txtWebName, Qt::LeftButton);
    clickToolbar(h, command);
    pickUser(ui.cmbUsers, QStringLiteral("Ann"));
    typeInto(ui.txtWebName, QStringLiteral("Typed Site"));
    typeInto(ui.txtLogEnter, QStringLiteral("typed.login"));
    // Queued before the click, because the delete asks for confirmation during an entry too.
    h.prompts.answerNext(Answer::Yes);
    clickToolbar(h, QStringLiteral("deleterecord"));
    // The first record goes in both rows. While adding, the delete takes the stored record that
    // was current before, and the half-typed new one is never written.
    expected.removeFirst();
    QCOMPARE(table(h.rows()), expected);

    // The record being edited is gone: so is the edit, and Save has nothing to write.
    verifyBrowseState(h);
    // The record after the deleted one is shown, with no trace of the typed site name.
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Bank of Kestrel"));
    h.prompts.clear();
    ui.mnuSave->trigger();
    // This is the message for saving while nothing is being edited, so the entry has ended inside
    // the program and not just on screen.
    QCOMPARE(h.prompts.messageTexts(), QStringList {QStringLiteral("You must enter new data or edit first")});
    QCOMPARE(table(h.rows()), expected);
}

// A record with a comment of one long line, line breaks of every kind and a site name longer than
// a one-line box holds: it shows at once, and saving it again writes back exactly what is
// stored, with only what was typed added.
void TestEditing::longFieldsSurviveEditAndSave()
{
    MainWindowHarness h;
    QList<FixtureRecord> records = fixture::twelve();
    // Mixes a CR LF pair, a lone CR, a Unicode line separator and a lone LF with a no-break space.
    // Qt's plain-text export changes some of these characters, so an exact round trip needs more
    // than that.
    const QString comment = QStringLiteral("first line\r\nsecond\u00a0line\rthird\u2028line\n")
                            + QString(1'000'000, QLatin1Char('k')) + QStringLiteral("\r\nlast");
    const QString longSite = QString(40'000, QLatin1Char('s'));
    records[1].Comments = comment;
    records[1].WebSiteName = longSite;
    h.writeDatabase(records);
    startActive(h);
    MainForm& ui = h.ui();
    QList<QVariantList> expected = table(h.rows());

    ui.mnuNextRecord->trigger();
    // A short field of the same record, to show that the long ones did not keep it from being
    // displayed.
    QCOMPARE(ui.txtWebSiteAdd->text(), QStringLiteral("https://bank.example"));
    // Compares through `text()`, which returns the stored characters exactly, and not through
    // `toPlainText()`.
    QCOMPARE(ui.txtComments->text(), comment);
    // The long line is held in pieces, so only what is on screen is laid out.
    QVERIFY(ui.txtComments->pieceCount() > 1'000'000 / PlainTextBox::kPieceLength);
    // `QTextBlock::length` includes the separator at the end of the block, hence the one extra
    // character allowed.
    for (QTextBlock b = ui.txtComments->document()->begin(); b.isValid(); b = b.next())
        QVERIFY(b.length() <= PlainTextBox::kPieceLength + 1);

    QTest::mouseClick(ui.txtWebName, Qt::LeftButton);
    ui.mnuEditRecords->trigger();
    typeInto(ui.txtTypeSite, QStringLiteral("Bank"));
    // Typing nothing only brings the box into focus. The expected result below still contains the
    // whole comment.
    typeInto(ui.txtComments, QString());
    // Ctrl+End puts the cursor behind the very last character, so the exclamation mark is appended
    // and does not replace or split anything.
    QTest::keyClick(ui.txtComments, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(ui.txtComments, Qt::Key_Exclam);
    ui.mnuSave->trigger();
    QVERIFY(h.prompts.records.isEmpty());

    // Column 5 is the type of site and column 6 the comments; these are the two fields that were
    // typed into.
    expected[1][5] = QStringLiteral("Bank");
    expected[1][6] = comment + QLatin1Char('!');
    const QList<QVariantList> stored = table(h.rows());
    // The sizes are compared first, since a mismatch there prints two short numbers. The full
    // comparison uses `QVERIFY`, which does not print the million characters.
    QCOMPARE(stored[1][1].toString().size(), longSite.size());
    QCOMPARE(stored[1][6].toString().size(), comment.size() + 1);
    QVERIFY(stored == expected);
}

// A user name longer than the combo that takes it while editing can hold (32,767 characters):
// editing another field of the record and saving writes the name back whole, not what the combo
// kept of it.
void TestEditing::longUserNameSurvivesEditAndSave()
{
    MainWindowHarness h;
    QList<FixtureRecord> records = fixture::twelve();
    // 40,000 characters in all, the last one different from the rest. A name cut at the combo's
    // limit would lose both its length and its ending.
    const QString longUser = QString(39'999, QLatin1Char('u')) + QLatin1Char('!');
    records[1].UserName = longUser;
    h.writeDatabase(records);
    startActive(h);
    MainForm& ui = h.ui();
    QList<QVariantList> expected = table(h.rows());

    ui.mnuNextRecord->trigger();
    QCOMPARE(ui.txtWebName->text(), QStringLiteral("Bank of Kestrel"));
    ui.mnuEditRecords->trigger();
    QVERIFY(ui.cmbUsers->isVisible());
    // Another field is edited and the combo is left alone, so the name to be saved must come from
    // the record and not from the shortened text on display.
    typeInto(ui.txtComments, QStringLiteral("new note"));
    ui.mnuSave->trigger();
    QVERIFY(h.prompts.records.isEmpty());

    expected[1][6] = QStringLiteral("new note");
    const QList<QVariantList> stored = table(h.rows());
    // The length is checked on its own first: a value of 32,767 here would point straight at the
    // combo.
    QCOMPARE(stored[1][0].toString().size(), longUser.size());
    QVERIFY(stored[1][0].toString() == longUser);
    QVERIFY(stored == expected);
}

// Unlike the test of the record alone, this one needs a full `QApplication`, because it shows real
// windows and sends them clicks and keys.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
