#include "security/masterpassword/LoginCheck.h"

#include <QThread>

#include "security/masterpassword/MasterPasswordStore.h"

namespace kestrine {

LoginCheck::LoginCheck(MasterPasswordStore store, QObject* parent) : QObject(parent), store_(store) { }

LoginCheck::~LoginCheck()
{
    if (thread_)
        thread_->wait();
}

bool LoginCheck::start(const QString& typed)
{
    return start(std::make_shared<const SecretBytes>(SecretBytes::fromText(typed)));
}

bool LoginCheck::start(std::shared_ptr<const SecretBytes> typed)
{
    if (thread_ || !typed)
        return false;
    // The thread sees copies only; the master-password state stays on this one.
    auto accepted = std::make_shared<bool>(false);
    thread_.reset(QThread::create([check = store_.snapshot(), typed, accepted] {
        try {
            *accepted = check.matches(*typed);
        } catch (...) {
            *accepted = false;
        }
    }));
    // Queued: the thread says it is done from the thread itself.
    connect(thread_.get(), &QThread::finished, this, [this, typed, accepted]() mutable {
        thread_->wait();
        thread_.reset();
        if (*accepted)
            store_.loggedIn(*typed);
        typed.reset();
        emit finished(*accepted);
    });
    thread_->start();
    return true;
}

}  // namespace kestrine
