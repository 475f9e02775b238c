#pragma once
// What the main window hands its subsystems: its widgets, the program-wide values and the other
// subsystems, so a handler in one folder can call a command that lives in another.
#include "app/forms/frmMainLoginUi.h"

class QMainWindow;
class QWidget;

namespace kestrine {

struct AppState;
class KeyedToolbar;
class StatusPanels;
class RecordEditing;
class RecordNavigation;
class CipherBoxes;
class ToolbarCommands;
class SearchPanel;
class PasswordGenerator;
class UserList;
class Clipboard;

class MainWindowShell {
public:
    virtual ~MainWindowShell() = default;
    virtual void mnuexit_Click() = 0;
    virtual void mnuContents_Click() = 0;
    // The right-click explanation of a control (a popup of its own, when it lands).
    virtual void showContextHelp(QWidget* control) = 0;
};

struct MainWindowParts {
    QMainWindow* window = nullptr;
    Ui::frmMainLogin* ui = nullptr;
    KeyedToolbar* toolbar = nullptr;
    StatusPanels* status = nullptr;
    Clipboard* clipboard = nullptr;
    AppState* state = nullptr;
    MainWindowShell* shell = nullptr;

    RecordEditing* editing = nullptr;
    RecordNavigation* navigation = nullptr;
    CipherBoxes* cipherBoxes = nullptr;
    ToolbarCommands* toolbarCommands = nullptr;
    SearchPanel* search = nullptr;
    PasswordGenerator* generator = nullptr;
    UserList* users = nullptr;
};

// Panel 1 while browsing.
inline const QString kBrowseText;

}  // namespace kestrine
