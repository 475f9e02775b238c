#include "platform/ForeColour.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace kestrine {

QColor colourFromValue(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int colourValue(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

void setForeColour(QWidget* widget, int value)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colourFromValue(value));
    widget->setPalette(palette);
}

int foreColour(const QWidget* widget)
{
    return colourValue(widget->palette().color(QPalette::WindowText));
}

}  // namespace kestrine
