/*
 * Adds the health report command to the Database menu and carries it out. A click makes the report
 * behind a progress box that can be cancelled, then opens it in a window of its own, replacing the
 * last one. That window sends row ids back to goToRecord, which asks the locator to show the
 * record and explains a refusal. The stacking object is told when the report window opens and when
 * it is destroyed.
 */
#include "health/HealthMenu.h"

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QProgressDialog>
#include <QTimer>

#include "health/HealthReport.h"
#include "health/RecordLocator.h"
#include "health/frmHealthReport.h"
#include "platform/Errors.h"
#include "platform/MainWindowStacking.h"
#include "platform/Prompts.h"
#include "platform/db/DataControl.h"
#include "platform/db/Database.h"
#include "records/cipher/FieldCipher.h"
#include "shell/SharedValues.h"

namespace kestrine {

namespace {

// Also the longest the progress loop normally takes to notice that the run has finished.
constexpr int kPollMs = 50;
// A report that is done sooner shows no progress bar at all.
constexpr int kProgressAfterMs = 400;

}  // namespace

HealthMenu::HealthMenu(Prompts& prompts, ErrorReporter& errors, const CRegSettings& settings,
                       const SharedValues& values, const CipherKeys& keys, MainWindowStacking& stacking,
                       const Widgets& widgets, RecordLocator& locator)
    : prompts_(prompts), errors_(errors), settings_(settings), values_(values), keys_(keys),
      stacking_(stacking), w_(widgets), locator_(locator)
{
    w_.mnuDatabase->addSeparator();
    mnuHealthReport_ = w_.mnuDatabase->addAction(QStringLiteral("Password &Health Report..."));
    mnuHealthReport_->setObjectName(QStringLiteral("mnuHealthReport"));
    mnuHealthReport_->setToolTip(
        QStringLiteral("Lists the records whose passwords are breached, reused, empty, weak or old"));
    connect(mnuHealthReport_, &QAction::triggered, this, [this] { mnuHealthReport_Click(); });
}

HealthMenu::~HealthMenu()
{
    // The main window is going too: nothing goes back into the top band.
    if (window_)
        window_->disconnect(this);
    // Deleting emits destroyed, whose handler would call stacking_ if the connection made in
    // show() were still there.
    delete window_.data();
}

void HealthMenu::warn(const QString& text)
{
    prompts_.warn(text, values_.productName);
}

void HealthMenu::mnuHealthReport_Click()
{
    trapCommon(errors_, [&] {
        if (!w_.Data1->recordset() || !w_.Data1->database()) {
            warn(QStringLiteral("No database is open, so there are no passwords to check."));
            return;
        }
        std::unique_ptr<HealthReport> report = runWithProgress();
        // Null means the user cancelled or has already been told of the failure, so nothing more
        // is said.
        if (report)
            show(*report);
    });
}

std::unique_ptr<HealthReport> HealthMenu::runWithProgress()
{
    HealthOptions options = readHealthOptions(settings_, w_.Data1->database()->name(), keys_);
    // An encrypted file is read from the image the program holds; the copy goes with the run.
    options.image = w_.Data1->database()->imageCopy();
    // The run is under way once constructed; the poll below only asks how far it has come.
    HealthReportRun run(std::move(options));

    QProgressDialog progress(QStringLiteral("Checking the passwords..."), QStringLiteral("Cancel"), 0, 0,
                             w_.window);
    progress.setWindowTitle(QStringLiteral("Password Health Report"));
    progress.setAccessibleName(QStringLiteral("Checking the passwords"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(kProgressAfterMs);
    // With both left on, reaching the maximum would reset and hide the box before the run is known
    // to be finished.
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        // The cancel is checked here as well because one that arrives before loop.exec() calls
        // quit on a loop not yet running, which has no effect.
        if (run.finished() || progress.wasCanceled()) {
            loop.quit();
            return;
        }
        const int total = run.total();
        // Until the total is known the range stays 0 to 0, which Qt shows as a busy bar.
        if (total > 0 && progress.maximum() != total)
            progress.setMaximum(total);
        progress.setLabelText(
            total > 0 ? QStringLiteral("Checking the passwords: %1 of %2").arg(run.done()).arg(total)
                      : QStringLiteral("Checking the passwords..."));
        progress.setValue(total > 0 ? run.done() : 0);
    });
    connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        run.cancel();
        loop.quit();
    });
    poll.start(kPollMs);
    progress.setValue(0);  // starts the clock of the minimum duration
    // A run that is already done skips the loop and its first 50 ms wait.
    if (!run.finished())
        loop.exec();
    poll.stop();
    if (progress.wasCanceled())
        run.cancel();
    // A cancelled run is waited for too, so its outcome is read only after it has ended.
    run.wait();
    const bool stopped = run.cancelled();
    progress.disconnect();  // closing it says "canceled" too
    progress.close();
    if (stopped)
        return nullptr;  // the user stopped it: nothing to show
    std::unique_ptr<HealthReport> report = run.take();
    if (!report)
        warn(QStringLiteral("The password health report could not be made.\r\n") + run.error());
    return report;
}

void HealthMenu::show(const HealthReport& report)
{
    delete window_.data();  // a report made afresh takes the place of the last one
    auto* window = new frmHealthReport(report, w_.window);
    // Without this, closing would only hide the window, and destroyed would not be emitted.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window_ = window;
    // Each opening is paired with one closing, sent on destruction. The old window was deleted
    // first, so its closing comes before this opening.
    stacking_.ownWindowOpens();
    connect(window, &QObject::destroyed, this, [this] { stacking_.ownWindowCloses(); });
    connect(window, &frmHealthReport::goToRecord, this, &HealthMenu::goToRecord);
    window->show();
    window->raise();
    window->activateWindow();
}

void HealthMenu::goToRecord(qint64 rowId)
{
    // Nothing here closes the report window, so after a refusal the user can still pick another
    // row.
    trapCommon(errors_, [&] {
        switch (locator_.showRecord(rowId)) {
        case RecordLocator::Outcome::Shown: return;
        case RecordLocator::Outcome::Editing:
            warn(QStringLiteral("Please save or cancel the record you are editing before you go to another "
                                "record."));
            return;
        case RecordLocator::Outcome::NotInSet:
            warn(QStringLiteral(
                "That record is not among the records shown: it may have been deleted since the "
                "report was made."));
            return;
        }
    });
}

}  // namespace kestrine
