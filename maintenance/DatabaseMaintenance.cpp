#include "maintenance/DatabaseMaintenance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "shell/CRegSettings.h"
#include "shell/SharedValues.h"
#include "maintenance/DatabaseFiles.h"
#include "maintenance/HistoryRetention.h"
#include "maintenance/frmDialogA.h"
#include "platform/Errors.h"
#include "platform/Hourglass.h"
#include "platform/Prompts.h"
#include "platform/SameFile.h"
#include "platform/TextConvert.h"
#include "platform/db/DataControl.h"
#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/SealedFile.h"
#include "records/RecordBinding.h"
#include "security/frmFilePassword.h"

namespace kestrine {

namespace {

const QString kSource = QStringLiteral("Kestrine");
const QString CRLF = QStringLiteral("\r\n");
const QString kFilterA = QStringLiteral("(*.mdb)|*.mdb");
const QString kFilterB = QStringLiteral("Database Files: .mdb|*.mdb");
const QString kSuggestedName = QStringLiteral("Travik.mdb");

AppError cancelled()
{
    return AppError(ErrCancelled, QStringLiteral("CommonDialog"), QStringLiteral("Cancel was selected."));
}

bool isCancel(const AppError& error)
{
    return error.number == ErrCancelled;
}

FileRequest fileRequest(const QString& title, const QString& filter, const QString& folder,
                        const QString& fileName)
{
    FileRequest request;
    request.title = title;
    request.filter = filter;
    request.initialFolder = folder;
    request.fileName = fileName;
    return request;
}

// A file dialog's choice; no choice is a cancel.
QString chosen(const QString& path)
{
    if (path.isEmpty())
        throw cancelled();
    return path;
}

QString loadDefaultOrAnother(const QString& what)
{
    return what + QStringLiteral(" canceled, Click Yes to load Default Database") + CRLF + CRLF
           + QStringLiteral("or No to load another Database.");
}

QString records(qint64 n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
}

// What a repair did: the plain word when nothing was lost, otherwise how much came back and
// where the damaged original lies, so that the user can still look for the rest.
QString repairResultText(const QString& path, const RepairReport& report)
{
    if (!report.damaged || report.rowsBefore == report.rowsKept)
        return QStringLiteral("Repair of ") + path + QStringLiteral(" sucessful.");
    const QString recovered =
        report.rowsBefore < 0
            ? QStringLiteral("Repair of ") + path + QStringLiteral(" recovered ") + records(report.rowsKept)
                  + QStringLiteral(". Some records may be lost: the damage hides how many the file held.")
            : QStringLiteral("Repair of ") + path + QStringLiteral(" recovered ")
                  + QString::number(report.rowsKept) + QStringLiteral(" of ") + records(report.rowsBefore)
                  + QLatin1Char('.');
    return recovered + CRLF + CRLF + QStringLiteral("The damaged original was kept as") + CRLF
           + report.damagedCopy;
}

// What a compaction's retention took from the history, as a paragraph of its own; nothing
// when no retention is set.
QString historyRemovedText(const HistoryRetention& retention, qint64 removed)
{
    if (!retention.on())
        return {};
    const QString sentence = removed == 0 ? QStringLiteral("No old versions were removed from the history.")
                             : removed == 1
                                 ? QStringLiteral("1 old version was removed from the history.")
                                 : QString::number(removed)
                                       + QStringLiteral(" old versions were removed from the history.");
    return sentence + CRLF + CRLF;
}

bool rowsLost(const RepairReport& report)
{
    return report.damaged && report.rowsBefore != report.rowsKept;
}

// The window stays painted while a long piece of work runs; what the user types waits.
void keepPainted()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

DatabaseMaintenance::DatabaseMaintenance(Prompts& prompts, ErrorReporter& errors, CRegSettings& settings,
                                         SharedValues& values, const BackupScheduleState& schedule,
                                         DataControl& data, QWidget* owner)
    : prompts_(prompts), errors_(errors), settings_(settings), values_(values), schedule_(schedule),
      data_(data), owner_(owner), programEnd_([] {
          // At once: no window's close step runs, nothing reaches the settings.
          std::fflush(nullptr);
          std::_Exit(0);
      })
{ }

DatabaseMaintenance::~DatabaseMaintenance() = default;

frmDialogA& DatabaseMaintenance::window()
{
    if (!window_) {
        window_ = std::make_unique<frmDialogA>(prompts_, errors_, settings_, values_, schedule_, owner_);
        connect(window_.get(), &frmDialogA::displayDefaultRequested, this, [this] { DisplayDefault(); });
        connect(window_.get(), &frmDialogA::helpRequested, this, &DatabaseMaintenance::helpRequested);
        connect(window_.get(), &frmDialogA::programEndRequested, this, [this] { programEnd_(); });
    }
    return *window_;
}

void DatabaseMaintenance::showWindow()
{
    frmDialogA& w = window();
    w.Form_Load();
    switch (w.exec()) {
    case frmDialogA::DifferentChoice: DifferentDatabase(); break;
    case frmDialogA::CompactChoice: CompactDatabase(); break;
    case frmDialogA::RepairChoice: RepairDatabase(); break;
    case frmDialogA::BackupChoice: BackupDatabase(); break;
    case frmDialogA::CancelChoice: MaintCancel(); break;
    case frmDialogA::ChangeDefaultChoice: ChangeDefault(); break;
    default: break;
    }
}

void DatabaseMaintenance::closeWindow()
{
    if (window_)
        window_->closeWindow();
}

QString DatabaseMaintenance::chooseOpen(const QString& title, const QString& filter, bool mustExist)
{
    FileRequest request = fileRequest(title, filter, values_.StartDirectory, kSuggestedName);
    request.mustExist = mustExist;
    return chosen(prompts_.openFile(request));
}

QString DatabaseMaintenance::chooseSave(const QString& title, const QString& filter, const QString& fileName,
                                        bool overwritePrompt)
{
    FileRequest request = fileRequest(title, filter, values_.StartDirectory, fileName);
    request.overwritePrompt = overwritePrompt;
    return chosen(prompts_.saveFile(request));
}

// Open-and-bind; a file that fails leaves the binding that worked before.
void DatabaseMaintenance::load(const QString& path)
{
    const QString before = data_.recordset() ? data_.DatabaseName() : QString();
    try {
        unlockIfEncrypted(path);
        openAndBind(data_, path);
    } catch (...) {
        if (!before.isEmpty() && !data_.recordset())
            ignoreError([&] { openAndBind(data_, before); });
        throw;
    }
}

void DatabaseMaintenance::unlockIfEncrypted(const QString& path, bool toRepair)
{
    if (!sealed::isSealedFile(path) || sealed::rememberedKey(path))
        return;
    for (;;) {
        frmFilePassword ask(QStringLiteral("Encrypted Database"),
                            QStringLiteral("The database '%1' is encrypted. Type the master password it was "
                                           "encrypted with.")
                                .arg(path),
                            owner_);
        if (ask.exec() != QDialog::Accepted)
            throw cancelled();
        try {
            Hourglass hourglass;
            const SecretBytes typed = ask.takePassword();
            sealed::rememberKey(path,
                                toRepair ? sealed::keyOfFile(path, typed) : sealed::unlockFile(path, typed));
            return;
        } catch (const AppError& error) {
            // Another try for a wrong password; a bad file is named and left as it is.
            if (error.number != dberr::WrongPassword)
                throw;
            errors_.reportAlways(error);
        }
    }
}

// The bound file is open: replacing or rebuilding it would leave the data control writing
// into a file that no longer has a name.
void DatabaseMaintenance::refuseBound(const QString& path, const QString& what) const
{
    if (data_.recordset() && sameFile(path, data_.DatabaseName()))
        throw AppError(kFileInUse, kSource,
                       QStringLiteral("Could not use '%1'; it is the database now open, which cannot be %2.")
                           .arg(path, what));
}

bool DatabaseMaintenance::offerDefault(const QString& text, const QString& title)
{
    return prompts_.askYesNo(text, title, Icon::Information, Answer::Yes) == Answer::Yes;
}

void DatabaseMaintenance::cancelledOrOn(const AppError& error, const QString& text, const QString& title,
                                        bool sayWhy)
{
    closeWindow();
    if (isCancel(error)) {
        if (offerDefault(text, title))
            MaintCancel();
        else
            DifferentDatabase();
        return;
    }
    if (sayWhy)
        errors_.reportAlways(error);
    DifferentDatabase();
}

// Steps 3 to 7 of both backups. A damaged source is said so before anything is written: Yes
// repairs it and backs up the rebuilt file, No backs it up as it is, but never over an older
// backup, which may be the last good copy; Cancel stops as a cancelled dialog does.
DatabaseMaintenance::Backup DatabaseMaintenance::backUp()
{
    Backup done;
    done.source = chooseOpen(QStringLiteral("Select the file to Backup"), kFilterA, true);
    bool damaged = false;
    {
        Hourglass hourglass;
        damaged = isDamagedDatabase(done.source, keepPainted);
    }
    if (damaged) {
        MessageRequest ask;
        ask.text = QStringLiteral("The database ") + done.source + QStringLiteral(" is damaged.") + CRLF
                   + CRLF + QStringLiteral("A backup of it would be damaged too.") + CRLF + CRLF
                   + QStringLiteral("Click Yes to repair it first, No to back it up as it is,") + CRLF
                   + QStringLiteral("or Cancel to stop the backup.");
        ask.title = QStringLiteral("Backup Database");
        ask.buttons = Buttons::YesNoCancel;
        ask.icon = Icon::Exclamation;
        ask.defaultButton = Answer::Yes;
        const Answer answer = prompts_.message(ask);
        if (answer == Answer::Cancel)
            throw cancelled();
        if (answer == Answer::Yes) {
            unlockIfEncrypted(done.source, true);
            RepairReport report;
            {
                Hourglass hourglass;
                refuseBound(done.source, QStringLiteral("rebuilt"));
                report = repairDatabaseFile(done.source, keepPainted);
            }
            MessageRequest repaired;
            repaired.text = repairResultText(done.source, report);
            repaired.title = QStringLiteral("Database Repair Complete");
            repaired.icon = rowsLost(report) ? Icon::Exclamation : Icon::Information;
            prompts_.message(repaired);
            damaged = false;
        }
    }
    done.destination = chooseSave(QStringLiteral("Backup Database File - Save As"), kFilterA,
                                  QStringLiteral("Travik") + values_.BackupStamp + QStringLiteral(".mdb"),
                                  true);
    if (damaged && (QFileInfo::exists(done.destination) || QFileInfo(done.destination).isSymLink())) {
        done.olderKept = done.destination;
        done.destination = damagedCopyName(done.destination);
    }
    Hourglass hourglass;
    refuseBound(done.destination, QStringLiteral("replaced"));
    backupDatabaseFile(done.source, done.destination, keepPainted);
    // A damaged copy is no backup to count the schedule from.
    if (!damaged)
        settings_.SaveSetting(kSettings, QStringLiteral("BackDate"), toShortDate(QDate::currentDate()));
    return done;
}

QString DatabaseMaintenance::Backup::text() const
{
    QString text = QStringLiteral("Database ") + source + CRLF + CRLF + QStringLiteral(" Backed Up As ")
                   + CRLF + CRLF + destination;
    if (!olderKept.isEmpty())
        text += CRLF + CRLF + QStringLiteral("The older backup ") + olderKept + QStringLiteral(" was kept.");
    return text;
}

void DatabaseMaintenance::BackupDatabase()
{
    try {
        closeWindow();
        prompts_.inform(QStringLiteral("This will Backup your database files"),
                        QStringLiteral("Backup Database"));
        const Backup done = backUp();
        if (offerDefault(done.text() + CRLF + CRLF
                             + QStringLiteral("Click Yes to continue loading with Default Database or") + CRLF
                             + QStringLiteral("No to open a different Database."),
                         QStringLiteral("Backup Complete")))
            load(values_.DefaultDatabasePath);
        else
            DifferentDatabase();
    } catch (...) {
        // Whatever the error switch says: the user must not believe a backup exists.
        cancelledOrOn(currentError(kSource), loadDefaultOrAnother(QStringLiteral("Backup")),
                      QStringLiteral("Back-up Canceled"), true);
    }
}

void DatabaseMaintenance::DataBaseBackUP()
{
    try {
        MessageRequest ask;
        ask.text = QStringLiteral("This will Backup your database files");
        ask.title = QStringLiteral("Backup Database");
        ask.buttons = Buttons::OkCancel;
        if (prompts_.message(ask) == Answer::Cancel)
            return;
        const Backup done = backUp();
        prompts_.inform(done.text(), QStringLiteral("Backup Complete"));
    } catch (...) {
        const AppError error = currentError(kSource);
        closeWindow();
        if (isCancel(error)) {
            prompts_.inform(QStringLiteral("Backup canceled"), QStringLiteral("Back-up Canceled"));
            errors_.report(error);
        } else {
            errors_.reportAlways(error);  // the user must not believe a backup exists
        }
    }
}

bool DatabaseMaintenance::confirmed(const QString& verb)
{
    return prompts_.askYesNo(QStringLiteral("Are you sure you want to ") + verb + CRLF
                                 + QStringLiteral("this Database?"),
                             verb + QStringLiteral(" Database"), Icon::Question, Answer::Yes)
           != Answer::No;
}

void DatabaseMaintenance::CompactDatabase()
{
    try {
        closeWindow();
        if (!confirmed(QStringLiteral("Compact"))) {
            showWindow();
            return;
        }
        prompts_.inform(QStringLiteral("The database file's name is Travik.mdb"),
                        QStringLiteral("File Name"));
        const QString source = chooseOpen(QStringLiteral("Select the file to Compact"), kFilterA);
        const QString destination = chooseSave(QStringLiteral("Compacted Database File - Save As"), kFilterA,
                                               QStringLiteral("CTravik.mdb"), false);
        const HistoryRetention retention = readHistoryRetention(settings_);
        qint64 removed = 0;
        unlockIfEncrypted(source);
        {
            Hourglass hourglass;
            removed = compactDatabaseFile(source, destination, keepPainted, retention);
        }
        prompts_.inform(QStringLiteral("Database ") + source + CRLF + CRLF + QStringLiteral(" Compacted to ")
                            + CRLF + CRLF + destination + CRLF + CRLF + historyRemovedText(retention, removed)
                            + QStringLiteral("Please select the Database to open"),
                        QStringLiteral("Database Compaction Complete"));
        DifferentDatabase();
    } catch (...) {
        cancelledOrOn(currentError(kSource), loadDefaultOrAnother(QStringLiteral("Database Compaction")),
                      QStringLiteral("Database Compaction Canceled"), true);
    }
}

void DatabaseMaintenance::RepairDatabase()
{
    try {
        closeWindow();
        if (!confirmed(QStringLiteral("Repair"))) {
            showWindow();
            return;
        }
        prompts_.inform(QStringLiteral("The database file's name is ") + values_.DefaultDatabasePath,
                        QStringLiteral("File Name"));
        const QString path = chooseOpen(QStringLiteral("Select the file to Repair"), kFilterB);
        unlockIfEncrypted(path, true);
        RepairReport report;
        {
            Hourglass hourglass;
            refuseBound(path, QStringLiteral("rebuilt"));
            report = repairDatabaseFile(path, keepPainted);
        }
        MessageRequest done;
        done.text = repairResultText(path, report) + CRLF + CRLF
                    + QStringLiteral("Please select the Database to open");
        done.title = QStringLiteral("Database Repair Complete");
        done.icon = rowsLost(report) ? Icon::Exclamation : Icon::Information;
        prompts_.message(done);
        DifferentDatabase();
    } catch (...) {
        cancelledOrOn(currentError(kSource), loadDefaultOrAnother(QStringLiteral("Database Repair")),
                      QStringLiteral("Database Repair Canceled"), false);
    }
}

void DatabaseMaintenance::DifferentDatabase()
{
    // Every failure but a cancel answered with Yes starts it over: a loop, not a call in a call.
    for (;;) {
        try {
            closeWindow();
            MessageRequest ask;
            ask.text = QStringLiteral("Please select the Database");
            ask.title = QStringLiteral("Select Database");
            ask.buttons = Buttons::OkCancel;
            if (prompts_.message(ask) == Answer::Cancel) {
                prompts_.inform(QStringLiteral("Loading default database."),
                                QStringLiteral("Loading default"));
                return;
            }
            const QString path = chooseOpen(QStringLiteral("Select Database"), kFilterA);
            load(path);
            prompts_.inform(QStringLiteral("Loading  ") + path, QStringLiteral("Loading Database"));
            values_.OtherDatabaseLoaded = true;
            return;
        } catch (...) {
            const AppError error = currentError(kSource);
            closeWindow();
            if (isCancel(error)
                && offerDefault(loadDefaultOrAnother(QStringLiteral("Action")),
                                QStringLiteral("Action Canceled"))) {
                MaintCancel();
                return;
            }
        }
    }
}

void DatabaseMaintenance::MaintCancel()
{
    try {
        closeWindow();
        load(values_.DefaultDatabasePath);
    } catch (...) {
        const AppError error = currentError(kSource);
        closeWindow();
        errors_.report(error);
    }
}

void DatabaseMaintenance::ChangeDefault()
{
    try {
        closeWindow();
        MessageRequest ask;
        ask.text = QStringLiteral("Please select the Database");
        ask.title = QStringLiteral("Select Database");
        ask.buttons = Buttons::OkCancel;
        if (prompts_.message(ask) == Answer::Cancel) {
            MessageRequest none;
            none.text = QStringLiteral("No Database will be loaded.");
            none.title = QStringLiteral("No Database Selected");
            none.icon = Icon::Critical;
            prompts_.message(none);
            return;
        }
        const QString path = chooseOpen(QStringLiteral("Select Database"), kFilterA);
        values_.DefaultDatabasePath = path;
        settings_.SaveSetting(kSettings, QStringLiteral("DefaultDataFile"), path);
        load(path);
        prompts_.inform(QStringLiteral("Loading  ") + path, QStringLiteral("Loading Database"));
    } catch (...) {
        const AppError error = currentError(kSource);
        closeWindow();
        if (isCancel(error)
            && offerDefault(loadDefaultOrAnother(QStringLiteral("Action")),
                            QStringLiteral("Action Canceled")))
            MaintCancel();
        else
            DifferentDatabase();
    }
}

// The default is opened only at the next start, where a file that does not open as our
// database leaves the program without records; so it must open now, as the start opens it.
bool DatabaseMaintenance::usableAsDefault(const QString& path)
{
    try {
        unlockIfEncrypted(path);
        Hourglass hourglass;
        Database::open(path, Database::Access::ReadOnly);
        return true;
    } catch (const AppError& error) {
        MessageRequest refused;
        refused.text = QStringLiteral("This file cannot be your default database:") + CRLF + CRLF + path
                       + CRLF + CRLF + error.description + CRLF + CRLF
                       + QStringLiteral("Your default database is still") + CRLF + CRLF
                       + values_.DefaultDatabasePath;
        refused.title = values_.productName;
        refused.icon = Icon::Exclamation;
        prompts_.message(refused);
        return false;
    }
}

void DatabaseMaintenance::ChangeDatabaseFromProg()
{
    try {
        MessageRequest ask;
        ask.text = QStringLiteral("Please select Default Database");
        ask.title = QStringLiteral("Select Database");
        ask.buttons = Buttons::OkCancel;
        if (prompts_.message(ask) == Answer::Cancel)
            return;
        const QString path = chooseOpen(QStringLiteral("Select Database"), kFilterA);
        if (!usableAsDefault(path))
            return;
        values_.DefaultDatabasePath = path;
        settings_.SaveSetting(kSettings, QStringLiteral("DefaultDataFile"), path);
        prompts_.inform(QStringLiteral("Your new default database is") + CRLF + CRLF + path + CRLF + CRLF
                            + QStringLiteral("This will take effect the next time") + CRLF
                            + QStringLiteral("you start ") + values_.productName,
                        values_.productName);
    } catch (...) {
        const AppError error = currentError(kSource);
        if (isCancel(error))
            prompts_.inform(QStringLiteral("Action canceled"), values_.productName);
        errors_.report(error);
    }
}

void DatabaseMaintenance::DisplayDefault()
{
    trapCommon(errors_, [this] {
        prompts_.inform(QStringLiteral("Current Default Database is") + CRLF + values_.DefaultDatabasePath,
                        values_.productName);
    });
}

}  // namespace kestrine
