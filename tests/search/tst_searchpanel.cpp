// The search panel on the real main window: the three modes, finding as the user types, and
// stepping through the matches, against small fixture databases.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include "records/model/CurrentRecord.h"

#include <QtTest>
#include <memory>

#include "platform/ForeColour.h"
#include "platform/db/DataControl.h"
#include "platform/db/Database.h"
#include "platform/widgets/KeyedToolbar.h"
#include "platform/widgets/StatusPanels.h"
#include "platform/db/Recordset.h"
#include "support/MainWindowHarness.h"
#include "support/NumberedDatabase.h"

using namespace kestrine;

// Makes the record type known to QVariant, which is what lets a list of records be a test data
// column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(FixtureRecord)

namespace {

// These numbers keep red in the lowest byte and blue in the third, 255 * 65536 = 16711680. QRgb
// has the two the other way round, so don't compare them with QRgb values.
constexpr int kRed = 255;
constexpr int kBlack = 0;
constexpr int kBlue = 16711680;

// The twelve records and a thirteenth whose site begins with ab, like two user names do.
QList<FixtureRecord> withAbbey()
{
    // Added at the end, so the twelve keep their positions and Abbey Road comes after every one of
    // them.
    return fixture::twelve() << fixture::clear("Cy", "Abbey Road", "cy.a", "pw13");
}

// The twelve records behind one whose site begins with O but not with O'.
QList<FixtureRecord> ohio()
{
    // The extra record comes first, so a find for O' that only heeded the O would stop at Ohio Air
    // and fail the test.
    return QList<FixtureRecord> {fixture::clear("Dee", "Ohio Air", "dee.o", "pw00")} + fixture::twelve();
}

// The twelve records behind one whose user name and site are both Null.
QList<FixtureRecord> nameless()
{
    // With the Null record in front, "the first record" and "the first record with the field set"
    // are different ones, and a test can tell which of them was chosen.
    return QList<FixtureRecord> {fixture::clear("", "", "nobody", "pw00")} + fixture::twelve();
}

// The sites are filled in here, so only a search by user name runs into Null in every record.
QList<FixtureRecord> nullUsers()
{
    return {fixture::clear("", "Amazon", "a", "p1"), fixture::clear("", "Bank", "b", "p2"),
            fixture::clear("", "Chess", "c", "p3")};
}

// The counterpart for sites: the user names are filled in, the sites are Null.
QList<FixtureRecord> nullSites()
{
    return {fixture::clear("Ann", "", "a", "p1"), fixture::clear("Bob", "", "b", "p2"),
            fixture::clear("Cy", "", "c", "p3")};
}

// Enough records that the finds take a while to get ready.
constexpr int kManyRecords = 20000;

// The two user names among the twelve that begin with ab, in file order: abe is the first match
// and Abby the last. The fields are in the order that shown() returns them.
const QStringList kAbe {"abe", "Chess Club", "abe.c"};
const QStringList kAbby {"Abby", "Forum Place", "abby.f"};

}  // namespace

// init() builds a new harness before each test row and cleanup() drops it afterwards, so no window
// outlives its row. A test fills the database, starts the window, and then acts as a user would
// through choose(), type() and press(). The helpers stand outside the private slots section,
// because Qt Test would run them as tests if they were in it.
class TestSearchPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowHarness> h;

    MainForm& ui() { return h->ui(); }
    QString panel() { return h->ui().status->panelText(1); }
    QStringList messages() { return h->prompts.messageTexts(); }
    // User name, site and deciphered login name of the record on show.
    QStringList shown()
    {
        return {ui().txtUserName->text(), ui().txtWebName->text(), ui().txtLogEncrypted->text()};
    }
    template <typename W>
    W* named(const QString& name)
    {
        // Looks the widget up by object name and type. Without a match the result is null, and
        // choose() and press() pass it straight on, so the names given to them must be exact.
        return h->window->findChild<W*>(name);
    }

    void start(const QList<FixtureRecord>& records)
    {
        // The records are written before the window starts, so that it opens on them.
        h->writeDatabase(records);
        QWidget& window = h->start();
        // A widget reports keyboard focus only in an active window, and the search tests check the
        // focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    void choose(const QString& option) { QTest::mouseClick(named<QRadioButton>(option), Qt::LeftButton); }
    // Sends one key at a time, so the panel searches after every letter. Typing "cz" searches for
    // "c" and then for "cz", and each step along the way must behave as well as the last.
    void type(const QString& text) { QTest::keyClicks(ui().txtFindUserName, text); }
    void press(const QString& button) { QTest::mouseClick(named<QPushButton>(button), Qt::LeftButton); }
    // Enabled states of cmdBOF, cmdFindPre, cmdFindNext and cmdEOF as four digits.
    QString findButtons()
    {
        // "1100" therefore means that only the two backward buttons work, as at the last match,
        // and "0011" that only the two forward ones do, as at the first.
        QString on;
        for (QWidget* b : {ui().cmdBOF, ui().cmdFindPre, ui().cmdFindNext, ui().cmdEOF})
            on += b->isEnabled() ? '1' : '0';
        return on;
    }
    // The toolbar's four navigation buttons and the four navigation menu items.
    QList<bool> navigationEnabled()
    {
        // Eight entries in all, the toolbar's first, so a test can compare them with
        // QList<bool>(8, true) or QList<bool>(8, false).
        QList<bool> on;
        for (const char* key : {"BOF", "Previous", "Next", "EOF"})
            on << h->ui().toolbar->button(QString::fromLatin1(key))->isEnabled();
        for (QAction* item : {ui().mnuBOF, ui().mnuPreviousRecord, ui().mnuNextRecord, ui().mnuEOF})
            on << item->isEnabled();
        return on;
    }
    QList<int> colours()
    {
        // The site option comes before the user name option here. The expected colour lists depend
        // on this order.
        return {foreColour(ui().optBrowse), foreColour(ui().optSiteName), foreColour(ui().optUserName),
                foreColour(ui().Frame1), foreColour(ui().Frame2)};
    }

private slots:
    void init() { h = std::make_unique<MainWindowHarness>(); }
    // Runs after every row, so the checks below apply to each message box of each test without the
    // tests having to repeat them.
    void cleanup()
    {
        // Every box of this panel is an information box titled with the product's name.
        for (const ScriptedPrompts::Record& r : h->prompts.records) {
            QCOMPARE(r.message.title, QStringLiteral("Kestrine"));
            QCOMPARE(r.message.icon, Icon::Information);
            QCOMPARE(r.message.buttons, Buttons::Ok);
        }
        // Destroys the harness now instead of when init() replaces it, so the old one is gone
        // before a new one is built.
        h.reset();
    }

    void opensInBrowseMode()
    {
        start(fixture::twelve());
        QVERIFY(ui().optBrowse->isChecked());
        QVERIFY(!h->window->currentRecord().searching());
        // Blue marks the Browse option while it is the chosen one; the other four captions are
        // black.
        QCOMPARE(colours(), (QList<int> {kBlue, kBlack, kBlack, kBlack, kBlack}));
        QVERIFY(ui().txtFindUserName->isReadOnly());
        QVERIFY(!ui().Frame2->isEnabled());
        QCOMPARE(findButtons(), QStringLiteral("0000"));
        QVERIFY(ui().Data1->isEnabled());
        QCOMPARE(panel(), QString());
    }

    // The chosen option and both frames turn red, while Browse loses its blue. Nothing has been
    // typed yet, so the panel text ends with the space after the equals sign.
    void enteringSearchMode_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QList<int>>("colours");
        QTest::newRow("user name") << "optUserName"
                                   << "Finding Users that = " << QList<int> {kBlack, kBlack, kRed, kRed, kRed};
        QTest::newRow("web site name")
            << "optSiteName"
            << "Finding Sites that = " << QList<int> {kBlack, kRed, kBlack, kRed, kRed};
    }
    void enteringSearchMode()
    {
        QFETCH(QString, option);
        start(fixture::twelve());
        choose(option);
        QVERIFY(h->window->currentRecord().searching());
        // QTEST compares the value with the current row's column of that name, so columns checked
        // this way need no QFETCH.
        QTEST(panel(), "panel");
        QTEST(colours(), "colours");
        QVERIFY(ui().Frame2->font().bold());
        QVERIFY(!ui().cmdBOF->font().bold());  // the caption only
        QVERIFY(ui().Frame2->isEnabled());
        QCOMPARE(findButtons(), QStringLiteral("1111"));
        QVERIFY(!ui().Data1->isEnabled());
        QVERIFY(!ui().lbldata1->isEnabled());
        // While searching, moving is left to the four find buttons: the navigator, the toolbar
        // buttons and the menu items are all off.
        QCOMPARE(navigationEnabled(), QList<bool>(8, false));
        QVERIFY(ui().txtFindUserName->hasFocus());
        QVERIFY(!ui().txtFindUserName->isReadOnly());
        // Choosing a search option alone finds nothing; the first record stays on show.
        QCOMPARE(shown(), (QStringList {"Ann", "Amazon", "ann.a"}));
        QCOMPARE(messages(), QStringList());
    }

    // The typed text is a pattern for the beginning of the field, matched without regard to letter
    // case. The panel repeats it just as it was typed.
    void typingFindsFirstMatch_data()
    {
        QTest::addColumn<QList<FixtureRecord>>("records");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("record");
        QTest::addColumn<QString>("panel");
        const QList<FixtureRecord> twelve = fixture::twelve();
        const QStringList oHare {"Ann", "O'Hare Parking", "ann.o"};
        QTest::newRow("ab") << twelve << "optUserName"
                            << "ab" << kAbe << "Finding Users that = ab";
        QTest::newRow("AB") << twelve << "optUserName"
                            << "AB" << kAbe << "Finding Users that = AB";
        QTest::newRow("aB") << twelve << "optUserName"
                            << "aB" << kAbe << "Finding Users that = aB";
        QTest::newRow("apostrophe") << ohio() << "optSiteName"
                                    << "O'" << oHare << "Finding Sites that = O'";
        QTest::newRow("apostrophe, lower case") << ohio() << "optSiteName"
                                                << "o'hare p" << oHare << "Finding Sites that = o'hare p";
        // ? stands for exactly one character, so "?a" wants an a in second place. Amazon has an m
        // there and is passed over; Bank of Kestrel fits.
        QTest::newRow("? one character")
            << twelve << "optSiteName"
            << "?a" << QStringList {"Bob", "Bank of Kestrel", "bob.b"} << "Finding Sites that = ?a";
        QTest::newRow("[list]") << twelve << "optSiteName"
                                << "[cd]" << kAbe << "Finding Sites that = [cd]";
        // The list is negated: the first user name that does not begin with a. Ann is passed over
        // too, as case does not count inside a list either.
        QTest::newRow("[!list]") << twelve << "optUserName"
                                 << "[!a]" << QStringList {"Bob", "Bank of Kestrel", "bob.b"}
                                 << "Finding Users that = [!a]";
        // Each shorter text on the way, from "*" through "*sho", has to find something as well, or
        // the box would be emptied before the word was complete.
        QTest::newRow("* any run") << twelve << "optSiteName"
                                   << "*shop" << QStringList {"Bob", "Garden Shop", "bob.g"}
                                   << "Finding Sites that = *shop";
    }
    void typingFindsFirstMatch()
    {
        QFETCH(QList<FixtureRecord>, records);
        QFETCH(QString, option);
        QFETCH(QString, typed);
        start(records);
        choose(option);
        type(typed);
        QTEST(shown(), "record");
        QTEST(panel(), "panel");
        // A find must not alter what the user typed, so the box still holds the exact text,
        // capitals included.
        QCOMPARE(ui().txtFindUserName->text(), typed);
        QCOMPARE(messages(), QStringList());
    }

    void noMatchEmptiesTheBox_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QList<FixtureRecord>>("records");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("record");
        const QStringList once {"No Records Found."};
        const QStringList twice {"No Records Found.", "No Records Found."};
        // The first record with the field set is the second one: the first has it Null.
        // c finds a record, cz none.
        QTest::newRow("user name") << "optUserName" << nameless() << "cz" << once
                                   << QStringList {"Ann", "Amazon", "ann.a"};
        QTest::newRow("web site name")
            << "optSiteName" << nameless() << "cz" << once << QStringList {"Ann", "Amazon", "ann.a"};
        // With no record that has the field set, the single letter brings up the message twice.
        // The empty record list tells the test not to compare the record on show.
        QTest::newRow("user name Null everywhere")
            << "optUserName" << nullUsers() << "c" << twice << QStringList();
        QTest::newRow("site Null everywhere") << "optSiteName" << nullSites() << "c" << twice << QStringList();
    }
    void noMatchEmptiesTheBox()
    {
        QFETCH(QString, option);
        QFETCH(QList<FixtureRecord>, records);
        QFETCH(QStringList, record);
        QFETCH(QString, typed);
        start(records);
        choose(option);
        type(typed);
        QTEST(messages(), "messages");
        QCOMPARE(ui().txtFindUserName->text(), QString());
        QCOMPARE(panel(), QStringLiteral("Finding Records"));
        // For "cz" the record on show is Ann's Amazon, neither the one that "c" had found nor the
        // Null record at the front of the file.
        if (!record.isEmpty())
            QCOMPARE(shown(), record);
    }

    // Typed texts with apostrophes, brackets and wildcards reach the finds as the pattern they
    // are, so the box finds what the criteria text `[WebSiteName] Like '<text>*'` (apostrophes
    // doubled) finds, from the first match and from the last.
    void awkwardTextsFindWhatTheirCriteriaFind_data()
    {
        // Some rows come in pairs, with the same character once inside brackets, where it stands
        // for itself, and once bare, where it is a wildcard.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("site");  // the first match
        QTest::newRow("apostrophe") << "O'H"
                                    << "O'Hare Parking";
        QTest::newRow("two apostrophes") << "O''"
                                         << "O''Brien";
        QTest::newRow("apostrophe inside") << "it's"
                                           << "it's [ok]";
        // A [ is matched by a list that holds only it. On the way the box contains "[" and "[[",
        // which are not closed yet, and those states must neither bring up a message nor empty the
        // box.
        QTest::newRow("literal [") << "[[]d"
                                   << "[draft] notes";
        QTest::newRow("literal *") << "a[*]"
                                   << "a*b club";
        QTest::newRow("* any run") << "a*b"
                                   << "a*b club";
        QTest::newRow("literal ?") << "what[?]"
                                   << "what? now";
        QTest::newRow("? any one") << "wh?t?"
                                   << "what? now";
        QTest::newRow("literal #") << "[#]"
                                   << "#1 Bank";
        // A bare # matches a digit, so "#1 Bank" does not fit although it begins with that very
        // sign; "50 cents" does. The row before it, with the sign in brackets, has it the other
        // way round.
        QTest::newRow("# a digit") << "#"
                                   << "50 cents";
        QTest::newRow("bracket after a run") << "*'s [[]"
                                             << "it's [ok]";
        // The apostrophes must stay part of the searched text. If they ended it, the rest would
        // count as a condition that is true for every record, and the first one, Ohio Air, would
        // be found.
        QTest::newRow("words of SQL") << "x' OR '1'='1"
                                      << "x' OR '1'='1 club";
    }
    void awkwardTextsFindWhatTheirCriteriaFind()
    {
        QFETCH(QString, typed);
        // The last five sites give several patterns a second match, so that first and last differ:
        // "O'H" finds O'Hare Parking first and O'Hare Hotel last.
        const QStringList sites {"Ohio Air",    "O'Hare Parking",    "O''Brien",     "[draft] notes",
                                 "a*b club",    "what? now",         "#1 Bank",      "50 cents",
                                 "it's [ok]",   "x' OR '1'='1 club", "O'Hare Hotel", "a*b bar",
                                 "what? later", "#1 Bank too",       "it's [ok] too"};
        QList<FixtureRecord> records;
        // Numbering the other fields by position makes each user name unique, so comparing it
        // shows which record was found: O'Hare Hotel belongs to u10.
        for (int i = 0; i < sites.size(); ++i)
            records << fixture::clear(QStringLiteral("u%1").arg(i), sites[i], QStringLiteral("l%1").arg(i),
                                      QStringLiteral("p%1").arg(i));
        start(records);
        choose(QStringLiteral("optSiteName"));
        type(typed);
        QTEST(ui().txtWebName->text(), "site");
        QCOMPARE(messages(), QStringList());

        // An apostrophe would end the quoted text in the criteria, so each one is doubled: O'H
        // gives [WebSiteName] Like 'O''H*'.
        QString quoted = typed;
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));
        const QString criteria = QStringLiteral("[WebSiteName] Like '%1*'").arg(quoted);
        // Opens the same file a second time with a recordset of its own, so these finds do not
        // move the window's current record.
        Database db = Database::open(h->dbPath());
        auto byText = db.openRecordset();
        byText->FindFirst(criteria);
        QVERIFY(!byText->NoMatch());
        QCOMPARE(ui().txtWebName->text(), byText->field("WebSiteName").toString());
        // cmdEOF goes to the last match, the counterpart of FindLast below.
        press(QStringLiteral("cmdEOF"));
        byText->FindLast(criteria);
        QVERIFY(!byText->NoMatch());
        QCOMPARE(ui().txtWebName->text(), byText->field("WebSiteName").toString());
        QCOMPARE(ui().txtUserName->text(), byText->field("UserName").toString());
        QCOMPARE(messages(), QStringList());
    }

    // A find that raises an error is skipped; the no-match test after it reads the last find's.
    void unfinishedBracketIsSkipped_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QStringList>("record");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("box");
        // The find for "b[" is skipped, so the no-match test still reads the success of "b". Bob's
        // record stays on show and the box keeps its text.
        QTest::newRow("after a match")
            << "b" << QStringList() << QStringList {"Bob", "Bank of Kestrel", "bob.b"} << QStringList()
            << "Finding Users that = b["
            << "b[";
        // The second cmdFindNext runs past Abby, so the last completed find had no match. Typing [
        // after it is then taken for a failed search: the message appears, the box is emptied and
        // the first record is shown.
        QTest::newRow("after a find without match")
            << "ab" << QStringList {"cmdFindNext", "cmdFindNext"} << QStringList {"Ann", "Amazon", "ann.a"}
            << QStringList {"Last Record", "No Records Found."} << "Finding Records"
            << "";
    }
    void unfinishedBracketIsSkipped()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, presses);
        start(fixture::twelve());
        choose(QStringLiteral("optUserName"));
        type(before);
        for (const QString& button : presses)
            press(button);
        type(QStringLiteral("["));
        QTEST(shown(), "record");
        QTEST(messages(), "messages");
        QTEST(panel(), "panel");
        QTEST(ui().txtFindUserName->text(), "box");
    }

    void switchingModesKeepsTextAndRecord()
    {
        const QStringList abbey {"Cy", "Abbey Road", "cy.a"};
        // The thirteenth record is needed because none of the twelve has a site that begins with
        // ab.
        start(withAbbey());
        choose(QStringLiteral("optSiteName"));
        type(QStringLiteral("ab"));
        QCOMPARE(shown(), abbey);
        choose(QStringLiteral("optUserName"));
        QCOMPARE(panel(), QStringLiteral("Finding Users that = ab"));
        QCOMPARE(ui().txtFindUserName->text(), QStringLiteral("ab"));
        // The text stays but is not searched again. A new find by user name would have moved to
        // abe, so the unchanged record shows that none ran.
        QCOMPARE(shown(), abbey);
        QCOMPARE(colours(), (QList<int> {kBlack, kBlack, kRed, kRed, kRed}));
        QCOMPARE(messages(), QStringList());
        // The box took the focus with its text selected, so typing replaces it.
        QCoreApplication::processEvents();
        QCOMPARE(ui().txtFindUserName->selectedText(), QStringLiteral("ab"));
        type(QStringLiteral("c"));
        QCOMPARE(ui().txtFindUserName->text(), QStringLiteral("c"));
        // Cy's Island Air lies before Abbey Road in the file, so the find for the new text starts
        // from the first record and not from the one on show.
        QCOMPARE(shown(), (QStringList {"Cy", "Island Air", "cy.i"}));
        QCOMPARE(panel(), QStringLiteral("Finding Users that = c"));
    }

    // Going to the first match when there is none gives no message and keeps the text, unlike
    // typing. The buttons still change to the state of the first match.
    void bofWithoutMatch()
    {
        start(fixture::twelve());
        choose(QStringLiteral("optUserName"));
        type(QStringLiteral("ab"));
        choose(QStringLiteral("optSiteName"));  // no site begins with ab
        press(QStringLiteral("cmdBOF"));
        QCOMPARE(findButtons(), QStringLiteral("0011"));
        QCOMPARE(messages(), QStringList());
        QCOMPARE(panel(), QStringLiteral("Finding Sites that = ab"));
    }

    void steppingThroughMatches_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QStringList>("record");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("buttons");  // cmdBOF, cmdFindPre, cmdFindNext, cmdEOF
        const QString user = "optUserName";
        QTest::newRow("next") << user << "ab" << QStringList {"cmdFindNext"} << kAbby << QStringList()
                              << "1111";
        // Stepping past the last match says so and stays on that match. Both forward buttons go
        // off, since nothing lies ahead.
        QTest::newRow("next past the last match") << user << "ab" << QStringList {"cmdFindNext", "cmdFindNext"}
                                                  << kAbby << QStringList {"Last Record"} << "1100";
        QTest::newRow("previous before the first match")
            << user << "ab" << QStringList {"cmdFindPre"} << kAbe << QStringList {"First Record"} << "0011";
        QTest::newRow("previous after next")
            << user << "ab" << QStringList {"cmdFindNext", "cmdFindPre"} << kAbe << QStringList() << "1111";
        QTest::newRow("EOF") << user << "ab" << QStringList {"cmdEOF"} << kAbby << QStringList() << "1100";
        QTest::newRow("BOF after EOF")
            << user << "ab" << QStringList {"cmdEOF", "cmdBOF"} << kAbe << QStringList() << "0011";
        // abe is the first match here, yet all four buttons are on: a successful step enables them
        // all. The backward ones go off only after cmdBOF or a failed cmdFindPre.
        QTest::newRow("back from the end")
            << user << "ab" << QStringList {"cmdFindNext", "cmdFindNext", "cmdFindPre"} << kAbe
            << QStringList {"Last Record"} << "1111";
        // The pattern must hold for stepping too: cmdEOF goes to the last site with an a in second
        // place, and the step back from there reaches Garden Shop.
        QTest::newRow("wildcard, EOF then previous")
            << "optSiteName"
            << "?a" << QStringList {"cmdEOF", "cmdFindPre"} << QStringList {"Bob", "Garden Shop", "bob.g"}
            << QStringList() << "1111";
    }
    void steppingThroughMatches()
    {
        QFETCH(QString, option);
        QFETCH(QString, typed);
        QFETCH(QStringList, presses);
        start(fixture::twelve());
        choose(option);
        type(typed);
        for (const QString& button : presses)
            press(button);
        QTEST(shown(), "record");
        QTEST(messages(), "messages");
        QTEST(findButtons(), "buttons");
        // Running out of matches while stepping leaves the text in the box, whereas typing a text
        // without a match empties it.
        QCOMPARE(ui().txtFindUserName->text(), typed);
    }

    void browseRestoresNavigation()
    {
        start(fixture::twelve());
        choose(QStringLiteral("optUserName"));
        type(QStringLiteral("ab"));
        press(QStringLiteral("cmdFindNext"));
        choose(QStringLiteral("optBrowse"));
        // Going back to Browse empties the box but keeps the found record on show.
        QCOMPARE(shown(), kAbby);
        QCOMPARE(ui().txtFindUserName->text(), QString());
        QVERIFY(ui().txtFindUserName->isReadOnly());
        QVERIFY(!ui().Frame2->isEnabled());
        QCOMPARE(findButtons(), QStringLiteral("0000"));
        QVERIFY(ui().Data1->isEnabled());
        QVERIFY(ui().lbldata1->isEnabled());
        QCOMPARE(navigationEnabled(), QList<bool>(8, true));
        QCOMPARE(panel(), QString());
        QCOMPARE(colours(), (QList<int> {kBlue, kBlack, kBlack, kBlack, kBlack}));
        QVERIFY(!ui().Frame2->font().bold());
        QCOMPARE(messages(), QStringList());
        // Browse leaves the search flag for the navigator to clear.
        QVERIFY(h->window->currentRecord().searching());
        // The navigator moves on from the found record.
        QTest::mouseClick(ui().Data1->nextButton(), Qt::LeftButton);
        // This is the record after Abby's in the file. Its user name does not begin with ab, so
        // the move is a plain one and no longer a step between matches.
        QCOMPARE(shown(), (QStringList {"Ann", "O'Hare Parking", "ann.o"}));
    }

    // Only Browse, where the box cannot be typed into, answers a click in it with a message.
    void clickInTheBox_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("browse") << "optBrowse" << QStringList {"Please select your search option."};
        QTest::newRow("user name") << "optUserName" << QStringList();
        QTest::newRow("web site name") << "optSiteName" << QStringList();
    }
    void clickInTheBox()
    {
        QFETCH(QString, option);
        start(fixture::twelve());
        // Each row enters a search mode first, so the Browse row checks the panel after coming
        // back to Browse and not as it was at the start.
        choose(QStringLiteral("optUserName"));
        choose(option);
        const QString panelBefore = panel();
        QTest::mouseClick(ui().txtFindUserName, Qt::LeftButton);
        QTEST(messages(), "messages");
        QCOMPARE(panel(), panelBefore);
        QCOMPARE(shown(), (QStringList {"Ann", "Amazon", "ann.a"}));
    }

    void navigatorPressEndsSearch()
    {
        start(fixture::twelve());
        choose(QStringLiteral("optUserName"));
        type(QStringLiteral("ab"));
        choose(QStringLiteral("optBrowse"));
        QTest::mouseClick(ui().Data1->nextButton(), Qt::LeftButton);
        QVERIFY(!h->window->currentRecord().searching());
        QVERIFY(ui().optBrowse->isChecked());
        QCOMPARE(findButtons(), QStringLiteral("0000"));
        QCOMPARE(ui().txtFindUserName->text(), QString());
        QCOMPARE(panel(), QString());
        // The press that ends the search also moves: from abe's Chess Club to Dairy News, the next
        // record in the file. The panel stays empty until the following press.
        QCOMPARE(shown(), (QStringList {"Ann", "Dairy News", "ann.d"}));
        // Only the first press ends the search; the next one shows the count.
        QTest::mouseClick(ui().Data1->nextButton(), Qt::LeftButton);
        QCOMPARE(panel(), QStringLiteral("Number of records:  12"));
        QCOMPARE(shown(), (QStringList {"Bob", "Email Hub", "bob.e"}));
        QCOMPARE(messages(), QStringList());
    }

    // The navigator is disabled in a search mode: a press on it neither moves nor ends the search.
    void navigatorIsOffWhileSearching()
    {
        start(fixture::twelve());
        choose(QStringLiteral("optUserName"));
        type(QStringLiteral("ab"));
        // Qt delivers no mouse clicks to a child of a disabled widget, so this press has no
        // effect.
        QTest::mouseClick(ui().Data1->nextButton(), Qt::LeftButton);
        QCOMPARE(shown(), kAbe);
        QVERIFY(h->window->currentRecord().searching());
        QVERIFY(ui().optUserName->isChecked());
        QCOMPARE(panel(), QStringLiteral("Finding Users that = ab"));
        QCOMPARE(ui().txtFindUserName->text(), QStringLiteral("ab"));
    }

    // Typed right after the option was chosen, while the finds still get ready, a name shows the
    // record that the ready finds show.
    void typingBeforeTheFindsAreReady_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("record");
        QTest::newRow("site, late in the file")
            << "optSiteName"
            << "site number 19999" << QStringList {"User 19999", "Site number 19999", "login19999"};
        // "site number 12" also begins 120 and 12000. The record wanted is the first match in file
        // order, whether the finds are ready or not.
        QTest::newRow("site, early") << "optSiteName"
                                     << "site number 12"
                                     << QStringList {"User 12", "Site number 12", "login12"};
        QTest::newRow("user") << "optUserName"
                              << "user 1888" << QStringList {"User 1888", "Site number 1888", "login1888"};
    }
    void typingBeforeTheFindsAreReady()
    {
        QFETCH(QString, option);
        QFETCH(QString, typed);
        fixture::writeNumbered(h->dbPath(), kManyRecords);
        // Starts the harness directly, because this class's own start() would write its list of
        // records over the numbered database.
        QVERIFY(QTest::qWaitForWindowActive(&h->start()));
        choose(option);
        type(typed);
        QTEST(shown(), "record");
        // Field 0 is the user name and field 1 the site, so the readiness asked about is that of
        // the field being searched.
        const int field = option == QLatin1String("optSiteName") ? 1 : 0;
        // The finds must be ready from here on. Typing the same text again then checks that the
        // ready finds lead to the same record as the earlier ones.
        QVERIFY(ui().Data1->recordset()->findsReady(field, true));
        ui().txtFindUserName->clear();
        type(typed);
        QTEST(shown(), "record");
        QCOMPARE(messages(), QStringList());
    }

    // A record saved while the finds still get ready is found by what it says now.
    void recordEditedBeforeTheFindsAreReady()
    {
        fixture::writeNumbered(h->dbPath(), kManyRecords);
        QVERIFY(QTest::qWaitForWindowActive(&h->start()));
        choose(QStringLiteral("optSiteName"));
        // Brings record 19998 on show, which is the one the edit below changes.
        type(QStringLiteral("site number 19998"));
        ui().mnuEditRecords->trigger();
        typeOver(ui().txtWebName, QStringLiteral("Aardvark Zoo"));
        ui().mnuSave->trigger();
        // Positions count from 0 and the numbers in the names from 1, so record 19998 is at index
        // 19997. Reading the file shows that the save reached it before the finds are tried.
        QCOMPARE(fixture::read(h->dbPath())[19997].WebSiteName.toString(), QStringLiteral("Aardvark Zoo"));
        // The first round takes the finds in whatever state they are in, the second only once they
        // are ready. Both must give the same answers.
        for (bool ready : {false, true}) {
            if (ready)
                QVERIFY(ui().Data1->recordset()->findsReady(1, true));
            ui().txtFindUserName->clear();
            type(QStringLiteral("aardvark"));
            QCOMPARE(shown(), (QStringList {"User 19998", "Aardvark Zoo", "login19998"}));
            QCOMPARE(ui().Data1->recordset()->AbsolutePosition(), 19997);
            ui().txtFindUserName->clear();
            // The text fits 1999 and 19990 to 19999, except 19998, which now has another name. The
            // first match is 1999 and the last 19999.
            type(QStringLiteral("site number 1999"));
            QCOMPARE(shown(), (QStringList {"User 1999", "Site number 1999", "login1999"}));
            press(QStringLiteral("cmdEOF"));
            QCOMPARE(shown(), (QStringList {"User 19999", "Site number 19999", "login19999"}));
            press(QStringLiteral("cmdFindPre"));  // the edited record no longer matches
            // The step back from 19999 passes over 19998. A find still using the old name would
            // stop there.
            QCOMPARE(shown(), (QStringList {"User 19997", "Site number 19997", "login19997"}));
        }
        QCOMPARE(messages(), QStringList());
    }

    // The search outlives an edit that is cancelled: both frames come back and the found record is
    // still on show.
    void framesHiddenWhileEditing()
    {
        start(fixture::twelve());
        choose(QStringLiteral("optUserName"));
        type(QStringLiteral("ab"));
        ui().mnuEditRecords->trigger();
        QVERIFY(!ui().Frame1->isVisible());
        QVERIFY(!ui().Frame2->isVisible());
        ui().mnuCancel->trigger();
        QVERIFY(ui().Frame1->isVisible());
        QVERIFY(ui().Frame2->isVisible());
        QCOMPARE(shown(), kAbe);
        QCOMPARE(messages(), QStringList());
    }
};

// Supplies main(), with a QApplication, since these tests drive real widgets.
QTEST_MAIN(TestSearchPanel)
#include "tst_searchpanel.moc"
