#pragma once
// The controls of the login, password and backup schedule windows for tests, found by their
// object names as a screen reader or a test robot finds them: the windows keep their generated
// classes to themselves.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class DialogControls {
public:
    explicit DialogControls(const QWidget& window) : window_(window) { }

protected:
    // Every control must be there: a missing one is a broken form, not a skipped check.
    template <typename T>
    T* find(const char* name) const
    {
        T* found = window_.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("the window %s has no %s named %s", qPrintable(window_.objectName()),
                   T::staticMetaObject.className(), name);
        return found;
    }

private:
    const QWidget& window_;
};

// frmLogin
class LoginForm : private DialogControls {
public:
    explicit LoginForm(const QWidget& window) : DialogControls(window) { }

    QLabel* Label1 = find<QLabel>("Label1");
    QLabel* lblLabels = find<QLabel>("lblLabels");
    QLineEdit* txtPassword = find<QLineEdit>("txtPassword");
    QPushButton* cmdOK = find<QPushButton>("cmdOK");
    QPushButton* cmdCancel = find<QPushButton>("cmdCancel");
};

// frmNewPassword
class NewPasswordForm : private DialogControls {
public:
    explicit NewPasswordForm(const QWidget& window) : DialogControls(window) { }

    QLabel* Label3 = find<QLabel>("Label3");
    QLineEdit* txtOldPassword = find<QLineEdit>("txtOldPassword");
    QLabel* Label1 = find<QLabel>("Label1");
    QLineEdit* txtNewPassword = find<QLineEdit>("txtNewPassword");
    QLabel* Label2 = find<QLabel>("Label2");
    QLineEdit* txtConfirmedPassword = find<QLineEdit>("txtConfirmedPassword");
    QCheckBox* chkNoPassWord = find<QCheckBox>("chkNoPassWord");
    QLabel* lblNoPass = find<QLabel>("lblNoPass");
    QPushButton* cmdSaveSecond = find<QPushButton>("cmdSaveSecond");
    QPushButton* cmdCancel = find<QPushButton>("cmdCancel");
};

// frmDays (its six day buttons and the red frame come from the window itself: optdays(),
// Shape1())
class DaysForm : private DialogControls {
public:
    explicit DaysForm(const QWidget& window) : DialogControls(window) { }

    QLabel* Label1 = find<QLabel>("Label1");
    QGroupBox* Frame1 = find<QGroupBox>("Frame1");
    QLabel* Label2 = find<QLabel>("Label2");
    QWidget* reminderCell = find<QWidget>("reminderCell");
    QLineEdit* txtReminderDays = find<QLineEdit>("txtReminderDays");
    QPushButton* cmdSave = find<QPushButton>("cmdSave");
    QPushButton* cmdCancel = find<QPushButton>("cmdCancel");
};
