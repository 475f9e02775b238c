#pragma once
// One login at a time, checked on a thread of its own: a hash within its limits may still take a
// few seconds, and the window that asked stays responsive meanwhile. The answer comes back on
// the asking object's thread, by finished().
#include <QObject>
#include <QString>
#include <memory>

#include "security/masterpassword/MasterPasswordStore.h"

class QThread;

namespace kestrine {

class LoginCheck : public QObject {
    Q_OBJECT
public:
    explicit LoginCheck(MasterPasswordStore store, QObject* parent = nullptr);
    ~LoginCheck() override;  // waits for a check still running: a check cannot be stopped

    // Starts checking the typed password (as it left its box, in guarded memory) against the
    // stored master password; false, and nothing started, while a check runs. The check holds
    // its share of the password only until it has answered.
    bool start(std::shared_ptr<const SecretBytes> typed);
    bool start(const QString& typed);
    bool running() const { return thread_ != nullptr; }

signals:
    // Whether the password was the right one; a right one given against the older enciphered
    // form has already replaced it by a hash.
    void finished(bool accepted);

private:
    MasterPasswordStore store_;
    std::unique_ptr<QThread> thread_;
};

}  // namespace kestrine
