/*
 * Waits by running a nested event loop that quits when its timer fires or when end() is called.
 */
#include "platform/Pause.h"

#include <QEventLoop>
#include <QTimer>

namespace kestrine {

void Pause(qint16 seconds)
{
    EndablePause().wait(seconds);
}

void EndablePause::wait(qint16 seconds)
{
    if (seconds < 1 || ended_)
        return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds) * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop_ = &loop;
    loop.exec();
    // The loop dies on return, so end() must find null here.
    loop_ = nullptr;
}

void EndablePause::end()
{
    ended_ = true;
    if (loop_)
        loop_->quit();
}

}  // namespace kestrine
