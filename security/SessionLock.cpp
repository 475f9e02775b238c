/*
 * Locks in one fixed sequence, lock(), and comes back through unlock(), with the login window's
 * finished signal between them. lock() first settles whether it may go on and what becomes of an
 * edit, then notes the current record, clears the screen, closes the database and returns with the
 * login still open. What the way back needs waits in databasePath_, rowId_, position_, hidden_ and
 * draft_. An application-wide event filter and a single-shot timer supply the idle lock, and
 * locked_ keeps both quiet until the unlock.
 */
#include "security/SessionLock.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <climits>

#include "platform/Clipboard.h"
#include "platform/Errors.h"
#include "platform/MainWindowShell.h"
#include "platform/Prompts.h"
#include "platform/db/DataControl.h"
#include "records/RecordBinding.h"
#include "records/RecordEditing.h"
#include "security/frmLogin.h"
#include "shell/CRegSettings.h"
#include "shell/SharedValues.h"

namespace kestrine {

namespace {

using Field = CurrentRecord::Field;

bool isSecret(int field)
{
    return field == CurrentRecord::LoginName || field == CurrentRecord::Password;
}

// Call it only for a field that passes isSecret: whatever is not LoginName gets the password key.
quint8 keyOf(const CipherKeys& keys, int field)
{
    return field == CurrentRecord::LoginName ? keys.LoginNameKey : keys.PasswordKey;
}

// The events that count as someone at the keyboard or the mouse.
bool isInput(QEvent::Type type)
{
    // Paint, timer and focus events are left out, so a window that merely updates itself does not
    // put off the idle lock.
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress: return true;
    default: return false;
    }
}

}  // namespace

int readLockAfterMinutes(const CRegSettings& settings)
{
    bool whole = false;
    const int minutes = settings.GetSetting(kSettings, kLockAfterMinutesKey).trimmed().toInt(&whole);
    // Beyond what a timer can hold counts as the longest it can.
    constexpr int kMostMinutes = INT_MAX / 60000;
    // The cap is 35791 minutes, which is 2147460000 ms and still fits an int. So "40000" gives
    // 35791, while an empty text, "2.5" and "-3" give 0.
    return whole && minutes > 0 ? std::min(minutes, kMostMinutes) : 0;
}

SessionLock::SessionLock(Prompts& prompts, ErrorReporter& errors, const CRegSettings& settings,
                         const SharedValues& values, MasterPasswordStore store, const CipherKeys& keys,
                         Clipboard& clipboard, CurrentRecord& record, RecordEditing& editing,
                         MainWindowShell& shell, const Widgets& widgets)
    : prompts_(prompts), errors_(errors), settings_(settings), values_(values), store_(store), keys_(keys),
      clipboard_(clipboard), record_(record), editing_(editing), shell_(shell), w_(widgets)
{
    w_.mnuSecurity->addSeparator();
    action_ = w_.mnuSecurity->addAction(QStringLiteral("&Lock Kestrine"));
    action_->setObjectName(QStringLiteral("mnuLockKestrine"));
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    action_->setToolTip(QStringLiteral("Lock Kestrine"));
    // The File menu is off while a record is edited; the shortcut still locks (after asking).
    w_.window->addAction(action_);
    connect(action_, &QAction::triggered, this, [this] { mnuLockKestrine_Click(); });

    idle_ = new QTimer(this);
    idle_->setSingleShot(true);
    connect(idle_, &QTimer::timeout, this, [this] { lock(Reason::Idle); });
    setIdleInterval(std::chrono::minutes(readLockAfterMinutes(settings_)));
}

SessionLock::~SessionLock()
{
    qApp->removeEventFilter(this);
    // The login window is created without a parent being passed, so it is deleted here; the
    // QPointer is null if it has gone already.
    if (login_)
        delete login_.data();
}

frmLogin* SessionLock::loginWindow() const
{
    return login_.data();
}

void SessionLock::setIdleInterval(std::chrono::milliseconds interval)
{
    idleInterval_ = interval;
    // Filter and timer are both taken down first, so an interval of zero or less leaves neither
    // behind.
    qApp->removeEventFilter(this);
    idle_->stop();
    if (interval.count() <= 0)
        return;
    idle_->setInterval(interval);
    // Every input of the program passes here and starts the one timer again: nothing runs
    // while nobody is there, but that timer.
    qApp->installEventFilter(this);
    restartIdleTimer();
}

bool SessionLock::idleTimerRunning() const
{
    return idle_->isActive();
}

void SessionLock::restartIdleTimer()
{
    // An interval set while locked is only stored; unlock() calls this again once locked_ is
    // false.
    if (idleInterval_.count() > 0 && !locked_)
        idle_->start();
}

bool SessionLock::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches: the base class returns false, so the event still reaches its
    // receiver.
    if (!locked_ && isInput(event->type()))
        idle_->start();
    return QObject::eventFilter(watched, event);
}

void SessionLock::screenLocked()
{
    lock(Reason::ScreenLocked);
}

void SessionLock::mnuLockKestrine_Click()
{
    trapCommon(errors_, [&] { lock(Reason::Command); });
}

void SessionLock::tellNoPassword()
{
    MessageRequest box;
    box.text = QStringLiteral("%1 can be locked only with a master password.\r\n"
                              "Set one with \"Add New Password\" in the Security menu first.")
                   .arg(values_.productName);
    box.title = values_.productName;
    box.icon = Icon::Information;
    prompts_.message(box);
}

bool SessionLock::lock(Reason reason)
{
    // A second reason, such as the screen locking after the idle lock, finds the work done and
    // must not overwrite the remembered place.
    if (locked_)
        return true;
    // An encrypted file is its own master password.
    if (!store_.isSet() && !(hook_ && !hook_->encryptedFile().isEmpty())) {
        // An automatic lock is refused silently, as nobody may be there to read a message.
        if (reason == Reason::Command)
            tellNoPassword();
        return false;
    }
    // Before the program is shown (the start-up's own login, the maintenance window) there is
    // nothing to hide yet.
    if (reason != Reason::Command && !w_.window->isVisible())
        return false;
    if (record_.entering()) {
        if (reason == Reason::Command) {
            const Answer answer = prompts_.askYesNo(
                QStringLiteral("Lock %1 and discard the changes you have not saved?").arg(values_.productName),
                values_.productName, Icon::Question, Answer::No);
            if (answer != Answer::Yes)
                return false;
        } else {
            keepDraft();
        }
        // Comes after keepDraft, which reads the typed values from the record while the edit is
        // still open.
        editing_.mnuCancel_Click();
    }
    if (record_.searching())
        record_.setMode(CurrentRecord::Mode::Browse);  // the search panel follows

    // Set before anything closes, so input during the teardown cannot restart the timer. The order
    // below matters: the place is read while the record set is open, and the login comes after
    // closeWindows, which would otherwise close it.
    locked_ = true;
    idle_->stop();
    rememberPlace();
    closeWindows();
    ignoreError([&] { clipboard_.clearOurCopy(); });
    closeDatabase();
    showLogin();
    return true;
}

void SessionLock::keepDraft()
{
    Draft draft;
    draft.mode = record_.mode();
    const FieldCipher cipher(keys_);
    for (int field = 0; field < CurrentRecord::kFieldCount; ++field) {
        draft.changed[size_t(field)] = record_.isChanged(field);
        // Only changed fields are kept; the others come from the record when the edit is opened
        // again.
        if (!draft.changed[size_t(field)])
            continue;
        const QString value = record_.value(field);
        if (!isSecret(field)) {
            draft.values[size_t(field)] = value;
            continue;
        }
        try {
            draft.values[size_t(field)] = cipher.EncryptField(keyOf(keys_, field), value);
        } catch (const AppError&) {
            // A text the cipher cannot hold cannot be kept: it would have to stay in clear.
            draft.changed[size_t(field)] = false;
        }
    }
    draft_ = std::move(draft);
}

void SessionLock::restoreDraft()
{
    if (!draft_)
        return;
    const Draft draft = std::move(*draft_);
    // Emptied before anything can fail, so a draft is tried once and cannot turn up after a later
    // unlock.
    draft_.reset();
    if (draft.mode == CurrentRecord::Mode::Adding)
        editing_.mnuAddNew_Click();
    else
        editing_.mnuEditRecords_Click();
    // If no edit could be started, there is nothing to fill and the draft is dropped.
    if (!record_.entering())
        return;
    const FieldCipher cipher(keys_);
    for (int field = 0; field < CurrentRecord::kFieldCount; ++field) {
        if (!draft.changed[size_t(field)])
            continue;
        QString value = draft.values[size_t(field)];
        if (isSecret(field)) {
            try {
                value = cipher.DecryptField(keyOf(keys_, field), value);
            } catch (const AppError&) {
                // The field keeps what the reopened edit gave it; the remaining fields are still
                // restored.
                continue;
            }
        }
        record_.setValue(field, value);
    }
}

void SessionLock::rememberPlace()
{
    // Cleared first, so that nothing from an earlier lock survives; an empty path later tells
    // unlock() to open no database.
    databasePath_.clear();
    rowId_.reset();
    position_ = -1;
    const Recordset* rs = record_.recordset();
    if (!rs || !rs->isOpen())
        return;
    databasePath_ = w_.data->DatabaseName();
    if (rs->hasCurrentRecord()) {
        rowId_ = rs->rowId();
        position_ = rs->AbsolutePosition();
    }
}

void SessionLock::returnToPlace()
{
    Recordset* rs = record_.recordset();
    if (!rs || !rowId_ || rs->RecordCount() == 0)
        return;
    // Each probe also moves the record set, so returning on a match leaves it on the right record.
    const auto at = [rs](int index) {
        rs->setAbsolutePosition(index);
        return rs->rowId();
    };
    // Where it stood, unless the file changed meanwhile; then by its rowid, which the record
    // set keeps in order; gone, the record that took its place.
    const int last = rs->RecordCount() - 1;
    // Say rowid 8 stood at index 2 of 3, 5, 8, 12. If 3 was deleted, index 2 now holds 12 and the
    // search finds 8 at index 1. If 8 was deleted, the search fails and index 2, now 12, is taken.
    // The clamp covers a list that became shorter than the old index.
    const int guess = std::clamp(position_, 0, last);
    if (at(guess) == *rowId_)
        return;
    int low = 0;
    int high = last;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const qint64 id = at(middle);
        if (id == *rowId_)
            return;
        if (id < *rowId_)
            low = middle + 1;
        else
            high = middle - 1;
    }
    at(guess);
}

void SessionLock::closeWindows()
{
    // Open menus first, then the modal windows, the top one first, each as its Cancel would.
    while (QWidget* popup = QApplication::activePopupWidget())
        if (!popup->close())
            break;
    // The bound ends the loop even if closing one modal window keeps bringing up another.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // A window that refused to close is hidden, or each further pass would find it again and
        // never reach the one beneath.
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
    hidden_.clear();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows already hidden are not listed, so the unlock does not show one that was not
        // showing before.
        if (!window->isVisible())
            continue;
        if (window->windowType() != Qt::Window && window->windowType() != Qt::Dialog)
            continue;
        hidden_.append(window);
        window->hide();
    }
}

void SessionLock::closeDatabase()
{
    try {
        w_.data->close();
    } catch (const AppError&) {
        // What was typed into the address or the comment while browsing cannot be written
        // now: it is dropped, and the file closes all the same.
        ignoreError([&] {
            record_.reload();
            w_.data->close();
        });
    }
    record_.forget();
    // Must run before showLogin: SealedFileLock notes the path here and encryptedFile() then hands
    // it to the login window, though the database is closed.
    if (hook_)
        hook_->databaseClosed();
}

void SessionLock::showLogin()
{
    login_ = new frmLogin(prompts_, settings_, values_, store_);
    login_->setObjectName(QStringLiteral("frmLogin"));
    login_->Form_Load();
    if (hook_) {
        const QString file = hook_->encryptedFile();
        if (!file.isEmpty())
            login_->setEncryptedFile(file);
    }
    connect(login_, &frmLogin::passwordAccepted, this, [this](const SecretBytes& password) {
        if (hook_)
            hook_->unlocking(password);
    });
    connect(login_, &QDialog::finished, this, [this](int result) { loginFinished(result); });
    // Returns at once, unlike exec(), so lock() can finish; the rest follows from the finished
    // signal.
    login_->open();
}

void SessionLock::loginFinished(int result)
{
    // Deleted later because this runs inside the window's own finished signal.
    if (login_)
        login_->deleteLater();
    login_ = nullptr;
    if (result == QDialog::Accepted) {
        unlock();
        return;
    }
    // Cancel: as at the start-up, the program ends ("Program Terminating" has been shown).
    draft_.reset();
    // locked_ stays true on this path, so the idle timer does not start again while the program
    // ends.
    hidden_.clear();
    shell_.mnuexit_Click();
}

void SessionLock::unlock()
{
    locked_ = false;
    if (!databasePath_.isEmpty()) {
        // A failure to open stays within this block, so the windows come back even without a
        // database.
        trapAlwaysShow(errors_, [&] {
            openAndBind(*w_.data, databasePath_);
            returnToPlace();
        });
    }
    for (const QPointer<QWidget>& window : std::as_const(hidden_))
        if (window)
            window->show();
    hidden_.clear();
    w_.window->raise();
    w_.window->activateWindow();
    // Comes after returnToPlace, since a draft of an edit has to be opened on the record it was
    // typed for.
    ignoreError([&] { restoreDraft(); });
    restartIdleTimer();
    emit unlocked();
}

}  // namespace kestrine
