#pragma once
// The password window: sets a first master password, or changes or removes the one set. Opened
// afresh by each Security menu command and closed (not hidden) by Save and Cancel; it tells its
// owner the outcome by signal.
#include <QDialog>
#include <memory>

#include "security/masterpassword/MasterPasswordStore.h"

namespace Ui {
class frmNewPassword;
}

namespace kestrine {

class Prompts;
class ErrorReporter;
struct SharedValues;

class frmNewPassword : public QDialog {
    Q_OBJECT
public:
    // `store` is the master password the window checks, sets, changes or removes.
    frmNewPassword(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                   MasterPasswordStore store, QWidget* parent = nullptr);
    ~frmNewPassword() override;

    void Form_Load();
    // How the window opens: with the New box open for a first password, or with the Old box
    // open and focused, as the old password has to come first.
    void openForNewPassword();
    void openForChange();
    void chkNoPassWord_Click();
    void txtOldPassword_LostFocus();
    void txtNewPassword_LostFocus();
    void cmdSaveSecond_Click();
    void cmdCancel_MouseDown();
    void cmdCancel_Click();

    // Set while the mouse button is pressed on Cancel, so that leaving the Old box towards
    // Cancel does not check the old password.
    bool CancelPressed = false;

signals:
    void passwordSaved();
    void passwordRemoved();
    void cancelled();
    // A right click on a control that explains itself.
    void contextHelpRequested(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;  // Escape and the close box: as "Cancel"
    void done(int result) override;

private:
    // A leave-box step runs once the event that moved the focus is done, so that a press on
    // Cancel has been seen first.
    void afterLeaving(void (frmNewPassword::*step)());
    void saveFailed(const QString& what);

    Prompts& prompts_;
    ErrorReporter& errors_;
    const SharedValues& values_;
    MasterPasswordStore store_;
    std::unique_ptr<Ui::frmNewPassword> ui_;
};

}  // namespace kestrine
