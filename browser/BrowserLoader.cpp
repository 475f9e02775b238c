#include "browser/BrowserLoader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QSurfaceFormat>
#include <unistd.h>

#include "browser/BrowserInterface.h"
#include "platform/Errors.h"
#include "platform/embed/ControlLoader.h"

// Qt's own setter of the context that all its OpenGL contexts share; exported, not public (Qt
// offers no public way to set it once the application exists).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace kestrine {

namespace {

BrowserFactory* loadedFactory = nullptr;

// The page engine draws through a context shared with Qt's; loaded without one, Qt 6.4's engine
// crashes on X11. The application would make that context at start-up if asked to
// (Qt::AA_ShareOpenGLContexts), but that loads the OpenGL driver into every run, which makes a
// start on X11 with Mesa some 70% slower; made here, it costs only the runs that open the browser.
// Without OpenGL (a headless screen) the context is not valid and the engine draws without it.
void provideSharedContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

}  // namespace

void turnSandboxOffWhenRoot()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

BrowserFactory& browserFactory()
{
    if (loadedFactory)
        return *loadedFactory;
    turnSandboxOffWhenRoot();
    provideSharedContext();
    QStringList problems;
    for (const QString& folder : controlPluginFolders()) {
        const QString path = folder + QLatin1Char('/') + QStringLiteral(KESTRINE_BROWSER_PLUGIN_FILE);
        if (!QFileInfo::exists(path))
            continue;
        if (const QString cut = cutShortLibrary(path); !cut.isEmpty()) {
            problems.append(cut);
            continue;
        }
        QPluginLoader loader(path);
        if (auto* factory = qobject_cast<BrowserFactory*>(loader.instance())) {
            loadedFactory = factory;
            return *factory;
        }
        problems.append(loader.errorString());
    }
    if (problems.isEmpty())
        problems.append(QStringLiteral("%1 is in none of %2")
                            .arg(QStringLiteral(KESTRINE_BROWSER_PLUGIN_FILE),
                                 controlPluginFolders().join(QStringLiteral(", "))));
    throw AppError(ErrCannotCreateObject, QStringLiteral("Kestrine"),
                   QStringLiteral("The browser window cannot be loaded: ")
                       + problems.join(QStringLiteral("; ")));
}

}  // namespace kestrine
