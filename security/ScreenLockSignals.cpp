#include "security/ScreenLockSignals.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace kestrine {

namespace {

const QString kActiveChanged = QStringLiteral("ActiveChanged");
const QString kLogind = QStringLiteral("org.freedesktop.login1");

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
    if (session.isConnected()) {
        // From whichever program serves the name, on whichever path it uses (KDE serves two).
        for (const char* iface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"})
            session.connect(QString(), QString(), QString::fromLatin1(iface), kActiveChanged, this,
                            SLOT(activeChanged(bool)));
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
                    QStringLiteral("Lock"), this, SLOT(sessionLocked()));
    });
}

void ScreenLockSignals::activeChanged(bool active)
{
    if (active)
        emit screenLocked();
}

void ScreenLockSignals::sessionLocked()
{
    emit screenLocked();
}

}  // namespace kestrine
