#include "platform/CentreForm.h"

#include <QScreen>
#include <algorithm>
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

void CentreOn(QWidget* window, const QWidget* owner)
{
    if (!window)
        return;
    window = window->window();
    if (!owner || !owner->window()->isVisible() || owner->window()->isMinimized())
        return CentreForm(window);
    owner = owner->window();
    if (window->isMinimized() || window->isMaximized())
        return;
    const QRect ownerOuter = owner->frameGeometry();
    // A window not yet shown has no frame; it will get one like its owner's.
    const bool framed = window->testAttribute(Qt::WA_WState_Created) && window->isVisible();
    const QMargins frame = framed ? QMargins(window->geometry().left() - window->frameGeometry().left(),
                                             window->geometry().top() - window->frameGeometry().top(),
                                             window->frameGeometry().right() - window->geometry().right(),
                                             window->frameGeometry().bottom() - window->geometry().bottom())
                                  : QMargins(owner->geometry().left() - ownerOuter.left(),
                                             owner->geometry().top() - ownerOuter.top(),
                                             ownerOuter.right() - owner->geometry().right(),
                                             ownerOuter.bottom() - owner->geometry().bottom());
    const QSize outer = window->size().grownBy(frame);
    QRect place(QPoint(), outer);
    place.moveCenter(ownerOuter.center());
    const QScreen* screen = owner->screen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        place.moveRight(std::min(place.right(), room.right()));
        place.moveBottom(std::min(place.bottom(), room.bottom()));
        place.moveLeft(std::max(place.left(), room.left()));
        place.moveTop(std::max(place.top(), room.top()));
    }
    // A top-level window's position is that of its frame.
    window->move(place.topLeft());
}

}  // namespace kestrine
