/*
 * Turns the open database file into an encrypted one, or back into a plain one, in place. Both
 * handlers do their checks and questions first, with the file still open, get a key from the typed
 * password, and then hand the change to withFileReleased(), which closes the data control, runs
 * the change and opens the same path again. The key remembered for the path is added or dropped
 * within that change, before the reopening. An early return or an error ahead of it leaves the
 * data control open.
 */
#include "security/FileEncryptionMenu.h"

#include <QAction>
#include <QLineEdit>

#include "platform/Errors.h"
#include "platform/Hourglass.h"
#include "platform/Prompts.h"
#include "platform/db/DataControl.h"
#include "platform/db/SealedFile.h"
#include "records/RecordBinding.h"
#include "security/frmFilePassword.h"
#include "shell/SharedValues.h"

namespace kestrine {

FileEncryptionMenu::FileEncryptionMenu(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                                       MasterPasswordStore store, DataControl& data, QWidget* mainWindow,
                                       QAction* mnuEncrypt, QAction* mnuDecrypt,
                                       std::function<void()> setPassword)
    : prompts_(prompts), errors_(errors), values_(values), store_(store), data_(data), main_(mainWindow),
      setPassword_(std::move(setPassword))
{
    connect(mnuEncrypt, &QAction::triggered, this, [this] { mnuEncryptDatabase_Click(); });
    connect(mnuDecrypt, &QAction::triggered, this, [this] { mnuDecryptDatabase_Click(); });
}

void FileEncryptionMenu::mnuEncryptDatabase_Click()
{
    trapAlwaysShow(errors_, [&] {
        const QString path = data_.DatabaseName();
        if (path.isEmpty()) {
            tell(QStringLiteral("No database is open to encrypt."));
            return;
        }
        if (sealed::isSealedFile(path)) {
            tell(QStringLiteral("The database '%1' is already encrypted.").arg(path));
            return;
        }
        if (!store_.isSet()) {
            tell(
                QStringLiteral("Encrypting the database needs a master password: set one first. From then on "
                               "the database opens only with it."));
            if (setPassword_)
                setPassword_();
            // setPassword_ has to be finished when it returns, since the store is asked again
            // here; if still no password is set, the command ends.
            if (!store_.isSet())
                return;
        }
        const std::optional<SecretBytes> typed = askPassword(
            QStringLiteral("Encrypt Database with Master Password"),
            QStringLiteral("Type the master password. From now on the database opens only with it."), true);
        if (!typed)
            return;
        // Checked before a key is made, or a typing mistake would become the password the file
        // needs.
        if (!store_.matches(*typed)) {
            tell(QStringLiteral("Incorrect password, try again"));
            return;
        }
        {
            // The scope ends before the message below, so `busy` is gone by the time the user
            // reads it.
            Hourglass busy;
            // Made while the file is still open, so a failure here needs no reopening.
            const std::shared_ptr<const sealed::FileKey> key = sealed::FileKey::fresh(*typed);
            withFileReleased(path, [&] {
                sealed::encryptInPlace(path, *key);
                // Comes after encryptInPlace(), so a failed encryption remembers no key, and
                // before withFileReleased() opens the path again.
                sealed::rememberKey(path, key);
            });
        }
        tell(QStringLiteral("The database '%1' is now encrypted with the master password.").arg(path));
    });
}

void FileEncryptionMenu::mnuDecryptDatabase_Click()
{
    trapAlwaysShow(errors_, [&] {
        const QString path = data_.DatabaseName();
        if (path.isEmpty() || !sealed::isSealedFile(path)) {
            tell(QStringLiteral("The database '%1' is not encrypted.").arg(path));
            return;
        }
        const Answer go = prompts_.askYesNo(
            QStringLiteral(
                "After decrypting, the database '%1' is a plain file again: anyone who has the file can "
                "read every login name and password in it. Decrypt it?")
                .arg(path),
            values_.productName, Icon::Exclamation, Answer::No);
        if (go != Answer::Yes)
            return;
        const std::optional<SecretBytes> typed = askPassword(
            QStringLiteral("Decrypt Database"),
            QStringLiteral("Type the master password the database is encrypted with."));
        if (!typed)
            return;
        std::shared_ptr<const sealed::FileKey> key;
        {
            Hourglass busy;
            // The typed text is tried on the file itself, not compared with store_. An error
            // thrown here skips withFileReleased(), so the data control keeps the file open.
            key = sealed::unlockFile(path, *typed);
            withFileReleased(path, [&] {
                sealed::decryptInPlace(path, *key);
                // Skipped if decryptInPlace() throws, so the key is not dropped before the file is
                // reopened after the failure.
                sealed::forgetKey(path);
            });
        }
        tell(QStringLiteral("The database '%1' is no longer encrypted.").arg(path));
    });
}

std::optional<SecretBytes> FileEncryptionMenu::askPassword(const QString& title, const QString& prompt,
                                                           bool newPassword)
{
    frmFilePassword window(title, prompt, main_);
    if (newPassword)
        window.showStrength();
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.takePassword();
}

void FileEncryptionMenu::withFileReleased(const QString& path, const std::function<void()>& change)
{
    data_.close();
    try {
        change();
    } catch (...) {
        // An error from this reopening is swallowed so that the one from `change`, the real cause,
        // is what reaches the caller.
        ignoreError([&] { openAndBind(data_, path); });
        throw;
    }
    // Stands outside the try block, so an error in opening goes to the caller without a second
    // attempt.
    openAndBind(data_, path);
}

void FileEncryptionMenu::tell(const QString& text)
{
    prompts_.inform(text, values_.productName);
}

}  // namespace kestrine
