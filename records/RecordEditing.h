#pragma once
// Browse and edit states of the record boxes, and the record commands: Edit, Add New, Save,
// Cancel and Delete.
#include <QString>

namespace kestrine {

struct MainWindowParts;

class RecordEditing {
public:
    explicit RecordEditing(MainWindowParts& parts);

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

    // Values taken when editing starts.
    QString TempName, TempPass, TempUser;

private:
    // Shows why a clear text cannot be stored; true when it can.
    bool checkEncipherable(const QString& field, quint8 key, const QString& text);

    MainWindowParts& p_;
};

}  // namespace kestrine
