// The main window's three Help-menu items that open the browser: the window comes from its
// plug-in only then, each item shows its own page, and each treats the main window's place in
// the top-most band in its own way; so do the browser's "&Close" and its close box.
#include <QComboBox>
#include <QFile>
#include <QPluginLoader>
#include <QtTest>

#include "browser/BrowserPages.h"
#include "platform/WindowStacking.h"
#include "support/BrowserForm.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"
#include "support/MainWindowHarness.h"
#include "support/UiDrivers.h"
#include "support/WebEngineTestSetup.h"

using namespace kestrine;

namespace {

bool pageEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

QWidget* browserWindow()
{
    return shownWindow("kestrine::frmBrowser");
}

QString addressText(QWidget* browser)
{
    return BrowserForm(browser).cboAddress->currentText();
}

void trigger(QWidget* window, const char* item)
{
    auto* action = window->findChild<QAction*>(QString::fromLatin1(item));
    QVERIFY2(action, item);
    action->trigger();
}

void closeBrowsers()
{
    QList<QPointer<QWidget>> browsers;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmBrowser"))
            browsers.append(w);
    for (const QPointer<QWidget>& w : browsers)
        delete w.data();
}

}  // namespace

class TestBrowserMenu : public QObject {
    Q_OBJECT
    LocalHttpServer web;

private slots:
    void initTestCase()
    {
        // The program loads the plug-in from beside itself; this test lives elsewhere.
        QCoreApplication::addLibraryPath(QStringLiteral(KESTRINE_PLUGIN_DIR));
        prepareWebEngineForTests();
        QVERIFY(web.listening());
        web.addPage(QStringLiteral("/faq"), QStringLiteral("FAQ From The Web"));
    }

    void cleanup() { closeBrowsers(); }

    // Before any window opens: a plug-in once loaded stays loaded for the run.
    void aMissingOrDamagedPlugInIsToldOnce_data()
    {
        // How much of the plug-in's file is left: none, its first page (the headers and the
        // metadata, not the code), all but its last kilobyte (the code, not the section table).
        QTest::addColumn<int>("kept");
        QTest::newRow("missing") << 0;
        QTest::newRow("cut in its code") << 4096;
        QTest::newRow("cut in its tail") << -1024;
    }
    void aMissingOrDamagedPlugInIsToldOnce()
    {
        QFETCH(int, kept);
        const bool truncated = kept != 0;
        const QString plugin = QStringLiteral("libKestrineBrowser.so");
        QCoreApplication::removeLibraryPath(QStringLiteral(KESTRINE_PLUGIN_DIR));
        const auto restore = qScopeGuard(
            [] { QCoreApplication::addLibraryPath(QStringLiteral(KESTRINE_PLUGIN_DIR)); });
        QTemporaryDir damaged;
        if (truncated) {
            const QByteArray whole = fileBytes(QStringLiteral(KESTRINE_PLUGIN_DIR "/") + plugin);
            QVERIFY(whole.size() > 8192);
            writeFileBytes(damaged.filePath(plugin), kept > 0 ? whole.left(kept) : whole.chopped(-kept));
            QCoreApplication::addLibraryPath(damaged.path());
        }
        const auto forget = qScopeGuard([&] { QCoreApplication::removeLibraryPath(damaged.path()); });

        MainWindowHarness h;
        startActive(h);
        const QRegularExpression reason(QStringLiteral("^The browser window cannot be loaded: .*")
                                        + (truncated ? QRegularExpression::escape(damaged.filePath(plugin))
                                                           + QStringLiteral(" is cut short: ")
                                                     : plugin + QStringLiteral(" is in none of")));
        QTest::ignoreMessage(QtWarningMsg, reason);
        trigger(h.window.get(), "mnuPLHomeSite");
        QCOMPARE(h.prompts.records.size(), 1);
        const MessageRequest& box = h.prompts.lastMessage();
        QCOMPARE(box.text,
                 QStringLiteral("The web pages cannot be shown: the browser plug-in libKestrineBrowser.so "
                                "is missing or damaged. Reinstall Kestrine to repair it."));
        QCOMPARE(box.title, QStringLiteral("Kestrine"));
        QCOMPARE(box.icon, Icon::Exclamation);
        QCOMPARE(box.buttons, Buttons::Ok);
        QVERIFY(!browserWindow());
        QVERIFY(!isTopmost(h.window.get()));  // the item's other step still ran

        // Asked again, the menu only logs.
        QTest::ignoreMessage(QtWarningMsg, reason);
        trigger(h.window.get(), "mnuFaqSite");
        QCOMPARE(h.prompts.records.size(), 1);
        QVERIFY(!browserWindow());
        QVERIFY(!pageEngineMapped());
    }

    // First to open a window: nothing before it may have opened the browser in this process.
    void pageEngineIsLoadedOnlyWhenTheWindowOpens()
    {
        MainWindowHarness h;
        startActive(h);
        QVERIFY(!pageEngineMapped());
        trigger(h.window.get(), "mnuFaqSite");
        QVERIFY(browserWindow());
        QVERIFY(pageEngineMapped());
    }

    void builtInFaqLoadsWithoutNetwork()
    {
        MainWindowHarness h;
        startActive(h);
        trigger(h.window.get(), "mnuFaqSite");
        QWidget* browser = browserWindow();
        QVERIFY(browser);
        QCOMPARE(addressText(browser), QStringLiteral("kestrine:faq"));
        QVERIFY(waitInEventLoop([&] { return browser->windowTitle() == QStringLiteral("Kestrine FAQ"); }));
    }

    void helpMenuItemsAndTheTopMostBand_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("mainStaysOnTop");
        QTest::newRow("Pellucor Web Site") << "mnuPLHomeSite"
                                           << "kestrine:pellucor" << false;
        QTest::newRow("Kestrine Web Page") << "mnuLogInWeb"
                                           << "kestrine:kestrine" << false;
        QTest::newRow("FAQ Web Page") << "mnuFaqSite"
                                      << "kestrine:faq" << true;
    }
    void helpMenuItemsAndTheTopMostBand()
    {
        QFETCH(QString, item);
        QFETCH(QString, page);
        QFETCH(bool, mainStaysOnTop);
        MainWindowHarness h;
        startActive(h);
        QVERIFY(isTopmost(h.window.get()));
        trigger(h.window.get(), qPrintable(item));
        QWidget* browser = browserWindow();
        QVERIFY(browser);
        QCOMPARE(addressText(browser), page);
        QCOMPARE(isTopmost(h.window.get()), mainStaysOnTop);
        QVERIFY(!isTopmost(browser));
        QVERIFY(h.window->isVisible());
        QVERIFY(h.window->isEnabled());  // not modal: the main window stays usable
        QVERIFY(!browser->isModal());
    }

    void theBrowserOpensOverTheMainWindow_data()
    {
        // Where the main window's middle is, from the bottom right corner of the screen's free
        // area, in halves of the browser's size: one half leaves room for the whole browser
        // around it; none would push the browser partly off the screen.
        QTest::addColumn<bool>("fits");
        QTest::newRow("room around it") << true;
        QTest::newRow("by the screen's corner") << false;
    }
    void theBrowserOpensOverTheMainWindow()
    {
        QFETCH(bool, fits);
        MainWindowHarness h;
        startActive(h);
        // The browser's size, from a first opening.
        trigger(h.window.get(), "mnuFaqSite");
        QPointer<QWidget> first = browserWindow();
        QVERIFY(first);
        const QSize size = first->frameGeometry().size();
        delete first.data();

        const QRect room = h.window->screen()->availableGeometry();
        const QPoint corner = room.bottomRight() + QPoint(1, 1);
        QRect main = h.window->frameGeometry();
        main.moveCenter(fits ? corner - QPoint(size.width() / 2, size.height() / 2) : corner);
        h.window->move(main.topLeft());
        QVERIFY(waitInEventLoop([&] { return h.window->frameGeometry().center() == main.center(); }));

        trigger(h.window.get(), "mnuLogInWeb");
        QWidget* browser = browserWindow();
        QVERIFY(browser);
        const QRect placed = browser->frameGeometry();
        QCOMPARE(placed.size(), size);
        if (fits) {
            const QPoint off = placed.center() - main.center();  // half pixels round either way
            QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                     qPrintable(QStringLiteral("browser at %1,%2, main window's middle %3,%4")
                                    .arg(placed.x())
                                    .arg(placed.y())
                                    .arg(main.center().x())
                                    .arg(main.center().y())));
        } else {
            QCOMPARE(placed.bottomRight(), room.bottomRight());
        }
        QVERIFY(room.contains(placed));
    }

    void helpMenuOnAnOpenBrowserBringsItForwardOnItsPage()
    {
        MainWindowHarness h;
        startActive(h);
        trigger(h.window.get(), "mnuPLHomeSite");
        QWidget* browser = browserWindow();
        QVERIFY(browser);
        QVERIFY(waitInEventLoop([&] { return browser->windowTitle() == QStringLiteral("Pellucor"); }));
        trigger(h.window.get(), "mnuFaqSite");
        QCOMPARE(browserWindow(), browser);
        QCOMPARE(browser->property("StartingAddress").toString(), QStringLiteral("kestrine:faq"));
        runEventLoopFor(300);
        QCOMPARE(browser->windowTitle(), QStringLiteral("Pellucor"));
        QCOMPARE(addressText(browser), QStringLiteral("kestrine:pellucor"));
        QCOMPARE(comboItems(BrowserForm(browser).cboAddress),
                 QStringList {QStringLiteral("kestrine:pellucor")});
    }

    void closingTheBrowser_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<bool>("mainMinimised");
        QTest::addColumn<bool>("mainOnTopAfter");
        QTest::newRow("Close") << true << false << true;
        QTest::newRow("Close, main window minimised") << true << true << false;
        QTest::newRow("close box") << false << false << false;
    }
    void closingTheBrowser()
    {
        QFETCH(bool, byMenu);
        QFETCH(bool, mainMinimised);
        QFETCH(bool, mainOnTopAfter);
        MainWindowHarness h;
        startActive(h);
        trigger(h.window.get(), "mnuLogInWeb");
        QPointer<QWidget> browser = browserWindow();
        QVERIFY(browser);
        QVERIFY(!isTopmost(h.window.get()));
        if (mainMinimised) {
            h.window->showMinimized();
            QVERIFY(waitInEventLoop([&] { return h.window->isMinimized(); }));
        }
        if (byMenu)
            BrowserForm(browser).mnuclose->trigger();
        else
            browser->close();
        QVERIFY(waitInEventLoop([&] { return !browser; }));  // closed is gone: the next opening loads afresh
        QCOMPARE(isTopmost(h.window.get()), mainOnTopAfter);
    }

    void reopenedBrowserLoadsItsNewPage()
    {
        MainWindowHarness h;
        startActive(h);
        trigger(h.window.get(), "mnuFaqSite");
        QPointer<QWidget> first = browserWindow();
        QVERIFY(first);
        BrowserForm(first).mnuclose->trigger();
        QVERIFY(waitInEventLoop([&] { return !first; }));
        trigger(h.window.get(), "mnuLogInWeb");
        QWidget* second = browserWindow();
        QVERIFY(second);
        QCOMPARE(addressText(second), QStringLiteral("kestrine:kestrine"));
        QCOMPARE(comboItems(BrowserForm(second).cboAddress),
                 QStringList {QStringLiteral("kestrine:kestrine")});
        QVERIFY(waitInEventLoop([&] { return second->windowTitle() == QStringLiteral("Kestrine"); }));
    }

    void closingTheProgramClosesTheBrowser()
    {
        MainWindowHarness h;
        startActive(h);
        trigger(h.window.get(), "mnuFaqSite");
        QPointer<QWidget> browser = browserWindow();
        QVERIFY(browser);
        QVERIFY(waitInEventLoop([&] { return browser->windowTitle() == QStringLiteral("Kestrine FAQ"); }));
        h.window->close();
        QVERIFY(waitInEventLoop([&] { return !browser; }));
    }

    void pageSettingsPointTheItemsElsewhere()
    {
        MainWindowHarness h;
        h.settings.store(QStringLiteral("Settings"), kFaqPage.key, web.url(QStringLiteral("/faq")));
        startActive(h);
        trigger(h.window.get(), "mnuFaqSite");
        QWidget* browser = browserWindow();
        QVERIFY(browser);
        QCOMPARE(addressText(browser), web.url(QStringLiteral("/faq")));
        QVERIFY(waitInEventLoop([&] { return browser->windowTitle() == QStringLiteral("FAQ From The Web"); }));
        QCOMPARE(web.hits(QStringLiteral("/faq")), 1);
        // The browser's own FAQ item follows the same setting.
        BrowserForm(browser).mnuwebfaq->trigger();
        QVERIFY(waitInEventLoop([&] { return web.hits(QStringLiteral("/faq")) == 2; }));
    }

    // Both plug-ins as built name their interfaces in one scheme, read from their files as the
    // loaders read them.
    void bothPlugInsNameTheirInterfacesAlike()
    {
        const auto iid = [](const char* file) {
            return QPluginLoader(QString::fromLocal8Bit(file)).metaData().value(QLatin1String("IID")).toString();
        };
        QCOMPARE(iid(KESTRINE_BROWSER_PLUGIN), QStringLiteral("com.pellucor.Kestrine.BrowserFactory/1.0"));
        QCOMPARE(iid(KESTRINE_CREDITS_PLUGIN), QStringLiteral("com.pellucor.Kestrine.ControlFactory/1.0"));
    }
};

QTEST_MAIN(TestBrowserMenu)
#include "tst_browsermenu.moc"
