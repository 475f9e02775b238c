#pragma once
// The small window that asks for the master password before the database file is encrypted or
// decrypted with it.
#include <QDialog>

#include "platform/Sodium.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrine {

class StrengthMeter;

class frmFilePassword : public QDialog {
    Q_OBJECT
public:
    frmFilePassword(const QString& title, const QString& prompt, QWidget* parent = nullptr);

    // Shows how strong the typed password is, below its box: for a password that is to become
    // the file's own.
    void showStrength();

    // The typed text as UTF-8 in guarded memory; the box is emptied once it is read.
    SecretBytes takePassword();

    QLabel* lblPrompt;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    StrengthMeter* strength = nullptr;  // only once showStrength() was called
};

}  // namespace kestrine
