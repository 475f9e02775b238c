#pragma once
// The main window: owns its widgets and the subsystems that handle them, and runs its own load,
// close and keyboard handling.
#include <QMainWindow>
#include <memory>

#include "platform/MainWindowShell.h"
#include "platform/MainWindowStacking.h"
#include "health/RecordLocator.h"

class QAction;
class QKeyEvent;

namespace Ui {
class frmMainLogin;
}

namespace kestrine {

struct AppState;
struct SubsystemValues;
class Clipboard;
class CurrentRecord;
class KeyedToolbar;
class PasswordGenerator;
class StatusPanels;
class DatabaseMaintenance;
class SessionLock;
class ToolbarCommands;

class frmMainLogin : public QMainWindow, public MainWindowShell, public RecordLocator {
    Q_OBJECT
public:
    // `values` are the subsystems' own values read at start-up, handed on to their owners.
    frmMainLogin(AppState& state, SubsystemValues& values, QWidget* parent = nullptr);
    ~frmMainLogin() override;

    void Form_Load();
    void Form_QueryUnload();
    void Form_Unload();
    bool Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);  // true when handled
    void mnuKeepMeOnTop_Click();
    void mnuexit_Click() override;
    void mnuContents_Click() override;
    void mnuIndex_Click();
    void showContextHelp(QWidget* control) override;
    // The health report's Go to Record: the record with that rowid, through the data control's
    // recordset, as a move of the navigator would show it.
    Outcome showRecord(qint64 rowId) override;

    // Opens a database file and binds the data control to it; throws when it cannot.
    void openAndBind(const QString& path);
    // Closes without asking or saving, for a start-up that ends before the window is shown.
    void unloadQuietly();

    // The record shown, its values, position and mode.
    CurrentRecord& currentRecord();

    // The generator, so that a test can fix its random sequence.
    PasswordGenerator& generator();
    // The toolbar's commands, owner of the view size.
    const ToolbarCommands& toolbarCommands() const;

    // The database procedures: the Database menu's, the exit prompt's and start-up's.
    DatabaseMaintenance& maintenance();
    // The lock, and its idle timer.
    SessionLock& sessionLock();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectSubsystems();
    bool isMenuShortcut(const QKeyEvent* key) const;
    static bool inEnabledMenus(const QAction* action);
    bool takesShortcut(const QAction* action) const;
    void applyCheckMarks();
    void saveSettingsAtExit();
    void backupDatabase();

    AppState& state_;
    SubsystemValues& values_;
    std::unique_ptr<Ui::frmMainLogin> ui_;
    KeyedToolbar* toolbar_ = nullptr;
    StatusPanels* status_ = nullptr;
    Clipboard* clipboard_ = nullptr;
    MainWindowStacking stacking_ {this};  // built before the subsystems, which it outlives
    struct Subsystems;
    std::unique_ptr<Subsystems> subsystems_;
    bool quiet_ = false;
};

}  // namespace kestrine
