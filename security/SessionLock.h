#pragma once
// The lock: "Lock Kestrine" (File > Security, Ctrl+L), after LockAfterMinutes without key or
// mouse input in any of the program's windows, and when the desktop's screen locks. Locked,
// every window of the program is hidden or, if modal, closed as Cancel; the clipboard is emptied
// of our copy, the record shown forgets its values and the database is closed. The login window
// asks for the master password; the right one opens the database again on the same record, in
// browse mode. A lock needs a master password.
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <chrono>
#include <optional>

#include "platform/Sodium.h"
#include "records/cipher/FieldCipher.h"
#include "records/model/CurrentRecord.h"
#include "security/masterpassword/MasterPasswordStore.h"

class QAction;
class QMenu;
class QTimer;
class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
class CRegSettings;
struct SharedValues;
class Clipboard;
class DataControl;
class MainWindowShell;
class RecordEditing;
class frmLogin;

// What a lock does to the open database beyond closing it. The plain file needs nothing more;
// an encrypted one keeps its image and key in memory and drops them here.
class LockHook {
public:
    virtual ~LockHook() = default;
    // The database has just been closed: wipe what is left of it in memory.
    virtual void databaseClosed() = 0;
    // The right master password was given, before the database opens again (an encrypted file
    // derives its key from it). The password is wiped after the call.
    virtual void unlocking(const SecretBytes& password) = 0;
    // The encrypted file whose own password unlocks, checked against the file instead of the
    // stored master password (which such a file does not need); empty: the stored one decides.
    virtual QString encryptedFile() const { return {}; }
};

// The setting: minutes without input before the program locks itself; 0 (the default), and any
// value that is not a whole number of minutes above 0, means never.
inline const QString kLockAfterMinutesKey = QStringLiteral("LockAfterMinutes");
int readLockAfterMinutes(const CRegSettings& settings);

class SessionLock : public QObject {
    Q_OBJECT
public:
    enum class Reason { Command, Idle, ScreenLocked };

    struct Widgets {
        QWidget* window;  // the main window: an automatic lock waits until it is shown
        QMenu* mnuSecurity;  // gets "Lock Kestrine" at its end, after a separator
        DataControl* data;  // the data control, closed and opened again
    };
    SessionLock(Prompts& prompts, ErrorReporter& errors, const CRegSettings& settings,
                const SharedValues& values, MasterPasswordStore store, const CipherKeys& keys,
                Clipboard& clipboard, CurrentRecord& record, RecordEditing& editing, MainWindowShell& shell,
                const Widgets& widgets);
    ~SessionLock() override;

    // "Lock Kestrine"; its shortcut works in every mode of the main window.
    QAction* action() const { return action_; }
    void mnuLockKestrine_Click();
    // True when the program is locked afterwards.
    bool lock(Reason reason);
    bool locked() const { return locked_; }
    // The login window of the lock, while locked.
    frmLogin* loginWindow() const;
    void setHook(LockHook* hook) { hook_ = hook; }

    // The desktop's screen lock (ScreenLockSignals::screenLocked).
    void screenLocked();
    // Time without input before the idle lock; zero: never. The setting gives it in minutes;
    // a test may set a shorter one.
    std::chrono::milliseconds idleInterval() const { return idleInterval_; }
    void setIdleInterval(std::chrono::milliseconds interval);
    bool idleTimerRunning() const;

signals:
    void unlocked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // An edit under way when an automatic lock came: the values typed, the login name and
    // password only in their enciphered form; the rest as the file keeps them too.
    struct Draft {
        CurrentRecord::Mode mode = CurrentRecord::Mode::Editing;
        std::array<QString, CurrentRecord::kFieldCount> values;
        std::array<bool, CurrentRecord::kFieldCount> changed {};
    };

    void tellNoPassword();
    void keepDraft();
    void restoreDraft();
    void rememberPlace();
    void returnToPlace();
    void closeWindows();
    void closeDatabase();
    void showLogin();
    void loginFinished(int result);
    void unlock();
    void restartIdleTimer();

    Prompts& prompts_;
    ErrorReporter& errors_;
    const CRegSettings& settings_;
    const SharedValues& values_;
    MasterPasswordStore store_;
    CipherKeys keys_;
    Clipboard& clipboard_;
    CurrentRecord& record_;
    RecordEditing& editing_;
    MainWindowShell& shell_;
    const Widgets w_;
    QAction* action_ = nullptr;
    QTimer* idle_ = nullptr;
    std::chrono::milliseconds idleInterval_ {0};
    LockHook* hook_ = nullptr;

    bool locked_ = false;
    QPointer<frmLogin> login_;
    QList<QPointer<QWidget>> hidden_;  // the windows the lock hid, shown again after it
    QString databasePath_;  // empty: no database was open
    std::optional<qint64> rowId_;
    int position_ = -1;
    std::optional<Draft> draft_;
};

}  // namespace kestrine
