#pragma once
// Browse and edit states of the record boxes, and the record commands: Edit, Add New, Save,
// Cancel and Delete.
#include <QString>

class QAbstractButton;
class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
struct SharedValues;
struct CipherKeys;
class CurrentRecord;
class PasswordFiller;
class RecordNavigation;
class StatusPanels;
class StrengthMeter;
class UserListWindow;

// Save with nothing entered or edited: the record commands and the toolbar's Save say it alike.
inline const QString kEnterOrEditFirst = QStringLiteral("You must enter new data or edit first");

class RecordEditing {
public:
    struct Widgets {
        QWidget* window;  // leaves the top-most band while the user list is shown
        // The boxes locked and unlocked, shown and hidden; their values are the current record's.
        QLineEdit* txtUserName;
        QLineEdit* txtWebName;
        QLineEdit* txtLoginName;
        QLineEdit* txtPassword;
        QLineEdit* txtWebSiteAdd;
        QLineEdit* txtTypeSite;
        QPlainTextEdit* txtComments;
        QComboBox* cmbUsers;
        QLineEdit* Text2;
        QLineEdit* Text1;
        QLineEdit* txtLogEncrypted;
        QLineEdit* txtLogEnter;
        QAbstractButton* cmdRequestPass;
        QWidget* navigator;  // hidden while editing
        QGroupBox* Frame1;
        QGroupBox* Frame2;
        QMenu* mnufile;
        QAction* mnuSave;
        StatusPanels* status;
        // Beside the password while adding or editing: how hard it is to guess, with the
        // record's own names counted as known.
        StrengthMeter* strength = nullptr;
    };
    RecordEditing(Prompts& prompts, ErrorReporter& errors, const SharedValues& values, const CipherKeys& keys,
                  CurrentRecord& record, const Widgets& widgets, RecordNavigation& navigation,
                  PasswordFiller& generator, UserListWindow& users);

    void LockAll();
    void UnlockAll();

    void mnuEditRecords_Click();
    void mnuAddNew_Click();
    void mnuSave_Click();
    void mnuCancel_Click();
    void mnuDelete_Click();

    void DBAddNew();
    // False when the record could not be written; the reason has been shown.
    bool DBSave();
    void CancelEdit();
    // True when the current record was deleted.
    bool DBDelete();

private:
    void followStrength();
    // Shows why a clear text cannot be stored; true when it can.
    bool checkEncipherable(const QString& field, quint8 key, const QString& text);

    Prompts& prompts_;
    ErrorReporter& errors_;
    const SharedValues& values_;
    const CipherKeys& keys_;
    CurrentRecord& record_;
    const Widgets w_;
    RecordNavigation& navigation_;
    PasswordFiller& generator_;
    UserListWindow& users_;
};

}  // namespace kestrine
