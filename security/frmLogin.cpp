#include "security/frmLogin.h"

#include <utility>

#include "shell/CRegSettings.h"
#include "shell/SharedValues.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/db/DbErrors.h"
#include "platform/db/SealedFile.h"
#include "platform/widgets/StrengthMeter.h"
#include "security/PasswordEntry.h"
#include "security/masterpassword/LoginCheck.h"
#include "security/masterpassword/MasterPasswordStore.h"
#include "ui_frmLogin.h"

#include <QHBoxLayout>
#include <QThread>
#include <algorithm>

namespace kestrine {

frmLogin::frmLogin(Prompts& prompts, const CRegSettings& settings, const SharedValues& values,
                   MasterPasswordStore store, QWidget* parent)
    : QDialog(parent), prompts_(prompts), settings_(settings), values_(values), store_(store),
      ui_(std::make_unique<Ui::frmLogin>()), check_(new LoginCheck(store, this))
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    makePasswordEntry(ui_->txtPassword);
    connect(ui_->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui_->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(check_, &LoginCheck::finished, this, [this](bool accepted) { checked(accepted); });
}

frmLogin::~frmLogin()
{
    // A derivation cannot be stopped; its answer goes nowhere once the window is gone.
    if (unlocking_) {
        disconnect(unlocking_, nullptr, this, nullptr);
        unlocking_->wait();
    }
}

void frmLogin::setEncryptedFile(const QString& path)
{
    encryptedFile_ = path;
    ui_->txtPassword->setMaxLength(sealed::kMaxPasswordLength);
    if (strength_)
        return;
    // Under the box, where the label's column leaves it.
    strength_ = new StrengthMeter(this);
    strength_->setObjectName(QStringLiteral("pwdStrength"));
    auto* row = new QHBoxLayout;
    row->addSpacing(ui_->lblLabels->sizeHint().width() + std::max(0, ui_->passwordRow->spacing()));
    row->addWidget(strength_, 1);
    ui_->mainLayout->insertLayout(ui_->mainLayout->indexOf(ui_->passwordRow) + 1, row);
    strength_->follow(ui_->txtPassword);
}

void frmLogin::unlock()
{
    struct Outcome {
        std::shared_ptr<const sealed::FileKey> key;
        std::optional<AppError> error;
    };
    auto outcome = std::make_shared<Outcome>();
    std::shared_ptr<const SecretBytes> typed;
    try {
        // Out of the box once, into guarded memory, for the derivation and whoever opens the file.
        typed = std::make_shared<const SecretBytes>(SecretBytes::fromText(ui_->txtPassword->text()));
    } catch (const AppError&) {
        return;
    }
    setChecking(true);
    unlocking_ = QThread::create([outcome, path = encryptedFile_, typed] {
        try {
            outcome->key = sealed::unlockFile(path, *typed);
        } catch (...) {
            outcome->error = currentError(QStringLiteral("Database"));
        }
    });
    unlocking_->setParent(this);
    connect(unlocking_, &QThread::finished, this, [this, outcome, typed] {
        unlocking_->deleteLater();
        unlocking_ = nullptr;
        setChecking(false);
        if (outcome->key) {
            sealed::rememberKey(encryptedFile_, outcome->key);
            OK = true;
            ui_->txtPassword->clear();
            emit passwordAccepted(*typed);
            accept();
            return;
        }
        // A wrong password may be typed again; a damaged file is named so, and left as it is.
        MessageRequest refused;
        refused.text = outcome->error->description;
        refused.title = values_.productName;
        refused.icon = outcome->error->number == dberr::WrongPassword ? Icon::Exclamation : Icon::Critical;
        prompts_.message(refused);
        selectTyped();
    });
    unlocking_->start();
}

void frmLogin::Form_Load()
{
    ui_->Label1->setText(values_.productName);
}

void frmLogin::cmdOK_Click()
{
    if (check_->running() || unlocking_)
        return;
    if (!encryptedFile_.isEmpty()) {
        unlock();
        return;
    }
    if (store_.form() == MasterPasswordStore::Form::Unreadable) {
        tellDamaged();
        selectTyped();
        return;
    }
    try {
        // From here on the password lives in guarded memory only, until its check is done.
        typed_ = std::make_shared<const SecretBytes>(SecretBytes::fromText(ui_->txtPassword->text()));
    } catch (const AppError&) {
        return;
    }
    setChecking(true);
    check_->start(typed_);
}

void frmLogin::checked(bool accepted)
{
    setChecking(false);
    const std::shared_ptr<const SecretBytes> typed = std::exchange(typed_, nullptr);
    if (accepted) {
        OK = true;
        ui_->txtPassword->clear();
        if (typed)
            emit passwordAccepted(*typed);
        accept();
        return;
    }
    MessageRequest wrong;
    wrong.text = QStringLiteral("Invalid Password, try again!");
    wrong.title = values_.productName;
    prompts_.message(wrong);
    selectTyped();
}

void frmLogin::setChecking(bool checking)
{
    // One check at a time: with the box and both buttons off, neither Enter nor a click can
    // submit again. Escape and the close box still end the program.
    ui_->txtPassword->setEnabled(!checking);
    ui_->cmdOK->setEnabled(!checking);
    ui_->cmdCancel->setEnabled(!checking);
    if (checking)
        busy_.emplace();
    else
        busy_.reset();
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
                       .arg(values_.productName, reset.arg(settings_.location(kSettings)));
    damaged.title = values_.productName;
    damaged.icon = Icon::Critical;
    prompts_.message(damaged);
}

void frmLogin::selectTyped()
{
    // The next typing replaces what was typed.
    QLineEdit* box = ui_->txtPassword;
    box->setSelection(0, int(box->text().length()));
    box->setFocus();
}

void frmLogin::cmdCancel_Click()
{
    // An answer still to come opens nothing now.
    disconnect(check_, &LoginCheck::finished, this, nullptr);
    if (unlocking_)
        disconnect(unlocking_, &QThread::finished, this, nullptr);
    busy_.reset();
    typed_.reset();
    ui_->txtPassword->clear();
    MessageRequest stop;
    stop.text = QStringLiteral("Program Terminating");
    stop.title = values_.productName;
    stop.icon = Icon::Critical;
    prompts_.message(stop);
    OK = false;
    done(QDialog::Rejected);
}

void frmLogin::reject()
{
    cmdCancel_Click();
}

}  // namespace kestrine
