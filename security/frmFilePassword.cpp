/*
 * Asks for one password in a dialog laid out in code, and hands the typed text over as
 * SecretBytes. OK and Cancel are wired straight to accept and reject, so the password is not
 * judged here. showStrength() is an optional extra that adds a meter following the same box, and
 * takePassword() empties that box as it reads it.
 */
#include "security/frmFilePassword.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/SealedFile.h"
#include "platform/widgets/StrengthMeter.h"
#include "security/PasswordEntry.h"

namespace kestrine {

frmFilePassword::frmFilePassword(const QString& title, const QString& prompt, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFilePassword"));
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    lblPrompt = new QLabel(prompt, this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setAccessibleName(QStringLiteral("Master password"));
    txtPassword->setMaxLength(sealed::kMaxPasswordLength);
    makePasswordEntry(txtPassword);
    lblPrompt->setBuddy(txtPassword);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(txtPassword);
    layout->addLayout(buttons);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtPassword->setFocus();
}

void frmFilePassword::showStrength()
{
    // A second call would otherwise insert another meter, so the first one stays.
    if (strength)
        return;
    strength = new StrengthMeter(this);
    strength->setObjectName(QStringLiteral("pwdStrength"));
    // The cast relies on the constructor having installed a QVBoxLayout. The box sits at index 1
    // there, so the meter goes in at 2 and the button row moves to 3.
    static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(txtPassword) + 1, strength);
    strength->follow(txtPassword);
}

SecretBytes frmFilePassword::takePassword()
{
    // Read first, clear second. A further call without new typing converts an empty text.
    SecretBytes typed = SecretBytes::fromText(txtPassword->text());
    txtPassword->clear();
    return typed;
}

}  // namespace kestrine
