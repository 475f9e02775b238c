// The user-name list window and the main window's user-name combo, on the real windows, with
// what lands in the settings file.
#include <QtTest>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "platform/WindowStacking.h"
#include "platform/widgets/KeyedToolbar.h"
#include "support/MainWindowHarness.h"

using namespace kestrine;

namespace {

// Names for slots 1 to 8, stored before the start; empty ones are left out.
void storeNames(MainWindowHarness& h, const QStringList& names)
{
    // The list counts from 0 while the boxes count from 1. A skipped slot gets no key at all, so
    // {a, {}, c} stores the first and third names, and a value found later under the second was
    // written during the test.
    for (int slot = 0; slot < names.size(); ++slot)
        if (!names[slot].isEmpty())
            h.settings.store(kUsers, userSlotKey(slot), names[slot]);
}

// Returns raw QVariants so that a missing key stays distinct from a key holding an empty text.
// closeSavesNothing depends on that: closing the window must not even write empty texts.
QVariantList storedNames(const MainWindowHarness& h)
{
    QVariantList values;
    for (int slot = 0; slot < 8; ++slot)
        values << h.settings.stored(kUsers, userSlotKey(slot));
    return values;
}

// Builds the expected combo items: slot order and duplicates stay, gaps go. {Ann, Ann, Cy, {}}
// gives three items, not two.
QStringList nonEmpty(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        if (!n.isEmpty())
            out << n;
    return out;
}

// Slot is 1 to 8 here, as in the widgets' object names, whereas userSlotKey and UserNames are
// indexed from 0.
QLineEdit* box(QWidget* users, int slot)
{
    return users->findChild<QLineEdit*>(QStringLiteral("txtUser%1").arg(slot));
}

QStringList boxTexts(QWidget* users)
{
    QStringList texts;
    for (int slot = 1; slot <= 8; ++slot)
        texts << box(users, slot)->text();
    return texts;
}

}  // namespace

// Each test builds its own MainWindowHarness, once per data row where there are rows. Names, where
// used, are stored and the database is written before startActive, since the combo is expected to
// show the stored names right after the start.
class TestUserList : public QObject {
    Q_OBJECT

private slots:
    // Windows open and close throughout the run; with the default setting, closing the last
    // visible one would ask the application to quit in the middle of the tests.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void boxesInTwoColumnsInTabOrder();
    void closeSavesNothing_data();
    void closeSavesNothing();
    void saveAllWritesEveryBox_data();
    void saveAllWritesEveryBox();
    void leavingTheComboCopiesItsText_data();
    void leavingTheComboCopiesItsText();
};

void TestUserList::boxesInTwoColumnsInTabOrder()
{
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve());
    startActive(h);
    h.ui().mnuAddUser->trigger();
    QWidget* users = shownWindow("kestrine::frmAddUser");
    QVERIFY(users);
    // QApplication::focusWidget() is null while no window of the application is active, so the tab
    // walk below needs this window active first.
    QApplication::setActiveWindow(users);
    QVERIFY(QTest::qWaitForWindowActive(users));

    // Slots 1 to 4 down the left column, 5 to 8 down the right, side by side.
    for (int slot = 1; slot <= 4; ++slot) {
        const QRect left = box(users, slot)->geometry();
        const QRect right = box(users, slot + 4)->geometry();
        QCOMPARE(right.top(), left.top());
        QVERIFY(right.left() > left.right());
        if (slot > 1)
            QVERIFY(left.top() > box(users, slot - 1)->geometry().top());
    }
    auto* label = users->findChild<QLabel*>(QStringLiteral("lblTextBox"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Add New User Name"));
    QCOMPARE(label->buddy(), box(users, 1));

    QStringList order;
    box(users, 1)->setFocus(Qt::MouseFocusReason);
    // Ten stops: eight boxes and two buttons. The name is noted before Tab is pressed, so the list
    // begins with txtUser1 and the tenth Tab merely moves on from Command2.
    for (int i = 0; i < 10; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order,
             (QStringList {QStringLiteral("txtUser1"), QStringLiteral("txtUser2"), QStringLiteral("txtUser3"),
                           QStringLiteral("txtUser4"), QStringLiteral("txtUser5"), QStringLiteral("txtUser6"),
                           QStringLiteral("txtUser7"), QStringLiteral("txtUser8"),
                           QStringLiteral("cmdAddUser"), QStringLiteral("Command2")}));
    QCOMPARE(users->findChild<QPushButton*>(QStringLiteral("cmdAddUser"))->text(),
             QStringLiteral("&Save All"));
    QCOMPARE(users->findChild<QPushButton*>(QStringLiteral("Command2"))->text(), QStringLiteral("&Close"));
}

void TestUserList::closeSavesNothing_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Close button") << false;
    QTest::newRow("Escape key") << true;
}

void TestUserList::closeSavesNothing()
{
    QFETCH(bool, byEscape);
    MainWindowHarness h;
    storeNames(h, {QStringLiteral("Ann")});
    h.writeDatabase(fixture::twelve());
    startActive(h);
    // Here the first value is Ann and the other seven are unset; the comparison after closing
    // would catch a changed name as well as a new key.
    const QVariantList before = storedNames(h);
    QVERIFY(isTopmost(h.window.get()));

    clickToolbar(h, QStringLiteral("adduser"));
    QWidget* users = shownWindow("kestrine::frmAddUser");
    QVERIFY(users);
    QCOMPARE(users->windowTitle(), QStringLiteral("Add New User Form"));
    QVERIFY(isTopmost(users));
    QVERIFY(!isTopmost(h.window.get()));
    QCOMPARE(boxTexts(users), (QStringList {QStringLiteral("Ann"), {}, {}, {}, {}, {}, {}, {}}));
    typeOver(box(users, 1), QStringLiteral("Anna"));
    typeOver(box(users, 6), QStringLiteral("Zed"));
    if (byEscape)
        QTest::keyClick(box(users, 6), Qt::Key_Escape);
    else
        QTest::mouseClick(users->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);

    QVERIFY(!users->isVisible());
    QVERIFY(isTopmost(h.window.get()));
    // Settings, the names held in memory and the combo are checked separately, as each could be
    // changed without the others.
    QCOMPARE(storedNames(h), before);
    QCOMPARE(h.state.UserNames[0], QStringLiteral("Ann"));
    QCOMPARE(comboItems(h.ui().cmbUsers), QStringList {QStringLiteral("Ann")});

    // Shown again in the same run, it still holds what was typed, and a box selects all on focus.
    h.ui().mnuAddUser->trigger();
    // The same pointer is expected because closing hides the window rather than destroying it,
    // which is also why users may still be used after the close.
    QCOMPARE(shownWindow("kestrine::frmAddUser"), users);
    QCOMPARE(boxTexts(users),
             (QStringList {QStringLiteral("Anna"), {}, {}, {}, {}, QStringLiteral("Zed"), {}, {}}));
    QApplication::setActiveWindow(users);
    box(users, 5)->setFocus(Qt::MouseFocusReason);
    // Box 6 has to receive the focus by keyboard, so the test starts in box 5 and tabs. Pending
    // events run before the selection is read.
    QTest::keyClick(box(users, 5), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QVERIFY(box(users, 6)->hasFocus());
    QCOMPARE(box(users, 6)->selectedText(), QStringLiteral("Zed"));
}

void TestUserList::saveAllWritesEveryBox_data()
{
    QTest::addColumn<QStringList>("stored");  // slots 1 to 8 before the start
    QTest::addColumn<QStringList>("typed");  // "slot=text"; an empty text erases the box
    QTest::addColumn<QStringList>("saved");  // all eight slots after Save All
    const QString a = QStringLiteral("Ann"), b = QStringLiteral("Bob"), c = QStringLiteral("Cy");
    QTest::newRow("emptying a box writes the empty text and drops the name")
        << QStringList {a, b, c} << QStringList {QStringLiteral("2=")}
        << QStringList {a, {}, c, {}, {}, {}, {}, {}};
    QTest::newRow("two equal names give two equal entries")
        << QStringList {a, {}, c} << QStringList {QStringLiteral("2=Ann")}
        << QStringList {a, a, c, {}, {}, {}, {}, {}};
    QTest::newRow("equal names already stored, one more in the right column")
        << QStringList {a, {}, {}, {}, a} << QStringList {QStringLiteral("8=Hal Jones")}
        << QStringList {a, {}, {}, {}, a, {}, {}, QStringLiteral("Hal Jones")};
    QTest::newRow("names kept exactly as typed")
        << QStringList {}
        << QStringList {QStringLiteral("1= Ann "), QStringLiteral("2=Smith, John"), QStringLiteral("3=a=b;c")}
        << QStringList {QStringLiteral(" Ann "),
                        QStringLiteral("Smith, John"),
                        QStringLiteral("a=b;c"),
                        {},
                        {},
                        {},
                        {},
                        {}};
    QTest::newRow("a first start, one name in box 3") << QStringList {} << QStringList {QStringLiteral("3=Cy")}
                                                      << QStringList {{}, {}, c, {}, {}, {}, {}, {}};
}

void TestUserList::saveAllWritesEveryBox()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, saved);
    MainWindowHarness h;
    storeNames(h, stored);
    h.writeDatabase(fixture::twelve());
    startActive(h);
    QComboBox* combo = h.ui().cmbUsers;
    QCOMPARE(comboItems(combo), nonEmpty(stored));

    h.ui().mnuAddUser->trigger();
    QWidget* users = shownWindow("kestrine::frmAddUser");
    QVERIFY(users);
    for (const QString& entry : typed) {
        // Splits at the first equals sign: for "3=a=b;c" at is 1, the box is 3 and the text is
        // "a=b;c". For "2=" the text is empty, which clears the box.
        const int at = int(entry.indexOf(QLatin1Char('=')));
        typeOver(box(users, entry.left(at).toInt()), entry.mid(at + 1));
    }
    QTest::mouseClick(users->findChild<QPushButton*>(QStringLiteral("cmdAddUser")), Qt::LeftButton);

    QVERIFY(!users->isVisible());
    QVERIFY(isTopmost(h.window.get()));
    for (int slot = 0; slot < 8; ++slot) {
        const QVariant value = h.settings.stored(kUsers, userSlotKey(slot));
        // A missing key would also read as an empty string in the comparison below, so validity is
        // checked first.
        QVERIFY2(value.isValid(), qPrintable(userSlotKey(slot)));
        QCOMPARE(value.toString(), saved[slot]);
        QCOMPARE(h.state.UserNames[slot], saved[slot]);
        // As the next start will read it.
        QCOMPARE(h.state.settings.GetSetting(kUsers, userSlotKey(slot)), saved[slot]);
    }
    QCOMPARE(comboItems(combo), nonEmpty(saved));
}

void TestUserList::leavingTheComboCopiesItsText_data()
{
    QTest::addColumn<bool>("pick");  // from the list, or typed into the combo
    QTest::addColumn<QString>("name");
    QTest::newRow("picked from the list") << true << QStringLiteral("Bob");
    QTest::newRow("typed") << false << QStringLiteral("Carol");
    // An editable combo completes inline by default, which would turn Bo into Bob; the copied name
    // must stay as typed.
    QTest::newRow("typed, the start of a listed name") << false << QStringLiteral("Bo");
    // The default completion ignores case, so this row catches ann being replaced by the listed
    // Ann.
    QTest::newRow("typed, a listed name in other letter case") << false << QStringLiteral("ann");
}

void TestUserList::leavingTheComboCopiesItsText()
{
    QFETCH(bool, pick);
    QFETCH(QString, name);
    MainWindowHarness h;
    storeNames(h, {QStringLiteral("Ann"), QStringLiteral("Bob")});
    h.writeDatabase(fixture::twelve());
    startActive(h);
    MainForm& ui = h.ui();
    QComboBox* combo = ui.cmbUsers;
    ui.mnuAddNew->trigger();
    // This value matches none of the names, so a copy from the combo at the wrong moment is
    // noticed.
    typeOver(ui.txtLogEnter, QStringLiteral("typed.login"));
    // A change of the combo's text enables Save and the toolbar's Delete.
    QAction* deleteButton = h.ui().toolbar->button(QStringLiteral("deleterecord"));
    // Both are switched off by hand so that finding them enabled later proves the change of text
    // did it.
    deleteButton->setEnabled(false);
    ui.mnuSave->setEnabled(false);

    combo->setFocus(Qt::MouseFocusReason);
    if (pick) {
        // Opening the list with its arrow is not leaving the combo.
        QStyleOptionComboBox option;
        // The style works out the arrow's rectangle from this option. It must describe an editable
        // combo, because there a click on the text part places the cursor and does not open the
        // list.
        option.initFrom(combo);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxArrow, combo);
        QTest::mouseClick(combo, Qt::LeftButton, {}, arrow.center());
        QAbstractItemView* list = combo->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        QCOMPARE(ui.txtLogEnter->text(), QStringLiteral("typed.login"));
        // Steps from the current row to the wanted one: Ann is 0 and Bob is 1, so starting at 0
        // takes one Down and starting at -1 takes two.
        for (int row = combo->currentIndex(); row < combo->findText(name); ++row)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!list->window()->isVisible());
    } else {
        QTest::keyClicks(combo, name);
    }
    QCOMPARE(combo->currentText(), name);
    QVERIFY(deleteButton->isEnabled());
    QVERIFY(ui.mnuSave->isEnabled());
    QCOMPARE(ui.txtLogEnter->text(), QStringLiteral("typed.login"));

    // Another window taking the focus and giving it back is not leaving the combo.
    {
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(ui.txtLogEnter->text(), QStringLiteral("typed.login"));
    }
    QApplication::setActiveWindow(h.window.get());
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    // If the focus had not come back to the combo, the next step would not be leaving it.
    QVERIFY(combo->hasFocus());
    QCOMPARE(ui.txtLogEnter->text(), QStringLiteral("typed.login"));

    // Moving on to another field of the same window is what counts as leaving, and now the copy
    // happens.
    typeOver(ui.txtWebName, QStringLiteral("Site"));
    QCOMPARE(ui.txtLogEnter->text(), name);
    // Leaving adds nothing to the list: Carol, Bo and ann do not become items.
    QCOMPARE(comboItems(combo), (QStringList {QStringLiteral("Ann"), QStringLiteral("Bob")}));

    // The record takes the name as its login name: Save writes it.
    ui.mnuSave->trigger();
    const FixtureRecord saved = fixture::read(h.dbPath()).last();
    QCOMPARE(saved.WebSiteName.toString(), QStringLiteral("Site"));
    QCOMPARE(saved.UserName.toString(), name);
    const FieldCipher cipher;
    // UserName is compared as stored, while LoginName is stored encrypted and has to be decrypted
    // with its own key first.
    QCOMPARE(cipher.DecryptField(cipher.keys().LoginNameKey, saved.LoginName.toString()), name);
}

QTEST_MAIN(TestUserList)
#include "tst_userlist.moc"
