#pragma once
// The main window's side of merging copies of its database: the Database menu's "Merge Another
// Copy..." with its preview, the conflicted copies a sync engine leaves beside the database
// (looked for at start-up and whenever the folder changes), and "Show Changes", the list of what
// the last merge took in. The first status panel says how many changes came in.
#include <QObject>
#include <QString>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/Sodium.h"
#include "platform/db/Recordset.h"

class QAction;
class QFileSystemWatcher;
class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
class DataControl;
class Database;
class StatusPanels;
struct MergeReport;
struct SharedValues;
class ChangedFileGuard;

// It also guards the open file against being replaced on disk (see sync/ChangedFile.h): before
// every save, when the main window becomes active and when the folder changes.
class CopyMerging : public QObject, private RecordsetListener {
    Q_OBJECT
public:
    struct Widgets {
        QWidget* window;  // the main window
        DataControl* Data1;  // its open database takes the merges
        StatusPanels* status;
        QAction* mnuMergeCopy;
        QAction* mnuShowChanges;
    };
    // `held` says whether a record is being edited (its typed values are not stored yet).
    // `showRecords` shows the record set afresh from the file.
    CopyMerging(Prompts& prompts, ErrorReporter& errors, const SharedValues& values, const Widgets& widgets,
                std::function<bool()> held, std::function<void()> showRecords);
    ~CopyMerging() override;

    void mnuMergeCopy_Click();
    void mnuShowChanges_Click();
    // Merges and moves aside the conflicted copies beside the open database; watches its folder
    // from then on. Called once the main window shows its records.
    void mergeConflictedCopies();

    static QString mergedText(int changes);  // the first status panel after a merge
    static QString previewText(const QString& file, const MergeReport& report);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recordsetMoved(Recordset&) override;
    void guardFile();
    void takeInChangedFile();
    void watchFolder();
    void took(const QString& from, const MergeReport& report);
    void warn(const QString& text);
    SecretBytes askPassword(const QString& copy);

    Prompts& prompts_;
    ErrorReporter& errors_;
    const SharedValues& values_;
    Widgets w_;
    std::function<bool()> held_;
    std::function<void()> showRecords_;
    QFileSystemWatcher* watcher_ = nullptr;
    QString watched_;
    bool merging_ = false;
    std::shared_ptr<ChangedFileGuard> guard_;
    QStringList changes_;  // what the last merges took in, one line each
    QSet<QString> refused_;  // conflicted copies already reported as not mergeable
    int changeCount_ = 0;
};

}  // namespace kestrine
