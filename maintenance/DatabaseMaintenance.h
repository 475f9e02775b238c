#pragma once
// Choosing, backing up, compacting and repairing database files: the procedures that the
// maintenance window, the main window's Database menu and the exit-time backup prompt run.
// Each talks to the user through message boxes and file dialogs and ends through its own
// failure steps; the file work itself is done by the whole-file operations beside it.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
class CRegSettings;
struct SharedValues;
struct BackupScheduleState;
class AppError;
class DataControl;
class frmDialogA;

class DatabaseMaintenance : public QObject {
    Q_OBJECT
public:
    // `data` is the main window's data control, which every load rebinds; `owner` the main
    // window, over which the maintenance window opens; `schedule` the backup schedule it shows.
    DatabaseMaintenance(Prompts& prompts, ErrorReporter& errors, CRegSettings& settings, SharedValues& values,
                        const BackupScheduleState& schedule, DataControl& data, QWidget* owner);
    ~DatabaseMaintenance() override;

    void BackupDatabase();
    void CompactDatabase();
    void DifferentDatabase();
    void MaintCancel();
    void RepairDatabase();
    void ChangeDefault();
    void DataBaseBackUP();
    void ChangeDatabaseFromProg();
    void DisplayDefault();

    // The main window's Database menu.
    void mnuBackup_Click() { DataBaseBackUP(); }
    void mnuChangeDefaultData_Click() { ChangeDatabaseFromProg(); }
    void mnuDisplayDefaultData_Click() { DisplayDefault(); }

    // Shows the maintenance window modally, then runs what it was closed with.
    void showWindow();
    // The window, created on first use.
    frmDialogA& window();
    bool windowCreated() const { return window_ != nullptr; }

    // What File, Exit of the window does: end the program at once. Tests put their own here.
    void setProgramEnd(std::function<void()> end) { programEnd_ = std::move(end); }

signals:
    void helpRequested(const QString& helpFile, int command, int context);

private:
    void closeWindow();
    // "Are you sure you want to <verb> this Database?", Yes the default; false on No.
    bool confirmed(const QString& verb);
    QString chooseOpen(const QString& title, const QString& filter, bool mustExist = false);
    QString chooseSave(const QString& title, const QString& filter, const QString& fileName,
                       bool overwritePrompt);
    struct Backup {
        QString source, destination;
        QString olderKept;  // the existing backup a damaged copy was not let replace
        QString text() const;  // "Database ... Backed Up As ..."
    };
    Backup backUp();
    void load(const QString& path);
    // An encrypted file whose key this run does not hold yet asks for its password; throws the
    // cancel when none is given, or what is wrong with the file. `toRepair`: only the password
    // is checked, not the file's parts, which its repair reads as far as they still open.
    void unlockIfEncrypted(const QString& path, bool toRepair = false);
    // Whether `path` opens as a database of ours; says why not when it does not.
    bool usableAsDefault(const QString& path);
    void refuseBound(const QString& path, const QString& what) const;
    // Backup, compaction and repair end alike: a cancel offers the default database, any other
    // failure goes on to Different Database, having said why when `sayWhy`.
    void cancelledOrOn(const AppError& error, const QString& text, const QString& title, bool sayWhy);
    // The Yes/No box offering the default database: true when the user chose it.
    bool offerDefault(const QString& text, const QString& title);

    Prompts& prompts_;
    ErrorReporter& errors_;
    CRegSettings& settings_;
    SharedValues& values_;
    const BackupScheduleState& schedule_;
    DataControl& data_;
    QWidget* owner_;
    std::unique_ptr<frmDialogA> window_;
    std::function<void()> programEnd_;
};

}  // namespace kestrine
