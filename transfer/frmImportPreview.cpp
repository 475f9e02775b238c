#include "transfer/frmImportPreview.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "transfer/RecordImport.h"
#include "transfer/ReportText.h"
#include "ui_frmImportPreview.h"

namespace kestrine {

namespace {

// The fields as the main window's labels name them, in table order.
const char* const kCaptions[kRecordFieldCount] = {
    "User Name", "Web Site Name", "Login Name", "Password", "Web Site Address", "Type Site", "Comments"};
constexpr int kUser = int(ColumnRole::UserName);
constexpr int kPassword = int(ColumnRole::Password);
// The widest a column of the preview grows, in average characters: the four first columns fit
// beside each other in the window as it opens.
constexpr int kWidestColumn = 20;

QString listed(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QStringLiteral("\u201C%1\u201D").arg(name.trimmed());
    return quoted.join(QStringLiteral(", "));
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(text);
    return item;
}

}  // namespace

frmImportPreview::frmImportPreview(const ImportPlan& plan, const QString& path, const QStringList& userNames,
                                   QWidget* parent)
    : QDialog(parent), plan_(plan), ui_(std::make_unique<Ui::frmImportPreview>())
{
    Ui::frmImportPreview& ui = *ui_;
    ui.setupUi(this);
    // One line a row: a long comment shows whole in its cell's tip.
    for (QTableWidget* table : {ui.tblMapping, ui.tblPreview}) {
        table->setWordWrap(false);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    }

    ui.lblFile->setText(QStringLiteral("File: ") + QFileInfo(path).absoluteFilePath());
    const qsizetype rows = plan.rowCount + plan.skipped.size();
    ui.lblLayout->setText(
        QStringLiteral("The columns are those of a %1 export. The file holds %2: %3 to import, "
                       "%4 to skip.")
            .arg(plan.mapping.layout->name, plural(rows, "row", "rows"))
            .arg(plan.rowCount)
            .arg(plan.skipped.size()));
    fillMapping();

    const QStringList ignored = plan.mapping.columnsFor(ColumnRole::Ignored);
    ui.lblIgnored->setVisible(!ignored.isEmpty());
    ui.lblIgnored->setText(QStringLiteral("Not imported, as Kestrine has no field for them: ")
                           + listed(ignored) + QLatin1Char('.'));

    for (const SkippedRow& skipped : plan.skipped)
        ui.lstSkipped->addItem(skipped.text());
    ui.lblSkipped->setVisible(!plan.skipped.isEmpty());
    ui.lstSkipped->setVisible(!plan.skipped.isEmpty());

    showUserNames();
    if (plan.needsUserName()) {
        // The first name, not the current record's: whose records a file holds is a choice the
        // user makes here, not one that follows from the record last looked at.
        ui.cboUser->addItems(userNames);
        ui.cboUser->setCurrentIndex(0);
        connect(ui.cboUser, &QComboBox::currentTextChanged, this, [this] { fillPreview(); });
    }
    fillPreview();

    ui.cmdImport->setEnabled(plan.rowCount > 0);
    (plan.needsUserName() ? static_cast<QWidget*>(ui.cboUser) : ui.cmdImport)->setFocus();
    connect(ui.cmdImport, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmImportPreview::~frmImportPreview() = default;

QString frmImportPreview::userName() const
{
    return plan_.needsUserName() ? ui_->cboUser->currentText() : QString();
}

void frmImportPreview::showUserNames()
{
    Ui::frmImportPreview& ui = *ui_;
    const bool choose = plan_.needsUserName();
    ui.lblUser->setVisible(choose);
    ui.cboUser->setVisible(choose);
}

void frmImportPreview::fillMapping()
{
    QTableWidget& table = *ui_->tblMapping;
    const ColumnMapping& mapping = plan_.mapping;
    table.setRowCount(kRecordFieldCount);
    for (int field = 0; field < kRecordFieldCount; ++field) {
        const ColumnRole role = ColumnRole(field);
        QString from = listed(mapping.columnsFor(role));
        if (role == ColumnRole::UserName && !mapping.has(role))
            from = QStringLiteral("(the user chosen below)");
        else if (role == ColumnRole::WebSiteName && !mapping.has(role))
            from = QStringLiteral("(the host of the web site address)");
        else if (role == ColumnRole::Comments && mapping.has(ColumnRole::Extra)) {
            const QString extras = QStringLiteral("%1 as \u201Ccolumn: value\u201D lines")
                                       .arg(listed(mapping.columnsFor(ColumnRole::Extra)));
            from = from.isEmpty() ? extras : from + QStringLiteral(", then ") + extras;
        } else if (from.isEmpty()) {
            from = QStringLiteral("(none: left empty)");
        }
        table.setItem(field, 0, cell(QString::fromLatin1(kCaptions[field])));
        table.setItem(field, 1, cell(from));
    }
    table.resizeColumnToContents(0);
    // Seven short rows: show them all, without a scroll bar.
    int height = table.horizontalHeader()->sizeHint().height() + 2 * table.frameWidth();
    for (int row = 0; row < kRecordFieldCount; ++row)
        height += table.rowHeight(row);
    table.setFixedHeight(height);
}

void frmImportPreview::fillPreview()
{
    QTableWidget& table = *ui_->tblPreview;
    const qsizetype shown = plan_.firstRows.size();
    table.setColumnCount(kRecordFieldCount);
    QStringList captions;
    for (const char* caption : kCaptions)
        captions << QString::fromLatin1(caption);
    table.setHorizontalHeaderLabels(captions);
    table.setRowCount(int(shown));
    QStringList lines;
    for (qsizetype i = 0; i < shown; ++i)
        lines << QStringLiteral("Line %1").arg(plan_.firstRows[i].line);
    table.setVerticalHeaderLabels(lines);
    for (qsizetype i = 0; i < shown; ++i) {
        const ImportRow& row = plan_.firstRows[i];
        for (int field = 0; field < kRecordFieldCount; ++field) {
            QString text = row.clear[field];
            if (field == kUser && plan_.needsUserName())
                text = ui_->cboUser->currentText();
            else if (field == kPassword && !text.isEmpty())
                text = QString(8, QChar(0x2022));  // never on screen, and not even its length
            QTableWidgetItem* item = cell(text.simplified());
            item->setToolTip(text);  // whole, with its line breaks
            table.setItem(int(i), field, item);
        }
    }
    table.resizeColumnsToContents();
    // A long value is cut short with an ellipsis (its tip shows it whole) rather than pushing the
    // login name and the password out of sight.
    const int widest = table.fontMetrics().averageCharWidth() * kWidestColumn;
    for (int column = 0; column < table.columnCount(); ++column)
        if (table.columnWidth(column) > widest)
            table.setColumnWidth(column, std::max(widest, table.horizontalHeader()->sectionSizeHint(column)));
    // Room for every row shown, and for a scroll bar under wide ones.
    int height = table.horizontalHeader()->sizeHint().height() + 2 * table.frameWidth()
                 + table.horizontalScrollBar()->sizeHint().height();
    for (int row = 0; row < table.rowCount(); ++row)
        height += table.rowHeight(row);
    table.setMinimumHeight(height);
}

}  // namespace kestrine
