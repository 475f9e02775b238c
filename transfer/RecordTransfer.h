#pragma once
// The Database menu's import and export of records as CSV files: choosing the file, the import
// preview and its progress, the export's warning, and the record set shown afresh afterwards.
#include <QObject>
#include <QString>

class QAction;
class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
struct SharedValues;
struct CipherKeys;
class MainWindowStacking;
struct ImportPlan;
struct ImportResult;
class Database;
class DataControl;
class RecordNavigation;

class RecordTransfer : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QWidget* window;  // the main window: owns the dialogs, leaves the top band for them
        DataControl* Data1;  // its open database takes the import and gives the export
        QAction* mnuImportRecords;
        QAction* mnuExportRecords;
    };
    // Files with at least this many rows to write show a progress bar that can cancel the import.
    static constexpr qsizetype kProgressRows = 1000;
    // Larger files are refused before they are read: no list of logins comes near it.
    static constexpr qint64 kMaxImportBytes = 64 * 1024 * 1024;

    // The main window leaves the top-most band, by `stacking`, while the import's and the
    // export's windows are open.
    RecordTransfer(Prompts& prompts, ErrorReporter& errors, const SharedValues& values, const CipherKeys& keys,
                   MainWindowStacking& stacking, const Widgets& widgets, RecordNavigation& navigation);

    void mnuImportRecords_Click();
    void mnuExportRecords_Click();

    // The warning shown before every export.
    static QString exportWarningText();

private:
    // The database to work on, or nothing after saying why there is none (unbound, or a record
    // is being edited and its typed values are not stored yet).
    Database* database(const QString& doing);
    bool readPlan(const QString& path, ImportPlan& plan);
    ImportResult writeWithProgress(Database& db, const ImportPlan& plan, const QString& userName);
    void showRecords();
    void warn(const QString& text);

    Prompts& prompts_;
    ErrorReporter& errors_;
    const SharedValues& values_;
    const CipherKeys& keys_;
    MainWindowStacking& stacking_;
    Widgets w_;
    RecordNavigation& navigation_;
};

}  // namespace kestrine
