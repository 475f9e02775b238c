#include "app/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "shell/AppState.h"
#include "shell/ProgramValues.h"
#include "app/SingleInstance.h"
#include "app/StartFolder.h"
#include "app/frmMainLogin.h"
#include "platform/Hourglass.h"
#include "platform/PrivateFile.h"
#include "platform/Prompts.h"
#include "platform/TextConvert.h"
#include "platform/db/Database.h"
#include "platform/db/SealedFile.h"
#include "platform/db/DbErrors.h"
#include "security/ProcessHardening.h"

namespace kestrine {

Startup::Startup(AppState& state, SubsystemValues& values, StartupSeams& seams, StartupOptions options)
    : state_(state), values_(values), seams_(seams), options_(std::move(options))
{ }

Startup::~Startup() = default;

std::unique_ptr<frmMainLogin> Startup::run()
{
    // 0. Before anything is read or deciphered: no core file, no debugger of the same user.
    keepSecretsOutOfDumps();

    // 1. Single copy.
    instance_ = std::make_unique<SingleInstance>(
        options_.lockPath.isEmpty() ? SingleInstance::defaultLockPath() : options_.lockPath);
    if (instance_->isAnotherRunning()) {
        state_.prompts.inform(QStringLiteral("Program is already running!\r\n"
                                             "Only 1 copy is permitted to run at a time."),
                              state_.productName);
        return nullptr;
    }

    // 2 to 4. Version text and program-wide values.
    ignoreErrors({
        [&] {
            state_.versionText = buildVersionText(KESTRINE_VERSION_MAJOR, KESTRINE_VERSION_MINOR,
                                                  KESTRINE_VERSION_PATCH);
        },
        [&] {
            const QString folder = options_.currentDirectory.isEmpty()
                                       ? QDir::toNativeSeparators(enterStartFolder())
                                       : options_.currentDirectory;
            const QDate today = options_.today.isValid() ? options_.today : QDate::currentDate();
            initProgramValues(state_, folder, today);
        },
    });

    // 5 to 8. Settings store, first start, every setting, the backup reminder.
    ignoreErrors({
        [&] {
            state_.settings.setCompany(QStringLiteral("Pellucor"));
            state_.settings.setAppName(QStringLiteral("Kestrine"));
        },
        [&] {
            Hourglass busy;  // the settings logic has no pointer of its own to change
            writeFirstStartValues(state_.settings, state_.today);
        },
        [&] {
            readSettings(state_.settings, state_);
            values_.backupSchedule = readBackupSchedule(state_.settings, state_.today);
            values_.cipherKeys = readCipherKeys(state_.settings);
            values_.masterPassword = readMasterPasswordState(state_.settings);
        },
        [&] { seams_.backupReminder(state_, values_.backupSchedule); },
    });

    // 9. The main window, loaded hidden.
    auto window = std::make_unique<frmMainLogin>(state_, values_);
    ignoreError([&] { window->Form_Load(); });

    // 10. Master password: the program ends unless it is given.
    // A login step that fails keeps the program closed.
    // An encrypted default database opens only with its password, stored hash or not.
    bool loggedIn = !values_.masterPassword.isSet() && !sealed::isSealedFile(state_.DefaultDatabasePath);
    ignoreError([&] {
        if (!loggedIn)
            loggedIn = seams_.login(
                state_, MasterPasswordStore(state_.settings, values_.masterPassword, values_.cipherKeys),
                *window);
    });
    if (!loggedIn) {
        window->unloadQuietly();
        return nullptr;
    }

    ignoreErrors({
        // Temporary files that an earlier run, killed while it wrote a copy, left beside the
        // database: only ours, and only those older than this run.
        [&] { removeStaleWorkFiles(state_.DefaultDatabasePath); },
        // 11. Maintenance asked for at the last exit.
        [&] {
            if (textToBoolean(state_.MaintenanceRequested).value_or(false))
                seams_.maintenance(state_, *window);
        },
        // 12. The default database, unless maintenance loaded another one.
        [&] {
            if (!state_.OtherDatabaseLoaded)
                openDefaultDatabase(*window);
        },
        // 13. Splash.
        [&] { seams_.splash(state_, *window); },
        // 14. Show the main window.
        [&] { window->show(); },
    });
    return window;
}

void Startup::openDefaultDatabase(frmMainLogin& window)
{
    const QString path = state_.DefaultDatabasePath;
    // No installer ships an empty database, so the unconfigured default is created on first
    // use; a configured default that is missing is never created.
    const bool configured = !state_.settings.GetSetting(kSettings, QStringLiteral("DefaultDataFile")).isEmpty();
    if (!configured && !QFileInfo::exists(path))
        Database::createEmpty(path);
    try {
        window.openAndBind(path);
    } catch (const AppError& error) {
        // A missing or unreadable default stays silent; a damaged one holds records that Repair
        // can bring back, so the user hears of it.
        if (error.number == dberr::Corrupt)
            state_.errors.reportAlways(error);
        throw;
    }
}

void shutdown()
{
    // Every loaded window, hidden ones too (the user list hides when closed); menus and tool
    // tips are Qt's own. A window deleted on close may take others with it, hence the guards.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)
            windows.append(w);
    try {
        for (auto it = windows.crbegin(); it != windows.crend(); ++it)
            if (*it)
                (*it)->close();
    } catch (...) { }
    QApplication::processEvents();
}

}  // namespace kestrine
