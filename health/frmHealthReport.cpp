/*
 * Fills the report dialog from a finished HealthReport and turns the chosen row back into a rowid.
 * The texts are copied into widgets and the rowids into rowIds_, so the report need not outlive
 * the constructor. The dialog only emits goToRecord; showing the record is left to whoever is
 * connected.
 */
#include "health/frmHealthReport.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "health/HealthReport.h"
#include "ui_frmHealthReport.h"

namespace kestrine {

frmHealthReport::frmHealthReport(const HealthReport& report, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::frmHealthReport>())
{
    ui_->setupUi(this);
    ui_->lblSummary->setText(report.summaryText());
    ui_->lblCounts->setText(report.countsText());
    ui_->lblCounts->setAccessibleName(QStringLiteral("Records with each reason"));
    ui_->lblBreachList->setText(report.breachListStatus);
    ui_->lblBreachList->setAccessibleName(QStringLiteral("Breach list"));

    QList<QTreeWidgetItem*> items;
    rowIds_.reserve(report.entries.size());
    for (const HealthEntry& entry : report.entries) {
        auto* item = new QTreeWidgetItem({entry.siteName, entry.loginName, entry.reasonText()});
        item->setToolTip(2, entry.reasonText());
        items.append(item);
        // Pushed together with its item, so position n in both lists is the same record. Sorting
        // or removing rows in the widget alone would break that match.
        rowIds_.push_back(entry.rowId);
    }
    ui_->lstRecords->addTopLevelItems(items);
    ui_->lstRecords->header()->setSectionResizeMode(QHeaderView::Interactive);
    ui_->lstRecords->header()->setStretchLastSection(true);
    ui_->lstRecords->setColumnWidth(0, 180);
    ui_->lstRecords->setColumnWidth(1, 160);
    if (!items.isEmpty())
        ui_->lstRecords->setCurrentItem(items.first());
    // Set by hand because the first row was selected before currentItemChanged was connected
    // below.
    ui_->cmdGoToRecord->setEnabled(!items.isEmpty());

    connect(ui_->cmdGoToRecord, &QPushButton::clicked, this, &frmHealthReport::go);
    connect(ui_->cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(ui_->lstRecords, &QTreeWidget::itemActivated, this, [this] { go(); });
    connect(ui_->lstRecords, &QTreeWidget::currentItemChanged, this,
            [this] { ui_->cmdGoToRecord->setEnabled(chosenRowId() >= 0); });
    ui_->lstRecords->setFocus();
}

frmHealthReport::~frmHealthReport() = default;

qint64 frmHealthReport::chosenRowId() const
{
    // With no current item the index is -1, which is passed on as "none chosen".
    const int row = ui_->lstRecords->indexOfTopLevelItem(ui_->lstRecords->currentItem());
    return row >= 0 && size_t(row) < rowIds_.size() ? rowIds_[size_t(row)] : -1;
}

void frmHealthReport::go()
{
    const qint64 rowId = chosenRowId();
    if (rowId >= 0)
        emit goToRecord(rowId);
}

}  // namespace kestrine
