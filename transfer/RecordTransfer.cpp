/*
 * Runs the two menu commands that bring records in from a CSV file and write them out to one. Both
 * first ask database() for the open database, which refuses while none is open or a record is
 * being edited. An import then goes from file to ImportPlan, to the preview where the user accepts
 * it, to the write and a refreshed record set; nothing is written before the preview is accepted.
 * An export goes from the clear-text warning to the choice of file and the write. Either ends with
 * a message on what was done.
 */
#include "transfer/RecordTransfer.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

#include "shell/SharedValues.h"
#include "platform/Errors.h"
#include "platform/Hourglass.h"
#include "platform/Prompts.h"
#include "platform/SameFile.h"
#include "platform/MainWindowStacking.h"
#include "platform/db/DataControl.h"
#include "platform/db/Database.h"
#include "records/RecordNavigation.h"
#include "records/cipher/FieldCipher.h"
#include "transfer/RecordExport.h"
#include "transfer/RecordImport.h"
#include "transfer/ReportText.h"
#include "transfer/frmImportPreview.h"

namespace kestrine {

namespace {

const QString kFilter = QStringLiteral("CSV files|*.csv|All files|*");
// Limit on the detail lines in the closing message of either command, which keeps the box short
// however many rows were refused.
constexpr qsizetype kListed = 20;

}  // namespace

// The references and the widget pointers are kept but not owned, so what they refer to must
// outlive this object. The menu connections use this as their context and end with it.
RecordTransfer::RecordTransfer(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                               const CipherKeys& keys, MainWindowStacking& stacking, const Widgets& widgets,
                               RecordNavigation& navigation)
    : prompts_(prompts), errors_(errors), values_(values), keys_(keys), stacking_(stacking), w_(widgets),
      navigation_(navigation)
{
    connect(w_.mnuImportRecords, &QAction::triggered, this, [this] { mnuImportRecords_Click(); });
    connect(w_.mnuExportRecords, &QAction::triggered, this, [this] { mnuExportRecords_Click(); });
}

QString RecordTransfer::exportWarningText()
{
    return QStringLiteral(
        "The exported file will hold every login name and password in clear text, not enciphered: anyone who "
        "can read the file can read them all.\r\n\r\n"
        "Kestrine makes the file readable only by you. Keep it in a safe place, and delete it when you no "
        "longer need it.\r\n\r\n"
        "Export all records?");
}

void RecordTransfer::warn(const QString& text)
{
    prompts_.warn(text, values_.productName);
}

Database* RecordTransfer::database(const QString& doing)
{
    // Without a record set there is no database to ask for, so the record set is tested first. The
    // caller gets null only after the user has been told why, and just has to return.
    Database* db = w_.Data1->recordset() ? w_.Data1->database() : nullptr;
    if (!db) {
        warn(QStringLiteral("No database is open, so there are no records to %1.").arg(doing));
        return nullptr;
    }
    // An import ends by rebuilding the record set under the record being edited, and an export
    // would miss the values typed but not yet saved.
    if (navigation_.held()) {
        warn(QStringLiteral("Please save or cancel the record you are editing before you %1 records.").arg(doing));
        return nullptr;
    }
    return db;
}

void RecordTransfer::mnuImportRecords_Click()
{
    trapCommon(errors_, [&] {
        Database* db = database(QStringLiteral("import"));
        if (!db)
            return;
        // The main window stays out of the top-most band while our dialogs are open.
        const MainWindowStacking::WhileOwnWindowOpen away(stacking_);
        FileRequest request;
        request.title = QStringLiteral("Import Records");
        request.filter = kFilter;
        request.initialFolder = values_.StartDirectory;
        const QString path = prompts_.openFile(request);
        if (path.isEmpty())
            return;

        ImportPlan plan;
        if (!readPlan(path, plan))
            return;
        // Only a file with neither good nor skipped rows stops here. If every row was skipped, the
        // preview still opens to show the reasons, with its Import button disabled.
        if (plan.rowCount == 0 && plan.skipped.isEmpty()) {
            prompts_.inform(QStringLiteral("The file holds no records: it has only its row of column names."),
                            values_.productName);
            return;
        }
        // Blank entries are left out, so a user list made up of blanks counts as empty in the test
        // below and the preview's combo box always has a name to pick.
        QStringList names;
        for (const QString& name : values_.UserNames)
            if (!name.isEmpty())
                names << name;
        if (plan.needsUserName() && names.isEmpty()) {
            warn(QStringLiteral("The records of this file need a user name, and the user list is empty.\r\n"
                                "Please add your name with \"Add/Review User List\" first."));
            return;
        }

        // The preview keeps a reference to plan, not a copy, so plan must stay alive and unchanged
        // while the dialog exists.
        frmImportPreview preview(plan, path, names, w_.window);
        if (preview.exec() != QDialog::Accepted)
            return;

        ImportResult result;
        // Caught here so that the message can say nothing was written. importRecords must
        // therefore leave the database as it was when it throws, and likewise when it reports a
        // cancel.
        try {
            result = writeWithProgress(*db, plan, preview.userName());
        } catch (const AppError& error) {
            warn(QStringLiteral("The records could not be imported; none of them was written.\r\n")
                 + error.description);
            return;
        }
        if (result.cancelled) {
            prompts_.inform(QStringLiteral("The import was cancelled. No records were written."),
                            values_.productName);
            return;
        }
        // The records are already stored at this point, so trouble in showing them is handled
        // apart from the outcome of the import.
        trapAlwaysShow(errors_, [&] { showRecords(); });
        prompts_.inform(importSummary(result, kListed), values_.productName);
    });
}

bool RecordTransfer::readPlan(const QString& path, ImportPlan& plan)
{
    // Returns false so that each check can report and leave in one statement. The reason is
    // appended after arg has run, so a percent sign in it is left alone.
    const auto refuse = [&](const QString& why) {
        warn(QStringLiteral("The file %1 cannot be imported.\r\n").arg(path) + why);
        return false;
    };
    // Opened only to test that it can be read and to learn its size; it is closed again before
    // planImport gets the path.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("It cannot be read: %1.").arg(file.errorString()));
    // The limit is 67108864 bytes, shown as 64 MB. A file of exactly that size still passes.
    if (file.size() > kMaxImportBytes)
        return refuse(QStringLiteral("It is larger than %1 MB, far more than a list of logins takes: it is "
                                     "probably not one.")
                          .arg(kMaxImportBytes / (1024 * 1024)));
    file.close();
    try {
        // Lives inside the try block, so it is gone before the catch shows its message. If
        // planImport throws, plan keeps its old value.
        Hourglass hourglass;
        plan = planImport(path, FieldCipher(keys_));
    } catch (const AppError& error) {
        return refuse(error.description);
    }
    return true;
}

ImportResult RecordTransfer::writeWithProgress(Database& db, const ImportPlan& plan, const QString& userName)
{
    // 999 rows run under the hourglass with no way to cancel; 1000 rows get the dialog.
    if (plan.rowCount < kProgressRows) {
        Hourglass hourglass;
        return importRecords(db, plan, userName);
    }
    // The casts to int hold because readPlan has limited the file's size, and with it the number
    // of rows, to far below what an int can count.
    QProgressDialog progress(QString(), QStringLiteral("Cancel"), 0, int(plan.rowCount), w_.window);
    progress.setWindowTitle(QStringLiteral("Import Records"));
    progress.setAccessibleName(QStringLiteral("Importing records"));
    // Events are processed during the import, so the other windows must be blocked: otherwise the
    // user could start a second command or edit a record halfway through.
    progress.setWindowModality(Qt::ApplicationModal);
    // Shows the dialog without Qt's usual delay. With closing and resetting turned off, it also
    // stays up when the count reaches its maximum, until this function returns.
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Called back by importRecords as it works. Processing events lets a click on Cancel arrive
    // before wasCanceled is asked, and returning false asks for the import to stop.
    return importRecords(db, plan, userName, [&](qsizetype done, qsizetype total) {
        progress.setLabelText(QStringLiteral("Importing records: %1 of %2").arg(done).arg(total));
        progress.setValue(int(done));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

// The new records join the record set, which is rebuilt from the file and shown from its start.
void RecordTransfer::showRecords()
{
    // Must come first: the move and the count that follow are meant for the rebuilt record set.
    w_.Data1->Refresh();
    navigation_.moveFirst(RecordNavigation::Switches::MenuAndToolbar);
    navigation_.showRecordCount();
}

void RecordTransfer::mnuExportRecords_Click()
{
    trapCommon(errors_, [&] {
        Database* db = database(QStringLiteral("export"));
        if (!db)
            return;
        // The main window stays out of the top-most band while our dialogs are open.
        const MainWindowStacking::WhileOwnWindowOpen away(stacking_);
        // Any answer but Yes ends the command before a file is even chosen, as the export puts
        // passwords in clear text.
        if (prompts_.askYesNo(exportWarningText(), values_.productName, Icon::Exclamation, Answer::No)
            != Answer::Yes)
            return;

        FileRequest request;
        request.title = QStringLiteral("Export Records");
        request.filter = kFilter;
        request.initialFolder = values_.StartDirectory;
        request.fileName = QStringLiteral("Kestrine records.csv");
        request.overwritePrompt = true;
        QString path = prompts_.saveFile(request);
        if (path.isEmpty())
            return;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".csv");
        // Tested on the final path, after a suffix may have been added, since that is the file
        // about to be written. Exporting over the open database would destroy the records being
        // read.
        if (sameFile(path, db->name())) {
            warn(QStringLiteral("The records cannot be exported into %1: it is the database now open.").arg(path));
            return;
        }

        ExportResult result;
        try {
            Hourglass hourglass;
            result = exportRecords(*db, FieldCipher(keys_), path);
        } catch (const AppError& error) {
            warn(QStringLiteral("The records could not be exported.\r\n") + error.description);
            return;
        }
        QString text = QStringLiteral("%1 exported to %2.\r\nOnly you can read the file.")
                           .arg(plural(result.exported, "record", "records"), path);
        // No line break is needed after the colon, as listedLines starts each of its lines with
        // one.
        if (!result.notExported.isEmpty())
            text += QStringLiteral("\r\n\r\n%1 not exported:")
                        .arg(plural(result.notExported.size(), "record", "records"))
                    + listedLines(result.notExported, kListed);
        prompts_.inform(text, values_.productName);
    });
}

}  // namespace kestrine
