/*
 * Shows the versions of one record in a table and reports which history row must be undone to
 * bring the chosen one back. Table rows and versions_ share the same order, so a row number serves
 * directly as an index. The check box refills the table with passwords masked or deciphered, and
 * each selection decides whether Restore is enabled. The record itself is not touched here:
 * accepting only leaves the row in chosenRow_.
 */
#include "history/frmRecordHistory.h"

#include <QCheckBox>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>

#include "history/UndoStack.h"
#include "platform/db/Recordset.h"
#include "ui_frmRecordHistory.h"

namespace kestrine {

namespace {

// Columns 0 to 2 hold the time, the kind and the changed fields, so field n stands in column 3 +
// n: the password, field 3, is in column 6.
constexpr int kFirstValueColumn = 3;
constexpr int kLoginName = 2;
constexpr int kPassword = 3;

}  // namespace

frmRecordHistory::frmRecordHistory(std::vector<RecordVersion> versions, const CipherKeys& keys,
                                   const QString& recordName, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::frmRecordHistory>()), versions_(std::move(versions)),
      cipher_(keys)
{
    ui_->setupUi(this);
    ui_->lblRecord->setText(QStringLiteral("Record: %1").arg(recordName));
    ui_->chkShowPasswords->setAccessibleName(QStringLiteral("Show passwords"));
    ui_->cmdRestore->setAccessibleName(QStringLiteral("Restore This Version"));
    ui_->cmdClose->setAccessibleName(QStringLiteral("Close"));
    connect(ui_->chkShowPasswords, &QCheckBox::toggled, this, [this] { chkShowPasswords_Click(); });
    connect(ui_->cmdRestore, &QPushButton::clicked, this, [this] { cmdRestore_Click(); });
    connect(ui_->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->tblVersions, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    fill();
    // The constructor's parameter has been moved from by now, so only versions_ may be asked.
    if (!versions_.empty())
        ui_->tblVersions->selectRow(0);
    // With no versions no row is selected and no signal comes, so the button's state is set here.
    selectionChanged();
    ui_->tblVersions->setFocus();
}

frmRecordHistory::~frmRecordHistory() = default;

QString frmRecordHistory::maskedPassword()
{
    // The same length for every password: the mask tells nothing of it.
    return QString(8, QChar(0x2022));
}

// Only the login name and the password go through the cipher, each with its own key; other fields,
// and empty values, come back as stored.
QString frmRecordHistory::clear(int field, const QVariant& stored) const
{
    const QString text = stored.toString();
    if (text.isEmpty() || (field != kLoginName && field != kPassword))
        return text;
    try {
        return cipher_.DecryptField(
            field == kLoginName ? cipher_.keys().LoginNameKey : cipher_.keys().PasswordKey, text);
    } catch (...) {
        return {};  // a stored form the cipher cannot read shows empty, as on the main window
    }
}

void frmRecordHistory::fill()
{
    QTableWidget& table = *ui_->tblVersions;
    const bool reveal = ui_->chkShowPasswords->isChecked();
    table.setRowCount(int(versions_.size()));
    for (int row = 0; row < int(versions_.size()); ++row) {
        const RecordVersion& v = versions_[size_t(row)];
        // A version the history knows no change for was there before the history began; an
        // addition changed nothing that was there.
        const bool known = v.version != 0;
        // Bit n of changedFields stands for field n: a mask of 12 (bits 2 and 3) lists the login
        // name and the password.
        QStringList changed;
        for (int field = 0; field < Recordset::kFieldCount; ++field)
            if (known && v.kind != ChangeKind::Added && (v.changedFields & (1u << field)))
                changed << fieldTitle(field);
        QString kind = known ? changeName(v.kind) : QStringLiteral("Earliest known");
        if (v.current)
            kind += QStringLiteral(" (current)");
        const QStringList texts {localTimeText(v.at), kind, changed.join(QStringLiteral(", "))};
        for (int column = 0; column < texts.size(); ++column)
            table.setItem(row, column, new QTableWidgetItem(texts[column]));
        for (int field = 0; field < Recordset::kFieldCount; ++field) {
            // A password is deciphered only to be shown.
            const QVariant& stored = v.fields[size_t(field)];
            // An empty password stays empty instead of being masked, so the column still tells
            // whether there is one.
            const QString text = field == kPassword && !reveal
                                     ? (stored.toString().isEmpty() ? QString() : maskedPassword())
                                     : clear(field, stored);
            table.setItem(row, kFirstValueColumn + field, new QTableWidgetItem(text));
        }
    }
    table.resizeColumnsToContents();
}

void frmRecordHistory::selectionChanged()
{
    const int row = ui_->tblVersions->currentRow();
    const bool chosen = !ui_->tblVersions->selectedItems().isEmpty() && row >= 0;
    // The order of the test matters: a row of -1 must stop at chosen, before the cast turns it
    // into a huge index.
    ui_->cmdRestore->setEnabled(chosen && restoreRowFor(versions_, size_t(row)) != 0);
}

void frmRecordHistory::chkShowPasswords_Click()
{
    // The row is noted before the refill and selected again after it, so that showing or hiding
    // passwords keeps the user on the same version.
    const int row = ui_->tblVersions->currentRow();
    fill();
    if (row >= 0)
        ui_->tblVersions->selectRow(row);
}

void frmRecordHistory::cmdRestore_Click()
{
    const int row = ui_->tblVersions->currentRow();
    if (row < 0)
        return;
    // This is the row of the change that replaced the chosen version, not the version's own. When
    // there is none the result is 0 and the window stays open.
    chosenRow_ = restoreRowFor(versions_, size_t(row));
    if (chosenRow_ != 0)
        accept();
}

}  // namespace kestrine
