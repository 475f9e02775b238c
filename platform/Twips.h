#pragma once
// Positions and sizes in settings are twips: 1440 per inch, through the screen's logical DPI.
// These are the screen and window forms; the arithmetic itself is in TwipsMath.
#include <QPoint>
#include <QSize>

#include "platform/TwipsMath.h"

class QWidget;
class QScreen;

namespace kestrine {

double twipsPerPixel(const QScreen* screen = nullptr);
int twipsToPixels(double twips, const QScreen* screen = nullptr);
double pixelsToTwips(int pixels, const QScreen* screen = nullptr);
// The screen's size in twips.
double screenWidthTwips(const QScreen* screen = nullptr);
double screenHeightTwips(const QScreen* screen = nullptr);

// A top-level window's place and size in twips: left and top are the frame's corner, as Qt
// places windows; width and height the size inside the frame, because the frame is not known
// before the window is first shown and a saved outer size would grow the window at every start.
double windowLeft(const QWidget* w);
double windowTop(const QWidget* w);
double windowWidth(const QWidget* w);
double windowHeight(const QWidget* w);
// The height with the frame: where the window's bottom edge really is.
double windowOuterHeight(const QWidget* w);
void setWindowLeft(QWidget* w, double twips);
void setWindowTop(QWidget* w, double twips);
void setWindowWidth(QWidget* w, double twips);
void setWindowHeight(QWidget* w, double twips);

}  // namespace kestrine
