#pragma once
// The list of up to eight user names: its window, and the user-name combo of the main window.
#include <QObject>
#include <QStringList>
#include <memory>

namespace kestrine {

struct MainWindowParts;
class frmAddUser;

class UserList : public QObject {
    Q_OBJECT
public:
    explicit UserList(MainWindowParts& parts);
    ~UserList() override;

    void mnuAddUser_Click();
    // Takes the main window out of the top-most band and shows the list window, not waiting.
    void showWindow();
    // The combo's list: every non-empty slot, in slot order.
    void fillCombo();
    void cmbUsers_Change();
    void cmbUsers_LostFocus();

    // The window, created on first use.
    frmAddUser& window();
    bool windowCreated() const { return window_ != nullptr; }
    // Puts the main window back on top (the list window's buttons do it when they hide it).
    void restoreMainOnTop();
    MainWindowParts& parts() { return p_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindowParts& p_;
    std::unique_ptr<frmAddUser> window_;
    bool changedByUser_ = false;   // since the combo last got the focus
};

}  // namespace kestrine
