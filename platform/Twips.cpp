/*
 * Applies the twips arithmetic to screens and widgets. A null screen means the primary one; with
 * no screen at all the DPI falls back to the default and screen sizes to 0. The window functions
 * name no screen, so reading and writing share the primary screen's scale wherever the window
 * stands. They use the widget unchecked, so it must not be null.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kestrine {

namespace {
const QScreen* orPrimary(const QScreen* screen)
{
    return screen ? screen : QGuiApplication::primaryScreen();
}

double logicalDpi(const QScreen* screen)
{
    const QScreen* s = orPrimary(screen);
    // The horizontal DPI serves for heights as well.
    return s ? s->logicalDotsPerInchX() : kDefaultDpi;
}
}  // namespace

double twipsPerPixel(const QScreen* screen)
{
    return twipsPerPixelAt(logicalDpi(screen));
}

int twipsToPixels(double twips, const QScreen* screen)
{
    return twipsToPixelsAt(twips, logicalDpi(screen));
}

double pixelsToTwips(int pixels, const QScreen* screen)
{
    return pixelsToTwipsAt(pixels, logicalDpi(screen));
}

double screenWidthTwips(const QScreen* screen)
{
    const QScreen* s = orPrimary(screen);
    // 1920 pixels at 96 DPI give 28800 twips.
    return s ? pixelsToTwips(s->geometry().width(), s) : 0.0;
}

double screenHeightTwips(const QScreen* screen)
{
    const QScreen* s = orPrimary(screen);
    return s ? pixelsToTwips(s->geometry().height(), s) : 0.0;
}

double windowLeft(const QWidget* w)
{
    return pixelsToTwips(w->pos().x());
}
double windowTop(const QWidget* w)
{
    return pixelsToTwips(w->pos().y());
}
double windowWidth(const QWidget* w)
{
    return pixelsToTwips(w->width());
}
double windowHeight(const QWidget* w)
{
    return pixelsToTwips(w->height());
}
double windowOuterHeight(const QWidget* w)
{
    return pixelsToTwips(w->frameGeometry().height());
}

void setWindowLeft(QWidget* w, double twips)
{
    // move() takes both coordinates, so the other is passed back unchanged.
    w->move(twipsToPixels(twips), w->pos().y());
}
void setWindowTop(QWidget* w, double twips)
{
    w->move(w->pos().x(), twipsToPixels(twips));
}
void setWindowWidth(QWidget* w, double twips)
{
    w->resize(twipsToPixels(twips), w->height());
}
void setWindowHeight(QWidget* w, double twips)
{
    w->resize(w->width(), twipsToPixels(twips));
}

}  // namespace kestrine
