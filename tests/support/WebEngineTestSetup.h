#pragma once
// The page engine in a test: no GPU, no network but the loopback address (every other address
// is neither resolved nor reached), and no sandbox when the test runs as root. Call before the
// engine starts.
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include "browser/BrowserLoader.h"

inline void prepareWebEngineForTests()
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--disable-gpu --disable-background-networking --disable-component-update "
            "--proxy-server=http://127.0.0.1:9 "
            "--host-resolver-rules=\"MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\"");
    kestrine::turnSandboxOffWhenRoot();
}

// Waits in a running event loop until `done` holds. The page engine does its work in many small
// steps through this loop; QTest's waits sleep between rounds and slow each step down.
template <typename Done>
bool waitInEventLoop(Done done, int timeoutMs = 10000)
{
    // Windows the test closed go now, as they would in the program's own loop; a loop started
    // here would leave them to the level that closed them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return done();
}

// Lets the event loop run for a while, to see that nothing more happens.
inline void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
