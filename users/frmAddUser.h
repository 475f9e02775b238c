#pragma once
// The user-name list window: eight boxes, "Save All" and "Close". Created on first use, then only
// hidden and shown, so typed names survive a Close within the run.
#include <QDialog>
#include <array>
#include <memory>

class QLineEdit;

namespace Ui {
class frmAddUser;
}

namespace kestrine {

class CRegSettings;
struct SharedValues;

class frmAddUser : public QDialog {
    Q_OBJECT
public:
    explicit frmAddUser(CRegSettings& settings, SharedValues& values, QWidget* parent = nullptr);
    ~frmAddUser() override;

    void Form_Load();
    void cmdAddUser_Click();
    void Command2_Click();

signals:
    // The eight names have been stored and are the program's user names now.
    void namesSaved();
    // The window has been hidden by one of its buttons, Escape or its close box.
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;  // Escape and the close box: as "Close"

private:
    std::array<QLineEdit*, 8> boxes() const;

    CRegSettings& settings_;
    SharedValues& values_;
    std::unique_ptr<Ui::frmAddUser> ui_;
};

}  // namespace kestrine
