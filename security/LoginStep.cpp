#include "security/LoginStep.h"

#include "shell/AppState.h"
#include "security/frmLogin.h"
#include "security/masterpassword/MasterPasswordStore.h"

namespace kestrine {

bool askForMasterPassword(AppState& state, const MasterPasswordStore& store)
{
    if (!store.isSet())
        return true;
    frmLogin login(state, store);
    login.Form_Load();
    login.exec();
    return login.OK;
}

}  // namespace kestrine
