#include "platform/Pause.h"

#include <QEventLoop>
#include <QTimer>

namespace kestrine {

void Pause(qint16 seconds)
{
    if (seconds < 1)
        return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds) * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace kestrine
