#pragma once
// The start-up sequence: from keeping secrets out of dumps and the single-copy check to the shown
// main window, each step that fails skipped silently. The steps that open other windows (backup
// reminder, login, maintenance, splash) are seams: ProgramSeams shows the program's own windows;
// by default a seam shows nothing and the login lets the program go on.
#include <QDate>
#include <QString>
#include <memory>

#include "maintenance/BackupSchedule.h"
#include "records/cipher/FieldCipher.h"
#include "security/masterpassword/MasterPasswordStore.h"

namespace kestrine {

struct AppState;
class frmMainLogin;
class SingleInstance;

// The values read at start-up that one subsystem each owns and changes: held for the run by
// whoever runs the start-up (the program, or a test) and handed by it to their owners.
struct SubsystemValues {
    CipherKeys cipherKeys;  // the record cipher's constants
    BackupScheduleState backupSchedule;  // the backup schedule's
    MasterPasswordState masterPassword;  // security's: only its master-password store changes it
};

class StartupSeams {
public:
    virtual ~StartupSeams() = default;
    virtual void backupReminder(AppState&, BackupScheduleState&) { }
    // False ends the program.
    virtual bool login(AppState&, const MasterPasswordStore&, frmMainLogin&) { return true; }
    virtual void maintenance(AppState&, frmMainLogin&) { }
    virtual void splash(AppState&, frmMainLogin&) { }
};

struct StartupOptions {
    QString currentDirectory;  // empty: the process's current folder
    QDate today;  // invalid: the system date
    QString lockPath;  // empty: the per-user default
};

class Startup {
public:
    Startup(AppState& state, SubsystemValues& values, StartupSeams& seams, StartupOptions options = {});
    ~Startup();

    // Runs every step; returns the shown main window, or nothing when the program must end.
    std::unique_ptr<frmMainLogin> run();

private:
    void openDefaultDatabase(frmMainLogin& window);

    AppState& state_;
    SubsystemValues& values_;
    StartupSeams& seams_;
    StartupOptions options_;
    std::unique_ptr<SingleInstance> instance_;
};

// Unloads every window of the program, last to first, and lets pending events run.
void shutdown();

}  // namespace kestrine
