/*
 * Merges other copies into the open database on behalf of the main window and tells the user what
 * came in. A merge starts from the menu, when the window becomes active, after the watched folder
 * changes, or inside the guard before a write. The reports end in took(), which adds them to one
 * list and one total, shows the records afresh and enables the list's menu entry. The merges the
 * user did not ask for share the flag merging_, so one cannot start inside another, and they hold
 * back while held_() reports a record being edited.
 */
#include "sync/CopyMerging.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "platform/Errors.h"
#include "platform/Hourglass.h"
#include "platform/Prompts.h"
#include "platform/SameFile.h"
#include "platform/db/DataControl.h"
#include "platform/db/Database.h"
#include "platform/widgets/StatusPanels.h"
#include "security/frmFilePassword.h"
#include "shell/SharedValues.h"
#include "sync/ChangedFile.h"
#include "sync/ConflictedCopies.h"
#include "sync/RecordMerge.h"
#include "sync/SealedCopy.h"

namespace kestrine {

namespace {

// The message of mnuShowChanges_Click lists at most this many lines and sums up the rest in one
// more.
constexpr int kListed = 30;

// Gives "1 record" for 1 and the plural for any other number, so zero reads "0 records".
QString count(int n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

const char* kindText(MergeReport::Kind kind)
{
    switch (kind) {
    case MergeReport::Kind::Added: return "Added";
    case MergeReport::Kind::Changed: return "Changed";
    case MergeReport::Kind::Deleted: return "Deleted";
    }
    return "";
}

}  // namespace

// The menu entry for the list starts disabled because there is nothing to list until took() has
// run once. Following Data1 is what brings recordsetMoved, and with it the guard, to each database
// opened later.
CopyMerging::CopyMerging(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                         const Widgets& widgets, std::function<bool()> held, std::function<void()> showRecords)
    : prompts_(prompts), errors_(errors), values_(values), w_(widgets), held_(std::move(held)),
      showRecords_(std::move(showRecords))
{
    w_.mnuShowChanges->setEnabled(false);
    connect(w_.mnuMergeCopy, &QAction::triggered, this, [this] { mnuMergeCopy_Click(); });
    connect(w_.mnuShowChanges, &QAction::triggered, this, [this] { mnuShowChanges_Click(); });
    w_.Data1->follow(this);
    w_.window->installEventFilter(this);
}

CopyMerging::~CopyMerging()
{
    // The guard is held by a shared pointer and may outlive this object, so the callback that
    // captures `this` is taken off it first.
    if (guard_)
        guard_->merged = nullptr;
    w_.Data1->unfollow(this);
}

// Every database the data control opens is guarded from its first row on.
void CopyMerging::recordsetMoved(Recordset&)
{
    guardFile();
}

// Can be called as often as wanted: it returns early when the present guard already watches this
// database's connection, and attaches a new one only after another connection was opened.
void CopyMerging::guardFile()
{
    Database* db = w_.Data1->database();
    if (!db || (guard_ && guard_->guards(*db)))
        return;
    guard_ = ChangedFileGuard::attach(*db);
    guard_->askPassword = [this](const QString& copy) { return askPassword(copy); };
    const QString name = QFileInfo(db->name()).fileName();
    // The name is captured by value because the database may be another one by the time the
    // callback runs. The timer has `this` as its context, so a call still waiting is dropped when
    // this object is destroyed.
    guard_->merged = [this, name](const MergeReport& report) {
        // Merged before a write: the records are shown afresh once that write is done.
        QTimer::singleShot(0, this, [this, name, report] {
            trapCommon(errors_, [&] { took(QStringLiteral("%1 as changed on disk").arg(name), report); });
        });
    };
}

// The event is only looked at, not used up: the base class's answer lets it go on to the window.
bool CopyMerging::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == w_.window && event->type() == QEvent::WindowActivate)
        takeInChangedFile();
    return QObject::eventFilter(watched, event);
}

// A file replaced on disk is taken in at once, unless a record is being typed: its save does it.
void CopyMerging::takeInChangedFile()
{
    Database* db = w_.Data1->recordset() ? w_.Data1->database() : nullptr;
    // Closing a password window or a message makes the main window active again, which leads back
    // here through eventFilter. merging_ stops that second call while the first is still at work.
    if (!db || merging_ || held_())
        return;
    // Makes sure that guard_ exists and belongs to the database now open before it is used below.
    guardFile();
    merging_ = true;
    trapCommon(errors_, [&] {
        bool reopen = false;
        // Without `reopen` the report needs no handling here, since the guard announces its merges
        // through the `merged` callback set in guardFile().
        const MergeReport incoming = guard_->takeInChanges(*db, &reopen);
        // The file on disk holds all of ours already: show it as it is.
        if (reopen) {
            // took() shows the records itself but returns early on a report without changes, so
            // that case has to call showRecords_ on its own.
            if (incoming.changes() > 0)
                took(QStringLiteral("%1 as changed on disk").arg(QFileInfo(db->name()).fileName()), incoming);
            else
                trapAlwaysShow(errors_, [&] { showRecords_(); });
        }
    });
    merging_ = false;
}

QString CopyMerging::mergedText(int changes)
{
    return QStringLiteral("Merged %1 %2 from another copy").arg(changes).arg(changes == 1 ? "change" : "changes");
}

QString CopyMerging::previewText(const QString& file, const MergeReport& report)
{
    // The four texts go into one arg() call, which fills the places in a single pass: a file name
    // that contains "%2" is not taken for a place to fill. With 2 added, 1 changed and none
    // deleted it reads "will add 2 records, change 1 record and delete 0 records".
    return QStringLiteral("Merging %1 into the open database will add %2, change %3 and delete %4.\r\n\r\n"
                          "Merge it now?")
        .arg(file, count(report.count(MergeReport::Kind::Added), "record", "records"),
             count(report.count(MergeReport::Kind::Changed), "record", "records"),
             count(report.count(MergeReport::Kind::Deleted), "record", "records"));
}

void CopyMerging::warn(const QString& text)
{
    prompts_.warn(text, values_.productName);
}

// The password window, for a copy of the encrypted database sealed with a salt of its own.
SecretBytes CopyMerging::askPassword(const QString& copy)
{
    frmFilePassword ask(
        QStringLiteral("Encrypted Copy"),
        QStringLiteral("The copy '%1' is encrypted on its own. Type the master password of the "
                       "open database to merge it.")
            .arg(copy),
        w_.window);
    // Cancelling gives empty bytes, which stand for "no password" to the caller.
    if (ask.exec() != QDialog::Accepted)
        return {};
    return ask.takePassword();
}

void CopyMerging::took(const QString& from, const MergeReport& report)
{
    // A merge that brought nothing leaves the list, the status panel and the menu entry as they
    // were.
    if (report.changes() == 0)
        return;
    // Added first, then changed, then deleted: the order the preview counts them in.
    for (const auto kind : {MergeReport::Kind::Added, MergeReport::Kind::Changed, MergeReport::Kind::Deleted})
        for (const MergeReport::Item& item : report.items)
            if (item.kind == kind)
                changes_ << QStringLiteral("%1: %2 (from %3)")
                                .arg(QLatin1String(kindText(item.kind)),
                                     item.siteName.isEmpty() ? QStringLiteral("(no site name)") : item.siteName,
                                     from);
    // The total runs on over all merges while this object lives, as the list does: after merges of
    // 3 and 2 changes the panel says "Merged 5 changes from another copy".
    changeCount_ += report.changes();
    trapAlwaysShow(errors_, [&] { showRecords_(); });
    w_.status->setPanelText(1, mergedText(changeCount_));
    w_.mnuShowChanges->setEnabled(true);
}

void CopyMerging::mnuMergeCopy_Click()
{
    trapCommon(errors_, [&] {
        Database* db = w_.Data1->recordset() ? w_.Data1->database() : nullptr;
        if (!db) {
            warn(QStringLiteral("No database is open to merge another copy into."));
            return;
        }
        // What is being typed is not stored yet, and took() shows the records afresh from the
        // file, so the user has to settle the record first.
        if (held_()) {
            warn(QStringLiteral(
                "Please save or cancel the record you are editing before you merge another copy."));
            return;
        }
        FileRequest request;
        request.title = QStringLiteral("Merge Another Copy");
        request.filter = QStringLiteral("Kestrine databases|*.mdb|All files|*");
        request.initialFolder = values_.StartDirectory;
        const QString path = prompts_.openFile(request);
        // An empty path means that no file was chosen.
        if (path.isEmpty())
            return;
        if (sameFile(path, db->name())) {
            warn(QStringLiteral("%1 is the database now open: there is nothing to merge.").arg(path));
            return;
        }
        // The copy is opened once: the merge takes in exactly what the preview counted.
        CopyOpener opener(db->name(), [this](const QString& copy) { return askPassword(copy); });
        // Declared outside the try block so that the copy opened for the preview stays open for
        // the merge further down. It is optional because opening can fail and has to happen inside
        // the block.
        std::optional<Database> other;
        MergeReport preview;
        try {
            other.emplace(opener.open(path));
            // Starts after the copy was opened, which may ask for a password, and ends with the
            // block, so the hourglass is gone before a message or question appears.
            Hourglass hourglass;
            preview = previewMerge(*db, *other);
        } catch (const AppError& error) {
            warn(QStringLiteral("The file %1 cannot be merged.\r\n").arg(path) + error.description);
            return;
        }
        if (preview.changes() == 0) {
            prompts_.inform(QStringLiteral("%1 holds nothing that the open database does not have.").arg(path),
                            values_.productName);
            return;
        }
        if (prompts_.askYesNo(previewText(path, preview), values_.productName, Icon::Question, Answer::Yes)
            != Answer::Yes)
            return;
        MergeReport report;
        try {
            Hourglass hourglass;
            report = mergeCopy(*db, *other);
        } catch (const AppError& error) {
            warn(QStringLiteral("The copy could not be merged; nothing was written.\r\n") + error.description);
            return;
        }
        took(QFileInfo(path).fileName(), report);
    });
}

void CopyMerging::mnuShowChanges_Click()
{
    // With 45 changes the message shows the 30 oldest lines and then "and 15 more".
    QStringList lines = changes_.mid(0, kListed);
    if (changes_.size() > kListed)
        lines << QStringLiteral("and %1 more").arg(changes_.size() - kListed);
    prompts_.inform(mergedText(changeCount_) + QStringLiteral(":\r\n") + lines.join(QStringLiteral("\r\n")),
                    values_.productName);
}

void CopyMerging::mergeConflictedCopies()
{
    if (merging_)
        return;
    Database* db = w_.Data1->recordset() ? w_.Data1->database() : nullptr;
    if (!db)
        return;
    // Comes before the check for a record being edited, so that copies left waiting now are found
    // at the next change of the folder.
    watchFolder();
    // A record being typed stays as it is; the copies wait for the next change of the folder.
    if (held_())
        return;
    merging_ = true;
    trapCommon(errors_, [&] {
        QStringList refused;
        // The namespace is spelled out because this member function hides the free function of the
        // same name.
        for (const CopyMerge& copy :
             kestrine::mergeConflictedCopies(*db, [this](const QString& copy) { return askPassword(copy); })) {
            // Done whether or not there is an error: a copy can have been merged and then fail to
            // move, and its changes are in the database all the same.
            took(copy.file, copy.report);
            // A copy that cannot be merged is told of once, not at every change of the folder.
            if (!copy.error.isEmpty() && !refused_.contains(copy.file)) {
                // Remembered by bare file name for as long as this object lives.
                refused_.insert(copy.file);
                refused << QStringLiteral("%1: %2").arg(copy.file, copy.error);
            }
        }
        if (!refused.isEmpty())
            warn(QStringLiteral("These conflicted copies beside the database could not be merged; they are "
                                "left where they are:\r\n")
                 + refused.join(QStringLiteral("\r\n")));
    });
    merging_ = false;
}

void CopyMerging::watchFolder()
{
    Database* db = w_.Data1->database();
    const QString folder = db ? QFileInfo(db->name()).absolutePath() : QString();
    // Also true when no database is open and none was watched, as both names are then empty.
    if (folder == watched_)
        return;
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        // A sync engine writes a copy in several steps: look once the folder is quiet.
        auto* settle = new QTimer(this);
        // Each change of the folder starts the timer anew, so it fires 500 ms after the last one:
        // changes at 0, 300 and 600 ms lead to one look at 1100 ms.
        settle->setSingleShot(true);
        settle->setInterval(500);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, settle, qOverload<>(&QTimer::start));
        connect(settle, &QTimer::timeout, this, [this] {
            // The open file is brought up to date before the copies beside it are merged into it.
            // Moving a merged copy away changes the folder again and causes one more look, which
            // no longer finds that copy.
            takeInChangedFile();
            mergeConflictedCopies();
        });
    }
    // The old folder is dropped first, so that one folder at most is watched and changes beside a
    // database no longer open do not start a merge.
    if (!watched_.isEmpty())
        watcher_->removePath(watched_);
    watched_ = folder;
    if (!folder.isEmpty())
        watcher_->addPath(folder);
}

}  // namespace kestrine
