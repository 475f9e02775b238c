#include "security/frmLogin.h"

#include "app/AppState.h"
#include "platform/Hourglass.h"
#include "platform/Prompts.h"
#include "security/PasswordEntry.h"
#include "security/masterpassword/MasterPasswordStore.h"

namespace kestrine {

frmLogin::frmLogin(AppState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    ui_.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    makePasswordEntry(ui_.txtPassword);
    connect(ui_.cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui_.cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmLogin::Form_Load()
{
    ui_.Label1->setText(state_.productName);
}

bool frmLogin::CheckPassword()
{
    // The hash check takes a moment (well under a second); it runs only here, never per key.
    Hourglass hourglass;
    return MasterPasswordStore(state_).verifyLogin(ui_.txtPassword->text());
}

void frmLogin::cmdOK_Click()
{
    if (MasterPasswordStore(state_).form() == MasterPasswordStore::Form::Unreadable) {
        tellDamaged();
        selectTyped();
        return;
    }
    if (CheckPassword()) {
        OK = true;
        ui_.txtPassword->clear();
        accept();
        return;
    }
    MessageRequest wrong;
    wrong.text = QStringLiteral("Invalid Password, try again!");
    wrong.title = state_.productName;
    state_.prompts.message(wrong);
    selectTyped();
}

void frmLogin::tellDamaged()
{
    // No answer can open the program: say why, and how to get in again.
#ifdef Q_OS_WIN
    const QString reset = QStringLiteral("delete the value Login under %1 in the registry");
#else
    const QString reset = QStringLiteral("remove the Login line from the [Settings] section of %1");
#endif
    MessageRequest damaged;
    damaged.text = QStringLiteral("The stored master password is damaged, so %1 cannot check any password "
                                  "against it.\r\nTo reset it, quit %1 and %2. The next start asks for no "
                                  "password.")
                       .arg(state_.productName, reset.arg(state_.settings.location(kSettings)));
    damaged.title = state_.productName;
    damaged.icon = Icon::Critical;
    state_.prompts.message(damaged);
}

void frmLogin::selectTyped()
{
    // The next typing replaces what was typed.
    QLineEdit* box = ui_.txtPassword;
    box->setSelection(0, int(box->text().length()));
    box->setFocus();
}

void frmLogin::cmdCancel_Click()
{
    MessageRequest stop;
    stop.text = QStringLiteral("Program Terminating");
    stop.title = state_.productName;
    stop.icon = Icon::Critical;
    state_.prompts.message(stop);
    OK = false;
    done(QDialog::Rejected);
}

void frmLogin::reject()
{
    cmdCancel_Click();
}

}  // namespace kestrine
