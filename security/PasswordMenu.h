#pragma once
// The main window's two Security menu items. Each opens a fresh password window, modally, with
// the main window out of the top-most band; the window's outcome sets the items and puts the
// main window back on top.
#include <QObject>
#include <memory>

#include "security/masterpassword/MasterPasswordStore.h"

class QAction;
class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
struct SharedValues;
class MainWindowStacking;
class frmNewPassword;

class PasswordMenu : public QObject {
    Q_OBJECT
public:
    // `mainWindow` leaves the top-most band, by `stacking`, while the password window is open.
    PasswordMenu(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                 MasterPasswordStore store, MainWindowStacking& stacking, QWidget* mainWindow,
                 QAction* mnuAddNewPassword, QAction* mnuChangeDeletePass);

    void mnuAddNewPassword_Click();
    void mnuChangeDeletePass_Click();

signals:
    // A right click on a control of the password window that explains itself.
    void contextHelpRequested(QWidget* control);

private:
    // The window with its load done and its outcomes wired.
    std::unique_ptr<frmNewPassword> createWindow();
    void setItems(bool passwordSet);
    void restoreMainOnTop();

    Prompts& prompts_;
    ErrorReporter& errors_;
    const SharedValues& values_;
    MasterPasswordStore store_;
    MainWindowStacking& stacking_;
    QWidget* main_;
    QAction* addItem_;
    QAction* changeItem_;
};

}  // namespace kestrine
