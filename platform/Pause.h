#pragma once
#include <QtGlobal>

class QEventLoop;

namespace kestrine {

// Waits the given whole seconds while the event loop keeps running; returns at once below 1.
// It sleeps in the event loop on a monotonic timer, so it never spins and midnight is no matter.
void Pause(qint16 seconds);

// The same wait, which the program may end before its time (the user dismissing what it holds on
// screen): end(), called while wait() runs, returns it at once; after it, wait() does not wait.
class EndablePause {
public:
    void wait(qint16 seconds);
    void end();

private:
    QEventLoop* loop_ = nullptr;
    bool ended_ = false;
};

}  // namespace kestrine
