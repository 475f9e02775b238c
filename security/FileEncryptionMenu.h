#pragma once
// The Security menu's "Encrypt Database with Master Password" and "Decrypt Database": the open
// database file becomes an encrypted one, under a key from the master password, or a plain one
// again. The data control lets go of the file meanwhile and shows it again afterwards.
#include <QObject>
#include <functional>
#include <optional>

#include "platform/Sodium.h"

#include "security/masterpassword/MasterPasswordStore.h"

class QAction;
class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
struct SharedValues;
class DataControl;

class FileEncryptionMenu : public QObject {
    Q_OBJECT
public:
    // `setPassword` opens the window that sets a master password, for encrypting without one.
    FileEncryptionMenu(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                       MasterPasswordStore store, DataControl& data, QWidget* mainWindow, QAction* mnuEncrypt,
                       QAction* mnuDecrypt, std::function<void()> setPassword);

    void mnuEncryptDatabase_Click();
    void mnuDecryptDatabase_Click();

private:
    // The typed password, or nothing when the user cancelled.
    // `newPassword`: the password becomes the file's own, and the window shows how strong it is.
    std::optional<SecretBytes> askPassword(const QString& title, const QString& prompt,
                                           bool newPassword = false);
    // Lets go of the file, runs `change` on it and shows the file again, changed or not.
    void withFileReleased(const QString& path, const std::function<void()>& change);
    void tell(const QString& text);

    Prompts& prompts_;
    ErrorReporter& errors_;
    const SharedValues& values_;
    MasterPasswordStore store_;
    DataControl& data_;
    QWidget* main_;
    std::function<void()> setPassword_;
};

}  // namespace kestrine
