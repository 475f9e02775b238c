#pragma once
// The boxes that show and take the enciphered login name and password, the copy buttons and the
// select-all-on-focus behaviour of the record's text boxes.
#include <QObject>

class QLineEdit;

namespace kestrine {

struct MainWindowParts;

class CipherBoxes : public QObject {
    Q_OBJECT
public:
    explicit CipherBoxes(MainWindowParts& parts);

    void txtLoginName_Change();
    void txtPassword_Change();
    void txtLogEncrypted_Click();
    void Text2_Click();
    void cmdCopyName_Click();
    void cmdCopyPass_Click();
    void cmdCopyWebAdd_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void decipherInto(QLineEdit* stored, QLineEdit* display, bool loginName);
    void addRevealControl(QLineEdit* box);

    MainWindowParts& p_;
};

}  // namespace kestrine
