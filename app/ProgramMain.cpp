/*
 * Builds the application object and everything start-up needs as locals of one function, runs
 * start-up, and enters the event loop only when a window came back.
 */
#include "app/ProgramMain.h"

#include <QApplication>
#include <memory>

#include "shell/AppState.h"
#include "app/Startup.h"
#include "app/StartupSeams.h"
#include "app/frmMainLogin.h"
#include "app/icons/ImageList.h"

namespace kestrine {

void nameApplication()
{
    QApplication::setApplicationName(QStringLiteral("Kestrine"));
    QApplication::setOrganizationName(QStringLiteral("Pellucor"));
    // Ties the windows to the installed menu entry and its icon (the Wayland app id).
    QApplication::setDesktopFileName(QStringLiteral("org.example.Kestrine"));
    QApplication::setWindowIcon(windowIcon());
}

int programMain(int argc, char* argv[], Prompts& prompts)
{
    QApplication app(argc, argv);
    nameApplication();

    // Locals are destroyed last to first, so the window goes before the start-up, state and
    // application object it relies on.
    AppState state(prompts);
    SubsystemValues values;
    ProgramSeams seams;
    Startup startup(state, values, seams);
    std::unique_ptr<frmMainLogin> window = startup.run();
    if (!window)
        return 0;
    return app.exec();
}

}  // namespace kestrine
