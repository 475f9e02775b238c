#pragma once
// The deleted records of the file, newest first, narrowed to those whose site name begins with
// the typed letters. Modal, created for each opening; Restore closes it with the chosen record's
// deletion row.
#include <QDialog>
#include <memory>
#include <vector>

#include "platform/db/RecordHistory.h"
#include "records/cipher/FieldCipher.h"

namespace Ui {
class frmDeletedRecords;
}

namespace kestrine {

class frmDeletedRecords : public QDialog {
    Q_OBJECT
public:
    frmDeletedRecords(std::vector<DeletedRecord> records, const CipherKeys& keys, QWidget* parent = nullptr);
    ~frmDeletedRecords() override;

    // After Restore: the history row that deleted the chosen record.
    qint64 chosenRow() const { return chosenRow_; }

    void txtFilter_Change();
    void cmdRestore_Click();

private:
    void fill();
    void selectionChanged();

    std::unique_ptr<Ui::frmDeletedRecords> ui_;
    std::vector<DeletedRecord> records_;
    std::vector<std::size_t> shown_;  // the rows of the table, as indexes into records_
    FieldCipher cipher_;
    qint64 chosenRow_ = 0;
};

}  // namespace kestrine
