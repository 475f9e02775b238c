// One start of the program for the start-up benchmarks: the program's own start-up sequence and
// libraries (the four-second splash left out), in a folder and settings of the caller's choosing.
// It prints one line when the main window is shown, and with --open-browser one more when the
// browser window, opened from the Help menu's "FAQ Web Page", shows its page:
//   shown rss_kb=<n> engine=<0|1>
//   opened ms=<n> rss_kb=<n> helpers_pss_kb=<n> engine=<0|1>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "shell/AppState.h"
#include "app/Startup.h"
#include "app/StartupSeams.h"
#include "app/frmMainLogin.h"
#include "platform/QtPrompts.h"

using namespace kestrine;

namespace {

class ProbeSeams : public ProgramSeams {
public:
    void splash(AppState&, frmMainLogin&) override { }
};

qint64 statusKb(const QString& file, const QByteArray& field)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The proportional share of memory of every process this one started, and theirs.
qint64 helpersPssKb(const QString& pid)
{
    qint64 total = 0;
    for (const QString& task :
         QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(pid, task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : children.readAll().split(' ')) {
            if (child.trimmed().isEmpty())
                continue;
            const QString c = QString::fromLatin1(child.trimmed());
            total += statusKb(QStringLiteral("/proc/%1/smaps_rollup").arg(c), "Pss:") + helpersPssKb(c);
        }
    }
    return total;
}

int engineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore") ? 1 : 0;
}

qint64 rssKb()
{
    return statusKb(QStringLiteral("/proc/self/status"), "VmRSS:");
}

QWidget* browserWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("kestrine::frmBrowser") && w->isVisible())
            return w;
    return nullptr;
}

}  // namespace

int main(int argc, char* argv[])
{
    const bool openBrowser = argc > 1 && QByteArray(argv[1]) == "--open-browser";
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrine"));
    QApplication::setOrganizationName(QStringLiteral("Pellucor"));
    QCoreApplication::addLibraryPath(QStringLiteral(KESTRINE_PLUGIN_DIR));

    QtPrompts prompts;
    AppState state(prompts);
    ProbeSeams seams;
    StartupOptions options;
    options.lockPath = QDir::current().filePath(QStringLiteral("kestrine.lock"));
    SubsystemValues values;
    Startup startup(state, values, seams, options);
    std::unique_ptr<frmMainLogin> window = startup.run();
    if (!window)
        return 1;

    QElapsedTimer opening;
    QTimer poll;
    QTimer::singleShot(0, &app, [&] {
        std::printf("shown rss_kb=%lld engine=%d\n", rssKb(), engineMapped());
        std::fflush(stdout);
        if (!openBrowser) {
            app.quit();
            return;
        }
        opening.start();
        window->findChild<QAction*>(QStringLiteral("mnuFaqSite"))->trigger();
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            QWidget* browser = browserWindow();
            if (!browser || browser->windowTitle() != QLatin1String("Kestrine FAQ"))
                return;
            poll.stop();
            std::printf("opened ms=%lld rss_kb=%lld helpers_pss_kb=%lld engine=%d\n", opening.elapsed(),
                        rssKb(), helpersPssKb(QString::number(QCoreApplication::applicationPid())),
                        engineMapped());
            std::fflush(stdout);
            app.quit();
        });
        poll.start(2);
    });
    QTimer::singleShot(60000, &app, [&] { app.exit(2); });
    return app.exec();
}
