#pragma once
// The versions of one record, newest first: when, what kind of change, which fields it changed
// and the values, the login name deciphered and the password masked until the user reveals it.
// Modal, created for each opening; Restore This Version closes it with the chosen version's row.
#include <QDialog>
#include <memory>
#include <vector>

#include "platform/db/RecordHistory.h"
#include "records/cipher/FieldCipher.h"

namespace Ui {
class frmRecordHistory;
}

namespace kestrine {

class frmRecordHistory : public QDialog {
    Q_OBJECT
public:
    frmRecordHistory(std::vector<RecordVersion> versions, const CipherKeys& keys, const QString& recordName,
                     QWidget* parent = nullptr);
    ~frmRecordHistory() override;

    // After Restore This Version: the history row to put the record back before.
    qint64 chosenRow() const { return chosenRow_; }

    void chkShowPasswords_Click();
    void cmdRestore_Click();

    // What the password column shows of a stored password that is not shown.
    static QString maskedPassword();

private:
    void fill();
    void selectionChanged();
    QString clear(int field, const QVariant& stored) const;

    std::unique_ptr<Ui::frmRecordHistory> ui_;
    std::vector<RecordVersion> versions_;
    FieldCipher cipher_;
    qint64 chosenRow_ = 0;
};

}  // namespace kestrine
