// The browser window against a web server of the test's own: titles, the busy title, the
// address box and its list, the toolbar, the window's menu items, its layout, and the pages
// built into it.
#include <QAccessible>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QtTest>

#include "browser/WebBrowser.h"
#include "browser/frmBrowser.h"
#include "platform/Twips.h"
#include "platform/widgets/KeyedToolbar.h"
#include "support/BrowserForm.h"
#include "support/LocalHttpServer.h"
#include "support/UiDrivers.h"
#include "support/WebEngineTestSetup.h"

using namespace kestrine;

namespace {

// What the page shows as text, once the engine has handed it over.
QString pageText(WebBrowser* view)
{
    QString text;
    bool done = false;
    // The engine answers later, through the callback, so the text is not there when this call
    // returns. The event loop has to run until done is set.
    view->page()->toPlainText([&](const QString& t) {
        text = t;
        done = true;
    });
    if (!waitInEventLoop([&] { return done; }, 5000))
        return QStringLiteral("<no text>");
    // An empty page gives an empty string here, which keeps it apart from the "<no text>" of an
    // engine that did not answer within five seconds.
    return text;
}

}  // namespace

// Drives a real browser window by toolbar, menu and keyboard, and judges it by its title, its
// address box and the requests the local server counted. One server lives through all the tests,
// so its hit counts are compared with a count taken just before the action. The window and the
// form that reaches its widgets are made anew by open() or view0() and dropped in cleanup().
// Loading runs in the event loop, so a result is waited for unless the window must show it within
// the same call.
class TestBrowser : public QObject {
    Q_OBJECT
    LocalHttpServer web;
    // Turns null when the window is deleted, also when closing does it. The close test waits for
    // that, and cleanup() can then delete it without harm.
    QPointer<frmBrowser> window;
    std::unique_ptr<BrowserForm> form;

    BrowserPages pages() const
    {
        BrowserPages p;
        p.productName = QStringLiteral("Kestrine");
        p.makerPage = web.url(QStringLiteral("/maker"));
        p.productPage = web.url(QStringLiteral("/product"));
        p.faqPage = web.url(QStringLiteral("/faq"));
        p.homePage = web.url(QStringLiteral("/home"));
        p.searchPage = web.url(QStringLiteral("/search"));
        return p;
    }

    // A new window on the pages, not loaded yet.
    frmBrowser& create(const QString& start, const BrowserPages& p)
    {
        window = new frmBrowser(p);
        // The address has to be set before Form_Load, which starts loading it. create() stops
        // short of that call so that view0() can put it off.
        window->StartingAddress = start;
        form = std::make_unique<BrowserForm>(window);
        return *window;
    }
    frmBrowser& open(const QString& start, const BrowserPages& p)
    {
        create(start, p).Form_Load();
        return *window;
    }
    frmBrowser& open(const QString& start) { return open(start, pages()); }
    BrowserForm& ui() { return *form; }
    WebBrowser* view() { return qobject_cast<WebBrowser*>(form->brwWebBrowser); }
    KeyedToolbar* toolbar() { return qobject_cast<KeyedToolbar*>(form->tbToolBar); }
    void click(const char* key) { clickToolbar(*toolbar(), QString::fromLatin1(key)); }
    // Typed as a user types it: the address box has the focus, the keys come to the window.
    void typeAndEnter(const QString& text, Qt::Key enter = Qt::Key_Return,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The keys are sent to the window and not to the box, so without the focus they would end
        // up elsewhere.
        QVERIFY(focusForKeyboard(ui().cboAddress));
        ui().cboAddress->lineEdit()->clear();
        pressKeysInWindow(window, text);
        // Checked before Enter, so that a text altered while typing, by completion for instance,
        // is caught here and not as a wrong page.
        QCOMPARE(ui().cboAddress->currentText(), text);
        pressKeyInWindow(window, enter, modifiers);
    }
    // The page has loaded and the busy title has given way to its title.
    bool shows(const QString& title)
    {
        // The title alone is not enough, as the busy timer may still be running. The wait ends at
        // once if the window is already in this state, so a reload of the same page needs another
        // sign first.
        return waitInEventLoop([&] { return window->windowTitle() == title && !ui().timTimer->isActive(); });
    }

private slots:
    void initTestCase()
    {
        prepareWebEngineForTests();
        QVERIFY(web.listening());
        // The title is the path with a capital first letter and " Page" added: "first" is served
        // at /first as "First Page".
        for (const char* page : {"first", "second", "maker", "product", "faq", "home", "search"})
            web.addPage(QLatin1Char('/') + QLatin1String(page),
                        QLatin1String(page).left(1).toString().toUpper() + QLatin1String(page).mid(1)
                            + QStringLiteral(" Page"));
        web.addSlowPage(QStringLiteral("/slow"), QStringLiteral("Slow Page"));
    }

    void cleanup()
    {
        // The form was built on the window, so it goes first. Deleting the window is harmless when
        // a test has already closed it, as the pointer is then null.
        form.reset();
        delete window;
    }

    void pageTitleBecomesTheWindowTitle()
    {
        const QString first = web.url(QStringLiteral("/first"));
        open(first);
        QCOMPARE(window->windowTitle(), QStringLiteral("Kestrine  Web Browser"));
        QVERIFY(window->isVisible());
        // No event has been handled since the load began, so the timer already runs while the
        // title is still the one the window opened with.
        QVERIFY(ui().timTimer->isActive());
        QCOMPARE(ui().timTimer->interval(), 5);
        QVERIFY(shows(QStringLiteral("First Page")));
        QCOMPARE(ui().cboAddress->currentText(), first);
        QCOMPARE(comboItems(ui().cboAddress), QStringList {first});
    }

    void withoutStartingAddressNothingLoads()
    {
        open(QString());
        QCOMPARE(window->windowTitle(), QStringLiteral("Kestrine  Web Browser"));
        QCOMPARE(ui().cboAddress->count(), 0);
        QVERIFY(!ui().timTimer->isActive());
        QVERIFY(view()->url().isEmpty());
    }

    void backAndForward()
    {
        open(web.url(QStringLiteral("/first")));
        QVERIFY(shows(QStringLiteral("First Page")));
        click("Back");  // nothing before the first page: the title stays
        QVERIFY(shows(QStringLiteral("First Page")));
        typeAndEnter(web.url(QStringLiteral("/second")));
        QVERIFY(shows(QStringLiteral("Second Page")));
        click("Back");
        QVERIFY(shows(QStringLiteral("First Page")));
        QCOMPARE(view()->url(), QUrl(web.url(QStringLiteral("/first"))));
        click("Forward");
        QVERIFY(shows(QStringLiteral("Second Page")));
        // Back had left one page ahead in the history. Forward used it up, so the end is reached
        // again.
        QVERIFY(!view()->history()->canGoForward());
    }

    void stopDuringASlowPage()
    {
        open(web.url(QStringLiteral("/first")));
        QVERIFY(shows(QStringLiteral("First Page")));
        typeAndEnter(web.url(QStringLiteral("/slow")));
        // The page shows its title while it goes on loading; the window stays busy.
        QVERIFY(waitInEventLoop([&] { return view()->title() == QStringLiteral("Slow Page"); }));
        // The view already knows the page's title, but the window must not take it over while the
        // load goes on.
        QCOMPARE(window->windowTitle(), QStringLiteral("Working..."));
        QVERIFY(view()->Busy());
        click("Stop");
        // Checked without a wait: Stop itself must put the page's title back and end the busy
        // timer, before the engine reports that the load is over.
        QCOMPARE(window->windowTitle(), QStringLiteral("Slow Page"));
        QVERIFY(!ui().timTimer->isActive());
        QVERIFY(waitInEventLoop([&] { return !view()->Busy(); }));
        // Late reports from the engine get 100 ms to arrive. None of them may bring the busy title
        // back.
        runEventLoopFor(100);
        QCOMPARE(window->windowTitle(), QStringLiteral("Slow Page"));
    }

    void enterNavigatesToExactlyTheTypedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("target");  // as the server saw it
        QTest::addColumn<int>("enter");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("full address, Return")
            << web.url(QStringLiteral("/second?a=1&b=two%20words")) << "/second?a=1&b=two%20words"
            << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("no scheme, Return") << web.url(QStringLiteral("/second?plain")).mid(7) << "/second?plain"
                                           << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("keypad Enter") << web.url(QStringLiteral("/second?keypad")) << "/second?keypad"
                                      << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    void enterNavigatesToExactlyTheTypedText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, target);
        QFETCH(int, enter);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        const QString first = web.url(QStringLiteral("/first"));
        open(first);
        QVERIFY(shows(QStringLiteral("First Page")));
        const int before = web.hits(target);
        typeAndEnter(typed, Qt::Key(enter), modifiers);
        QVERIFY(shows(QStringLiteral("Second Page")));
        QCOMPARE(web.hits(target), before + 1);
        // The box keeps the text as typed, even when a scheme was added to reach the page. The
        // typed address does not join the list either, which still holds the starting address
        // alone.
        QCOMPARE(ui().cboAddress->currentText(), typed);
        QCOMPARE(comboItems(ui().cboAddress), QStringList {first});
    }

    void choosingTheListEntryGoesBackToIt()
    {
        const QString first = web.url(QStringLiteral("/first"));
        open(first);
        QVERIFY(shows(QStringLiteral("First Page")));
        typeAndEnter(web.url(QStringLiteral("/second")));
        QVERIFY(shows(QStringLiteral("Second Page")));
        const int before = web.hits(QStringLiteral("/first"));
        QComboBox* box = ui().cboAddress;
        box->showPopup();
        QVERIFY(waitInEventLoop([&] { return box->view()->isVisible(); }));
        // The list holds one entry, the starting address, at row 0. Making it current in the popup
        // does not choose it; the Return key does.
        box->view()->setCurrentIndex(box->model()->index(0, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
        QVERIFY(shows(QStringLiteral("First Page")));
        QCOMPARE(web.hits(QStringLiteral("/first")), before + 1);
        QCOMPARE(box->currentText(), first);
        QCOMPARE(comboItems(box), QStringList {first});
    }

    void toolbarRefreshHomeAndSearch()
    {
        open(web.url(QStringLiteral("/first")));
        QVERIFY(shows(QStringLiteral("First Page")));
        const int loads = web.hits(QStringLiteral("/first"));
        click("Refresh");
        // The title is "First Page" before and after a refresh, so shows() would pass at once. The
        // server's count proves that the page was fetched again.
        QVERIFY(waitInEventLoop([&] { return web.hits(QStringLiteral("/first")) == loads + 1; }));
        QVERIFY(shows(QStringLiteral("First Page")));
        click("Home");
        QVERIFY(shows(QStringLiteral("Home Page")));
        click("Search");
        QVERIFY(shows(QStringLiteral("Search Page")));
        // The buttons move the page, not the address box.
        QCOMPARE(ui().cboAddress->currentText(), web.url(QStringLiteral("/first")));
    }

    void menuItemsShowTheirPages_data()
    {
        // The item is the action's object name, by which findChild looks it up, and not the text
        // in the menu.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("PL Home") << "mnuPLHome"
                                 << "/maker"
                                 << "Maker Page";
        QTest::newRow("FAQ's") << "mnuwebfaq"
                               << "/faq"
                               << "Faq Page";
        QTest::newRow("Kestrine Web Page") << "mnusnipwell"
                                           << "/product"
                                           << "Product Page";
    }
    void menuItemsShowTheirPages()
    {
        QFETCH(QString, item);
        QFETCH(QString, path);
        QFETCH(QString, title);
        open(web.url(QStringLiteral("/first")));
        QVERIFY(shows(QStringLiteral("First Page")));
        auto* action = window->findChild<QAction*>(item);
        QVERIFY(action);
        action->trigger();
        // Unlike the toolbar buttons, a menu item puts its address in the box, and does so before
        // the page has loaded. The list does not grow.
        QCOMPARE(ui().cboAddress->currentText(), web.url(path));
        QVERIFY(waitInEventLoop([&] { return window->windowTitle() == title; }));
        QCOMPARE(ui().cboAddress->count(), 1);
    }

    void menusAndButtonsAsDesigned()
    {
        open(QString());
        QStringList menus;
        for (QAction* top : ui().menubar->actions()) {
            QStringList items;
            for (QAction* a : top->menu()->actions())
                items << a->text();
            menus << top->text() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
        }
        QCOMPARE(menus,
                 QStringList({QStringLiteral("&File: &Close"),
                              QStringLiteral("&PL Connections: PL &Home, FA&Q's, &Kestrine Web Page")}));
        QStringList buttons;
        // Buttons are counted from 1, as keyAt() and button() expect. The text built is
        // key=tooltip/accessible name, and the key is what click() uses to find a button.
        for (int i = 1; i <= toolbar()->buttonCount(); ++i) {
            QAction* a = toolbar()->button(i);
            QWidget* w = toolbar()->widgetForAction(a);
            QVERIFY(!a->icon().pixmap(24, 24).isNull());
            QCOMPARE(static_cast<QToolButton*>(w)->toolButtonStyle(), Qt::ToolButtonIconOnly);
            buttons << toolbar()->keyAt(i) + QLatin1Char('=') + a->toolTip() + QLatin1Char('/')
                           + w->accessibleName();
        }
        QCOMPARE(buttons, QStringList({"Back=Back/Back", "Forward=Forward/Forward", "Stop=Stop/Stop",
                                       "Refresh=Refresh/Refresh", "Home=Home/Home",
                                       "Search=Search the Internet/Search the Internet"}));
        QCOMPARE(ui().lblAddress->text(), QStringLiteral("&Address:"));
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(ui().cboAddress);
        QVERIFY(box);
        // The label's ampersand marks its shortcut letter and must not be part of the name that a
        // screen reader gets.
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Address:"));
        QCOMPARE(view()->accessibleName(), QStringLiteral("Web page"));
    }

    void layoutFollowsTheWindow()
    {
        open(QString());
        window->resize(700, 520);
        QVERIFY(waitInEventLoop([&] { return window->size() == QSize(700, 520); }));
        const QWidget* inner = ui().inner;
        const double innerWidth = pixelsToTwips(inner->width());
        const double innerHeight = pixelsToTwips(inner->height());
        const QWidget* bar = ui().picAddress;
        // Twips are 1/1440 of an inch. At 96 pixels to the inch a pixel is 15 twips, so the margin
        // of 100 is between 6 and 7 pixels. The expected sizes use the same conversions, so that
        // rounding does not make them differ.
        QCOMPARE(ui().cboAddress->width(), twipsToPixels(innerWidth - 100));
        QCOMPARE(view()->width(), twipsToPixels(innerWidth - 100));
        QCOMPARE(view()->height(), twipsToPixels(innerHeight - pixelsToTwips(bar->y() + bar->height()) - 100));
        QCOMPARE(ui().cboAddress->x(), twipsToPixels(50));
        // QRect::bottom() is the last row inside the label, so 1 is added to get its lower edge.
        // The box starts 15 twips below that.
        QCOMPARE(ui().cboAddress->y(),
                 twipsToPixels(pixelsToTwips(ui().lblAddress->geometry().bottom() + 1) + 15));
        QVERIFY(ui().cboAddress->geometry().bottom() < bar->height());
        QVERIFY(view()->y() >= bar->y() + bar->height());

        // Too low for the page area: its height stays, the widths still follow.
        const int height = view()->height();
        const int chrome = window->height() - inner->height();
        // Leaves the inner area two pixels higher than the address bar. At 15 twips to the pixel
        // that is 30 twips, less than the margin of 100, so the page height would come out as -70.
        window->resize(500, chrome + bar->height() + 2);
        QVERIFY(waitInEventLoop([&] { return window->width() == 500; }));
        QCOMPARE(view()->height(), height);
        QCOMPARE(view()->width(), twipsToPixels(pixelsToTwips(inner->width()) - 100));
    }

    void builtInPagesLoadWithoutNetwork_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("FAQ") << "kestrine:faq"
                             << "Kestrine FAQ" << QStringList {"Travik.mdb",
                                                               "~/.config/Pellucor/Kestrine.conf",
                                                               "Back Up",
                                                               "It is not strong encryption.",
                                                               "LoginNameKey",
                                                               "Login=",
                                                               "This unlocks nothing else."};
        QTest::newRow("product") << "kestrine:kestrine"
                                 << "Kestrine" << QStringList {"Generate passwords"};
        QTest::newRow("maker") << "kestrine:pellucor"
                               << "Pellucor" << QStringList {"Pellucor makes Kestrine"};
        QTest::newRow("search") << "kestrine:search"
                                << "Search Kestrine's pages" << QStringList {"Words to find:"};
    }
    void builtInPagesLoadWithoutNetwork()
    {
        QFETCH(QString, address);
        QFETCH(QString, title);
        QFETCH(QStringList, says);
        // view0() puts the load off until the event loop runs, so the spy is connected before
        // loadFinished can be sent.
        QSignalSpy loaded(view0(address), &QWebEngineView::loadFinished);
        QVERIFY(shows(title));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.first().first().toBool(), true);
        const QString text = pageText(view());
        for (const QString& words : says)
            QVERIFY2(text.contains(words), qPrintable(words));
    }

    void searchPageFindsAnswersInTheFaq()
    {
        open(QStringLiteral("kestrine:search"), pages());
        QVERIFY(shows(QStringLiteral("Search Kestrine's pages")));
        view()->page()->runJavaScript(QStringLiteral(
            "document.getElementById('q').value = 'master password'; document.forms[0].submit();"));
        // The space in the search words is encoded in the address, so only the part before it is
        // looked for.
        QVERIFY(waitInEventLoop([&] { return view()->url().toString().contains(QStringLiteral("q=master")); }));
        QVERIFY(waitInEventLoop([&] { return !view()->Busy(); }));
        const QString text = pageText(view());
        QVERIFY2(text.contains(QStringLiteral("I forgot my master password. What now?")), qPrintable(text));
        // An answer without the words must be absent, or a page that lists the whole FAQ would
        // pass as well.
        QVERIFY(!text.contains(QStringLiteral("Why can I not add a record?")));

        // What the user typed comes back as text, never as markup.
        typeAndEnter(QStringLiteral("kestrine:search?q=%3Cb%3Ebold%3C%2Fb%3E"));
        QVERIFY(waitInEventLoop([&] { return !view()->Busy(); }));
        // The codes %3C, %3E and %2F stand for the angle brackets and the slash. The plain text of
        // the page shows them only if they were escaped; taken as tags they would be missing from
        // it.
        QVERIFY(pageText(view()).contains(
            QStringLiteral("No answer in the FAQ holds all of the words \"<b>bold</b>\".")));
    }

    void unknownBuiltInPagesAreNotServed_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("no such page") << "kestrine:nothing";
        // The path of a page file is no address: pages are reached by their short names, such as
        // kestrine:faq.
        QTest::newRow("resource path") << "kestrine:pages/faq.html";
        QTest::newRow("parent folder") << "kestrine:../pages/faq.html";
    }
    void unknownBuiltInPagesAreNotServed()
    {
        QFETCH(QString, address);
        QSignalSpy loaded(view0(address), &QWebEngineView::loadFinished);
        QVERIFY(waitInEventLoop([&] { return loaded.count() == 1; }));
        QCOMPARE(loaded.first().first().toBool(), false);
        // A load that failed must end the busy state too, or the window would go on showing that
        // it works.
        QVERIFY(waitInEventLoop([&] { return !ui().timTimer->isActive(); }));
        QVERIFY(!pageText(view()).contains(QStringLiteral("frequently asked questions")));
    }

    void closeAsksForTheMainWindowOnlyFromTheMenu_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("Close") << true;
        QTest::newRow("close box") << false;
    }
    void closeAsksForTheMainWindowOnlyFromTheMenu()
    {
        QFETCH(bool, byMenu);
        open(QString());
        // The spy has its own count, which can still be read after the window is gone.
        QSignalSpy asked(window.data(), &frmBrowser::putMainWindowOnTop);
        if (byMenu)
            ui().mnuclose->trigger();
        else
            window->close();
        // The window deletes itself once closed, but not before the event loop has run, so its
        // pointer is watched until it turns null.
        QVERIFY(waitInEventLoop([&] { return !window; }));
        QCOMPARE(asked.count(), byMenu ? 1 : 0);
        form.reset();
    }

private:
    // A window on the address that loads once the caller has watched its view.
    WebBrowser* view0(const QString& address)
    {
        create(address, pages());
        // The queued call runs when the caller first waits in the event loop, by which time its
        // spy is connected. With the window as context, the call is dropped if the window is
        // deleted before that.
        QMetaObject::invokeMethod(
            window, [w = window] { w->Form_Load(); }, Qt::QueuedConnection);
        // The view exists before Form_Load has run, so it can be handed out now.
        return view();
    }
};

// Widgets need the full application object, so this is not the guiless main that the tests of
// settings and folders use.
QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
