#pragma once
// The list of up to eight user names: its window, and the user-name combo of the main window.
#include <QObject>
#include <QStringList>
#include <memory>

#include "records/UserListWindow.h"

class QAction;
class QComboBox;
class QLineEdit;
class QWidget;

namespace kestrine {

struct AppState;
class KeyedToolbar;
class MainWindowStacking;
class frmAddUser;

class UserList : public QObject, public UserListWindow {
    Q_OBJECT
public:
    struct Widgets {
        QComboBox* cmbUsers;
        QLineEdit* txtLogEnter;  // takes the name when the combo is left
        QAction* mnuAddUser;
        QAction* mnuSave;
        KeyedToolbar* toolbar;  // its delete button
    };
    // The main window leaves the top-most band, by `stacking`, while the list window is shown.
    UserList(AppState& state, MainWindowStacking& stacking, const Widgets& widgets);
    ~UserList() override;

    void mnuAddUser_Click() override;
    // Takes the main window out of the top-most band and shows the list window, not waiting.
    void showWindow() override;
    // The combo's list: every non-empty slot, in slot order.
    void fillCombo();
    void cmbUsers_Change();
    void cmbUsers_LostFocus();

    // The window, created on first use.
    frmAddUser& window();
    bool windowCreated() const { return window_ != nullptr; }
    // Puts the main window back on top (the list window's buttons do it when they hide it).
    void restoreMainOnTop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppState& state_;
    MainWindowStacking& stacking_;
    const Widgets w_;
    std::unique_ptr<frmAddUser> window_;
    bool changedByUser_ = false;  // since the combo last got the focus
};

}  // namespace kestrine
