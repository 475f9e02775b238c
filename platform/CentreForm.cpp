#include "platform/CentreForm.h"

#include <QScreen>
#include <QWidget>

#include "platform/Twips.h"

namespace kestrine {

void CentreForm(QWidget* window)
{
    if (!window)
        return;
    window = window->window();
    if (window->isMinimized() || window->isMaximized())
        return;
    const QScreen* screen = window->screen();
    // The whole window counts, frame included, once the frame is known.
    const QRect outer = window->frameGeometry();
    const long top = static_cast<long>(screenHeightTwips(screen) - pixelsToTwips(outer.height(), screen)) / 2;
    const long left = static_cast<long>(screenWidthTwips(screen) - pixelsToTwips(outer.width(), screen)) / 2;
    // Twips count from the screen's own corner; Qt places windows in desktop coordinates.
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const int y = origin.y() + twipsToPixels(top < 0 ? 0 : top, screen);
    window->move(window->pos().x(), y);
    const int x = origin.x() + twipsToPixels(left < 0 ? 0 : left, screen);
    window->move(x, window->pos().y());
}

}  // namespace kestrine
