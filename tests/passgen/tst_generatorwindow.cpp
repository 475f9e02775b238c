// The password generator on the real main window: the button, the type and length menus, the
// status panels, auto-generation for new records and the clipboard copy with its secret hint.
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include "shell/ProgramValues.h"
#include "passgen/PasswordGenerator.h"
#include "platform/widgets/StatusPanels.h"
#include "support/MainWindowHarness.h"
#include "support/ScriptedRandomSource.h"

using namespace kestrine;

// Lets the test tables carry a list of draws: addColumn and QFETCH need the type known to Qt's
// meta-type system. The macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::vector<quint32>)

namespace {

// The clipboard format by which KDE's clipboard history recognises a password; with the value
// "secret" it does not keep the entry.
const QString kHint = QStringLiteral("x-kde-passwordManagerHint");

// Menu item and the key its mark is written to at exit.
const QList<std::pair<QString, QString>> kChoiceItems {
    {QStringLiteral("mnuAllLetters"), QStringLiteral("LetterPass")},
    {QStringLiteral("mnuAllNumbers"), QStringLiteral("NumberPass")},
    {QStringLiteral("mnuBothLettNum"), QStringLiteral("BothPass")},
    {QStringLiteral("mnuCharFour"), QStringLiteral("FourCharacters")},
    {QStringLiteral("mnuCharSix"), QStringLiteral("SixCharacters")},
    {QStringLiteral("mnuCharTen"), QStringLiteral("TenCharacters")},
    {QStringLiteral("mnuCharTwelve"), QStringLiteral("TwelveCharacters")},
};

// Finds a menu item by its object name. A misspelt name ends the whole run with a message instead
// of a crash on a null pointer. The window keeps ownership of the action.
QAction* item(MainWindowHarness& h, const QString& name)
{
    auto* action = h.window->findChild<QAction*>(name);
    if (!action)
        qFatal("no menu item %s", qPrintable(name));
    return action;
}

// Settings given as "key=value" in section "Settings", as an earlier run left them: the
// first-start values are then not written over them.
void storeAll(MainWindowHarness& h, const QStringList& settings)
{
    // An empty list leaves the marker out, and the window then goes through a first start with its
    // default values.
    if (!settings.isEmpty())
        h.settings.store(kSettings, kFirstStartMarker, QStringLiteral("True"));
    for (const QString& pair : settings) {
        // Splits at the first equals sign: "LetterPass=True" becomes key LetterPass and value
        // True. Each entry must contain one.
        const int at = int(pair.indexOf(QLatin1Char('=')));
        h.settings.store(kSettings, pair.left(at), pair.mid(at + 1));
    }
}

// All seven type and length marks as the last exit wrote them: these keys true, the rest false.
QStringList marks(const QStringList& trueKeys)
{
    QStringList settings;
    // For {"SixCharacters"} this gives seven entries, one True and six False. Even marks({}) is
    // therefore not an empty list, and storeAll treats it as an earlier run, not a first start. A
    // key outside kChoiceItems is ignored without a message.
    for (const auto& [name, key] : kChoiceItems)
        settings << key + (trueKeys.contains(key) ? QStringLiteral("=True") : QStringLiteral("=False"));
    return settings;
}

QString clipboardText()
{
    return QApplication::clipboard()->text();
}

QByteArray clipboardHint()
{
    // A clipboard without data or without the hint gives an empty array, which never equals
    // "secret".
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data ? data->data(kHint) : QByteArray();
}

}  // namespace

// Drives the main window through its menus and the request button, and reads the results from the
// password box, the status panels, the clipboard and the stored settings. Each test builds its own
// harness and keeps to one order: store the settings, write the database, start the window, then
// replace the random source where exact passwords are expected. Settings must be stored before the
// start, because that is when they are restored. The clipboard is shared by the whole application,
// so tests that expect it unchanged put a known text there first.
class TestGeneratorWindow : public QObject {
    Q_OBJECT

private slots:
    // Some tests close the main window and go on; by default Qt would ask the application to quit
    // when its last window closes.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void buttonDeliversPassword_data();
    void buttonDeliversPassword();
    void buttonWithoutAChoice_data();
    void buttonWithoutAChoice();
    void choicesAndStatusText_data();
    void choicesAndStatusText();
    void autoGenerateOnNewRecord_data();
    void autoGenerateOnNewRecord();
    void generatedPasswordLeavesTheClipboardAfterTheDelay();
};

// Draws: for Letters the case (0 lower, 1 upper) and then the letter; for Letters/Numbers the
// kind (0 lower, 1 upper, 2 digit) and then the character; each an index into "1"-"9",
// "b"-"z" or "B"-"Z".
void TestGeneratorWindow::buttonDeliversPassword_data()
{
    QTest::addColumn<QString>("typeItem");
    QTest::addColumn<QString>("lengthItem");
    QTest::addColumn<std::vector<quint32>>("draws");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Digits take one draw per character. 5, 7, 6, 2 pick from "1"-"9" at those positions and give
    // 6, 8, 7, 3; the second press goes on with 4, 3, 8, 1 and gives 5492.
    QTest::newRow("Numbers x 4") << QStringLiteral("mnuAllNumbers") << QStringLiteral("mnuCharFour")
                                 << std::vector<quint32> {5, 7, 6, 2, 4, 3, 8, 1} << QStringLiteral("6873")
                                 << QStringLiteral("5492");
    // Two draws per character: 0, 16 is lower case and the letter at position 16 counted from b,
    // an r. The second password begins with positions 0 and 24, the two ends of the range, b and
    // z.
    QTest::newRow("Letters x 6, lower case")
        << QStringLiteral("mnuAllLetters") << QStringLiteral("mnuCharSix")
        << std::vector<quint32> {0, 16, 0, 12, 0, 13, 0, 19, 0, 5, 0, 21, 0, 0, 0, 24, 0, 1, 0, 2, 0, 3, 0, 4}
        << QStringLiteral("rnougw") << QStringLiteral("bzcdef");
    QTest::newRow("Letters x 6, mixed case") << QStringLiteral("mnuAllLetters") << QStringLiteral("mnuCharSix")
                                             << std::vector<quint32> {0, 16, 1, 12, 0, 13, 1, 19, 0, 5, 1, 21,
                                                                      1, 0,  1, 24, 0, 0,  0, 24, 1, 1, 0, 1}
                                             << QStringLiteral("rNoUgW") << QStringLiteral("BZbzCc");
    // 2, 5 is the digit 6; 0, 16 the letter r; 2, 0 the digit 1; 1, 22 the letter X. The second
    // password covers the ends: B, 9 and z.
    QTest::newRow("Letters/Numbers x 4, every kind")
        << QStringLiteral("mnuBothLettNum") << QStringLiteral("mnuCharFour")
        << std::vector<quint32> {2, 5, 0, 16, 2, 0, 1, 22, 1, 0, 2, 8, 0, 24, 2, 4} << QStringLiteral("6r1X")
        << QStringLiteral("B9z5");
    // These twenty draws make just one password of ten. The second press expects the same text, so
    // the source has to begin its script again once it is used up.
    QTest::newRow("Letters/Numbers x 10, digits only")
        << QStringLiteral("mnuBothLettNum") << QStringLiteral("mnuCharTen")
        << std::vector<quint32> {2, 0, 2, 5, 2, 7, 2, 6, 2, 2, 2, 4, 2, 3, 2, 8, 2, 1, 2, 0}
        << QStringLiteral("1687354921") << QStringLiteral("1687354921");
}

// Presses the button twice on a new record and checks the box, the clipboard and the secret hint
// after each press.
void TestGeneratorWindow::buttonDeliversPassword()
{
    QFETCH(QString, typeItem);
    QFETCH(QString, lengthItem);
    QFETCH(std::vector<quint32>, draws);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Declared before the harness and so destroyed after it: the source outlives the window whose
    // generator it is handed to.
    ScriptedRandomSource random(draws);
    MainWindowHarness h;
    h.settings.store(kUsers, userSlotKey(0), QStringLiteral("Ann"));
    // No type is marked, so the type can only come from the menu below. With auto-generation off,
    // adding the record uses up no draws, and the first press starts at the beginning of the
    // script.
    storeAll(h, marks({QStringLiteral("SixCharacters")}) << QStringLiteral("AutoGenPass=False"));
    h.writeDatabase(fixture::twelve());
    startActive(h);
    MainForm& ui = h.ui();
    h.window->generator().setRandomSource(random);
    item(h, typeItem)->trigger();
    item(h, lengthItem)->trigger();
    ui.mnuAddNew->trigger();
    QVERIFY(ui.cmdRequestPass->isVisible());
    QCOMPARE(ui.Text1->text(), QString());

    // The second round shows that a new password replaces the old one instead of being added to
    // it.
    for (const QString& expected : {first, second}) {
        QTest::mouseClick(ui.cmdRequestPass, Qt::LeftButton);
        QCOMPARE(ui.Text1->text(), expected);
        QCOMPARE(clipboardText(), expected);
        QCOMPARE(clipboardHint(), QByteArrayLiteral("secret"));
    }
    QVERIFY(h.prompts.records.isEmpty());
}

void TestGeneratorWindow::buttonWithoutAChoice_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("text1");  // after the press
    QTest::addColumn<QString>("clipboard");
    // A first start has a length of 6 but no type. The press then touches neither the box nor the
    // clipboard.
    QTest::newRow("no type (first start): nothing happens")
        << QStringList {} << QStringLiteral("keep") << QStringLiteral("before");
    // With a type but no length the password has no characters, and it is still delivered: it
    // replaces "keep" in the box and "before" on the clipboard.
    QTest::newRow("no length: an empty password")
        << (marks({QStringLiteral("NumberPass")}) << QStringLiteral("AutoGenPass=True")) << QString()
        << QString();
}

// Covers both ways to a password, the new record and the button, with one expected clipboard text
// for the two.
void TestGeneratorWindow::buttonWithoutAChoice()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, text1);
    QFETCH(QString, clipboard);
    MainWindowHarness h;
    h.settings.store(kUsers, userSlotKey(0), QStringLiteral("Ann"));
    storeAll(h, stored);
    h.writeDatabase(fixture::twelve());
    startActive(h);
    MainForm& ui = h.ui();
    // A known text tells a clipboard left alone from one that was set to an empty password.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Auto-generation is on: the new record gets what the button gives.
    ui.mnuAddNew->trigger();
    QCOMPARE(ui.Text1->text(), QString());
    QCOMPARE(clipboardText(), clipboard);
    ui.Text1->setFocus();
    // The box is empty after either row's new record, so it needs a text before the press can show
    // whether it was overwritten.
    QTest::keyClicks(ui.Text1, QStringLiteral("keep"));
    // Set again, because in the second row the new record has already replaced it.
    QApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::mouseClick(ui.cmdRequestPass, Qt::LeftButton);

    QCOMPARE(ui.Text1->text(), text1);
    QCOMPARE(clipboardText(), clipboard);
    QVERIFY(h.prompts.records.isEmpty());
}

void TestGeneratorWindow::choicesAndStatusText_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QStringList>("checked");
    // The missing type leaves its place empty, hence the two spaces before the x.
    QTest::newRow("first start: no type, 6")
        << QStringList {} << QStringList {} << QStringLiteral("Auto Password =  x 6  ")
        << QStringList {QStringLiteral("mnuCharSix")};
    QTest::newRow("Numbers, then 10 characters")
        << QStringList {} << QStringList {QStringLiteral("mnuAllNumbers"), QStringLiteral("mnuCharTen")}
        << QStringLiteral("Auto Password = Numbers x 10  ")
        << QStringList {QStringLiteral("mnuAllNumbers"), QStringLiteral("mnuCharTen")};
    // The later type takes the mark from Letters, and 12 takes it from the 6 set by the first
    // start.
    QTest::newRow("Letters, then Both, 12 characters")
        << QStringList {}
        << QStringList {QStringLiteral("mnuAllLetters"), QStringLiteral("mnuBothLettNum"),
                        QStringLiteral("mnuCharTwelve")}
        << QStringLiteral("Auto Password = Letters/Numbers x 12  ")
        << QStringList {QStringLiteral("mnuBothLettNum"), QStringLiteral("mnuCharTwelve")};
    // The words count in any mixture of upper and lower case, and 0 counts as false.
    QTest::newRow("restored: Letters, 4")
        << QStringList {QStringLiteral("LetterPass=True"),       QStringLiteral("NumberPass=False"),
                        QStringLiteral("BothPass=false"),        QStringLiteral("FourCharacters=true"),
                        QStringLiteral("SixCharacters=False"),   QStringLiteral("TenCharacters=0"),
                        QStringLiteral("TwelveCharacters=FALSE")}
        << QStringList {} << QStringLiteral("Auto Password = Letters x 4  ")
        << QStringList {QStringLiteral("mnuAllLetters"), QStringLiteral("mnuCharFour")};
    // -1 counts as true. All the stored marks stay visible in the menus, though only one type and
    // one length take effect: Numbers over Letters, and 4 over 6 and 12.
    QTest::newRow("restored: several marks, Numbers and 4 win")
        << QStringList {QStringLiteral("LetterPass=True"),      QStringLiteral("NumberPass=-1"),
                        QStringLiteral("BothPass=False"),       QStringLiteral("FourCharacters=True"),
                        QStringLiteral("SixCharacters=True"),   QStringLiteral("TenCharacters=False"),
                        QStringLiteral("TwelveCharacters=TRUE")}
        << QStringList {} << QStringLiteral("Auto Password = Numbers x 4  ")
        << QStringList {QStringLiteral("mnuAllLetters"), QStringLiteral("mnuAllNumbers"),
                        QStringLiteral("mnuCharFour"), QStringLiteral("mnuCharSix"),
                        QStringLiteral("mnuCharTwelve")};
    // As an earlier run is recorded, the default of 6 is not filled in and the length is 0.
    QTest::newRow("restored: nothing chosen")
        << marks({}) << QStringList {} << QStringLiteral("Auto Password =  x 0  ") << QStringList {};
}

// Follows the marks from the stored settings through the menus and the status panel and back to
// the settings at exit.
void TestGeneratorWindow::choicesAndStatusText()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, chosen);
    QFETCH(QString, statusText);
    QFETCH(QStringList, checked);
    MainWindowHarness h;
    storeAll(h, stored);
    h.writeDatabase(fixture::twelve());
    startActive(h);
    StatusPanels& status = *h.ui().status;
    QCOMPARE(status.panelToolTip(2), QStringLiteral("Status of Auto Password on new records"));
    QCOMPARE(status.panelToolTip(3), QStringLiteral("Auto Password type and number of characters"));
    // Taken after the start, so that values written by a first start are not mistaken for
    // something the menus wrote.
    QMap<QString, QVariant> storedBefore;
    for (const auto& [name, key] : kChoiceItems)
        storedBefore[key] = h.settings.stored(kSettings, key);

    for (const QString& name : chosen)
        item(h, name)->trigger();

    QCOMPARE(status.panelText(3), statusText);
    // Hides the helper of the same name within this function. The names are gathered in the order
    // of kChoiceItems, so the rows must list theirs in that order too.
    QStringList marks;
    for (const auto& [name, key] : kChoiceItems)
        if (item(h, name)->isChecked())
            marks << name;
    QCOMPARE(marks, checked);
    // The menus write nothing; the exit writes every mark.
    for (const auto& [name, key] : kChoiceItems)
        QCOMPARE(h.settings.stored(kSettings, key), storedBefore[key]);
    h.window->close();
    // All seven keys are rewritten in one spelling: a stored "-1" comes back as "True" and a "0"
    // as "False".
    for (const auto& [name, key] : kChoiceItems)
        QCOMPARE(h.settings.stored(kSettings, key).toString(),
                 checked.contains(name) ? QStringLiteral("True") : QStringLiteral("False"));
}

void TestGeneratorWindow::autoGenerateOnNewRecord_data()
{
    QTest::addColumn<QString>("stored");  // AutoGenPass before the start; empty: a first start
    QTest::addColumn<int>("toggles");
    QTest::addColumn<bool>("on");
    // A first start has auto-generation on. Each toggle flips it, so an even number returns to the
    // starting state.
    QTest::newRow("first start") << QString() << 0 << true;
    QTest::newRow("first start, toggled once") << QString() << 1 << false;
    QTest::newRow("first start, toggled twice") << QString() << 2 << true;
    QTest::newRow("stored True") << QStringLiteral("True") << 0 << true;
    QTest::newRow("stored False") << QStringLiteral("False") << 0 << false;
    QTest::newRow("stored False, toggled twice") << QStringLiteral("False") << 2 << false;
}

void TestGeneratorWindow::autoGenerateOnNewRecord()
{
    QFETCH(QString, stored);
    QFETCH(int, toggles);
    QFETCH(bool, on);
    // Read as positions in "1"-"9", the six draws give 687354.
    ScriptedRandomSource random({5, 7, 6, 2, 4, 3});
    MainWindowHarness h;
    h.settings.store(kUsers, userSlotKey(0), QStringLiteral("Ann"));
    // Without a stored value nothing is written, and the length of 6 then comes from the first
    // start instead of the mark.
    if (!stored.isEmpty())
        storeAll(h, marks({QStringLiteral("SixCharacters")}) << QStringLiteral("AutoGenPass=") + stored);
    h.writeDatabase(fixture::twelve());
    startActive(h);
    MainForm& ui = h.ui();
    h.window->generator().setRandomSource(random);
    // Neither kind of start brings a type here, and without one a new record would get no password
    // even with auto-generation on.
    ui.mnuAllNumbers->trigger();

    for (int i = 0; i < toggles; ++i)
        ui.mnuAutoGenerateOnNew->trigger();

    QCOMPARE(ui.mnuAutoGenerateOnNew->isChecked(), on);
    QCOMPARE(h.ui().status->panelText(2), on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    // With auto-generation off, this text must survive the new record.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    ui.mnuAddNew->trigger();
    QVERIFY(ui.Text1->isVisible());
    QCOMPARE(ui.Text1->text(), on ? QStringLiteral("687354") : QString());
    QCOMPARE(clipboardText(), on ? QStringLiteral("687354") : QStringLiteral("before"));

    ui.mnuCancel->trigger();
    h.window->close();
    // The state reached by toggling, not the one stored before the start, is what the exit writes.
    QCOMPARE(h.settings.stored(kSettings, QStringLiteral("AutoGenPass")).toString(),
             on ? QStringLiteral("True") : QStringLiteral("False"));
}

// The box keeps the password; the clipboard lets it go after ClearClipboardSeconds.
void TestGeneratorWindow::generatedPasswordLeavesTheClipboardAfterTheDelay()
{
    ScriptedRandomSource random({5, 7, 6, 2, 4, 3});
    MainWindowHarness h;
    h.settings.store(kUsers, userSlotKey(0), QStringLiteral("Ann"));
    // Auto-generation is off, so the password on the clipboard can only come from the button
    // press. The delay of one second keeps the test short.
    storeAll(h, marks({QStringLiteral("NumberPass"), QStringLiteral("SixCharacters")})
                    << QStringLiteral("AutoGenPass=False") << QStringLiteral("ClearClipboardSeconds=1"));
    h.writeDatabase(fixture::twelve());
    startActive(h);
    MainForm& ui = h.ui();
    h.window->generator().setRandomSource(random);
    ui.mnuAddNew->trigger();
    QTest::mouseClick(ui.cmdRequestPass, Qt::LeftButton);
    QCOMPARE(clipboardText(), QStringLiteral("687354"));
    // Runs the event loop while it waits, which the window needs to clear the clipboard. The limit
    // is the one second delay plus half a second, so a longer delay above needs a longer limit
    // here.
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QString(), 1500);
    QCOMPARE(ui.Text1->text(), QStringLiteral("687354"));
}

// Creates a full QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TestGeneratorWindow)
#include "tst_generatorwindow.moc"
