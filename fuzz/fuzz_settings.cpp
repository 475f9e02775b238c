// Reading a settings file: any bytes in the per-user settings file are read at start-up without
// a crash, each value taken or skipped.
#include "shell/AppState.h"
#include "shell/ProgramValues.h"
#include "support/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir home;
    // Runs once, before any settings are read, so that the runs use the temporary folder and not
    // the user's own settings.
    static const bool pointed = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
        return QDir().mkpath(home.path() + QStringLiteral("/Pellucor"));
    }();
    if (!pointed)
        std::abort();

    {
        // The names match the company and application set below. Leaving the block closes the
        // file, so its bytes are written out before readSettings runs.
        QFile file(home.path() + QStringLiteral("/Pellucor/Kestrine.conf"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ScriptedPrompts prompts;
    AppState state(prompts);
    state.settings.setCompany(QStringLiteral("Pellucor"));
    state.settings.setAppName(QStringLiteral("Kestrine"));
    // A fixed date keeps a run repeatable for the same input.
    initProgramValues(state, home.path(), QDate(2026, 12, 31));
    readSettings(state.settings, state);
    if (state.DefaultDatabasePath.isEmpty())
        std::abort();
    return 0;
}
