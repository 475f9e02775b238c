#pragma once
// The login window of the start-up: the program goes on only when the master password is given.
// Every way of closing it other than a correct "OK" ends the program.
#include <QDialog>
#include <memory>
#include <optional>

#include "platform/Hourglass.h"
#include "security/masterpassword/MasterPasswordStore.h"

namespace Ui {
class frmLogin;
}

class QThread;

namespace kestrine {

class Prompts;
class CRegSettings;
struct SharedValues;
class LoginCheck;
class StrengthMeter;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    // `store` is the master password the typed one is checked against.
    frmLogin(Prompts& prompts, const CRegSettings& settings, const SharedValues& values,
             MasterPasswordStore store, QWidget* parent = nullptr);
    ~frmLogin() override;

    void Form_Load();
    // The password opens the encrypted database file at `path` instead of being checked against
    // the stored master password (which such a file does not need); its key is left for the
    // file's opens. Up to 128 characters.
    void setEncryptedFile(const QString& path);
    // Starts checking the typed password; the answer comes once the check is done, while the
    // window stays responsive. Nothing can be typed or pressed again until then.
    void cmdOK_Click();
    void cmdCancel_Click();

    // False until a correct password has been given.
    bool OK = false;

signals:
    // The right password was given: as it left the box, in guarded memory, for whoever opens
    // something with it (an encrypted database) before it is wiped, right after this signal.
    void passwordAccepted(const kestrine::SecretBytes& password);

protected:
    void reject() override;  // Escape, the close box and the system menu: as "Cancel"

private:
    void checked(bool accepted);
    void unlock();
    void setChecking(bool checking);
    void tellDamaged();
    void selectTyped();

    Prompts& prompts_;
    const CRegSettings& settings_;
    const SharedValues& values_;
    MasterPasswordStore store_;
    std::unique_ptr<Ui::frmLogin> ui_;
    LoginCheck* check_;
    std::optional<Hourglass> busy_;
    std::shared_ptr<const SecretBytes> typed_;  // the password being checked, until it is
    QString encryptedFile_;
    StrengthMeter* strength_ = nullptr;  // below the box, for an encrypted file's password
    QThread* unlocking_ = nullptr;
};

}  // namespace kestrine
