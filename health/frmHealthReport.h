#pragma once
// The password health report as the user reads it: the counts of each reason, the breach list's
// state, the records that need attention worst first, and a way to each of them.
#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class frmHealthReport;
}

namespace kestrine {

struct HealthReport;

class frmHealthReport : public QDialog {
    Q_OBJECT
public:
    explicit frmHealthReport(const HealthReport& report, QWidget* parent = nullptr);
    ~frmHealthReport() override;

    // The rowid of the chosen record; -1 when none is chosen.
    qint64 chosenRowId() const;

signals:
    // Go to Record, a double click or Enter on a record.
    void goToRecord(qint64 rowId);

private:
    void go();

    std::unique_ptr<Ui::frmHealthReport> ui_;
    std::vector<qint64> rowIds_;  // by row of the list
};

}  // namespace kestrine
