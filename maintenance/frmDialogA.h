#pragma once
// The maintenance window: five buttons, a small menu and a painted gradient. It only chooses:
// a button closes it with its choice, and its owner runs the procedure once it is closed.
#include <QDialog>
#include <QList>
#include <memory>

#include "maintenance/Grad.h"

namespace Ui {
class frmDialogA;
}

namespace kestrine {

class Prompts;
class ErrorReporter;
class CRegSettings;
struct SharedValues;
struct BackupScheduleState;

class frmDialogA : public QDialog {
    Q_OBJECT
public:
    // What the window was closed with; the close box chooses nothing.
    enum Choice {
        NoChoice = 0,
        DifferentChoice,
        CompactChoice,
        RepairChoice,
        BackupChoice,
        CancelChoice,
        ChangeDefaultChoice
    };

    // `schedule` gives the last backup date the window shows.
    frmDialogA(Prompts& prompts, ErrorReporter& errors, CRegSettings& settings, SharedValues& values,
               const BackupScheduleState& schedule, QWidget* parent = nullptr);
    ~frmDialogA() override;

    void Form_Load();
    void Form_Resize();
    void Label1_Click();
    void cmd1_Click() { done(DifferentChoice); }
    void cmd2_Click() { done(CompactChoice); }
    void cmd3_Click() { done(RepairChoice); }
    void cmd4_Click() { done(BackupChoice); }
    void cmd5_Click() { done(CancelChoice); }
    void mnuChangeDefault_Click() { done(ChangeDefaultChoice); }
    void mnuFileExit_Click() { emit programEndRequested(); }
    void mnuFileContents_Click();
    void mnuFileMaintHelp_Click();

    // Closes the window (running its close step) if it is open.
    void closeWindow();
    // The bands painted at the last resize.
    const QList<Grad::Band>& bands() const { return bands_; }

    // The close step: writes the error-message switch to ShowErrors.
    void done(int choice) override;

signals:
    void displayDefaultRequested();
    void helpRequested(const QString& helpFile, int command, int context);
    void programEndRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Prompts& prompts_;
    ErrorReporter& errors_;
    CRegSettings& settings_;
    SharedValues& values_;
    const BackupScheduleState& schedule_;
    std::unique_ptr<Ui::frmDialogA> ui_;
    QList<Grad::Band> bands_;
};

}  // namespace kestrine
