#pragma once
// The desktop's word that its screen locks: the freedesktop (and GNOME) screen saver's
// ActiveChanged(true) on the session bus, and logind's Lock of this program's own session on the
// system bus. A bus that is not there, or a service that never answers, is skipped quietly.
#include <QDBusConnection>
#include <QObject>

namespace kestrine {

class ScreenLockSignals : public QObject {
    Q_OBJECT
public:
    // The desktop's own buses.
    explicit ScreenLockSignals(QObject* parent = nullptr);
    // Given buses (a test's private one); either may be one that is not connected.
    ScreenLockSignals(const QDBusConnection& session, const QDBusConnection& system, QObject* parent = nullptr);

signals:
    void screenLocked();
    // What the buses say, as they say it: the screen saver's ActiveChanged, logind's Lock.
    void screenSaverActiveChanged(bool active);
    void sessionLockSignalled();

private:
    void listen(QDBusConnection session, QDBusConnection system);
};

}  // namespace kestrine
