#pragma once
// Where the main window opens and what it remembers of its placement, in twips.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <utility>

class QWidget;

namespace kestrine {

class CRegSettings;

constexpr double kMainWidth = 8475;
constexpr double kMainHeight = 5625;

// The full size, centred; then the saved placement when there is one, each value that does not
// convert (or lies outside the 16-bit range) leaving the one before. A placement partly off the
// screens is restored as saved; one that leaves too little on every screen to grab is moved
// onto the nearest screen.
void placeAtLoad(QWidget* window, const CRegSettings& settings);
// The placement as its four keys, brought onto a screen first when it has left them all.
QList<std::pair<QString, QString>> placementSettings(const QWidget* window);

// Where a window's frame should stand: where it is while at least a title bar's height and 100
// pixels of its width lie on one of the screens; otherwise on the nearest screen, moved no
// further than it takes to lie wholly on it (or, when larger, from its top left corner).
QPoint onScreenPosition(const QRect& frame, const QList<QRect>& screens, int titleBarHeight);

}  // namespace kestrine
