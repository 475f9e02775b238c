#include "platform/WindowStacking.h"

#include <QWidget>
#include <QWindow>

namespace kestrine {

void SetTopmost(QWidget* window, int position)
{
    if (!window || (position != HWND_TOPMOST && position != HWND_NOTOPMOST))
        return;
    window = window->window();
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, position == HWND_TOPMOST);
    // setWindowFlags() would hide the window; overriding the flags and passing them to the native
    // window changes only the stacking.
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(flags);
}

bool isTopmost(const QWidget* window)
{
    return window && window->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

}  // namespace kestrine
