/*
 * Forwards the four start-up steps to the code that shows their windows, taking what each needs
 * from the shared state. Startup calls them through the base class, and only the login's answer
 * decides whether the program goes on.
 */
#pragma once
// The program's own answers to the start-up steps that belong to other windows.
#include "about/Splash.h"
#include "app/Startup.h"
#include "app/frmMainLogin.h"
#include "maintenance/BackupReminders.h"
#include "maintenance/DatabaseMaintenance.h"
#include "platform/db/SealedFile.h"
#include "security/LoginStep.h"
#include "shell/AppState.h"

namespace kestrine {

class ProgramSeams : public StartupSeams {
public:
    void backupReminder(AppState& state, BackupScheduleState& schedule) override
    {
        startupBackupReminder(state.prompts, state, schedule);
    }
    bool login(AppState& state, const MasterPasswordStore& store, frmMainLogin&) override
    {
        const QString& database = state.DefaultDatabasePath;
        // The path goes along only for a sealed database; for a plain one the string is empty.
        return askForMasterPassword(state.prompts, state.settings, state, store,
                                    sealed::isSealedFile(database) ? database : QString());
    }
    void splash(AppState& state, frmMainLogin&) override { showSplash(state.prompts, state.errors, state); }
    void maintenance(AppState&, frmMainLogin& window) override { window.maintenance().showWindow(); }
};

}  // namespace kestrine
