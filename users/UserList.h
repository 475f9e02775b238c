#pragma once
// The list of up to eight user names: its window, and the list of the main window's user-name
// combo. Leaving the combo after changing the name makes the name the record's login name too.
#include <QObject>
#include <QStringList>
#include <memory>

#include "records/UserListWindow.h"

class QAction;
class QComboBox;
class QWidget;

namespace kestrine {

class CRegSettings;
struct SharedValues;
class CurrentRecord;
class KeyedToolbar;
class MainWindowStacking;
class frmAddUser;

class UserList : public QObject, public UserListWindow {
    Q_OBJECT
public:
    struct Widgets {
        QComboBox* cmbUsers;  // its list, and whether the user leaves it
        QAction* mnuAddUser;
        QAction* mnuSave;
        KeyedToolbar* toolbar;  // its delete button
    };
    // The main window leaves the top-most band, by `stacking`, while the list window is shown.
    UserList(CRegSettings& settings, SharedValues& values, MainWindowStacking& stacking,
             CurrentRecord& record, const Widgets& widgets);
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
    CRegSettings& settings_;
    SharedValues& values_;
    MainWindowStacking& stacking_;
    CurrentRecord& record_;
    const Widgets w_;
    std::unique_ptr<frmAddUser> window_;
    bool changedByUser_ = false;  // since the combo last got the focus
};

}  // namespace kestrine
