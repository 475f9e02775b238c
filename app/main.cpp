#include <QApplication>
#include <memory>

#include "app/AppState.h"
#include "app/RecordedPrompts.h"
#include "app/Startup.h"
#include "app/StartupSeams.h"
#include "app/frmMainLogin.h"

using namespace kestrine;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrine"));
    QApplication::setOrganizationName(QStringLiteral("Pellucor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kestrine.svg")));

    std::unique_ptr<Prompts> prompts;
    const QString promptLog = qEnvironmentVariable("KESTRINE_PROMPT_LOG");
    if (promptLog.isEmpty())
        prompts = std::make_unique<QtPrompts>();
    else
        prompts = std::make_unique<RecordedPrompts>(promptLog);

    AppState state(*prompts);
    ProgramSeams seams;
    Startup startup(state, seams);
    std::unique_ptr<frmMainLogin> window = startup.run();
    if (!window)
        return 0;
    return app.exec();
}
