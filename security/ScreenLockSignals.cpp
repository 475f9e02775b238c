#include "security/ScreenLockSignals.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaMethod>

namespace kestrine {

namespace {

const QString kActiveChanged = QStringLiteral("ActiveChanged");
const QString kLogind = QStringLiteral("org.freedesktop.login1");

// The bus delivers a message to a signal of ours named in the form it takes; the name comes
// from the signal itself, so that a renamed signal stops the build.
template <typename Signal>
QByteArray relay(Signal signal)
{
    return QByteArray::number(QSIGNAL_CODE) + QMetaMethod::fromSignal(signal).methodSignature();
}

}  // namespace

ScreenLockSignals::ScreenLockSignals(QObject* parent) : QObject(parent)
{
    listen(QDBusConnection::sessionBus(), QDBusConnection::systemBus());
}

ScreenLockSignals::ScreenLockSignals(const QDBusConnection& session, const QDBusConnection& system,
                                     QObject* parent)
    : QObject(parent)
{
    listen(session, system);
}

void ScreenLockSignals::listen(QDBusConnection session, QDBusConnection system)
{
    connect(this, &ScreenLockSignals::screenSaverActiveChanged, this, [this](bool active) {
        if (active)
            emit screenLocked();
    });
    connect(this, &ScreenLockSignals::sessionLockSignalled, this, &ScreenLockSignals::screenLocked);
    if (session.isConnected()) {
        // From whichever program serves the name, on whichever path it uses (KDE serves two).
        for (const char* iface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"})
            session.connect(QString(), QString(), QString::fromLatin1(iface), kActiveChanged, this,
                            relay(&ScreenLockSignals::screenSaverActiveChanged).constData());
    }
    if (!system.isConnected())
        return;
    // Only this program's own session: another user's lock is none of ours. Asked without
    // waiting, so a logind that is slow or absent holds nothing up.
    QDBusMessage ask = QDBusMessage::createMethodCall(kLogind, QStringLiteral("/org/freedesktop/login1"),
                                                      QStringLiteral("org.freedesktop.login1.Manager"),
                                                      QStringLiteral("GetSessionByPID"));
    ask << quint32(QCoreApplication::applicationPid());
    auto* watcher = new QDBusPendingCallWatcher(system.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, system](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError())
            return;
        QDBusConnection bus = system;
        bus.connect(kLogind, reply.value().path(), QStringLiteral("org.freedesktop.login1.Session"),
                    QStringLiteral("Lock"), this, relay(&ScreenLockSignals::sessionLockSignalled).constData());
    });
}

}  // namespace kestrine
