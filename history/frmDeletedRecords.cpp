/*
 * Lists deleted records in a table narrowed by a typed prefix and reports which one the user wants
 * back. Each change of the filter rebuilds the table from records_, and shown_ ties every table
 * row to its index there, so a selection can be traced to its record. Nothing is restored here:
 * Restore stores the record's history row in chosenRow_ and accepts, and the caller reads it
 * through chosenRow().
 */
#include "history/frmDeletedRecords.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "history/UndoStack.h"
#include "ui_frmDeletedRecords.h"

namespace kestrine {

namespace {

// Positions in DeletedRecord::fields, not table columns; the columns follow the order of the texts
// list in fill().
constexpr int kUserName = 0;
constexpr int kWebSiteName = 1;
constexpr int kLoginName = 2;
constexpr int kWebSiteAdd = 4;

}  // namespace

frmDeletedRecords::frmDeletedRecords(std::vector<DeletedRecord> records, const CipherKeys& keys, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::frmDeletedRecords>()), records_(std::move(records)),
      cipher_(keys)
{
    ui_->setupUi(this);
    ui_->cmdRestore->setAccessibleName(QStringLiteral("Restore"));
    ui_->cmdClose->setAccessibleName(QStringLiteral("Close"));
    connect(ui_->txtFilter, &QLineEdit::textChanged, this, [this] { txtFilter_Change(); });
    connect(ui_->cmdRestore, &QPushButton::clicked, this, [this] { cmdRestore_Click(); });
    connect(ui_->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->tblDeleted, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    fill();
    ui_->txtFilter->setFocus();
}

frmDeletedRecords::~frmDeletedRecords() = default;

void frmDeletedRecords::fill()
{
    const QString start = ui_->txtFilter->text();
    shown_.clear();
    // An empty filter matches every record. If only records 0 and 2 match, shown_ is {0, 2} and
    // table row 1 stands for records_[2].
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i].fields[kWebSiteName].toString().startsWith(start, Qt::CaseInsensitive))
            shown_.push_back(i);

    QTableWidget& table = *ui_->tblDeleted;
    table.clearContents();
    table.setRowCount(int(shown_.size()));
    for (int row = 0; row < int(shown_.size()); ++row) {
        const DeletedRecord& record = records_[shown_[size_t(row)]];
        QString login = record.fields[kLoginName].toString();
        if (!login.isEmpty()) {
            try {
                login = cipher_.DecryptField(cipher_.keys().LoginNameKey, login);
            } catch (...) {
                login.clear();  // a stored form the cipher cannot read shows empty
            }
        }
        const QStringList texts {localTimeText(record.deletedAt), record.fields[kWebSiteName].toString(),
                                 record.fields[kUserName].toString(), login,
                                 record.fields[kWebSiteAdd].toString()};
        for (int column = 0; column < texts.size(); ++column)
            table.setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    table.resizeColumnsToContents();
    if (!shown_.empty())
        table.selectRow(0);
    // Called outright because an empty result selects no row, and the button must still be brought
    // up to date.
    selectionChanged();
}

void frmDeletedRecords::selectionChanged()
{
    ui_->cmdRestore->setEnabled(!ui_->tblDeleted->selectedItems().isEmpty());
}

void frmDeletedRecords::txtFilter_Change()
{
    fill();
}

void frmDeletedRecords::cmdRestore_Click()
{
    const int row = ui_->tblDeleted->currentRow();
    // A table can keep a current row with nothing selected, so both are checked before shown_ is
    // indexed; otherwise the window stays open.
    if (row < 0 || row >= int(shown_.size()) || ui_->tblDeleted->selectedItems().isEmpty())
        return;
    chosenRow_ = records_[shown_[size_t(row)]].version;
    accept();
}

}  // namespace kestrine
