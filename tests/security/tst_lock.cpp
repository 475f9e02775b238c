// The lock on the real main window: "Lock Kestrine" with and without a master password, what a
// locked program leaves (no window, no copy on the clipboard, no record value), the login that
// unlocks it, the idle timer of LockAfterMinutes, an edit under way, and the desktop's signal.
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/SealedFile.h"
#include "records/model/CurrentRecord.h"
#include "security/ScreenLockSignals.h"
#include "security/SessionLock.h"
#include "security/frmLogin.h"
#include "security/masterpassword/PasswordHash.h"
#include "support/DialogForms.h"
#include "support/ErrorCapture.h"
#include "support/FileBytes.h"
#include "support/MainWindowHarness.h"
#include "support/PrivateBus.h"

using namespace kestrine;

namespace {

// The same section holds the hash under Login and the number under LockAfterMinutes. Both have to
// be stored before the program starts, which is why the tests fill the settings first.
const QString kSection = QStringLiteral("Settings");
// Only the hash of this goes into the settings; the plain text is what the tests type at the login
// window.
const QString kMaster = QStringLiteral("Kt7pass");
const QString kNoPassword = QStringLiteral("Kestrine can be locked only with a master password.\r\n"
                                           "Set one with \"Add New Password\" in the Security menu first.");
const QString kDiscard = QStringLiteral("Lock Kestrine and discard the changes you have not saved?");

// Order matters: the program starts on Alpha, so one step forward reaches Bravo. Tests that check
// the return to a record use Bravo, because Alpha could also come from a plain restart at the
// first record.
const QList<FixtureRecord> kRecords = {
    fixture::clear(QStringLiteral("Ann"), QStringLiteral("Alpha"), QStringLiteral("ann@a"),
                   QStringLiteral("pwA1")),
    fixture::clear(QStringLiteral("Ann"), QStringLiteral("Bravo"), QStringLiteral("ann@b"),
                   QStringLiteral("pwB2")),
    fixture::clear(QStringLiteral("Ann"), QStringLiteral("Charlie"), QStringLiteral("ann@c"),
                   QStringLiteral("pwC3")),
};

// Starts the program on the three records, with the master password stored by an earlier run
// unless `withPassword` is false (the start-up's own login is not asked for here).
void startWith(MainWindowHarness& h, bool withPassword = true)
{
    if (withPassword)
        h.settings.store(kSection, QStringLiteral("Login"), passwordhash::hash(kMaster));
    h.settings.store(QStringLiteral("Users"), QStringLiteral("User1"), QStringLiteral("Ann"));
    h.writeDatabase(kRecords);
    // This has to come last: the settings and the database file must exist before the program
    // starts and reads them.
    startActive(h);
}

void pressLock(MainWindowHarness& h)
{
    // Goes through the real key press, so the shortcut is tested together with the command behind
    // it.
    pressKeyInWindow(h.window.get(), Qt::Key_L, Qt::ControlModifier);
}

SessionLock& lockOf(MainWindowHarness& h)
{
    return h.window->sessionLock();
}

// A record keeps three values for a field: the current one, the one reached and the stored one. A
// single one left non-empty in any field makes this false.
bool noRecordValues(const CurrentRecord& record)
{
    for (int field = 0; field < CurrentRecord::kFieldCount; ++field)
        if (!record.value(field).isEmpty() || !record.reachedValue(field).isEmpty()
            || !record.storedValue(field).isEmpty())
            return false;
    return true;
}

// Compares the rows with kRecords by position, so a changed order counts as a change just as a
// changed value does. Five fields are compared: user, site name, login name, password and address.
bool fileUnchanged(const MainWindowHarness& h)
{
    const QList<FixtureRecord> rows = h.rows();
    if (rows.size() != kRecords.size())
        return false;
    // The size check above keeps kRecords.at(i) within range here.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const FixtureRecord& a = rows.at(i);
        const FixtureRecord& b = kRecords.at(i);
        if (a.UserName != b.UserName || a.WebSiteName != b.WebSiteName || a.LoginName != b.LoginName
            || a.Password != b.Password || a.WebSiteAdd != b.WebSiteAdd)
            return false;
    }
    return true;
}

// Types into the lock's login window and presses OK; waits until the check has answered.
void answerLogin(MainWindowHarness& h, const QString& password)
{
    // A QVERIFY that fails in this helper returns from the helper only; the calling test runs on
    // to its own checks.
    frmLogin* login = lockOf(h).loginWindow();
    QVERIFY(login);
    QVERIFY(login->isVisible());
    LoginForm form(*login);
    typeOver(form.txtPassword, password);
    // The button can be destroyed along with the login window when the password is right. QPointer
    // then turns null, where a plain pointer would dangle in the wait below.
    const QPointer<QPushButton> ok = form.cmdOK;
    QTest::mouseClick(ok, Qt::LeftButton);
    // The window goes once the right password unlocks; a wrong one gives the buttons back.
    QTRY_VERIFY(!ok || ok->isEnabled());
}

}  // namespace

// Tests that need the program build their own MainWindowHarness, so settings, database and window
// are not carried from one to the next. What lies outside the harness, such as the clipboard and a
// remembered file key, has to be cleared separately.
class tst_lock : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. The clipboard belongs to the
    // whole process, so a password copied by one test would otherwise still be there in the next.
    void init() { QApplication::clipboard()->clear(); }

    void theItemIsLastInSecurityWithItsShortcut()
    {
        MainWindowHarness h;
        startWith(h);
        QAction* item = h.ui().mnuLockKestrine;
        QCOMPARE(item->text(), QStringLiteral("&Lock Kestrine"));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        auto* security = h.window->findChild<QMenu*>(QStringLiteral("mnuSecurity"));
        const QList<QAction*> items = security->actions();
        QCOMPARE(items.last(), item);
        // With the item at size - 1, the entry at size - 2 is the one directly above it.
        QVERIFY(items.at(items.size() - 2)->isSeparator());
    }

    void withoutMasterPasswordTheCommandSaysSo()
    {
        MainWindowHarness h;
        startWith(h, false);
        pressLock(h);
        QCOMPARE(h.prompts.lastMessage().text, kNoPassword);
        QCOMPARE(h.prompts.lastMessage().title, QStringLiteral("Kestrine"));
        QVERIFY(!lockOf(h).locked());
        QVERIFY(h.window->isVisible());
        QCOMPARE(h.window->currentRecord().value(CurrentRecord::WebSiteName), QStringLiteral("Alpha"));
        // The automatic locks do nothing, and say nothing.
        h.prompts.clear();
        // Calls the slot directly, without a desktop signal. The prompts were cleared just before,
        // so the empty list checked below can only mean that this call asked nothing.
        lockOf(h).screenLocked();
        QVERIFY(!lockOf(h).locked());
        QVERIFY(h.prompts.records.isEmpty());
    }

    void lockHidesEverythingAndTheRightPasswordReturnsToTheRecord()
    {
        MainWindowHarness h;
        startWith(h);
        h.ui().mnuNextRecord->trigger();
        // The reference is held across the lock and the unlock, so the record object itself has to
        // survive both; only its contents are emptied and filled again.
        CurrentRecord& record = h.window->currentRecord();
        QCOMPARE(record.value(CurrentRecord::WebSiteName), QStringLiteral("Bravo"));
        QTest::mouseClick(h.ui().cmdCopyPass, Qt::LeftButton);
        // Proves that the clipboard holds the password before the lock; without this the check for
        // an empty clipboard afterwards would pass even if the lock never touched it.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pwB2"));

        pressLock(h);
        QVERIFY(lockOf(h).locked());
        QVERIFY(!h.window->isVisible());
        QVERIFY(QApplication::clipboard()->text().isEmpty());
        QVERIFY(noRecordValues(record));
        // The boxes hold their own copy of the text, so they are checked apart from the record.
        QVERIFY(h.ui().Text2->text().isEmpty());
        QVERIFY(h.ui().txtLogEncrypted->text().isEmpty());
        QVERIFY(!h.ui().Data1->recordset());
        QVERIFY(lockOf(h).loginWindow() && lockOf(h).loginWindow()->isVisible());
        // Other visible top-level widgets are accepted as long as they are neither a plain window
        // nor a dialog, for instance a tooltip. On failure the message gives the object name of
        // the window left open.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window != lockOf(h).loginWindow())
                QVERIFY2(window->windowType() != Qt::Window && window->windowType() != Qt::Dialog,
                         qPrintable(window->objectName()));

        answerLogin(h, QStringLiteral("wrong"));
        QCOMPARE(h.prompts.lastMessage().text, QStringLiteral("Invalid Password, try again!"));
        QVERIFY(lockOf(h).locked());
        QVERIFY(!h.window->isVisible());

        answerLogin(h, kMaster);
        // answerLogin returns as soon as the OK button is gone or enabled again, and the lock may
        // be released a little later, so this waits instead of checking once.
        QTRY_VERIFY(!lockOf(h).locked());
        QVERIFY(h.window->isVisible());
        QCOMPARE(record.value(CurrentRecord::WebSiteName), QStringLiteral("Bravo"));
        QCOMPARE(h.ui().Text2->text(), QStringLiteral("pwB2"));
        QCOMPARE(record.mode(), CurrentRecord::Mode::Browse);
        // Text2 shows the password while browsing and Text1 takes it while editing, so this pair
        // confirms that the window came back in browse mode.
        QVERIFY(h.ui().Text2->isVisible());
        QVERIFY(!h.ui().Text1->isVisible());
    }

    void anEncryptedFileLocksWithoutItsKeyAndOpensWithItsOwnPassword_data()
    {
        QTest::addColumn<bool>("storedPassword");
        QTest::newRow("no stored master password") << false;
        QTest::newRow("a stored one of its own") << true;
    }
    void anEncryptedFileLocksWithoutItsKeyAndOpensWithItsOwnPassword()
    {
        QFETCH(bool, storedPassword);
        // The steps of startWith are repeated here because the file must be encrypted after it is
        // written and before the program starts.
        MainWindowHarness h;
        if (storedPassword)
            h.settings.store(kSection, QStringLiteral("Login"), passwordhash::hash(kMaster));
        h.settings.store(QStringLiteral("Users"), QStringLiteral("User1"), QStringLiteral("Ann"));
        h.writeDatabase(kRecords);
        const QString password = QStringLiteral("the file's own pass phrase, far longer than eight");
        const QString path = h.dbPath();
        // The cost override applies to the making of this one key; nullopt ends it before anything
        // else runs.
        sealed::setCostForTests(sealed::KeyCost {1, 64 * 1024});
        const auto key = sealed::FileKey::fresh(SecretBytes::fromText(password));
        sealed::setCostForTests(std::nullopt);
        sealed::encryptInPlace(path, *key);
        sealed::rememberKey(path, key);  // as the start-up's login leaves it
        startActive(h);
        h.ui().mnuNextRecord->trigger();
        CurrentRecord& record = h.window->currentRecord();
        // Reading the second record shows that the start opened the encrypted file with the
        // remembered key, without asking for a password.
        QCOMPARE(record.value(CurrentRecord::WebSiteName), QStringLiteral("Bravo"));

        pressLock(h);
        QVERIFY(lockOf(h).locked());
        QVERIFY(!h.ui().Data1->recordset());
        // The key went with the lock: nothing in the program opens the file now.
        QVERIFY(!sealed::rememberedKey(path));
        const std::optional<AppError> opening = errorOf([&] { (void)Database::open(path); });
        // Has to precede the next line, which dereferences the optional; it is empty if the open
        // succeeded.
        QVERIFY(opening);
        QCOMPARE(opening->number, dberr::PasswordNeeded);

        const QString refused = QStringLiteral(
                                    "Not a valid password: the database file '%1' was encrypted with "
                                    "another password.")
                                    .arg(path);
        // The file decides, not a stored master password.
        answerLogin(h, storedPassword ? kMaster : QStringLiteral("wrong"));
        // In the second row the text typed is Kt7pass, which matches the stored hash and is still
        // refused, because the file was encrypted with another password.
        QCOMPARE(h.prompts.lastMessage().text, refused);
        QVERIFY(lockOf(h).locked());
        QVERIFY(!h.window->isVisible());
        // A refused attempt must not leave a key behind, or the file could be opened while the
        // program is still locked.
        QVERIFY(!sealed::rememberedKey(path));

        answerLogin(h, password);
        QTRY_VERIFY(!lockOf(h).locked());
        QVERIFY(h.window->isVisible());
        QCOMPARE(record.value(CurrentRecord::WebSiteName), QStringLiteral("Bravo"));
        QCOMPARE(h.ui().Text2->text(), QStringLiteral("pwB2"));
        QCOMPARE(record.mode(), CurrentRecord::Mode::Browse);
        QVERIFY(sealed::rememberedKey(path));
        // The file still begins with its encrypted header, so unlocking opens it without writing
        // it back in the clear.
        QVERIFY(fileBytes(path).startsWith("KestrineSealedDB"));
        // The key is remembered by path, outside the harness, and would outlive this data row if
        // it were not dropped here.
        sealed::forgetKey(path);
    }

    void theIdleTimerFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("minutes");
        // A null string means that the setting is not stored at all, which the test tells apart
        // from a stored "0".
        QTest::newRow("missing") << QString() << 0;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        QTest::newRow("not a number") << QStringLiteral("ten") << 0;
        QTest::newRow("negative") << QStringLiteral("-3") << 0;
        QTest::newRow("five") << QStringLiteral("5") << 5;
    }
    void theIdleTimerFollowsTheSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, minutes);
        MainWindowHarness h;
        if (!stored.isNull())
            h.settings.store(kSection, QStringLiteral("LockAfterMinutes"), stored);
        startWith(h);
        // "5" gives 300000 ms and a running timer. Missing, "0", "ten" and "-3" all give 0 ms,
        // which means no idle lock.
        QCOMPARE(lockOf(h).idleInterval(), std::chrono::milliseconds(std::chrono::minutes(minutes)));
        QCOMPARE(lockOf(h).idleTimerRunning(), minutes > 0);
    }

    void theIdleTimerLocks()
    {
        MainWindowHarness h;
        h.settings.store(kSection, QStringLiteral("LockAfterMinutes"), QStringLiteral("5"));
        startWith(h);
        // Minutes are not waited for: the same timer, with a short interval.
        lockOf(h).setIdleInterval(std::chrono::milliseconds(1));
        QTRY_VERIFY(lockOf(h).locked());
        QVERIFY(!h.window->isVisible());
        QVERIFY(!lockOf(h).idleTimerRunning());
        // Also puts a long interval back: with 1 ms still set, the program would lock again right
        // after the login below.
        lockOf(h).setIdleInterval(std::chrono::minutes(5));
        QVERIFY(!lockOf(h).idleTimerRunning());  // not while locked
        answerLogin(h, kMaster);
        QTRY_VERIFY(!lockOf(h).locked());
        // The unlock itself starts the timer again, with the interval that was set while locked.
        QVERIFY(lockOf(h).idleTimerRunning());
    }

    void anEditAsksBeforeTheCommandLocks()
    {
        MainWindowHarness h;
        startWith(h);
        h.ui().mnuEditRecords->trigger();
        typeOver(h.ui().Text1, QStringLiteral("typed9"));
        CurrentRecord& record = h.window->currentRecord();
        QCOMPARE(record.mode(), CurrentRecord::Mode::Editing);

        // The answer has to be queued before the key press, because the question is asked and
        // answered while pressLock runs.
        h.prompts.answerNext(Answer::No);
        pressLock(h);
        QCOMPARE(h.prompts.lastMessage().text, kDiscard);
        QCOMPARE(h.prompts.lastMessage().buttons, Buttons::YesNo);
        QVERIFY(!lockOf(h).locked());
        QCOMPARE(record.mode(), CurrentRecord::Mode::Editing);
        QCOMPARE(record.value(CurrentRecord::Password), QStringLiteral("typed9"));

        h.prompts.answerNext(Answer::Yes);
        pressLock(h);
        QVERIFY(lockOf(h).locked());
        answerLogin(h, kMaster);
        QTRY_VERIFY(!lockOf(h).locked());
        QCOMPARE(record.mode(), CurrentRecord::Mode::Browse);
        // After Yes the typed9 of the edit is gone and the record shows pwA1 again; fileUnchanged
        // then confirms that it was not saved on the way.
        QCOMPARE(record.value(CurrentRecord::Password), QStringLiteral("pwA1"));
        QVERIFY(fileUnchanged(h));
    }

    void anAutomaticLockKeepsTheEditEnciphered()
    {
        MainWindowHarness h;
        startWith(h);
        h.ui().mnuEditRecords->trigger();
        typeOver(h.ui().Text1, QStringLiteral("typed9"));
        typeOver(h.ui().txtWebName, QStringLiteral("Alpha2"));
        CurrentRecord& record = h.window->currentRecord();

        lockOf(h).screenLocked();
        QVERIFY(lockOf(h).locked());
        // Unlike the command, the automatic lock goes ahead without a question, so the edit must
        // be kept rather than dropped.
        QVERIFY(h.prompts.records.isEmpty());
        // The typed values have to leave the record and the boxes while locked, although the
        // unlock brings them back; in between they are held elsewhere.
        QVERIFY(noRecordValues(record));
        QVERIFY(h.ui().Text1->text().isEmpty());
        // Nothing of the edit was written.
        QVERIFY(fileUnchanged(h));

        answerLogin(h, kMaster);
        QTRY_VERIFY(!lockOf(h).locked());
        QCOMPARE(record.mode(), CurrentRecord::Mode::Editing);
        QCOMPARE(record.value(CurrentRecord::Password), QStringLiteral("typed9"));
        QCOMPARE(h.ui().Text1->text(), QStringLiteral("typed9"));
        QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("Alpha2"));
        // The value reached is still pwA1 beside the typed typed9, so the restored edit still
        // knows what it started from.
        QCOMPARE(record.reachedValue(CurrentRecord::Password), QStringLiteral("pwA1"));
    }

    void theDesktopsScreenLockIsHeard()
    {
        PrivateBus bus;
        if (!bus.running())
            QSKIP("dbus-daemon is not installed");
        const QDBusConnection listener = bus.connect(QStringLiteral("listener"));
        QVERIFY(listener.isConnected());
        // The second connection has a name that was never connected, so signals can arrive through
        // the listener alone.
        ScreenLockSignals watch(listener, QDBusConnection(QStringLiteral("no bus")));
        QSignalSpy locked(&watch, &ScreenLockSignals::screenLocked);

        QDBusConnection sender = bus.connect(QStringLiteral("sender"));
        // Sends the signal from a connection of its own, so it has to travel over the private bus
        // to be heard.
        const auto send = [&](bool active) {
            QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                              QStringLiteral("org.freedesktop.ScreenSaver"),
                                                              QStringLiteral("ActiveChanged"));
            message << active;
            QVERIFY(sender.send(message));
        };
        send(false);
        send(true);
        QTRY_COMPARE(locked.count(), 1);
        // Both went through the bus in order: the second is the one that was heard.
        send(false);
        send(true);
        // Of the four signals sent, the two with true count and the two with false do not.
        QTRY_COMPARE(locked.count(), 2);
    }
};

// Provides the main function with the application object that the windows and the clipboard need.
QTEST_MAIN(tst_lock)
#include "tst_lock.moc"
