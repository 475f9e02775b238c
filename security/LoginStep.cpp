/*
 * Settles whether start-up needs a password at all; if so, runs one login window to its end and
 * takes the answer from that window's OK flag.
 */
#include "security/LoginStep.h"

#include "security/frmLogin.h"
#include "security/masterpassword/MasterPasswordStore.h"

namespace kestrine {

bool askForMasterPassword(Prompts& prompts, const CRegSettings& settings, const SharedValues& values,
                          const MasterPasswordStore& store, const QString& encryptedFile)
{
    if (!store.isSet() && encryptedFile.isEmpty())
        return true;
    frmLogin login(prompts, settings, values, store);
    login.Form_Load();
    // Handed over after Form_Load, the order SessionLock::showLogin keeps too.
    if (!encryptedFile.isEmpty())
        login.setEncryptedFile(encryptedFile);
    login.exec();
    return login.OK;
}

}  // namespace kestrine
