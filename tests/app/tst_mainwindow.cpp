// The main window on a fixture database: what it shows after loading, how it moves between
// records, its keys, and what it leaves behind when it closes.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include "app/MainWindowPlacement.h"
#include "platform/Twips.h"
#include "platform/WindowStacking.h"
#include "platform/db/DataControl.h"
#include "platform/widgets/KeyedToolbar.h"
#include "platform/widgets/StatusPanels.h"
#include "support/EventTally.h"
#include "support/MainWindowHarness.h"

using namespace kestrine;

namespace {

// Panels are numbered from 1. The result is the whole text of the panel, even where the label
// shows a shortened form; shownText gives what is visible.
QString panel(MainWindowHarness& h, int n)
{
    return h.ui().status->panelText(n);
}
// Looks a button up by its key, such as "BOF" or "Min". Callers use the result at once, so the key
// has to be one the toolbar has.
QAction* tool(MainWindowHarness& h, const char* key)
{
    return h.ui().toolbar->button(QString::fromLatin1(key));
}

// The enabled states of the navigation menu items and toolbar buttons, as one text:
// menu first/previous/next/last, then toolbar, e.g. "0011 0011".
QString switches(MainWindowHarness& h)
{
    MainForm& ui = h.ui();
    QString s;
    // The order of the four items fixes the meaning of each digit. On the first record after the
    // First command, first and previous are off and next and last are on, which reads "0011".
    for (QAction* a : {ui.mnuBOF, ui.mnuPreviousRecord, ui.mnuNextRecord, ui.mnuEOF})
        s += a->isEnabled() ? '1' : '0';
    s += ' ';
    // Menu and toolbar are read separately because they can differ: straight after loading the
    // result is "1111 0011".
    for (const char* key : {"BOF", "Previous", "Next", "EOF"})
        s += tool(h, key)->isEnabled() ? '1' : '0';
    return s;
}

}  // namespace

// Each test builds its own MainWindowHarness: database and settings are written first, then
// start() or startActive() brings the window up, because the window reads both while loading.
// Message boxes do not block; the harness records them in h.prompts, where the tests look them up.
// startActive is used where focus or key input matters.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void weekdayTipIsInTheUsersLanguage()
    {
        // A default-constructed QLocale is a copy of the current default, so this keeps the value
        // to put back.
        const QLocale before;
        // Has to be set before the window loads, as that is when the tooltip under test is made.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        // Put back before the first comparison: a QCOMPARE that fails returns from the function
        // and would leave the German locale to the tests after it.
        QLocale::setDefault(before);
        const QString weekday = QLocale(QLocale::German).dayName(QDate::currentDate().dayOfWeek());
        QCOMPARE(h.ui().status->panelToolTip(4), weekday);
    }

    // The longest texts of panels 1 and 3 at the window's own width.
    void statusPanelsShareTheDefaultWidth()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        // With the marker stored this is not a first start, so the generator settings below apply
        // and not the first-start choice of no type and six characters.
        h.settings.store(kSettings, kFirstStartMarker, "True");
        h.settings.store(kSettings, "BothPass", "True");
        h.settings.store(kSettings, "LetterPass", "False");
        h.settings.store(kSettings, "TwelveCharacters", "True");
        h.settings.store(kSettings, "SixCharacters", "False");
        h.settings.store(kSettings, "FourCharacters", "False");
        startActive(h);
        StatusPanels& bar = *h.ui().status;
        // The two spaces at the end belong to the text. Letters and numbers together with a length
        // of 12 make this panel's text long enough to compete with panel 1 for room.
        const QString auto12 = QStringLiteral("Auto Password = Letters/Numbers x 12  ");
        QCOMPARE(bar.panelText(3), auto12);
        // The designed 8475 twips are sent through pixels and back, so that the expected value has
        // the same rounding as the measured one. At 15 twips a pixel that is 565 pixels and 8475
        // again.
        QCOMPARE(windowWidth(h.window.get()), pixelsToTwips(twipsToPixels(8475)));

        h.ui().optSiteName->click();
        // Searching happens while typing, so when the last key has been handled the found record
        // is on show and panel 1 holds the search text.
        QTest::keyClicks(h.ui().txtFindUserName, QStringLiteral("Jazz Radio"));
        QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("Jazz Radio"));
        // The first is a text the program has just produced, the second a record count with six
        // digits, larger than the fixture can give.
        const QStringList longest {bar.panelText(1), QStringLiteral("Number of records:  123456")};
        QCOMPARE(longest[0], QStringLiteral("Finding Sites that = Jazz Radio"));
        for (const QString& text : longest) {
            // Set directly on the bar, to measure the layout without needing a database of that
            // size. The events processed next let the panels take their new widths before they are
            // measured.
            bar.setPanelText(1, text);
            QCoreApplication::processEvents();
            QLabel* one = bar.panel(1);
            QVERIFY2(one->contentsRect().width() >= one->fontMetrics().horizontalAdvance(text),
                     qPrintable(QStringLiteral("%1: %2 pixels").arg(text).arg(one->contentsRect().width())));
            QCOMPARE(bar.shownText(1), text);
        }
        // Panel 3 gave up its room first: it shows the end of its text, the length included,
        // and a screen reader still hears all of it.
        QLabel* three = bar.panel(3);
        // Panel 3 is shortened at its start, so the part that says how long passwords are stays
        // readable.
        const QString shown = bar.shownText(3);
        QVERIFY2(shown.endsWith(QStringLiteral("Numbers x 12  ")), qPrintable(shown));
        QVERIFY(three->fontMetrics().horizontalAdvance(shown) <= three->contentsRect().width());
        QCOMPARE(QAccessible::queryAccessibleInterface(three)->text(QAccessible::Name), auto12);
        QVERIFY(bar.panel(5)->geometry().right() < bar.width());
        // Stops one before the last panel, because each panel is compared with the one to its
        // right. Together with the check above, this shows that the panels neither overlap nor run
        // out of the bar.
        for (int p = 1; p < StatusPanels::kPanelCount; ++p)
            QVERIFY(bar.panel(p)->geometry().right() < bar.panel(p + 1)->geometry().left());
    }

    // Dates shown to the user are mm/dd/yyyy whatever the locale; a screen reader hears the
    // date and the time themselves.
    void dateAndTimePanelsAreReadable_data()
    {
        QTest::addColumn<QLocale>("locale");
        // The German row is the one that can go wrong: its own date form uses dots and puts the
        // day first, and the panel must still show month/day/year.
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    }

    void dateAndTimePanelsAreReadable()
    {
        QFETCH(QLocale, locale);
        const QLocale before;
        QLocale::setDefault(locale);
        // A guard and not a plain call at the end, since a failing comparison leaves the function
        // early. It is declared before the harness, so the window is destroyed first and the
        // locale put back afterwards.
        auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        StatusPanels& bar = *h.ui().status;
        QCOMPARE(bar.panelText(4), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
        // Panel 4 holds the date and panel 5 the time. The accessible name has to equal the
        // visible text, and the text has to fit the panel without being cut.
        for (int p : {4, 5}) {
            QLabel* panel = bar.panel(p);
            QVERIFY(!panel->text().isEmpty());
            QCOMPARE(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name), panel->text());
            QVERIFY(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text()));
        }
    }

    void loadShowsTheFirstRecordDeciphered()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        // start() returns a reference to the window the harness holds; it is valid as long as h
        // is.
        frmMainLogin& w = h.start();
        MainForm& ui = h.ui();
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Kestrine"));
        QVERIFY(isTopmost(&w));
        QCOMPARE(ui.txtUserName->text(), QStringLiteral("Ann"));
        QCOMPARE(ui.txtWebName->text(), QStringLiteral("Amazon"));
        // txtLogEncrypted is the box with the readable login name, in spite of its name. The
        // stored, enciphered form is in txtLoginName, which is checked to be different and hidden.
        QCOMPARE(ui.txtLogEncrypted->text(), QStringLiteral("ann.a"));
        QCOMPARE(ui.Text2->text(), QStringLiteral("pw01"));
        QVERIFY(ui.txtLoginName->text() != QStringLiteral("ann.a"));  // the stored form
        QVERIFY(!ui.txtLoginName->isVisible() && !ui.txtPassword->isVisible());
        // There are two boxes for the login name: this one for display, and txtLogEnter, which
        // takes its place while editing.
        QVERIFY(ui.txtLogEncrypted->isVisible() && !ui.txtLogEnter->isVisible());
        QCOMPARE(ui.txtComments->toPlainText(), QStringLiteral("first"));
        // Any message box during loading would be in this list, so an empty one means that the
        // window came up quietly.
        QVERIFY(h.prompts.records.isEmpty());

        // First start: no type, six characters, auto-generation on.
        QCOMPARE(panel(h, 1), QString());
        QCOMPARE(panel(h, 2), QStringLiteral("ON"));
        // Two spaces after the equals sign: the place of the type is empty because neither letters
        // nor numbers are chosen yet.
        QCOMPARE(panel(h, 3), QStringLiteral("Auto Password =  x 6  "));
        QCOMPARE(h.ui().status->panelToolTip(2), QStringLiteral("Status of Auto Password on new records"));
        QCOMPARE(h.ui().status->panelToolTip(4), QDate::currentDate().toString(QStringLiteral("dddd")));
        QVERIFY(ui.mnuCharSix->isChecked() && !ui.mnuCharFour->isChecked());
        QVERIFY(!ui.mnuAllLetters->isChecked() && !ui.mnuAllNumbers->isChecked());
        QVERIFY(ui.mnuAutoGenerateOnNew->isChecked());
        // No program password is stored, so one can be added but there is none to change or
        // delete. The test with a stored Login expects the opposite.
        QVERIFY(ui.mnuAddNewPassword->isEnabled() && !ui.mnuChangeDeletePass->isEnabled());
        // After loading, the menu has all four items on, while the toolbar already has first and
        // previous off. The menu's first two go off when a command reaches the first record, as
        // the navigation rows show.
        QCOMPARE(switches(h), QStringLiteral("1111 0011"));
        QCOMPARE(tool(h, "BOF")->toolTip(), QStringLiteral("Go to First Record"));
        QCOMPARE(tool(h, "EOF")->toolTip(), QStringLiteral("Go to Last Record"));
        // The window starts in the full view, so the button for the compact view is on and the one
        // for the full view is off.
        QVERIFY(tool(h, "Min")->isEnabled() && !tool(h, "Max")->isEnabled());
    }

    // Every one-line box on show starts at the beginning of its text when a record is reached,
    // also where the next record holds the same text, and in the boxes that editing fills.
    void longTextsShowTheirStart()
    {
        // The same address goes into all three records. Moving between them leaves this box's text
        // unchanged, which is the case where a box could keep its old scroll position.
        const QString address = QStringLiteral(
            "https://www.a-rather-long-site-name.example/account/login?next=home");
        const QString longer = QStringLiteral(" with a long tail of words that does not fit its box");
        QList<FixtureRecord> records;
        // The number is put near the start of the texts, so the records can be told apart although
        // each text is too long for its box.
        for (const QString& n : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
            records << fixture::clear("Ann" + longer, "Site " + n + longer, "login." + n + longer,
                                      "pass." + n + longer, address, "Shop" + longer, "comments");
        MainWindowHarness h;
        h.writeDatabase(records);
        startActive(h);
        MainForm& ui = h.ui();
        // Checks the boxes on show at the moment of the call; `when` names the step in a failure.
        // A failing check leaves the lambda but not the test, so the later steps still run.
        const auto verifyFromStart = [&](const char* when) {
            int shown = 0;
            for (QLineEdit* box : h.window->findChildren<QLineEdit*>()) {
                // Hidden boxes and empty ones have no visible start to check.
                if (!box->isVisible() || box->text().isEmpty())
                    continue;
                // Counted before the exception for the focused box, so that box is part of the
                // total below.
                ++shown;
                // The box the focus enters selects its whole text, as Tab does everywhere.
                if (box->hasFocus() && box->selectedText() == box->text())
                    continue;
                // A line edit scrolls to keep its cursor in view, so a cursor at position 0 means
                // that the beginning of the text is on show.
                QVERIFY2(box->cursorPosition() == 0,
                         qPrintable(QStringLiteral("%1: %2 shows from position %3")
                                        .arg(QLatin1String(when), box->objectName())
                                        .arg(box->cursorPosition())));
            }
            // Keeps the check from passing with nothing looked at, for example if the boxes were
            // hidden or had stayed empty.
            QVERIFY2(shown >= 6, when);
        };

        verifyFromStart("loaded");
        QTest::mouseClick(ui.Data1->nextButton(), Qt::LeftButton);
        QCOMPARE(ui.txtWebName->text(), "Site 2" + longer);
        verifyFromStart("next record");
        // Moves the cursor without selecting and so scrolls the box to its end. Moving to the next
        // record brings the same address, and the box still has to return to its start.
        ui.txtWebSiteAdd->end(false);  // the user looked at the end of the address
        QTest::mouseClick(ui.Data1->lastButton(), Qt::LeftButton);
        QCOMPARE(ui.txtWebName->text(), "Site 3" + longer);
        verifyFromStart("last record, the same address");
        // Editing swaps in other boxes, such as txtLogEnter, and fills them; those have to start
        // at the beginning too.
        ui.mnuEditRecords->trigger();
        QVERIFY(ui.txtLogEnter->isVisible());
        verifyFromStart("editing");
    }

    void checkMarksAndItemsFollowTheSettings()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.settings.store(kSettings, kFirstStartMarker, "True");
        h.settings.store(kSettings, "NumberPass", "True");
        h.settings.store(kSettings, "LetterPass", "yes");  // does not convert: stays as designed
        // A number counts as a truth value here: -1 turns the mark on, just as "True" and the
        // lower-case "true" further down do.
        h.settings.store(kSettings, "TenCharacters", "-1");
        h.settings.store(kSettings, "FourCharacters", "False");
        h.settings.store(kSettings, "AutoGenPass", "False");
        h.settings.store(kSettings, "BackupReminder", "True");
        h.settings.store(kSettings, "RequestMaint", "true");
        // 1 is the compact view: the Min button is off and Max is on below. A window closed in its
        // full view stores 2.
        h.settings.store(kSettings, "WinSize", "1");
        // A stored Login switches the password menu over to changing and deleting. The text itself
        // is not compared here.
        h.settings.store(kSettings, "Login", "xyz");
        h.start();
        MainForm& ui = h.ui();
        QVERIFY(ui.mnuAllNumbers->isChecked());
        // Still checked although "yes" was stored: a value that does not convert leaves the mark
        // as the form was designed, and is not read as False.
        QVERIFY(ui.mnuAllLetters->isChecked());
        QVERIFY(ui.mnuCharTen->isChecked() && !ui.mnuCharFour->isChecked());
        QVERIFY(!ui.mnuAutoGenerateOnNew->isChecked());
        QVERIFY(ui.mnuBackupReminder->isChecked());
        QVERIFY(ui.mnuRequestMaintaince->isChecked());
        QCOMPARE(panel(h, 2), QStringLiteral("OFF"));
        // Says Numbers alone, although the letters item is checked as well. The length comes from
        // TenCharacters.
        QCOMPARE(panel(h, 3), QStringLiteral("Auto Password = Numbers x 10  "));
        QVERIFY(!tool(h, "Min")->isEnabled() && tool(h, "Max")->isEnabled());
        QVERIFY(ui.mnuChangeDeletePass->isEnabled() && !ui.mnuAddNewPassword->isEnabled());
    }

    void navigation_data()
    {
        QTest::addColumn<QStringList>("commands");  // menu items triggered in order
        QTest::addColumn<QString>("site");  // the record shown afterwards
        QTest::addColumn<QString>("switchesAfter");
        QTest::addColumn<QString>("message");  // the last message, if any

        QTest::newRow("next") << QStringList {"next"} << "Bank of Kestrel"
                              << "1111 1111"
                              << "";
        QTest::newRow("last") << QStringList {"last"} << "Kite Store"
                              << "1100 1100"
                              << "";
        QTest::newRow("first after last") << QStringList {"last", "first"} << "Amazon"
                                          << "0011 0011"
                                          << "";
        // Record 1 is on show after loading, so eleven steps lead to record 12, the last.
        const QStringList toLast(11, QStringLiteral("next"));
        // The twelfth step goes past the last record: the boxes are empty, no message appears, and
        // next stays on, so that one more step is possible.
        QTest::newRow("next past the end keeps next on") << toLast + QStringList {"next"} << ""
                                                         << "1111 1111"
                                                         << "";
        // The thirteenth step is the one that reports the end. It goes back to the last record and
        // switches next and last off.
        QTest::newRow("second next returns to the last")
            << toLast + QStringList {"next", "next"} << "Kite Store"
            << "1100 1100"
            << "Last Record in Database";
        // The mirror image at the start: the first previous leaves the records silently and shows
        // empty boxes, and the second returns to the first record with a message.
        QTest::newRow("previous before the start") << QStringList {"previous"} << ""
                                                   << "1111 0011"
                                                   << "";
        QTest::newRow("second previous returns to the first")
            << QStringList {"previous", "previous"} << "Amazon"
            << "0011 0011"
            << "Beginning of Database";
    }

    void navigation()
    {
        QFETCH(QStringList, commands);
        QFETCH(QString, site);
        QFETCH(QString, switchesAfter);
        QFETCH(QString, message);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        MainForm& ui = h.ui();
        // Turns the words of the data rows into menu actions. An unknown word would give a null
        // action, so new rows have to use these four.
        const QMap<QString, QAction*> items = {{"first", ui.mnuBOF},
                                               {"previous", ui.mnuPreviousRecord},
                                               {"next", ui.mnuNextRecord},
                                               {"last", ui.mnuEOF}};
        for (const QString& c : commands) {
            // Triggering a disabled action does nothing and reports nothing, so a row that
            // depended on one would test a shorter path than it says.
            QVERIFY2(items[c]->isEnabled(), qPrintable(c));
            items[c]->trigger();
        }
        QCOMPARE(ui.txtWebName->text(), site);
        QCOMPARE(switches(h), switchesAfter);
        // The count stays the same in every row, also where the position is before the first or
        // past the last record.
        QCOMPARE(panel(h, 1), QStringLiteral("Number of records:  12"));
        if (message.isEmpty()) {
            QVERIFY(h.prompts.records.isEmpty());
        } else {
            // The whole list is compared, so a further message would fail the row as well.
            QCOMPARE(h.prompts.messageTexts(), QStringList {message});
            QCOMPARE(h.prompts.lastMessage().title, QStringLiteral("Kestrine"));
            QCOMPARE(h.prompts.lastMessage().icon, Icon::Information);
        }
    }

    void emptyTableMovesFailSilentlyAndReportTheEnds()
    {
        MainWindowHarness h;
        // An empty list still writes a database; it has no records in it. A database that does not
        // exist is the subject of missingDatabaseOpensUnboundWithoutAMessage.
        h.writeDatabase({});
        h.start();
        MainForm& ui = h.ui();
        QCOMPARE(ui.txtWebName->text(), QString());
        ui.mnuNextRecord->trigger();
        QCOMPARE(panel(h, 1), QStringLiteral("Number of records:  0"));
        // The message comes at the first step here. With twelve records, the first step past the
        // end is silent and the second one reports.
        QCOMPARE(h.prompts.messageTexts(), QStringList {"Last Record in Database"});
        ui.mnuPreviousRecord->trigger();
        // The recorded messages add up over the test, so the earlier one is expected again. The
        // round brackets around the braces keep the preprocessor from splitting the list at its
        // comma.
        QCOMPARE(h.prompts.messageTexts(), QStringList({"Last Record in Database", "Beginning of Database"}));
        // Previous switched next and last on again before it found the start.
        QCOMPARE(switches(h), QStringLiteral("0011 0011"));
    }

    void missingDatabaseOpensUnboundWithoutAMessage()
    {
        MainWindowHarness h;
        // Names a file that was not written. The setting must be stored before the start, which
        // would otherwise look for its usual database.
        h.settings.store(kSettings, "DefaultDataFile", h.folder.path() + "/elsewhere.mdb");
        frmMainLogin& w = h.start();
        QVERIFY(w.isVisible());
        // The navigator has no records behind it at all, which differs from an empty table.
        QVERIFY(h.ui().Data1->recordset() == nullptr);
        // Starting must not create the missing file as a side effect, as that would hide the wrong
        // path from the user.
        QVERIFY(!QFile::exists(h.folder.path() + "/elsewhere.mdb"));
        h.ui().mnuNextRecord->trigger();  // fails quietly
        QCOMPARE(h.ui().txtWebName->text(), QString());
        // Looks for texts with "Error" in them and not for an empty list, so another kind of
        // message would not fail this test.
        QVERIFY(h.prompts.messageTexts().filter("Error").isEmpty());
    }

    void functionKeysAndTheirCtrlForms_data()
    {
        // The key is kept as an int, a type the data table takes without any declaration, and is
        // turned back into Qt::Key when it is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("site");
        // From the third record.
        QTest::newRow("F8 first") << int(Qt::Key_F8) << false << "Amazon";
        QTest::newRow("F9 previous") << int(Qt::Key_F9) << false << "Bank of Kestrel";
        QTest::newRow("F11 next") << int(Qt::Key_F11) << false << "Dairy News";
        QTest::newRow("F12 last") << int(Qt::Key_F12) << false << "Kite Store";
        QTest::newRow("Ctrl+F8 through the menu") << int(Qt::Key_F8) << true << "Amazon";
        // F10 moves to the next record with Ctrl alone: the last row expects the plain key to
        // leave the third record, Chess Club, on show.
        QTest::newRow("Ctrl+F10 next") << int(Qt::Key_F10) << true << "Dairy News";
        QTest::newRow("Ctrl+F11 through the menu") << int(Qt::Key_F11) << true << "Dairy News";
        QTest::newRow("F10 nothing") << int(Qt::Key_F10) << false << "Chess Club";
    }

    void functionKeysAndTheirCtrlForms()
    {
        QFETCH(int, key);
        QFETCH(bool, ctrl);
        QFETCH(QString, site);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        frmMainLogin& w = h.start();
        // Two steps from the first record lead to the third. It has neighbours on both sides, so
        // first, previous, next and last each end on a different record.
        h.ui().mnuNextRecord->trigger();
        h.ui().mnuNextRecord->trigger();
        QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("Chess Club"));
        w.activateWindow();
        // Key events need an active window with a focus widget, so the test waits until the window
        // system has made it active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        h.ui().txtWebName->setFocus();  // keys reach the window before its boxes
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(h.ui().txtWebName->text(), site);
    }

    void menuShortcutsWinOverTextBoxes()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.settings.store(kUsers, userSlotKey(0), "Ann");
        frmMainLogin& w = h.start();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        h.ui().txtWebSiteAdd->setFocus();
        // In a text box Ctrl+A would normally select everything. The panel text below shows that
        // the menu command got the key instead.
        QTest::keyClick(h.ui().txtWebSiteAdd, Qt::Key_A, Qt::ControlModifier);  // Add New
        QCOMPARE(panel(h, 1), QStringLiteral("Adding New Record"));
        // In the edit state the File menu is off, and so is its Exit shortcut.
        h.ui().Text1->setFocus();
        // Ctrl+X is the shortcut of Exit, and in a text box also means cut. While adding a record
        // it must not close the window, which would lose the entry.
        QTest::keyClick(h.ui().Text1, Qt::Key_X, Qt::ControlModifier);
        QVERIFY(w.isVisible());
    }

    void undecipherableLoginShowsTheReportAndAnEmptyBox()
    {
        MainWindowHarness h;
        QList<FixtureRecord> records = fixture::twelve();
        // Replaces the login name of the second record, the one that the next command reaches. The
        // first record stays readable, so the test can show that loading works and the move brings
        // the report.
        records[1].LoginName = QString(QChar(0x3A9)) + "x";  // not made by the cipher
        h.writeDatabase(records);
        h.start();
        QCOMPARE(h.ui().txtLogEncrypted->text(), QStringLiteral("ann.a"));
        h.ui().mnuNextRecord->trigger();  // error messages are off, yet the report shows
        QCOMPARE(h.ui().txtLogEncrypted->text(), QString());
        // One field that cannot be deciphered does not stop the others: the password of the same
        // record is still shown.
        QCOMPARE(h.ui().Text2->text(), QStringLiteral("pw02"));
        const MessageRequest& box = h.prompts.lastMessage();
        QCOMPARE(box.title, QStringLiteral("Error "));
        QCOMPARE(box.icon, Icon::None);
        // The run of spaces before the 5 is part of the expected text, and the title above ends
        // with a space. Only the start is compared, as the rest names where the error came from.
        QVERIFY2(box.text.startsWith(QStringLiteral("Error #   5 was generated by ")), qPrintable(box.text));
        QVERIFY(box.text.contains(QChar('\r')));
    }

    void clickingADisplayBoxExplainsEditMode()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        QTest::mouseClick(h.ui().Text2, Qt::LeftButton);
        QTest::mouseClick(h.ui().txtLogEncrypted, Qt::LeftButton);
        // The same sentence twice, once for each box clicked, so neither click may be silent or
        // answered more than once.
        QCOMPARE(h.prompts.messageTexts(),
                 QStringList(2, QStringLiteral("This data can only be changed while in edit mode")));
        QCOMPARE(h.prompts.lastMessage().icon, Icon::Information);
    }

    void copyButtonsPutTheDecipheredTexts()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        MainForm& ui = h.ui();
        QTest::mouseClick(ui.cmdCopyName, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ann.a"));
        // The login name goes to the clipboard without the hint that marks a secret. The password
        // below carries it, so that clipboard managers that know this format can leave it out of
        // their history.
        QVERIFY(!QApplication::clipboard()->mimeData()->hasFormat("x-kde-passwordManagerHint"));
        QTest::mouseClick(ui.cmdCopyWebAdd, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://amazon.example"));
        // While editing, the stored password is copied, not what is being typed.
        ui.mnuEditRecords->trigger();
        // Typed but not saved, so the box and the record now differ and the copy shows which of
        // the two is used.
        ui.Text1->setText(QStringLiteral("typed-new"));
        QTest::mouseClick(ui.cmdCopyPass, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pw01"));
        QCOMPARE(QApplication::clipboard()->mimeData()->data("x-kde-passwordManagerHint"),
                 QByteArray("secret"));
    }

    // A copy or cut of a login name or password from its own box, by the box's context menu or
    // its keys, follows the copy buttons' rules: the password hint, the timed clearing, and an
    // empty clipboard at the exit. A masked password is not copied at all.
    void copiesFromTheBoxesFollowTheClipboardRules_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("revealed");
        // A plus sign decides which it is: "Ctrl+C" is sent as keys, while "Copy" is chosen from
        // the box's menu.
        QTest::addColumn<QString>("way");  // a context menu item, or keys
        QTest::addColumn<QString>("copied");  // empty: nothing copied
        QTest::addColumn<QString>("left");  // what the box holds afterwards
        QTest::newRow("login name, menu Copy") << "txtLogEncrypted" << false << false << "Copy"
                                               << "ann.a"
                                               << "ann.a";
        QTest::newRow("login name, Ctrl+C") << "txtLogEncrypted" << false << false << "Ctrl+C"
                                            << "ann.a"
                                            << "ann.a";
        QTest::newRow("shown password, menu Copy") << "Text2" << false << true << "Copy"
                                                   << "pw01"
                                                   << "pw01";
        QTest::newRow("shown password, Ctrl+Ins") << "Text2" << false << true << "Ctrl+Ins"
                                                  << "pw01"
                                                  << "pw01";
        // The box is masked, so the copy must do nothing: the clipboard keeps the earlier text and
        // the box keeps its password.
        QTest::newRow("masked password, Ctrl+C") << "Text2" << false << false << "Ctrl+C"
                                                 << ""
                                                 << "pw01";
        // A cut follows the rules of a copy and also empties the box, hence the empty last column.
        QTest::newRow("typed login name, menu Cut") << "txtLogEnter" << true << false << "Cut"
                                                    << "ann.a"
                                                    << "";
        QTest::newRow("typed login name, Ctrl+X") << "txtLogEnter" << true << false << "Ctrl+X"
                                                  << "ann.a"
                                                  << "";
        // Shift+Del and Ctrl+Ins are the older keys for cut and copy. They are covered because
        // they would otherwise be a way past the rules.
        QTest::newRow("typed password, Shift+Del") << "Text1" << true << true << "Shift+Del"
                                                   << "pw01"
                                                   << "";
        QTest::newRow("typed password, menu Copy") << "Text1" << true << true << "Copy"
                                                   << "pw01"
                                                   << "pw01";
    }
    void copiesFromTheBoxesFollowTheClipboardRules()
    {
        QFETCH(QString, box);
        QFETCH(bool, editing);
        QFETCH(bool, revealed);
        QFETCH(QString, way);
        QFETCH(QString, copied);
        QFETCH(QString, left);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        // Stored as text before the start. The value returns in the panel text "Clipboard 5 s" and
        // leaves ample time to close the window before the countdown ends.
        h.settings.store(kSettings, "ClearClipboardSeconds", "5");
        startActive(h);
        MainForm& ui = h.ui();
        if (editing)
            ui.mnuEditRecords->trigger();
        auto* line = h.window->findChild<QLineEdit*>(box);
        QVERIFY(line && line->isVisible());
        // The action's name is built from the box's name: Text2 has Text2Reveal and Text1 has
        // Text1Reveal. Only rows for password boxes set `revealed`.
        if (revealed)
            line->findChild<QAction*>(box + QStringLiteral("Reveal"))->toggle();
        // A marker that stands for another program's text; it has to survive where nothing may be
        // copied.
        QApplication::clipboard()->setText(QStringLiteral("theirs"));
        line->setFocus();
        line->selectAll();

        if (!way.contains(QLatin1Char('+'))) {
            // The helper's result tells whether the item could be chosen, which has to agree with
            // whether the row expects a copy.
            QCOMPARE(chooseFromContextMenu(line, way), !copied.isEmpty());
        } else {
            // A key sequence may hold several strokes; these have one, the first. It is split into
            // key and modifiers for keyClick.
            const QKeyCombination keys = QKeySequence(way)[0];
            QTest::keyClick(line, keys.key(), keys.keyboardModifiers());
        }

        // Matters most for the Ctrl+X row: the same keys are the shortcut of Exit, and here the
        // box has to receive them without the window closing.
        QVERIFY(h.window->isVisible());
        QCOMPARE(line->text(), left);
        // With nothing copied there is no countdown and nothing to clear at the exit, so the
        // remaining checks do not apply.
        if (copied.isEmpty()) {
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("theirs"));
            return;
        }
        QCOMPARE(QApplication::clipboard()->text(), copied);
        // Login name boxes have to give false here and password boxes true, so a hint on the wrong
        // kind of text fails as well.
        QCOMPARE(QApplication::clipboard()->mimeData()->hasFormat("x-kde-passwordManagerHint"),
                 box == QLatin1String("Text2") || box == QLatin1String("Text1"));
        QCOMPARE(panel(h, 1), QStringLiteral("Clipboard 5 s"));
        // Closing well before the 5 seconds are over shows that the exit itself empties the
        // clipboard, without waiting for the countdown.
        clickToolbar(h, QStringLiteral("close"));
        QVERIFY(!h.window->isVisible());
        QCOMPARE(QApplication::clipboard()->text(), QString());
    }

    void passwordsAreMaskedUntilRevealed()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        QLineEdit* shown = h.ui().Text2;
        QCOMPARE(shown->echoMode(), QLineEdit::Password);
        auto* reveal = shown->findChild<QAction*>(QStringLiteral("Text2Reveal"));
        QVERIFY(reveal);
        // The action works as a switch: the first trigger shows the password and the second masks
        // it again.
        reveal->trigger();
        QCOMPARE(shown->echoMode(), QLineEdit::Normal);
        reveal->trigger();
        QCOMPARE(shown->echoMode(), QLineEdit::Password);
    }

    void navigatorArrowsLeaveTheCommandsAlone()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        // Uses the navigator's own arrow and not the menu command. The Last command would switch
        // next and last off, giving "1100 1100"; the arrow moves the record and leaves menu and
        // toolbar as they were.
        QTest::mouseClick(h.ui().Data1->lastButton(), Qt::LeftButton);
        QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("Kite Store"));
        QCOMPARE(panel(h, 1), QStringLiteral("Number of records:  12"));
        QVERIFY(h.ui().mnuNextRecord->isEnabled() && tool(h, "Next")->isEnabled());
    }

    void firstStartIsCentredAtFullSize()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        frmMainLogin& w = h.start();
        QCOMPARE(windowWidth(&w), pixelsToTwips(twipsToPixels(8475)));
        QCOMPARE(windowHeight(&w), pixelsToTwips(twipsToPixels(5625)));
        const QRect screen = w.screen()->geometry();
        // The position includes the frame but the size does not, and the division drops halves, so
        // one pixel of difference is allowed. On a screen 800 wide, a window of 565 gives 235 / 2
        // = 117.
        QVERIFY(qAbs(w.pos().x() - (screen.width() - w.width()) / 2) <= 1);
        QVERIFY(qAbs(w.pos().y() - (screen.height() - w.height()) / 2) <= 1);
    }

    // On the 800 x 800 offscreen screen, where the window is 565 x 375 pixels (15 twips each):
    // centred it stands at (118, 213). Its frame is not known before it is first shown, so a
    // window brought up from below reckons with a title bar of the style's height (24 pixels).
    void placementAtLoad_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("width");  // empty: not stored
        QTest::addColumn<QPoint>("position");  // the frame's corner, in pixels
        QTest::addColumn<QSize>("size");
        const QSize full(565, 375);
        // Left and top are judged separately: "abc" centres the window from left to right, while
        // 3000 twips still place it 3000 / 15 = 200 pixels down.
        QTest::newRow("left does not convert: centred left") << "abc"
                                                             << "3000"
                                                             << "" << QPoint(118, 200) << full;
        QTest::newRow("top does not convert: centred top") << "1500"
                                                           << "abc"
                                                           << "" << QPoint(100, 213) << full;
        // 45000 is above 32767, the largest 16-bit value, and is treated like a text that does not
        // convert: the left edge is centred. The top of 300 twips is valid and gives 20 pixels.
        QTest::newRow("left beyond 16 bits") << "45000"
                                             << "300"
                                             << "" << QPoint(118, 20) << full;
        QTest::newRow("top beyond 16 bits") << "1500"
                                            << "99999999"
                                            << "" << QPoint(100, 213) << full;
        QTest::newRow("both far beyond 16 bits") << "-100000"
                                                 << "-50000"
                                                 << "" << QPoint(118, 213) << full;
        // The width follows the same rule as the position: 40000 is dropped and the designed 565
        // pixels stay.
        QTest::newRow("width beyond 16 bits") << "1500"
                                              << "300"
                                              << "40000" << QPoint(100, 20) << full;
        // -30000 twips fit into 16 bits, so the value is taken as -2000 pixels. The window would
        // be out of sight there and is moved to the nearest corner.
        QTest::newRow("off to the upper left: onto the screen") << "-30000"
                                                                << "-30000"
                                                                << "" << QPoint(0, 0) << full;
        // The lower limit is still a valid value, so this is a matter of moving the window and not
        // of centring it.
        QTest::newRow("the lowest 16-bit values: onto the screen") << "-32768"
                                                                   << "-32768"
                                                                   << "" << QPoint(0, 0) << full;
        // 32767 twips are about 2184 pixels, far below the screen. The window is moved up until it
        // fits: 800 less 375 for its height and 24 for the title bar leaves 401.
        QTest::newRow("below the screen: onto it") << "1500"
                                                   << "32767"
                                                   << "" << QPoint(100, 401) << full;
        // 9000 twips are 600 pixels, so 200 of the 565 pixels are still on the screen. That is
        // enough to get hold of the window, and the saved place is kept.
        QTest::newRow("200 pixels wide on the screen: as saved") << "9000"
                                                                 << "300"
                                                                 << "" << QPoint(600, 20) << full;
        // 11250 twips are 750 pixels, which leaves a strip of 50. That is too little, so the
        // window is moved left to 800 - 565 = 235.
        QTest::newRow("50 pixels wide on the screen: onto it") << "11250"
                                                               << "300"
                                                               << "" << QPoint(235, 20) << full;
        // 11850 twips are 790 pixels, which leaves 10 pixels in height. The full width would be
        // visible, so this row shows that the height counts as well.
        QTest::newRow("10 pixels high on the screen: onto it") << "1500"
                                                               << "11850"
                                                               << "" << QPoint(100, 401) << full;
        // 15000 twips are 1000 pixels, more than the 800 of the screen. The window cannot fit, so
        // its left edge is put at 0 and the width stays as stored.
        QTest::newRow("wider than the screen, off it: its left edge on the screen")
            << "-30000"
            << "300"
            << "15000" << QPoint(0, 20) << QSize(1000, 375);
    }

    void placementAtLoad()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QString, width);
        QFETCH(QPoint, position);
        QFETCH(QSize, size);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        // Makes this a later start, as the tests with a first start have no stored placement to
        // follow.
        h.settings.store(kSettings, kFirstStartMarker, "True");
        h.settings.store(kSettings, "MainLeft", left);
        h.settings.store(kSettings, "MainTop", top);
        // No width is stored for an empty column, which is a different case from storing an empty
        // text.
        if (!width.isEmpty())
            h.settings.store(kSettings, "MainWidth", width);
        frmMainLogin& w = h.start();
        // The expected positions are worked out for this screen. Checking it first makes a run on
        // another platform fail here and not with puzzling numbers further down.
        QCOMPARE(w.screen()->geometry(), QRect(0, 0, 800, 800));
        QCOMPARE(w.size(), size);
        const QPoint at = w.frameGeometry().topLeft();
        // The distance is the sum of both differences, so one pixel in all is allowed, not one in
        // each direction.
        QVERIFY2((at - position).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
    }

    void offScreenPlacementIsNotWrittenBack_data()
    {
        // The frame is known now: 2 pixels each side on this platform, 569 x 379 in all.
        QTest::addColumn<QPoint>("movedTo");  // pixels, after the start
        QTest::addColumn<QString>("left");  // written at exit
        QTest::addColumn<QString>("top");
        QTest::newRow("off to the upper left") << QPoint(-3000, -2000) << "0"
                                               << "0";
        // Moved back until the whole frame fits: 800 - 569 = 231 pixels are 3465 twips, and 800 -
        // 379 = 421 pixels are 6315.
        QTest::newRow("off to the right, below") << QPoint(2000, 1000) << "3465"
                                                 << "6315";
        // 200 pixels in width and 79 in height are still on the screen, so the place is stored as
        // it is: 600 * 15 = 9000 and -300 * 15 = -4500.
        QTest::newRow("partly off: as it is") << QPoint(600, -300) << "9000"
                                              << "-4500";
    }

    void offScreenPlacementIsNotWrittenBack()
    {
        QFETCH(QPoint, movedTo);
        QFETCH(QString, left);
        QFETCH(QString, top);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        frmMainLogin& w = h.start();
        w.move(movedTo);
        // The window system may carry out a move later, so the test waits for the new position
        // before it exits and has it saved.
        QTRY_COMPARE(w.pos(), movedTo);
        h.ui().mnuExit->trigger();
        QCOMPARE(h.settings.stored(kSettings, "MainLeft").toString(), left);
        QCOMPARE(h.settings.stored(kSettings, "MainTop").toString(), top);
    }

    void placementMovesOntoTheNearestScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("position");
        // Two screens side by side, the right one larger and lower.
        QTest::newRow("far right: onto the right screen") << QRect(3000, 100, 565, 400) << QPoint(1259, 100);
        // The left edge is pulled to 0 and the top of 50 stays, as it already fits. In the row
        // above, the right edge of both screens is 1824, and 1824 - 565 gives 1259.
        QTest::newRow("far left: onto the left screen") << QRect(-1000, 50, 565, 400) << QPoint(0, 50);
        // Both directions change: the left edge goes to 0 and the top to 600 - 400 = 200, reckoned
        // with the left screen and not with the taller right one.
        QTest::newRow("below the left screen: onto it") << QRect(-200, 900, 565, 400) << QPoint(0, 200);
        // The part on the right screen is 465 pixels wide and 68 high, from 700 to 768. That
        // counts as visible, so nothing moves.
        QTest::newRow("a strip on the right screen: as it is") << QRect(700, 700, 565, 400) << QPoint(700, 700);
        // Neither screen holds the whole window, but it can be reached on both, so it may stay
        // across the border.
        QTest::newRow("across both: as it is") << QRect(500, 100, 565, 400) << QPoint(500, 100);
    }

    void placementMovesOntoTheNearestScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QPoint, position);
        // The function takes the screens as plain rectangles, so an arrangement of two screens can
        // be tested without having one.
        const QList<QRect> screens {QRect(0, 0, 800, 600), QRect(800, 0, 1024, 768)};
        QCOMPARE(onScreenPosition(frame, screens, 20), position);
    }

    void closingSavesPlacementAndMarksAndEmptiesTheClipboard()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.settings.store(kSettings, kFirstStartMarker, "True");
        // Saved on a larger screen: restored as saved, even partly off this one.
        h.settings.store(kSettings, "MainLeft", "9000");
        h.settings.store(kSettings, "MainTop", "300");
        h.settings.store(kSettings, "MainWidth", "9000");
        h.settings.store(kSettings, "MainHeight", "abc");  // not a number: the default stays
        frmMainLogin& w = h.start();
        // 9000 twips are 600 pixels. With a width of 600 as well, the window reaches 400 pixels
        // beyond a screen of 800 and still keeps its saved place.
        QCOMPARE(windowLeft(&w), pixelsToTwips(twipsToPixels(9000)));
        QVERIFY(w.frameGeometry().left() + 100 < w.screen()->geometry().right());
        QCOMPARE(windowHeight(&w), pixelsToTwips(twipsToPixels(5625)));
        // These three commands change marks that the exit has to write. Choosing twelve characters
        // also has to take the mark off six.
        h.ui().mnuAllNumbers->trigger();
        h.ui().mnuCharTwelve->trigger();
        h.ui().mnuRequestMaintaince->trigger();
        QTest::mouseClick(h.ui().cmdCopyPass, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pw01"));
        // Moved to 100, 60 in pixels at 15 twips each, so the values stored at the exit cannot be
        // the ones that were loaded.
        w.move(twipsToPixels(1500), twipsToPixels(900));
        h.ui().mnuExit->trigger();

        QVERIFY(!w.isVisible());
        QCOMPARE(QApplication::clipboard()->text(), QString());
        QCOMPARE(h.settings.stored(kSettings, "MainLeft").toString(), QStringLiteral("1500"));
        QCOMPARE(h.settings.stored(kSettings, "MainTop").toString(), QStringLiteral("900"));
        QCOMPARE(h.settings.stored(kSettings, "MainWidth").toString(), QStringLiteral("9000"));
        // The stored "abc" is replaced by the height really in use, so the entry is a number again
        // after the exit.
        QCOMPARE(h.settings.stored(kSettings, "MainHeight").toString(), QStringLiteral("5625"));
        QCOMPARE(h.settings.stored(kSettings, "NumberPass").toString(), QStringLiteral("True"));
        QCOMPARE(h.settings.stored(kSettings, "LetterPass").toString(), QStringLiteral("False"));
        QCOMPARE(h.settings.stored(kSettings, "TwelveCharacters").toString(), QStringLiteral("True"));
        QCOMPARE(h.settings.stored(kSettings, "SixCharacters").toString(), QStringLiteral("False"));
        QCOMPARE(h.settings.stored(kSettings, "RequestMaint").toString(), QStringLiteral("True"));
        // No AutoGenPass was stored and this is not a first start, so the mark is off and is
        // written so. A real first start turns it on.
        QCOMPARE(h.settings.stored(kSettings, "AutoGenPass").toString(), QStringLiteral("False"));
        // 2 stands for the full view, in which the window was closed.
        QCOMPARE(h.settings.stored(kSettings, "WinSize").toString(), QStringLiteral("2"));
    }

    void closingWhileMinimisedSavesNothing()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        frmMainLogin& w = h.start();
        // Changes a mark so that there is something the exit could save; below, the stored value
        // must still be the old one.
        h.ui().mnuAllNumbers->trigger();
        w.showMinimized();
        // Minimising may take the window system a moment, and closing earlier would be an ordinary
        // close that saves everything.
        QTRY_VERIFY(w.isMinimized());
        QTest::mouseClick(h.ui().cmdCopyName, Qt::LeftButton);
        w.close();
        // An invalid value means that the entry was not written at all, neither at the start nor
        // at the exit.
        QVERIFY(!h.settings.stored(kSettings, "MainLeft").isValid());
        QCOMPARE(h.settings.stored(kSettings, "NumberPass").toString(), QStringLiteral("False"));
        // Saving is skipped for a minimised window, but emptying the clipboard is not.
        QCOMPARE(QApplication::clipboard()->text(), QString());
    }

    void exitLeavesAnotherProgramsClipboard_data()
    {
        QTest::addColumn<bool>("weCopy");
        QTest::newRow("Kestrine copied nothing") << false;
        QTest::newRow("another program copied after Kestrine") << true;
    }
    void exitLeavesAnotherProgramsClipboard()
    {
        QFETCH(bool, weCopy);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        if (weCopy)
            QTest::mouseClick(h.ui().cmdCopyPass, Qt::LeftButton);
        // Replaces whatever the program copied, if anything. From now on the clipboard belongs to
        // someone else and the exit has to leave it alone.
        QApplication::clipboard()->setText(QStringLiteral("theirs"));
        h.ui().mnuExit->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("theirs"));
    }

    // With ClearClipboardSeconds 2 the copy counts down in panel 1, goes, and panel 1 shows its
    // own text again; a screen reader reads the countdown as a sentence, the panel's name.
    void copiedPasswordCountsDownAndLeaves()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.settings.store(kSettings, "ClearClipboardSeconds", "2");
        h.start();
        MainForm& ui = h.ui();
        // Moves to the twelfth record first, so that panel 1 has a text of its own to return to
        // and the copied password differs from the first record's.
        QTest::mouseClick(ui.Data1->lastButton(), Qt::LeftButton);
        const QString own = QStringLiteral("Number of records:  12");
        QCOMPARE(panel(h, 1), own);
        QLabel* panel1 = h.ui().status->panel(1);
        // Asks for the accessible name anew on each call, as it changes together with the
        // countdown.
        const auto spoken = [panel1] {
            return QAccessible::queryAccessibleInterface(panel1)->text(QAccessible::Name);
        };

        QTest::mouseClick(ui.cmdCopyPass, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pw12"));
        QCOMPARE(panel(h, 1), QStringLiteral("Clipboard 2 s"));
        QCOMPARE(spoken(), QStringLiteral("Clipboard clears in 2 seconds"));
        // A step takes one second; 1500 ms leave room for a slow machine, and the text is watched
        // until it changes.
        QTRY_COMPARE_WITH_TIMEOUT(panel(h, 1), QStringLiteral("Clipboard 1 s"), 1500);
        // The sentence uses the singular for the last second.
        QCOMPARE(spoken(), QStringLiteral("Clipboard clears in 1 second"));
        // The copy has to last for the whole time and may not go before the countdown is over.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pw12"));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), QString(), 1500);
        QCOMPARE(panel(h, 1), own);
        QCOMPARE(spoken(), own);

        // A text the panel gets meanwhile is the one that comes back; another program's copy
        // ends the countdown at once and is left alone.
        QTest::mouseClick(ui.cmdCopyName, Qt::LeftButton);
        QCOMPARE(panel(h, 1), QStringLiteral("Clipboard 2 s"));
        ui.mnuEditRecords->trigger();
        // Editing has given the panel a new text, but the countdown stays on show; the new text
        // waits behind it and appears when the countdown ends.
        QCOMPARE(panel(h, 1), QStringLiteral("Clipboard 2 s"));
        QApplication::clipboard()->setText(QStringLiteral("theirs"));
        // Compared without waiting: the change of the clipboard alone has to end the countdown.
        QCOMPARE(panel(h, 1), QStringLiteral("Editing Record"));
        // Longer than the full 2 seconds, so a countdown that was hidden but still running would
        // have emptied the clipboard by now.
        QTest::qWait(2400);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("theirs"));
        QCOMPARE(panel(h, 1), QStringLiteral("Editing Record"));
    }

    // Left alone after a window manager's resize, the window does nothing at all but tick its
    // clock: no layout passes, no queued calls, no timers.
    void idleWindowDoesNothing_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("full view") << QStringLiteral("Max");
        QTest::newRow("compact view") << QStringLiteral("Min");
    }
    void idleWindowDoesNothing()
    {
        QFETCH(QString, view);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        startActive(h);
        // The window starts in the full view with the Max button off, so that row needs no click.
        // Only the compact row changes the view.
        if (h.ui().toolbar->button(view)->isEnabled())
            clickToolbar(h, view);
        QWidget* w = h.window.get();
        const QSize size = w->size();
        // Resized through the window handle, as a window manager does it, a little larger and then
        // back. The layout is put to work and ends at the size it had.
        w->windowHandle()->resize(size + QSize(40, 20));
        w->windowHandle()->resize(size);
        QTRY_COMPARE(w->size(), size);
        // The clock of the status bar is the one thing that is meant to run: it ticks each
        // minute, or each second where the time shows seconds.
        QList<QTimer*> timers = h.ui().status->findChildren<QTimer*>();
        // Makes sure that the timer stopped next is the only one in the bar; a second one would
        // run on and be counted as activity.
        QCOMPARE(timers.size(), 1);
        timers.first()->stop();
        QTest::qWait(500);  // the window's own settling after the resize

        // Created after the waiting time, so that what the resize set off is not counted. The next
        // 2 seconds have to pass without any entry.
        EventTally tally;
        QTest::qWait(2000);
        QVERIFY2(tally.summary().isEmpty(), qPrintable(tally.summary()));
    }

    void exitBackupPrompt_data()
    {
        QTest::addColumn<bool>("reminderOn");
        QTest::addColumn<int>("daysUntil");
        QTest::addColumn<bool>("asks");
        // The question comes one day ahead but not two. With the reminder off it does not come
        // even at 0 days.
        QTest::newRow("due tomorrow") << true << 1 << true;
        QTest::newRow("two days ahead") << true << 2 << false;
        QTest::newRow("reminder off") << false << 0 << false;
    }

    void exitBackupPrompt()
    {
        QFETCH(bool, reminderOn);
        QFETCH(int, daysUntil);
        QFETCH(bool, asks);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        frmMainLogin& w = h.start();
        // Set after the start, directly in the program's values, and used when the window closes.
        // This way a row does not depend on the current date.
        h.values.backupSchedule.BackupReminderOn = reminderOn;
        h.values.backupSchedule.DaysUntilBackup = qint16(daysUntil);
        h.values.backupSchedule.LastBackupDateText = QStringLiteral("12/01/2026");
        h.values.backupSchedule.NextBackupText = QStringLiteral("01/01/2027");
        w.close();
        if (!asks) {
            QVERIFY(h.prompts.records.isEmpty());
            return;
        }
        // Two messages in this order: the question, and then the reminder to back up soon, as no
        // backup was started. The two dates are taken as text from the values set above.
        QCOMPARE(h.prompts.messageTexts(),
                 QStringList({"Do you want to Backup your Database before closing?\r\n\r\n"
                              "Your database was last backed up on 12/01/2026\r\n"
                              "Next scheduled backup is on 01/01/2027\r\n\r\n"
                              "Press Yes to Start Backup\r\n\r\nor press No to Exit.",
                              "Please remember to back up soon"}));
        // The first record is the question; lastMessage() would give the reminder that came after
        // it.
        const MessageRequest& ask = h.prompts.records[0].message;
        QCOMPARE(ask.title, QStringLiteral("Back up Database?"));
        QCOMPARE(ask.buttons, Buttons::YesNo);
        // No is preselected, so pressing Enter by habit leaves the program without starting a
        // backup.
        QCOMPARE(ask.defaultButton, Answer::No);
        QCOMPARE(ask.icon, Icon::Question);
    }
};

// Supplies main() with a QApplication and runs the slots of the class. The moc output is included
// after it because the class with Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
