// The help window on the real main window: the program's three requests of its help viewer
// (contents, the keyword index, a topic by its context number) open the right page.
#include <QtTest>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <functional>

#include "help/BookBrowser.h"
#include "help/BookViewer.h"
#include "help/frmHelp.h"
#include "platform/MainWindowStacking.h"
#include "maintenance/DatabaseMaintenance.h"
#include "maintenance/frmDialogA.h"
#include "platform/HelpViewer.h"
#include "platform/QtPrompts.h"
#include "platform/WindowStacking.h"
#include "platform/widgets/KeyedToolbar.h"
#include "support/MainWindowHarness.h"

using namespace kestrine;

namespace {

// Finds the window anywhere below the main window, hidden or not, and gives null if none was ever
// made. A result therefore doesn't mean help is on screen, so callers check isVisible() as well.
frmHelp* helpWindowOf(QWidget* main)
{
    return main->findChild<frmHelp*>();
}

// Gives the object name of the page in front, not its visible label, so a reworded tab caption
// doesn't break the rows. The lookup is used unchecked, so the caller must already hold a real
// help window.
QString currentTab(frmHelp* help)
{
    return help->findChild<QTabWidget*>(QStringLiteral("tabTopics"))->currentWidget()->objectName();
}

// Reads the title from the loaded document itself. The window caption is compared separately, so a
// caption that doesn't follow the page is noticed.
QString pageTitle(frmHelp* help)
{
    return help->page()->documentTitle();
}

}  // namespace

// Each test builds its own fixtures as locals, so no window or recorded prompt carries over to the
// next. Tests of menus, keys and message boxes start the whole program window through the harness;
// tests of the viewer alone give BookViewer a plain QWidget as its main window and read its
// messages from ScriptedPrompts.
class TestHelpWindow : public QObject {
    Q_OBJECT

private slots:
    // Five ways of asking lead to two pages: the first three rows expect the contents, the last
    // two the index. The "how" word picks a branch in the test below, and a word that matches no
    // branch there ends in the toolbar click.
    void requestsOpenTheirPage_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("title");
        QTest::newRow("Help > Contents") << "mnuContents"
                                         << "qrc:/help/contents.html"
                                         << "tabContents"
                                         << "Contents";
        QTest::newRow("F1") << "F1"
                            << "qrc:/help/contents.html"
                            << "tabContents"
                            << "Contents";
        QTest::newRow("toolbar help") << "toolbar"
                                      << "qrc:/help/contents.html"
                                      << "tabContents"
                                      << "Contents";
        QTest::newRow("Help > Index") << "mnuIndex"
                                      << "qrc:/help/index.html"
                                      << "tabIndex"
                                      << "Index";
        QTest::newRow("F2") << "F2"
                            << "qrc:/help/index.html"
                            << "tabIndex"
                            << "Index";
    }
    void requestsOpenTheirPage()
    {
        QFETCH(QString, how);
        QFETCH(QString, page);
        QFETCH(QString, tab);
        QFETCH(QString, title);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        startActive(h);
        // Checked before help is asked for, so that the later check that the window is no longer
        // topmost proves a change and not a state it was in from the start.
        QVERIFY(isTopmost(h.window.get()));
        if (how == QLatin1String("mnuContents"))
            h.ui().mnuContents->trigger();
        else if (how == QLatin1String("mnuIndex"))
            h.ui().mnuIndex->trigger();
        else if (how == QLatin1String("F1"))
            QTest::keyClick(h.window.get(), Qt::Key_F1);
        else if (how == QLatin1String("F2"))
            QTest::keyClick(h.window.get(), Qt::Key_F2);
        else {
            clickToolbar(h, QStringLiteral("help"));
        }
        frmHelp* help = helpWindowOf(h.window.get());
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->currentPage(), QUrl(page));
        QCOMPARE(currentTab(help), tab);
        QCOMPARE(pageTitle(help), title);
        // The caption is a fixed prefix plus the page's title, for example "Kestrine Help -
        // Contents".
        QCOMPARE(help->windowTitle(), QStringLiteral("Kestrine Help - ") + title);
        if (tab == QLatin1String("tabIndex")) {
            auto* words = help->findChild<QListWidget*>(QStringLiteral("lstKeywords"));
            // A lower bound, not an exact count, so keywords can be added without touching the
            // test.
            QVERIFY(words->count() > 50);
            QVERIFY(help->page()->toPlainText().contains(QStringLiteral("Change Default Database")));
        } else {
            QVERIFY(
                help->page()->toPlainText().contains(QStringLiteral("Database selection and maintenance")));
        }
        // The main window steps back while the help is open, and comes back when it closes.
        QVERIFY(!isTopmost(h.window.get()));
        QTest::keyClick(help, Qt::Key_Escape);
        // The pointer is used after Escape, so the test relies on closing only hiding the help
        // window, not deleting it.
        QVERIFY(!help->isVisible());
        QVERIFY(isTopmost(h.window.get()));
    }

    // The item is the object name of an action inside the maintenance window, and it must match
    // exactly because the test triggers the action it finds without a null check.
    void maintenanceWindowsHelpItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("Help > Contents") << "mnuFileContents"
                                         << "qrc:/help/contents.html"
                                         << "Contents";
        QTest::newRow("Help > Maintaince Help") << "mnuFileMaintHelp"
                                                << "qrc:/help/maintenance.html"
                                                << "Database selection and maintenance";
    }
    void maintenanceWindowsHelpItems()
    {
        QFETCH(QString, item);
        QFETCH(QString, page);
        QFETCH(QString, title);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        startActive(h);
        QUrl shown;
        QString shownTitle;
        bool inFront = false, maintenanceStillOpen = false;
        // Set up before showWindow(), which returns only once the modal window has closed. The
        // callback only collects values and the comparisons wait until afterwards: a failing check
        // macro returns from the callback alone and would skip w.close().
        whenModal<frmDialogA>([&](frmDialogA& w) {
            w.findChild<QAction*>(item)->trigger();
            frmHelp* help = helpWindowOf(h.window.get());
            // With no help window the collected values stay empty and false, so the test fails at
            // the comparisons below and still closes the maintenance window.
            if (help) {
                shown = help->currentPage();
                shownTitle = pageTitle(help);
                // Asked from the modal maintenance window, the help takes input in front of it.
                inFront = QApplication::activeModalWidget() == help && help->isVisible();
                help->reject();
            }
            // Read after the help has closed and before this window is closed, to show that
            // dismissing help doesn't take the maintenance window with it.
            maintenanceStillOpen = w.isVisible();
            w.close();
        });
        h.window->maintenance().showWindow();
        QCOMPARE(shown, QUrl(page));
        QCOMPARE(shownTitle, title);
        QVERIFY(inFront);
        QVERIFY(maintenanceStillOpen);
    }

    void topicByContextNumber()
    {
        ScriptedPrompts prompts;
        QWidget main;
        MainWindowStacking stacking(&main);
        BookViewer viewer(prompts, stacking, &main);
        // The number 51 stands for the maintenance topic; the message box test further down uses
        // the same number and expects the same page.
        viewer.ShowHelp(kHelpFile, HELP_CONTEXT, 51);
        frmHelp* help = viewer.window();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->currentPage(), QUrl(QStringLiteral("qrc:/help/maintenance.html")));
        QCOMPARE(pageTitle(help), QStringLiteral("Database selection and maintenance"));
        // The list of contents must follow a page reached by number, so its selected entry is
        // compared too.
        QCOMPARE(help->findChild<QListWidget*>(QStringLiteral("lstContents"))->currentItem()->text(),
                 QStringLiteral("Database selection and maintenance"));
        // A number without a topic opens the contents.
        viewer.ShowHelp(kHelpFile, HELP_CONTEXT, 4711);
        // The pointer fetched after the first request is still used here, so the second request
        // has to reuse that window. The fallback is silent: no prompt may have been recorded.
        QCOMPARE(help->currentPage(), QUrl(QStringLiteral("qrc:/help/contents.html")));
        QVERIFY(prompts.records.isEmpty());
    }

    void indexFindsAWordAsItIsTyped()
    {
        ScriptedPrompts prompts;
        QWidget main;
        MainWindowStacking stacking(&main);
        BookViewer viewer(prompts, stacking, &main);
        viewer.ShowHelp(kHelpFile, HELP_KEY);
        frmHelp* help = viewer.window();
        auto* box = help->findChild<QLineEdit*>(QStringLiteral("txtKeyword"));
        auto* words = help->findChild<QListWidget*>(QStringLiteral("lstKeywords"));
        // The keys go in one at a time, as a user types, and the list selection has to follow
        // without Return. After "compa" the current entry must begin with "Compact" in any letter
        // case.
        QTest::keyClicks(box, QStringLiteral("compa"));
        QVERIFY(words->currentItem());
        QVERIFY(words->currentItem()->text().startsWith(QStringLiteral("Compact"), Qt::CaseInsensitive));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(help->currentPage(), QUrl(QStringLiteral("qrc:/help/maintenance.html")));
        // currentPage() leaves out the fragment, while the document's source keeps it. Together
        // the two checks show that Return opened the right page at the right place in it, here
        // "compact" in maintenance.html.
        QCOMPARE(help->page()->source().fragment(), QStringLiteral("compact"));
        // Back returns to the index.
        QTest::mouseClick(help->findChild<QPushButton*>(QStringLiteral("cmdBack")), Qt::LeftButton);
        QCOMPARE(help->currentPage(), QUrl(QStringLiteral("qrc:/help/index.html")));
    }

    void helpAskedFromAModalWindowTakesInput()
    {
        ScriptedPrompts prompts;
        QWidget main;
        MainWindowStacking stacking(&main);
        BookViewer viewer(prompts, stacking, &main);
        QDialog modal;
        QWidget* inFront = nullptr;
        Qt::WindowModality modality = Qt::NonModal;
        // exec() blocks, so the work is queued first and runs once the dialog's own event loop is
        // turning, when the dialog is already modal. The values are read while help is open, then
        // help is closed before the dialog beneath it; rejecting the dialog is what lets exec()
        // return.
        QTimer::singleShot(0, &modal, [&] {
            viewer.ShowHelp(kHelpFile, HELP_TAB);
            inFront = QApplication::activeModalWidget();
            modality = viewer.window()->windowModality();
            viewer.window()->reject();
            modal.reject();
        });
        modal.exec();
        QCOMPARE(inFront, static_cast<QWidget*>(viewer.window()));
        QCOMPARE(modality, Qt::ApplicationModal);
        // Asked again with no modal window up, it is an ordinary window beside the program.
        viewer.ShowHelp(kHelpFile, HELP_TAB);
        // The same viewer gave an application-modal window a moment ago, so modality has to be
        // settled at each request and not once when the window is made.
        QCOMPARE(viewer.window()->windowModality(), Qt::NonModal);
    }

    // A message box's Help opens the help window at the box's topic, in front and taking input,
    // and the box stays to be answered. Without the main window's help viewer a box offers no
    // Help.
    void messageBoxHelpOpensItsTopic()
    {
        MessageRequest request;
        request.text = QStringLiteral(
            "Error #   5 was generated by Kestrine\rInvalid procedure call or argument");
        request.title = QStringLiteral("Error ");
        request.helpFile = kHelpFile;
        request.helpContext = 51;

        QtPrompts boxes;
        // Starts as true so that the check below fails if the callback never runs.
        bool offered = true;
        whenModal<QMessageBox>([&](QMessageBox& box) {
            offered = box.button(QMessageBox::Help) != nullptr;
            box.button(QMessageBox::Ok)->click();
        });
        QCOMPARE(boxes.message(request), Answer::Ok);
        QVERIFY(!offered);

        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        QVERIFY(h.prompts.helpViewer());
        // The harness answers its own prompts from a script, so a separate QtPrompts shows the
        // real message box and borrows the viewer that the started main window registered.
        boxes.setHelpViewer(h.prompts.helpViewer());
        QUrl shown;
        QWidget* inFront = nullptr;
        bool boxStillOpen = false;
        whenModal<QMessageBox>([&](QMessageBox& box) {
            QAbstractButton* help = box.button(QMessageBox::Help);
            QVERIFY(help);
            QTest::mouseClick(help, Qt::LeftButton);
            frmHelp* window = helpWindowOf(h.window.get());
            QVERIFY(window && window->isVisible());
            shown = window->currentPage();
            inFront = QApplication::activeModalWidget();
            boxStillOpen = box.isVisible();
            window->reject();
            box.button(QMessageBox::Ok)->click();
        });
        // Pressing Help doesn't count as an answer: message() returns only after the later click
        // on Ok.
        QCOMPARE(boxes.message(request), Answer::Ok);
        QCOMPARE(shown, QUrl(QStringLiteral("qrc:/help/maintenance.html")));
        // The help window was rejected inside the callback, yet it is still found under the main
        // window and is the same object.
        QCOMPARE(inFront, static_cast<QWidget*>(helpWindowOf(h.window.get())));
        QVERIFY(boxStillOpen);
        QVERIFY(h.prompts.records.isEmpty());

        // The viewer goes with the main window.
        h.form.reset();
        h.window.reset();
        // The prompts object outlives the window, so its pointer to the viewer must be null once
        // the window is destroyed.
        QCOMPARE(h.prompts.helpViewer(), nullptr);
    }

    void aHelpFileItDoesNotHave()
    {
        ScriptedPrompts prompts;
        QWidget main;
        MainWindowStacking stacking(&main);
        BookViewer viewer(prompts, stacking, &main);
        viewer.ShowHelp(QStringLiteral("Other.hlp"), HELP_TAB);
        // A file that isn't recognised creates no window at all; the only result is one message
        // naming the file as it was passed.
        QVERIFY(!viewer.window());
        QCOMPARE(prompts.records.size(), 1);
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("Cannot find the help file Other.hlp."));
        QCOMPARE(prompts.lastMessage().title, QStringLiteral("Kestrine Help"));
        QCOMPARE(prompts.lastMessage().icon, Icon::Exclamation);
        // The name is found whatever its letter case or folder.
        viewer.ShowHelp(QStringLiteral("C:\\Program Files\\Kestrine\\KESTRINE.HLP"), HELP_TAB);
        viewer.ShowHelp(QStringLiteral("/opt/kestrine/kestrine.hlp"), HELP_TAB);
        // The earlier message is still in the list, so a count of one means that neither of the
        // last two requests added another. Both backslash and slash paths have to be cut down to
        // the file name.
        QCOMPARE(prompts.records.size(), 1);
        QVERIFY(viewer.window() && viewer.window()->isVisible());
    }
};

// Supplies main() with a QApplication and runs the private slots, once per row where a matching
// _data slot exists. The moc include below is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
