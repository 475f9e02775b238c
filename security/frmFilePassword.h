#pragma once
// The small window that asks for the master password before the database file is encrypted or
// decrypted with it.
#include <QDialog>

#include "platform/Sodium.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrine {

class frmFilePassword : public QDialog {
    Q_OBJECT
public:
    frmFilePassword(const QString& title, const QString& prompt, QWidget* parent = nullptr);

    // The typed text as UTF-8 in guarded memory; the box is emptied once it is read.
    SecretBytes takePassword();

    QLabel* lblPrompt;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

}  // namespace kestrine
