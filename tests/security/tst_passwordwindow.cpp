// The password window on the real main window, opened by its Security menu items, and the login
// window's own controls: states, texts, the Save outcomes and what lands in the settings file.
#include <QtTest>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <functional>
#include <optional>

#include "platform/WindowStacking.h"
#include "platform/widgets/StrengthMeter.h"
#include "platform/db/SealedFile.h"
#include "records/cipher/FieldCipher.h"
#include "security/frmFilePassword.h"
#include "support/DbTestUtil.h"
#include "support/FileBytes.h"
#include "security/frmLogin.h"
#include "security/frmNewPassword.h"
#include "security/masterpassword/LoginCheck.h"
#include "security/masterpassword/PasswordHash.h"
#include "support/DialogForms.h"
#include "support/MainWindowHarness.h"

using namespace kestrine;

namespace {

// Startup seeding and read-back both go through this section and its "Login" entry, so the tests
// look at the same setting that the program writes.
const QString kSection = QStringLiteral("Settings");
// Mixed case on purpose: the tests type "secret1" and "SECRET1" to show that case counts. At seven
// characters it also leaves one place free below the limit of eight, which the ninth-character
// test uses.
const QString kOld = QStringLiteral("Secret1");
// More than an expected text: saveOutcomes compares a row's message with this constant to decide
// whether the window must still be open after Save.
const QString kMismatch = QStringLiteral("New and Confirmed entries do not match,\r\nPlease try again.");
const QString kIncorrect = QStringLiteral("Incorrect password, try again");

enum class Mode { Add, Change };

// Starts the program; with `storedPassword` set, that password is the master password stored
// by an earlier run (the login itself is not asked for here).
void startWith(MainWindowHarness& h, const QString& storedPassword = {})
{
    // The hash must be in the settings before startActive runs, because the menu items are set
    // from it at the start. An empty `storedPassword` writes no entry at all, so the program
    // starts without a master password.
    if (!storedPassword.isEmpty())
        h.settings.store(kSection, QStringLiteral("Login"), passwordhash::hash(storedPassword));
    startActive(h);
}

// A missing entry and an entry holding an empty text both come back as an empty string here. A
// test that must tell them apart asks h.settings.stored(...).isValid() itself.
QString storedLogin(const MainWindowHarness& h)
{
    return h.settings.stored(kSection, QStringLiteral("Login")).toString();
}

// The two items are enabled in turn, Add without a master password and Change with one, so `mode`
// has to fit the password given to startWith.
QAction* menuItem(MainWindowHarness& h, Mode mode)
{
    return mode == Mode::Add ? h.ui().mnuAddNewPassword : h.ui().mnuChangeDeletePass;
}

// Opens the password window by its menu item and runs `steps` while it is shown; a window
// still open afterwards is closed by Cancel. False when no password window came up.
bool withWindow(QAction* item, const std::function<void(frmNewPassword&)>& steps)
{
    // trigger() returns only once the modal window has closed, so `steps` cannot simply follow it.
    // The timer is started first and fires inside the window's own event loop; the lambda may
    // capture locals by reference because that loop ends before this function returns.
    bool ran = false;
    QTimer timer;
    // One shot only: the steps run the event loop themselves, and a repeating timer would start
    // them again in the middle.
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* w = qobject_cast<frmNewPassword*>(QApplication::activeModalWidget());
        if (!w)
            return;
        // Says that the window came up, not that the steps passed. A QVERIFY or QCOMPARE failing
        // inside `steps` leaves just that lambda; Qt Test records the failure, and the code after
        // withWindow still runs.
        ran = true;
        // Focus checks and leave-box steps need an active window: without one
        // QApplication::focusWidget() is null and no box gets or loses focus. The steps are
        // therefore skipped, with a recorded failure, if activation does not come.
        QApplication::setActiveWindow(w);
        if (QTest::qWaitForWindowActive(w))
            steps(*w);
        else
            QTest::qFail("password window not active", __FILE__, __LINE__);
        // Ends the modal loop when the steps left the window open, either as planned or because a
        // failed check returned early. Without this click trigger() would not come back and the
        // test run would hang.
        if (w->isVisible())
            NewPasswordForm(*w).cmdCancel->click();
    });
    timer.start(0);
    item->trigger();
    return ran;
}

// Triggers `item` and types `typed` into the master-password box of the file's encryption when it
// comes up; false when it never did.
bool withFilePassword(QAction* item, const QString& typed)
{
    // Works like withWindow but with a repeating timer, so the password box is still found if
    // another step comes before it. The first tick that sees the box does the work.
    bool ran = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* w = qobject_cast<frmFilePassword*>(QApplication::activeModalWidget());
        // The timer goes on ticking while the box closes and the command does its work. Without
        // `ran` a later tick could type the password a second time.
        if (!w || ran)
            return;
        // Set before the typing and the click, since either may lead back into the event loop and
        // so to another tick.
        ran = true;
        QTest::keyClicks(w->txtPassword, typed);
        w->cmdOK->click();
    });
    timer.start(10);
    item->trigger();
    return ran;
}

// Lets a leave-box step that waits for the focus move run.
void settle()
{
    // The first pass runs the waiting step; the second takes up what that step itself has queued,
    // such as a further focus change.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Clicks into the box (its text is selected), types over it and leaves it by Tab.
void typeAndLeave(QLineEdit* box, const QString& text)
{
    // The click is followed by settle() so that the focus move and the selection are done before
    // any key arrives; otherwise the new text could be added to the old instead of replacing it.
    QTest::mouseClick(box, Qt::LeftButton);
    settle();
    // A locked box takes no focus, so a call made too early fails here with the box's name. The
    // failure returns from this helper only, and the caller's steps go on.
    QVERIFY2(box->hasFocus(), qPrintable(box->objectName()));
    // Typing an empty text would send no key and leave the old content in place. Backspace deletes
    // the selection instead, and does nothing in a box that is already empty.
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
    // Tab is what sets off the checks on leaving: the Old box is compared with the master
    // password, and the New box opens or locks Confirm.
    QTest::keyClick(box, Qt::Key_Tab);
    settle();
}

// Passes the Old box with the right password (Change mode).
void passOld(frmNewPassword& w)
{
    // Works only when kOld is the current master password. The New box opening is the visible sign
    // that the check accepted it, and later steps that type into New depend on it.
    typeAndLeave(NewPasswordForm(w).txtOldPassword, kOld);
    QVERIFY(NewPasswordForm(w).txtNewPassword->isEnabled());
}

// Gives the name a screen reader would announce. A widget without an accessibility interface
// yields an empty text, so the comparison fails instead of crashing.
QString accessibleName(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

// What the platform's input method asks a box before it composes into it.
bool inputMethodEnabled(QWidget* box)
{
    // sendEvent delivers the query at once and the box writes its answers into the same event
    // object, so they can be read on the next line. A value left unset would read as false.
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
    QApplication::sendEvent(box, &query);
    return query.value(Qt::ImEnabled).toBool();
}

}  // namespace

// A login window over a stored hash of kOld, in a settings sandbox of its own.
struct LoginOverHash {
    // Members are built in the order written and destroyed in reverse, and that order matters: the
    // sandbox stands before `state` is made, and `login` comes last because it is given state,
    // master and keys.
    SettingsSandbox sandbox;
    ScriptedPrompts prompts;
    AppState state {prompts};
    const CipherKeys keys;
    // The hash is put into the in-memory state only; no "Login" entry is written to the sandbox's
    // settings. The login under test therefore has to work from `master`.
    MasterPasswordState master {.stored = passwordhash::hash(kOld)};
    frmLogin login {state.prompts, state.settings, state, MasterPasswordStore(state.settings, master, keys)};
};

// Qt Test runs the private slots in turn. A slot ending in _data fills a table, and the slot of
// the same name then runs once for each row. Each test builds its own harness or sandbox, so none
// depends on what an earlier one stored.
class TestPasswordWindow : public QObject {
    Q_OBJECT

private slots:
    // Every test opens and closes windows within one QApplication. By default the closing of the
    // last window asks the application to quit, which could end the event loops that later tests
    // wait in.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void opensAsEachMenuItemSays_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("no password: Add New Password") << Mode::Add;
        QTest::newRow("password set: Change/Delete Password") << Mode::Change;
    }

    void opensAsEachMenuItemSays()
    {
        QFETCH(Mode, mode);
        const bool add = mode == Mode::Add;
        MainWindowHarness h;
        // Mode::Add needs a start without a password and Mode::Change one with it; otherwise the
        // menu item to be triggered would be disabled.
        startWith(h, add ? QString() : kOld);
        QCOMPARE(h.ui().mnuAddNewPassword->isEnabled(), add);
        QCOMPARE(h.ui().mnuChangeDeletePass->isEnabled(), !add);
        // Topmost is checked three times: the main window has it before, gives it up while the
        // password window is shown, so as not to cover it, and has it back after the close.
        QVERIFY(isTopmost(h.window.get()));

        const bool ran = withWindow(menuItem(h, mode), [&](frmNewPassword& w) {
            const NewPasswordForm ui(w);
            QCOMPARE(w.windowTitle(),
                     add ? QStringLiteral("Add New Password") : QStringLiteral("Change or Delete Password"));
            QVERIFY(!isTopmost(h.window.get()));
            // With a master password set, Old is the only open box and guards the rest. Without
            // one there is nothing to check, so Old is locked and New is open from the start.
            QCOMPARE(ui.txtOldPassword->isEnabled(), !add);
            QCOMPARE(ui.txtNewPassword->isEnabled(), add);
            QVERIFY(!ui.txtConfirmedPassword->isEnabled());
            QCOMPARE(ui.chkNoPassWord->isEnabled(), add);
            // In Add mode nothing has been typed yet, which counts as "no password": the check box
            // starts ticked and the red label shows. In Change mode both wait for the old
            // password.
            QCOMPARE(ui.chkNoPassWord->isChecked(), add);
            QCOMPARE(ui.lblNoPass->isVisible(), add);
            QCOMPARE(ui.cmdSaveSecond->isVisible(), add);
            QVERIFY(ui.cmdCancel->isEnabled());
            // The typing starts in the one box that is open.
            QCOMPARE(QApplication::focusWidget(), add ? ui.txtNewPassword : ui.txtOldPassword);
        });
        QVERIFY(ran);
        QVERIFY(isTopmost(h.window.get()));
    }

    void encryptAndDecryptTheOpenDatabase()
    {
        MainWindowHarness h;
        const FieldCipher cipher;
        QList<dbtest::Row> rows;
        for (const QString& site : {QStringLiteral("alpha.example"), QStringLiteral("beta.example")}) {
            dbtest::Row r = dbtest::row(site);
            // Columns 2 and 3 hold field-encrypted values, each under its own key. The file's
            // encryption goes on top of that, so after decrypting the rows must match with these
            // fields still encrypted.
            r[2] = cipher.EncryptField(cipher.keys().LoginNameKey, QStringLiteral("ann@") + site);
            // left(4) of "alpha.example" is "alph", so the first row's password is "Pw-alph", the
            // text expected in Text2 further down.
            r[3] = cipher.EncryptField(cipher.keys().PasswordKey, QStringLiteral("Pw-") + site.left(4));
            rows << r;
        }
        // The file must exist under this name before the program starts, so that the start picks
        // it up as the default database; the check on DefaultDatabasePath confirms it.
        const QString path = h.folder.filePath(QStringLiteral("Travik.mdb"));
        dbtest::createTable(path, rows);
        startWith(h, kOld);
        QCOMPARE(h.state.DefaultDatabasePath, path);
        // A test setting for the key derivation, put in place before the first encryption and kept
        // through the decryption. It is taken back at the end so that later tests run with the
        // normal cost.
        sealed::setCostForTests(sealed::KeyCost {1, 64 * 1024});
        QCOMPARE(h.ui().mnuEncryptDatabase->text(), QStringLiteral("&Encrypt Database with Master Password"));
        QCOMPARE(h.ui().mnuDecryptDatabase->text(), QStringLiteral("&Decrypt Database"));

        // A wrong master password encrypts nothing.
        QVERIFY(withFilePassword(h.ui().mnuEncryptDatabase, QStringLiteral("Wrong1")));
        // Exactly one message, and the table still readable as a plain database with the same
        // rows: the refusal came before anything was written.
        QCOMPARE(h.prompts.messageTexts(), QStringList {kIncorrect});
        QCOMPARE(dbtest::readTable(path), rows);

        // The prompts are recorded across the whole test. Clearing them before each step lets the
        // next comparison name that step's messages alone.
        h.prompts.clear();
        QVERIFY(withFilePassword(h.ui().mnuEncryptDatabase, kOld));
        QCOMPARE(h.prompts.messageTexts(),
                 QStringList {
                     QStringLiteral("The database '%1' is now encrypted with the master password.").arg(path)});
        // The raw file is read rather than the table: it must begin with the marker of a sealed
        // file, and no field value may be found anywhere in its bytes.
        const QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.startsWith("KestrineSealedDB"));
        for (const dbtest::Row& r : rows)
            for (const QString& field : r)
                if (!field.isEmpty())
                    QVERIFY2(!bytes.contains(field.toUtf8()), qPrintable(field));
        // The window shows the file again, now from the encrypted one.
        QCOMPARE(h.ui().Data1->DatabaseName(), path);
        // The first row's fields appearing here prove more than a reopened file: the password is
        // shown in plain text, so both the file's encryption and the field's own were undone.
        QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("alpha.example"));
        QCOMPARE(h.ui().Text2->text(), QStringLiteral("Pw-alph"));

        h.prompts.clear();
        // The answer has to be queued before the menu item is triggered, because the question is
        // asked while trigger() is still running.
        h.prompts.answerNext(Answer::Yes);
        QVERIFY(withFilePassword(h.ui().mnuDecryptDatabase, kOld));
        // The list is compared in order: first the warning that asks for consent, then the report
        // that the file is plain again.
        QCOMPARE(h.prompts.messageTexts(),
                 (QStringList {
                     QStringLiteral("After decrypting, the database '%1' is a plain file again: anyone who "
                                    "has the file can read every login name and password in it. Decrypt it?")
                         .arg(path),
                     QStringLiteral("The database '%1' is no longer encrypted.").arg(path)}));
        // Compared with the rows as first written, so one round of encrypting and decrypting may
        // not change, drop or reorder a row.
        QCOMPARE(dbtest::readTable(path), rows);
        QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("alpha.example"));
        QCOMPARE(h.ui().Text2->text(), QStringLiteral("Pw-alph"));
        // Without this the lowered cost would stay in force for the rest of the run, since it is
        // not tied to this test's harness.
        sealed::setCostForTests(std::nullopt);
    }

    void controlsTextsOrderAndNames()
    {
        MainWindowHarness h;
        startWith(h);
        QVERIFY(withWindow(h.ui().mnuAddNewPassword, [&](frmNewPassword& w) {
            const NewPasswordForm ui(w);
            QCOMPARE(ui.Label3->text(), QStringLiteral("Old Password"));
            QCOMPARE(ui.Label1->text(), QStringLiteral("New Password"));
            QCOMPARE(ui.Label2->text(), QStringLiteral("Confirm Password"));
            QCOMPARE(ui.chkNoPassWord->text(), QStringLiteral("No Password Protection"));
            QCOMPARE(ui.lblNoPass->text(), QStringLiteral("No Password Entered"));
            QCOMPARE(ui.lblNoPass->palette().color(QPalette::WindowText), QColor(255, 0, 0));
            QVERIFY(ui.lblNoPass->font().bold());
            QCOMPARE(ui.cmdSaveSecond->text(), QStringLiteral("&Save "));
            QCOMPARE(ui.cmdCancel->text(), QStringLiteral("&Cancel"));

            // Top to bottom: Old, New, Confirm, the check box, then the two buttons.
            const auto top = [&](QWidget* c) { return c->mapTo(&w, QPoint(0, 0)).y(); };
            // The positions are mapped to the window first. A control's own y() counts from its
            // parent, so controls in different containers could not be compared by it.
            QVERIFY(top(ui.txtOldPassword) < top(ui.txtNewPassword));
            QVERIFY(top(ui.txtNewPassword) < top(ui.txtConfirmedPassword));
            QVERIFY(top(ui.txtConfirmedPassword) < top(ui.chkNoPassWord));
            QVERIFY(top(ui.chkNoPassWord) < top(ui.cmdCancel));
            QCOMPARE(top(ui.cmdSaveSecond), top(ui.cmdCancel));

            // Every box and button named for a screen reader by its label or caption.
            QCOMPARE(accessibleName(ui.txtOldPassword), QStringLiteral("Old Password"));
            QCOMPARE(accessibleName(ui.txtNewPassword), QStringLiteral("New Password"));
            QCOMPARE(accessibleName(ui.txtConfirmedPassword), QStringLiteral("Confirm Password"));
            QCOMPARE(accessibleName(ui.chkNoPassWord), QStringLiteral("No Password Protection"));
            // The accessible name is the caption without its mnemonic ampersand but otherwise
            // unchanged: "&Save " becomes "Save ", trailing space included.
            QCOMPARE(accessibleName(ui.cmdSaveSecond), QStringLiteral("Save "));
            QCOMPARE(accessibleName(ui.cmdCancel), QStringLiteral("Cancel"));
            QCOMPARE(accessibleName(ui.lblNoPass), QStringLiteral("No Password Entered"));

            // The three boxes: "*" for each character, no input-method composition.
            for (QLineEdit* box : {ui.txtOldPassword, ui.txtNewPassword, ui.txtConfirmedPassword}) {
                // Old and Confirm are locked in Add mode, and a disabled box may refuse
                // input-method text just for being disabled. Enabling each box first makes the
                // answer depend on its password settings.
                box->setEnabled(true);
                box->setText(QStringLiteral("abc"));
                QCOMPARE(box->displayText(), QStringLiteral("***"));
                QVERIFY(!box->testAttribute(Qt::WA_InputMethodEnabled));
                QVERIFY(!inputMethodEnabled(box));
                box->clear();
            }

            // Tab order: New, Confirm, check box, Cancel, Old, Save (and round again).
            QStringList order;
            QWidget* at = ui.txtNewPassword;
            // Seven stops for six controls: the seventh must be the New box again, which shows
            // that the chain closes and holds no further stop.
            for (int i = 0; i < 7; ++i, at = at->nextInFocusChain()) {
                // The focus chain also contains widgets that take no focus, such as labels, so
                // these are stepped over. Locked controls stay in the chain, which is why Old and
                // Confirm are listed although they are disabled here.
                while (at->focusPolicy() == Qt::NoFocus)
                    at = at->nextInFocusChain();
                order << at->objectName();
            }
            QCOMPARE(order, (QStringList {"txtNewPassword", "txtConfirmedPassword", "chkNoPassWord",
                                          "cmdCancel", "txtOldPassword", "cmdSaveSecond", "txtNewPassword"}));
        }));
    }

    // Beside the New box, the meter shows how hard the new master password is to guess as it is
    // typed, with the guesses for a screen reader.
    void newPasswordShowsItsStrength()
    {
        MainWindowHarness h;
        startWith(h, kOld);
        QVERIFY(withWindow(h.ui().mnuChangeDeletePass, [&](frmNewPassword& w) {
            const NewPasswordForm ui(w);
            auto* meter = w.findChild<StrengthMeter*>(QStringLiteral("newStrength"));
            QVERIFY(meter);
            QVERIFY(meter->isVisible());
            QCOMPARE(accessibleName(meter), QStringLiteral("Password strength"));
            const auto top = [&](QWidget* c) { return c->mapTo(&w, QPoint(0, 0)).y(); };
            // Beside means roughly level: the tops may differ by less than the height of the box.
            // The next check puts the meter's left edge at or beyond the box's right edge.
            QVERIFY(qAbs(top(meter) - top(ui.txtNewPassword)) < ui.txtNewPassword->height());
            QVERIFY(meter->mapTo(&w, QPoint(0, 0)).x()
                    >= ui.txtNewPassword->mapTo(&w, QPoint(ui.txtNewPassword->width(), 0)).x());
            auto* shown = meter->findChild<QLabel*>();
            QVERIFY(shown);
            // Before anything is typed the meter has no word at all, not even the weakest one.
            QCOMPARE(shown->text(), QString());
            // New is locked until the old password has been accepted, and a disabled box takes no
            // typed keys.
            passOld(w);
            const QList<std::pair<QString, QString>> typed = {
                {QStringLiteral("qwerty"), QStringLiteral("Very weak")},
                {QStringLiteral("G7v!pQ2#"), QStringLiteral("Very strong")}};
            for (const auto& [password, word] : typed) {
                // Without clearing, the second password would be added to the first and cut at
                // eight characters, "qwertyG7", and the word would describe the wrong text.
                ui.txtNewPassword->clear();
                QTest::keyClicks(ui.txtNewPassword, password);
                QCOMPARE(shown->text(), word);
                const QString guesses = meter->toolTip();
                // Only the start and the end of the text are fixed. The number between them comes
                // from the estimate and may change without breaking the test.
                QVERIFY2(guesses.startsWith(QStringLiteral("About "))
                             && guesses.endsWith(QStringLiteral(" guesses")),
                         qPrintable(guesses));
                // A screen reader gets the word and the guesses in one text, such as "Very weak:
                // About ... guesses", because the tool tip alone needs a mouse.
                QCOMPARE(meter->accessibleDescription(), word + QStringLiteral(": ") + guesses);
            }
        }));
    }

    void aNinthCharacterIsRefused()
    {
        MainWindowHarness h;
        startWith(h, kOld);
        QVERIFY(withWindow(h.ui().mnuChangeDeletePass, [&](frmNewPassword& w) {
            const NewPasswordForm ui(w);
            // Typed into Old, then past the check into New and Confirm.
            QTest::keyClicks(ui.txtOldPassword, QStringLiteral("Secret1xy"));
            // Nine characters were typed and the last one, "y", is dropped; the first eight stay
            // as they were.
            QCOMPARE(ui.txtOldPassword->text(), QStringLiteral("Secret1x"));
            ui.txtOldPassword->clear();
            passOld(w);
            // Leaving New with text in it is what unlocks Confirm, so this has to come before the
            // typing into Confirm.
            typeAndLeave(ui.txtNewPassword, QStringLiteral("123456789"));
            QCOMPARE(ui.txtNewPassword->text(), QStringLiteral("12345678"));
            QTest::keyClicks(ui.txtConfirmedPassword, QStringLiteral("abcdefghi"));
            QCOMPARE(ui.txtConfirmedPassword->text(), QStringLiteral("abcdefgh"));
        }));
    }

    void saveOutcomes_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("checkBoxAtSave");  // the check box does not change the outcome
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("nowStored");  // "hash:<password>", "empty" or "as before"
        QTest::addColumn<bool>("passwordSet");  // the menu items afterwards

        // Both modes get the same six cases. Only the state after a refused Save differs: `!add`
        // says that Change still has its password and Add still has none.
        for (const Mode mode : {Mode::Add, Mode::Change}) {
            const bool add = mode == Mode::Add;
            // Put in front of each row's name, so that the rows of the two modes can be told apart
            // in the test output.
            const char* m = add ? "add: " : "change: ";
            QTest::addRow("%sconfirm differs", m) << mode << "Abc123"
                                                  << "Abc124" << false << kMismatch << "as before" << !add;
            // "Abc123" against "abc123" must count as a mismatch, so the two boxes are compared
            // with regard to case.
            QTest::addRow("%sconfirm differs in case", m)
                << mode << "Abc123"
                << "abc123" << false << kMismatch << "as before" << !add;
            QTest::addRow("%sconfirm equal", m) << mode << "Abc123"
                                                << "Abc123" << false << "Password Saved"
                                                << "hash:Abc123" << true;
            // The box claims "No Password Protection" while both texts agree. The password is
            // saved all the same: Save goes by the texts.
            QTest::addRow("%sconfirm equal, box checked", m) << mode << "New2"
                                                             << "New2" << true << "Password Saved"
                                                             << "hash:New2" << true;
            // An empty Confirm is not a mismatch. Even with "Abc123" in New, Save removes the
            // protection and stores an empty entry.
            QTest::addRow("%sconfirm empty", m) << mode << "Abc123"
                                                << "" << false << "No Password Protection"
                                                << "empty" << false;
            // `true` for the check box because leaving New empty ticks it by itself; the test then
            // has no need to click it.
            QTest::addRow("%severything empty", m) << mode << ""
                                                   << "" << true << "No Password Protection"
                                                   << "empty" << false;
        }
    }

    void saveOutcomes()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, newText);
        QFETCH(QString, confirm);
        QFETCH(bool, checkBoxAtSave);
        QFETCH(QString, message);
        QFETCH(QString, nowStored);
        QFETCH(bool, passwordSet);
        const bool add = mode == Mode::Add;
        MainWindowHarness h;
        startWith(h, add ? QString() : kOld);
        // Taken before the window opens, for the rows that expect "as before". In Add mode it is
        // empty because no entry exists yet.
        const QString before = storedLogin(h);
        const bool mismatch = message == kMismatch;

        QVERIFY(withWindow(menuItem(h, mode), [&](frmNewPassword& w) {
            const NewPasswordForm ui(w);
            if (!add)
                passOld(w);
            // Leaving New sets the other controls by whether it holds text: with text, Confirm
            // opens, the check box is cleared and the red label goes; without text, the reverse.
            // The next lines check both sides.
            typeAndLeave(ui.txtNewPassword, newText);
            QCOMPARE(ui.txtConfirmedPassword->isEnabled(), !newText.isEmpty());
            QCOMPARE(ui.chkNoPassWord->isChecked(), newText.isEmpty());
            QCOMPARE(ui.lblNoPass->isVisible(), newText.isEmpty());
            QVERIFY(ui.cmdSaveSecond->isVisible());
            // Skipped for an empty confirmation: there is nothing to type, and with New empty as
            // well the Confirm box is locked.
            if (!confirm.isEmpty()) {
                QTest::mouseClick(ui.txtConfirmedPassword, Qt::LeftButton);
                QTest::keyClicks(ui.txtConfirmedPassword, confirm);
            }
            // A click toggles the box, so it is made only when the current state differs from the
            // one the row asks for. The red label must follow the box either way.
            if (checkBoxAtSave != ui.chkNoPassWord->isChecked())
                QTest::mouseClick(ui.chkNoPassWord, Qt::LeftButton);
            QCOMPARE(ui.lblNoPass->isVisible(), checkBoxAtSave);
            // Leaves only what Save itself reports for the checks below.
            h.prompts.clear();
            QTest::mouseClick(ui.cmdSaveSecond, Qt::LeftButton);
            settle();

            QCOMPARE(h.prompts.messageTexts(), QStringList {message});
            QCOMPARE(h.prompts.lastMessage().icon, Icon::Information);
            QCOMPARE(h.prompts.lastMessage().title, QStringLiteral("Kestrine"));
            // A mismatch is the one outcome in this table that keeps the window open for another
            // try; saving a password or removing it closes the window.
            QCOMPARE(w.isVisible(), mismatch);
            if (mismatch) {
                // After a mismatch both entries are thrown away and the typing starts again in
                // New. The main window must stay below, as the password window is still shown;
                // withWindow cancels it afterwards.
                QVERIFY(ui.txtNewPassword->text().isEmpty());
                QVERIFY(ui.txtConfirmedPassword->text().isEmpty());
                QCOMPARE(QApplication::focusWidget(), ui.txtNewPassword);
                QVERIFY(!isTopmost(h.window.get()));
            }
        }));

        const QString stored = storedLogin(h);
        if (nowStored == QLatin1String("as before")) {
            QCOMPARE(stored, before);
        } else if (nowStored == QLatin1String("empty")) {
            // "empty" means an entry that exists with an empty value. Its text alone would look
            // the same if nothing had been written, so isValid() is asked as well.
            QVERIFY(h.settings.stored(kSection, QStringLiteral("Login")).isValid());
            QCOMPARE(stored, QString());
        } else {
            // Drops the five characters of "hash:", so "hash:Abc123" leaves "Abc123".
            const QString password = nowStored.mid(5);
            // The stored text must be an Argon2id hash in its usual encoded form. Whether it
            // belongs to the password is asked through verify, not by comparing it with a second
            // hash.
            QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
            QVERIFY(passwordhash::verify(stored, password));
            // The hash must reject the same password in lower case: "abc123" may not open
            // "Abc123". The second half lets a password without capitals pass, as there both texts
            // are the same.
            QVERIFY(!passwordhash::verify(stored, password.toLower()) || password == password.toLower());
        }
        // The running program and the settings file must hold the same hash; otherwise the next
        // check in this run and the next start would accept different passwords.
        QCOMPARE(h.values.masterPassword.stored, stored);
        QCOMPARE(h.ui().mnuAddNewPassword->isEnabled(), !passwordSet);
        QCOMPARE(h.ui().mnuChangeDeletePass->isEnabled(), passwordSet);
        QVERIFY(isTopmost(h.window.get()));
    }

    void theSavedPasswordIsTheOldOneRightAfter()
    {
        MainWindowHarness h;
        startWith(h, kOld);
        QVERIFY(withWindow(h.ui().mnuChangeDeletePass, [&](frmNewPassword& w) {
            passOld(w);
            typeAndLeave(NewPasswordForm(w).txtNewPassword, QStringLiteral("Next22"));
            QTest::mouseClick(NewPasswordForm(w).txtConfirmedPassword, Qt::LeftButton);
            QTest::keyClicks(NewPasswordForm(w).txtConfirmedPassword, QStringLiteral("Next22"));
            // The entries match, so Save closes the window and withWindow finds nothing left to
            // cancel.
            QTest::mouseClick(NewPasswordForm(w).cmdSaveSecond, Qt::LeftButton);
        }));
        // Removes the "Password Saved" message, which would otherwise be counted with the refusal
        // expected below.
        h.prompts.clear();
        // Opened afresh: the earlier password is refused, the new one unlocks the boxes.
        QVERIFY(withWindow(h.ui().mnuChangeDeletePass, [&](frmNewPassword& w) {
            // Nothing carries over from the first window: Old is empty and New is locked until the
            // check is passed again.
            QVERIFY(NewPasswordForm(w).txtOldPassword->text().isEmpty());
            QVERIFY(!NewPasswordForm(w).txtNewPassword->isEnabled());
            typeAndLeave(NewPasswordForm(w).txtOldPassword, kOld);
            QCOMPARE(h.prompts.messageTexts(), QStringList {kIncorrect});
            QVERIFY(!NewPasswordForm(w).txtNewPassword->isEnabled());
            typeAndLeave(NewPasswordForm(w).txtOldPassword, QStringLiteral("Next22"));
            // Still the one message from the refused entry: the right password is accepted without
            // any prompt.
            QCOMPARE(h.prompts.messageTexts(), QStringList {kIncorrect});
            QVERIFY(NewPasswordForm(w).txtNewPassword->isEnabled());
            QVERIFY(NewPasswordForm(w).chkNoPassWord->isEnabled());
        }));
    }

    void theOldPasswordIsCheckedOnLeavingItsBox_data()
    {
        QTest::addColumn<QString>("typed");
        // The key travels through the table as an int and is turned back into a Qt::Key where it
        // is pressed.
        QTest::addColumn<int>("leaveBy");  // Qt::Key_Tab or Qt::Key_Return
        QTest::addColumn<bool>("right");
        QTest::newRow("right, Tab") << kOld << int(Qt::Key_Tab) << true;
        QTest::newRow("right, Enter") << kOld << int(Qt::Key_Return) << true;
        QTest::newRow("other case, Tab") << QStringLiteral("secret1") << int(Qt::Key_Tab) << false;
        QTest::newRow("other case, Enter") << QStringLiteral("SECRET1") << int(Qt::Key_Return) << false;
        // "Secret" is the beginning of "Secret1"; a partial match must be refused like any other
        // wrong entry.
        QTest::newRow("shorter, Tab") << QStringLiteral("Secret") << int(Qt::Key_Tab) << false;
        // Leaving the box empty is also a wrong answer when a master password is set, not a way
        // past the check.
        QTest::newRow("nothing typed, Tab") << QString() << int(Qt::Key_Tab) << false;
    }

    void theOldPasswordIsCheckedOnLeavingItsBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, leaveBy);
        QFETCH(bool, right);
        MainWindowHarness h;
        startWith(h, kOld);
        QVERIFY(withWindow(h.ui().mnuChangeDeletePass, [&](frmNewPassword& w) {
            const NewPasswordForm ui(w);
            h.prompts.clear();
            // No click is needed first, since Old has the focus as soon as the window opens in
            // Change mode.
            QTest::keyClicks(ui.txtOldPassword, typed);
            QTest::keyClick(ui.txtOldPassword, Qt::Key(leaveBy));
            settle();
            // Enter pressed no button: the window is open and nothing was saved.
            QVERIFY(w.isVisible());
            if (right) {
                QVERIFY(h.prompts.records.isEmpty());
                QVERIFY(ui.txtNewPassword->isEnabled());
                QVERIFY(ui.chkNoPassWord->isEnabled());
                // New was still locked when the focus moved on: the next open control is Cancel.
                QCOMPARE(QApplication::focusWidget(), ui.cmdCancel);
            } else {
                // One message, not two, even though the focus leaves the box and is put back by
                // the refusal.
                QCOMPARE(h.prompts.messageTexts(), QStringList {kIncorrect});
                QCOMPARE(h.prompts.lastMessage().icon, Icon::Information);
                QCOMPARE(h.prompts.lastMessage().title, QStringLiteral("Kestrine"));
                // The refused text is removed and the focus returns, so the next attempt starts in
                // an empty box while the rest stays locked.
                QVERIFY(ui.txtOldPassword->text().isEmpty());
                QCOMPARE(QApplication::focusWidget(), ui.txtOldPassword);
                QVERIFY(!ui.txtNewPassword->isEnabled());
                QVERIFY(!ui.chkNoPassWord->isEnabled());
            }
        }));
        // Checking the old password must change nothing, in memory or in the file, whatever the
        // answer was.
        QCOMPARE(h.values.masterPassword.stored, storedLogin(h));
        QVERIFY(passwordhash::verify(storedLogin(h), kOld));
    }

    void leavingTowardsCancelChecksNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse on Cancel") << "mouse";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }

    void leavingTowardsCancelChecksNothing()
    {
        QFETCH(QString, how);
        MainWindowHarness h;
        startWith(h, kOld);
        const QString before = storedLogin(h);
        bool closed = false;
        QVERIFY(withWindow(h.ui().mnuChangeDeletePass, [&](frmNewPassword& w) {
            // A wrong text on purpose: if any of the three ways out ran the check, it would show
            // the "Incorrect password" message.
            QTest::keyClicks(NewPasswordForm(w).txtOldPassword, QStringLiteral("wrong"));
            QVERIFY(!isTopmost(h.window.get()));
            h.prompts.clear();
            // The three ways differ in what happens to the focus: the mouse moves it to Cancel,
            // Escape leaves it in the box, and the close request reaches the window from outside,
            // as the title bar's button would send it.
            if (how == QLatin1String("mouse"))
                QTest::mouseClick(NewPasswordForm(w).cmdCancel, Qt::LeftButton);
            else if (how == QLatin1String("escape"))
                QTest::keyClick(NewPasswordForm(w).txtOldPassword, Qt::Key_Escape);
            else
                w.windowHandle()->close();
            settle();
            // Read here, inside the steps, because withWindow cancels a window that is still open
            // and would hide a way out that failed.
            closed = !w.isVisible();
            // The flag stays false on all three ways out, the Cancel button included, so it cannot
            // be used to tell that the window was cancelled.
            QVERIFY(!w.CancelPressed);
        }));
        QVERIFY(closed);
        QVERIFY(h.prompts.records.isEmpty());
        QCOMPARE(storedLogin(h), before);
        QVERIFY(isTopmost(h.window.get()));
        QVERIFY(h.ui().mnuChangeDeletePass->isEnabled());
    }

    void enterInNewOrConfirmMovesOn()
    {
        MainWindowHarness h;
        startWith(h);
        QVERIFY(withWindow(h.ui().mnuAddNewPassword, [&](frmNewPassword& w) {
            const NewPasswordForm ui(w);
            // In Add mode the focus starts in New, so the keys can be sent there straight away.
            QTest::keyClicks(ui.txtNewPassword, QStringLiteral("abc"));
            QTest::keyClick(ui.txtNewPassword, Qt::Key_Return);
            settle();
            // Confirm opened only as New was left, so the focus went on to the check box.
            QCOMPARE(QApplication::focusWidget(), ui.chkNoPassWord);
            QVERIFY(ui.txtConfirmedPassword->isEnabled());
            // The check box was ticked when the window opened; leaving New with text in it has
            // cleared it and hidden the label.
            QVERIFY(!ui.chkNoPassWord->isChecked());
            QVERIFY(!ui.lblNoPass->isVisible());
            ui.txtConfirmedPassword->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(ui.txtConfirmedPassword, QStringLiteral("abc"));
            // Key_Enter is the key on the number pad, while Key_Return above is the main one. Both
            // have to move on without pressing a button.
            QTest::keyClick(ui.txtConfirmedPassword, Qt::Key_Enter);
            settle();
            QCOMPARE(QApplication::focusWidget(), ui.chkNoPassWord);
            QVERIFY(w.isVisible());
            QVERIFY(h.prompts.records.isEmpty());
        }));
        // Two equal entries were typed, but without Save nothing is stored when the window is
        // cancelled.
        QCOMPARE(storedLogin(h), QString());
    }

    void aFailedWriteSaysSoAndChangesNothing()
    {
        MainWindowHarness h;
        // The start comes before the settings file is spoiled, so the program comes up normally
        // and only the later write fails.
        startWith(h);
        // The settings file turns into a folder: nothing can be written any more.
        QVERIFY(QFile::remove(h.settings.filePath()));
        // A folder under the file's own path cannot be opened as a file, so the write fails
        // without relying on file permissions.
        QVERIFY(QDir().mkpath(h.settings.filePath()));
        QVERIFY(withWindow(h.ui().mnuAddNewPassword, [&](frmNewPassword& w) {
            typeAndLeave(NewPasswordForm(w).txtNewPassword, QStringLiteral("Abc123"));
            QTest::mouseClick(NewPasswordForm(w).txtConfirmedPassword, Qt::LeftButton);
            QTest::keyClicks(NewPasswordForm(w).txtConfirmedPassword, QStringLiteral("Abc123"));
            h.prompts.clear();
            QTest::mouseClick(NewPasswordForm(w).cmdSaveSecond, Qt::LeftButton);
            QCOMPARE(h.prompts.messageTexts(),
                     QStringList {QStringLiteral("The master password could not be saved: the settings "
                                                 "could not be written.\r\nNothing has changed.")});
            // An exclamation here, whereas a mismatch and a successful Save use the information
            // icon.
            QCOMPARE(h.prompts.lastMessage().icon, Icon::Exclamation);
            // The window stays open with the typed text kept, unlike after a mismatch, so that
            // Save can be pressed again.
            QVERIFY(w.isVisible());
            QCOMPARE(NewPasswordForm(w).txtConfirmedPassword->text(), QStringLiteral("Abc123"));
        }));
        // The in-memory password must follow the file: as nothing was written, it stays empty and
        // the menu still offers Add.
        QVERIFY(h.values.masterPassword.stored.isEmpty());
        QVERIFY(h.ui().mnuAddNewPassword->isEnabled());
        QVERIFY(!h.ui().mnuChangeDeletePass->isEnabled());
    }

    void loginWindowControls()
    {
        SettingsSandbox sandbox;
        ScriptedPrompts prompts;
        AppState state(prompts);
        const CipherKeys keys;
        // No stored hash: this test looks at the controls and submits nothing.
        MasterPasswordState master;
        frmLogin login(state.prompts, state.settings, state, MasterPasswordStore(state.settings, master, keys));
        // Called by hand before the window is used, as in the other login tests; this one reads
        // the controls without showing the window.
        login.Form_Load();
        const LoginForm ui(login);
        QCOMPARE(login.windowTitle(), QStringLiteral("Login"));
        QCOMPARE(ui.Label1->text(), QStringLiteral("Kestrine"));
        QCOMPARE(ui.lblLabels->text(), QStringLiteral("&Password:"));
        QCOMPARE(ui.cmdOK->text(), QStringLiteral("O&K"));
        QCOMPARE(ui.cmdCancel->text(), QStringLiteral("&Cancel"));
        // The default button is the one that Enter presses in a dialog, so a typed password can be
        // submitted from the keyboard.
        QVERIFY(ui.cmdOK->isDefault());
        // Taken from the label "&Password:": the ampersand goes, the colon stays.
        QCOMPARE(accessibleName(ui.txtPassword), QStringLiteral("Password:"));
        QCOMPARE(accessibleName(ui.cmdOK), QStringLiteral("OK"));
        QCOMPARE(accessibleName(ui.cmdCancel), QStringLiteral("Cancel"));
        QVERIFY(!login.OK);
        QTest::keyClicks(ui.txtPassword, QStringLiteral("Secret1"));
        QCOMPARE(ui.txtPassword->displayText(), QStringLiteral("*******"));
        QVERIFY(!ui.txtPassword->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(!inputMethodEnabled(ui.txtPassword));
    }

    void theEncryptedFilesLoginTakes128CharactersAndShowsTheirStrength_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("the start-up guard") << false;
        QTest::newRow("an encrypted file") << true;
    }
    void theEncryptedFilesLoginTakes128CharactersAndShowsTheirStrength()
    {
        QFETCH(bool, encrypted);
        LoginOverHash shown;
        frmLogin& login = shown.login;
        // The order is kept for both rows: load, then name the encrypted file if there is one,
        // then show. Naming the file is what turns the start-up guard into the file's login.
        login.Form_Load();
        if (encrypted)
            login.setEncryptedFile(QDir::temp().filePath(QStringLiteral("Travik.mdb")));
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        const LoginForm ui(login);
        // The phrase with its trailing space has 29 characters; five of them make 145, cut to 129,
        // which is one more than the box may take.
        const QString typed = QStringLiteral("correct horse battery staple ").repeated(5).left(129);
        QTest::keyClicks(ui.txtPassword, typed);
        if (encrypted)
            QCOMPARE(ui.txtPassword->text(), typed.left(128));
        auto* meter = login.findChild<StrengthMeter*>(QStringLiteral("pwdStrength"));
        // The meter must exist for an encrypted file and be absent for the start-up guard. The
        // guard's row ends at the return below; how much its box accepts is not checked.
        QCOMPARE(meter != nullptr, encrypted);
        if (!meter)
            return;
        QVERIFY(meter->isVisible());
        // Polled while events run, because the estimate need not be ready when the last key press
        // returns.
        QTRY_VERIFY(meter->hasEstimate());
        QVERIFY(!meter->word().isEmpty());
        QCOMPARE(meter->accessibleName(), QStringLiteral("Password strength"));
        // Below the box, inside the window.
        QVERIFY(meter->geometry().top() >= ui.txtPassword->geometry().bottom());
        QVERIFY(login.rect().contains(meter->geometry()));
        // An emptied box loses its estimate at once, hence a plain QVERIFY without waiting.
        ui.txtPassword->clear();
        QVERIFY(!meter->hasEstimate());
    }

    void onlyTheEncryptionsPasswordShowsItsStrength()
    {
        MainWindowHarness h;
        startWith(h, kOld);
        // The meter of the box that makes the file's password, and none where a file's password is
        // only given.
        std::optional<bool> encryptShowed;
        // The optional has two uses: empty means that the box has not come up yet, and a value
        // stops later ticks from typing again. If the box never appears it stays empty, and the
        // comparison with `true` fails.
        const auto look = [](std::optional<bool>& showed) {
            auto* w = qobject_cast<frmFilePassword*>(QApplication::activeModalWidget());
            if (!w || showed)
                return;
            QTest::keyClicks(w->txtPassword, QStringLiteral("Tr0ub4dor&3"));
            auto* meter = w->findChild<StrengthMeter*>(QStringLiteral("pwdStrength"));
            // All conditions must hold together, including that the window's `strength` pointer is
            // the very meter found by name. A missing meter gives false without being
            // dereferenced.
            showed = meter && meter->isVisible() && meter->hasEstimate() && w->strength == meter;
            // Ends the modal box so that trigger() can return; the result is judged afterwards,
            // outside the timer.
            w->cmdCancel->click();
        };
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { look(encryptShowed); });
        timer.start(10);
        h.ui().mnuEncryptDatabase->trigger();
        timer.stop();
        QCOMPARE(encryptShowed, std::optional<bool>(true));
        // Cancelling after a password was typed must leave the file plain, without the marker of a
        // sealed file.
        QVERIFY(!fileBytes(h.state.DefaultDatabasePath).startsWith("KestrineSealedDB"));

        // Built directly with a title and a text and not shown: the question is only whether a
        // meter was created, so both the child and the pointer have to be missing.
        frmFilePassword given(QStringLiteral("Decrypt Database"), QStringLiteral("Type it."));
        QVERIFY(!given.findChild<StrengthMeter*>());
        QVERIFY(!given.strength);
    }

    void loginIsCheckedWhileTheWindowStaysResponsive()
    {
        LoginOverHash shown;
        auto& prompts = shown.prompts;
        frmLogin& login = shown.login;
        login.Form_Load();
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        const LoginForm ui(login);

        QTest::keyClicks(ui.txtPassword, QStringLiteral("Wrong12"));
        QTest::keyClick(ui.txtPassword, Qt::Key_Return);
        // The key press has come back before the answer; until it is in, nothing submits again.
        QVERIFY(prompts.records.isEmpty());
        // The box and both buttons are locked while the check runs. The click and the Enter that
        // follow try to submit again and must have no effect.
        QVERIFY(!ui.txtPassword->isEnabled());
        QVERIFY(!ui.cmdOK->isEnabled());
        QVERIFY(!ui.cmdCancel->isEnabled());
        QTest::mouseClick(ui.cmdOK, Qt::LeftButton);
        QTest::keyClick(&login, Qt::Key_Return);
        // Waits with the event loop running, since the answer is delivered through it. Exactly one
        // message may have been recorded by then.
        QTRY_COMPARE(prompts.messageTexts(), QStringList {QStringLiteral("Invalid Password, try again!")});
        QVERIFY(ui.txtPassword->isEnabled());
        QVERIFY(ui.cmdOK->isEnabled());
        QVERIFY(ui.cmdCancel->isEnabled());
        // The refused text stays but is selected, so the next typing replaces it: kOld below goes
        // in without clearing the box first.
        QCOMPARE(ui.txtPassword->selectedText(), QStringLiteral("Wrong12"));
        QVERIFY(!login.OK);
        QVERIFY(login.isVisible());

        prompts.clear();
        QTest::keyClicks(ui.txtPassword, kOld);
        QTest::mouseClick(ui.cmdOK, Qt::LeftButton);
        // Still false directly after the click, even with the right password: the result arrives
        // later, through the event loop.
        QVERIFY(!login.OK);
        QTRY_VERIFY(login.OK);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QVERIFY(prompts.records.isEmpty());
    }

    void closingWhileAPasswordIsCheckedEndsTheProgram()
    {
        LoginOverHash shown;
        auto& prompts = shown.prompts;
        frmLogin& login = shown.login;
        login.Form_Load();
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        const LoginForm ui(login);

        // The right password is used so that a rejected login can only come from the closing, not
        // from the answer.
        QTest::keyClicks(ui.txtPassword, kOld);
        QTest::mouseClick(ui.cmdOK, Qt::LeftButton);
        QVERIFY(!ui.cmdOK->isEnabled());
        // Escape goes to the window itself and ends the login although the Cancel button is locked
        // during the check.
        QTest::keyClick(&login, Qt::Key_Escape);
        QCOMPARE(prompts.messageTexts(), QStringList {QStringLiteral("Program Terminating")});
        QCOMPARE(login.result(), int(QDialog::Rejected));
        QVERIFY(!login.isVisible());
        // The right answer that comes afterwards opens nothing.
        auto* check = login.findChild<LoginCheck*>();
        QVERIFY(check);
        // Waits for the check to finish and then runs the events once more, so that its result has
        // been delivered. Without that, `OK` could be false merely because the answer had not
        // arrived yet.
        QTRY_VERIFY(!check->running());
        QCoreApplication::processEvents();
        QVERIFY(!login.OK);
        QCOMPARE(login.result(), int(QDialog::Rejected));
        // The late answer adds no message of its own to "Program Terminating".
        QCOMPARE(prompts.messageTexts().size(), 1);
    }

    void aLoginStepThatFailsKeepsTheProgramClosed()
    {
        // Replaces the login step alone; everything else comes from StartupSeams. It throws
        // instead of returning false, the case where the login neither accepts nor refuses.
        struct FailingLogin : StartupSeams {
            bool login(AppState&, const MasterPasswordStore&, frmMainLogin&) override
            {
                throw AppError(ErrObjectRequired, QStringLiteral("Kestrine"),
                               QStringLiteral("Object required"));
            }
        };
        SettingsSandbox sandbox;
        // With a master password stored, the start has to go through the login step that fails.
        sandbox.store(kSection, QStringLiteral("Login"), passwordhash::hash(kOld));
        QTemporaryDir folder;
        ScriptedPrompts prompts;
        AppState state(prompts);
        FailingLogin seams;
        StartupOptions options;
        // The working folder and the lock file both lie in a temporary folder, so the run leaves
        // nothing behind and does not meet another instance's lock.
        options.currentDirectory = folder.path();
        options.lockPath = folder.path() + QStringLiteral("/kestrine.lock");
        SubsystemValues values;
        Startup startup(state, values, seams, options);
        // The error must end in a plain `false` from run(), not escape to the caller and not count
        // as a passed login.
        QVERIFY(!startup.run());
        // No database file was created either, which shows that the start stopped before that
        // step.
        QVERIFY(!QFile::exists(folder.path() + QStringLiteral("/Travik.mdb")));
    }
};

// Supplies main(), with a QApplication for the widgets. The .moc include after it is needed
// because the Q_OBJECT class is defined in this .cpp file and not in a header.
QTEST_MAIN(TestPasswordWindow)
#include "tst_passwordwindow.moc"
