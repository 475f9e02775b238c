// Opens each of Kestrine's windows over a small fixture database and saves what the screen
// shows to <folder>/<window>.png, for the user's guide. Run under Xvfb by scripts/screenshots.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/icons/ImageList.h"
#include "maintenance/DatabaseMaintenance.h"
#include "platform/widgets/KeyedToolbar.h"
#include "support/BreachListFile.h"
#include "support/MainWindowHarness.h"
#include "support/WebEngineTestSetup.h"

namespace {

QString g_folder;
int g_failures = 0;

void settle()
{
    QTest::qWait(600);
}

// What the screen shows inside the given area, as a user sees it.
void save(const QRect& area, const QString& name)
{
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                                      area.height());
    const QString path = g_folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (shot.isNull() || !shot.save(path)) {
        qWarning("could not save %s", qPrintable(path));
        ++g_failures;
        return;
    }
    qInfo("%s", qPrintable(path));
}

QRect areaOf(const QWidget* w)
{
    return w->frameGeometry();
}

QAction* action(QWidget* window, const char* name)
{
    auto* a = window->findChild<QAction*>(QLatin1String(name));
    if (!a)
        qFatal("no action %s", name);
    return a;
}

// Runs a step that opens a window of its own (modal or not), shoots that window and closes it.
void shootWindowOf(const std::function<void()>& open, const QString& name,
                   const std::function<void(QWidget*)>& prepare = {})
{
    const QWidgetList before = QApplication::topLevelWidgets();
    bool done = false;
    const auto shoot = [&](QWidget* w) {
        done = true;
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("%s was never shown", qPrintable(name));
        if (prepare)
            prepare(w);
        settle();
        save(areaOf(w), name);
        w->close();
    };
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!done && modal && modal->isVisible()) {
            poll.stop();
            shoot(modal);
        }
    });
    poll.start();
    open();
    poll.stop();
    if (done)
        return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible() && w->isWindow() && !qobject_cast<QMenu*>(w)) {
            shoot(w);
            return;
        }
    qWarning("%s opened no window", qPrintable(name));
    ++g_failures;
}

void shootWindowOf(QAction* command, const QString& name, const std::function<void(QWidget*)>& prepare = {})
{
    shootWindowOf([command] { command->trigger(); }, name, prepare);
}

QList<FixtureRecord> records()
{
    using fixture::clear;
    return {
        clear(QStringLiteral("Ann Baker"), QStringLiteral("Example Mail"), QStringLiteral("ann.baker"),
              QStringLiteral("k7Qm2xPa"), QStringLiteral("https://mail.example.com"),
              QStringLiteral("E-mail"), QStringLiteral("Recovery address is the work one.")),
        clear(QStringLiteral("Ann Baker"), QStringLiteral("Garden Forum"), QStringLiteral("annb"),
              QStringLiteral("r4Tn8wLe"), QStringLiteral("https://forum.example.org"), QStringLiteral("Forum")),
        clear(QStringLiteral("Tom Reed"), QStringLiteral("Online Bank"), QStringLiteral("tomreed77"),
              QStringLiteral("9Fh3vZq1"), QStringLiteral("https://bank.example.net"),
              QStringLiteral("Banking"), QStringLiteral("Card reader needed for transfers.")),
        clear(QStringLiteral("Tom Reed"), QStringLiteral("Photo Club"), QStringLiteral("treed"),
              QStringLiteral("p2Ws6yMc"), QStringLiteral("https://photos.example.com"), QStringLiteral("Hobby")),
    };
}

void start(MainWindowHarness& h)
{
    h.start();
    if (!h.window)
        qFatal("the main window did not start");
    // No window manager runs under Xvfb to activate it; being on the screen is enough.
    QApplication::setActiveWindow(h.window.get());
    if (!QTest::qWaitForWindowExposed(h.window.get()))
        qWarning("the main window was never shown");
}

void prepare(MainWindowHarness& h)
{
    h.writeDatabase(records());
    h.settings.store(QStringLiteral("Users"), QStringLiteral("UserOne"), QStringLiteral("Ann Baker"));
    h.settings.store(QStringLiteral("Users"), QStringLiteral("UserTwo"), QStringLiteral("Tom Reed"));
    h.settings.store(QStringLiteral("Settings"), QStringLiteral("DaysToBackUp"), QStringLiteral("7"));
    h.settings.store(QStringLiteral("Settings"), QStringLiteral("ReminderDays"), QStringLiteral("2"));
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrine"));
    QApplication::setOrganizationName(QStringLiteral("Pellucor"));
    QApplication::setWindowIcon(kestrine::windowIcon());
    QCoreApplication::addLibraryPath(QStringLiteral(KESTRINE_PLUGIN_DIR));
    prepareWebEngineForTests();  // no network: the browser shows its built-in pages
    if (argc != 2) {
        qWarning("usage: kestrine-screenshots <folder>");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);

    MainWindowHarness h;
    prepare(h);
    start(h);
    QWidget* window = h.window.get();
    action(window, "mnuAllLetters")->trigger();
    settle();
    save(areaOf(window), QStringLiteral("main-window"));

    // The compact view, from its toolbar button, and back.
    auto* toolbar = window->findChild<kestrine::KeyedToolbar*>();
    toolbar->button(QStringLiteral("Min"))->trigger();
    settle();
    save(areaOf(window), QStringLiteral("main-window-compact"));
    toolbar->button(QStringLiteral("Max"))->trigger();
    settle();

    // The password generator's menu, dropped down from the menu bar.
    auto* generator = window->findChild<QMenu*>(QStringLiteral("mnuAutoPass"));
    if (!generator)
        qFatal("no menu mnuAutoPass");
    window->findChild<QMenuBar*>()->setActiveAction(generator->menuAction());
    if (!QTest::qWaitForWindowExposed(generator))
        qWarning("the generator menu did not open");
    settle();
    save(areaOf(window).united(generator->frameGeometry()), QStringLiteral("generator-menu"));
    generator->close();
    window->findChild<QMenuBar*>()->setActiveAction(nullptr);
    settle();

    shootWindowOf(action(window, "mnuAddUser"), QStringLiteral("user-list"));
    shootWindowOf(action(window, "mnuAddNewPassword"), QStringLiteral("password-window"));
    shootWindowOf(action(window, "mnuChangeBackUpSet"), QStringLiteral("backup-schedule"));
    // The maintenance window, as the start-up shows it when maintenance was asked for; its
    // Cancel loads the default database again.
    shootWindowOf([&] { h.window->maintenance().showWindow(); }, QStringLiteral("maintenance"));
    shootWindowOf(action(window, "mnuAbout"), QStringLiteral("about"), [](QWidget*) { QTest::qWait(7000); });

    // The import preview, over a small export in a browser's layout; closing it imports nothing.
    const QString csv = h.folder.path() + QStringLiteral("/passwords.csv");
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(csv));
    file.write("name,url,username,password,note\n"
               "Example Shop,https://shop.example.com,ann.baker,Xq7m2Lp9,\n"
               "Recipe Box,https://recipes.example.org,annb,t5Rk8wQz,\"Family recipes, shared\"\n"
               "Train Tickets,https://rail.example.net,tom.reed,9Hv3cXa1,\n");
    file.close();
    h.prompts.answerNextFile(csv);
    shootWindowOf(action(window, "mnuImportRecords"), QStringLiteral("import-preview"));

    // The password health report, with a small breach list that holds one of the passwords.
    const QString breaches = h.folder.path() + QStringLiteral("/pwned-passwords.txt");
    breachfile::write(breaches, {{breachfile::hashOf(QStringLiteral("r4Tn8wLe")), 37},
                                 {breachfile::hashOf(QStringLiteral("password")), 9545824}});
    h.settings.store(QStringLiteral("Settings"), QStringLiteral("BreachListFile"), breaches);
    shootWindowOf(action(window, "mnuHealthReport"), QStringLiteral("health-report"));

    shootWindowOf(action(window, "mnuContents"), QStringLiteral("help"));

    // The browser window on its built-in FAQ page.
    shootWindowOf(action(window, "mnuFaqSite"), QStringLiteral("browser"),
                  [](QWidget*) { waitInEventLoop([] { return false; }, 5000); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the page before its profile

    h.window->unloadQuietly();
    return g_failures == 0 ? 0 : 1;
}
