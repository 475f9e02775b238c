#pragma once
// The backup schedule window: days between backups, reminder lead days, Save and Cancel.
// Modal, created for each opening; it tells its owner of help requests by signal.
#include <QDialog>
#include <memory>

namespace Ui {
class frmDays;
}

class QButtonGroup;
class QFrame;
class QRadioButton;

namespace kestrine {

class Prompts;
class CRegSettings;
struct SharedValues;
struct BackupScheduleState;

class frmDays : public QDialog {
    Q_OBJECT
public:
    frmDays(Prompts& prompts, CRegSettings& settings, const SharedValues& values,
            BackupScheduleState& schedule, QWidget* parent = nullptr);
    ~frmDays() override;

    void Form_Load();
    void optdays_Click(int index);
    void txtReminderDays_GotFocus();
    // The entry check; false when it rejected the entry.
    bool txtReminderDays_LostFocus();
    void cmdSave_Click();
    void cmdCancel_Click();

    QRadioButton* optdays(int index) const;
    QFrame* Shape1() const { return shape1_; }

signals:
    // A right click on a control that explains itself.
    void contextHelpRequested(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;  // Escape and the close box: as Cancel
    void done(int result) override;

private:
    Prompts& prompts_;
    CRegSettings& settings_;
    const SharedValues& values_;
    BackupScheduleState& schedule_;
    std::unique_ptr<Ui::frmDays> ui_;
    QButtonGroup* optdays_;
    QFrame* shape1_;
    qint16 daysAtOpening_ = 0;
    bool entryRejected_ = false;  // the entry check rejected the box and no key was pressed since
    bool closing_ = false;
};

}  // namespace kestrine
